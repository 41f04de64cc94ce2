// The option controls of the settings panel: one control (and caption
// label) per option record, placed in control-ID order in its tab body or
// in the check or collapsible panel before it; how each type shows its
// value and its texts; and the dialogs some types open.
#include "framework/qt/settings_container_panel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "controls/advancedmemo.h"
#include "controls/buttonsedits.h"
#include "controls/choiceboxes.h"
#include "controls/collapsiblepanel.h"
#include "controls/columnlabel.h"
#include "controls/expandablepanel.h"
#include "controls/htmlpanel.h"
#include "controls/idcombobox.h"
#include "controls/multilabel.h"
#include "controls/rawpanel.h"
#include "controls/virtuallistbox.h"
#include "controls/virtuallistview.h"

namespace qb {

namespace {

constexpr int kRightSpacing = 8;
constexpr int kSpacing = 3;
constexpr int kGapSpacing = 11;
constexpr int kLastBottomSpacing = 6;
constexpr int kLastMemoBottomSpacing = 4;
constexpr int kButtonRowSpacing = 4;
constexpr int kActionListTopSpacing = 9;

QString Q(const std::string& s) { return QString::fromStdString(s); }

bool Flag(const TIntArray& flags, std::size_t i, bool fallback) {
  return i < flags.size() ? flags[i] == 1 : fallback;
}

QHBoxLayout* RowLayout(QWidget* w) {
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  return l;
}

bool IsMemo(std::int32_t type) { return type == sccMemoNoCaption || type == sccMemo; }

// The panel of a memo option keeps the height the user dragged it to: the
// tab body's layout asks for its size hint.
class TMemoPanel : public TExpandablePanel {
 public:
  TMemoPanel(int height, QWidget* parent) : TExpandablePanel(parent), height_(height) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumHeight(std::max(height / 2, 35));
  }
  QSize sizeHint() const override { return {TExpandablePanel::sizeHint().width(), height_}; }
  QSize minimumSizeHint() const override {
    return {TExpandablePanel::minimumSizeHint().width(), minimumHeight()};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    TExpandablePanel::resizeEvent(event);
    if (IsResizing() && height() != height_) {
      height_ = height();
      updateGeometry();
    }
  }

 private:
  int height_;
};

}  // namespace

QWidget* TSettingsContainer::OptionFrame(std::int32_t controlID) const {
  return controlID >= 0 && static_cast<std::size_t>(controlID) < frames_.size() ? frames_[controlID]
                                                                                : nullptr;
}

QWidget* TSettingsContainer::MakeButtonRow(std::int32_t id, QWidget* parent) {
  auto* row = new TRawPanel(parent);
  auto* layout = RowLayout(row);
  layout->setContentsMargins(0, 0, 0, 5);
  for (int b = 1; b <= 4; ++b) {
    auto* button = new TPaddingButton(row);
    button->setObjectName(QStringLiteral("Button%1").arg(b));
    button->setProperty("qb_button", b);
    layout->addWidget(button);
    layout->addSpacing(4);
    connect(button, &QPushButton::clicked, this, [this, id, b] { ListViewButton(id, b); });
  }
  layout->addStretch(1);
  return row;
}

bool TSettingsContainer::MakeOption(std::int32_t id, const Target& target, Placed& placed,
                                    bool& gapOnControl) {
  TSettingsContainerControl& r = model_.MutableControl(id);
  QWidget* parent = target.parent;
  QWidget* control = nullptr;
  QWidget* caption = nullptr;
  QWidget* frame = nullptr;
  bool wheel = false;
  const std::string text = model_.OptionCaption(id);
  auto change = [this, id](std::string_view t, std::int32_t n = 0, double dt = 0) {
    model_.ControlChange(id, t, n, dt);
  };
  // Choice boxes turn with the wheel only while focused (see eventFilter).
  auto choice = [this](QWidget* w) {
    // Long items must not widen the panel past its width.
    if (auto* box = qobject_cast<QComboBox*>(w)) {
      box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      box->setMinimumContentsLength(6);
    }
    w->setFocusPolicy(Qt::StrongFocus);
    w->setProperty("qb_wheel_when_focused", true);
    WatchWheel(w);
  };
  gapOnControl = true;
  switch (r.ControlType) {
    case sccText:
    case sccLabel:
      control = MakeLabel(parent, text);
      break;
    case sccColumnLabel: {
      auto* label = new TColumnLabel(parent);
      label->SetCaption(text);
      control = label;
      wheel = true;
      break;
    }
    case sccHTML: {
      auto* html = new THTMLPanel(parent);
      html->SetLinkColor(ColorLinks);
      html->SetURLAppendix(model_.URLAppendix);
      html->SetURLAppendixForURLPart(model_.URLAppendixForURLPart);
      html->SetAutoSize(true);
      html->SetHTML(text);
      control = html;
      wheel = true;
      break;
    }
    case sccCheckPanel: {
      auto* panel = new TCheckPanel(parent);
      panel->SetCaption(text);
      panel->SetChecked(false);
      panel->SetOpen(false);
      panel->SetAutoSize(true);
      connect(panel, &TCheckPanel::OnChange, this, [this, id, panel] {
        // The bar also opens and closes the page; only the tick is a value.
        if (model_.Control(id).ValueInt != (panel->Checked() ? 1 : 0))
          model_.ControlChange(id, panel->Checked() ? "1" : "0");
      });
      control = panel;
      break;
    }
    case sccCollapsiblePanel: {
      auto* panel = new TCollapsiblePanel(parent);
      panel->SetCaption(text);
      panel->SetCaptionBold(false);
      panel->SetOpen(false);
      panel->SetAutoSize(true);
      control = panel;
      break;
    }
    case sccEdit:
    case sccEditTwoPartCaption:
    case sccEditNoCaption: {
      if (r.ControlType == sccEdit) {
        caption = MakeLabel(parent, text);
      } else if (r.ControlType == sccEditTwoPartCaption) {
        auto* two = new TMultiLabel(parent);
        two->SetCaptionLeft(text);
        two->SetCaptionCenter("");
        two->SetCaptionRight("");
        two->SetWordWrapLeft(mwtDotsRight);
        WatchWheel(two);
        caption = two;
      }
      auto* edit = new QLineEdit(parent);
      connect(edit, &QLineEdit::textEdited, this,
              [change](const QString& t) { change(t.toStdString()); });
      control = edit;
      wheel = true;
      break;
    }
    case sccEditRow: {
      auto* row = new TRawPanel(parent);
      auto* layout = RowLayout(row);
      auto* edit = new QLineEdit(row);
      edit->setFixedWidth(50);
      connect(edit, &QLineEdit::textEdited, this,
              [change](const QString& t) { change(t.toStdString()); });
      auto* label = MakeLabel(row, text);
      layout->addWidget(edit);
      layout->addSpacing(kSpacing + kSpacing);
      layout->addWidget(label, 1);
      WatchWheel(edit);
      WatchWheel(row);
      r.Control = edit;
      r.CaptionControl = label;
      placed.frame = row;
      return true;
    }
    case sccButton: {
      // Consecutive buttons share one row.
      const bool joins = previousType_ == sccButton && buttonRow_ && buttonRow_->parentWidget() == parent;
      if (!joins) {
        buttonRow_ = new TRawPanel(parent);
        RowLayout(buttonRow_)->addStretch(1);
        WatchWheel(buttonRow_);
      }
      auto* layout = static_cast<QHBoxLayout*>(buttonRow_->layout());
      auto* button = new TPaddingButton(Q(r.SortMode == 1 ? text + "..." : text), buttonRow_);
      connect(button, &QPushButton::clicked, this, [this, id] { model_.ButtonClicked(id); });
      if (joins) layout->insertSpacing(layout->count() - 1, kButtonRowSpacing);
      layout->insertWidget(layout->count() - 1, button);
      WatchWheel(button);
      r.Control = button;
      placed.frame = joins ? nullptr : buttonRow_;
      if (joins) {
        // The row of several buttons stands a little apart.
        for (std::int32_t p = id - 1; p >= 0; --p)
          if (OptionFrame(p) == buttonRow_) {
            if (static_cast<std::size_t>(p) < above_.size() && above_[p])
              above_[p]->changeSize(0, std::max(kButtonRowSpacing, spacing_[p].top()),
                                    QSizePolicy::Minimum, QSizePolicy::Fixed);
            break;
          }
      }
      return true;
    }
    case sccMemoNoCaption:
    case sccMemo: {
      if (r.ControlType == sccMemo) caption = MakeLabel(parent, text);
      const int height = r.ValueList.empty() || r.ValueList[0] <= 0 ? 100 : r.ValueList[0];
      auto* panel = new TMemoPanel(height, parent);
      panel->resize(panel->width(), height);
      panel->SetShowButtonPlus(true);
      auto* layout = RowLayout(panel);
      layout->setContentsMargins(0, 0, 0, panel->ResizeAreaBottom());
      auto* memo = new TAdvancedMemo(panel);
      memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      if (model_.FontMemoMonospace && !model_.FontMonospaceName.empty()) {
        QFont f(Q(model_.FontMonospaceName));
        if (model_.FontMonospaceSize > 0) f.setPointSize(model_.FontMonospaceSize);
        memo->setFont(f);
      }
      layout->addWidget(memo);
      connect(memo, &QPlainTextEdit::textChanged, this, [this, id, memo] {
        model_.ControlChange(id, memo->Text());
      });
      connect(panel, &TExpandablePanel::OnButtonPlusClick, this,
              [this, id] { OpenMultiLineTextDialog(id); });
      r.Control = memo;
      r.CaptionControl = caption;
      placed.frame = panel;
      placed.caption = caption;
      gapOnControl = caption == nullptr;
      return true;
    }
    case sccCheckBox:
    case sccRadioButton:
    case sccRadioGroupButton: {
      if (r.ControlType == sccCheckBox) {
        auto* box = new TCheckBoxML(parent);
        box->SetCaption(text);
        connect(box, &QCheckBox::clicked, this, [change](bool on) { change(on ? "1" : "0"); });
        control = box;
      } else {
        auto* button = new TRadioButtonML(parent);
        button->SetCaption(text);
        const std::int32_t group = r.ParentControlID;
        if (r.ControlType == sccRadioGroupButton && group >= 0 &&
            static_cast<std::size_t>(group) < radioGroups_.size() && radioGroups_[group]) {
          radioGroups_[group]->addButton(button);
        } else {
          button->setAutoExclusive(false);  // stands for a value of its own
        }
        connect(button, &QRadioButton::toggled, this, [change](bool on) { change(on ? "1" : "0"); });
        control = button;
      }
      wheel = true;
      break;
    }
    case sccRadioGroup:
      if (radioGroups_.size() <= static_cast<std::size_t>(id)) radioGroups_.resize(id + 1, nullptr);
      radioGroups_[id] = new QButtonGroup(this);
      // The group has no control of its own: its caption label stands for it.
      if (r.CaptionTextID >= 0 || !r.Caption.empty()) control = MakeLabel(parent, text);
      break;
    case sccIDComboBoxNoLabel:
    case sccIDComboBox:
    case sccActionList: {
      auto* box = new TIDComboBox(parent);
      const bool actionList = r.ControlType == sccActionList;
      box->SetAllowEditing(!actionList && r.AllowEditing);
      box->SetDropDownCount(actionList ? 20 : 26);
      if (r.ControlType == sccIDComboBox) caption = MakeLabel(parent, text);
      connect(box, &TIDComboBox::OnChange, this,
              [change, box] { change(box->SelectedStrId(), box->SelectedIntId()); });
      choice(box);
      if (actionList) {
        r.Control = box;
        auto* block = new QWidget(parent);
        auto* layout = new QVBoxLayout(block);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(box);
        if (BuildActionList) BuildActionList(id, block, layout);
        placed.frame = block;
        return true;
      }
      control = box;
      break;
    }
    case sccComboBox: {
      auto* box = new TAdvancedComboBox(parent);
      box->setMaxVisibleItems(15);
      caption = MakeLabel(parent, text);
      connect(box, &TAdvancedComboBox::OnChange, this, [change, box] { change(box->Text()); });
      choice(box);
      control = box;
      break;
    }
    case sccNumberComboBoxNoLabel:
    case sccNumberComboBox: {
      auto* box = new TNumberComboBox(parent);
      if (r.ValueList.size() >= 3) {
        box->SetValueMin(r.ValueList[0]);
        box->SetValueMax(r.ValueList[1]);
        box->SetValueInterval(r.ValueList[2]);
      }
      box->SetAllowEditing(r.AllowEditing);
      if (r.ControlType == sccNumberComboBox) caption = MakeLabel(parent, text);
      connect(box, &TNumberComboBox::OnChange, this, [change, box] { change("", box->Value()); });
      choice(box);
      control = box;
      break;
    }
    case sccFileFormatNoLabel:
    case sccFileFormat: {
      auto* box = new TFileFormatComboBox(parent);
      box->SetProfileAsInt(r.SortMode);
      if (r.ControlType == sccFileFormat) caption = MakeLabel(parent, text);
      connect(box, &TFileFormatComboBox::OnChange, this, [change, box] { change(box->Extension()); });
      choice(box);
      control = box;
      break;
    }
    case sccAlignment: {
      auto* box = new TAlignmentComboBox(parent);
      caption = MakeLabel(parent, text);
      connect(box, &TAlignmentComboBox::OnChange, this,
              [change, box] { change("", static_cast<std::int32_t>(box->Alignment())); });
      choice(box);
      control = box;
      break;
    }
    case sccSizeType: {
      auto* box = new TSizeTypeComboBox(parent);
      caption = MakeLabel(parent, text);
      connect(box, &TSizeTypeComboBox::OnChange, this,
              [change, box] { change("", static_cast<std::int32_t>(box->SizeType())); });
      choice(box);
      control = box;
      break;
    }
    case sccCodePage: {
      auto* box = new TCodePageComboBox(parent);
      box->SetCaptionFunction(GetCodePageCaptionSpr);
      box->SetShowItems(Flag(r.ValueList, 0, false), Flag(r.ValueList, 1, false));
      box->SetCodePage(r.DefaultInt);
      caption = MakeLabel(parent, text);
      connect(box, &TCodePageComboBox::OnChange, this, [change, box] { change("", box->CodePage()); });
      choice(box);
      control = box;
      break;
    }
    case sccLineBreak: {
      auto* box = new TLineBreakComboBox(parent);
      box->SetCaptionFunction(GetLineBreakCaptionSpr);
      box->SetShowItems(Flag(r.ValueList, 0, false), Flag(r.ValueList, 1, false),
                        Flag(r.ValueList, 2, false), Flag(r.ValueList, 3, true));
      box->SetLineBreak(r.DefaultInt);
      caption = MakeLabel(parent, text);
      connect(box, &TLineBreakComboBox::OnChange, this,
              [change, box] { change(box->LineBreakAsIsoString(), box->LineBreak()); });
      choice(box);
      control = box;
      break;
    }
    case sccAdvancedLineBreak: {
      auto* box = new TAdvancedLineBreakComboBox(parent);
      box->SetCaptionFunction(GetLineBreakCaptionSpr);
      AdvancedLineBreakSwitches sw;
      bool* flags[] = {&sw.autoDetect, &sw.keep,       &sw.system,    &sw.standard,
                       &sw.extended,   &sw.tab,        &sw.customStr, &sw.customStrs,
                       &sw.customCP,   &sw.customCPs,  &sw.fixedLineLength};
      for (std::size_t i = 0; i < std::size(flags); ++i) *flags[i] = Flag(r.ValueList, i, *flags[i]);
      box->SetShowItems(sw);
      box->SetSelectedStrId(r.DefaultText);
      caption = MakeLabel(parent, text);
      connect(box, &TIDComboBoxWithEdit::OnChange, this, [change, box] { change(box->SelectedStrId()); });
      choice(box->List());
      control = box;
      break;
    }
    case sccCSVParam: {
      auto* box = new TCSVParamComboBox(parent);
      box->SetCaptionFunction(GetCSVParamCaptionSpr);
      CSVParamSwitches sw;
      bool* flags[] = {&sw.autoDetect, &sw.keep,      &sw.fieldSeparatorSystem, &sw.fieldSeparators,
                       &sw.quotes,     &sw.customStr, &sw.customStrs,           &sw.customCP,
                       &sw.customCPs,  &sw.fixedLength};
      for (std::size_t i = 0; i < std::size(flags); ++i) *flags[i] = Flag(r.ValueList, i, *flags[i]);
      box->SetShowItems(sw);
      box->SetSelectedStrId(r.DefaultText);
      caption = MakeLabel(parent, text);
      connect(box, &TIDComboBoxWithEdit::OnChange, this, [change, box] { change(box->SelectedStrId()); });
      choice(box->List());
      control = box;
      break;
    }
    case sccDateTimeNoLabel:
    case sccDateTime: {
      auto* edit = new TDateTimeEdit(parent);
      if (r.ControlType == sccDateTime) caption = MakeLabel(parent, text);
      connect(edit, &TDateTimeEdit::OnDateTimeChange, this, [change, edit](double dt) {
        change(edit->DateTimeAsYYYYMMDDHHIISSStringWithoutSeparator(), 0, dt);
      });
      control = edit;
      wheel = true;
      break;
    }
    case sccFolderEdit: {
      auto* edit = new TEditWithButton(parent);
      caption = MakeLabel(parent, text);
      connect(edit, &TEditWithButton::OnChange, this, [change, edit] { change(edit->Value()); });
      connect(edit, &TEditWithButton::OnButtonClick, this, [this, id] { ChooseFolder(id); });
      WatchWheel(edit->Edit());
      control = edit;
      wheel = true;
      break;
    }
    case sccListView: {
      auto* view = new TVirtualListView(parent);
      int cell = 0;
      for (std::int32_t column : r.Children) {
        (void)column;
        view->AddColumn(vlvColCustomStr, cell++, "Col", 100);
      }
      control = view;
      break;
    }
    case sccListViewButtons:
      control = MakeButtonRow(id, parent);
      wheel = true;
      break;
    case sccOrderList:
    case sccTabOrderList: {
      auto* list = new TVirtualListBox(parent);
      for (std::int32_t entry : r.Children) {
        const TSettingsContainerControl& e = model_.Control(entry);
        list->AddItem(model_.OptionCaption(entry), entry, e.ValueString, true, e.CaptionTextID);
      }
      list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
      list->setFixedHeight(list->sizeHint().height());
      connect(list, &TVirtualListBox::OnRearrangingDone, this,
              [this, id, list] { model_.OrderRearranged(id, list->GetItemIDs()); });
      control = list;
      break;
    }
    default:
      return false;  // 34, 38: no control of their own
  }
  if (!control) return false;
  if (wheel) WatchWheel(control);
  r.Control = control;
  r.CaptionControl = caption;
  placed.frame = frame ? frame : control;
  placed.caption = caption;
  gapOnControl = caption == nullptr;
  return true;
}

void TSettingsContainer::PlaceOption(std::int32_t id, const Target& target, Placed& placed,
                                     bool gapOnControl) {
  const TSettingsContainerControl& r = model_.Control(id);
  // A number box without caption carries no gap (only its label would).
  const bool gap = r.GapAbove && r.ControlType != sccNumberComboBoxNoLabel;
  int top = gap ? kGapSpacing : kSpacing;
  if (r.ControlType == sccActionList) top = kActionListTopSpacing;
  (void)gapOnControl;
  spacing_[id] = QMargins(indent_, top, kRightSpacing, kSpacing);
  if (!placed.frame) return;  // joined the row of the button before it
  auto* aboveItem = new QSpacerItem(0, top, QSizePolicy::Minimum, QSizePolicy::Fixed);
  target.layout->addItem(aboveItem);
  above_[id] = aboveItem;
  if (placed.caption) {
    target.layout->addWidget(placed.caption);
    target.layout->addSpacing(kSpacing + kSpacing);
  }
  target.layout->addWidget(placed.frame);
  placed.below = new QSpacerItem(0, kSpacing, QSizePolicy::Minimum, QSizePolicy::Fixed);
  target.layout->addItem(placed.below);
  below_[id] = placed.below;
  frames_[id] = placed.frame;
}

void TSettingsContainer::BuildOptions(std::int32_t tabID) {
  QWidget* body = tabs_[tabID].body;
  auto* bodyLayout = static_cast<QVBoxLayout*>(body->layout());
  QMargins margins = bodyLayout->contentsMargins();
  margins.setLeft(indent_);
  margins.setRight(kRightSpacing);
  bodyLayout->setContentsMargins(margins);
  const std::size_t n = static_cast<std::size_t>(model_.ControlCount());
  if (spacing_.size() < n) spacing_.resize(n);
  if (frames_.size() < n) frames_.resize(n, nullptr);
  if (below_.size() < n) below_.resize(n, nullptr);
  if (above_.size() < n) above_.resize(n, nullptr);
  const Target bodyTarget{body, bodyLayout};
  Target target = bodyTarget;
  std::int32_t previousID = -1, lastPlaced = -1, nesting = 0;
  previousType_ = -1;
  buttonRow_ = nullptr;
  for (std::int32_t id : model_.ControlsOfTab(tabID)) {
    const TSettingsContainerControl& r = model_.Control(id);
    if (r.Nesting != nesting) {
      nesting = r.Nesting;
      target = bodyTarget;
      // Nested options go into the page of the panel directly before them.
      const std::int32_t wanted = nesting == 1 ? sccCheckPanel : nesting == 2 ? sccCollapsiblePanel : -1;
      if (wanted >= 0 && previousID >= 0 && model_.Control(previousID).ControlType == wanted) {
        auto* section = qobject_cast<TCaptionBarSection*>(model_.Control(previousID).Control);
        QWidget* page = section ? section->GetTab() : nullptr;
        if (page) {
          auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
          if (!layout) {
            // The page takes the panel's width; its wrapping captions follow.
            page->setSizePolicy(QSizePolicy::Ignored, page->sizePolicy().verticalPolicy());
            layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, kSpacing, 0, 0);
            layout->setSpacing(0);
          }
          target = {page, layout};
        }
      }
    }
    Placed placed;
    bool gapOnControl = true;
    if (!MakeOption(id, target, placed, gapOnControl)) {
      previousID = id;
      previousType_ = r.ControlType;
      continue;
    }
    PlaceOption(id, target, placed, gapOnControl);
    if (r.ControlType == sccIDComboBoxNoLabel || r.ControlType == sccIDComboBox ||
        r.ControlType == sccComboBox)
      ShowComboItems(id);
    if (placed.frame) lastPlaced = id;
    previousID = id;
    previousType_ = r.ControlType;
  }
  if (lastPlaced >= 0) {
    const int bottom = IsMemo(model_.Control(lastPlaced).ControlType) ? kLastMemoBottomSpacing
                                                                       : kLastBottomSpacing;
    spacing_[lastPlaced].setBottom(bottom);
    below_[lastPlaced]->changeSize(0, bottom, QSizePolicy::Minimum, QSizePolicy::Fixed);
  }
}

void TSettingsContainer::ChooseFolder(std::int32_t id) {
  auto* edit = qobject_cast<TEditWithButton*>(model_.Control(id).Control);
  if (!edit) return;
  const std::string start = model_.Control(id).ValueText;
  std::string chosen;
  bool ok = false;
  if (SelectFolder) {
    ok = SelectFolder(start, chosen);
  } else {
    const QString dir = QFileDialog::getExistingDirectory(this, QString(), Q(start));
    ok = !dir.isEmpty();
    chosen = dir.toStdString();
  }
  if (!ok) return;
  edit->SetValue(chosen);
  model_.ControlChange(id, chosen);
}

void TSettingsContainer::OpenMultiLineTextDialog(std::int32_t id) {
  auto* memo = qobject_cast<TAdvancedMemo*>(model_.Control(id).Control);
  if (!memo || !MultiLineTextDialog) return;
  QPointer<TAdvancedMemo> guard(memo);
  MultiLineTextDialog(id, model_.MultiLineTextDialogTitle(id), memo->font().family().toStdString(),
                      memo->font().pointSize(), model_.Control(id).ValueText,
                      [guard](const std::string& text) {
                        // The memo's change runs the normal change handling.
                        if (guard && guard->Text() != text) guard->SetText(text);
                      });
}

void TSettingsContainer::ListViewButton(std::int32_t id, int button) {
  const std::int32_t viewID = model_.Control(id).ValueInt;
  auto* view = model_.IsControlID(viewID) ? qobject_cast<TVirtualListView*>(model_.Control(viewID).Control)
                                          : nullptr;
  if (!view) return;
  switch (button) {
    case 1:
      if (ListViewEntryDialog) ListViewEntryDialog(viewID, view);
      break;
    case 3:
      view->DeleteSelectedItems();
      break;
    case 4:
      view->DeleteAllItems();
      break;
    default:
      break;  // button 2 has no command
  }
}

// ---- Values and texts into the controls ---------------------------------------------

void TSettingsContainer::ShowValue(std::int32_t controlID) {
  TSettingsContainerControl& r = model_.MutableControl(controlID);
  QObject* c = r.Control;
  switch (r.ControlType) {
    case sccCheckPanel:
      if (auto* panel = qobject_cast<TCheckPanel*>(c)) panel->SetChecked(r.ValueInt == 1);
      break;
    case sccCheckBox:
    case sccRadioButton:
    case sccRadioGroupButton:
      // The model keeps each radio button's state with its group's value.
      if (auto* button = qobject_cast<QAbstractButton*>(c)) {
        if (r.ControlType != sccRadioGroupButton || r.ValueInt == 1) button->setChecked(r.ValueInt == 1);
      }
      break;
    case sccRadioGroup:
      for (std::int32_t b : r.Children) {
        auto* button = qobject_cast<QAbstractButton*>(model_.Control(b).Control);
        if (button && model_.Control(b).ValueIndex == r.ValueInt) {
          button->setChecked(true);
          break;
        }
      }
      break;
    case sccEditNoCaption:
    case sccEdit:
    case sccEditRow:
    case sccEditTwoPartCaption:
      if (auto* edit = qobject_cast<QLineEdit*>(c); edit && edit->text().toStdString() != r.ValueText)
        edit->setText(Q(r.ValueText));
      break;
    case sccMemoNoCaption:
    case sccMemo:
      if (auto* memo = qobject_cast<TAdvancedMemo*>(c); memo && memo->Text() != r.ValueText)
        memo->SetText(r.ValueText);
      break;
    case sccComboBox:
      if (auto* box = qobject_cast<TAdvancedComboBox*>(c)) box->SetText(r.ValueText);
      break;
    case sccIDComboBoxNoLabel:
    case sccIDComboBox:
    case sccActionList:
      if (auto* box = qobject_cast<TIDComboBox*>(c)) {
        box->SetSelectedStrId(r.ValueText);
        if (r.ControlType == sccActionList && box->Count() > 0) r.ValueInt = box->SelectedIntId();
      }
      break;
    case sccNumberComboBoxNoLabel:
    case sccNumberComboBox:
      if (auto* box = qobject_cast<TNumberComboBox*>(c)) box->SetValue(r.ValueInt);
      break;
    case sccFileFormatNoLabel:
    case sccFileFormat:
      if (auto* box = qobject_cast<TFileFormatComboBox*>(c)) box->SetExtension(r.ValueText);
      break;
    case sccAlignment:
      if (auto* box = qobject_cast<TAlignmentComboBox*>(c)) box->SetAlignmentAsText(r.ValueText);
      break;
    case sccSizeType:
      if (auto* box = qobject_cast<TSizeTypeComboBox*>(c)) box->SetSizeTypeAsString(r.ValueText);
      break;
    case sccCodePage:
      if (auto* box = qobject_cast<TCodePageComboBox*>(c)) box->SetCodePage(r.ValueInt);
      break;
    case sccLineBreak:
      if (auto* box = qobject_cast<TLineBreakComboBox*>(c)) box->SetLineBreak(r.ValueInt);
      break;
    case sccAdvancedLineBreak:
    case sccCSVParam:
      if (auto* box = qobject_cast<TIDComboBoxWithEdit*>(c)) box->SetSelectedStrId(r.ValueText);
      break;
    case sccDateTimeNoLabel:
    case sccDateTime:
      if (auto* edit = qobject_cast<TDateTimeEdit*>(c))
        edit->SetDateTimeAsYYYYMMDDHHIISSStringWithoutSeparator(r.ValueText);
      break;
    case sccFolderEdit:
      if (auto* edit = qobject_cast<TEditWithButton*>(c)) edit->SetValue(r.ValueText);
      break;
    case sccOrderList:
    case sccTabOrderList:
      if (auto* list = qobject_cast<TVirtualListBox*>(c)) list->SetItemOrder(r.ValueList);
      break;
    default:
      break;
  }
}

void TSettingsContainer::ShowComboItems(std::int32_t controlID) {
  const TSettingsContainerControl& r = model_.Control(controlID);
  const auto& items = model_.Items(controlID);
  if (auto* box = qobject_cast<TIDComboBox*>(r.Control)) {
    box->BeginUpdate();
    box->ClearItems();
    for (const auto& item : items) box->AddItem(model_.ItemCaption(item), item.StrId, item.IntId);
    box->SetSorted(r.SortMode == 2);
    box->EndUpdate();
    box->SetSelectedStrId(r.ValueText);
  } else if (auto* plain = qobject_cast<TAdvancedComboBox*>(r.Control)) {
    TStrArray texts;
    for (const auto& item : items) texts.push_back(item.StrId);
    plain->SetItems(texts);
    plain->SetText(r.ValueText);
  }
}

void TSettingsContainer::ShowOptionTexts(std::int32_t controlID, const TSettingsOptionTexts& texts) {
  const TSettingsContainerControl& r = model_.Control(controlID);
  QObject* c = r.Control;
  auto captionLabel = [&] {
    if (auto* label = qobject_cast<QLabel*>(r.CaptionControl)) label->setText(Q(texts.Caption));
  };
  switch (r.ControlType) {
    case sccText:
    case sccLabel:
    case sccRadioGroup:
      if (auto* label = qobject_cast<QLabel*>(c)) label->setText(Q(texts.Caption));
      break;
    case sccColumnLabel:
      if (auto* label = qobject_cast<TColumnLabel*>(c)) label->SetCaption(texts.Caption);
      break;
    case sccHTML:
      if (auto* html = qobject_cast<THTMLPanel*>(c)) {
        html->SetURLAppendix(model_.URLAppendix);
        html->SetURLAppendixForURLPart(model_.URLAppendixForURLPart);
        html->SetHTML(texts.Caption);
      }
      break;
    case sccCheckPanel:
      // The model doubles "&" for controls that read it as a mnemonic mark.
      if (auto* panel = qobject_cast<TCheckPanel*>(c)) panel->SetCaption(texts.Caption);
      break;
    case sccCollapsiblePanel:
      // A plain label shows "&" as it is.
      if (auto* panel = qobject_cast<TCollapsiblePanel*>(c))
        panel->SetCaption(model_.OptionCaption(controlID));
      break;
    case sccCheckBox:
    case sccRadioButton:
    case sccRadioGroupButton:
      if (auto* button = qobject_cast<QAbstractButton*>(c)) button->setText(Q(texts.Caption));
      break;
    case sccEditRow:
      captionLabel();
      break;
    case sccEditTwoPartCaption:
      if (auto* two = qobject_cast<TMultiLabel*>(r.CaptionControl); two && texts.Items.size() == 3) {
        two->SetCaptionLeft(texts.Items[0]);
        two->SetCaptionCenter(texts.Items[1]);
        two->SetCaptionRight(texts.Items[2]);
      }
      break;
    case sccButton:
      if (auto* button = qobject_cast<QPushButton*>(c)) button->setText(Q(texts.Caption));
      break;
    case sccMemo:
      captionLabel();
      if (auto* panel = qobject_cast<TExpandablePanel*>(OptionFrame(controlID)))
        panel->SetHintButtonPlus(texts.Hint);
      break;
    case sccAlignment:
      captionLabel();
      if (auto* box = qobject_cast<TAlignmentComboBox*>(c); box && texts.Items.size() == 3)
        box->SetItemCaptions(texts.Items[0], texts.Items[1], texts.Items[2]);
      break;
    case sccSizeType:
      captionLabel();
      if (auto* box = qobject_cast<TSizeTypeComboBox*>(c); box && !texts.Items.empty())
        box->SetStrBestUnit(texts.Items[0]);
      break;
    case sccFileFormat:
      captionLabel();
      if (auto* box = qobject_cast<TFileFormatComboBox*>(c)) box->UpdateLanguage(model_.Language());
      break;
    case sccCodePage:
      captionLabel();
      if (auto* box = qobject_cast<TCodePageComboBox*>(c)) box->RefreshItems();
      break;
    case sccLineBreak:
      captionLabel();
      if (auto* box = qobject_cast<TLineBreakComboBox*>(c)) box->RefreshItems();
      break;
    case sccAdvancedLineBreak:
      captionLabel();
      if (auto* box = qobject_cast<TAdvancedLineBreakComboBox*>(c)) box->RefreshItems();
      break;
    case sccCSVParam:
      captionLabel();
      if (auto* box = qobject_cast<TCSVParamComboBox*>(c)) box->RefreshItems();
      break;
    case sccListView:
      if (auto* view = qobject_cast<TVirtualListView*>(c))
        for (std::size_t i = 0; i < texts.Items.size(); ++i)
          view->SetColumnCaption(vlvColCustomStr, static_cast<int>(i), texts.Items[i]);
      break;
    case sccListViewButtons:
      if (auto* row = qobject_cast<QWidget*>(c))
        for (auto* button : row->findChildren<QPushButton*>()) {
          const int b = button->property("qb_button").toInt();
          if (b >= 1 && static_cast<std::size_t>(b) <= texts.Items.size())
            button->setText(Q(texts.Items[static_cast<std::size_t>(b) - 1]));
        }
      break;
    case sccOrderList:
    case sccTabOrderList:
      if (auto* list = qobject_cast<TVirtualListBox*>(c); list && texts.Items.size() == r.Children.size()) {
        // The entries again with their new captions, in the order shown.
        const TIntArray order = list->GetItemIDs();
        list->DeleteAllItems();
        for (std::size_t i = 0; i < r.Children.size(); ++i) {
          const TSettingsContainerControl& e = model_.Control(r.Children[i]);
          list->AddItem(texts.Items[i], r.Children[i], e.ValueString, true, e.CaptionTextID);
        }
        list->SetItemOrder(order);
      }
      break;
    default:
      captionLabel();
      break;
  }
}

}  // namespace qb

// The option controls of the settings panel: one control (and caption
// label) per option record, placed in control-ID order in its tab body or
// in the check or collapsible panel before it; how each type shows its
// value and its texts; and the dialogs some types open.
#include "framework/qt/settings_container_panel.h"
#include "core/qtstrings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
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
#include "controls/dirselectdialog.h"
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

// Replaces kPanelLastBottomSpacing below the last placed option of a tab when that option is a
// memo.
constexpr int kLastMemoBottomSpacing = 4;
// Used twice: between two buttons of one row, and as the least gap above a row that holds more
// than one.
constexpr int kButtonRowSpacing = 4;
// Stands above an action list whether or not its record asks for a gap.
constexpr int kActionListTopSpacing = 9;

// Only the value 1 is true; an index past the end takes the fallback, so a short ValueList leaves
// the later switches at their defaults. With {1, 0}, index 0 gives true, index 1 false and index 2
// the fallback.
bool Flag(const TIntArray& flags, std::size_t i, bool fallback) {
  return i < flags.size() ? flags[i] == 1 : fallback;
}

// The layout installs itself on w, which must not have one yet, and w then owns it.
QHBoxLayout* RowLayout(QWidget* w) {
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  return l;
}

bool IsMemo(std::int32_t type) { return type == sccMemoNoCaption || type == sccMemo; }

// Esc in an edit first takes back what was typed since it got the focus,
// through the user's path, so the header and the preview follow; an edit
// left as it was lets Esc close the page as before.
class TEditEscapeRestorer : public QObject {
 public:
  // The edit is the parent, so the filter is deleted with it and edit_ needs no check of its own.
  explicit TEditEscapeRestorer(QLineEdit* edit) : QObject(edit), edit_(edit) {
    edit->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      // Each arrival of the focus takes a new snapshot, also when the focus returns after the
      // window was left; Esc goes back to that text, not to the one the page opened with.
      case QEvent::FocusIn: atFocus_ = edit_->text(); focused_ = true; break;
      case QEvent::FocusOut: focused_ = false; break;
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress: {
        // An unchanged text breaks out to return false, so the key travels on. Typing "abc" into
        // "abcd" and pressing Esc gives "abc"; a second Esc finds no difference and is left to the
        // page.
        if (!focused_ || edit_->text() == atFocus_ ||
            !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
          break;
        event->accept();  // an accepted override sends the press here
        // The override only claims the key; the text is put back on the key press that follows, so
        // it happens once.
        if (event->type() == QEvent::ShortcutOverride) return true;
        // Selecting everything makes insert replace the whole text. setText would not do: it emits
        // no textEdited, and the model would keep the typed value. An empty snapshot simply clears
        // the edit.
        edit_->selectAll();
        edit_->insert(atFocus_);  // emits textEdited, as typing would
        return true;
      }
      default: break;
    }
    return false;
  }

 private:
  QLineEdit* edit_;
  QString atFocus_;
  bool focused_ = false;
};

// The panel of a memo option keeps the height the user dragged it to: the
// tab body's layout asks for its size hint.
class TMemoPanel : public TExpandablePanel {
 public:
  // The user can drag the panel down to half its starting height, but not below 35 pixels: 100
  // allows 50, while 60 gives 30 and is held at 35.
  TMemoPanel(int height, QWidget* parent) : TExpandablePanel(parent), height_(height) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumHeight(std::max(height / 2, 35));
  }
  // Reports the remembered height rather than the content's, and with the Fixed vertical policy
  // the layout then gives the panel just that.
  QSize sizeHint() const override { return {TExpandablePanel::sizeHint().width(), height_}; }
  QSize minimumSizeHint() const override {
    return {TExpandablePanel::minimumSizeHint().width(), minimumHeight()};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    TExpandablePanel::resizeEvent(event);
    // Only a drag by the user changes the remembered height; a resize by the layout does not.
    // updateGeometry makes the layout ask for the hint again, without which its next pass would
    // put the old height back.
    if (IsResizing() && height() != height_) {
      height_ = height();
      updateGeometry();
    }
  }

 private:
  int height_;
};

}  // namespace

// Null for an ID out of range and also for an option that was never given a frame, such as a
// button that joined another's row, so callers have to test the result.
QWidget* TSettingsContainer::OptionFrame(std::int32_t controlID) const {
  return controlID >= 0 && static_cast<std::size_t>(controlID) < frames_.size() ? frames_[controlID]
                                                                                : nullptr;
}

// The row for the commands of a list view. Each button carries its number 1 to 4 twice: in the
// click handler for ListViewButton, and in the property by which ShowOptionTexts finds its
// caption. The buttons have no text until then.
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

// What one option's factory made: the control the record keeps, its caption
// label, and the frame the layout holds when that is not the control itself.
struct TSettingsContainer::OptionParts {
  // The factories fill these fields by position, so their order must not change. A null control
  // tells MakeOption that there is nothing to place.
  QWidget* control = nullptr;
  QWidget* caption = nullptr;
  // Null when the control itself goes into the layout.
  QWidget* frame = nullptr;
  bool wheel = false;          // the control scrolls the panel
  bool captionInFrame = false; // the caption sits inside the frame's row
  bool joinsRow = false;       // a button added to the row before it
};

// One small factory per control type; MakeOption places what they make.
struct TSettingsContainer::OptionFactories {
  using Parts = OptionParts;
  // Lives only for the one factory call. Handlers that outlast it therefore copy the ID, the
  // Changer or widget pointers out of it and do not keep the Ctx itself.
  struct Ctx {
    TSettingsContainer& s;
    std::int32_t id;
    TSettingsContainerControl& r;
    QWidget* parent;
    std::string text;
    // What a control's change handler keeps: passes a new value to the model.
    struct ChangeValue {
      // Holds the container and the ID rather than the record, so each change is looked up by the
      // model anew. Boxes whose value is a number pass an empty text and the number.
      TSettingsContainer* s;
      std::int32_t id;
      void operator()(std::string_view t, std::int32_t n = 0, double dt = 0) const {
        s->model_.ControlChange(id, t, n, dt);
      }
    };
    ChangeValue Changer() const { return {&s, id}; }
    QLabel* Label() const { return s.MakeLabel(parent, text); }
    // Several types share a factory and differ only in having a caption; the one without gets null
    // here, which MakeOption stores as "no caption control".
    QLabel* LabelIf(std::int32_t type) const { return r.ControlType == type ? Label() : nullptr; }
    // Choice boxes turn with the wheel only while focused (see eventFilter).
    void Choice(QWidget* w) const {
      // Long items must not widen the panel past its width.
      if (auto* box = qobject_cast<QComboBox*>(w)) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(6);
      }
      // A combo box accepts focus from the wheel by default; StrongFocus leaves only click and
      // Tab, so scrolling the page across a box neither focuses it nor changes its value.
      w->setFocusPolicy(Qt::StrongFocus);
      w->setProperty("qb_wheel_when_focused", true);
      s.WatchWheel(w);
    }
  };
  using Factory = Parts (*)(const Ctx&);

  static Parts Text(const Ctx& c) { return {c.Label()}; }

  static Parts ColumnLabel(const Ctx& c) {
    auto* label = new TColumnLabel(c.parent);
    label->SetCaption(c.text);
    return {label, nullptr, nullptr, true};
  }

  static Parts Html(const Ctx& c) {
    auto* html = new THTMLPanel(c.parent);
    // The appendices are set before the HTML, here as in ShowOptionTexts, so that a text is not
    // shown with those of an earlier state.
    html->SetLinkColor(c.s.ColorLinks);
    html->SetURLAppendix(c.s.model_.URLAppendix);
    html->SetURLAppendixForURLPart(c.s.model_.URLAppendixForURLPart);
    html->SetAutoSize(true);
    html->SetHTML(c.text);
    return {html, nullptr, nullptr, true};
  }

  // Starts unticked and closed; the tick comes later from ShowValue. Nested options go into its
  // page, which BuildOptions fetches through GetTab.
  static Parts CheckPanel(const Ctx& c) {
    auto* panel = new TCheckPanel(c.parent);
    panel->SetCaption(c.text);
    panel->SetChecked(false);
    panel->SetOpen(false);
    panel->SetAutoSize(true);
    TSettingsContainer& s = c.s;
    const std::int32_t id = c.id;
    connect(panel, &TCheckPanel::OnChange, &s, [&s, id, panel] {
      // The bar also opens and closes the page; only the tick is a value.
      if (s.model_.Control(id).ValueInt != (panel->Checked() ? 1 : 0))
        s.model_.ControlChange(id, panel->Checked() ? "1" : "0");
    });
    return {panel};
  }

  // Has no value and so no change handler; it only holds the nested options that follow it.
  static Parts CollapsiblePanel(const Ctx& c) {
    auto* panel = new TCollapsiblePanel(c.parent);
    panel->SetCaption(c.text);
    panel->SetCaptionBold(false);
    panel->SetOpen(false);
    panel->SetAutoSize(true);
    return {panel};
  }

  static QLineEdit* Edit(const Ctx& c, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    // textEdited fires for the user's edits but not for setText, so values written by ShowValue do
    // not come back as changes.
    connect(edit, &QLineEdit::textEdited, &c.s,
            [ch = c.Changer()](const QString& t) { ch(ToStdString(t)); });
    new TEditEscapeRestorer(edit);
    return edit;
  }

  // Serves three types: no caption, a plain label, or a label in three parts. The centre and right
  // parts stay empty until ShowOptionTexts receives three items.
  static Parts EditWithCaption(const Ctx& c) {
    QWidget* caption = c.LabelIf(sccEdit);
    if (c.r.ControlType == sccEditTwoPartCaption) {
      auto* two = new TMultiLabel(c.parent);
      two->SetCaptionLeft(c.text);
      two->SetCaptionCenter("");
      two->SetCaptionRight("");
      two->SetWordWrapLeft(mwtDotsRight);
      c.s.WatchWheel(two);
      caption = two;
    }
    return {Edit(c, c.parent), caption, nullptr, true};
  }

  // The caption stands after the edit within the row. The record still gets the label, so
  // ShowOptionTexts can retext it, while captionInFrame stops PlaceOption from adding it to the
  // layout a second time.
  static Parts EditRow(const Ctx& c) {
    auto* row = new TRawPanel(c.parent);
    auto* layout = RowLayout(row);
    QLineEdit* edit = Edit(c, row);
    edit->setFixedWidth(50);
    QLabel* label = c.s.MakeLabel(row, c.text);
    layout->addWidget(edit);
    layout->addSpacing(kPanelSpacing + kPanelSpacing);
    layout->addWidget(label, 1);
    // MakeOption watches only the control, here the edit, so the row around it is registered
    // separately.
    c.s.WatchWheel(row);
    Parts p{edit, label, row, true};
    p.captionInFrame = true;
    return p;
  }

  // Consecutive buttons share one row, which then stands a little apart.
  static Parts Button(const Ctx& c) {
    // A button joins only when the option handled just before it was a button and the open row
    // lies in the same parent; a change to another panel's page starts a new row. BuildOptions
    // resets both members for each tab.
    TSettingsContainer& s = c.s;
    const bool joins =
        s.previousType_ == sccButton && s.buttonRow_ && s.buttonRow_->parentWidget() == c.parent;
    if (!joins) {
      s.buttonRow_ = new TRawPanel(c.parent);
      // This stretch stays the last item and pushes the buttons to the start; later insertions go
      // in front of it.
      RowLayout(s.buttonRow_)->addStretch(1);
      s.WatchWheel(s.buttonRow_);
    }
    auto* layout = static_cast<QHBoxLayout*>(s.buttonRow_->layout());
    // For a button, SortMode 1 means that dots are added to the caption.
    auto* button =
        new TPaddingButton(ToQString(c.r.SortMode == 1 ? c.text + "..." : c.text), s.buttonRow_);
    const std::int32_t id = c.id;
    connect(button, &QPushButton::clicked, &s, [&s, id] { s.model_.ButtonClicked(id); });
    // Count minus one is the place before the stretch. With [A, stretch] the spacing goes in at 1
    // and makes the count 3, then the button goes in at 2: [A, gap, B, stretch].
    if (joins) layout->insertSpacing(layout->count() - 1, kButtonRowSpacing);
    layout->insertWidget(layout->count() - 1, button);
    if (joins) {
      // Looks back for the button that opened the row: it alone has the row in frames_, since
      // joined ones keep null there. Its spacer is raised to at least kButtonRowSpacing, so a
      // recorded top of 2 becomes 4 and one of 9 stays 9.
      for (std::int32_t p = id - 1; p >= 0; --p)
        if (s.OptionFrame(p) == s.buttonRow_) {
          if (static_cast<std::size_t>(p) < s.above_.size() && s.above_[p])
            s.above_[p]->changeSize(0, std::max(kButtonRowSpacing, s.spacing_[p].top()),
                                    QSizePolicy::Minimum, QSizePolicy::Fixed);
          break;
        }
    }
    // The shared row is named as the frame for each button, but joinsRow makes MakeOption drop it,
    // so the layout receives the row once.
    Parts p{button, nullptr, s.buttonRow_, true};
    p.joinsRow = joins;
    return p;
  }

  static Parts Memo(const Ctx& c) {
    QLabel* caption = c.LabelIf(sccMemo);
    const TSettingsContainerControl& r = c.r;
    // The first entry of ValueList is the starting height in pixels; a missing, zero or negative
    // one gives 100.
    const int height = r.ValueList.empty() || r.ValueList[0] <= 0 ? 100 : r.ValueList[0];
    auto* panel = new TMemoPanel(height, c.parent);
    panel->resize(panel->width(), height);
    panel->SetShowButtonPlus(true);
    auto* layout = RowLayout(panel);
    // The bottom margin keeps the memo off the strip by which the panel is dragged.
    layout->setContentsMargins(0, 0, 0, panel->ResizeAreaBottom());
    auto* memo = new TAdvancedMemo(panel);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const TSettingsContainerSprModel& m = c.s.model_;
    if (m.FontMemoMonospace && !m.FontMonospaceName.empty()) {
      QFont f(ToQString(m.FontMonospaceName));
      if (m.FontMonospaceSize > 0) f.setPointSize(m.FontMonospaceSize);
      memo->setFont(f);
    }
    layout->addWidget(memo);
    TSettingsContainer& s = c.s;
    const std::int32_t id = c.id;
    // Unlike textEdited of a line edit, textChanged also fires when the program sets the text.
    // ShowValue therefore writes only a differing text, and the multi-line dialog relies on this
    // signal to reach the model.
    connect(memo, &QPlainTextEdit::textChanged, &s,
            [&s, id, memo] { s.model_.ControlChange(id, memo->Text()); });
    connect(panel, &TExpandablePanel::OnButtonPlusClick, &s,
            [&s, id] { s.OpenMultiLineTextDialog(id); });
    // The panel is the frame and the memo the control. The wheel flag stays off because the memo
    // scrolls its own text.
    return {memo, caption, panel};
  }

  static Parts CheckBox(const Ctx& c) {
    auto* box = new TCheckBoxML(c.parent);
    box->SetCaption(c.text);
    // clicked comes from the user and not from setChecked, so ShowValue can set the box without a
    // change being reported.
    connect(box, &QCheckBox::clicked, &c.s, [ch = c.Changer()](bool on) { ch(on ? "1" : "0"); });
    return {box, nullptr, nullptr, true};
  }

  static Parts RadioButton(const Ctx& c) {
    auto* button = new TRadioButtonML(c.parent);
    button->SetCaption(c.text);
    const std::int32_t group = c.r.ParentControlID;
    const auto& groups = c.s.radioGroups_;
    // The group exists only if its sccRadioGroup option was made earlier, so the group has to come
    // before its buttons in the tab's order. Without it the button falls to the branch below.
    if (c.r.ControlType == sccRadioGroupButton && group >= 0 &&
        static_cast<std::size_t>(group) < groups.size() && groups[group]) {
      groups[group]->addButton(button);
    } else {
      // Otherwise Qt would make it exclusive with the other ungrouped radio buttons of the same
      // parent, and ticking one would clear the next.
      button->setAutoExclusive(false);  // stands for a value of its own
    }
    // toggled rather than clicked: a button that goes off because another was chosen is never
    // clicked, yet its "0" has to reach the model too. It also fires when ShowValue moves the
    // tick.
    connect(button, &QRadioButton::toggled, &c.s, [ch = c.Changer()](bool on) { ch(on ? "1" : "0"); });
    return {button, nullptr, nullptr, true};
  }

  static Parts RadioGroup(const Ctx& c) {
    auto& groups = c.s.radioGroups_;
    // Indexed by control ID, with null for the options that are no group, so RadioButton can look
    // its ParentControlID up directly.
    if (groups.size() <= static_cast<std::size_t>(c.id)) groups.resize(c.id + 1, nullptr);
    groups[c.id] = new QButtonGroup(&c.s);
    // The group has no control of its own: its caption label stands for it.
    if (c.r.CaptionTextID >= 0 || !c.r.Caption.empty()) return {c.Label()};
    // No caption means no control, and MakeOption then places nothing; the group made above is
    // still there for its buttons.
    return {};
  }

  static Parts IDComboBox(const Ctx& c) {
    auto* box = new TIDComboBox(c.parent);
    const bool actionList = c.r.ControlType == sccActionList;
    // An action list is for choosing only, whatever its record says about editing.
    box->SetAllowEditing(!actionList && c.r.AllowEditing);
    box->SetDropDownCount(actionList ? 20 : 26);
    QLabel* caption = c.LabelIf(sccIDComboBox);
    // Sends both the text ID and the number of the chosen item, as records may be read by either.
    connect(box, &TIDComboBox::OnChange, &c.s,
            [ch = c.Changer(), box] { ch(box->SelectedStrId(), box->SelectedIntId()); });
    c.Choice(box);
    if (!actionList) return {box, caption};
    // The action-list block: the chooser, then what the hook adds below it.
    c.r.Control = box;
    auto* block = new QWidget(c.parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(box);
    // The record already holds the chooser when the hook runs; MakeOption would store it only
    // after this factory has returned.
    if (c.s.BuildActionList) c.s.BuildActionList(c.id, block, layout);
    return {box, nullptr, block};
  }

  static Parts ComboBox(const Ctx& c) {
    auto* box = new TAdvancedComboBox(c.parent);
    box->setMaxVisibleItems(15);
    QLabel* caption = c.Label();
    connect(box, &TAdvancedComboBox::OnChange, &c.s, [ch = c.Changer(), box] { ch(box->Text()); });
    c.Choice(box);
    return {box, caption};
  }

  static Parts NumberComboBox(const Ctx& c) {
    auto* box = new TNumberComboBox(c.parent);
    // ValueList means minimum, maximum and step here. With fewer than three entries none of them
    // is applied and the box keeps its own range.
    if (c.r.ValueList.size() >= 3) {
      box->SetValueMin(c.r.ValueList[0]);
      box->SetValueMax(c.r.ValueList[1]);
      box->SetValueInterval(c.r.ValueList[2]);
    }
    box->SetAllowEditing(c.r.AllowEditing);
    QLabel* caption = c.LabelIf(sccNumberComboBox);
    connect(box, &TNumberComboBox::OnChange, &c.s, [ch = c.Changer(), box] { ch("", box->Value()); });
    c.Choice(box);
    return {box, caption};
  }

  static Parts FileFormat(const Ctx& c) {
    auto* box = new TFileFormatComboBox(c.parent);
    // For a file format box SortMode carries the profile number, not an order.
    box->SetProfileAsInt(c.r.SortMode);
    QLabel* caption = c.LabelIf(sccFileFormat);
    connect(box, &TFileFormatComboBox::OnChange, &c.s, [ch = c.Changer(), box] { ch(box->Extension()); });
    c.Choice(box);
    return {box, caption};
  }

  static Parts Alignment(const Ctx& c) {
    auto* box = new TAlignmentComboBox(c.parent);
    QLabel* caption = c.Label();
    // The change goes out as the enum's number with an empty text, whereas ShowValue sets the box
    // from the record's ValueText.
    connect(box, &TAlignmentComboBox::OnChange, &c.s,
            [ch = c.Changer(), box] { ch("", static_cast<std::int32_t>(box->Alignment())); });
    c.Choice(box);
    return {box, caption};
  }

  static Parts SizeType(const Ctx& c) {
    auto* box = new TSizeTypeComboBox(c.parent);
    QLabel* caption = c.Label();
    connect(box, &TSizeTypeComboBox::OnChange, &c.s,
            [ch = c.Changer(), box] { ch("", static_cast<std::int32_t>(box->SizeType())); });
    c.Choice(box);
    return {box, caption};
  }

  static Parts CodePage(const Ctx& c) {
    auto* box = new TCodePageComboBox(c.parent);
    box->SetCaptionFunction(GetCodePageCaptionSpr);
    // Two switches from ValueList, both off when missing. The default is set before the handler is
    // connected, so it is not reported as a change.
    box->SetShowItems(Flag(c.r.ValueList, 0, false), Flag(c.r.ValueList, 1, false));
    box->SetCodePage(c.r.DefaultInt);
    QLabel* caption = c.Label();
    connect(box, &TCodePageComboBox::OnChange, &c.s, [ch = c.Changer(), box] { ch("", box->CodePage()); });
    c.Choice(box);
    return {box, caption};
  }

  static Parts LineBreak(const Ctx& c) {
    auto* box = new TLineBreakComboBox(c.parent);
    box->SetCaptionFunction(GetLineBreakCaptionSpr);
    const TIntArray& f = c.r.ValueList;
    // The fourth switch is on unless the record turns it off: a ValueList of {1} gives on, off,
    // off, on.
    box->SetShowItems(Flag(f, 0, false), Flag(f, 1, false), Flag(f, 2, false), Flag(f, 3, true));
    box->SetLineBreak(c.r.DefaultInt);
    QLabel* caption = c.Label();
    connect(box, &TLineBreakComboBox::OnChange, &c.s,
            [ch = c.Changer(), box] { ch(box->LineBreakAsIsoString(), box->LineBreak()); });
    c.Choice(box);
    return {box, caption};
  }

  // The two combo boxes with an edit; their item flags come from ValueList.
  template <class Box>
  static Parts EditChoice(const Ctx& c, Box* box) {
    // Set before the connection below, so the starting choice is not taken for the user's.
    box->SetSelectedStrId(c.r.DefaultText);
    QLabel* caption = c.Label();
    connect(box, &TIDComboBoxWithEdit::OnChange, &c.s,
            [ch = c.Changer(), box] { ch(box->SelectedStrId()); });
    // The focus and wheel rules go to the list inside the box, not to the box as a whole.
    c.Choice(box->List());
    return {box, caption};
  }

  static Parts AdvancedLineBreak(const Ctx& c) {
    auto* box = new TAdvancedLineBreakComboBox(c.parent);
    box->SetCaptionFunction(GetLineBreakCaptionSpr);
    AdvancedLineBreakSwitches sw;
    // A switch's place in this array is its place in ValueList, so reordering the array changes
    // what existing records mean. Each one falls back to its own default: {0, 1} turns autoDetect
    // off and keep on and leaves the other nine as they were.
    bool* flags[] = {&sw.autoDetect, &sw.keep,      &sw.system,    &sw.standard,
                     &sw.extended,   &sw.tab,       &sw.customStr, &sw.customStrs,
                     &sw.customCP,   &sw.customCPs, &sw.fixedLineLength};
    for (std::size_t i = 0; i < std::size(flags); ++i) *flags[i] = Flag(c.r.ValueList, i, *flags[i]);
    box->SetShowItems(sw);
    return EditChoice(c, box);
  }

  static Parts CSVParam(const Ctx& c) {
    auto* box = new TCSVParamComboBox(c.parent);
    box->SetCaptionFunction(GetCSVParamCaptionSpr);
    CSVParamSwitches sw;
    // The positions differ from those of the line break box after the first two: index 4 is quotes
    // here and extended there, so the lists are not interchangeable.
    bool* flags[] = {&sw.autoDetect, &sw.keep,      &sw.fieldSeparatorSystem, &sw.fieldSeparators,
                     &sw.quotes,     &sw.customStr, &sw.customStrs,           &sw.customCP,
                     &sw.customCPs,  &sw.fixedLength};
    for (std::size_t i = 0; i < std::size(flags); ++i) *flags[i] = Flag(c.r.ValueList, i, *flags[i]);
    box->SetShowItems(sw);
    return EditChoice(c, box);
  }

  static Parts DateTime(const Ctx& c) {
    auto* edit = new TDateTimeEdit(c.parent);
    QLabel* caption = c.LabelIf(sccDateTime);
    // Sends the moment both as text and as a number; ShowValue later reads the text form only.
    connect(edit, &TDateTimeEdit::OnDateTimeChange, &c.s, [ch = c.Changer(), edit](double dt) {
      ch(edit->DateTimeAsYYYYMMDDHHIISSStringWithoutSeparator(), 0, dt);
    });
    return {edit, caption, nullptr, true};
  }

  static Parts FolderEdit(const Ctx& c) {
    auto* edit = new TEditWithButton(c.parent);
    QLabel* caption = c.Label();
    TSettingsContainer& s = c.s;
    const std::int32_t id = c.id;
    connect(edit, &TEditWithButton::OnChange, &s, [ch = c.Changer(), edit] { ch(edit->Value()); });
    connect(edit, &TEditWithButton::OnButtonClick, &s, [&s, id] { s.ChooseFolder(id); });
    // MakeOption watches the composite control; the line edit inside it has to be registered by
    // itself.
    s.WatchWheel(edit->Edit());
    return {edit, caption, nullptr, true};
  }

  static Parts ListView(const Ctx& c) {
    auto* view = new TVirtualListView(c.parent);
    // One column for each child record, numbered by position. "Col" stands only until
    // ShowOptionTexts sets the caption for the same number.
    for (std::size_t cell = 0; cell < c.r.Children.size(); ++cell)
      view->AddColumn(vlvColCustomStr, static_cast<int>(cell), "Col", 100);
    return {view};
  }

  static Parts ListViewButtons(const Ctx& c) {
    // The record's control is the whole row; which list view the buttons act on is read from its
    // ValueInt in ListViewButton.
    return {c.s.MakeButtonRow(c.id, c.parent), nullptr, nullptr, true};
  }

  static Parts OrderList(const Ctx& c) {
    auto* list = new TVirtualListBox(c.parent);
    const TSettingsContainerSprModel& m = c.s.model_;
    // The child records become entries whose item ID is the child's control ID, so the order
    // reported after a drag is a list of control IDs.
    for (std::int32_t entry : c.r.Children) {
      const TSettingsContainerControl& e = m.Control(entry);
      list->AddItem(m.OptionCaption(entry), entry, e.ValueString, true, e.CaptionTextID);
    }
    list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The hint is taken after the entries were added, so this has to stay behind the loop; the
    // handler is connected later still.
    list->setFixedHeight(list->sizeHint().height());
    TSettingsContainer& s = c.s;
    const std::int32_t id = c.id;
    connect(list, &TVirtualListBox::OnRearrangingDone, &s,
            [&s, id, list] { s.model_.OrderRearranged(id, list->GetItemIDs()); });
    return {list};
  }

  // By control type; null for the types without a control of their own
  // (34, 38).
  static Factory For(std::int32_t type) {
    // Indexed by the type's number, so the rows must follow the order of the scc constants. The
    // assertion below catches a wrong length, not two rows exchanged.
    static constexpr Factory kTable[] = {
        Text,              // sccText
        Text,              // sccLabel
        ColumnLabel,       // sccColumnLabel
        Html,              // sccHTML
        CheckPanel,        // sccCheckPanel
        CollapsiblePanel,  // sccCollapsiblePanel
        EditWithCaption,   // sccEditNoCaption
        EditWithCaption,   // sccEdit
        EditRow,           // sccEditRow
        EditWithCaption,   // sccEditTwoPartCaption
        Button,            // sccButton
        Memo,              // sccMemoNoCaption
        Memo,              // sccMemo
        CheckBox,          // sccCheckBox
        RadioButton,       // sccRadioButton
        RadioGroup,        // sccRadioGroup
        RadioButton,       // sccRadioGroupButton
        IDComboBox,        // sccIDComboBoxNoLabel
        IDComboBox,        // sccIDComboBox
        ComboBox,          // sccComboBox
        NumberComboBox,    // sccNumberComboBoxNoLabel
        NumberComboBox,    // sccNumberComboBox
        FileFormat,        // sccFileFormatNoLabel
        FileFormat,        // sccFileFormat
        Alignment,         // sccAlignment
        SizeType,          // sccSizeType
        CodePage,          // sccCodePage
        LineBreak,         // sccLineBreak
        AdvancedLineBreak, // sccAdvancedLineBreak
        CSVParam,          // sccCSVParam
        DateTime,          // sccDateTimeNoLabel
        DateTime,          // sccDateTime
        FolderEdit,        // sccFolderEdit
        ListView,          // sccListView
        nullptr,           // sccListViewColumn
        ListViewButtons,   // sccListViewButtons
        OrderList,         // sccOrderList
        OrderList,         // sccTabOrderList
        nullptr,           // sccOrderListItem
        IDComboBox,        // sccActionList
    };
    static_assert(std::size(kTable) == sccActionList + 1);
    return type >= 0 && type < static_cast<std::int32_t>(std::size(kTable)) ? kTable[type] : nullptr;
  }
};

// Makes the controls and enters them in the record but puts nothing into a layout. False means
// there is nothing to place: the type has no factory, or the factory gave no control, as for a
// radio group without caption.
bool TSettingsContainer::MakeOption(std::int32_t id, const Target& target, Placed& placed) {
  TSettingsContainerControl& r = model_.MutableControl(id);
  const OptionFactories::Factory make = OptionFactories::For(r.ControlType);
  if (!make) return false;
  const OptionParts parts = make({*this, id, r, target.parent, model_.OptionCaption(id)});
  if (!parts.control) return false;
  if (parts.wheel) WatchWheel(parts.control);
  r.Control = parts.control;
  r.CaptionControl = parts.caption;
  // Null tells PlaceOption that the button already sits in a row laid out before; otherwise the
  // frame goes in, or the control itself when there is none.
  placed.frame = parts.joinsRow ? nullptr : parts.frame ? parts.frame : parts.control;
  placed.caption = parts.captionInFrame ? nullptr : parts.caption;
  return true;
}

// Lays out from top to bottom: spacer, caption, twice kPanelSpacing, frame, spacer. The two
// spacers are kept by ID so that gaps can be changed afterwards, as Button and the end of
// BuildOptions do.
void TSettingsContainer::PlaceOption(std::int32_t id, const Target& target, Placed& placed) {
  const TSettingsContainerControl& r = model_.Control(id);
  // A number box without caption carries no gap (only its label would).
  const bool gap = r.GapAbove && r.ControlType != sccNumberComboBoxNoLabel;
  int top = gap ? kPanelGapSpacing : kPanelSpacing;
  if (r.ControlType == sccActionList) top = kActionListTopSpacing;
  // Recorded before the early return, so a joined button has its margins on record although it
  // gets no spacers.
  spacing_[id] = QMargins(indent_, top, kPanelRightSpacing, kPanelSpacing);
  if (!placed.frame) return;  // joined the row of the button before it
  auto* aboveItem = new QSpacerItem(0, top, QSizePolicy::Minimum, QSizePolicy::Fixed);
  target.layout->addItem(aboveItem);
  above_[id] = aboveItem;
  if (placed.caption) {
    target.layout->addWidget(placed.caption);
    target.layout->addSpacing(kPanelSpacing + kPanelSpacing);
  }
  target.layout->addWidget(placed.frame);
  placed.below = new QSpacerItem(0, kPanelSpacing, QSizePolicy::Minimum, QSizePolicy::Fixed);
  target.layout->addItem(placed.below);
  below_[id] = placed.below;
  // Reached only by options with a frame of their own; Button's search for the opener of a row
  // depends on joined buttons staying null here.
  frames_[id] = placed.frame;
}

// Builds one tab in the model's order: choose the target for the nesting level, make the option,
// place it, fill its list. previousID and previousType_ describe the option just before, whether
// or not it was placed.
void TSettingsContainer::BuildOptions(std::int32_t tabID) {
  QWidget* body = tabs_[tabID].body;
  auto* bodyLayout = static_cast<QVBoxLayout*>(body->layout());
  QMargins margins = bodyLayout->contentsMargins();
  margins.setLeft(indent_);
  margins.setRight(kPanelRightSpacing);
  bodyLayout->setContentsMargins(margins);
  const std::size_t n = static_cast<std::size_t>(model_.ControlCount());
  // These lists are indexed by control ID across all tabs, so they only ever grow and the entries
  // of tabs built earlier stay valid.
  if (spacing_.size() < n) spacing_.resize(n);
  if (frames_.size() < n) frames_.resize(n, nullptr);
  if (below_.size() < n) below_.resize(n, nullptr);
  if (above_.size() < n) above_.resize(n, nullptr);
  const Target bodyTarget{body, bodyLayout};
  Target target = bodyTarget;
  std::int32_t previousID = -1, lastPlaced = -1, nesting = 0;
  // Forgets the last row, so the first button of this tab cannot join one on another tab.
  previousType_ = -1;
  buttonRow_ = nullptr;
  for (std::int32_t id : model_.ControlsOfTab(tabID)) {
    const TSettingsContainerControl& r = model_.Control(id);
    // The target is chosen only when the level changes. For a check panel at level 0 followed by
    // levels 1, 1 and 0, the first nested option moves to the panel's page, the second stays there
    // and the last returns to the tab body.
    if (r.Nesting != nesting) {
      nesting = r.Nesting;
      target = bodyTarget;
      // Nested options go into the page of the panel directly before them.
      const std::int32_t wanted = nesting == 1 ? sccCheckPanel : nesting == 2 ? sccCollapsiblePanel : -1;
      // Level 1 needs a check panel directly before it and level 2 a collapsible one; if another
      // type comes before, or the panel has no page, the options stay in the tab body.
      if (wanted >= 0 && previousID >= 0 && model_.Control(previousID).ControlType == wanted) {
        auto* section = qobject_cast<TCaptionBarSection*>(model_.Control(previousID).Control);
        QWidget* page = section ? section->GetTab() : nullptr;
        if (page) {
          auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
          if (!layout) {
            // The page takes the panel's width; its wrapping captions follow.
            page->setSizePolicy(QSizePolicy::Ignored, page->sizePolicy().verticalPolicy());
            layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, kPanelSpacing, 0, 0);
            layout->setSpacing(0);
          }
          target = {page, layout};
        }
      }
    }
    Placed placed;
    if (!MakeOption(id, target, placed)) {
      // An option that was not placed still counts as the one before, so it ends a run of buttons,
      // and the next button opens a new row.
      previousID = id;
      previousType_ = r.ControlType;
      continue;
    }
    PlaceOption(id, target, placed);
    // These boxes get their list at once, and ShowComboItems then selects the record's value in
    // it.
    if (r.ControlType == sccIDComboBoxNoLabel || r.ControlType == sccIDComboBox ||
        r.ControlType == sccComboBox)
      ShowComboItems(id);
    // Leaves out joined buttons, which have no spacer below: the step after the loop uses below_
    // of this ID without a test.
    if (placed.frame) lastPlaced = id;
    previousID = id;
    previousType_ = r.ControlType;
  }
  if (lastPlaced >= 0) {
    const int bottom = IsMemo(model_.Control(lastPlaced).ControlType) ? kLastMemoBottomSpacing
                                                                       : kPanelLastBottomSpacing;
    // The recorded margin and the live spacer are changed together so that they keep agreeing.
    spacing_[lastPlaced].setBottom(bottom);
    below_[lastPlaced]->changeSize(0, bottom, QSizePolicy::Minimum, QSizePolicy::Fixed);
  }
}

// Asks for a folder, starting from the model's present value. A SelectFolder hook takes the place
// of the built-in dialog and reports a cancel by returning false; either way a cancel leaves edit
// and model as they were.
void TSettingsContainer::ChooseFolder(std::int32_t id) {
  auto* edit = qobject_cast<TEditWithButton*>(model_.Control(id).Control);
  if (!edit) return;
  const std::string start = model_.Control(id).ValueText;
  std::string chosen;
  bool ok = false;
  if (SelectFolder) {
    ok = SelectFolder(start, chosen);
  } else {
    TDirSelectDialogSpr dlg;
    dlg.SetInitialDir(start);
    dlg.BiDiMode = layoutDirection();
    // An accepted dialog without a folder is treated like a cancel.
    ok = dlg.Execute() && !dlg.SelectedDir().empty();
    if (ok) chosen = dlg.SelectedDir();
  }
  if (!ok) return;
  edit->SetValue(chosen);
  // The model is told directly, so the new value arrives whether or not SetValue reports a change
  // itself.
  model_.ControlChange(id, chosen);
}

void TSettingsContainer::OpenMultiLineTextDialog(std::int32_t id) {
  auto* memo = qobject_cast<TAdvancedMemo*>(model_.Control(id).Control);
  if (!memo || !MultiLineTextDialog) return;
  // The callback may run after the page and its memo have been destroyed; the guard is null then
  // and the text is dropped.
  QPointer<TAdvancedMemo> guard(memo);
  MultiLineTextDialog(id, model_.MultiLineTextDialogTitle(id), memo->font().family().toStdString(),
                      memo->font().pointSize(), model_.Control(id).ValueText,
                      [guard](const std::string& text) {
                        // The memo's change runs the normal change handling.
                        if (guard && guard->Text() != text) guard->SetText(text);
                      });
}

void TSettingsContainer::ListViewButton(std::int32_t id, int button) {
  // ValueInt of the button row names its list view. The ID is checked before the lookup, and an
  // option of another type, or one not built yet, ends the call below.
  const std::int32_t viewID = model_.Control(id).ValueInt;
  auto* view = model_.IsControlID(viewID) ? qobject_cast<TVirtualListView*>(model_.Control(viewID).Control)
                                          : nullptr;
  if (!view) return;
  switch (button) {
    case 1:
      // Without the hook, button 1 does nothing.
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
  // Taken as mutable because an action list writes its number back. Control may still be null;
  // qobject_cast passes null on, so each case then does nothing.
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
        // A grouped button is only ever ticked here: an exclusive group refuses to untick its
        // checked button, and the tick moves by itself once the chosen one is set. Other check and
        // radio buttons are set both ways.
        if (r.ControlType != sccRadioGroupButton || r.ValueInt == 1) button->setChecked(r.ValueInt == 1);
      }
      break;
    case sccRadioGroup:
      for (std::int32_t b : r.Children) {
        auto* button = qobject_cast<QAbstractButton*>(model_.Control(b).Control);
        // The group's value is compared with each button's ValueIndex, not with its control ID; if
        // none matches, the buttons stay as they are.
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
      // Setting an equal text would still move the cursor to the end, which would disturb typing
      // when the value returns from the model.
      if (auto* edit = qobject_cast<QLineEdit*>(c); edit && edit->text().toStdString() != r.ValueText)
        edit->setText(ToQString(r.ValueText));
      break;
    case sccMemoNoCaption:
    case sccMemo:
      // An equal text is skipped, which keeps the undo history and cursor and stops the round from
      // textChanged to the model and back.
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
        // Keeps the number in step with the selected text ID; an empty box has no selection to
        // read, so ValueInt is left alone.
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
      // For order lists ValueList holds the item IDs in their order, not switches.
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
    // Clearing the items loses the selection, so the value is selected again after the update has
    // ended. Only SortMode 2 sorts; otherwise the model's order stands.
    box->BeginUpdate();
    box->ClearItems();
    for (const auto& item : items) box->AddItem(model_.ItemCaption(item), item.StrId, item.IntId);
    box->SetSorted(r.SortMode == 2);
    box->EndUpdate();
    box->SetSelectedStrId(r.ValueText);
  } else if (auto* plain = qobject_cast<TAdvancedComboBox*>(r.Control)) {
    TStrArray texts;
    // A plain box has no IDs: the item's StrId is both what is shown and the value.
    for (const auto& item : items) texts.push_back(item.StrId);
    plain->SetItems(texts);
    plain->SetText(r.ValueText);
  }
}

void TSettingsContainer::ShowOptionTexts(std::int32_t controlID, const TSettingsOptionTexts& texts) {
  const TSettingsContainerControl& r = model_.Control(controlID);
  QObject* c = r.Control;
  // Does nothing for an option without a caption label, so types with and without one can share a
  // case.
  auto captionLabel = [&] {
    if (auto* label = qobject_cast<QLabel*>(r.CaptionControl)) label->setText(ToQString(texts.Caption));
  };
  switch (r.ControlType) {
    case sccText:
    case sccLabel:
    case sccRadioGroup:
      // For a radio group the label is the control itself, which is why captionLabel would not
      // reach it.
      if (auto* label = qobject_cast<QLabel*>(c)) label->setText(ToQString(texts.Caption));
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
      if (auto* button = qobject_cast<QAbstractButton*>(c)) button->setText(ToQString(texts.Caption));
      break;
    case sccEditRow:
      captionLabel();
      break;
    case sccEditTwoPartCaption:
      // Takes all three parts or none, so a caption is never half replaced.
      if (auto* two = qobject_cast<TMultiLabel*>(r.CaptionControl); two && texts.Items.size() == 3) {
        two->SetCaptionLeft(texts.Items[0]);
        two->SetCaptionCenter(texts.Items[1]);
        two->SetCaptionRight(texts.Items[2]);
      }
      break;
    case sccButton:
      if (auto* button = qobject_cast<QPushButton*>(c)) button->setText(ToQString(texts.Caption));
      break;
    case sccMemo:
      captionLabel();
      // The hint belongs to the panel around the memo, which is kept as the option's frame; its
      // control is the memo.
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
      // The item captions are not part of texts; the box renews them itself.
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
          // The buttons count from 1 and the texts from 0: button 3 takes Items[2], and a button
          // beyond the list keeps its text.
          if (b >= 1 && static_cast<std::size_t>(b) <= texts.Items.size())
            button->setText(ToQString(texts.Items[static_cast<std::size_t>(b) - 1]));
        }
      break;
    case sccOrderList:
    case sccTabOrderList:
      if (auto* list = qobject_cast<TVirtualListBox*>(c); list && texts.Items.size() == r.Children.size()) {
        // The entries again with their new captions, in the order shown.
        const TIntArray order = list->GetItemIDs();
        // The order was read before this, as deleting the entries loses it. They are added again
        // in the order of Children, matching texts.Items by position, and then put back into the
        // order the user had.
        list->DeleteAllItems();
        for (std::size_t i = 0; i < r.Children.size(); ++i) {
          const TSettingsContainerControl& e = model_.Control(r.Children[i]);
          list->AddItem(texts.Items[i], r.Children[i], e.ValueString, true, e.CaptionTextID);
        }
        list->SetItemOrder(order);
      }
      break;
    default:
      // The remaining types have at most a caption label to renew.
      captionLabel();
      break;
  }
}

}  // namespace qb

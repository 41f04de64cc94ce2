/*
 * Builds and updates the widgets of a scrolling settings panel, while the model holds which tabs
 * exist and which are open, active or visible. BuildControls must run before tabs appear: it makes
 * the headers that can be seen, then the options of open tabs, and leaves the rest until
 * ShowTabOpen needs them. Clicks are passed to the model, and the Show... methods carry state back
 * into the widgets. tabs_ and optionsBuilt_ are both indexed by tab ID, and a section has a lower
 * ID than the tabs inside it, an order the building loops rely on.
 */
#include "framework/qt/settings_container_panel.h"
#include "core/qtstrings.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "controls/buttonsedits.h"
#include "controls/colors.h"
#include "controls/controlhelpers.h"
#include "controls/imagecheckbox.h"
#include "controls/rawpanel.h"
#include "framework/qt/memo_entry_dialogs.h"
#include "texts/qt/flip_control.h"

namespace qb {

namespace {

constexpr int kBodySpacing = 5;

// Check boxes and radio buttons read "&" as a mnemonic mark.
QString Literal(const std::string& s) { return ToQString(s).replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The layout installs itself on w, so w must not have one yet. Margins and spacing start at zero,
// which leaves each caller to add just the gaps it wants.
QVBoxLayout* ColumnLayout(QWidget* w) {
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  return l;
}

}  // namespace

TSettingsContainer::TSettingsContainer(QWidget* parent) : QWidget(parent) {
  resize(150, 300);
  auto* outer = ColumnLayout(this);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The content follows the width of the viewport, so long labels wrap; with the horizontal bar
  // off, anything wider could not be reached.
  scroll_->setWidgetResizable(true);
  auto* content = new QWidget(scroll_);
  column_ = ColumnLayout(content);
  // The stretch stays the last item and pushes the tabs to the top; BuildTab inserts in front of
  // it.
  column_->addStretch(1);
  scroll_->setWidget(content);
  outer->addWidget(scroll_);
  model_.SetView(this);
  // The memo's plus button and a list's Add button open the memo and entry
  // dialogs unless the owner sets hooks of its own.
  InstallSettingsDialogHooks(*this);
}

// Detaches the view first, so that the model holds no pointer to a panel that is being torn down.
TSettingsContainer::~TSettingsContainer() { model_.SetView(nullptr); }

void TSettingsContainer::SetMenuItem(QAction* action) {
  menuItem_ = action;
  if (!action) return;
  action->setCheckable(true);
  action->setChecked(model_.AnyTabOpen());
  // triggered comes from the user and not from setChecked, so ShowMenuItemChecked can set the mark
  // without reaching MenuItemClick.
  connect(action, &QAction::triggered, this, [this] { model_.MenuItemClick(); });
}

// Qt keeps a filter only once per object, so a caption that already has this panel as its filter
// still gets each event once.
void TSettingsContainer::WatchWheel(QWidget* w) { w->installEventFilter(this); }

// All sections share one menu, made at the first call. Each widget given here only opens it, and
// menuSection_ tells the actions which section was meant.
void TSettingsContainer::OfferSectionMenu(QWidget* w, std::int32_t sectionTabID) {
  if (!sectionMenu_) {
    sectionMenu_ = new QMenu(this);
    // The order matters: actions[0] activates and actions[1] deactivates, both here and in
    // ShowSectionMenuTexts.
    for (int item : {1, 2}) {
      QAction* action = sectionMenu_->addAction(ToQString(item == 1 ? activateAll_ : deactivateAll_));
      action->setData(item);
      connect(action, &QAction::triggered, this,
              [this, item] { model_.SetSectionTabsActive(menuSection_, item == 1); });
    }
  }
  w->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(w, &QWidget::customContextMenuRequested, this, [this, w, sectionTabID](const QPoint& pos) {
    // Set before popup, which returns at once; the chosen action reads it later.
    menuSection_ = sectionTabID;
    const auto actions = sectionMenu_->actions();
    actions[0]->setEnabled(model_.CanActivateAllInSection(sectionTabID));
    actions[1]->setEnabled(model_.CanDeactivateAllInSection(sectionTabID));
    sectionMenu_->popup(w->mapToGlobal(pos));
  });
}

QLabel* TSettingsContainer::MakeLabel(QWidget* parent, const std::string& text) {
  auto* label = new QLabel(ToQString(text), parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  WatchWheel(label);
  return label;
}

// Makes the outer panel, header and body of one tab from the model's present state. tabs_ must
// already be sized, and an enclosing section must be built first, because its body becomes the
// parent; without that body the tab goes into the main column.
void TSettingsContainer::BuildTab(std::int32_t tabID) {
  const TSettingsContainerTab& tab = model_.Tab(tabID);
  TabWidgets w;
  const bool inSection = model_.IsTabID(tab.SectionID) && tabs_[tab.SectionID].body;
  QWidget* parent = inSection ? tabs_[tab.SectionID].body : column_->parentWidget();
  w.outer = new TRawPanel(parent);
  auto* outerLayout = ColumnLayout(w.outer);
  outerLayout->setContentsMargins(0, tab.GapAbove ? 10 : 0, 0, 0);
  w.header = new TRawPanel(w.outer);
  auto* headerLayout = new QHBoxLayout(w.header);
  const bool section = tab.TabContentType == scTabContentSection;
  // The first tab has nothing above it and gets no extra room. For example, tab 3 gets 15 pixels
  // as a header, 10 as a section of another type and 0 otherwise; GapAbove adds its 10 separately
  // on the outer panel.
  const int headerTop = (tab.TabType == scTabTypeHeader && tabID != 0) ? 15
                        : (section && tabID != 0)                     ? 10
                                                                      : 0;
  headerLayout->setContentsMargins(0, headerTop, 0, 0);
  w.body = new TRawPanel(w.outer);
  auto* bodyLayout = ColumnLayout(w.body);
  bodyLayout->setContentsMargins(0, kBodySpacing, 0, kBodySpacing);
  if (!section) w.body->SetColor(ColorTabContentBackground);
  outerLayout->addWidget(w.header);
  outerLayout->addWidget(w.body);

  if (tab.TabType == scTabTypeCheckBox) {
    auto* box = new QCheckBox(Literal(tab.Caption), w.header);
    box->setObjectName(QStringLiteral("cb_tab%1").arg(tabID));
    box->setChecked(tab.TabActive);
    // clicked is not sent by setChecked, so ShowTabActive does not come back to the model as a
    // click.
    connect(box, &QCheckBox::clicked, this, [this, tabID](bool on) { model_.TabCheckBoxClick(tabID, on); });
    w.caption = box;
  } else {
    auto* label = new QLabel(ToQString(tab.Caption), w.header);
    label->setTextFormat(Qt::PlainText);
    if (tab.BoldCaption) {
      QFont f = label->font();
      f.setBold(true);
      label->setFont(f);
    }
    label->installEventFilter(this);  // a left click toggles the tab
    w.caption = label;
  }
  // Check boxes carry this property too, but the event filter toggles only for labels and arrows,
  // so a click on a check box changes its active state and not whether the tab is open.
  w.caption->setProperty("qb_tab", tabID);
  if (section) OfferSectionMenu(w.caption, tabID);
  WatchWheel(w.caption);
  headerLayout->addWidget(w.caption, 1);
  if (model_.ShowOptionButtons && tab.TabType != scTabTypeHeader) {
    // The kind of button matters later: casts to TImageCheckBox find sections, and casts to
    // QPushButton find tabs with an options button.
    if (section) {
      auto* toggle = new TImageCheckBox(w.header);
      toggle->SetIconSize(10);
      toggle->SetAutoSize(true);
      toggle->SetChecked(tab.TabOpen);
      connect(toggle, &TImageCheckBox::OnChange, this,
              [this, tabID, toggle] { model_.SetTabOpen(tabID, toggle->Checked()); });
      // The arrow's press is taken by the event filter: left alone it would
      // flip the arrow and then reach the header, which flips it back.
      toggle->setProperty("qb_tab", tabID);
      toggle->installEventFilter(this);
      connect(w.header, &TRawPanel::OnClick, this, [this, tabID] { model_.ToggleTabOpen(tabID); });
      OfferSectionMenu(w.header, tabID);
      OfferSectionMenu(toggle, tabID);
      w.button = toggle;
    } else {
      auto* button = new TPaddingButton(ToQString(model_.StrCaptionOptionButtons()), w.header);
      button->SetPaddingVertical(2);
      connect(button, &QPushButton::clicked, this, [this, tabID] { model_.ToggleTabOpen(tabID); });
      w.button = button;
    }
    w.button->setObjectName(QStringLiteral("bt_tab%1").arg(tabID));
    headerLayout->addWidget(w.button, 0, Qt::AlignRight);
  }
  WatchWheel(w.outer);
  WatchWheel(w.header);
  WatchWheel(w.body);
  w.body->setVisible(tab.TabOpen);
  w.outer->setVisible(tab.TabVisible);
  if (inSection) {
    static_cast<QVBoxLayout*>(tabs_[tab.SectionID].body->layout())->addWidget(w.outer);
  } else {
    // With two tabs and the stretch the count is 3, so the next tab goes in at index 2 and the
    // stretch moves to 3.
    column_->insertWidget(column_->count() - 1, w.outer);  // before the stretch
  }
  // A set outer pointer marks the tab as made, for TabMade and BuildShownHeaders.
  tabs_[tabID] = w;
}

// Looks only at the enclosing sections, not at the tab's own state: a closed tab in an open
// section still shows its header. TabShown asks for the tab itself to be open as well.
bool TSettingsContainer::HeaderShown(std::int32_t tabID) const {
  // Sections come before the tabs inside them, so the walk ends.
  for (std::int32_t s = model_.Tab(tabID).SectionID; model_.IsTabID(s) && s < tabID; s = model_.Tab(s).SectionID) {
    if (!model_.Tab(s).TabOpen) return false;
    tabID = s;
  }
  return true;
}

// Tabs already made are skipped, so this can run at every opening. One pass is enough even for
// nested sections, since an inner section gets its body before the tabs that go into it.
void TSettingsContainer::BuildShownHeaders() {
  // In ID order: the tabs of one section body become shown together and
  // go into it in their order.
  for (std::int32_t t = 0; t < static_cast<std::int32_t>(tabs_.size()); ++t)
    if (!tabs_[t].outer && HeaderShown(t)) BuildTab(t);
}

// Runs once; later calls return at once. Headers come before options because the options need the
// tab bodies, and values are applied last, when there are controls to take them.
void TSettingsContainer::BuildControls() {
  if (model_.ControlsBuilt()) return;
  indent_ = fontMetrics().horizontalAdvance(QStringLiteral("ww")) - 2;
  tabs_.assign(static_cast<std::size_t>(model_.TabCount()), TabWidgets());
  BuildShownHeaders();
  optionsBuilt_.assign(static_cast<std::size_t>(model_.TabCount()), false);
  for (std::int32_t t = 0; t < model_.TabCount(); ++t)
    if (TabShown(t)) {
      BuildOptions(t);
      optionsBuilt_[t] = true;
    }
  model_.MarkControlsBuilt();
  model_.ApplyValuesToControls();
}

bool TSettingsContainer::TabMade(std::int32_t tabID) const {
  return tabID >= 0 && static_cast<std::size_t>(tabID) < tabs_.size() && tabs_[tabID].outer;
}

bool TSettingsContainer::TabOptionsBuilt(std::int32_t tabID) const {
  return tabID >= 0 && static_cast<std::size_t>(tabID) < optionsBuilt_.size() && optionsBuilt_[tabID];
}

// True when the tab and all the sections around it are open, so that its options can be seen.
bool TSettingsContainer::TabShown(std::int32_t tabID) const {
  // Sections come before the tabs inside them, so the walk ends.
  for (std::int32_t t = tabID; model_.IsTabID(t); t = model_.Tab(t).SectionID) {
    if (!model_.Tab(t).TabOpen) return false;
    // A section ID that is not lower than the tab's own would let the walk go round forever, so it
    // ends here.
    if (model_.Tab(t).SectionID >= t) break;
  }
  return true;
}

// Fills in the options that opening tabID brings into view, for the tab itself and for tabs nested
// in it. If section 2 opens with tab 3 open and tab 4 closed inside it, 2 and 3 are built and 4
// waits until it is opened. The loop can start at tabID because nested tabs have higher IDs.
void TSettingsContainer::BuildShownOptions(std::int32_t tabID) {
  if (!model_.ControlsBuilt()) return;
  for (std::int32_t t = tabID; t < static_cast<std::int32_t>(optionsBuilt_.size()); ++t) {
    if (optionsBuilt_[t] || !TabShown(t)) continue;
    bool inside = t == tabID;
    for (std::int32_t s = model_.Tab(t).SectionID; !inside && model_.IsTabID(s) && s < t;
         s = model_.Tab(s).SectionID)
      inside = s == tabID;
    if (!inside) continue;
    BuildOptions(t);
    optionsBuilt_[t] = true;
    model_.TabControlsMade(t);  // the layouts follow the panel's direction
  }
}

void TSettingsContainer::UpdateLanguage(int language) {
  model_.UpdateLanguage(language);
  FlipControlForLanguage(this, language);
}

// An ID outside spacing_ gives zero margins.
QMargins TSettingsContainer::OptionSpacing(std::int32_t controlID) const {
  return controlID >= 0 && static_cast<std::size_t>(controlID) < spacing_.size() ? spacing_[controlID]
                                                                                 : QMargins();
}

// Null for an ID out of range and for a tab whose widgets are not made yet, so callers must check.
QWidget* TSettingsContainer::TabBody(std::int32_t tabID) const {
  return tabID >= 0 && static_cast<std::size_t>(tabID) < tabs_.size() ? tabs_[tabID].body : nullptr;
}

void TSettingsContainer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Word-wrapping labels and buttons lay out through posted requests; a
  // panel grabbed or clicked right after showing must not be squeezed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Climbs from w towards the panel and returns the innermost open tab that has an options button.
// Focus in an edit field of tab 3 inside section 2 gives 3; focus on the arrow of section 2 gives
// -1, so Esc does not close sections. A null w or one outside the panel also gives -1.
std::int32_t TSettingsContainer::OpenOptionsTabAt(const QWidget* w) const {
  for (; w && w != this; w = w->parentWidget()) {
    for (std::int32_t t = 0; t < static_cast<std::int32_t>(tabs_.size()); ++t) {
      if (tabs_[t].outer != w) continue;
      if (model_.Tab(t).TabOpen && qobject_cast<QPushButton*>(tabs_[t].button)) return t;
      break;  // a closed tab or a section: look further out
    }
  }
  return -1;
}

bool TSettingsContainer::event(QEvent* event) {
  // Both arrive from the focused control inside, which leaves Esc alone.
  if (IsEscapeShortcutCheck(event) && OpenOptionsTabAt(QApplication::focusWidget()) >= 0) {
    // Accepting claims Esc for the panel, so that it arrives as the key press handled below
    // instead of setting off a shortcut elsewhere.
    event->accept();
    return true;
  }
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
    const std::int32_t tab = OpenOptionsTabAt(QApplication::focusWidget());
    if (tab >= 0) {
      model_.SetTabOpen(tab, false);
      // Closing the tab can hide the control that had the focus, so the focus moves to the button
      // that opens the tab again.
      tabs_[tab].button->setFocus(Qt::OtherFocusReason);
      return true;
    }
  }
  // With no open tab around the focus, Esc passes on and can still reach a parent such as a
  // dialog.
  return QWidget::event(event);
}

bool TSettingsContainer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    // Scroll the panel, never a control under the pointer: a choice box
    // turns its value only while it has the focus, so that scrolling past
    // it cannot change an option unseen.
    if (watched->property("qb_wheel_when_focused").toBool() &&
        static_cast<QWidget*>(watched)->hasFocus())
      return false;
    QScrollBar* bar = scroll_->verticalScrollBar();
    // One usual wheel notch is 120, which moves the bar by 12; a positive delta scrolls up. The
    // bar keeps the value within its range.
    bar->setValue(bar->value() - static_cast<QWheelEvent*>(event)->angleDelta().y() / 10);
    return true;
  }
  // Each press of a double click counts, as on the header itself. The press
  // is eaten so that the header around the caption cannot toggle again.
  if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
      (qobject_cast<QLabel*>(watched) || qobject_cast<TImageCheckBox*>(watched)) &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // Labels from MakeLabel have no such property, so presses on them go on as usual.
    const QVariant tab = watched->property("qb_tab");
    if (tab.isValid()) {
      model_.ToggleTabOpen(tab.toInt());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- TSettingsContainerView ----------------------------------------------------

// A tab not made yet takes the model's caption, state and visibility when
// it is made.
void TSettingsContainer::ShowTabCaption(std::int32_t tabID, const std::string& caption) {
  if (!TabMade(tabID)) return;
  // Only the check box needs Literal: "A & B" is stored as "A && B" and shown with one mark. A
  // label without a buddy shows "&" as it is.
  if (auto* box = qobject_cast<QCheckBox*>(tabs_[tabID].caption)) box->setText(Literal(caption));
  else if (auto* label = qobject_cast<QLabel*>(tabs_[tabID].caption)) label->setText(ToQString(caption));
}

void TSettingsContainer::ShowTabActive(std::int32_t tabID, bool active) {
  if (!TabMade(tabID)) return;
  if (auto* box = qobject_cast<QCheckBox*>(tabs_[tabID].caption)) box->setChecked(active);
}

// Opening first makes missing headers, then options, and only then shows the body, so that it does
// not appear half filled. Closing just hides the body; the widgets stay for the next opening.
void TSettingsContainer::ShowTabOpen(std::int32_t tabID, bool open) {
  if (!TabMade(tabID)) return;
  if (open) {
    BuildShownHeaders();
    BuildShownOptions(tabID);
  }
  tabs_[tabID].body->setVisible(open);
  // Keeps the arrow in step when the change came from the header, the caption or the model.
  if (auto* toggle = qobject_cast<TImageCheckBox*>(tabs_[tabID].button)) toggle->SetChecked(open);
}

void TSettingsContainer::ShowTabVisible(std::int32_t tabID, bool visible) {
  if (TabMade(tabID)) tabs_[tabID].outer->setVisible(visible);
}

// Section arrows fail the cast and keep their look. Tabs not made yet read the caption from the
// model in BuildTab.
void TSettingsContainer::ShowOptionButtonCaption(const std::string& caption) {
  for (const TabWidgets& w : tabs_)
    if (auto* button = qobject_cast<QPushButton*>(w.button)) button->setText(ToQString(caption));
}

void TSettingsContainer::ShowMenuItemChecked(bool checked) {
  if (menuItem_) menuItem_->setChecked(checked);
}

void TSettingsContainer::ShowSectionMenuTexts(const std::string& activateAll,
                                              const std::string& deactivateAll) {
  // Kept even when there is no menu yet, because OfferSectionMenu takes its first texts from here.
  activateAll_ = activateAll;
  deactivateAll_ = deactivateAll;
  if (!sectionMenu_) return;
  const auto actions = sectionMenu_->actions();
  actions[0]->setText(ToQString(activateAll));
  actions[1]->setText(ToQString(deactivateAll));
}

}  // namespace qb

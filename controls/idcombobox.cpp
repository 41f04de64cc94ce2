/*
 * Combo boxes whose entries carry a text ID and a number besides the shown text. The classes with
 * an items_ list keep it in step with Qt's list, index for index, and store the chosen IDs apart
 * from Qt's current index. Selections made by code go through SetIndexQuietly and emit nothing; a
 * user's choice arrives through QComboBox::activated, which updates the stored value before the
 * change signals go out. TIDComboBoxWithEdit adds a field for entries with a typed value, and the
 * font style box holds an enum value equal to the list index.
 */
#include "controls/idcombobox.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/qtstrings.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
std::string IdComboSortKey(std::string_view shown) { return RemoveAccents(utf8::UpperCase(shown)); }

void SetIndexQuietly(QComboBox* box, int index) {
  // Holds back currentIndexChanged, and on leaving restores whatever blocking state the box had
  // before. An index of -1 clears the selection.
  const QSignalBlocker block(box);
  box->setCurrentIndex(index);
}

void AddItemKeepingNoSelection(QComboBox* box, const QString& text) {
  // Covers both the insertion and the reset below, so listeners see neither the brief index 0 nor
  // the return to -1.
  const QSignalBlocker block(box);
  const bool wasEmpty = box->count() == 0;
  box->addItem(text);
  // Qt makes the first item of an empty box current.
  if (wasEmpty) box->setCurrentIndex(-1);
}

// ---- TIDComboBox --------------------------------------------------------------------------

TIDComboBox::TIDComboBox(QWidget* parent) : QComboBox(parent) {
  setMaxVisibleItems(16);
  // Qt emits activated for the user's choice alone, even when the same entry is picked again;
  // setCurrentIndex does not raise it.
  connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

void TIDComboBox::SetAllowEditing(bool v) {
  if (v == isEditable()) return;
  const QSignalBlocker block(this);
  const int index = currentIndex();
  setEditable(v);
  setCurrentIndex(index);
  // Leaving the editable state destroys the line edit and entering it creates a new one, so
  // connecting each time makes no double connection.
  if (v) connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { Change(); });
}

void TIDComboBox::SelectQuietly(int index) { SetIndexQuietly(this, index); }

int TIDComboBox::AddItem(std::string_view caption, std::string_view strId, int intId) {
  // The -1 marks an entry with its own caption instead of a text ID. Both lists grow at the end,
  // which keeps their indexes equal.
  items_.push_back({-1, std::string(strId), intId, std::string(caption), {}});
  AddItemKeepingNoSelection(this, ToQString(caption));
  return Count() - 1;
}

int TIDComboBox::AddItemByTextID(int textId, std::string_view strId, int intId) {
  items_.push_back({textId, std::string(strId), intId, {}, {}});
  // The entry starts out blank; SetShownText can label it later without touching Caption.
  AddItemKeepingNoSelection(this, QString());
  return Count() - 1;
}

void TIDComboBox::Change() {
  const int index = currentIndex();
  if (index < 0 || index >= Count()) return;
  const auto& item = items_[static_cast<std::size_t>(index)];
  // Stored before the signals, so a handler that asks for the selection already gets the new
  // entry.
  selectedIntId_ = item.IntId;
  selectedStrId_ = item.StrId;
  emit OnSelectionChange(ToQString(item.StrId), item.IntId);
  emit OnChange();
}

// Afterwards the entry that moved into the gap is selected, whichever was selected before, and
// reported through Change. Removing the last entry of all resets the IDs and emits nothing.
bool TIDComboBox::DeleteItem(int index) {
  if (index < 0 || index >= Count()) return false;
  items_.erase(items_.begin() + index);
  {
    const QSignalBlocker block(this);
    removeItem(index);
  }
  if (items_.empty()) {
    SelectQuietly(-1);
    selectedIntId_ = -1;
    selectedStrId_ = kNoValueMarker;
    return true;
  }
  // Deleting index 2 of three entries leaves two, so min(2, 1) selects index 1.
  SelectQuietly(std::min(index, Count() - 1));
  Change();
  return true;
}

bool TIDComboBox::DeleteItemByID(std::string_view strId, int intId) {
  bool deleted = false;
  // Runs from the back, so a removal does not shift the entries still to be visited.
  for (int i = Count() - 1; i >= 0; --i) {
    const auto& item = items_[static_cast<std::size_t>(i)];
    // The call stands on the left of the "or"; on the right it would be skipped after the first
    // success, and further duplicates would stay.
    if (item.StrId == strId && item.IntId == intId) deleted = DeleteItem(i) || deleted;
  }
  return deleted;
}

void TIDComboBox::ClearItems() {
  items_.clear();
  {
    const QSignalBlocker block(this);
    clear();
  }
  selectedIntId_ = -1;
  selectedStrId_ = kNoValueMarker;
}

void TIDComboBox::BeginUpdate() {
  // Calls may be nested; only the outermost pair switches painting off and on.
  if (updateDepth_++ == 0) setUpdatesEnabled(false);
}

void TIDComboBox::EndUpdate() {
  // The first test keeps a surplus EndUpdate from driving the depth below zero, which would upset
  // the next BeginUpdate.
  if (updateDepth_ > 0 && --updateDepth_ == 0) {
    setUpdatesEnabled(true);
    update();
  }
}

int TIDComboBox::SelectFirstItem() {
  if (items_.empty()) return -1;
  SetSelectedIntId(items_[0].IntId);
  return items_[0].IntId;
}

// An unknown number leaves the selection as it was, and of several entries with the same number
// the first is taken. No change signal is emitted.
void TIDComboBox::SetSelectedIntId(int v) {
  if (v == selectedIntId_) return;
  const int index = IndexOfIntId(v);
  if (index < 0) return;
  SelectQuietly(index);
  selectedIntId_ = v;
  selectedStrId_ = items_[static_cast<std::size_t>(index)].StrId;
}

void TIDComboBox::SetSelectedStrId(std::string_view s) {
  if (s == selectedStrId_) return;
  const int index = IndexOfStrId(s);
  if (index < 0) return;
  SelectQuietly(index);
  selectedStrId_ = s;
  selectedIntId_ = items_[static_cast<std::size_t>(index)].IntId;
}

int TIDComboBox::IndexOfIntId(int intId) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].IntId == intId) return i;
  return -1;
}

int TIDComboBox::IndexOfStrId(std::string_view strId) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].StrId == strId) return i;
  return -1;
}

int TIDComboBox::IndexOfIds(int intId, std::string_view strId) const {
  for (int i = 0; i < Count(); ++i) {
    const auto& item = items_[static_cast<std::size_t>(i)];
    if (item.IntId == intId && item.StrId == strId) return i;
  }
  return -1;
}

int TIDComboBox::GetItemTextID(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)].TextID : -1;
}

std::string TIDComboBox::GetItemCaption(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)].Caption : std::string();
}

int TIDComboBox::GetItemIntId(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)].IntId : -1;
}

// Changes the stored Caption as well as the label, while SetShownText changes the label alone.
void TIDComboBox::SetItemText(int index, std::string_view text) {
  if (index < 0 || index >= Count()) return;
  auto& item = items_[static_cast<std::size_t>(index)];
  item.Caption = text;
  const QSignalBlocker block(this);
  setItemText(index, ToQString(text));
  if (item.IntId == selectedIntId_ && isEditable()) setEditText(ToQString(text));
}

void TIDComboBox::SetShownText(int index, std::string_view text) {
  if (index < 0 || index >= Count()) return;
  const QSignalBlocker block(this);
  setItemText(index, ToQString(text));
}

void TIDComboBox::SetSorted(bool v) {
  // Sorting happens at this moment; adding an entry later appends it whatever sorted_ says.
  if (v) SortItems();
  sorted_ = v;
}

// Sorts by the labels as shown, since Caption is empty for entries added by text ID. SortKey
// carries each label along with its entry, and the labels are then written back in the new order.
void TIDComboBox::SortItems() {
  // With lists of different length the index no longer links an entry to its label, so nothing is
  // touched.
  if (Count() < 2 || count() != Count()) return;
  for (int i = 0; i < Count(); ++i) items_[static_cast<std::size_t>(i)].SortKey = itemText(i).toStdString();
  QuickSortBySortKey(items_, 0, Count() - 1);
  const QSignalBlocker block(this);
  for (int i = 0; i < Count(); ++i) setItemText(i, ToQString(items_[static_cast<std::size_t>(i)].SortKey));
  // Looked up by both IDs, because either may occur more than once, and the old index now belongs
  // to another entry.
  const int index = IndexOfIds(selectedIntId_, selectedStrId_);
  if (index >= 0) setCurrentIndex(index);
}

// ---- TIDComboBoxWithEdit --------------------------------------------------------------------

TIDComboBoxWithEdit::TIDComboBoxWithEdit(QWidget* parent)
    : QWidget(parent), list_(new QComboBox(this)), edit_(new QLineEdit(this)), layout_(new QVBoxLayout(this)) {
  setFocusPolicy(Qt::NoFocus);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(spacing_);
  layout_->addWidget(list_);
  layout_->addWidget(edit_);
  list_->setMaxVisibleItems(16);
  edit_->hide();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  resize(100, sizeHint().height());
  connect(list_, &QComboBox::activated, this, [this](int) { HandleChange(false); });
  // textEdited reports typing only, not setText, so filling the field from code does not come back
  // here.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString&) { HandleChange(true); });
}

void TIDComboBoxWithEdit::SetControlSpacing(int v) {
  if (v == spacing_) return;
  spacing_ = v;
  layout_->setSpacing(v);
}

void TIDComboBoxWithEdit::ShowEdit(bool visible) {
  // isVisibleTo answers as if the panel were shown. isVisible would be false for as long as the
  // panel is hidden, and a wanted change could be missed.
  if (edit_->isVisibleTo(this) == visible) return;
  edit_->setVisible(visible);
  // Recomputes the layout at once, so the size hint used next already counts the field or its
  // absence.
  layout_->activate();
  if (parentWidget() == nullptr || !parentWidget()->layout()) resize(width(), sizeHint().height());
  updateGeometry();
}

void TIDComboBoxWithEdit::SelectQuietly(int index) { SetIndexQuietly(list_, index); }

int TIDComboBoxWithEdit::AddItem(std::string_view caption, std::string_view strId, int intId, bool hasCustomValue) {
  items_.push_back({-1, std::string(strId), intId, std::string(caption), {}, hasCustomValue, {}});
  AddItemKeepingNoSelection(list_, ToQString(caption));
  return Count() - 1;
}

void TIDComboBoxWithEdit::SetItemCaption(int index, std::string_view caption) {
  if (index < 0 || index >= Count()) return;
  items_[static_cast<std::size_t>(index)].Caption = caption;
  const QSignalBlocker block(list_);
  list_->setItemText(index, ToQString(caption));
}

// Not counted, unlike in TIDComboBox: a single EndUpdate turns painting on again after any number
// of these calls.
void TIDComboBoxWithEdit::BeginUpdate() { list_->setUpdatesEnabled(false); }

void TIDComboBoxWithEdit::EndUpdate() {
  list_->setUpdatesEnabled(true);
  list_->update();
}

// Also hides the field, since no entry is left that a typed value could belong to.
void TIDComboBoxWithEdit::ClearItems() {
  items_.clear();
  {
    const QSignalBlocker block(list_);
    list_->clear();
  }
  selectedIntId_ = -1;
  selectedStrId_ = kNoValueMarker;
  ShowEdit(false);
}

// Runs build, which may empty and refill the list, and then puts back the typed values and the
// choice without emitting OnChange. Everything needed later is copied first, because build may
// destroy the entries.
void TIDComboBoxWithEdit::RebuildKeepingChoice(const std::function<void()>& build) {
  struct Typed {
    int intId;
    std::string strId, value;
  };
  std::vector<Typed> typed;
  for (const auto& item : items_)
    if (item.HasCustomValue) typed.push_back({item.IntId, item.StrId, item.CustomValue});
  const int oldIndex = list_->currentIndex();
  const int intId = selectedIntId_;
  const std::string strId = selectedStrId_;
  const QString editText = edit_->text();
  build();
  // A typed value returns only to an entry that has the same two IDs and still takes one.
  for (auto& item : items_)
    for (const Typed& t : typed)
      if (item.HasCustomValue && item.IntId == t.intId && item.StrId == t.strId) item.CustomValue = t.value;
  // Nothing was chosen before, so whatever build selected stays.
  if (intId == -1 && IsNoValue(strId)) return;
  // The same place when it still holds the chosen entry, else the entry
  // with the chosen ids.
  int index = -1;
  // The old place is tried first because several entries can match the same IDs. Matches is used
  // because the stored text of an entry with a typed value is its ID followed by that value.
  if (oldIndex >= 0 && oldIndex < Count() && items_[static_cast<std::size_t>(oldIndex)].IntId == intId &&
      Matches(items_[static_cast<std::size_t>(oldIndex)], strId))
    index = oldIndex;
  else
    index = IndexOfIds(intId, strId);
  // The chosen entry is gone; the state build left behind is kept.
  if (index < 0) return;
  const auto& item = items_[static_cast<std::size_t>(index)];
  SelectQuietly(index);
  selectedIntId_ = intId;
  selectedStrId_ = strId;
  if (item.HasCustomValue) {
    const QSignalBlocker block(edit_);
    edit_->setText(editText);
  }
  ShowEdit(item.HasCustomValue);
}

int TIDComboBoxWithEdit::SelectFirstItem() {
  if (items_.empty()) return -1;
  SetSelectedIntId(items_[0].IntId);
  return items_[0].IntId;
}

// Serves both sources. Typing is written into the entry, while a choice from the list loads the
// entry's value into the field, so each entry keeps its own text when the user switches back and
// forth.
void TIDComboBoxWithEdit::HandleChange(bool fromEdit) {
  const int index = list_->currentIndex();
  if (index < 0 || index >= Count()) return;
  auto& item = items_[static_cast<std::size_t>(index)];
  selectedIntId_ = item.IntId;
  if (!item.HasCustomValue) {
    selectedStrId_ = item.StrId;
  } else {
    if (fromEdit) {
      item.CustomValue = edit_->text().toStdString();
    } else {
      const QSignalBlocker block(edit_);
      edit_->setText(ToQString(item.CustomValue));
    }
    // For the ID "file:" and the typed "a.txt" the selection reads "file:a.txt"; SetSelectedStrId
    // takes the same form apart again.
    selectedStrId_ = item.StrId + item.CustomValue;
  }
  ShowEdit(item.HasCustomValue);
  emit OnChange();
}

void TIDComboBoxWithEdit::SetSelectedIntId(int v) {
  if (v == selectedIntId_) return;
  const int index = IndexOfIntId(v);
  if (index < 0) return;
  SelectQuietly(index);
  selectedIntId_ = v;
  selectedStrId_ = items_[static_cast<std::size_t>(index)].StrId;
}

// An entry with a typed value matches any text that begins with its ID, the others only the whole
// text. "file:" thus matches "file:a.txt". Without case sensitivity both sides are lowered first.
bool TIDComboBoxWithEdit::Matches(const TIDComboBoxWithEditItem& item, std::string_view s) const {
  const std::string id = caseSensitive_ ? item.StrId : utf8::LowerCase(item.StrId);
  const std::string value = caseSensitive_ ? std::string(s) : utf8::LowerCase(s);
  return item.HasCustomValue ? value.compare(0, id.size(), id) == 0 : value == id;
}

// The first match wins, so an entry whose ID is a prefix of a later one's catches that one's texts
// too.
int TIDComboBoxWithEdit::IndexOfStrId(std::string_view s) const {
  for (int i = 0; i < Count(); ++i)
    if (Matches(items_[static_cast<std::size_t>(i)], s)) return i;
  return -1;
}

int TIDComboBoxWithEdit::IndexOfIntId(int intId) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].IntId == intId) return i;
  return -1;
}

int TIDComboBoxWithEdit::IndexOfIds(int intId, std::string_view s) const {
  for (int i = 0; i < Count(); ++i) {
    const auto& item = items_[static_cast<std::size_t>(i)];
    if (item.IntId == intId && Matches(item, s)) return i;
  }
  return -1;
}

void TIDComboBoxWithEdit::SetSelectedStrId(std::string_view s) {
  if (s == selectedStrId_) return;
  const int index = IndexOfStrId(s);
  if (index < 0) return;
  SelectQuietly(index);
  const auto& item = items_[static_cast<std::size_t>(index)];
  selectedIntId_ = item.IntId;
  // Keeps the whole text as given, typed part and letter case included.
  selectedStrId_ = s;
  ShowEdit(item.HasCustomValue);
  if (item.HasCustomValue) {
    // The first occurrence of the id, found without regard to case.
    const std::string lower = utf8::LowerCase(s);
    const std::string id = utf8::LowerCase(item.StrId);
    std::string shown(s);
    const auto pos = lower.find(id);
    // "File:a.txt" with the ID "file:" is found at 0, and erasing 5 bytes leaves "a.txt" for the
    // field. The position comes from the lowered copy and holds for the original only while both
    // have the same length; otherwise the full text is shown.
    if (pos != std::string::npos && lower.size() == s.size()) shown.erase(pos, item.StrId.size());
    const QSignalBlocker block(edit_);
    edit_->setText(ToQString(shown));
  }
}

void TIDComboBoxWithEdit::SetSorted(bool v) {
  if (v) SortItems();
  sorted_ = v;
}

// Works like TIDComboBox::SortItems. IndexOfIds compares through Matches here, so a choice with a
// typed value is found again after the sort.
void TIDComboBoxWithEdit::SortItems() {
  if (Count() < 2 || list_->count() != Count()) return;
  for (int i = 0; i < Count(); ++i) items_[static_cast<std::size_t>(i)].SortKey = list_->itemText(i).toStdString();
  QuickSortBySortKey(items_, 0, Count() - 1);
  const QSignalBlocker block(list_);
  for (int i = 0; i < Count(); ++i) list_->setItemText(i, ToQString(items_[static_cast<std::size_t>(i)].SortKey));
  const int index = IndexOfIds(selectedIntId_, selectedStrId_);
  if (index >= 0) list_->setCurrentIndex(index);
}

// ---- TComboBoxSpr ---------------------------------------------------------------------------

TComboBoxSpr::TComboBoxSpr(QWidget* parent) : QComboBox(parent) {
  setMaxVisibleItems(12);
  connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

std::string TComboBoxSpr::ShownText(const TComboBoxSprItem& item) const {
  // A negative ID means the entry's own caption. Testing it first also makes the conversion to an
  // unsigned index below valid.
  if (item.TextID < 0) return item.Caption;
  // Checked here: SprText asserts on an ID outside the table.
  if (static_cast<std::size_t>(item.TextID) >= SprTexts.size()) return {};
  return SprTexts[static_cast<std::size_t>(item.TextID)];
}

int TComboBoxSpr::AddItem(int textId, std::string_view caption, std::string_view strId, int intId) {
  // The text ID stays in the entry so that UpdateLanguage can look the label up again.
  items_.push_back({textId, std::string(strId), intId, std::string(caption)});
  AddItemKeepingNoSelection(this, ToQString(ShownText(items_.back())));
  return Count() - 1;
}

int TComboBoxSpr::AddItemProgText(int programText, std::string_view strId, int intId) {
  // Program texts are addressed from kProgramTextBase up in the same table, so ShownText needs no
  // second case for them.
  return AddItem(kProgramTextBase + programText, "", strId, intId);
}

int TComboBoxSpr::IndexOfIntId(int intId) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].IntId == intId) return i;
  return -1;
}

int TComboBoxSpr::IndexOfStrId(std::string_view strId) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].StrId == strId) return i;
  return -1;
}

void TComboBoxSpr::SetSelectedIntId(int v) {
  if (v == selectedIntId_) return;
  const int index = IndexOfIntId(v);
  if (index < 0) return;
  SetIndexQuietly(this, index);
  selectedIntId_ = v;
  selectedStrId_ = items_[static_cast<std::size_t>(index)].StrId;
}

void TComboBoxSpr::SetSelectedStrId(std::string_view s) {
  if (s == selectedStrId_) return;
  const int index = IndexOfStrId(s);
  if (index < 0) return;
  SetIndexQuietly(this, index);
  selectedStrId_ = s;
  selectedIntId_ = items_[static_cast<std::size_t>(index)].IntId;
}

// The IDs are stored first and the two signals follow, as in TIDComboBox::Change.
void TComboBoxSpr::Change() {
  const int index = currentIndex();
  if (index < 0 || index >= Count()) return;
  const auto& item = items_[static_cast<std::size_t>(index)];
  selectedIntId_ = item.IntId;
  selectedStrId_ = item.StrId;
  emit OnSelectionChange(ToQString(item.StrId), item.IntId);
  emit OnChange();
}

void TComboBoxSpr::UpdateLanguage() {
  // With an empty table every entry with a text ID would lose its label, so the old ones are kept.
  if (SprTexts.empty() || count() != Count()) return;
  const QSignalBlocker block(this);
  // Only labels are replaced; the IDs and the selection stay, and entries with their own caption
  // get the same text again.
  for (int i = 0; i < Count(); ++i) setItemText(i, ToQString(ShownText(items_[static_cast<std::size_t>(i)])));
}

// ---- TFontStyleComboBox ----------------------------------------------------------------------

TFontStyleComboBox::TFontStyleComboBox(QWidget* parent) : QComboBox(parent) {
  const QSignalBlocker block(this);
  // The order is binding: a chosen index is cast straight to TFontStyleType, so position and enum
  // value must agree.
  addItems({QStringLiteral("Regular"), QStringLiteral("Bold"), QStringLiteral("Italic"),
            QStringLiteral("Bold Italic")});
  setCurrentIndex(0);
  setMaxVisibleItems(4);
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index > 3) return;
    type_ = static_cast<TFontStyleType>(index);
    emit OnChange();
  });
}

// Setting the style from code emits no OnChange; that is left to the user's choice.
void TFontStyleComboBox::SetFontStyleType(TFontStyleType t) {
  if (t == type_) return;
  type_ = t;
  SetIndexQuietly(this, FontStyleTypeToInt(t));
}

int TFontStyleComboBox::FontStyleTypeAsInt() const { return FontStyleTypeToInt(type_); }

void TFontStyleComboBox::SetFontStyleTypeAsInt(int v) {
  // A number outside 0 to 3 becomes fstRegular; 7, for example, selects the first entry.
  SetFontStyleType(v >= 0 && v <= 3 ? static_cast<TFontStyleType>(v) : fstRegular);
}

std::string TFontStyleComboBox::FontStyleTypeAsString() const { return FontStyleTypeToStr(type_); }

void TFontStyleComboBox::SetFontStyleTypeAsString(std::string_view s) { SetFontStyleType(StrToFontStyleType(s)); }

// The text table has to be loaded before this call, because SprText asserts on an ID outside it.
void TFontStyleComboBoxSpr::UpdateLanguage() {
  if (count() <= 3) return;
  const QSignalBlocker block(this);
  setItemText(0, ToQString(SprText(587)));
  setItemText(1, ToQString(SprText(588)));
  setItemText(2, ToQString(SprText(589)));
  // The fourth label has no text of its own; it joins the second and third with a space.
  setItemText(3, ToQString(SprText(588) + " " + SprText(589)));
}

}  // namespace qb

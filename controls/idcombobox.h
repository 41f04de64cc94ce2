// Combo boxes whose entries carry an integer and a string id, so callers
// select and read entries by id. No selection is id -1 with the string id
// kNoValueMarker (controls/types.h), so that an entry with an empty string
// id can still be selected. Setters raise no events; the user's choice
// raises OnSelectionChange, then OnChange.
#pragma once

#include <QComboBox>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/types.h"
#include "core/basic.h"
#include "core/numbers.h"
#include "core/utf8.h"

class QLineEdit;
class QVBoxLayout;

namespace qb {

// The sort key of a shown text: upper-cased, then without accents; compared
// byte by byte.
std::string IdComboSortKey(std::string_view shown);

// Quicksort of records by their SortKey (middle pivot, not stable).
template <class Rec>
void QuickSortBySortKey(std::vector<Rec>& recs, int low, int high) {
  while (low < high) {
    int i = low, j = high;
    const std::string pivot = IdComboSortKey(recs[(low + high) / 2].SortKey);
    do {
      while (IdComboSortKey(recs[i].SortKey) < pivot) ++i;
      while (IdComboSortKey(recs[j].SortKey) > pivot) --j;
      if (i <= j) {
        std::swap(recs[i], recs[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (low < j) QuickSortBySortKey(recs, low, j);
    low = i;
  }
}

struct TIDComboBoxItem {
  int TextID = -1;
  std::string StrId;
  int IntId = 0;
  std::string Caption;
  std::string SortKey;
};

class TIDComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TIDComboBox(QWidget* parent = nullptr);

  int AddItem(std::string_view caption, std::string_view strId, int intId);
  // Shows "" until the owner's language refresh writes the text in.
  int AddItemByTextID(int textId, std::string_view strId, int intId);
  bool DeleteItem(int index);
  bool DeleteItemByID(std::string_view strId, int intId);
  void ClearItems();
  void BeginUpdate();
  void EndUpdate();
  int SelectFirstItem();

  int SelectedIntId() const { return selectedIntId_; }
  const std::string& SelectedStrId() const { return selectedStrId_; }
  void SetSelectedIntId(int v);
  void SetSelectedStrId(std::string_view s);
  int IndexOfIntId(int intId) const;
  int IndexOfStrId(std::string_view strId) const;
  int IndexOfIds(int intId, std::string_view strId) const;
  int GetItemTextID(int index) const;
  std::string GetItemCaption(int index) const;
  int GetItemIntId(int index) const;
  void SetItemText(int index, std::string_view text);
  // The shown text of an entry (what the language refresh writes).
  void SetShownText(int index, std::string_view text);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);
  void SortItems();
  int Count() const { return static_cast<int>(items_.size()); }
  bool AllowEditing() const { return isEditable(); }
  void SetAllowEditing(bool v);
  int DropDownCount() const { return maxVisibleItems(); }
  void SetDropDownCount(int v) { setMaxVisibleItems(v); }

 signals:
  void OnSelectionChange(QString strId, int intId);
  void OnChange();

 private:
  void Change();
  void SelectQuietly(int index);
  std::vector<TIDComboBoxItem> items_;
  int selectedIntId_ = -1;
  std::string selectedStrId_ = kNoValueMarker;
  bool sorted_ = false;
  int updateDepth_ = 0;
};

struct TIDComboBoxWithEditItem {
  int TextID = -1;
  std::string StrId;
  int IntId = 0;
  std::string Caption;
  std::string SortKey;
  bool HasCustomValue = false;
  std::string CustomValue;
};

// A drop-down list with an edit below it, shown for entries that take a
// custom value: their selected string id is the entry's id followed by the
// typed value ("customstr-" and ";" give "customstr-;").
class TIDComboBoxWithEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TIDComboBoxWithEdit(QWidget* parent = nullptr);

  int AddItem(std::string_view caption, std::string_view strId, int intId, bool hasCustomValue);
  void BeginUpdate();
  void EndUpdate();
  void ClearItems();
  int SelectFirstItem();
  int SelectedIntId() const { return selectedIntId_; }
  const std::string& SelectedStrId() const { return selectedStrId_; }
  void SetSelectedIntId(int v);
  void SetSelectedStrId(std::string_view s);
  int IndexOfIntId(int intId) const;
  int IndexOfStrId(std::string_view s) const;
  int IndexOfIds(int intId, std::string_view s) const;
  bool CaseSensitiveStrIds() const { return caseSensitive_; }
  void SetCaseSensitiveStrIds(bool v) { caseSensitive_ = v; }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);
  void SortItems();
  int ControlSpacing() const { return spacing_; }
  void SetControlSpacing(int v);
  int Count() const { return static_cast<int>(items_.size()); }
  QComboBox* List() const { return list_; }
  QLineEdit* Edit() const { return edit_; }
  const TIDComboBoxWithEditItem& Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  void SetItemCaption(int index, std::string_view caption);

 signals:
  void OnChange();

 protected:
  // Builds the entries anew through build and keeps the choice, the edit's
  // text and every custom entry's typed value: a language refresh changes
  // only the texts. Raises nothing.
  void RebuildKeepingChoice(const std::function<void()>& build);

 private:
  bool Matches(const TIDComboBoxWithEditItem& item, std::string_view s) const;
  void HandleChange(bool fromEdit);
  void SelectQuietly(int index);
  void ShowEdit(bool visible);
  std::vector<TIDComboBoxWithEditItem> items_;
  QComboBox* list_;
  QLineEdit* edit_;
  QVBoxLayout* layout_;
  int selectedIntId_ = -1;
  std::string selectedStrId_ = kNoValueMarker;
  bool caseSensitive_ = false;
  bool sorted_ = false;
  int spacing_ = 5;
};

// Entries by text ID (shown from the text table) or literal caption
// (negative text ID). A text ID outside the table shows "".
struct TComboBoxSprItem {
  int TextID = -1;
  std::string StrId;
  int IntId = 0;
  std::string Caption;
};

class TComboBoxSpr : public QComboBox {
  Q_OBJECT
 public:
  explicit TComboBoxSpr(QWidget* parent = nullptr);
  int AddItem(int textId, std::string_view caption, std::string_view strId, int intId);
  // Program text number n is text ID kProgramTextBase + n.
  int AddItemProgText(int programText, std::string_view strId, int intId);
  int IndexOfIntId(int intId) const;
  int IndexOfStrId(std::string_view strId) const;
  int SelectedIntId() const { return selectedIntId_; }
  const std::string& SelectedStrId() const { return selectedStrId_; }
  void SetSelectedIntId(int v);
  void SetSelectedStrId(std::string_view s);
  void UpdateLanguage();
  int Count() const { return static_cast<int>(items_.size()); }

 signals:
  void OnSelectionChange(QString strId, int intId);
  void OnChange();

 private:
  std::string ShownText(const TComboBoxSprItem& item) const;
  void Change();
  std::vector<TComboBoxSprItem> items_;
  int selectedIntId_ = -1;
  std::string selectedStrId_ = kNoValueMarker;
};

// Regular, Bold, Italic, Bold Italic.
class TFontStyleComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TFontStyleComboBox(QWidget* parent = nullptr);
  TFontStyleType FontStyleType() const { return type_; }
  void SetFontStyleType(TFontStyleType t);
  int FontStyleTypeAsInt() const;
  void SetFontStyleTypeAsInt(int v);
  std::string FontStyleTypeAsString() const;
  void SetFontStyleTypeAsString(std::string_view s);

 signals:
  void OnChange();

 private:
  TFontStyleType type_ = fstRegular;
};

class TFontStyleComboBoxSpr : public TFontStyleComboBox {
  Q_OBJECT
 public:
  using TFontStyleComboBox::TFontStyleComboBox;
  // Texts 587-589; the fourth item joins 588 and 589.
  void UpdateLanguage();
};

// Shared by the choice boxes: a QComboBox index change that raises nothing.
void SetIndexQuietly(QComboBox* box, int index);
// Adds an item and keeps a fresh box at index -1.
void AddItemKeepingNoSelection(QComboBox* box, const QString& text);

}  // namespace qb

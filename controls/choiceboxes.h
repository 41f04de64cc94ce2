// Choice boxes over fixed value sets: code page, line break, advanced line
// break and CSV parameter (with custom values), file format, size unit,
// alignment, vertical alignment, number, placeholder text, and a plain
// editable box. Setters raise no events; the user's choice raises
// OnSelectionChange (where the box has one), then OnChange.
#pragma once

#include <QComboBox>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "controls/idcombobox.h"
#include "controls/placeholders.h"
#include "core/uitypes.h"
#include "core/basic.h"
#include "core/numbers.h"

namespace qb {

// (id, long form) -> caption.
using TCaptionFunction = std::function<std::string(int id, bool longForm)>;
// CSV parameter id -> caption.
using TCSVCaptionFunction = std::function<std::string(int id)>;

// Language-aware captions from the text table.
std::string GetCodePageCaptionSpr(int codePage, bool longForm);
std::string GetLineBreakCaptionSpr(int lineBreak, bool longForm);
// Takes only the id, so it fits TCSVCaptionFunction; the two functions above also take longForm
// and fit TCaptionFunction.
std::string GetCSVParamCaptionSpr(int id);

// The selected id lives in codePage_, apart from Qt's row index, and ids_ links the two: row n of
// the list stands for ids_[n]. Reordering or adding rows without the same change to ids_ would
// make IdAt return the wrong code page.
class TCodePageComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TCodePageComboBox(QWidget* parent = nullptr);
  std::int32_t CodePage() const { return codePage_; }
  void SetCodePage(std::int32_t v);
  std::string CodePageAsStrId() const;
  std::string CodePageAsIsoString() const;
  std::string CodePageAsString() const;
  // All three read any code-page name (StrToCodePage; unknown text is UTF-8).
  void SetCodePageAsString(std::string_view s);
  void SetShowItems(bool autoDetect, bool keep);
  void SetShowItemAutoDetect(bool v);
  void SetShowItemKeep(bool v);
  // Only stores the function. Captions already in the list stay as they are until the entries are
  // refreshed, so set it before RefreshItems.
  void SetCaptionFunction(TCaptionFunction f) { caption_ = std::move(f); }
  void RefreshItems();
  // The cast turns Qt's -1 for "no current row" into a huge unsigned number, which at() treats as
  // out of range. Check currentIndex() before passing it in.
  std::int32_t IdAt(int index) const { return ids_.at(static_cast<std::size_t>(index)); }

 signals:
  void OnSelectionChange(int codePage);
  // Qt's own currentIndexChanged, inherited from QComboBox, also fires when code moves the row;
  // connect here instead to hear of user choices alone.
  void OnChange();

 private:
  void BuildItems();
  std::int32_t codePage_ = 65001;
  TIntArray ids_;
  bool showAuto_ = false;
  bool showKeep_ = false;
  TCaptionFunction caption_;
};

class TLineBreakComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TLineBreakComboBox(QWidget* parent = nullptr);
  // Returns the stored id, not that of the shown row. After SetLineBreakAsString the two can
  // differ, because that setter leaves the row where it was.
  std::int32_t LineBreak() const { return lineBreak_; }
  void SetLineBreak(std::int32_t v);
  std::string LineBreakAsIsoString() const;
  std::string LineBreakAsString() const;
  // Both store the parsed id without moving the shown entry.
  void SetLineBreakAsIsoString(std::string_view s);
  void SetLineBreakAsString(std::string_view s);
  // Four bools in a row compile in any order; the sequence is autoDetect, keep, system, extended.
  // SetShowItems(false, false, false, true) matches the flags of a new box.
  void SetShowItems(bool autoDetect, bool keep, bool system, bool extended);
  void SetShowItemAutoDetect(bool v);
  void SetShowItemKeep(bool v);
  void SetShowItemSystem(bool v);
  void SetShowExtendedItems(bool v);
  void SetCaptionFunction(TCaptionFunction f) { caption_ = std::move(f); }
  void RefreshItems();

 signals:
  void OnSelectionChange(int lineBreak);
  void OnChange();

 private:
  void BuildItems();
  std::int32_t lineBreak_ = 1310;
  TIntArray ids_;
  bool showAuto_ = false, showKeep_ = false, showSystem_ = false, showExtended_ = true;
  TCaptionFunction caption_;
};

// A default-built value turns on standard and extended only. To change one switch on a live box,
// copy Switches(), edit the copy and pass it to SetShowItems; a fresh struct would bring its
// defaults along for the rest.
struct AdvancedLineBreakSwitches {
  bool autoDetect = false, keep = false, system = false, standard = true, extended = true, tab = false,
       customStr = false, customStrs = false, customCP = false, customCPs = false, fixedLineLength = false,
       noChar = false;
};

class TAdvancedLineBreakComboBox : public TIDComboBoxWithEdit {
  Q_OBJECT
 public:
  explicit TAdvancedLineBreakComboBox(QWidget* parent = nullptr);
  const AdvancedLineBreakSwitches& Switches() const { return sw_; }
  void SetShowItems(const AdvancedLineBreakSwitches& s);
  void SetCaptionFunction(TCaptionFunction f) { caption_ = std::move(f); }
  void RefreshItems();

 private:
  void BuildItems();
  AdvancedLineBreakSwitches sw_;
  TCaptionFunction caption_;
};

struct CSVParamSwitches {
  bool autoDetect = false, keep = false, fieldSeparatorSystem = false, fieldSeparators = true, quotes = false,
       customStr = false, customStrs = false, customCP = false, customCPs = false, fixedLength = false,
       noChar = false;
};

class TCSVParamComboBox : public TIDComboBoxWithEdit {
  Q_OBJECT
 public:
  explicit TCSVParamComboBox(QWidget* parent = nullptr);
  const CSVParamSwitches& Switches() const { return sw_; }
  void SetShowItems(const CSVParamSwitches& s);
  void SetCaptionFunction(TCSVCaptionFunction f) { caption_ = std::move(f); }
  void RefreshItems();

 private:
  void BuildItems();
  CSVParamSwitches sw_;
  TCSVCaptionFunction caption_;
};

// The enumerators are unnumbered, so they run from 0 for ffpCustom to 6 for ffpTextDefNew. Since
// SetProfileAsInt takes a plain number, add new profiles at the end; one inserted earlier would
// shift the numbers after it.
enum TFileFormatComboBoxProfile {
  ffpCustom,
  ffpImgDefFromFile,
  ffpImgDefNew,
  ffpImgAllFromFile,
  ffpImgAllNew,
  ffpTextDefFromFile,
  ffpTextDefNew
};

class TFileFormatComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TFileFormatComboBox(QWidget* parent = nullptr);
  TFileFormatComboBoxProfile Profile() const { return profile_; }
  void SetProfile(TFileFormatComboBoxProfile p);
  void SetProfileAsInt(int n);
  std::string Extension() const;
  void SetExtension(std::string_view ext);
  void ReplaceInItems(std::string_view search, std::string_view replacement);
  void UpdateLanguage(int language);

 signals:
  void OnChange();

 private:
  void BuildItems();
  TFileFormatComboBoxProfile profile_ = ffpCustom;
};

class TSizeTypeComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TSizeTypeComboBox(QWidget* parent = nullptr);
  TSizeType SizeType() const { return sizeType_; }
  void SetSizeType(TSizeType t);
  // Built from the stored type, not from the visible caption, so a translated text given to
  // SetStrBestUnit does not alter it.
  std::string SizeTypeAsString() const { return SizeTypeToStr(sizeType_); }
  void SetSizeTypeAsString(std::string_view s);
  const std::string& StrBestUnit() const { return strBestUnit_; }
  void SetStrBestUnit(std::string_view s);

 signals:
  void OnSelectionChange(int sizeType);
  void OnChange();

 private:
  TSizeType sizeType_ = sizeTypeBestUnit;
  std::string strBestUnit_ = "Best Unit";
};


class TAlignmentComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TAlignmentComboBox(QWidget* parent = nullptr);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  std::string AlignmentAsText() const;
  void SetAlignmentAsText(std::string_view s);
  void SetStrAlignLeft(std::string_view s);
  void SetStrAlignRight(std::string_view s);
  void SetStrAlignCenter(std::string_view s);
  void SetItemCaptions(std::string_view left, std::string_view right, std::string_view center);

 signals:
  void OnSelectionChange(int alignment);
  void OnChange();

 private:
  TAlignment alignment_ = taLeftJustify;
  std::string left_ = "Left", right_ = "Right", center_ = "Center";
};

TAlignmentVertical TextToAlignmentVertical(std::string_view text, TAlignmentVertical fallback);
TAlignmentVertical VerticalAlignmentToAlignmentVertical(int n);

// Lists top, bottom, centre (the enumeration is top, centre, bottom).
class TAlignmentVerticalComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TAlignmentVerticalComboBox(QWidget* parent = nullptr);
  // Compare this value, not currentIndex(): the list order differs from the enumeration, so the
  // second row is bottom while the second enumerator is centre.
  TAlignmentVertical Alignment() const { return alignment_; }
  void SetAlignment(TAlignmentVertical a);
  std::string AlignmentAsText() const;
  void SetAlignmentAsText(std::string_view s);
  void SetStrAlignTop(std::string_view s);
  void SetStrAlignBottom(std::string_view s);
  void SetStrAlignCenter(std::string_view s);
  void SetItemCaptions(std::string_view top, std::string_view bottom, std::string_view center);

 signals:
  void OnSelectionChange(int alignment);
  void OnChange();

 private:
  TAlignmentVertical alignment_ = tavTop;
  std::string top_ = "Top", bottom_ = "Bottom", center_ = "Center";
};

// Entries ValueMin, ValueMin + ValueInterval, ... up to ValueMax. An interval
// below 1 is refused; the entries are counted in 64 bits, so a ValueMax near
// the top of the range ends the list.
class TNumberComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TNumberComboBox(QWidget* parent = nullptr);
  std::int32_t Value() const { return value_; }
  void SetValue(std::int32_t v);
  std::int32_t ValueMin() const { return min_; }
  void SetValueMin(std::int32_t v);
  std::int32_t ValueMax() const { return max_; }
  void SetValueMax(std::int32_t v);
  std::int32_t ValueInterval() const { return interval_; }
  void SetValueInterval(std::int32_t v);
  // Asks Qt directly instead of keeping a flag, so it stays right even if setEditable is called on
  // the base class.
  bool AllowEditing() const { return isEditable(); }
  void SetAllowEditing(bool v);
  std::string ValueAsString() const;
  void SetValueAsString(std::string_view s);

 signals:
  void OnChange();

 private:
  // With a minimum of 0, a maximum of 10 and an interval of 3 the entries are 0, 3, 6 and 9; 10 is
  // not reached and so not listed. Counting in 64 bits matters near 2147483647, where the next
  // 32-bit step would overflow before the comparison with the maximum could end the list.
  void BuildItems();
  void Change();
  std::int32_t value_ = 0, min_ = 0, max_ = 10, interval_ = 1;
};

// Editable box for short texts with placeholders for invisible characters.
class TTextComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TTextComboBox(QWidget* parent = nullptr);
  // Hands out the live options, so edits through the reference take effect at the next
  // TextReplaced call, with no signal raised.
  PlaceholderOptions& Options() { return options_; }
  std::string TextRaw() const { return currentText().toStdString(); }
  void SetTextRaw(std::string_view s);
  // Converted afresh on each call; the box itself keeps the text as typed, and TextRaw is the form
  // to put back with SetTextRaw.
  std::string TextReplaced() const { return PlaceholdersToChars(TextRaw(), options_); }
  void SetLanguage(int language);

 signals:
  void OnSelectionChange(QString textRaw, QString textReplaced);
  void OnChange();

 protected:
  void changeEvent(QEvent* e) override;

 private:
  void Change();
  PlaceholderOptions options_;
};

// An editable combo box for free text with a history list: DropDownCount 15,
// Text, Items, OnChange on typing and choosing.
class TAdvancedComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TAdvancedComboBox(QWidget* parent = nullptr);
  // In an editable box currentText is what the edit field holds, so this may be text that is not
  // in Items.
  std::string Text() const { return currentText().toStdString(); }
  void SetText(std::string_view s);
  // Returns the list by value: changing the result leaves the box alone until it is passed to
  // SetItems.
  TStrArray Items() const;
  void SetItems(const TStrArray& items);

 signals:
  void OnChange();
};

}  // namespace qb

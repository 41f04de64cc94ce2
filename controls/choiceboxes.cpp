/*
 * Fills combo boxes with fixed choices and translates between the row shown and the value it
 * stands for. The code page and line break boxes keep ids_ in step with their rows, the alignment
 * and size boxes rely on the row order, and the two parameter boxes hand their ids to
 * TIDComboBoxWithEdit. A user's pick arrives through Qt's activated signal, is turned into the
 * value and then reported. Setters called from code look up the row and select it without
 * reporting a change. After a language change RefreshItems, UpdateLanguage or the caption setters
 * bring the rows up to date.
 */
#include "controls/choiceboxes.h"

#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include "core/codepages.h"
#include "core/qtstrings.h"
#include "core/utf8.h"
#include "texts/languages.h"
#include "texts/text_table.h"

namespace qb {
namespace {

// The text of an ID, "" outside the table (before the first language load).
std::string Text(int id) {
  return id >= 0 && static_cast<std::size_t>(id) < SprTexts.size() ? SprTexts[static_cast<std::size_t>(id)]
                                                                     : std::string();
}

// The result -1 tells the setters that the id is not on offer, and they then keep the old value.
int IndexOfId(const TIntArray& ids, std::int32_t id) {
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) return static_cast<int>(i);
  return -1;
}

}  // namespace

// ---- Caption providers ------------------------------------------------------------------

std::string GetCodePageCaptionSpr(int codePage, bool longForm) {
  // The long form mixes fixed names with words from the text table. Before a language is loaded
  // these words are empty, and 1250 reads "WINDOWS-1250 ()". TCodePageComboBox later shortens
  // "WINDOWS" to "WIN".
  if (!longForm) {
    if (codePage == 2) return "AUTO";
    if (codePage == 3) return "KEEP";
    return CodePageToName(codePage, false);
  }
  switch (codePage) {
    case 0: return "ASCII (7 BIT)";
    case 1: return "WINDOWS-ANSI";
    case 2: return Text(292);
    case 3: return Text(120);
    case 1200: return "UTF-16 Little Endian";
    case 1201: return "UTF-16 Big Endian";
    case 1250: return "WINDOWS-1250 (" + Text(459) + ")";
    case 1251: return "WINDOWS-1251 (" + Text(447) + ")";
    case 1252: return "WINDOWS-1252 (" + Text(460) + ")";
    case 1253: return "WINDOWS-1253 (" + Text(446) + ")";
    case 12000: return "UTF-32 Little Endian";
    case 12001: return "UTF-32 Big Endian";
    case 64999: return "UTF-7 ANSI";
    case 65000: return "UTF-7";
    case 65001: return "UTF-8";
    case 65002: return "UTF-8 BOM";
    case 88591: return "LATIN-1 (ISO 8859-1)";
    case 88592: return "LATIN-2 (ISO 8859-2)";
    default: return CodePageToName(codePage, true);
  }
}

// Short captions are fixed words, while the long ones come from the text table. The automatic and
// keep choices are 1 and 2 here but 2 and 3 for code pages, though both use texts 292 and 120, so
// ids of the two families must not be mixed.
std::string GetLineBreakCaptionSpr(int lineBreak, bool longForm) {
  switch (lineBreak) {
    case 1: return longForm ? Text(292) : "AUTO";
    case 2: return longForm ? Text(120) : "KEEP";
    case 3: return longForm ? Text(136) : "SYSTEM";
    case 7: return longForm ? Text(145) : "NO";
    case 110: return longForm ? Text(146) : "CUSTOM_STR";
    case 111: return longForm ? Text(138) : "CUSTOM_STRS";
    case 120: return longForm ? Text(147) : "CUSTOM_CP";
    case 121: return longForm ? Text(139) : "CUSTOM_CPS";
    case 130: return longForm ? Text(137) + " (" + Text(140) + ")" : "FIXED";
    default:
      // Core's names ("Unknown" / "UNKOWN" for unknown ids).
      return LineBreakTypeToCaption(lineBreak, longForm);
  }
}

// An unknown id gives an empty string, which makes TCSVParamComboBox::BuildItems fall back to the
// parameter's own caption.
std::string GetCSVParamCaptionSpr(int id) {
  switch (id) {
    case 1: return Text(292);
    case 2: return Text(120);
    case 10: return Text(727);
    case 11: return Text(423);
    case 12: return Text(424);
    case 13: return Text(426);
    case 14: return Text(425);
    case 15: return Text(421);
    case 16: return Text(427);
    case 17: return Text(145);
    case 20: return Text(428);
    case 21: return Text(429);
    case 30: return Text(146);
    case 31: return Text(143);
    case 32: return Text(147);
    case 33: return Text(144);
    case 40: return Text(142) + " (" + Text(141) + ")";
    default: return {};
  }
}

// ---- TCodePageComboBox --------------------------------------------------------------------

TCodePageComboBox::TCodePageComboBox(QWidget* parent)
    : QComboBox(parent), caption_([](int id, bool longForm) { return CodePageToName(id, longForm); }) {
  BuildItems();
  connect(this, &QComboBox::activated, this, [this](int index) {
    // Keeps the lookup inside ids_.
    if (index < 0 || index >= static_cast<int>(ids_.size())) return;
    codePage_ = ids_[static_cast<std::size_t>(index)];
    emit OnSelectionChange(codePage_);
    emit OnChange();
  });
}

// Rebuilds the rows and ids_ together; both must grow in the same step, because a row number is
// used directly as an index into ids_. Signals are blocked, since clearing and refilling would
// report selections nobody made.
void TCodePageComboBox::BuildItems() {
  const QSignalBlocker block(this);
  setUpdatesEnabled(false);
  clear();
  ids_.clear();
  int selected = -1;
  auto add = [&](std::int32_t id, bool selectable) {
    std::string caption = caption_ ? caption_(id, true) : CodePageToName(id, true);
    // "WINDOWS-1252 (...)" is shown as "WIN-1252 (...)".
    if (caption.find("WINDOWS") != std::string::npos) caption = StrReplaceAll(caption, "WINDOWS", "WIN");
    addItem(ToQString(caption));
    ids_.push_back(id);
    // The automatic and keep rows are added as not selectable, so a rebuild with codePage_ 2 or 3
    // ends without a selected row. RefreshItems puts it back by its position.
    if (selectable && id == codePage_) selected = static_cast<int>(ids_.size()) - 1;
  };
  if (showAuto_) add(2, false);
  if (showKeep_) add(3, false);
  for (std::int32_t cp : GetCodePageList()) add(cp, true);
  setCurrentIndex(selected);
  // Lets the list open at its full length instead of scrolling.
  setMaxVisibleItems(count());
  setUpdatesEnabled(true);
}

// Meant for new captions: rows keep their order, so the old position still stands for the same
// choice. The bound check covers a list that became shorter.
void TCodePageComboBox::RefreshItems() {
  const int index = currentIndex();
  BuildItems();
  SetIndexQuietly(this, index < count() ? index : -1);
}

// Showing or hiding an extra row shifts the ones below it. The rebuild finds the selected code
// page by its id, so it moves along: row 0 becomes row 1 when the automatic row appears.
void TCodePageComboBox::SetShowItems(bool autoDetect, bool keep) {
  showAuto_ = autoDetect;
  showKeep_ = keep;
  BuildItems();
}

void TCodePageComboBox::SetShowItemAutoDetect(bool v) {
  if (v != showAuto_) SetShowItems(v, showKeep_);
}

void TCodePageComboBox::SetShowItemKeep(bool v) {
  if (v != showKeep_) SetShowItems(showAuto_, v);
}

// A code page that is not in the list is ignored, and both the value and the selected row stay as
// they were.
void TCodePageComboBox::SetCodePage(std::int32_t v) {
  if (v == codePage_) return;
  const int index = IndexOfId(ids_, v);
  if (index < 0) return;
  SetIndexQuietly(this, index);
  codePage_ = v;
}

std::string TCodePageComboBox::CodePageAsStrId() const { return CodePageToIniName(codePage_); }
std::string TCodePageComboBox::CodePageAsIsoString() const { return CodePageToShortName(codePage_); }
std::string TCodePageComboBox::CodePageAsString() const { return CodePageToName(codePage_, false); }
// Goes through SetCodePage, so only a code page on offer takes effect.
void TCodePageComboBox::SetCodePageAsString(std::string_view s) { SetCodePage(StrToCodePage(s)); }

// ---- TLineBreakComboBox -------------------------------------------------------------------

TLineBreakComboBox::TLineBreakComboBox(QWidget* parent)
    : QComboBox(parent), caption_([](int id, bool longForm) { return LineBreakTypeToCaption(id, longForm); }) {
  BuildItems();
  // activated comes from a user's choice and not from setCurrentIndex, so selecting a row in code
  // does not get here.
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index >= static_cast<int>(ids_.size())) return;
    lineBreak_ = ids_[static_cast<std::size_t>(index)];
    emit OnSelectionChange(lineBreak_);
    emit OnChange();
  });
}

// Works like the code page box, except that the automatic, keep and system rows can be selected by
// a rebuild as well.
void TLineBreakComboBox::BuildItems() {
  const QSignalBlocker block(this);
  setUpdatesEnabled(false);
  clear();
  ids_.clear();
  int selected = -1;
  auto add = [&](std::int32_t id) {
    addItem(ToQString(caption_ ? caption_(id, true) : LineBreakTypeToCaption(id, true)));
    ids_.push_back(id);
    if (id == lineBreak_) selected = static_cast<int>(ids_.size()) - 1;
  };
  if (showAuto_) add(1);
  if (showKeep_) add(2);
  if (showSystem_) add(3);
  for (std::int32_t id : GetLineBreakTypeList(showExtended_)) add(id);
  // Stays at -1 when the current id has no row.
  setCurrentIndex(selected);
  setMaxVisibleItems(count());
  setUpdatesEnabled(true);
}

void TLineBreakComboBox::RefreshItems() {
  const int index = currentIndex();
  BuildItems();
  SetIndexQuietly(this, index < count() ? index : -1);
}

// Hiding the row of the current id clears the selection but keeps the value: with lineBreak_ 3 and
// system switched off, no row is selected and lineBreak_ is still 3.
void TLineBreakComboBox::SetShowItems(bool autoDetect, bool keep, bool system, bool extended) {
  showAuto_ = autoDetect;
  showKeep_ = keep;
  showSystem_ = system;
  showExtended_ = extended;
  BuildItems();
}

void TLineBreakComboBox::SetShowItemAutoDetect(bool v) {
  if (v != showAuto_) SetShowItems(v, showKeep_, showSystem_, showExtended_);
}
void TLineBreakComboBox::SetShowItemKeep(bool v) {
  if (v != showKeep_) SetShowItems(showAuto_, v, showSystem_, showExtended_);
}
void TLineBreakComboBox::SetShowItemSystem(bool v) {
  if (v != showSystem_) SetShowItems(showAuto_, showKeep_, v, showExtended_);
}
void TLineBreakComboBox::SetShowExtendedItems(bool v) {
  if (v != showExtended_) SetShowItems(showAuto_, showKeep_, showSystem_, v);
}

// The id must have a row under the present switches, so these have to be set before the value.
void TLineBreakComboBox::SetLineBreak(std::int32_t v) {
  if (v == lineBreak_) return;
  const int index = IndexOfId(ids_, v);
  if (index < 0) return;
  SetIndexQuietly(this, index);
  lineBreak_ = v;
}

// Gives fixed names that do not depend on the language. The id of a pair is its two codes written
// together, 13 and 10 giving 1310 for "crlf". The custom and fixed-length ids have no name here
// and give "unknown".
std::string TLineBreakComboBox::LineBreakAsIsoString() const {
  switch (lineBreak_) {
    case 1: return "auto";
    case 2: return "keep";
    case 3: return "system";
    case 4: return "binary";
    case 7: return "nochar";
    case 9: return "tab";
    case 10: return "lf";
    case 11: return "vt";
    case 12: return "ff";
    case 13: return "cr";
    case 21: return "nl";
    case 85: return "nel";
    case 1310: return "crlf";
    case 2028: return "ls";
    case 2029: return "ps";
    default: return "unknown";
  }
}

std::string TLineBreakComboBox::LineBreakAsString() const {
  // The short captions of core: AUTO, KEEP, SYSTEM, BINARY, NO LINEBREAK,
  // the long caption for every real break, UNKOWN otherwise.
  switch (lineBreak_) {
    // These ids are replaced by -1 to get the caption for an unknown type instead of a custom one.
    case 110: case 111: case 120: case 121: case 130: return LineBreakTypeToCaption(-1, false);
    default: return LineBreakTypeToCaption(lineBreak_, false);
  }
}

void TLineBreakComboBox::SetLineBreakAsIsoString(std::string_view s) { lineBreak_ = StrToLineBreakType(s); }
void TLineBreakComboBox::SetLineBreakAsString(std::string_view s) { lineBreak_ = StrToLineBreakType(s); }

// ---- TAdvancedLineBreakComboBox -------------------------------------------------------------

TAdvancedLineBreakComboBox::TAdvancedLineBreakComboBox(QWidget* parent) : TIDComboBoxWithEdit(parent) {
  BuildItems();
  // The rows must exist before the first one can be chosen.
  SelectFirstItem();
}

void TAdvancedLineBreakComboBox::BuildItems() {
  BeginUpdate();
  // The switches are passed by position, so their order has to follow the parameter list of
  // GetLineBreakParams.
  const auto params = GetLineBreakParams(sw_.autoDetect, sw_.keep, sw_.system, sw_.standard, sw_.extended, sw_.tab,
                                         sw_.customStr, sw_.customStrs, sw_.customCP, sw_.customCPs,
                                         sw_.fixedLineLength, sw_.noChar);
  ClearItems();
  for (const auto& p : params) {
    // The caption provider comes first; the parameter's own caption steps in when no provider is
    // set or it returns nothing.
    std::string text = caption_ ? caption_(p.IntId, true) : std::string();
    if (text.empty()) text = p.Caption;
    // The colon marks a row that expects a value typed by the user.
    if (p.HasCustomValue) text += ":";
    AddItem(text, utf8::LowerCase(p.StrId), p.IntId, p.HasCustomValue);
  }
  // Never less than one visible row, even when the switches leave the list empty.
  List()->setMaxVisibleItems(std::max<int>(1, static_cast<int>(params.size())));
  EndUpdate();
}

void TAdvancedLineBreakComboBox::SetShowItems(const AdvancedLineBreakSwitches& s) {
  sw_ = s;
  BuildItems();
}

// Unlike SetShowItems, this hands the rebuild to RebuildKeepingChoice, because new captions do not
// change which ids are on offer.
void TAdvancedLineBreakComboBox::RefreshItems() {
  RebuildKeepingChoice([this] { BuildItems(); });
}

// ---- TCSVParamComboBox ----------------------------------------------------------------------

TCSVParamComboBox::TCSVParamComboBox(QWidget* parent) : TIDComboBoxWithEdit(parent) {
  BuildItems();
  SelectFirstItem();
}

void TCSVParamComboBox::BuildItems() {
  BeginUpdate();
  const auto params = GetCSVParams(sw_.autoDetect, sw_.keep, sw_.fieldSeparatorSystem, sw_.fieldSeparators,
                                   sw_.quotes, sw_.customStr, sw_.customStrs, sw_.customCP, sw_.customCPs,
                                   sw_.fixedLength, sw_.noChar);
  ClearItems();
  for (const auto& p : params) {
    std::string text = caption_ ? caption_(p.IntId) : std::string();
    if (text.empty()) text = p.Caption;
    // Adds the character itself to the name, so a parameter captioned "Comma" with the value ","
    // reads "Comma ,". The ids 15 and 16 are shown by caption alone.
    if (!p.Value.empty() && p.IntId != 15 && p.IntId != 16) text += " " + p.Value;
    if (p.HasCustomValue) text += ":";
    // The string id goes in as it is, while the line break box lower-cases it.
    AddItem(text, p.StrId, p.IntId, p.HasCustomValue);
  }
  List()->setMaxVisibleItems(std::max<int>(1, static_cast<int>(params.size())));
  EndUpdate();
}

void TCSVParamComboBox::SetShowItems(const CSVParamSwitches& s) {
  sw_ = s;
  BuildItems();
}

void TCSVParamComboBox::RefreshItems() {
  RebuildKeepingChoice([this] { BuildItems(); });
}

// ---- TFileFormatComboBox ---------------------------------------------------------------------

TFileFormatComboBox::TFileFormatComboBox(QWidget* parent) : QComboBox(parent) {
  // The list is still empty after construction; choosing a profile fills it.
  connect(this, &QComboBox::activated, this, &TFileFormatComboBox::OnChange);
}

void TFileFormatComboBox::BuildItems() {
  // The entries must keep the form "EXT - description", because Extension cuts at the first " - "
  // and SetExtension compares the part before the blank.
  static const char* const kImgDef[] = {"JPG - JPEG-Image", "PNG - Portable Network Graphics", "BMP - Bitmap"};
  static const char* const kImgMore[] = {
      "DIP - Bitmap", "GIF - Graphics Interchange Format", "TIF - Tagged Image File Format",
      "TIFF - Tagged Image File Format", "ICO - Windows Icon", "ICNS - MacOS Icon", "CUR - Windows Cursor",
      "PSD - Photoshop Document", "PDD - Photoshop Document", "JFIF - JPEG-Image", "JPEG - JPEG-Image",
      "JPE - JPEG-Image", "JIF - JPEG-Image", "MNG - Multiple Image Network Graphics", "JNG - JPEG Network Graphics",
      "PGM - Portable Gray Map", "PPM - Portable Pixel Map", "PAM - Portable Arbitrary Map",
      "PFM - Portable Float Map", "JP2 - JPEG2000", "J2K - JPEG2000", "J2C - JPEG2000", "JPX - JPEG2000",
      "JPC - JPEG2000", "DDS - DirectDraw Surface", "TGA - TrueVision Targa Image"};
  const QSignalBlocker block(this);
  clear();
  switch (profile_) {
    // Leaves an empty list and does not touch whether the box can be edited.
    case ffpCustom: return;
    case ffpImgDefFromFile:
    case ffpImgDefNew:
      setEditable(false);
      for (const char* s : kImgDef) addItem(QString::fromLatin1(s));
      break;
    case ffpImgAllFromFile:
    case ffpImgAllNew:
      setEditable(false);
      for (const char* s : kImgDef) addItem(QString::fromLatin1(s));
      for (const char* s : kImgMore) addItem(QString::fromLatin1(s));
      // The full list has 29 entries, so it scrolls.
      setMaxVisibleItems(25);
      break;
    case ffpTextDefFromFile:
    case ffpTextDefNew:
      // setEditable(true) creates the line edit, so the connection is made only at that moment.
      // Connecting again on a rebuild would raise OnChange twice per keystroke. Switching back to
      // an image profile deletes the line edit and the connection with it.
      if (!isEditable()) {
        setEditable(true);
        connect(lineEdit(), &QLineEdit::textEdited, this, &TFileFormatComboBox::OnChange);
      }
      for (const char* s : {"TXT", "LOG", "DAT"}) addItem(QString::fromLatin1(s));
      break;
  }
  setCurrentIndex(count() > 0 ? 0 : -1);
}

void TFileFormatComboBox::SetProfile(TFileFormatComboBoxProfile p) {
  if (p == profile_) return;
  profile_ = p;
  BuildItems();
}

// Numbers outside 0 to 6 are ignored. Unlike SetProfile this rebuilds even for the same profile,
// which selects the first row again.
void TFileFormatComboBox::SetProfileAsInt(int n) {
  if (n < 0 || n > 6) return;
  profile_ = static_cast<TFileFormatComboBoxProfile>(n);
  BuildItems();
}

// "JPG - JPEG-Image" gives "JPG". Typed text without the separator is returned whole, only
// trimmed.
std::string TFileFormatComboBox::Extension() const {
  const std::string shown = currentText().toStdString();
  const auto pos = shown.find(" - ");
  return Trim(pos == std::string::npos ? shown : shown.substr(0, pos));
}

void TFileFormatComboBox::SetExtension(std::string_view ext) {
  const std::string u = utf8::AsciiUpperCase(ext);
  for (int i = 0; i < count(); ++i) {
    const std::string item = utf8::AsciiUpperCase(itemText(i).toStdString());
    // The blank after the extension demands a whole word: without it "jpe" would stop at the
    // earlier row "JPEG - JPEG-Image" instead of "JPE - JPEG-Image".
    if (item == u || item.rfind(u + " ", 0) == 0) {
      SetIndexQuietly(this, i);
      return;
    }
  }
  // An editable box also takes an extension that is not in its list. In the image profiles an
  // unknown one changes nothing.
  if (isEditable()) {
    const QSignalBlocker block(this);
    setEditText(ToQString(ext));
  }
}

void TFileFormatComboBox::ReplaceInItems(std::string_view search, std::string_view replacement) {
  const QSignalBlocker block(this);
  const int index = currentIndex();
  for (int i = 0; i < count(); ++i) {
    const std::string item = itemText(i).toStdString();
    if (item.find(search) != std::string::npos) setItemText(i, ToQString(StrReplaceAll(item, search, replacement)));
  }
  setCurrentIndex(index);
  // The text in an editable box need not be one of the items, so it gets the replacement
  // separately.
  if (isEditable()) setEditText(ToQString(StrReplaceAll(currentText().toStdString(), search, replacement)));
}

// Starts from the English rows each time, because the replacements search for English words: after
// "-Image" has become "-Bild", the Spanish search for "JPEG-Image" would find nothing. "JPG -
// JPEG-Image" becomes "JPG - JPEG-Bild" or "JPG - Imagen JPEG". The rebuild also returns to the
// first row.
void TFileFormatComboBox::UpdateLanguage(int language) {
  BuildItems();
  if (language == kLangDE) ReplaceInItems("-Image", "-Bild");
  else if (language == kLangES) ReplaceInItems("JPEG-Image", "Imagen JPEG");
  else if (language == kLangFR) ReplaceInItems("JPEG-Image", "Image JPEG");
}

// ---- TSizeTypeComboBox -----------------------------------------------------------------------

TSizeTypeComboBox::TSizeTypeComboBox(QWidget* parent) : QComboBox(parent) {
  {
    const QSignalBlocker block(this);
    // The order must match the values of TSizeType, since the row number is cast to the type and
    // back.
    for (const char* s : {"Best Unit", "Byte", "KB", "MB", "GB", "TB"}) addItem(QString::fromLatin1(s));
  }
  SetSizeType(sizeTypeBestUnit);
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index > 5) return;
    sizeType_ = static_cast<TSizeType>(index);
    emit OnSelectionChange(sizeType_);
    emit OnChange();
  });
}

void TSizeTypeComboBox::SetSizeType(TSizeType t) {
  sizeType_ = t;
  if (t >= sizeTypeBestUnit && t <= sizeTypeTB) SetIndexQuietly(this, static_cast<int>(t));
}

void TSizeTypeComboBox::SetSizeTypeAsString(std::string_view s) { SetSizeType(StrToSizeType(s, sizeTypeBestUnit)); }

// Only row 0 carries a translatable text; the unit names below it stay the same.
void TSizeTypeComboBox::SetStrBestUnit(std::string_view s) {
  if (s == strBestUnit_) return;
  strBestUnit_ = s;
  const QSignalBlocker block(this);
  setItemText(0, ToQString(s));
}

// ---- Alignment boxes -------------------------------------------------------------------------

namespace {

// Entry positions: left/top 0, right/bottom 1, centre 2.
template <class Box>
void FillThree(Box* box, const std::string& a, const std::string& b, const std::string& c) {
  // The first item added to an empty box becomes its current one, which would be signalled without
  // the blocker.
  const QSignalBlocker block(box);
  box->addItem(ToQString(a));
  box->addItem(ToQString(b));
  box->addItem(ToQString(c));
  box->setCurrentIndex(0);
  box->setMaxVisibleItems(3);
}

// Changing the text of the selected row counts as a change of the current text, so the signals are
// blocked.
void SetItemQuietly(QComboBox* box, int index, std::string_view text) {
  const QSignalBlocker block(box);
  box->setItemText(index, ToQString(text));
}

}  // namespace

TAlignmentComboBox::TAlignmentComboBox(QWidget* parent) : QComboBox(parent) {
  FillThree(this, left_, right_, center_);
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index > 2) return;
    alignment_ = static_cast<TAlignment>(index);  // left 0, right 1, centre 2: the list order
    emit OnSelectionChange(alignment_);
    emit OnChange();
  });
}

void TAlignmentComboBox::SetAlignment(TAlignment a) {
  // The range check protects the cast to a row number below.
  if (a == alignment_ || a < taLeftJustify || a > taCenter) return;
  alignment_ = a;
  SetIndexQuietly(this, static_cast<int>(a));
}

std::string TAlignmentComboBox::AlignmentAsText() const {
  switch (alignment_) {
    case taRightJustify: return "right";
    case taCenter: return "center";
    default: return "left";
  }
}

// Matches the three lower-case words exactly; for other text the alignment stays as it is.
void TAlignmentComboBox::SetAlignmentAsText(std::string_view s) {
  if (s == "right") SetAlignment(taRightJustify);
  else if (s == "left") SetAlignment(taLeftJustify);
  else if (s == "center") SetAlignment(taCenter);
}

// The text is remembered so that setting the same one again does not touch the row.
void TAlignmentComboBox::SetStrAlignLeft(std::string_view s) {
  if (s == left_) return;
  left_ = s;
  SetItemQuietly(this, 0, s);
}
void TAlignmentComboBox::SetStrAlignRight(std::string_view s) {
  if (s == right_) return;
  right_ = s;
  SetItemQuietly(this, 1, s);
}
void TAlignmentComboBox::SetStrAlignCenter(std::string_view s) {
  if (s == center_) return;
  center_ = s;
  SetItemQuietly(this, 2, s);
}
// Changes the rows only. left_, right_ and center_ keep their texts, and the single setters go on
// comparing with those.
void TAlignmentComboBox::SetItemCaptions(std::string_view left, std::string_view right, std::string_view center) {
  SetItemQuietly(this, 0, left);
  SetItemQuietly(this, 1, right);
  SetItemQuietly(this, 2, center);
}

// The comparison is exact, so "Top" already gives the fallback.
TAlignmentVertical TextToAlignmentVertical(std::string_view text, TAlignmentVertical fallback) {
  if (text == "top") return tavTop;
  if (text == "center") return tavCenter;
  if (text == "bottom") return tavBottom;
  return fallback;
}

// In this numbering 1 is the centre and 2 the bottom, while the rows of the combo box have them
// the other way round. Other numbers give the top.
TAlignmentVertical VerticalAlignmentToAlignmentVertical(int n) {
  switch (n) {
    case 1: return tavCenter;
    case 2: return tavBottom;
    default: return tavTop;
  }
}

namespace {
// The table and VerticalPosition are inverses and must be changed together: row 1 gives tavBottom,
// and tavBottom gives row 1 again.
constexpr TAlignmentVertical kVerticalAt[] = {tavTop, tavBottom, tavCenter};
int VerticalPosition(TAlignmentVertical a) { return a == tavTop ? 0 : a == tavBottom ? 1 : 2; }
}  // namespace

TAlignmentVerticalComboBox::TAlignmentVerticalComboBox(QWidget* parent) : QComboBox(parent) {
  FillThree(this, top_, bottom_, center_);
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index > 2) return;
    alignment_ = kVerticalAt[index];
    emit OnSelectionChange(alignment_);
    emit OnChange();
  });
}

void TAlignmentVerticalComboBox::SetAlignment(TAlignmentVertical a) {
  // The check takes tavTop and tavBottom as the two ends of the type.
  if (a == alignment_ || a < tavTop || a > tavBottom) return;
  alignment_ = a;
  SetIndexQuietly(this, VerticalPosition(a));
}

std::string TAlignmentVerticalComboBox::AlignmentAsText() const {
  switch (alignment_) {
    case tavCenter: return "center";
    case tavBottom: return "bottom";
    default: return "top";
  }
}

void TAlignmentVerticalComboBox::SetAlignmentAsText(std::string_view s) {
  // Tests the words first, so the fallback is not reached and unknown text keeps the present
  // alignment instead of moving it to the top.
  if (s == "top" || s == "center" || s == "bottom") SetAlignment(TextToAlignmentVertical(s, tavTop));
}

void TAlignmentVerticalComboBox::SetStrAlignTop(std::string_view s) {
  if (s == top_) return;
  top_ = s;
  SetItemQuietly(this, 0, s);
}
void TAlignmentVerticalComboBox::SetStrAlignBottom(std::string_view s) {
  if (s == bottom_) return;
  bottom_ = s;
  SetItemQuietly(this, 1, s);
}
void TAlignmentVerticalComboBox::SetStrAlignCenter(std::string_view s) {
  if (s == center_) return;
  center_ = s;
  SetItemQuietly(this, 2, s);
}
// As in the horizontal box, the remembered texts are not changed here.
void TAlignmentVerticalComboBox::SetItemCaptions(std::string_view top, std::string_view bottom,
                                                 std::string_view center) {
  SetItemQuietly(this, 0, top);
  SetItemQuietly(this, 1, bottom);
  SetItemQuietly(this, 2, center);
}

// ---- TNumberComboBox --------------------------------------------------------------------------

namespace {
// The platform's text-to-integer test: an integer text in the 32-bit range.
bool PassesNumberTest(std::string_view s) { return !s.empty() && StrToIntDef(s, 0) == StrToIntDef(s, 1); }
}  // namespace

TNumberComboBox::TNumberComboBox(QWidget* parent) : QComboBox(parent) {
  setMaxVisibleItems(15);
  BuildItems();
  SetIndexQuietly(this, 0);
  connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

// A range of 0 to 10 with a step of 4 gives 0, 4 and 8; the maximum appears only when a step lands
// on it.
void TNumberComboBox::BuildItems() {
  const QSignalBlocker block(this);
  setUpdatesEnabled(false);
  clear();
  // 64 bits: the running number may pass the 32-bit top before it exceeds
  // ValueMax.
  for (std::int64_t n = min_; n <= max_; n += interval_) addItem(QString::number(n));
  // A rebuild ends with no row selected, while value_ keeps its number.
  setCurrentIndex(-1);
  setUpdatesEnabled(true);
}

// The number test reads the text twice, with 0 and with 1 as the default. "abc" gives two
// different results and fails, "12" gives 12 both times. OnChange is raised in either case, so
// after unreadable text value_ still holds the last number.
void TNumberComboBox::Change() {
  const std::string shown = currentText().toStdString();
  if (PassesNumberTest(shown)) value_ = StrToIntDef(shown, 0);
  emit OnChange();
}

void TNumberComboBox::SetValue(std::int32_t v) {
  if (v == value_ || v < min_ || v > max_) return;
  // The value must be one of the rows and not merely lie in the range: with rows 0, 5 and 10, a 7
  // is ignored.
  const int index = findText(QString::number(v), Qt::MatchExactly);
  if (index < 0) return;
  SetIndexQuietly(this, index);
  value_ = v;
}

// A minimum above the maximum is refused, so the order of calls counts when the range moves. From
// 1..10 to 20..30 the maximum has to be set first, because a minimum of 20 would still exceed 10.
void TNumberComboBox::SetValueMin(std::int32_t v) {
  if (v == min_ || v > max_) return;
  min_ = v;
  BuildItems();
}

void TNumberComboBox::SetValueMax(std::int32_t v) {
  // Moving the range downwards needs the opposite order, the minimum first.
  if (v == max_ || v < min_) return;
  max_ = v;
  BuildItems();
}

void TNumberComboBox::SetValueInterval(std::int32_t v) {
  // A step below 1 is refused because the loop in BuildItems would never pass the maximum.
  if (v == interval_ || v < 1) return;
  interval_ = v;
  BuildItems();
}

void TNumberComboBox::SetAllowEditing(bool v) {
  // Also prevents a second connection to the same line edit.
  if (v == isEditable()) return;
  const QSignalBlocker block(this);
  const int index = currentIndex();
  setEditable(v);
  setCurrentIndex(index);
  // Each switch to editable creates a new line edit, so the connection has to be made anew; the
  // old one went with its line edit.
  if (v) connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { Change(); });
}

std::string TNumberComboBox::ValueAsString() const { return std::to_string(value_); }

// Text that is no integer is ignored, and a number must still have a row, as in SetValue.
void TNumberComboBox::SetValueAsString(std::string_view s) {
  if (PassesNumberTest(s)) SetValue(StrToIntDef(s, 0));
}

// ---- TTextComboBox -----------------------------------------------------------------------------

TTextComboBox::TTextComboBox(QWidget* parent) : QComboBox(parent) {
  // Must come before the connection below, because lineEdit() is null until the box is editable.
  setEditable(true);
  options_.systemDecimalSeparator = SystemFormatSettings().decimalSeparator;
  connect(this, &QComboBox::activated, this, [this](int) { Change(); });
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { Change(); });
}

// Runs for a picked row as well as for each typed change, and passes on both the text as shown and
// its replaced form.
void TTextComboBox::Change() {
  emit OnSelectionChange(currentText(), ToQString(TextReplaced()));
  emit OnChange();
}

void TTextComboBox::SetTextRaw(std::string_view s) {
  const QSignalBlocker block(this);
  setEditText(ToQString(s));
}

void TTextComboBox::SetLanguage(int language) {
  options_.language = language;
  const QSignalBlocker block(this);
  const int index = currentIndex();
  // Converted before the rows change, because a new text for the selected row also overwrites the
  // text in the edit.
  const QString shown = ToQString(ConvertToLanguage(TextRaw(), options_));
  for (int i = 0; i < count(); ++i) setItemText(i, ToQString(ConvertToLanguage(itemText(i).toStdString(), options_)));
  // Text the user typed over a row no longer belongs to it, so the row is deselected. That empties
  // the edit, which is why the text is written last.
  if (index >= 0 && itemText(index) != shown) setCurrentIndex(-1);
  setEditText(shown);
}

void TTextComboBox::changeEvent(QEvent* e) {
  QComboBox::changeEvent(e);
  if (e->type() == QEvent::LayoutDirectionChange) {
    // Drops the text selection when the reading direction changes, then repaints.
    lineEdit()->deselect();
    update();
  }
}

// ---- TAdvancedComboBox ---------------------------------------------------------------------------

TAdvancedComboBox::TAdvancedComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // Keeps Enter from adding the typed text to the list.
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(15);
  connect(this, &QComboBox::activated, this, &TAdvancedComboBox::OnChange);
  connect(lineEdit(), &QLineEdit::textEdited, this, &TAdvancedComboBox::OnChange);
}

void TAdvancedComboBox::SetText(std::string_view s) {
  const QSignalBlocker block(this);
  setEditText(ToQString(s));
}

TStrArray TAdvancedComboBox::Items() const {
  TStrArray out;
  for (int i = 0; i < count(); ++i) out.push_back(itemText(i).toStdString());
  return out;
}

// Replaces the list but keeps the text in the edit. clear() and deselecting the row both wipe it,
// so it is saved first and put back at the end; no row is selected afterwards, even if one matches
// the text.
void TAdvancedComboBox::SetItems(const TStrArray& items) {
  const QSignalBlocker block(this);
  const QString text = currentText();
  clear();
  for (const auto& s : items) addItem(ToQString(s));
  setCurrentIndex(-1);
  setEditText(text);
}

}  // namespace qb

/*
 * Fills the settings window with the export format pages and turns the stored control values back
 * into checked, typed ones. One function holds the whole control table and feeds it through a
 * small writer, which forwards each row to the declarer and asserts that the ID handed back is the
 * one written in the row. The readers later fetch values from the settings object by those same
 * IDs, so declaring must come first and table and ID constants must change together. The
 * validators are shared by both sides: the table attaches them as load checks, and the HTML
 * readers use them to choose between stored text and default.
 */
#include "app/formatsettings.h"

#include <cassert>

#include "app/storageformats.h"
#include "core/codepages.h"
#include "core/numbers.h"
#include "core/basic.h"
#include "framework/settings_declarer.h"
#include "framework/settings_object.h"
#include "texts/program_texts.h"

namespace qb {
namespace {

// Each of these is both the declared default of its control and the reader's replacement for
// rejected text, so it has to pass its own validator.
constexpr const char* kDefaultHTMLFontName = "Arial";
constexpr const char* kDefaultHTMLFontSize = "12px";
constexpr const char* kDefaultHTMLLineSpacing = "1.5";

// Captions from 908 up are the program's own texts and go through the
// ProgText forms of the declaring calls.
bool IsProgText(std::int32_t textID) { return textID >= kProgramTextBase; }
// Valid only for IDs that IsProgText accepts; a smaller one would turn negative. With the base at
// 908, caption 983 becomes 75.
std::int32_t ProgNumber(std::int32_t textID) { return textID - kProgramTextBase; }

// What a value must be for its reader to take it: a loaded value that is
// not is named at the load instead of being passed over in silence.
enum class TValueCheck { None, Number, CssLength, CssFontName };

// The CSS cases trim first because the HTML readers do so too: " 12px " must not be reported at
// the load when GetHTMLFontSize would take it.
bool PassesCheck(TValueCheck check, std::string_view text) {
  double unused = 0;
  switch (check) {
    case TValueCheck::Number: return TryStrToFloatAnySep(text, unused);
    case TValueCheck::CssLength: return IsValidCssLength(Trim(text));
    case TValueCheck::CssFontName: return IsValidCssFontName(Trim(text));
    case TValueCheck::None: break;
  }
  return true;
}

// Declares in order and checks that each control lands on the ID the
// readers use: a mismatch is a fault of this table.
class TPageWriter {
 public:
  explicit TPageWriter(TSettingsDeclarer& d) : d_(d) {}
  // Index of the page being filled. Page sets it and the other calls add to it, so a page's
  // controls must follow its Page call and precede the next one.
  std::int32_t tab = 0;

  // The tab caption may come from either text range, but menuCaption is always converted with
  // ProgNumber and so must be a program text.
  void Page(std::int32_t caption, const char* section, std::int32_t menuCaption) {
    tab = IsProgText(caption) ? d_.AddSettingsTabProgText(ProgNumber(caption), section)
                              : d_.AddSettingsTab(caption, section);
    d_.SetSettingsTabMenuCaption(tab, ProgNumber(menuCaption));
  }
  void Heading(std::int32_t id, std::int32_t caption, bool bold = true) {
    Check(id, IsProgText(caption)
                  ? d_.AddSettingsLabelProgText(tab, ProgNumber(caption), bold, false, 0, 0, id)
                  : d_.AddSettingsLabel(tab, caption, bold, false, 0, 0, id));
  }
  // A control with second set is indented by kFormatSettingsSecondColumn, the others by 0. The
  // check is attached after the control is declared, because it is registered under the control's
  // ID.
  void Edit(std::int32_t id, std::int32_t caption, const char* key, const std::string& def,
            bool second = false, TValueCheck check = TValueCheck::None) {
    Check(id, IsProgText(caption)
                  ? d_.AddSettingsEditProgText(tab, ProgNumber(caption), true, key, def, id,
                                               second, Indent(second), kFormatSettingsEditWidth)
                  : d_.AddSettingsEdit(tab, caption, true, key, def, id, second, Indent(second),
                                       kFormatSettingsEditWidth));
    SetCheck(id, check);
  }
  void Number(std::int32_t id, std::int32_t caption, const char* key, const std::string& def,
              bool second = false) {
    Edit(id, caption, key, def, second, TValueCheck::Number);
  }
  void Check(std::int32_t id, std::int32_t caption, const char* key, bool def) {
    Check(id, IsProgText(caption)
                  ? d_.AddSettingsCheckBoxProgText(tab, ProgNumber(caption), key, def, id)
                  : d_.AddSettingsCheckBox(tab, caption, key, def, id));
  }
  void FontName(std::int32_t id, const char* key, const std::string& def,
                TValueCheck check = TValueCheck::None) {
    Check(id, d_.AddSettingsFontNameEdit(tab, 580, true, key, def, id, false, 0,
                                         kFormatSettingsEditWidth));
    SetCheck(id, check);
  }
  void Color(std::int32_t id, const char* key, const char* def) {
    Check(id, d_.AddSettingsColorEdit(tab, 596, true, key, def, id, false, 0,
                                      kFormatSettingsEditWidth));
  }
  void CodePage(std::int32_t id) {
    Check(id, d_.AddSettingsCodePageComboBox(tab, 291, true, "encoding", cpUTF8, id, false, 0,
                                             kFormatSettingsEditWidth));
  }
  // The group takes an ID of its own, and its buttons name it by that ID. A def of 2 corresponds
  // to the button declared with value 2.
  void RadioGroup(std::int32_t id, const char* key, std::int32_t def) {
    Check(id, d_.AddSettingsRadioGroup(tab, key, def, id));
  }
  // The value is handed over as a number and as its decimal text. The caption must be a program
  // text, as there is no branch for the other range.
  void RadioButton(std::int32_t id, std::int32_t group, std::int32_t value, std::int32_t caption) {
    Check(id, d_.AddSettingsRadioButton(tab, group, value, std::to_string(value),
                                        ProgNumber(caption)));
  }

 private:
  static std::int32_t Indent(bool second) { return second ? kFormatSettingsSecondColumn : 0; }
  void SetCheck(std::int32_t id, TValueCheck check) {
    // The lambda captures check by value, so it does not depend on this writer, which is a local
    // of DeclareFormatSettingsPages.
    if (check != TValueCheck::None)
      d_.SetSettingsValueCheck(id, [check](std::string_view text) { return PassesCheck(check, text); });
  }
  // Told apart from the check box overload by its argument count. Without assertions the
  // comparison disappears, but the declaring call still runs, since it is evaluated as an
  // argument.
  static void Check([[maybe_unused]] std::int32_t want, [[maybe_unused]] std::int32_t got) {
    assert(want == got);
  }
  TSettingsDeclarer& d_;
};

std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

void DeclareFormatSettingsPages(TSettingsDeclarer& declarer, const FormatSettings& fs,
                                const std::string& monospaceFontName,
                                std::int32_t monospaceFontSize) {
  // Both an empty name and the no-value marker count as no font found; the generic family name
  // then stands in.
  const std::string mono =
      monospaceFontName.empty() || monospaceFontName == kNoValueMarker ? "monospace"
                                                                       : monospaceFontName;
  const std::string monoSize = std::to_string(monospaceFontSize > 0 ? monospaceFontSize : 12);
  // Where numbers are written like 1,5 a comma between fields would be ambiguous, hence the
  // semicolon.
  const std::string csvSeparator = fs.decimalSeparator == "," ? ";" : ",";
  // These defaults may read "0,1" and "2,0"; the Number check accepts either separator, so they
  // pass it in both forms.
  const std::string printSpacing = FormatFixed(0.1L, 1, fs);
  const std::string printMargin = FormatFixed(2.0L, 1, fs);

  TPageWriter w(declarer);
  // IDs run on across pages, and headings, groups and radio buttons use them up too. A row
  // inserted in the middle shifts every later ID, so the literals below, the fs constants and
  // kFormatSettingsControlCount must move with it. Keys such as "encoding" and "preview_fontname"
  // recur, and the section given to Page tells them apart.
  w.Page(555, "export_text", 977);
  w.Heading(0, 983);
  w.Edit(1, 967, "paddingcharacter", " ");
  w.Edit(2, 968, "horizontalseparator", "-");
  w.Edit(3, 969, "verticalseparator", "  ");
  w.Heading(4, 931);
  w.Check(5, 970, "inserthorizontallines", true);
  w.Heading(6, 15);
  w.FontName(7, "preview_fontname", mono);
  w.Number(8, 583, "preview_fontsize", monoSize);
  w.Heading(9, 226);
  w.CodePage(10);
  w.Check(11, 306, "bom", false);

  w.Page(1057, "export_html", 980);
  w.Heading(12, 985);
  w.RadioGroup(13, "formattinglevel", 2);
  w.RadioButton(14, 13, 0, 971);
  w.RadioButton(15, 13, 1, 972);
  w.RadioButton(16, 13, 2, 973);
  w.Heading(17, 580);
  w.FontName(18, "fontname", kDefaultHTMLFontName, TValueCheck::CssFontName);
  w.Edit(19, 583, "fontsize", kDefaultHTMLFontSize, true, TValueCheck::CssLength);
  w.Color(20, "color_font", "#000000");
  w.Edit(21, 613, "linespacing", kDefaultHTMLLineSpacing, true, TValueCheck::CssLength);
  w.Heading(22, 644);
  w.Color(23, "color_background", "#FFFFFF");
  w.Heading(24, 15);
  w.FontName(25, "preview_fontname", mono);
  w.Number(26, 583, "preview_fontsize", monoSize, true);

  w.Page(1058, "export_csv", 981);
  w.Heading(27, 986);
  w.Edit(28, 664, "fieldseparator", csvSeparator);
  w.Edit(29, 666, "quotecharacter", "\"");
  // Not bold, but it still takes ID 30.
  w.Heading(30, 665, false);
  w.Heading(31, 931);
  w.Check(32, 667, "quoteonlyifnecessary", true);
  w.Heading(33, 15);
  w.FontName(34, "preview_fontname", mono);
  w.Number(35, 583, "preview_fontsize", monoSize);
  w.Heading(36, 226);
  w.CodePage(37);
  w.Check(38, 306, "bom", false);

  w.Page(571, "export_spreadsheet", 982);
  w.Heading(39, 987);
  w.Check(40, 976, "fixed_header", true);

  w.Page(575, "export_image", 979);
  w.Heading(41, 580);
  w.FontName(42, "fontname", "Arial");
  w.Number(43, 583, "fontsize", "11", true);
  w.Color(44, "color_font", "#000000");
  w.Number(45, 613, "linespacing", "0", true);
  w.Heading(46, 644);
  w.Color(47, "color_background", "#FFFFFF");
  w.Heading(48, 641);
  // Image margins are in pixels, while the print page below uses centimetres, hence 15 here and
  // 2.0 there.
  w.Number(49, 600, "margin_top", "15");
  w.Number(50, 603, "margin_left", "15", true);
  w.Number(51, 602, "margin_bottom", "15");
  w.Number(52, 604, "margin_right", "15", true);
  w.Heading(53, 26);
  w.Check(54, 974, "textstyle", false);

  w.Page(227, "export_print", 978);
  w.Heading(55, 580);
  w.FontName(56, "fontname", "Arial");
  w.Number(57, 583, "fontsize", "11", true);
  w.Color(58, "color_font", "#000000");
  w.Number(59, 613, "linespacing", printSpacing, true);
  w.Heading(60, 619);
  w.Number(61, 600, "margin_top", printMargin);
  w.Number(62, 603, "margin_left", printMargin, true);
  w.Number(63, 602, "margin_bottom", printMargin);
  w.Number(64, 604, "margin_right", printMargin, true);
  w.Heading(65, 26);
  w.Check(66, 975, "textstyle", false);
}

TTextFileEncoding GetExportEncoding(const TSettingsObj& so, std::int32_t storageFormat) {
  const bool csv = storageFormat == sfCSV;
  const std::int32_t encodingID = csv ? fsCSVEncoding : fsTextEncoding;
  TTextFileEncoding e;
  // The box stores the page's settings name ("win1252"); a hand-edited
  // file may hold the number.
  const std::string t = Trim(so.GetCustomText(encodingID, CodePageToIniName(cpUTF8)));
  // Both spellings are understood: "65001" is converted as a number, with UTF-8 when that fails,
  // and "win1252" is looked up by name.
  e.CodePage = IsIntegerText(t) ? StrToIntDef(t, cpUTF8) : StrToCodePage(t);
  e.WriteBOM = so.GetCustomBool(csv ? fsCSVBOM : fsTextBOM, false);
  return e;
}

bool IsPreviewFontControl(std::int32_t controlID) {
  switch (controlID) {
    case fsTextPreviewFontName: case fsTextPreviewFontSize:
    case fsHTMLPreviewFontName: case fsHTMLPreviewFontSize:
    case fsCSVPreviewFontName: case fsCSVPreviewFontSize:
      return true;
    default: return false;
  }
}

// Lists the same IDs as IsPreviewFontControl; a new preview font control has to be added to both,
// and to GetPreviewFont.
bool PreviewFontControlMatches(std::int32_t controlID, std::int32_t storageFormat) {
  switch (controlID) {
    case fsTextPreviewFontName: case fsTextPreviewFontSize:
      return storageFormat == sfTXT || storageFormat == sfDIF;
    case fsHTMLPreviewFontName: case fsHTMLPreviewFontSize: return storageFormat == sfHTML;
    case fsCSVPreviewFontName: case fsCSVPreviewFontSize: return storageFormat == sfCSV;
    default: return false;
  }
}

TPreviewFontSetting GetPreviewFont(const TSettingsObj& so, std::int32_t storageFormat) {
  TPreviewFontSetting f;
  std::int32_t nameID = -1;
  switch (storageFormat) {
    case sfTXT: case sfDIF: nameID = fsTextPreviewFontName; break;
    case sfHTML: nameID = fsHTMLPreviewFontName; break;
    case sfCSV: nameID = fsCSVPreviewFontName; break;
    // Returns with Valid still false, so the initial -1 never reaches a settings call.
    default: return f;
  }
  f.Valid = true;
  f.Name = so.GetCustomText(nameID, "");
  // Relies on each size control being declared right after its name control: 7 and 8, 25 and 26,
  // 34 and 35.
  const std::int32_t size = GetFormatInt(so, nameID + 1, 0);
  // Zero and below are caught before Clamp, which would raise them to 1 and lose the "keep the
  // size" meaning. A size of 999 becomes 400.
  f.Size = size <= 0 ? 0 : Clamp(size, kMinFontSize, kMaxFontSize);
  return f;
}

// Scans the number, then compares the rest with the allowed units. For "1.5em" it counts two
// digits and stops at "em", which passes. "1.2.3" stops at the second dot and fails on the unit
// ".3"; ".5" and "-1px" fail for having no leading digit. Blanks are not skipped and units are
// case-sensitive, so callers trim first.
bool IsValidCssLength(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  bool dot = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !dot && digits > 0) {
      dot = true;
      // A dot must be followed by a digit.
      if (i + 1 >= text.size() || text[i + 1] < '0' || text[i + 1] > '9') return false;
    } else {
      break;
    }
  }
  // The limit of 12 counts digits on both sides of the dot together.
  if (digits == 0 || digits > 12) return false;
  const std::string_view unit = text.substr(i);
  return unit.empty() || unit == "px" || unit == "pt" || unit == "em" || unit == "%";
}

bool IsValidCssFontName(std::string_view text) {
  if (Trim(std::string(text)).empty()) return false;
  // Unsigned matters here: where char is signed, the bytes of a non-ASCII UTF-8 name would be
  // negative and fail the test for control characters.
  for (unsigned char c : text) {
    if (c < 32 || c == 127) return false;
    switch (c) {
      case '"': case ';': case '{': case '}': case '<': case '>': case '\\': return false;
      default: break;
    }
  }
  return true;
}

std::string GetHTMLFontSize(const TSettingsObj& so) {
  // The default is used twice, for a value the settings cannot supply and for one that fails the
  // check. A stored "12 px" fails because of the inner blank and yields "12px".
  const std::string t = Trim(so.GetCustomText(fsHTMLFontSize, kDefaultHTMLFontSize));
  return IsValidCssLength(t) ? t : kDefaultHTMLFontSize;
}

std::string GetHTMLLineSpacing(const TSettingsObj& so) {
  const std::string t = Trim(so.GetCustomText(fsHTMLLineSpacing, kDefaultHTMLLineSpacing));
  return IsValidCssLength(t) ? t : kDefaultHTMLLineSpacing;
}

std::string GetHTMLFontName(const TSettingsObj& so) {
  const std::string t = Trim(so.GetCustomText(fsHTMLFontName, kDefaultHTMLFontName));
  return IsValidCssFontName(t) ? t : kDefaultHTMLFontName;
}

std::int32_t GetFormatInt(const TSettingsObj& so, std::int32_t controlID, std::int32_t fallback) {
  double unused = 0;
  // The parsed number is discarded; parsing only decides whether GetCustomInt may be asked. "abc"
  // returns the fallback here, while "11" and "11,5" go on.
  if (!TryStrToFloatAnySep(so.GetCustomText(controlID, ""), unused)) return fallback;
  return so.GetCustomInt(controlID, fallback);
}

}  // namespace qb

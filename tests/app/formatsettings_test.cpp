// The six export format pages as declared: control IDs, keys, captions,
// layout and defaults under two locales; a save and load of each page; the
// typed readers the window uses; and what a hostile settings file can put
// into the HTML style rule.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/applysettings.h"
#include "app/formatsettings.h"
#include "app/storageformats.h"
#include "core/codepages.h"
#include "core/safewrite.h"
#include "core/textfile.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/textexport.h"
#include "framework/settings_container_spr.h"
#include "framework/settings_declarer.h"
#include "framework/qt/settings_window.h"
#include "framework/settings_object.h"
#include "tests/support/gui.h"
#include "tests/support/locales.h"
#include "tests/support/test_support.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Short names keep each expected control on one table line. They are the plain control type
// constants, so a row's Type compares directly with ControlType.
constexpr std::int32_t H = ctLabelBold, L = ctLabel, C = ctCheckBox, Ed = ctEditTextBeside,
                       Fn = ctFontNameEditTextBeside, Co = ctColorEditTextBeside,
                       Cp = ctCodePageComboBoxTextBeside, Rg = ctRadioGroup,
                       Rb = ctRadioGroupItem;

// One expected control. ID is also the control's position in the settings object's control list,
// so rows stay in declaration order and a new control shifts the IDs of all rows after it.
struct Row {
  std::int32_t ID, Page, Type;
  const char* Key;
  // A negative caption means it is not checked, as for the radio group with ID 13.
  std::int32_t Caption;
  // True for a control in the second column, placed beside the control with the previous ID. For
  // example 50 (margin_left) sits beside 49 (margin_top).
  bool Second;
  const char* Default;  // nullptr: depends on the locale or the font
};

// The six pages as the user sees them.
const Row kRows[] = {
    {0, 0, H, "", 983, false, ""},
    {1, 0, Ed, "paddingcharacter", 967, false, " "},
    {2, 0, Ed, "horizontalseparator", 968, false, "-"},
    {3, 0, Ed, "verticalseparator", 969, false, "  "},
    {4, 0, H, "", 931, false, ""},
    {5, 0, C, "inserthorizontallines", 970, false, "1"},
    {6, 0, H, "", 15, false, ""},
    {7, 0, Fn, "preview_fontname", 580, false, "DejaVu Sans Mono"},
    {8, 0, Ed, "preview_fontsize", 583, false, "10"},
    {9, 0, H, "", 226, false, ""},
    {10, 0, Cp, "encoding", 291, false, "utf8"},
    {11, 0, C, "bom", 306, false, "0"},
    {12, 1, H, "", 985, false, ""},
    {13, 1, Rg, "formattinglevel", -1, false, "2"},
    {14, 1, Rb, "", 971, false, "0"},
    {15, 1, Rb, "", 972, false, "0"},
    {16, 1, Rb, "", 973, false, "1"},
    {17, 1, H, "", 580, false, ""},
    {18, 1, Fn, "fontname", 580, false, "Arial"},
    {19, 1, Ed, "fontsize", 583, true, "12px"},
    {20, 1, Co, "color_font", 596, false, "#000000"},
    {21, 1, Ed, "linespacing", 613, true, "1.5"},
    {22, 1, H, "", 644, false, ""},
    {23, 1, Co, "color_background", 596, false, "#FFFFFF"},
    {24, 1, H, "", 15, false, ""},
    {25, 1, Fn, "preview_fontname", 580, false, "DejaVu Sans Mono"},
    {26, 1, Ed, "preview_fontsize", 583, true, "10"},
    {27, 2, H, "", 986, false, ""},
    {28, 2, Ed, "fieldseparator", 664, false, nullptr},
    {29, 2, Ed, "quotecharacter", 666, false, "\""},
    {30, 2, L, "", 665, false, ""},
    {31, 2, H, "", 931, false, ""},
    {32, 2, C, "quoteonlyifnecessary", 667, false, "1"},
    {33, 2, H, "", 15, false, ""},
    {34, 2, Fn, "preview_fontname", 580, false, "DejaVu Sans Mono"},
    {35, 2, Ed, "preview_fontsize", 583, false, "10"},
    {36, 2, H, "", 226, false, ""},
    {37, 2, Cp, "encoding", 291, false, "utf8"},
    {38, 2, C, "bom", 306, false, "0"},
    {39, 3, H, "", 987, false, ""},
    {40, 3, C, "fixed_header", 976, false, "1"},
    {41, 4, H, "", 580, false, ""},
    {42, 4, Fn, "fontname", 580, false, "Arial"},
    {43, 4, Ed, "fontsize", 583, true, "11"},
    {44, 4, Co, "color_font", 596, false, "#000000"},
    {45, 4, Ed, "linespacing", 613, true, "0"},
    {46, 4, H, "", 644, false, ""},
    {47, 4, Co, "color_background", 596, false, "#FFFFFF"},
    {48, 4, H, "", 641, false, ""},
    {49, 4, Ed, "margin_top", 600, false, "15"},
    {50, 4, Ed, "margin_left", 603, true, "15"},
    {51, 4, Ed, "margin_bottom", 602, false, "15"},
    {52, 4, Ed, "margin_right", 604, true, "15"},
    {53, 4, H, "", 26, false, ""},
    {54, 4, C, "textstyle", 974, false, "0"},
    {55, 5, H, "", 580, false, ""},
    {56, 5, Fn, "fontname", 580, false, "Arial"},
    {57, 5, Ed, "fontsize", 583, true, "11"},
    {58, 5, Co, "color_font", 596, false, "#000000"},
    {59, 5, Ed, "linespacing", 613, true, nullptr},
    {60, 5, H, "", 619, false, ""},
    {61, 5, Ed, "margin_top", 600, false, nullptr},
    {62, 5, Ed, "margin_left", 603, true, nullptr},
    {63, 5, Ed, "margin_bottom", 602, false, nullptr},
    {64, 5, Ed, "margin_right", 604, true, nullptr},
    {65, 5, H, "", 26, false, ""},
    {66, 5, C, "textstyle", 975, false, "0"},
};

// A settings object with all six pages declared. The declarer lives only during the constructor,
// so whatever it declares has to be kept in so. Tests that need two independent states build two
// of these.
struct Pages {
  TSettingsObj so;
  explicit Pages(const FormatSettings& fs, const std::string& mono = "DejaVu Sans Mono",
                 std::int32_t size = 10) {
    TSettingsDeclarer d(so);
    DeclareFormatSettingsPages(d, fs, mono, size);
    so.SetProgFileExtSettings("qbs");
  }
  // Returns the text the control was declared with, not its current value. The pointer is used
  // unchecked, so id must belong to a declared control.
  std::string Default(std::int32_t id) { return so.CustomControl(id)->DefaultText; }
};

// Texts and language are loaded once for the suite, while googletest builds a new fixture for each
// test, so every test gets its own temporary folder.
class FormatSettingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InstallProgramTexts();
    LoadLanguage(0);
  }
  test::TempDir dir_;
};

TEST_F(FormatSettingsTest, PagesAndControlsAsDeclared) {
  Pages p(test::En());
  const auto& tabs = p.so.CustomTabs();
  ASSERT_EQ(tabs.size(), 6u);
  // The array order is the tab order: entry i is compared with tab i, and Page in kRows counts the
  // same way.
  const struct {
    const char* Section;
    std::int32_t Caption, Menu;
  } pages[] = {{"export_text", 555, 977},        {"export_html", 1057, 980},
               {"export_csv", 1058, 981},        {"export_spreadsheet", 571, 982},
               {"export_image", 575, 979},       {"export_print", 227, 978}};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(tabs[i].Section, pages[i].Section);
    EXPECT_EQ(tabs[i].CaptionTextID, pages[i].Caption);
    EXPECT_EQ(tabs[i].MenuCaptionTextID, pages[i].Menu);
  }
  const auto& controls = p.so.CustomControls();
  // These must stop the test on failure, because the loop below indexes the controls by row ID and
  // a shorter list would be read past its end.
  ASSERT_EQ(controls.size(), std::size(kRows));
  ASSERT_EQ(static_cast<std::int32_t>(controls.size()), kFormatSettingsControlCount);
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.ID);
    const TSettingsObjCustomControl& c = controls[static_cast<std::size_t>(r.ID)];
    EXPECT_TRUE(c.InUse);
    EXPECT_EQ(c.Tab, r.Page);
    EXPECT_EQ(c.ControlType, r.Type);
    EXPECT_EQ(c.IniKey, r.Key);
    if (r.Caption >= 0) {
      EXPECT_EQ(c.CaptionTextID, r.Caption);
    }
    EXPECT_EQ(c.Beside, r.Second);
    // Only boxes that hold a typed or picked value get the common edit width. Headings, labels,
    // check boxes and radio controls are declared with width 0.
    const bool valueBox = r.Type == Ed || r.Type == Fn || r.Type == Co || r.Type == Cp;
    EXPECT_EQ(c.Width, valueBox ? kFormatSettingsEditWidth : 0);
    EXPECT_EQ(c.Indent, r.Second ? kFormatSettingsSecondColumn : 0);
    // Headings, labels and single radio items are not saved; a radio group is saved as one value
    // under its own key. Control 13 has the default 2, while its items 14, 15 and 16 have the
    // defaults 0, 0 and 1: index 2 is the third item.
    EXPECT_EQ(c.Save, !(r.Type == H || r.Type == L || r.Type == Rb));
    // Rows with a null default are skipped here; LocaleDefaults compares the texts that change
    // with the locale.
    if (r.Default) {
      EXPECT_EQ(c.DefaultText, r.Default);
    }
  }
  // Examples a user can check in the window.
  EXPECT_EQ(controls[fsCSVEncoding].IniKey, "encoding");
  EXPECT_EQ(controls[fsPrintMarginBottom].IniKey, "margin_bottom");
  // The key alone does not identify the control, since the image page has a margin_bottom too. The
  // section tells the two apart.
  EXPECT_EQ(p.so.CustomTabs()[controls[fsPrintMarginBottom].Tab].Section, "export_print");
}

// Declares the pages once per locale and compares the default texts first, then the numbers read
// back from them.
TEST_F(FormatSettingsTest, LocaleDefaults) {
  const struct {
    // Held by reference, so the settings must outlive the loop. En() and De() return lvalues, as
    // the code that takes their addresses elsewhere shows.
    const FormatSettings& Fs;
    const char* Separator;
    const char* Spacing;
    const char* Margin;
  } cases[] = {{test::En(), ",", "0.1", "2.0"}, {test::De(), ";", "0,1", "2,0"}};
  for (const auto& c : cases) {
    Pages p(c.Fs);
    EXPECT_EQ(p.Default(fsCSVFieldSeparator), c.Separator);
    EXPECT_EQ(p.Default(fsPrintLineSpacing), c.Spacing);
    for (std::int32_t id : {fsPrintMarginTop, fsPrintMarginLeft, fsPrintMarginBottom,
                            fsPrintMarginRight})
      EXPECT_EQ(p.Default(id), c.Margin);
    // Read back, both give the same numbers.
    EXPECT_DOUBLE_EQ(p.so.GetCustomFloat(fsPrintLineSpacing, 0), 0.1);
    // The fallback 0 differs from the expected number, so a default such as 2,0 that could not be
    // parsed would fail here instead of passing by chance.
    EXPECT_DOUBLE_EQ(p.so.GetCustomFloat(fsPrintMarginTop, 0), 2.0);
  }
  // Without a monospace font the preview falls back to size 12.
  Pages none(test::En(), std::string(1, '\0'), 0);
  EXPECT_EQ(none.Default(fsTextPreviewFontSize), "12");
  EXPECT_FALSE(none.Default(fsTextPreviewFontName).empty());
}

// Saves from an object declared with English settings and loads into one declared with German
// settings. Their defaults differ in places, so a value that was not loaded cannot hide behind an
// equal default.
TEST_F(FormatSettingsTest, EachPageRoundTrips) {
  Pages a(test::En());
  // Every saved value away from its default, in the form its control stores.
  for (const Row& r : kRows) {
    TSettingsObjCustomControl* c = a.so.CustomControl(r.ID);
    if (!c->Save) continue;
    std::string v;
    switch (r.Type) {
      // Check boxes store 1 or 0, so flipping the default always gives a changed value.
      case C: v = c->DefaultText == "1" ? "0" : "1"; break;
      case Co: v = "#1A2B3C"; break;
      case Cp: v = "win1252"; break;
      case Rg: v = "0"; break;
      default: {
        // Numbers and CSS lengths as their readers take them; text as it is.
        const std::string_view key = r.Key;
        // These two are CSS lengths and get a unit, such as 19pt for control 19. The test must
        // come before the next one, which would also match their keys and store a plain number.
        if (r.ID == fsHTMLFontSize || r.ID == fsHTMLLineSpacing) {
          v = std::to_string(r.ID) + "pt";
        } else if (key.ends_with("fontsize") || key == "linespacing" || key.starts_with("margin_")) {
          // Building the number from the ID makes it unique. The image and print font sizes share
          // the key fontsize but become 143 and 157, so a mix-up between sections shows.
          v = std::to_string(r.ID + 100);
        } else {
          // Free text carries a space and a non-ASCII letter, for example "v7 ä", so that the
          // file's handling of both is covered as well.
          v = "v" + std::to_string(r.ID) + " ä";
        }
        break;
      }
    }
    a.so.SetCustomValue(r.ID, v);
  }
  const std::string file = dir_.file("pages.qbs");
  ASSERT_TRUE(a.so.SaveSettings(2, file, false));
  const std::string stored = test::ReadFile(file);
  for (const char* section : {"[export_text]", "[export_html]", "[export_csv]",
                              "[export_spreadsheet]", "[export_image]", "[export_print]"})
    EXPECT_NE(stored.find(section), std::string::npos) << section;
  Pages b(test::De());
  ASSERT_TRUE(b.so.LoadSettings(file, false));
  // Loading can turn down single values and still succeed, so the list of refused values is
  // checked separately.
  EXPECT_TRUE(b.so.LastRefusedValues().empty());
  for (const Row& r : kRows) {
    if (!a.so.CustomControl(r.ID)->Save) continue;
    // The two fallbacks differ on purpose: a value missing from both objects would give "?" and
    // "!" and fail, where equal fallbacks would match.
    EXPECT_EQ(b.so.GetCustomText(r.ID, "?"), a.so.GetCustomText(r.ID, "!")) << r.ID;
  }
  EXPECT_EQ(GetExportEncoding(b.so, sfTXT).CodePage, 1252);
  EXPECT_EQ(GetExportEncoding(b.so, sfCSV).CodePage, 1252);
  // The stored text #1A2B3C lists red, green, blue. In the number red is the lowest byte, which
  // gives 0x3C2B1A.
  EXPECT_EQ(b.so.GetCustomColor(fsHTMLFontColor, 0), 0x3C2B1A) << "colours are BGR";
}

TEST_F(FormatSettingsTest, FloatsAcceptEitherSeparator) {
  for (const FormatSettings* f : {&test::En(), &test::De()}) {
    Pages p(*f);
    // This declarer declares nothing; it only serves to read values from the pages already
    // declared.
    TSettingsDeclarer d(p.so);
    for (const char* text : {"0,25", "0.25", " 0.25 "}) {
      p.so.SetCustomValue(fsPrintLineSpacing, text);
      EXPECT_DOUBLE_EQ(d.GetSettingFloat(fsPrintLineSpacing, 9), 0.25) << text;
    }
    // Text that is no number yields the caller's fallback. The value 9 cannot be confused with the
    // 0.25 set just before.
    p.so.SetCustomValue(fsPrintLineSpacing, "abc");
    EXPECT_DOUBLE_EQ(d.GetSettingFloat(fsPrintLineSpacing, 9), 9);
  }
}

TEST_F(FormatSettingsTest, ReadersByStorageFormat) {
  Pages p(test::En());
  p.so.SetCustomValue(fsTextEncoding, "win1252");
  p.so.SetCustomValue(fsTextBOM, "1");
  p.so.SetCustomValue(fsCSVEncoding, "65001");
  p.so.SetCustomValue(fsHTMLPreviewFontName, "Liberation Mono");
  p.so.SetCustomValue(fsHTMLPreviewFontSize, "14");
  // Not a number, so the CSV case below expects size 0 while its font name still counts as valid.
  p.so.SetCustomValue(fsCSVPreviewFontSize, "huge");
  // DIF shares the text page's encoding and preview font. HTML has its own preview font but no
  // encoding control, so it takes code page 1252 and the BOM flag from the text page. PNG has no
  // preview font and gets an invalid, empty one.
  const struct {
    std::int32_t Format, CodePage;
    bool BOM, FontValid;
    const char* Font;
    std::int32_t Size;
  } cases[] = {
      {sfTXT, 1252, true, true, "DejaVu Sans Mono", 10},
      {sfDIF, 1252, true, true, "DejaVu Sans Mono", 10},
      {sfCSV, 65001, false, true, "DejaVu Sans Mono", 0},
      {sfHTML, 1252, true, true, "Liberation Mono", 14},
      {sfPNG, 1252, true, false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Format);
    const TTextFileEncoding e = GetExportEncoding(p.so, c.Format);
    EXPECT_EQ(e.CodePage, c.CodePage);
    EXPECT_EQ(e.WriteBOM, c.BOM);
    const TPreviewFontSetting f = GetPreviewFont(p.so, c.Format);
    EXPECT_EQ(f.Valid, c.FontValid);
    EXPECT_EQ(f.Name, c.Font);
    EXPECT_EQ(f.Size, c.Size);
  }
  EXPECT_TRUE(PreviewFontControlMatches(fsTextPreviewFontSize, sfDIF));
  EXPECT_FALSE(PreviewFontControlMatches(fsCSVPreviewFontName, sfTXT));
}

// Checks the encoder against an independent decoder: the UTF-8 export is saved as Windows-1252,
// and iconv must turn the file back into exactly the same text.
TEST_F(FormatSettingsTest, Windows1252TextEqualsTheUtf8ExportThroughIconv) {
  QB_REQUIRE_TOOL("iconv");
  const std::string tree = dir_.path() + "/tree";
  ASSERT_TRUE(SafeWriteFile(tree + "/Grüße für €uro.txt", "x", true));
  ASSERT_TRUE(SafeWriteFile(tree + "/naïve.txt", "xy", true));
  TFileListModel list;
  list.MutableOptions().UseThreads = false;
  list.SetVisibleColumnsByTypes({flvColName, flvColSize});
  list.MutableOptions().ExportColumns = {{flvColName, 0}, {flvColSize, 0}};
  list.AddItem(tree + "/Grüße für €uro.txt", false);
  list.AddItem(tree + "/naïve.txt", true);
  std::string text;
  ASSERT_TRUE(ExportTXT(list, text));
  // Makes sure the special characters are in the export at all; without them the comparison below
  // would prove little. The euro sign matters because Windows-1252 has it and Latin-1 does not.
  ASSERT_NE(text.find("€uro"), std::string::npos);

  Pages p(test::En());
  p.so.SetCustomValue(fsTextEncoding, "win1252");
  p.so.SetCustomValue(fsTextBOM, "1");
  const TTextFileEncoding e = GetExportEncoding(p.so, sfTXT);
  const std::string out = dir_.file("list.txt");
  ASSERT_TRUE(SaveTextFile(text, out, e.CodePage, false, e.WriteBOM));
  const std::string bytes = test::ReadFile(out);
  // In UTF-8 the letters ü, ß and ï all start with byte C3. In Windows-1252 that byte is Ã, which
  // the file names do not contain.
  EXPECT_EQ(bytes.find("\xC3"), std::string::npos) << "not UTF-8";
  // The BOM option is on, yet the texts must be equal. Marker bytes in the file would be decoded
  // as extra characters, so this also shows that none are written for this code page.
  EXPECT_EQ(test::RunCommand("iconv -f CP1252 -t UTF-8 " + test::ShellQuote(out)), text);
}

TEST_F(FormatSettingsTest, CssValuesTable) {
  // A length needs digits, at most one dot with digits on both sides, and a unit that follows
  // without a space. A font name may be almost any plain text but not empty, and a brace,
  // backslash, quote or line break is enough to refuse it.
  const struct {
    const char* Text;
    bool Length, FontName;
  } cases[] = {
      {"12px", true, true},        {"1.5", true, true},           {"110%", true, true},
      {"0.8em", true, true},       {"11pt", true, true},          {"12", true, true},
      {"", false, false},          {"px", false, true},           {".5", false, true},
      {"1.", false, true},         {"1.2.3", false, true},        {"12 px", false, true},
      {"12px}", false, false},     {"12px;color:red", false, false},
      {"Arial", false, true},      {"DejaVu Sans", false, true},  {"Arial;}", false, false},
      {"</style><script>", false, false}, {"a\\b", false, false}, {"x\"y", false, false},
      {"line\nbreak", false, false}, {"{", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidCssLength(c.Text), c.Length) << c.Text;
    EXPECT_EQ(IsValidCssFontName(c.Text), c.FontName) << c.Text;
  }
}

// Follows the values from the file through LoadSettings and ApplySettings into the list's export
// options, where each must arrive as its declared default.
TEST_F(FormatSettingsTest, HostileHtmlStyleFromASettingsFileIsRefused) {
  const std::string file = dir_.file("evil.qbs");
  ASSERT_TRUE(SafeWriteFile(file,
                            "[export_html]\r\nfontsize=12px}</style><script>alert(1)</script>\r\n"
                            "linespacing=1;background:url(x)\r\nfontname=Arial;}</style><script>\r\n",
                            true));
  TSettingsContainerSprModel SC;
  Pages p(test::En());
  TFileListModel list;
  TApplySettings apply(SC, p.so, list);
  ASSERT_TRUE(p.so.LoadSettings(file, false));
  apply.ApplySettings();
  EXPECT_EQ(list.Options().ExportFormatInfo.HTMLFontSize, "12px");
  // The default 1.5 shows that a bad value is replaced as a whole: cutting the text at the
  // semicolon would have left 1.
  EXPECT_EQ(list.Options().ExportFormatInfo.HTMLLineSpacing, "1.5");
  EXPECT_EQ(list.Options().ExportFormatInfo.HTMLFontName, "Arial");
  // Valid values pass unchanged.
  p.so.SetCustomValue(fsHTMLFontSize, "14pt");
  // No OnCustomControlChange handler is set in this test, so the change is passed on by hand. The
  // window test below connects the two.
  apply.SPSettingsCustomInputChange(fsHTMLFontSize, "14pt", 0);
  EXPECT_EQ(list.Options().ExportFormatInfo.HTMLFontSize, "14pt");
  std::string html;
  list.MutableOptions().ExportColumns = {{flvColName, 0}};
  ASSERT_TRUE(ExportHTML(list, html));
  // The list holds no items, so no file name can bring a script tag into the page.
  EXPECT_EQ(html.find("<script"), std::string::npos);
}

// The pages in the real settings window, driven by keys: a typed number
// reaches the list as a loaded one would, and the second column sits on
// the row of its partner without leaving the page. Set QB_APP_SCREENSHOTS
// to a folder to keep a picture of each page in English, German and Arabic.
class FormatPagesWindow : public test::GuiTest {
 protected:
  // Runs before each test rather than once, because the test below ends with the window switched
  // to Arabic.
  void SetUp() override {
    InstallProgramTexts();
    LoadLanguage(kLangEN);
  }
};

TEST_F(FormatPagesWindow, TypedValuesReachTheListAndColumnsStayOnThePage) {
  Pages p(test::En());
  TSettingsContainerSprModel SC;
  TFileListModel list;
  TApplySettings apply(SC, p.so, list);
  // The handler captures apply by reference. As apply is declared before the window, it is
  // destroyed after it and stays valid for any change the window reports.
  p.so.OnCustomControlChange = [&](std::int32_t id, const std::string& t, std::int32_t v) {
    apply.SPSettingsCustomInputChange(id, t, v);
  };
  TSOWindow window(p.so);
  // The containment check below depends on this size: a smaller window leaves less room for the
  // second column.
  window.resize(760, 560);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::BudgetMs(10)));

  window.pc()->setCurrentWidget(window.Page(kFormatPageImage));
  // Edit boxes are found by object name, "ed" followed by the control ID, so the image font size
  // with ID 43 is "ed43".
  auto* size = window.findChild<QLineEdit*>(QStringLiteral("ed%1").arg(fsImageFontSize));
  ASSERT_NE(size, nullptr);
  // Selecting the old text lets the first key replace it. Otherwise the digits would be added to
  // the default 11.
  size->selectAll();
  QTest::keyClicks(size, "12.5");
  // The option is a whole number, and 12.5 must arrive as 12, not 13.
  EXPECT_EQ(list.Options().ExportFormatInfo.ImageFontSize, 12);
  auto* margin = window.findChild<QLineEdit*>(QStringLiteral("ed%1").arg(fsImageMarginLeft));
  ASSERT_NE(margin, nullptr);
  margin->selectAll();
  QTest::keyClicks(margin, "99999");
  // A margin above the limit is cut to the limit instead of being refused or replaced by the
  // default.
  EXPECT_EQ(list.Options().ExportFormatInfo.ImageMarginLeft, kMaxImageMargin);

  const char* shots = std::getenv("QB_APP_SCREENSHOTS");
  for (std::int32_t language : {kLangEN, kLangDE, kLangAR}) {
    window.SetLanguage(language);
    for (std::int32_t page = 0; page < kFormatPageCount; ++page) {
      QWidget* w = window.Page(page);
      ASSERT_NE(w, nullptr);
      // The page is brought to the front and pending events are handled before measuring, so that
      // the positions reflect the new language's captions and not the layout before the switch.
      window.pc()->setCurrentWidget(w);
      QCoreApplication::processEvents();
      for (std::int32_t id = 0; id < kFormatSettingsControlCount; ++id) {
        const TSettingsObjCustomControl* c = p.so.CustomControl(id);
        auto* control = qobject_cast<QWidget*>(c->Control);
        if (c->Tab != page || !control) continue;
        // A control may sit inside nested widgets, so its position is mapped to the page before it
        // is compared with the page's area.
        const QRect r(control->mapTo(w, QPoint(0, 0)), control->size());
        EXPECT_TRUE(w->rect().contains(r)) << "control " << id << " leaves page " << page;
        if (!c->Beside) continue;
        const auto* partner = qobject_cast<QWidget*>(p.so.CustomControl(id - 1)->Control);
        ASSERT_NE(partner, nullptr);
        // Only the vertical positions are compared, so the check also holds when a right-to-left
        // language such as Arabic swaps the sides.
        EXPECT_EQ(control->mapTo(w, QPoint(0, 0)).y(), partner->mapTo(w, QPoint(0, 0)).y())
            << "control " << id << " is not beside " << id - 1;
      }
      // Without the environment variable the pointer is null and no pictures are written; the
      // checks above run either way.
      if (shots)
        w->grab().save(QDir(shots).filePath(
            QStringLiteral("format_page%1_lang%2.png").arg(page).arg(language)));
    }
  }
}

}  // namespace
}  // namespace qb

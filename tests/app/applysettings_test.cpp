// The options reach the file list by two routes: one change at a time (the
// panel's and the settings window's change handlers) and all at once after a
// settings file was loaded. Both must leave the list in the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/applysettings.h"
#include "app/formatsettings.h"
#include "app/settingstree.h"
#include "app/storageformats.h"
#include "core/basic.h"
#include "core/safewrite.h"
#include "filelist/filelistmodel.h"
#include "filelist/reading/filelistreading.h"
#include "filelist/filelistremoval.h"
#include "filelist/export/textexport.h"
#include "framework/settings_container_spr.h"
#include "framework/settings_declarer.h"
#include "framework/settings_object.h"
#include "tests/support/filelist_access.h"
#include "tests/support/locales.h"
#include "tests/support/reading_port.h"
#include "tests/support/test_support.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

bool Write(const std::string& path, std::string_view bytes) { return SafeWriteFile(path, bytes, true); }

// Everything of the list that the options decide, as text, so that a
// difference names its field.
std::string Dump(const TFileListModel& l) {
  const TFileListViewExportFormatInfo& e = l.Options().ExportFormatInfo;
  std::ostringstream o;
#define F(x) o << #x "=" << e.x << "\n"
  F(NameWithPath); F(NameWithExtension); F(NameLinkHTML); F(NameLinkSpreadsheet);
  F(DateModifiedFormat); F(DateCreatedFormat); F(DateAccessedFormat); F(DateFormat2);
  F(SizeUnit); F(SizeDecimalPlaces); F(SizeShowUnit); F(SizeThousandSeparator); F(PathFormat);
  F(PathTrailingDelimiter); F(PathWithName); F(PathWithExtension); F(PathFromLevel);
  F(PathMaxLength); F(FolderLevel); F(HiddenYesText); F(HiddenNoText); F(ReadOnlyYesText);
  F(ReadOnlyNoText); F(BOMYesText); F(BOMNoText); F(TextEncodingOption); F(FirstCharsCount);
  F(ImageAspectRatioFormat); F(ImageColorDepthUnit); F(ImageColorDepthFormat); F(ImageResXUnit);
  F(ImageResXFormat); F(ImageResYUnit); F(ImageResYFormat); F(AudioSampleRateUnit);
  F(AudioBitRateUnit); F(AudioTrackNumberOnly); F(AudioDurationMilliseconds);
  F(VideoAspectRatioFormat); F(VideoDurationMilliseconds); F(VideoBitRateUnit);
  F(CombinedAspectRatioFormat); F(CombinedDurationMilliseconds); F(OverallHeading);
  F(OverallHeadingText); F(ColumnHeaders); F(InfoNumber); F(InfoSize); F(InfoDuration);
  F(InfoLineCount); F(InfoCharCount); F(InfoWordCount); F(TextStyleFontName); F(GroupHeaders);
  F(GroupColumnHeaders); F(GroupFileInfos); F(TextPaddingChar); F(TextHorizontalSeparator);
  F(TextVerticalSeparator); F(TextHorizontalLines); F(CSVFieldSeparator); F(CSVQuoteChar);
  F(CSVQuoteOnlyIfNecessary); F(SpreadsheetFixedHeader); F(HTMLFormattingLevel);
  F(HTMLFontName); F(HTMLFontSize); F(HTMLFontColor); F(HTMLLineSpacing);
  F(HTMLBackgroundColor); F(ImageTextStyle); F(ImageFontName); F(ImageFontSize);
  F(ImageFontColor); F(ImageLineSpacing); F(ImageBackgroundColor); F(ImageMarginTop);
  F(ImageMarginRight); F(ImageMarginLeft); F(ImageMarginBottom); F(PrintTextStyle);
  F(PrintFontName); F(PrintFontSize); F(PrintFontColor); F(PrintLineSpacing);
  F(PrintMarginTop); F(PrintMarginRight); F(PrintMarginLeft); F(PrintMarginBottom);
#undef F
  // The index is the column type, the same one the tests use in Columns[flvColDateModified], so a
  // difference in caption or alignment names its column by number.
  for (std::size_t t = 0; t < e.Columns.size(); ++t)
    o << "Columns[" << t << "]=" << e.Columns[t].Caption << "|" << e.Columns[t].Alignment << "\n";
  // MarginsFromAFileEqualTypedMargins cuts the dump at this text to compare the export options
  // alone. What depends on the active column tabs therefore belongs after it, and the export
  // options before it.
  o << "ExportColumns=";
  for (const auto& c : l.Options().ExportColumns) o << c.ColumnType << ",";
  o << "\nGroupingOn=" << l.Options().GroupingOn << "\nGroupingColumns=";
  for (auto c : l.Options().GroupingColumns) o << c << ",";
  // The reading flags follow one another without separators, so their position tells the kind:
  // audio, video, image, text, document, attributes, checksums, volume. With audio alone switched
  // on the line is "ReadOut=10000000". A new flag in the middle would shift the meaning of those
  // after it.
  o << "\nGroupOrder=" << l.Options().GroupOrder << "\nAutoSort=" << l.Options().AutoSortColumn
    << "/" << l.Options().AutoSortOrder << "\nReadOut=" << l.ReadOut(flvReadAudio)
    << l.ReadOut(flvReadVideo) << l.ReadOut(flvReadImage) << l.ReadOut(flvReadText)
    << l.ReadOut(flvReadDocument) << l.ReadOut(flvReadAttributes)
    << l.ReadOut(flvReadCheckSums) << l.ReadOut(flvReadVolume)
    << "\nAdd=" << l.Options().AddFiles << l.Options().AddFolders << "\n";
  return o.str();
}

// The lines of b that differ from a, for readable failures.
std::string Diff(const std::string& a, const std::string& b) {
  // Lines are paired by position and never realigned. That suits two dumps, which list the same
  // fields in the same order: "SizeUnit=1" against "SizeUnit=2" gives "- SizeUnit=1" and "+
  // SizeUnit=2". Equal texts give an empty result, which is what the tests compare with.
  std::istringstream ia(a), ib(b);
  std::string la, lb, out;
  while (true) {
    // Both streams are read before the end is tested, so that they stay in step when one text is
    // longer.
    const bool ga = static_cast<bool>(std::getline(ia, la));
    const bool gb = static_cast<bool>(std::getline(ib, lb));
    if (!ga && !gb) break;
    // The second condition catches a surplus line that is empty: it equals the empty string left
    // by the exhausted stream, so comparing the texts would not show it.
    if (la != lb || ga != gb) out += "- " + la + "\n+ " + lb + "\n";
  }
  return out;
}

// The parts of the window the copy touches, headless: the panel's model,
// the settings object with the format pages, the list and the include boxes.
struct Window {
  TSettingsContainerSprModel SC;
  TSettingsObj so;
  TFileListModel list;
  // The hooks read these two at each call. A test that flips one must then call
  // RefreshFileFolderOption or ApplySettings before the list follows.
  bool includeFiles = true, includeFolders = false;
  // Raised by the hooks below. The constructor's own ApplySettings may already have counted, so
  // tests compare with a value noted beforehand instead of with zero.
  int previews = 0, repaints = 0;
  // Declared last and so destroyed first, while the container, the settings object and the list it
  // was built on still exist. Its end can still touch the list, as it hands back the reading port.
  std::unique_ptr<TApplySettings> apply;

  Window() {
    // The tests look at the list straight after a call and wait for nothing, so the list is told
    // to do without threads.
    list.MutableOptions().UseThreads = false;
    // The panel's controls must be declared before they can be reset, and the container has its
    // defaults before it is registered with the settings object and copied to the list.
    DeclareSettingsTree(SC);
    SC.MarkControlsBuilt();
    SC.ResetToDefaults();
    TSettingsDeclarer d(so);
    DeclareFormatSettingsPages(d, test::En(), "DejaVu Sans Mono", 10);
    so.SetProgFileExtSettings("qbs");
    so.RegisterSettingsContainer(&SC);
    TApplySettingsHooks h;
    // The hooks hold this Window's address, so a Window has to stay where it was built; moving it
    // would leave them pointing at the old place.
    h.CreatePreview = [this] { ++previews; };
    h.RepaintList = [this] { ++repaints; };
    h.IncludeFiles = [this] { return includeFiles; };
    h.IncludeFolders = [this] { return includeFolders; };
    apply = std::make_unique<TApplySettings>(SC, so, list, h);
    // After this a ControlChange on the container reaches the list by itself, which is the
    // one-at-a-time route. The full copy that follows brings the list to the defaults, the state
    // the baseline dump records.
    apply->ConnectContainer();
    apply->ApplySettings();
  }

  // The radio button of a panel group that stands for a value.
  std::int32_t Button(std::int32_t group, std::int32_t value) const {
    // A panel's radio change is reported on the button and not on its group, so tests need the
    // button's ID: Button(18, 3) is the child of group 18 whose ValueIndex is 3.
    for (std::int32_t b : SC.Control(group).Children)
      if (SC.Control(b).ValueIndex == value) return b;
    // The failure is recorded without stopping the test, and the caller goes on with -1 as the ID.
    ADD_FAILURE() << "no button " << value << " in group " << group;
    return -1;
  }
  // What the settings window does when the user changes a custom control.
  void CustomChange(std::int32_t id, const std::string& text) {
    TSettingsObjCustomControl* c = so.CustomControl(id);
    // In a helper this leaves only the helper, not the test; it also needs the helper to return
    // void.
    ASSERT_NE(c, nullptr);
    // The control itself is updated before the change is announced, because SaveSettings later
    // writes what the settings object holds. The text is kept as typed; only the conversion below
    // uses the trimmed one.
    c->ValueText = text;
    const std::string t = Trim(text);
    // Text that is no integer yields the control's default number: for "12.5" ValueInt becomes
    // DefaultInt, not 12. The handler therefore gets the raw text too and can find the 12 there.
    c->ValueInt = IsIntegerText(t) ? StrToIntDef(t, c->DefaultInt) : c->DefaultInt;
    apply->SPSettingsCustomInputChange(id, text, c->ValueInt);
  }
};

class ApplySettingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Done once for the suite, and again for the suite derived from this class. Expected texts
    // such as "3 Files" rely on the language loaded here.
    InstallProgramTexts();
    LoadLanguage(0);
  }
  // The test framework builds a new fixture object for each test, so each has its own folder and
  // no profile is left over for the next.
  TempDir dir_;
  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
};

// One user action; Tab activates a column tab first in both routes.
struct Change {
  const char* Name;
  std::int32_t Tab;  // 0: no tab to activate
  std::function<void(Window&)> Do;
};

// Route A makes one change in a fresh window, then saves it. Route B loads that file into another
// fresh window and copies everything at once. Since only the file links the two, an option that is
// not saved, not loaded or converted differently shows up as a differing line.
TEST_F(ApplySettingsTest, BothRoutesGiveTheSameList) {
  // The text is captured as a pointer. The callers pass string literals, which outlive the vector
  // of changes.
  const auto sc = [](std::int32_t id, const char* text, std::int32_t n = 0) {
    return [=](Window& w) { w.SC.ControlChange(id, text, n); };
  };
  // The button is looked up when the change runs, since its ID comes from the window the change is
  // applied to.
  const auto radio = [](std::int32_t group, std::int32_t value) {
    return [=](Window& w) { w.SC.ControlChange(w.Button(group, value), "1"); };
  };
  const auto custom = [](std::int32_t id, const char* text) {
    return [=](Window& w) { w.CustomChange(id, text); };
  };
  // An entry has to alter the dump, or the baseline check below fails. "artist tab" has nothing to
  // do of its own because activating tab 23 is already the change.
  const std::vector<Change> changes = {
      {"check", 1, sc(1, "1")},
      {"size unit", 4, sc(11, "", sizeTypeKB)},
      {"number box", 4, sc(14, "", 1)},
      {"path format radio", 5, radio(18, 3)},
      {"level box", 5, sc(23, "", -2)},
      {"numeric edit", 5, sc(25, "40")},
      {"date format", 9, sc(35, "yyyy-mm-dd")},
      {"folder radio", 13, radio(44, 2)},
      {"folder level", 13, sc(47, "", 3)},
      {"aspect ratio box", 38, sc(104, "ratio", 2)},
      {"colour depth box", 46, sc(130, "colors", 1)},
      {"resolution box", 47, sc(134, "dpc", 2)},
      {"yes text", 63, sc(169, "ja")},
      {"non-integer edit", 57, sc(160, "12.5")},
      {"no-number edit", 57, sc(160, "many")},
      {"column header", 68, sc(181, "Hash")},
      {"alignment", 68, sc(182, "", 2)},
      {"overall heading", 0, sc(285, "1")},
      {"overall heading text", 0, sc(286, "Liste")},
      {"grouping", 0, sc(296, "1")},
      {"grouping column", 0, sc(298, "image_width", 17)},
      {"group order", 0, sc(300, "down", 1)},
      {"auto sort", 0, sc(210, "1")},
      {"auto sort column and order",
       0,
       [](Window& w) {
         w.SC.ControlChange(210, "1");
         w.SC.ControlChange(211, "size", 3);
         w.SC.ControlChange(212, "down", 1);
       }},
      {"column order",
       0,
       [](Window& w) {
         TIntArray order = w.SC.Control(kColumnOrderListID).ValueList;
         // Moves the last entry to the front and keeps the others in order: {1, 2, 3, 4} becomes
         // {4, 1, 2, 3}. The list must not be empty, as end() - 1 is taken.
         std::rotate(order.begin(), order.end() - 1, order.end());  // Path first
         w.SC.OrderRearranged(kColumnOrderListID, order);
       }},
      {"artist tab", 23, [](Window&) {}},
      {"text", 0, custom(fsTextPaddingChar, ".")},
      {"page check box", 0, custom(fsTextHorizontalLines, "0")},
      {"html radio group", 0, custom(fsHTMLFormattingLevel, "1")},
      {"font name", 0, custom(fsHTMLFontName, "Liberation Sans")},
      {"css size", 0, custom(fsHTMLFontSize, "14pt")},
      {"colour", 0, custom(fsHTMLFontColor, "#112233")},
      {"csv separator", 0, custom(fsCSVFieldSeparator, "%tab%")},
      {"spreadsheet header", 0, custom(fsSpreadsheetFixedHeader, "0")},
      {"image font size 12.5", 0, custom(fsImageFontSize, "12.5")},
      {"image font size no number",
       0,
       [](Window& w) {
         // A size without a number may leave the list as it was, so the line spacing is changed
         // along with it to give the baseline check a difference.
         w.CustomChange(fsImageFontSize, "huge");
         w.CustomChange(fsImageLineSpacing, "3");
       }},
      {"image margin", 0, custom(fsImageMarginTop, "7")},
      {"print spacing comma", 0, custom(fsPrintLineSpacing, "0,5")},
      {"print margin point", 0, custom(fsPrintMarginLeft, "1.5")},
      {"print font size", 0, custom(fsPrintFontSize, "9")},
  };
  // The temporary window lives until the end of the full expression, so Dump still reads a living
  // list.
  const std::string baseline = Dump(Window().list);
  for (const Change& c : changes) {
    SCOPED_TRACE(c.Name);
    Window a;
    // The tab comes first because edits in an inactive tab do not reach the list until it is
    // activated.
    if (c.Tab > 0) a.SC.TabCheckBoxClick(c.Tab, true);
    c.Do(a);
    const std::string routeA = Dump(a.list);
    // Without this, a change that both routes ignored would count as agreement.
    EXPECT_NE(Diff(baseline, routeA), "") << "the change did not reach the list";
    const std::string file = Path("profile.qbs");
    ASSERT_TRUE(a.so.SaveSettings(2, file, false));

    Window b;
    ASSERT_TRUE(b.so.LoadSettings(file, false));
    b.apply->ApplySettings();
    EXPECT_EQ(Diff(routeA, Dump(b.list)), "");
  }
}

// A user change of a panel option away from its current value, as its
// control reports it; false for options without a value.
bool ChangeAway(Window& w, std::int32_t id) {
  // c refers into the container, so the branches work out the new value from it first and return
  // right after ControlChange, without reading c or the items again.
  const TSettingsContainerControl& c = w.SC.Control(id);
  switch (c.ControlType) {
    case sccCheckBox: w.SC.ControlChange(id, c.ValueInt == 1 ? "0" : "1"); return true;
    case sccEdit: case sccEditNoCaption: case sccEditRow:
      // A digit keeps a numeric edit numeric: "40" becomes "407" and an empty text "7".
      w.SC.ControlChange(id, c.ValueText + "7");
      return true;
    case sccNumberComboBox: case sccNumberComboBoxNoLabel: {
      // ValueList[1] serves as the upper limit, so the list needs at least two entries. With a
      // limit of 3, the value 2 goes up to 3 and 3 goes down to 2, which stays in range and always
      // differs.
      const std::int32_t v = c.ValueInt < c.ValueList[1] ? c.ValueInt + 1 : c.ValueInt - 1;
      w.SC.ControlChange(id, "", v);
      return true;
    }
    // Goes round the three alignments, 2 back to 0.
    case sccAlignment: w.SC.ControlChange(id, "", (c.ValueInt + 1) % 3); return true;
    // Goes round the six units in steps of two: 0 becomes 2 and 5 becomes 1. The step is no
    // multiple of six, so the result differs from the old value.
    case sccSizeType: w.SC.ControlChange(id, "", (c.ValueInt + 2) % 6); return true;
    case sccIDComboBox: case sccIDComboBoxNoLabel: case sccComboBox: {
      // The first item other than the current one is taken. If there is none, as in a box with a
      // single item, nothing is changed and the caller skips the option.
      for (const auto& item : w.SC.Items(id))
        if (item.StrId != c.ValueText) {
          w.SC.ControlChange(id, item.StrId, item.IntId);
          return true;
        }
      return false;
    }
    case sccRadioGroup: {
      // The group's ValueInt holds the ValueIndex of the chosen button; the change goes to the
      // first button with another one.
      for (std::int32_t b : c.Children)
        if (w.SC.Control(b).ValueIndex != c.ValueInt) {
          w.SC.ControlChange(b, "1");
          return true;
        }
      return false;
    }
    default: return false;
  }
}

TEST_F(ApplySettingsTest, EveryOptionAgreesOnBothRoutes) {
  const std::string file = Path("each.qbs");
  std::int32_t checked = 0;
  // Only asked which IDs exist and which have a key to be saved under. The changes are made in a
  // new window per option, so none of them carries over to the next.
  Window probe;
  for (std::int32_t id = 0; id < probe.SC.ControlCount(); ++id) {
    if (!probe.SC.IsControlID(id) || probe.SC.Control(id).INIKey.empty()) continue;
    SCOPED_TRACE("panel option " + std::to_string(id));
    Window a;
    const std::int32_t tab = a.SC.Control(id).Tab;
    // Tabs of the label type are not switched on; the others must be, or the option's change would
    // stay in the container.
    if (a.SC.Tab(tab).TabType != scTabTypeLabel) a.SC.TabCheckBoxClick(tab, true);
    // Grouping and sorting options show only with their switch on.
    if (id >= 297 && id <= 300) a.SC.ControlChange(296, "1");
    if (id == 211 || id == 212) a.SC.ControlChange(210, "1");
    if (!ChangeAway(a, id)) continue;
    ++checked;
    ASSERT_TRUE(a.so.SaveSettings(2, file, false));
    Window b;
    ASSERT_TRUE(b.so.LoadSettings(file, false));
    b.apply->ApplySettings();
    EXPECT_EQ(Diff(Dump(a.list), Dump(b.list)), "");
  }
  // Options can drop out by the filter above or by ChangeAway returning false. The lower limit
  // keeps the loop from passing after having compared next to nothing.
  EXPECT_GT(checked, 150);
  for (const TSettingsObjCustomControl& c : probe.so.CustomControls()) {
    if (!c.Save) continue;
    // The ID is the control's position in the array, found from its address: the third control
    // gives 2. This needs c to be a reference into that array; a copy would give a meaningless
    // number.
    const std::int32_t id = static_cast<std::int32_t>(&c - probe.so.CustomControls().data());
    SCOPED_TRACE("page control " + std::to_string(id));
    Window a;
    // "9" serves the controls not singled out below, which need a text that fits their type. A
    // check box gets the opposite of its default: "1" becomes "0".
    std::string v = "9";
    if (c.ControlType == ctCheckBox) v = c.DefaultText == "1" ? "0" : "1";
    if (c.ControlType == ctColorEditTextBeside) v = "#102030";
    if (c.ControlType == ctCodePageComboBoxTextBeside) v = "win1250";
    if (c.ControlType == ctRadioGroup) v = "0";
    a.CustomChange(id, v);
    ASSERT_TRUE(a.so.SaveSettings(2, file, false));
    Window b;
    ASSERT_TRUE(b.so.LoadSettings(file, false));
    b.apply->ApplySettings();
    EXPECT_EQ(Diff(Dump(a.list), Dump(b.list)), "");
  }
}

TEST_F(ApplySettingsTest, NonIntegerNumbersConvertAlikeOnBothRoutes) {
  Window a;
  a.CustomChange(fsImageFontSize, "12.5");
  // The number is cut to its whole part. CustomChange hands over the default as ValueInt here, so
  // the 12 can only come from the text.
  EXPECT_EQ(a.list.Options().ExportFormatInfo.ImageFontSize, 12);
  fs::create_directories(dir_.path());
  // Written by hand, so that loading meets the same "12.5" without SaveSettings having had a
  // chance to convert it.
  ASSERT_TRUE(Write(Path("p.qbs"), "[export_image]\r\nfontsize=12.5\r\n"));
  Window b;
  ASSERT_TRUE(b.so.LoadSettings(Path("p.qbs"), false));
  b.apply->ApplySettings();
  EXPECT_EQ(b.list.Options().ExportFormatInfo.ImageFontSize, 12);
}

TEST_F(ApplySettingsTest, ActivatingArtistReadsAudioUntilTheLastAudioTabGoes) {
  Window w;
  const int before = w.previews;
  EXPECT_FALSE(w.list.ReadOut(flvReadAudio));
  w.SC.TabCheckBoxClick(23, true);
  // Artist lands before Path because Path is last in the default column order; Name, Ext, Size and
  // Path are the columns active from the start.
  const TFileListViewColumnTypeIndexRecArr expected = {
      {flvColName, 0}, {flvColExt, 0}, {flvColSize, 0}, {flvColAudioArtist, 0}, {flvColPath, 0}};
  EXPECT_EQ(w.list.Options().ExportColumns, expected);
  EXPECT_TRUE(w.list.IsColumnVisible(flvColAudioArtist));
  EXPECT_TRUE(w.list.ReadOut(flvReadAudio));
  EXPECT_GT(w.previews, before);
  // A second audio column is switched on before the first goes, so reading audio must last until
  // tab 24 is off too.
  w.SC.TabCheckBoxClick(24, true);
  w.SC.TabCheckBoxClick(23, false);
  EXPECT_TRUE(w.list.ReadOut(flvReadAudio));
  w.SC.TabCheckBoxClick(24, false);
  EXPECT_FALSE(w.list.ReadOut(flvReadAudio));
  // The combined duration needs audio and video.
  w.SC.TabCheckBoxClick(80, true);
  EXPECT_TRUE(w.list.ReadOut(flvReadAudio));
  EXPECT_TRUE(w.list.ReadOut(flvReadVideo));
  // A whole section at once.
  w.SC.TabCheckBoxClick(80, false);
  w.SC.SetSectionTabsActive(67, true);
  EXPECT_TRUE(w.list.ReadOut(flvReadCheckSums));
  // The four default columns and eight from the section; the audio tabs and the combined duration
  // are off again by now.
  EXPECT_EQ(w.list.Options().ExportColumns.size(), 12u);
}

TEST_F(ApplySettingsTest, GroupingColumnKeepsItsReadingAgainstTheColumnRecount) {
  Window w;
  TFileListReadingOut reading(w.list, [] {});
  // Called after the reading object exists, since the guard stands in front of the port it finds
  // in the list.
  w.apply->GuardReadOutHook();
  w.SC.ControlChange(297, "image_width", 18);
  w.SC.ControlChange(296, "1");
  EXPECT_EQ(w.list.Options().GroupingColumns, (TFileListViewColumnTypeArr{flvColImageWidth}));
  EXPECT_TRUE(w.list.ReadOut(flvReadImage));
  // The list recounts from its visible columns only (a columns dialog, a
  // layout load); the grouping column is none of them.
  w.list.ApplyColumnLayout(false, true, test::FileListModelAccess::GetColumnLayout(w.list));
  // Image width is only a grouping column here, so a recount of the visible columns alone would
  // have switched image reading off.
  EXPECT_TRUE(w.list.ReadOut(flvReadImage));
  w.SC.ControlChange(296, "0");
  EXPECT_FALSE(w.list.ReadOut(flvReadImage));
}

// The guard stands in front of the reading port: every step the list asks
// for reaches the port behind it exactly once (a second guard call puts no
// guard in front of itself), and when the settings object goes the list
// has that port back. Without a port behind it the end of adding still
// announces the new entries.
TEST_F(ApplySettingsTest, ReadingGuardPassesEveryStepOnAndGivesThePortBack) {
  Window w;
  test::CountingReadingPort inner(w.list);
  w.apply->GuardReadOutHook();
  w.apply->GuardReadOutHook();
  ASSERT_NE(w.list.ReadingPort(), &inner);
  ASSERT_NE(w.list.ReadingPort(), nullptr);
  int announced = 0;
  w.list.SetOnAddingDone([&](const TIntArray&) { ++announced; });
  w.list.FinishAdding();
  w.list.ApplyColumnLayout(false, true, test::FileListModelAccess::GetColumnLayout(w.list));
  w.list.SetReadOut(flvReadCheckSums, true);
  test::FileListModelAccess::SetVisibleColumnTypes(w.list, {flvColName, flvColCheckSumMD5});
  w.list.ReorderEntries({});
  RemoveAll(w.list);
  // The exact count matters: 0 would mean that the guard swallowed the step, 2 that it was passed
  // on twice.
  EXPECT_EQ(inner.moved, 1);
  EXPECT_EQ(inner.afterAdding, 1);
  EXPECT_EQ(inner.columnUpdates, 1);
  EXPECT_EQ(inner.checkSumPasses, 1);
  EXPECT_EQ(inner.afterDeletion, 1);
  EXPECT_EQ(inner.switchedOn, 1);
  EXPECT_EQ(announced, 0);  // the port's to announce
  w.apply.reset();
  EXPECT_EQ(w.list.ReadingPort(), &inner);

  Window bare;
  bare.apply->GuardReadOutHook();
  ASSERT_NE(bare.list.ReadingPort(), nullptr);
  bare.list.SetOnAddingDone([&](const TIntArray&) { ++announced; });
  bare.list.FinishAdding();
  // The counter was still 0 after the first window, so this single announcement comes from the
  // list without a port.
  EXPECT_EQ(announced, 1);
  // These steps have nothing behind the guard to count them; they only have to run through.
  bare.list.ApplyColumnLayout(false, true, test::FileListModelAccess::GetColumnLayout(bare.list));
  bare.list.ReorderEntries({});
  RemoveAll(bare.list);
  bare.apply.reset();
  EXPECT_EQ(bare.list.ReadingPort(), nullptr);
}

TEST_F(ApplySettingsTest, PreviewFontFollowsOnlyTheSelectedFormatsPage) {
  Window w;
  // The hook captures this by reference, so assigning to it is how the test selects another
  // format.
  std::int32_t format = sfTXT;
  std::vector<std::string> fonts;
  w.apply->Hooks.StorageFormat = [&] { return format; };
  w.apply->Hooks.SetPreviewFont = [&](const std::string& name, std::int32_t size) {
    fonts.push_back(name + "/" + std::to_string(size));
  };
  const int before = w.previews;
  w.CustomChange(fsCSVPreviewFontName, "Liberation Mono");
  EXPECT_TRUE(fonts.empty()) << "CSV page while TXT is selected";
  w.CustomChange(fsTextPreviewFontSize, "14");
  format = sfDIF;
  w.CustomChange(fsTextPreviewFontName, "Liberation Mono");
  format = sfCSV;
  w.CustomChange(fsCSVPreviewFontSize, "9");
  // The first entry joins the new size to the default name. The second shows that DIF follows the
  // text page and keeps size 14. The third uses the CSV name set while TXT was selected: it was
  // stored then, though not shown.
  EXPECT_EQ(fonts, (std::vector<std::string>{"DejaVu Sans Mono/14", "Liberation Mono/14",
                                             "Liberation Mono/9"}));
  // All four changes ask for a preview, even the first, which set no font.
  EXPECT_EQ(w.previews, before + 4);
}

TEST_F(ApplySettingsTest, FolderColumnLevel) {
  Window w;
  w.SC.TabCheckBoxClick(13, true);
  w.SC.ControlChange(47, "", 4);
  EXPECT_EQ(w.list.Options().ExportFormatInfo.FolderLevel, -1) << "direct folder is the default";
  // Choosing option 2 brings in the 4 typed earlier, so the box keeps its value while it does not
  // count.
  w.SC.ControlChange(w.Button(44, 2), "1");
  EXPECT_EQ(w.list.Options().ExportFormatInfo.FolderLevel, 4);
  w.SC.ControlChange(47, "", -2);
  EXPECT_EQ(w.list.Options().ExportFormatInfo.FolderLevel, -2);
  w.SC.ControlChange(w.Button(44, 1), "1");
  EXPECT_EQ(w.list.Options().ExportFormatInfo.FolderLevel, -1);
  w.SC.ControlChange(47, "", 3);
  EXPECT_EQ(w.list.Options().ExportFormatInfo.FolderLevel, -1)
      << "the level counts only with option 2";
}

TEST_F(ApplySettingsTest, PathMovedToTheTopIsExportedFirst) {
  Window w;
  TIntArray order = w.SC.Control(kColumnOrderListID).ValueList;
  // Makes sure that the last entry is the Path tab, so that the rotation below moves Path and not
  // some other column.
  ASSERT_EQ(w.SC.Control(order.back()).ValueIndex, 5);
  std::rotate(order.begin(), order.end() - 1, order.end());
  w.SC.OrderRearranged(kColumnOrderListID, order);
  ASSERT_FALSE(w.list.Options().ExportColumns.empty());
  EXPECT_EQ(w.list.Options().ExportColumns.front().ColumnType, flvColPath);
  EXPECT_EQ(w.list.Options().ExportColumns.size(), 4u);
}

TEST_F(ApplySettingsTest, MarginsFromAFileEqualTypedMargins) {
  // The print margins mix "2,5" and "3.5" because both decimal marks must be read alike; the image
  // margins are whole numbers.
  ASSERT_TRUE(Write(Path("m.qbs"),
                            "[export_image]\r\nmargin_top=1\r\nmargin_left=2\r\nmargin_bottom=3\r\n"
                            "margin_right=4\r\n[export_print]\r\nmargin_top=1\r\nmargin_left=2,5\r\n"
                            "margin_bottom=3.5\r\nmargin_right=4\r\n"));
  Window loaded;
  ASSERT_TRUE(loaded.so.LoadSettings(Path("m.qbs"), false));
  loaded.apply->ApplySettings();
  const auto& e = loaded.list.Options().ExportFormatInfo;
  EXPECT_EQ(e.ImageMarginTop, 1);
  EXPECT_EQ(e.ImageMarginLeft, 2);
  EXPECT_EQ(e.ImageMarginBottom, 3);
  EXPECT_EQ(e.ImageMarginRight, 4);
  EXPECT_FLOAT_EQ(e.PrintMarginTop, 1.0f);
  EXPECT_FLOAT_EQ(e.PrintMarginLeft, 2.5f);
  EXPECT_FLOAT_EQ(e.PrintMarginBottom, 3.5f);
  EXPECT_FLOAT_EQ(e.PrintMarginRight, 4.0f);

  Window typed;
  const std::pair<std::int32_t, const char*> values[] = {
      {fsImageMarginTop, "1"},  {fsImageMarginLeft, "2"},   {fsImageMarginBottom, "3"},
      {fsImageMarginRight, "4"}, {fsPrintMarginTop, "1"},   {fsPrintMarginLeft, "2,5"},
      {fsPrintMarginBottom, "3.5"}, {fsPrintMarginRight, "4"}};
  for (const auto& [id, text] : values) typed.CustomChange(id, text);
  // The file holds no column tabs, so only the export options compare.
  const auto options = [](const TFileListModel& l) {
    const std::string d = Dump(l);
    // Keeps what stands before the marker. Were the marker gone, find would return npos and the
    // whole dumps would be compared.
    return d.substr(0, d.find("ExportColumns="));
  };
  EXPECT_EQ(Diff(options(typed.list), options(loaded.list)), "");
}

TEST_F(ApplySettingsTest, NumbersReachingTheRendererAreClamped) {
  Window w;
  const struct {
    std::int32_t ID;
    const char* Text;
  } hostile[] = {{fsImageFontSize, "100000"}, {fsImageMarginTop, "-50"},
                 {fsImageLineSpacing, "99999"}, {fsPrintFontSize, "0"},
                 {fsPrintMarginLeft, "1e30"},   {fsPrintLineSpacing, "-3"},
                 {fsHTMLFormattingLevel, "7"}};
  // "1e30" is no integer text, so CustomChange passes the default as its number; the limit has to
  // act on the value read from the text.
  for (const auto& h : hostile) w.CustomChange(h.ID, h.Text);
  const auto& e = w.list.Options().ExportFormatInfo;
  EXPECT_EQ(e.ImageFontSize, kMaxFontSize);
  EXPECT_EQ(e.ImageMarginTop, 0);
  EXPECT_EQ(e.ImageLineSpacing, kMaxImageLineSpacing);
  EXPECT_EQ(e.PrintFontSize, kMinFontSize);
  EXPECT_FLOAT_EQ(e.PrintMarginLeft, static_cast<float>(kMaxPrintMargin));
  EXPECT_FLOAT_EQ(e.PrintLineSpacing, 0.0f);
  EXPECT_EQ(e.HTMLFormattingLevel, 2);
}

TEST_F(ApplySettingsTest, EditsOfAnInactiveTabTakeEffectOnActivation) {
  Window w;
  ASSERT_FALSE(w.SC.Tab(9).TabActive);
  w.SC.ControlChange(35, "yyyy");
  w.SC.ControlChange(36, "Geändert");
  // The container already holds the new format and header, but the list does not take them while
  // tab 9 is inactive.
  EXPECT_NE(w.list.Options().ExportFormatInfo.DateModifiedFormat, "yyyy");
  w.SC.TabCheckBoxClick(9, true);
  EXPECT_EQ(w.list.Options().ExportFormatInfo.DateModifiedFormat, "yyyy");
  EXPECT_EQ(w.list.Options().ExportFormatInfo.Columns[flvColDateModified].Caption, "Geändert");
}

TEST_F(ApplySettingsTest, CustomMD5HeaderSurvivesARestart) {
  fs::create_directories(dir_.path() + "/tree");
  ASSERT_TRUE(Write(dir_.path() + "/tree/a.txt", "abc"));
  const std::string file = Path("md5.qbs");
  {
    // The inner block ends this window before the next is made, so the header and the active MD5
    // tab can reach the second one only through the file.
    Window a;
    a.SC.TabCheckBoxClick(68, true);
    a.SC.ControlChange(181, "Prüfsumme");
    ASSERT_TRUE(a.so.SaveSettings(2, file, false));
  }
  Window b;
  ASSERT_TRUE(b.so.LoadSettings(file, false));
  b.apply->ApplySettings();
  EXPECT_EQ(b.list.Options().ExportFormatInfo.Columns[flvColCheckSumMD5].Caption, "Prüfsumme");
  b.list.AddItem(dir_.path() + "/tree/a.txt", true);
  std::string text;
  ASSERT_TRUE(ExportTXT(b.list, text));
  EXPECT_NE(text.find("Prüfsumme"), std::string::npos) << text;
}

TEST_F(ApplySettingsTest, IncludeBoxesAlsoActOnLoads) {
  fs::create_directories(dir_.path() + "/tree/sub");
  ASSERT_TRUE(Write(dir_.path() + "/tree/a.txt", "abc"));
  Window w;
  w.includeFolders = true;
  w.apply->RefreshFileFolderOption();
  EXPECT_TRUE(w.list.Options().AddFolders);
  w.list.AddItem(dir_.path() + "/tree/a.txt", false);
  w.list.AddItem(dir_.path() + "/tree/sub", true);
  ASSERT_EQ(w.list.GetItemCount(), 2);
  // A profile saved with Folders unticked, loaded with its box set quietly.
  w.includeFolders = false;
  // The full copy also removes entries already in the list: the folder "sub" goes and the count
  // falls from 2 to 1.
  w.apply->ApplySettings();
  EXPECT_EQ(w.list.GetItemCount(), 1);
  EXPECT_FALSE(w.list.Options().AddFolders);
  EXPECT_TRUE(w.list.Options().AddFiles);
  w.includeFiles = false;
  w.apply->RefreshFileFolderOption();
  EXPECT_EQ(w.list.GetItemCount(), 0);
  EXPECT_FALSE(w.list.Options().AddFiles);
}

// End to end through the text export: a small tree with known sizes.
class ApplySettingsTxt : public ApplySettingsTest {
 protected:
  void SetUp() override {
    // The sizes give fixed results. 2500000 bytes are 2441.4 KB or 2.384 MB, and 1536 bytes are
    // 1.5 KB. All three files make 2501546 bytes, divided by 1048576 the 2.386 MB of the footers.
    root_ = dir_.path() + "/data/sub";
    fs::create_directories(root_);
    ASSERT_TRUE(Write(root_ + "/small.txt", std::string(10, 'a')));
    ASSERT_TRUE(Write(root_ + "/big.txt", std::string(2500000, 'b')));
    ASSERT_TRUE(Write(root_ + "/mid.csv", std::string(1536, 'c')));
  }
  void Fill(Window& w) {
    // The order here is the order of the expected rows where nothing sorts or groups them. The end
    // of adding is announced once, after the last file.
    for (const char* n : {"small.txt", "big.txt", "mid.csv"}) w.list.AddItem(root_ + "/" + n, false);
    w.list.FinishAdding();
  }
  std::string Txt(const Window& w) {
    std::string text;
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. After a
    // failure the text is compared all the same.
    EXPECT_TRUE(ExportTXT(w.list, text));
    return text;
  }
  std::string root_;
};

TEST_F(ApplySettingsTxt, SizeInKBWithSeparators) {
  Window w;
  w.SC.ControlChange(11, "", sizeTypeKB);
  w.SC.ControlChange(14, "", 1);
  Fill(w);
  // The Path column would show the temporary folder, whose name is not known beforehand.
  w.SC.TabCheckBoxClick(5, false);
  // The 10 bytes round to 0.0 KB. The chosen unit and decimals apply to the column only; the
  // footer still picks its own unit.
  EXPECT_EQ(Txt(w),
            "Name       Format        Size\r\n"
            "-----------------------------\r\n"
            "small.txt  TXT         0.0 KB\r\n"
            "big.txt    TXT     2,441.4 KB\r\n"
            "mid.csv    CSV         1.5 KB\r\n"
            "-----------------------------\r\n"
            "3 Files - 2.386 MB");
}

TEST_F(ApplySettingsTxt, PathFromFolderLevelMinusTwo) {
  Window w;
  for (std::int32_t tab : {1, 2, 4}) w.SC.TabCheckBoxClick(tab, false);
  w.SC.ControlChange(w.Button(18, 3), "1");
  // A negative level counts from the end: -2 keeps the last two folders, "data" and "sub", and
  // drops the temporary folder before them, which makes the expected text fixed.
  w.SC.ControlChange(23, "", -2);
  Fill(w);
  EXPECT_EQ(Txt(w),
            "Path               \r\n"
            "-------------------\r\n"
            "/data/sub/small.txt\r\n"
            "/data/sub/big.txt  \r\n"
            "/data/sub/mid.csv  \r\n"
            "-------------------\r\n"
            "3 Files - 2.386 MB");
}

TEST_F(ApplySettingsTxt, GroupedByTypeWithHeaders) {
  Window w;
  w.SC.TabCheckBoxClick(2, false);
  w.SC.TabCheckBoxClick(5, false);
  w.SC.ControlChange(296, "1");
  Fill(w);
  // The groups are put in order themselves: "Others" comes first although mid.csv was added last.
  // Inside a group the files keep the order of adding. The sum of the second group is 2500010
  // bytes, again 2.384 MB.
  EXPECT_EQ(Txt(w),
            "Others\r\n"
            "-------------------\r\n"
            "Name           Size\r\n"
            "-------------------\r\n"
            "mid.csv    1.500 KB\r\n"
            "-------------------\r\n"
            "1 File - 1.500 KB\r\n"
            "\r\n"
            "Text Files\r\n"
            "-------------------\r\n"
            "Name           Size\r\n"
            "-------------------\r\n"
            "small.txt   10 Byte\r\n"
            "big.txt    2.384 MB\r\n"
            "-------------------\r\n"
            "2 Files - 2.384 MB\r\n"
            "\r\n"
            "-------------------\r\n"
            "3 Files - 2.386 MB");
}

TEST_F(ApplySettingsTxt, AutoSortDescendingBySize) {
  Window w;
  w.SC.TabCheckBoxClick(2, false);
  w.SC.TabCheckBoxClick(5, false);
  // The files are added before sorting is switched on, so the change of 210 has to sort entries
  // already in the list.
  Fill(w);
  w.SC.ControlChange(211, "size", 3);
  w.SC.ControlChange(212, "down", 1);
  w.SC.ControlChange(210, "1");
  EXPECT_EQ(w.list.Options().AutoSortColumn, flvColSize);
  // The order follows the bytes, 2500000, 1536 and 10. Sorting the shown texts downwards would put
  // "10 Byte" before "1.500 KB".
  EXPECT_EQ(Txt(w),
            "Name           Size\r\n"
            "-------------------\r\n"
            "big.txt    2.384 MB\r\n"
            "mid.csv    1.500 KB\r\n"
            "small.txt   10 Byte\r\n"
            "-------------------\r\n"
            "3 Files - 2.386 MB");
}

}  // namespace
}  // namespace qb

// The language pass of the file list against the text table of every language.
#include <gtest/gtest.h>

#include <string>

#include "filelist/filelistlanguage.h"
#include "filelist/filelistmodel.h"
#include "texts/filecategory_names.h"
#include "texts/text_table.h"

namespace qb {
namespace {

std::string Caption(const TFileListModel& list, TFileListViewColumnType t) {
  for (const auto& info : list.ColumnInfos())
    if (info.ColumnType == t && info.CustomIndex == 0) return info.Caption;
  return "<none>";
}

TEST(ListLanguage, EmptyTableChangesNothing) {
  // SprTexts is shared by the whole test program, so its content is kept and put back at the end.
  // The EXPECT checks do not leave the test when they fail, so the last line still runs after a
  // mismatch.
  const std::vector<std::string> saved = SprTexts;
  SprTexts.clear();
  TFileListModel list;
  list.SetColumnCaption(flvColName, "Mine");
  ApplyListLanguage(list);
  EXPECT_EQ(Caption(list, flvColName), "Mine");
  EXPECT_EQ(list.StrRes().StrOK, "OK");
  SprTexts = saved;
}

// A header the user typed for an export column survives language changes;
// the default captions follow them.
TEST(ListLanguage, UserExportCaptionsSurviveASwitch) {
  TFileListModel list;
  // Captures the list by reference and returns a copy of the caption, so each call shows the state
  // after the latest pass.
  auto exported = [&](TFileListViewColumnType t) {
    return list.Options().ExportFormatInfo.Columns[static_cast<std::size_t>(t)].Caption;
  };
  LoadLanguage(kLangEN);
  ApplyListLanguage(list);
  // Typed only after an English pass has filled in the defaults, so the next pass has to tell
  // these two headers from captions it wrote itself.
  list.MutableOptions().ExportFormatInfo.Columns[flvColCheckSumMD5].Caption = "Hash";
  list.MutableOptions().ExportFormatInfo.Columns[flvColSize].Caption = "Bytes";
  // German comes twice, the second time after Arabic and English. Default captions therefore have
  // to follow from a language other than English too, and the typed ones have to outlast four
  // passes.
  for (int language : {kLangDE, kLangAR, kLangEN, kLangDE}) {
    SCOPED_TRACE(language);
    LoadLanguage(language);
    ApplyListLanguage(list);
    EXPECT_EQ(exported(flvColCheckSumMD5), "Hash");
    EXPECT_EQ(exported(flvColSize), "Bytes");
    EXPECT_EQ(exported(flvColName), SprText(235));
    EXPECT_EQ(exported(flvColDate), SprText(111));
  }
  LoadLanguage(kLangEN);
}

TEST(ListLanguage, EveryLanguageAgainstItsTable) {
  std::string english;
  for (int language = 0; language < kLanguageCount; ++language) {
    SCOPED_TRACE(language);
    LoadLanguage(language);
    // A new list for each language, so a caption left over from the language before cannot hide
    // one that the pass missed.
    TFileListModel list;
    list.AddColumnInfo(flvColCustomStr, 2, "Custom", 50, 0, taLeftJustify, flvEditNone,
                       flvFormatDefault, {}, false, false);
    // The order given here fixes the header positions read below: 0 is Name, 1 is Size and 2 is
    // the BOM column.
    list.SetVisibleColumnsByTypes({flvColName, flvColSize, flvColTextBOM});
    ApplyListLanguage(list);
    EXPECT_EQ(Caption(list, flvColName), SprText(235));
    EXPECT_EQ(Caption(list, flvColFileCountDirect), SprText(10) + " " + SprText(367));
    EXPECT_EQ(list.Options().ExportFormatInfo.Columns[flvColSize].Caption, SprText(238));
    EXPECT_EQ(list.HeaderColumns()[1].Caption, SprText(238));
    EXPECT_EQ(list.HeaderColumns()[2].Caption, "BOM");
    // Fixed in every language.
    EXPECT_EQ(Caption(list, flvColTextBOM), "BOM");
    EXPECT_EQ(Caption(list, flvColVideoFPS), "FPS");
    EXPECT_EQ(Caption(list, flvColCheckSumSHA2_512), "SHA512");
    EXPECT_EQ(Caption(list, flvColCheckSumCRC32B), "CRC32B");
    // The application's own captions stay.
    EXPECT_EQ(list.ColumnInfos()[list.FindColumnInfo(flvColCustomStr, 2, false)].Caption, "Custom");
    // Status 5: "Error - File not found" without its first full stop.
    std::string notFound = SprText(155);
    // Only the first full stop goes: "a. b." would become "a b.". A text without one stays as it
    // is.
    if (auto dot = notFound.find('.'); dot != std::string::npos) notFound.erase(dot, 1);
    EXPECT_EQ(list.StatusTexts()[5], SprText(7) + " - " + notFound);
    EXPECT_EQ(list.StatusTexts()[10], SprText(7) + " - " + SprText(152));
    EXPECT_EQ(list.StatusTexts()[0], SprText(232));
    // Texts record: set, emptied and English positions.
    EXPECT_EQ(list.StrRes().StrOK, SprText(188));
    EXPECT_EQ(list.StrRes().StrColumns, SprText(568));
    EXPECT_EQ(list.StrRes().StrSearchFolderHint, "");
    EXPECT_EQ(list.StrRes().StrAllowedFormats, "Allowed Formats");
    EXPECT_EQ(list.StrRes().StrDataMedium, "Data Medium");
    EXPECT_EQ(list.StrRes().StrFileIs, "File is ");
    EXPECT_EQ(list.StrRes().CategoryNamesPlural[3], GetFileCategoryNamePluralSpr(3));
    EXPECT_EQ(list.FileExtensionFilter().ImagesCaption, SprText(576));
    // Categories.
    EXPECT_EQ(ColumnCategoryCaption(flvColCombinedDuration), SprText(234));
    EXPECT_EQ(ColumnCategoryCaption(flvColNone), SprText(234));
    EXPECT_EQ(ColumnCategoryCaption(flvColMax), SprText(234));
    EXPECT_EQ(ColumnCategoryCaption(flvColAudioTitle), SprText(705) + " " + SprText(320));
    EXPECT_EQ(ColumnCategoryCaption(flvColCustomInt), SprText(638));
    EXPECT_EQ(ColumnCategoryCaption(flvColNumbering), SprText(14));

    // The English summary must be stored before the two comparisons below use it, so kLangEN has
    // to come earlier in the numbering than kLangSR and kLangDE.
    const std::string summary = Caption(list, flvColName) + "|" + list.StatusTexts()[5];
    if (language == kLangEN) english = summary;
    if (language == kLangSR) {
      EXPECT_EQ(summary, english);  // no table: English
    }
    if (language == kLangDE) {
      // The checks above read both sides through SprText and would still hold if loading had left
      // the English texts in place. This one shows that the table really changed.
      EXPECT_NE(summary, english);
    }
  }
  LoadLanguage(kLangEN);
}

}  // namespace
}  // namespace qb

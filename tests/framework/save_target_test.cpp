/*
 * Checks how output names and save settings are built, translated, stored and read back. The file
 * name tests cover splitting a path and cleaning up new parts. The model tests follow placeholders
 * through the languages, presets through the storage profiles, and options through an INI section.
 * Most cases sit in tables with a fresh object per row, so no row depends on another. Language
 * numbers 0, 1, 4 and 6 are English, German, Spanish and French.
 */
#include <gtest/gtest.h>

#include "core/docini.h"
#include "framework/filename_creator.h"
#include "framework/save_target.h"
#include "texts/text_table.h"

namespace qb {
namespace {

// The last slash ends the folder and the last dot after it starts the extension, so
// "report.final.txt" gives "report.final" and "txt". In "/x.y/file" the dot belongs to the folder,
// so the extension is empty.
TEST(FileNameCreator, SplitsTheOldPath) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"/home/u/report.final.txt", "/home/u", "report.final", "txt"},
      // A name without a dot keeps its folder.
      {"/home/u/README", "/home/u", "README", ""},
      {"report.txt", "", "report", "txt"},
      {"README", "", "README", ""},
      {"/x.y/file", "/x.y", "file", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    TFileNameCreatorObj f;
    f.SetFileNameOld(c.path);
    EXPECT_EQ(f.FileNameOld(), c.path);
    EXPECT_EQ(f.FolderOld(), c.folder) << c.path;
    EXPECT_EQ(f.NameOld(), c.name) << c.path;
    EXPECT_EQ(f.ExtensionOld(), c.ext) << c.path;
  }
}

TEST(FileNameCreator, NewPartsTrimmedBaseDirWithDelimiterAndClear) {
  TFileNameCreatorObj f;
  f.SetNameNew("  x  ");
  f.SetFolderNew(" /out ");
  f.SetExtensionNew(" png");
  EXPECT_EQ(f.NameNew(), "x");
  EXPECT_EQ(f.FolderNew(), "/out");
  EXPECT_EQ(f.ExtensionNew(), "png");
  // The base folder gets its closing slash only if it lacks one: "/base" and "/base/" both end up
  // as "/base/".
  f.SetKeepSubDirsBaseDir("/base");
  EXPECT_EQ(f.KeepSubDirsBaseDir(), "/base/");
  f.SetKeepSubDirsBaseDir("/base/");
  EXPECT_EQ(f.KeepSubDirsBaseDir(), "/base/");
  f.FileNumber = 7;
  f.KeepSubDirs = true;
  f.ExtensionAlwaysLowerCase = false;
  // Clear sets the file number back to 1, not 0, and the lower-case flag, switched off above, is
  // still off afterwards.
  f.Clear();
  EXPECT_EQ(f.NameNew(), "");
  EXPECT_EQ(f.KeepSubDirsBaseDir(), "");
  EXPECT_EQ(f.FileNumber, 1);
  EXPECT_FALSE(f.KeepSubDirs);
  EXPECT_FALSE(f.ExtensionAlwaysLowerCase);
}

TEST(FileNameCreator, TranslateKeepTextEveryPair) {
  const std::pair<int, const char*> markers[] = {
      {0, "<keep>"}, {1, "<beibehalten>"}, {4, "<preservar>"}, {6, "<conserver>"}};
  // All 16 pairs are tried, including a language to itself. The marker stands twice in the text,
  // so replacing only the first one would fail.
  for (const auto& [from, fromText] : markers)
    for (const auto& [to, toText] : markers)
      EXPECT_EQ(TFileNameCreatorObj::TranslateKeepText(std::string("a ") + fromText + fromText, to),
                std::string("a ") + toText + toText)
          << from << "->" << to;
  // For language 13 the English marker stays as it is. The next two lines show that the brackets
  // and the exact case are needed: "keep" and "<Keep>" pass through untouched.
  EXPECT_EQ(TFileNameCreatorObj::TranslateKeepText("<keep>", 13), "<keep>");
  EXPECT_EQ(TFileNameCreatorObj::TranslateKeepText("keep", 1), "keep");
  EXPECT_EQ(TFileNameCreatorObj::TranslateKeepText("<Keep>", 1), "<Keep>");
}

TEST(SaveTarget, TranslatePlaceholdersAcrossLanguages) {
  struct Case {
    const char* en;
    const char* de;
    const char* es;
    const char* fr;
  };
  const Case cases[] = {
      {"%folder%/new", "%ordner%/neu", "%carpeta%/nuevo", "%dossier%/nouveau"},
      {"%folder%/%yyyy%-%mm%-%dd%", "%ordner%/%jjjj%-%mm%-%tt%", "%carpeta%/%yyyy%-%mm%-%dd%",
       "%dossier%/%yyyy%-%mm%-%dd%"},
      {"%folder1%-%num%", "%ordner1%-%num%", "%carpeta1%-%num%", "%dossier1%-%num%"},
      {"%d%.%yy%", "%t%.%jj%", "%d%.%yy%", "%d%.%yy%"},
      {"<keep>", "<beibehalten>", "<preservar>", "<conserver>"},
      {"plain", "plain", "plain", "plain"},
  };
  for (const Case& c : cases) {
    // Only the target language is passed in, so the source form must be recognised from the text
    // itself. For example, "%t%.%jj%" becomes "%d%.%yy%" for English, and "%num%" is the same in
    // all four.
    const std::pair<int, const char*> forms[] = {{0, c.en}, {1, c.de}, {4, c.es}, {6, c.fr}};
    for (const auto& [from, fromText] : forms)
      for (const auto& [to, toText] : forms)
        EXPECT_EQ(TSaveSettingsContainerModel::TranslatePlaceholders(fromText, to), toText)
            << fromText << " " << from << "->" << to;
  }
  // Older files hold the backslash form; it is read as the slash form.
  EXPECT_EQ(TSaveSettingsContainerModel::TranslatePlaceholders("%ordner%\\neu", 0), "%folder%/new");
  EXPECT_EQ(TSaveSettingsContainerModel::TranslatePlaceholders("%folder%\\new", 6),
            "%dossier%/nouveau");
}

TEST(SaveTarget, ProfilesFillThePresets) {
  TSaveSettingsContainerModel m;
  EXPECT_EQ(m.ValFolder, "<keep>");
  EXPECT_EQ(m.ValName, "%name%-1");
  m.SetStorageProfile(spImgAllFromFile);
  EXPECT_FALSE(m.AllowCustomFormat);
  EXPECT_EQ(m.FolderCombo.Items.size(), 3u);
  EXPECT_EQ(m.FolderCombo.Items[1], "%folder%/new");
  EXPECT_EQ(m.NameCombo.ItemIndex, 1);
  EXPECT_EQ(m.NameCombo.Items.size(), 11u);
  EXPECT_EQ(m.FormatCombo.Items.size(), 30u);  // "<keep>" and 29 formats
  // Switching the profile replaces the lists rather than adding to them: the three folder entries
  // are gone and the eleven names become three. This format list has no "<keep>", so the value
  // moves to its first entry, "TXT".
  m.SetStorageProfile(spTextAndImgDefNew);
  EXPECT_TRUE(m.AllowCustomFormat);
  EXPECT_TRUE(m.FolderCombo.Items.empty());
  EXPECT_EQ(m.NameCombo.Items.size(), 3u);
  EXPECT_EQ(m.FormatCombo.Items, (TStrArray{"TXT", "DAT", "JPG", "PNG", "BMP"}));
  EXPECT_EQ(m.ValFormat, "TXT");
  m.SetLanguage(1);
  m.SetStorageProfile(spImgDefFromFile);
  EXPECT_EQ(m.FolderCombo.Items[2], "%ordner%/%jjjj%-%mm%-%tt%");
  // Changing the language alone rewrites the lists already filled, with no new call to
  // SetStorageProfile, and the first folder stays selected.
  m.SetLanguage(0);
  EXPECT_EQ(m.FolderCombo.Items[2], "%folder%/%yyyy%-%mm%-%dd%");
  EXPECT_EQ(m.FolderCombo.ItemIndex, 0);
}

TEST(SaveTarget, FormatChoiceAndTargetFromPath) {
  TSaveSettingsContainerModel m;
  int changes = 0;
  m.OnChange = [&] { ++changes; };
  // Only the part before the description is kept, so "JPG - JPEG-Image" gives "JPG". The next call
  // shows that typed text is trimmed but keeps its case. Each call reports one change.
  m.FormatChanged("JPG - JPEG-Image");
  EXPECT_EQ(m.ValFormat, "JPG");
  m.FormatChanged(" txt ");
  EXPECT_EQ(m.ValFormat, "txt");
  EXPECT_EQ(changes, 2);

  struct Case {
    const char* path;
    bool result;
    const char* folder;
    const char* name;
    const char* format;
  };
  // A path without an extension is refused as a whole: "/home/u/README" returns false and even its
  // folder is not taken over. "out.png" has no folder, so that stays "<keep>".
  const Case cases[] = {
      {"/home/u/out.png", true, "/home/u", "out", "png"},
      {"out.png", true, "<keep>", "out", "png"},
      {"README", false, "<keep>", "%name%-1", "<keep>"},
      {"/home/u/README", false, "<keep>", "%name%-1", "<keep>"},
      {"", false, "<keep>", "%name%-1", "<keep>"},
  };
  for (const Case& c : cases) {
    TSaveSettingsContainerModel t;
    EXPECT_EQ(t.SetTargetFromPath(c.path), c.result) << c.path;
    EXPECT_EQ(t.ValFolder, c.folder) << c.path;
    EXPECT_EQ(t.ValName, c.name) << c.path;
    EXPECT_EQ(t.ValFormat, c.format) << c.path;
  }
}

// Whole texts are compared, so the order of the keys counts too. Folder, name and format are
// written in every row. With onlyChanged, an option appears only once switched on, as
// overwrite_file=1 in the second row. Without it, the options are written even when 0, except
// delete_original_file while that option is hidden.
TEST(SaveTarget, StorageKeyOrderAndHiddenOptions) {
  struct Case {
    bool onlyChanged;
    bool showDelete;
    bool overwrite;
    const char* text;
  };
  const Case cases[] = {
      {true, true, false, "[t]\r\nfolder=<keep>\r\nname=%name%-1\r\nformat=<keep>\r\n"},
      {true, true, true,
       "[t]\r\nfolder=<keep>\r\nname=%name%-1\r\nformat=<keep>\r\noverwrite_file=1\r\n"},
      {false, true, false,
       "[t]\r\nfolder=<keep>\r\nname=%name%-1\r\nformat=<keep>\r\noverwrite_file=0\r\n"
       "delete_original_file=0\r\nopen_file_after_creating=0\r\n"
       "save_only_in_case_of_change=0\r\n"},
      {false, false, false,
       "[t]\r\nfolder=<keep>\r\nname=%name%-1\r\nformat=<keep>\r\noverwrite_file=0\r\n"
       "open_file_after_creating=0\r\nsave_only_in_case_of_change=0\r\n"},
  };
  for (const Case& c : cases) {
    TSaveSettingsContainerModel m;
    m.ShowDeleteOriginalFile = c.showDelete;
    m.OptOverwriteFile = c.overwrite;
    TDocINI ini;
    m.SaveSettings(ini, "t", c.onlyChanged);
    EXPECT_EQ(ini.GetText(), c.text);
  }
}

TEST(SaveTarget, LoadWithAndWithoutDefaultsHiddenAndBadValues) {
  TDocINI ini;
  // The section mixes the cases: a good name, a good option, a value for a hidden option, and
  // "yes", which is not accepted as a switch. The folder and save_only_in_case_of_change are
  // missing.
  ini.LoadFromText(
      "[t]\r\nname=%num%\r\noverwrite_file=1\r\ndelete_original_file=1\r\n"
      "open_file_after_creating=yes\r\n");
  TSaveSettingsContainerModel m;
  m.ShowDeleteOriginalFile = false;
  // Both options start as true so that "left unchanged" can be told from "reset to false" after
  // loading.
  m.OptSaveOnlyInCaseOfChange = true;
  m.OptOpenFileAfterCreating = true;
  m.LoadSettings(ini, "t", false);
  EXPECT_EQ(m.ValFolder, "<keep>");  // missing key: unchanged
  EXPECT_EQ(m.ValName, "%num%");
  EXPECT_TRUE(m.OptOverwriteFile);
  EXPECT_FALSE(m.OptDeleteOriginalFile);   // hidden: not read
  EXPECT_TRUE(m.OptOpenFileAfterCreating);  // refused value, no defaults: unchanged
  EXPECT_TRUE(m.OptSaveOnlyInCaseOfChange);
  // Only the "yes" entry is marked as refused. The hidden option was skipped, which doesn't count
  // as a refusal.
  for (const TDocINI::TItem& item : ini.Sections[0].Items)
    EXPECT_EQ(item.Refused, item.Key == "open_file_after_creating") << item.Key;
  // The same section with defaults switched on: the refused option and the missing one now both
  // fall back to false.
  m.LoadSettings(ini, "t", true);
  EXPECT_FALSE(m.OptOpenFileAfterCreating);
  EXPECT_FALSE(m.OptSaveOnlyInCaseOfChange);
  // ResetOptions takes the value from the default field, so the true loaded from the file turns
  // false.
  m.DefaultOptOverwriteFile = false;
  m.ResetOptions();
  EXPECT_FALSE(m.OptOverwriteFile);
}

TEST(SaveTarget, LanguageCaptions) {
  // The text table and the model are switched separately: the table must hold the new language
  // before SetLanguage builds the captions from it.
  LoadLanguage(1);
  TSaveSettingsContainerModel m;
  m.CaptionFormatSpr = capFormatAndFileExt;
  m.SetLanguage(1);
  EXPECT_EQ(m.CaptionFolder, SprText(245) + ":");
  // A long extension word gives way to the short one.
  const std::string ext = SprText(293).size() > 17 ? SprText(294) : SprText(293);
  EXPECT_EQ(m.CaptionFormat, SprText(290) + "/" + ext + ":");
  // The folder value itself is translated along with the captions, and switching back to English
  // below restores "<keep>".
  EXPECT_EQ(m.ValFolder, "<beibehalten>");
  // The text table is shared by the whole process, so loading English again also keeps German
  // texts from reaching later tests.
  LoadLanguage(0);
  m.SetLanguage(0);
  EXPECT_EQ(m.CaptionNewFile, "Save as new File:");
  EXPECT_EQ(m.ValFolder, "<keep>");
}

}  // namespace
}  // namespace qb

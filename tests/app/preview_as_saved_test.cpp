// The previews read every cell as the saved file does: TXT in a single-byte
// code page in the columns the file stores, and a name's bytes that are not
// UTF-8 as their Latin-1 characters in the sheet grid and the list view.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/formatsettings.h"
#include "app/prog.h"
#include "app/storageformats.h"
#include "controls/imagescrollbox.h"
#include "controls/linesview.h"
#include "core/codepages.h"
#include "core/textfile.h"
#include "core/utf8.h"
#include "filelist/filelistmodel.h"
#include "filelist/qt/filelistviewspr.h"
#include "framework/qt/settings_container_panel.h"
#include "tests/app/window_drivers.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

using test::ChooseFormat;
using test::Recorder;
using test::TempDir;

class PreviewAsSavedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::GuiApp();
    InstallProgramTexts();
    LoadLanguage(kLangEN);
  }
  // A window that opens nothing after saving, with the files of paths
  // added as the command line adds them (bytes as they are).
  static void Open(Tprog& w, Recorder& rec, const std::vector<std::string>& paths) {
    rec.Install(w);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(w.cb_openfileaftercreation, Qt::LeftButton, {},
                      QPoint(5, w.cb_openfileaftercreation->height() / 2));
    w.SPOpenFiles(paths, {});
    ASSERT_EQ(w.List().GetItemCount(), static_cast<std::int32_t>(paths.size()));
  }
  // Saves the chosen format to path through the save button.
  static void Save(Tprog& w, Recorder& rec, const std::string& path) {
    rec.Answer = path;
    QTest::mouseClick(w.bt_save, Qt::LeftButton);
    ASSERT_TRUE(rec.Errors.empty());
    w.FlushPreview();
  }
  // The saved text in its page, its lines ended by LF as the view's.
  static std::string SavedLines(const std::string& path, std::int32_t codePage) {
    return test::Lines(DecodeText(test::ReadFile(path), codePage));
  }
};

// The text view's isolate marks keep right-to-left cells in their columns;
// they take no column and are no part of the file.
std::string WithoutIsolates(std::string text) {
  for (const char* mark : {"\xE2\x81\xA8", "\xE2\x81\xA9"})
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, 3);
  return text;
}

// A list grouped by folder with group and column headers, a right-to-left
// name and a name that is not UTF-8: every preview is what its save writes,
// TXT in the page it is saved in.
TEST_F(PreviewAsSavedTest, EveryPreviewIsWhatItsSaveWrites) {
  TempDir dir, out;
  std::filesystem::create_directory(dir.file("alpha"));
  std::filesystem::create_directory(dir.file("beta"));
  std::vector<std::string> paths;
  for (const char* name : {"alpha/plain.txt", "alpha/\xD9\x85\xD9\x84\xD9\x81.txt",
                           "beta/caf\xE9 na\xEFve.txt", "beta/a longer plain name.txt"}) {
    test::WriteFile(dir.file(name), "x");
    paths.push_back(dir.file(name));
  }
  Recorder rec;
  Tprog w;
  std::int32_t page = cpUTF8;
  w.ExportEncoding = [&page](std::int32_t) { return TTextFileEncoding{page, false}; };
  Open(w, rec, paths);
  w.SC->Model().ControlChange(297, "folder", 4);
  w.SC->Model().ControlChange(296, "1");
  ASSERT_TRUE(w.List().Options().GroupingOn);
  const auto& e = w.List().Options().ExportFormatInfo;
  ASSERT_TRUE(e.ColumnHeaders && e.GroupHeaders && e.GroupColumnHeaders);
  struct Case {
    const char* name;
    std::int32_t format, page;
  };
  // One format after another, so each choice builds its preview anew.
  const Case cases[] = {{"TXT", sfTXT, cpUTF8},           {"CSV", sfCSV, cpUTF8},
                        {"TXT Windows-1252", sfTXT, cpWindows1252}, {"HTML", sfHTML, cpUTF8},
                        {"TXT ASCII", sfTXT, cpASCII}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page = c.page;
    ChooseFormat(w, c.format);
    const std::string path = out.file(std::string("list.") + StorageFormatInfo(c.format).StrId);
    Save(w, rec, path);
    const std::string saved = SavedLines(path, c.page);
    ASSERT_NE(saved.find(".txt"), std::string::npos);
    EXPECT_EQ(WithoutIsolates(w.memo_preview->Text()), saved);
  }
  // The picture: every row is below the cap, so the preview is the file.
  ChooseFormat(w, sfPNG);
  Save(w, rec, out.file("list.png"));
  EXPECT_EQ(w.PreviewRows, w.PreviewTotalRows);
  QImage saved;
  ASSERT_TRUE(saved.load(QString::fromStdString(out.file("list.png")), "PNG"));
  const QImage shown = w.imagescrollbox_preview->Picture();
  ASSERT_FALSE(shown.isNull());
  EXPECT_TRUE(shown.convertToFormat(QImage::Format_RGB32) == saved.convertToFormat(QImage::Format_RGB32));
}

// Windows-1252 lacks the wide name's characters and the combining accent:
// the TXT preview shows each as the "?" the file holds, in the file's
// columns.
TEST_F(PreviewAsSavedTest, TxtPreviewInACodePageIsTheSavedText) {
  TempDir dir, out;
  std::vector<std::string> paths;
  for (const char* name : {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "e\xCC\x81" "cole.txt", "plain.txt"}) {
    test::WriteFile(dir.file(name), "x");
    paths.push_back(dir.file(name));
  }
  Recorder rec;
  Tprog w;
  w.ExportEncoding = [](std::int32_t) { return TTextFileEncoding{cpWindows1252, false}; };
  Open(w, rec, paths);
  ChooseFormat(w, sfTXT);
  rec.Answer = out.file("list.txt");
  QTest::mouseClick(w.bt_save, Qt::LeftButton);
  ASSERT_TRUE(rec.Errors.empty());
  w.FlushPreview();
  std::string saved = DecodeText(test::ReadFile(out.file("list.txt")), cpWindows1252);
  saved.erase(std::remove(saved.begin(), saved.end(), '\r'), saved.end());  // the view's lines end in LF
  EXPECT_NE(saved.find("???.txt"), std::string::npos);
  EXPECT_NE(saved.find("e?cole.txt"), std::string::npos);
  EXPECT_EQ(w.memo_preview->Text(), saved);
}

// "bad", FF FE, "name.txt": the sheet preview and the list view show what
// the workbook holds, the two bytes as y-diaeresis and thorn.
TEST_F(PreviewAsSavedTest, UndecodableNameReadsAsInTheSavedFiles) {
  TempDir dir;
  const std::string path = dir.file("bad\xFF\xFEname.txt");
  test::WriteFile(path, "x");
  Recorder rec;
  Tprog w;
  Open(w, rec, {path});
  const QAbstractItemModel* view = w.lv_files->model();
  ASSERT_GE(view->rowCount(), 1);
  EXPECT_EQ(test::S(view->index(0, 0).data().toString()), "bad\xC3\xBF\xC3\xBEname.txt");
  for (const std::int32_t format : {sfXLSX, sfODS}) {
    SCOPED_TRACE(format);
    ChooseFormat(w, format);
    w.FlushPreview();
    const QAbstractItemModel* m = w.grid_preview->model();
    bool found = false;
    for (int r = 0; r < m->rowCount(); ++r)
      for (int c = 0; c < m->columnCount(); ++c) {
        const std::string cell = test::S(m->index(r, c).data().toString());
        if (cell.find("bad") == std::string::npos) continue;
        found = true;
        EXPECT_NE(cell.find("bad\xC3\xBF\xC3\xBEname.txt"), std::string::npos) << cell;
      }
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace qb

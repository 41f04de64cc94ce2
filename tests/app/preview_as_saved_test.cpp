// The previews read every cell as the saved file does: TXT in a single-byte
// code page in the columns the file stores, and a name's bytes that are not
// UTF-8 as their Latin-1 characters in the sheet grid.
#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "app/formatsettings.h"
#include "app/prog.h"
#include "app/storageformats.h"
#include "controls/linesview.h"
#include "core/codepages.h"
#include "core/textfile.h"
#include "filelist/filelistmodel.h"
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
};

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

// "bad", FF FE, "name.txt": the sheet preview shows what the workbook
// holds, the two bytes as y-diaeresis and thorn.
TEST_F(PreviewAsSavedTest, UndecodableNameReadsAsInTheSavedFiles) {
  TempDir dir;
  const std::string path = dir.file("bad\xFF\xFEname.txt");
  test::WriteFile(path, "x");
  Recorder rec;
  Tprog w;
  Open(w, rec, {path});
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

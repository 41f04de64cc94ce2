// A list of 100,000 entries with an image format and with Print chosen: the
// preview stays within its row cap and the process's peak memory stays
// bounded; saving the whole list as a picture passes the image limits and
// is refused with a message. Its own program, so that the peak it reads
// (getrusage) belongs to this case alone.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/prog.h"
#include "app/storageformats.h"
#include "controls/idcombobox.h"
#include "controls/imagescrollbox.h"
#include "tests/support/file_items.h"
#include "tests/support/filelist_access.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

std::int64_t PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

TEST(OutputMemory, HundredThousandRowsPreviewWithinTheCap) {
  test::GuiApp();
  InstallProgramTexts();
  LoadLanguage(kLangEN);
  Tprog w;
  std::vector<std::string> errors;
  std::string answer;
  w.Dialogs.ShowError = [&](const std::string& t) { errors.push_back(t); };
  w.Dialogs.SaveFile = [&](const std::string&, const std::string&, const std::string&, bool) {
    return answer;
  };
  w.Dialogs.OpenDocument = [](const std::string&, const std::function<void()>&) {};
  constexpr int kRows = 100000;
  TFileListModel& list = w.List();
  for (int i = 0; i < kRows; ++i) {
    test::FileListModelAccess::AppendEntry(
        list, test::Entry("/home/user/Documents/projects/report " + std::to_string(i) + ".txt",
                          1000 + i, 1));
  }
  list.RefreshItemCount();
  const std::int64_t before = PeakMiB();
  for (std::int32_t format : {sfPNG, sfPrint}) {
    SCOPED_TRACE(format);
    w.cb_storageformatSelectionChange(QString(), format);
    ASSERT_EQ(w.StorageFormat, format);
    EXPECT_EQ(w.PreviewRows, kPreviewImageRowCap);
    EXPECT_EQ(w.PreviewTotalRows, kRows);
    const QImage& shown = w.imagescrollbox_preview->Picture();
    EXPECT_GT(shown.height(), 0);
    EXPECT_LE(shown.height(), 20000);
    EXPECT_NE(test::S(w.la_preview_caption->text()).find("/ 100000"), std::string::npos);
  }
  const std::int64_t previews = PeakMiB();

  // The whole list as one PNG: refused with the reason, no file, no crash.
  test::TempDir out;
  answer = out.file("all.png");
  w.cb_storageformatSelectionChange(QString(), sfPNG);
  QTest::mouseClick(w.bt_save, Qt::LeftButton);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind(SprText(154), 0), 0u);
  EXPECT_NE(errors[0].find(" px / "), std::string::npos) << errors[0];
  EXPECT_FALSE(std::filesystem::exists(answer));
  const std::int64_t saved = PeakMiB();

  std::printf("peak RSS: %lld MiB after filling, %lld MiB after both previews, %lld MiB after "
              "the refused save\n",
              static_cast<long long>(before), static_cast<long long>(previews),
              static_cast<long long>(saved));
  RecordProperty("PeakMiBPreviews", static_cast<int>(previews));
  // The previews add a few bitmaps of at most 20,000 rows of pixels; the
  // refused save may reach the renderer's 512 MiB bitmap cap once. The
  // bounds leave room for the sanitizers' own memory.
  EXPECT_LT(previews - before, 400);
  EXPECT_LT(saved, before + 1536);
}

}  // namespace
}  // namespace qb

/*
 * Checks how a list of files is offered to other programs through the Qt clipboard.
 * MakeFileListMimeData turns paths and a mode into several formats side by side, and
 * CopyFilesToClipboard is then tested by reading the clipboard back. Both tests need the
 * application object that the fixture creates.
 */
#include "core/qt/clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <memory>

namespace qb {
namespace {

class ClipboardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QGuiApplication keeps referring to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "clipboard_test";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is reused.
    if (!QGuiApplication::instance()) app_ = new QGuiApplication(argc, argv);
  }
  static inline QGuiApplication* app_ = nullptr;
};

// The last name holds a byte that is not valid UTF-8 and must come through as %FF.
const TStrArray kFiles = {"/home/u/a.txt", "/home/u/b c \xC3\xA9.doc", "/tmp/bad\xFF"};

// Only a move sets the KDE mark, a link leaves out the GNOME format, and the unknown mode 42 acts
// as a copy.
TEST_F(ClipboardTest, FormatsPerMode) {
  struct Case {
    std::int32_t mode;
    const char* gnome;  // null: format absent
    const char* kde;
  } cases[] = {
      {kClipboardDropList, "copy", nullptr},
      {kClipboardCopy, "copy", nullptr},
      {kClipboardMove, "cut", "1"},
      {kClipboardLink, nullptr, nullptr},
      {42, "copy", nullptr},
  };
  const QByteArray urls = "file:///home/u/a.txt\r\nfile:///home/u/b%20c%20%C3%A9.doc\r\n"
                          "file:///tmp/bad%FF\r\n";
  for (const Case& c : cases) {
    std::unique_ptr<QMimeData> data(MakeFileListMimeData(kFiles, c.mode));
    EXPECT_EQ(data->data("text/uri-list"), urls) << c.mode;
    if (c.gnome) {
      EXPECT_EQ(data->data("x-special/gnome-copied-files"),
                QByteArray(c.gnome) + "\nfile:///home/u/a.txt\nfile:///home/u/b%20c%20%C3%A9.doc"
                                      "\nfile:///tmp/bad%FF")
          << c.mode;
    } else {
      EXPECT_FALSE(data->hasFormat("x-special/gnome-copied-files")) << c.mode;
    }
    EXPECT_EQ(data->hasFormat("application/x-kde-cutselection"), c.kde != nullptr) << c.mode;
    if (c.kde) {
      EXPECT_EQ(data->data("application/x-kde-cutselection"), c.kde);
    }
    // Qt's own reading of the list gives the paths back.
    const QList<QUrl> read = data->urls();
    // Stops here on a wrong size, since read[1] is accessed next.
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[1].toLocalFile(), QString::fromUtf8("/home/u/b c \xC3\xA9.doc"));
  }
}

TEST_F(ClipboardTest, CopyReachesTheClipboard) {
  CopyFilesToClipboard(kFiles, kClipboardMove);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->data("x-special/gnome-copied-files").startsWith("cut\n"));
  EXPECT_EQ(data->data("application/x-kde-cutselection"), "1");
  CopyFilesToClipboard({}, kClipboardDropList);
  // The pointer is fetched again because the second copy replaces the earlier data.
  data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->data("x-special/gnome-copied-files"), "copy");
}

}  // namespace
}  // namespace qb

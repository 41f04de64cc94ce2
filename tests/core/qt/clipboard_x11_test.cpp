// The clipboard file list as another X client sees it: the program keeps
// owning the selection while xclip, standing in for a file manager, asks
// for the targets and reads each form back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QGuiApplication>

#include <string>

#include "core/qt/clipboard.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// A private X server on a display it chooses itself.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
             "320x240x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    std::size_t got = 0;
    while (got < sizeof buf - 1) {
      const ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
      if (buf[got - 1] == '\n') break;
    }
    close(fds[0]);
    if (got > 0 && buf[got - 1] == '\n') display_ = ":" + std::string(buf, got - 1);
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Runs xclip while this process keeps answering selection requests.
QByteArray ReadClipboard(const std::string& target) {
  const test::ToolRun xclip = test::RunServed("xclip -selection clipboard -t " + test::ShellQuote(target) + " -o");
  if (!xclip.timedOut && xclip.status != 0) ADD_FAILURE() << "xclip for " << target << ": status " << xclip.status;
  return QByteArray::fromStdString(xclip.output);
}

TEST(ClipboardX11, FileManagersReadEveryForm) {
  QB_REQUIRE_TOOL("Xvfb");
  QB_REQUIRE_TOOL("xclip");
  // Under qemu-user Qt's xcb backend cannot query the selection owner
  // ("failed to query selection owner") and so never serves the clipboard;
  // the offscreen test covers the content.
  QB_SKIP_UNDER_EMULATOR("X selections are not served");
  XServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  {
    int argc = 1;
    char name[] = "clipboard_x11_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    CopyFilesToClipboard({"/srv/a b.txt", "/srv/\xC3\xA9t\xC3\xA9.doc"}, kClipboardMove);
    const QByteArray targets = ReadClipboard("TARGETS");
    EXPECT_TRUE(targets.contains("text/uri-list")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("x-special/gnome-copied-files")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("application/x-kde-cutselection")) << targets.toStdString();
    EXPECT_EQ(ReadClipboard("text/uri-list"),
              "file:///srv/a%20b.txt\r\nfile:///srv/%C3%A9t%C3%A9.doc\r\n");
    EXPECT_EQ(ReadClipboard("x-special/gnome-copied-files"),
              "cut\nfile:///srv/a%20b.txt\nfile:///srv/%C3%A9t%C3%A9.doc");
    EXPECT_EQ(ReadClipboard("application/x-kde-cutselection"), "1");

    CopyFilesToClipboard({"/srv/c.txt"}, kClipboardDropList);
    EXPECT_EQ(ReadClipboard("x-special/gnome-copied-files"), "copy\nfile:///srv/c.txt");
    EXPECT_FALSE(ReadClipboard("TARGETS").contains("application/x-kde-cutselection"));
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace
}  // namespace qb

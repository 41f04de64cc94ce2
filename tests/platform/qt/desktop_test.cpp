#include "platform/qt/desktop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QGuiApplication>
#include <QStringList>
#include <QTest>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>

#include <cstdlib>

#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Stands in for a file manager on a private session bus.
class FakeFileManager : public QDBusVirtualObject {
 public:
  QStringList uris;
  QString member;
  int calls = 0;

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    member = message.interface() + "." + message.member();
    if (!message.arguments().isEmpty()) uris = message.arguments().first().toStringList();
    ++calls;
    return true;
  }
};

// One application for the program's suites, whichever runs first.
QGuiApplication& App() {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char name[] = "desktop_test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

TEST(Desktop, OpenFileRefusesEmptyPath) {
  App();
  EXPECT_FALSE(OpenFileWithDefaultProgram(""));
}

TEST(Desktop, PropertiesGoToTheFileManagerOverDBus) {
  QB_REQUIRE_TOOL("dbus-daemon");
  // A private bus for this test only: its address and process id.
  const std::string out = test::RunCommand(
      "dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null");
  const std::size_t line = out.find('\n');
  ASSERT_NE(line, std::string::npos) << out;
  const std::string address = out.substr(0, line);
  const long pid = std::atol(out.c_str() + line + 1);
  ASSERT_GT(pid, 0);
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  App();

  FakeFileManager fm;
  QDBusConnection service = QDBusConnection::connectToBus(QString::fromStdString(address), "fm");
  ASSERT_TRUE(service.isConnected());
  ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
  ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/FileManager1", &fm));

  // Trimmed, one trailing "/" removed, and the name percent-encoded, so a
  // blank or ";" in it reaches the file manager as part of the name.
  ShowFileProperties("/data/my files;x/ ");
  (void)test::WaitForQt([&] { return fm.calls != 0; }, 10);
  EXPECT_EQ(fm.calls, 1);
  EXPECT_EQ(fm.member, "org.freedesktop.FileManager1.ShowItemProperties");
  EXPECT_EQ(fm.uris, QStringList{"file:///data/my%20files;x"});

  EXPECT_FALSE(ShellExecuteProperties(""));
  QDBusConnection::disconnectFromBus("fm");
  ::kill(static_cast<pid_t>(pid), SIGTERM);
}

}  // namespace
}  // namespace qb

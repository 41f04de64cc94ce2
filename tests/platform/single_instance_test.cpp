#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "tests/support/test_support.h"

namespace qb {
namespace {

// The test program doubles as the program started twice: with QB_SI_ROLE
// set it runs the channel like a program start (before the test main) and
// prints FIRST (then serves until killed), HANDED (exit 0) or OWN (exit 3).
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

TStrArray SplitParams(const std::string& text) {
  TStrArray out;
  if (text.empty()) return out;
  std::size_t pos = 0, sep;
  while ((sep = text.find('\x1f', pos)) != std::string::npos) {
    out.push_back(text.substr(pos, sep - pos));
    pos = sep + 1;
  }
  out.push_back(text.substr(pos));
  return out;
}

int RunChild() {
  static int argc = 1;
  static char name[] = "child";
  static char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  const std::string out = Env("QB_SI_OUT");
  TInstanceManager m("QB", Env("QB_SI_RUNTIME"));
  m.EnableNewInstanceNotifyProc = Env("QB_SI_NOTIFY") == "1";
  m.OnNewInstanceParams = [&](const TStrArray& params, bool batch) {
    std::ofstream f(out, std::ios::app | std::ios::binary);
    f << (batch ? "B" : "P");
    for (const auto& p : params) f << '\x1f' << p;
    f << '\n';
  };
  m.OnNewInstanceNotification = [&] { std::ofstream(out, std::ios::app) << "N\n"; };
  const bool other = m.CheckInstance(SplitParams(Env("QB_SI_PARAMS")), QDir::currentPath().toStdString());
  auto say = [](const char* word) {
    std::puts(word);
    std::fflush(stdout);
  };
  if (other) return say("HANDED"), 0;
  if (!m.IsFirstInstance()) return say("OWN"), 3;
  say("FIRST");
  QTimer::singleShot(60000, &app, &QCoreApplication::quit);
  app.exec();
  return 0;
}

const bool kChild = [] {
  if (Env("QB_SI_ROLE").empty()) return false;
  _exit(RunChild());
}();

class SingleInstance : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  void SetUp() override { QB_SKIP_UNDER_EMULATOR("QProcess cannot start programs under qemu-user"); }
  void TearDown() override {
    for (auto& p : running_) {
      Signal(p.get(), SIGCONT);
      p->kill();
      p->waitForFinished(test::BudgetMs(5));
    }
  }
  // Never kill(0, ...): a finished process has id 0, and that would signal
  // the whole process group (other tests' children under ctest -j).
  static void Signal(QProcess* p, int sig) {
    const pid_t pid = static_cast<pid_t>(p->processId());
    if (pid > 0) ::kill(pid, sig);
  }
  // Starts the program with params; for the first instance waits for FIRST.
  QProcess* Start(const TStrArray& params, bool notify = false, const std::string& cwd = {}) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::string joined;
    for (const auto& s : params) joined += (joined.empty() ? "" : "\x1f") + s;
    env.insert("QB_SI_ROLE", "1");
    env.insert("QB_SI_RUNTIME", QString::fromStdString(Env("XDG_RUNTIME_DIR")));
    env.insert("QB_SI_OUT", QString::fromStdString(out_));
    env.insert("QB_SI_PARAMS", QString::fromStdString(joined));
    env.insert("QB_SI_NOTIFY", notify ? "1" : "0");
    p->setProcessEnvironment(env);
    if (!cwd.empty()) p->setWorkingDirectory(QString::fromStdString(cwd));
    p->start(QCoreApplication::applicationFilePath(), {});
    running_.push_back(std::move(p));
    return running_.back().get();
  }
  QProcess* StartFirst() {
    QProcess* p = Start({});
    EXPECT_TRUE(p->waitForReadyRead(test::BudgetMs(10)));
    EXPECT_EQ(p->readLine().trimmed().toStdString(), "FIRST");
    return p;
  }
  // Runs a later instance to its end: its word and how long it took.
  std::pair<std::string, int> RunLater(const TStrArray& params, bool notify = false, const std::string& cwd = {}) {
    QProcess* p = Start(params, notify, cwd);
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(p->waitForFinished(test::BudgetMs(20)));
    int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start).count());
    return {p->readAllStandardOutput().trimmed().toStdString(), ms};
  }
  // The first instance answers before it runs its handler, so the file can
  // lag behind the later instance's exit: wait until it is written and still.
  std::string Received() {
    std::string last = test::ReadFile(out_);
    const auto end = std::chrono::steady_clock::now() + test::Budget(5);
    while (std::chrono::steady_clock::now() < end) {
      QThread::msleep(50);
      const std::string now = test::ReadFile(out_);
      if (!now.empty() && now == last) return now;
      last = now;
    }
    return last;
  }

  test::TempDir dir_;
  const std::string out_ = dir_.file("received");
  std::vector<std::unique_ptr<QProcess>> running_;
};

TEST_F(SingleInstance, LaterStartsHandOverTheirParameters) {
  StartFirst();
  // The channel is the user's own.
  struct stat socketStat {};
  ASSERT_EQ(::stat(TInstanceManager("QB", Env("XDG_RUNTIME_DIR")).SocketPath().c_str(), &socketStat), 0);
  EXPECT_TRUE(S_ISSOCK(socketStat.st_mode));
  EXPECT_EQ(socketStat.st_mode & 077, 0u);
  const std::string name = "ü ✓.txt";
  test::WriteFile(dir_.file(name), "x");
  EXPECT_EQ(RunLater({name, "-x", "missing.txt"}, true, dir_.path()).first, "HANDED");
  EXPECT_EQ(Received(), "N\nP\x1f" + dir_.file(name) + "\x1f-x\x1fmissing.txt\n");
  test::WriteFile(out_, "");
  EXPECT_EQ(RunLater({"-batch", "/a"}, true).first, "HANDED");
  EXPECT_EQ(Received(), "B\x1f-batch\x1f/a\n") << "no notification for a batch start";
  test::WriteFile(out_, "");
  EXPECT_EQ(RunLater({}).first, "HANDED");
  EXPECT_EQ(RunLater({"a", "b"}).first, "HANDED") << "the next start is served too";
  EXPECT_EQ(Received(), "P\x1f" "a\x1f" "b\n") << "nothing was sent without parameters";
}

TEST_F(SingleInstance, OnlyTheChannelsOwnMessagesAreAnswered) {
  StartFirst();
  TInstanceManager probe("QB", Env("XDG_RUNTIME_DIR"));
  const QByteArray bad[] = {QByteArray("X\0\0\0\0", 5), QByteArray("P\xff\xff\xff\xff", 5),
                            TInstanceManager::EncodeMessage('N', {"x"}), QByteArray("P\0\0\0\1\0\0\0\5ab", 11)};
  std::vector<std::unique_ptr<QLocalSocket>> sent;
  for (const QByteArray& message : bad) {
    auto& s = *sent.emplace_back(std::make_unique<QLocalSocket>());
    s.connectToServer(QString::fromStdString(probe.SocketPath()));
    ASSERT_TRUE(s.waitForConnected(test::BudgetMs(2)));
    s.write(message);
    s.waitForBytesWritten(test::BudgetMs(1));
  }
  // The first instance serves its clients in turn on one thread: once a
  // later start is answered, any answer to the messages before is here.
  EXPECT_EQ(RunLater({"ok"}).first, "HANDED");
  for (std::size_t i = 0; i < sent.size(); ++i) {
    sent[i]->waitForReadyRead(0);
    EXPECT_TRUE(sent[i]->readAll().isEmpty()) << bad[i].toHex().toStdString();
  }
  EXPECT_EQ(Received(), "P\x1fok\n");
  char type = 0;
  TStrArray params;
  EXPECT_EQ(TInstanceManager::DecodeMessage(TInstanceManager::EncodeMessage('P', {"a", ""}), type, params), 1);
  EXPECT_EQ(params, (TStrArray{"a", ""}));
  EXPECT_EQ(TInstanceManager::DecodeMessage(QByteArray("P\0\0\0\2", 5), type, params), 0);
}

TEST_F(SingleInstance, StoppedOrKilledFirstInstanceNeverBlocksALaterStart) {
  QProcess* first = StartFirst();
  Signal(first, SIGSTOP);
  auto [word, ms] = RunLater({"a"});
  EXPECT_EQ(word, "OWN");
  EXPECT_LT(ms, test::BudgetMs(8));
  Signal(first, SIGKILL);
  first->waitForFinished(test::BudgetMs(5));
  // The killed holder left its lock and socket: the next start is first.
  StartFirst();
  EXPECT_EQ(RunLater({"b"}).first, "HANDED");
  EXPECT_EQ(Received(), "P\x1f" "b\n");
}

}  // namespace
}  // namespace qb

// Shared helpers for the test executables: temporary folders, an isolated
// home, and the rule for outside reference tools.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qb::test {

// A fresh folder (mkdtemp) removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

// Writes bytes to a file, replacing it; aborts the test on failure.
void WriteFile(const std::string& path, const std::string& bytes);
// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// True when a program of that name is on PATH.
bool HaveTool(const std::string& name);
// Runs a shell command and returns its standard output; sets *status to the
// exit status when given.
std::string RunCommand(const std::string& command, int* status = nullptr);
// The shell-quoted form of a text.
std::string ShellQuote(const std::string& text);
// Runs body in a forked child that, when the tests run as root, first
// becomes the unprivileged user 65534, so that permissions apply; true when
// body returned true. Only for checks of permission handling.
bool RunUnprivileged(const std::function<bool()>& body);
// Writes script to dir as <name> and runs it with python3 and the given
// (shell-quoted here) arguments; standard error joins standard output.
std::string RunPython(const TempDir& dir, const std::string& name, const std::string& script,
                      const std::vector<std::string>& args, int* status = nullptr);

}  // namespace qb::test

// A test that needs an outside tool fails under CI (CI=true) when the tool is
// missing and skips with a visible message elsewhere.
#define QB_REQUIRE_TOOL(tool)                                                          \
  do {                                                                                 \
    if (!::qb::test::HaveTool(tool)) {                                                 \
      const char* ci_ = std::getenv("CI");                                             \
      if (ci_ && std::string(ci_) == "true") FAIL() << "required tool missing: " << tool; \
      GTEST_SKIP() << "tool not installed, test skipped: " << tool;                    \
    }                                                                                  \
  } while (0)

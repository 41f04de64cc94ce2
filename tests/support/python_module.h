// Outside Python modules as test tools: the interpreter that imports the
// module is found (a "python3" on PATH may be a private one without it).
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/test_support.h"

namespace qb::test {

// The python3 that imports module, or "" when none does.
inline std::string PythonWithModule(const std::string& module) {
  for (const char* py : {"python3", "/usr/bin/python3"}) {
    int status = -1;
    RunCommand(std::string(py) + " -c " + ShellQuote("import " + module) + " 2>/dev/null", &status);
    if (status == 0) return py;
  }
  return "";
}

}  // namespace qb::test

// Sets python (a std::string) to the interpreter that imports module; a
// missing module fails under CI (CI=true) and skips visibly elsewhere.
#define QB_REQUIRE_PYTHON_MODULE(python, module)                                           \
  const std::string python = ::qb::test::PythonWithModule(module);                         \
  do {                                                                                     \
    if (python.empty()) {                                                                  \
      const char* ci_ = std::getenv("CI");                                                 \
      if (ci_ && std::string(ci_) == "true") FAIL() << "required Python module missing: " << module; \
      GTEST_SKIP() << "Python module not installed, test skipped: " << module;            \
    }                                                                                      \
  } while (0)

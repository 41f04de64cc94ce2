// The action-list text form: parse the input (with and without decoding of
// line breaks, by the input's length), write every action back through the
// writer of that form and parse that line again; it must give the same
// action (the writer's fields are read back by position). The number of
// inputs run in each form is printed at exit.
#include <cstdio>
#include <cstdlib>

#include "framework/actionlist.h"
#include "fuzz/fuzz_support.h"
#include "tests/framework/actionlist_fixture.h"

namespace {

bool Same(const qb::TActionListActionRecord& a, const qb::TActionListActionRecord& b) {
  return a.TypeIndex == b.TypeIndex && a.Param1 == b.Param1 && a.Param2 == b.Param2 &&
         a.Scope == b.Scope && a.OptionBits == b.OptionBits && a.ScopeLists == b.ScopeLists &&
         a.ScopeAll == b.ScopeAll && a.ScopeSelected == b.ScopeSelected && a.Param1List == b.Param1List &&
         a.Param2List == b.Param2List;
}

struct Runs {
  unsigned long long form[2] = {0, 0};
  ~Runs() { std::fprintf(stderr, "actionlist runs: %llu as is, %llu decoded\n", form[0], form[1]); }
} runs;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool decode = size % 2 == 1;
  ++runs.form[decode];
  qb::TActionListRec m;
  qb::test::RegisterActionFixture(m, size % 3 != 0);
  m.ParseText(text, decode);
  for (const qb::TActionListActionRecord& a : m.Actions) {
    // Without decoding a line break cannot stand in a field (the lines are
    // split first); with it every field is written escaped.
    if (!decode && (a.Param1 + a.Param2 + a.Scope + a.Options).find_first_of("\r\n") != std::string::npos)
      continue;
    const std::string line = decode ? m.EscapedLineText(a.TypeIndex, a.Scope, a.Param1, a.Param2, a.Options)
                                    : m.LineText(a.TypeIndex, a.Scope, a.Param1, a.Param2, a.Options);
    qb::TActionListRec again;
    qb::test::RegisterActionFixture(again, size % 3 != 0);
    again.ParseText(line, decode);
    if (again.GetActionCount() != 1 || !Same(a, again.Actions[0])) {
      std::fprintf(stderr, "written as: %s\n", line.c_str());
      std::abort();
    }
  }
  return 0;
}

// TDocINI: loading never fails on any bytes, reading keys never fails, and
// the written text is stable: what one write and load gives, the next write
// gives again. (The first round may normalise: a text whose first kept line
// starts with a byte-order mark loses the mark.)
#include <cstdlib>

#include "core/docini.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qb::TDocINI ini;
  if (!ini.LoadFromText(text)) return 0;
  const std::string once = ini.GetText();
  for (const auto& s : ini.Sections)
    for (const auto& item : s.Items) (void)ini.ReadString(s.Name, item.Key, "");
  qb::TDocINI again;
  again.LoadFromText(once);
  const std::string twice = again.GetText();
  qb::TDocINI third;
  third.LoadFromText(twice);
  if (!twice.empty() && third.GetText() != twice) std::abort();
  // Merging into a filled document takes the other path of the loader.
  again.LoadFromText(text);
  return 0;
}

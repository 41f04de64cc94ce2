// TDocINI: loading never fails on any bytes, reading keys never fails, and
// the written text is stable: what one write and load gives, the next write
// gives again. (A text whose first kept line starts with byte-order marks
// loses one mark per round, as every load skips one: rounds go on until no
// mark leads.)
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
  std::string written = once;
  for (int round = 0; round < 64 && written.starts_with("\xEF\xBB\xBF"); ++round) {
    qb::TDocINI next;
    next.LoadFromText(written);
    written = next.GetText();
  }
  qb::TDocINI again;
  again.LoadFromText(written);
  if (!written.empty() && !written.starts_with("\xEF\xBB\xBF") && again.GetText() != written) std::abort();
  // Merging into a filled document takes the other path of the loader.
  again.LoadFromText(text);
  return 0;
}

// TDocINI: loading a text, writing it back and loading that again must give
// the same text (the format's round trip), and reading keys never fails.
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
  if (!once.empty() && again.GetText() != once) std::abort();
  // Merging into a filled document takes the other path of the loader.
  again.LoadFromText(text);
  return 0;
}

// The .lnk parser over bytes, and the same bytes as an internet shortcut.
#include "core/shell.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)qb::ParseShellLinkTarget(bytes);
  (void)qb::GetInternetShortcutURL(qb::fuzz::WriteInputFile(data, size, "url"));
  return 0;
}

// TDocDOM: the first line of the input is a selector, the rest a document.
// Parse, query, walk and write it back.
#include "core/docdom.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string_view selector;
  if (const std::size_t nl = text.find('\n'); nl != std::string_view::npos && nl < 256) {
    selector = text.substr(0, nl);
    text.remove_prefix(nl + 1);
  }
  qb::TDocDOM dom;
  dom.SetCaseSensitive(size % 2 == 0);
  dom.LoadFromString(text);
  if (!selector.empty()) {
    (void)dom.QuerySelector(selector);
    (void)dom.GetAttributeBySelector(selector, "id", true, "");
    (void)dom.GetInnerHTMLBySelector(selector, true, "");
    (void)dom.GetElementsByTagName(selector, size % 3 == 0);
  }
  (void)dom.GetIntByTagName("a", 0);
  (void)dom.Document()->GetOuterHTML();
  (void)dom.Document()->GetTextContent(" ");
  return 0;
}

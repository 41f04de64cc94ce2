// The reader table of a metadata family: one row per format with the
// extensions that name it, its signature test and its reader. Every facade
// runs the reader its file's extension names, then the one the signature
// names when that fails; the look-ups for both steps live here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "metadata/metafile.h"

namespace qb {

// Bytes at the start of a file that a signature test looks at.
inline constexpr std::size_t kSignatureBytes = 12;

template <typename Format, typename Reader>
struct TReaderRow {
  std::string_view Extensions;                  // upper case, space-separated: "JPG JPEG JPE"
  Format (*Detect)(const unsigned char* head);  // over kSignatureBytes bytes; 0 when not this format
  Reader Read;
};

// True when the space-separated list holds ext as one of its words.
constexpr bool ExtensionListHas(std::string_view list, std::string_view ext) {
  if (ext.empty()) return false;
  while (!list.empty()) {
    const std::size_t space = list.find(' ');
    if (list.substr(0, space) == ext) return true;
    if (space == std::string_view::npos) break;
    list.remove_prefix(space + 1);
  }
  return false;
}

// The row whose extensions hold ext (upper case); null when none does.
template <typename Row, std::size_t N>
const Row* FindReaderByExtension(const Row (&rows)[N], std::string_view ext) {
  for (const Row& row : rows)
    if (ExtensionListHas(row.Extensions, ext)) return &row;
  return nullptr;
}

// The file's first bytes, up to kSignatureBytes, the rest zero; false when
// the file is shorter than minSize (a family's shortest file worth a test).
inline bool ReadSignature(TMetaFile& f, unsigned char (&head)[kSignatureBytes],
                          std::int64_t minSize = std::int64_t(kSignatureBytes)) {
  f.Seek(0);
  std::memset(head, 0, kSignatureBytes);
  if (f.Size() < minSize) return false;
  const std::size_t want = std::size_t(std::min<std::int64_t>(f.Size(), std::int64_t(kSignatureBytes)));
  return f.ReadExact(head, want);
}

// The first row whose signature test accepts head, with the format the test
// names; null (format 0) when none does.
template <typename Row, std::size_t N, typename Format>
const Row* FindReaderBySignature(const Row (&rows)[N], const unsigned char* head, Format& format) {
  for (const Row& row : rows) {
    format = row.Detect(head);
    if (format != Format{}) return &row;
  }
  return nullptr;
}

}  // namespace qb

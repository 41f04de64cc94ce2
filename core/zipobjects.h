// ZIP packing of a list of files and reading of single entries (libzip).
//
// Packages are reproducible: entries keep the order of the list, every entry
// carries the same fixed time (1980-01-01 00:00 local) and the same Unix
// mode, names are UTF-8 (flagged as such when not plain ASCII), so the same
// files always give the same bytes. Large data falls back to ZIP64 by itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/basic.h"
#include "core/errors.h"
#include "core/limits.h"

namespace qb {

// A ZIP archive that cannot be read or written (missing, damaged,
// unwritable folder, a listed file that cannot be read).
class ZipError : public FileError {
 public:
  using FileError::FileError;
};

// Packs files that lie below one folder into a new ZIP file, with entry
// names relative to that folder.
class TZipperFilelist {
 public:
  std::string BaseFolder;  // with a trailing "/"
  TStrArray Files;         // full paths, packed in this order
  std::string ZipFileName;
  // The first entry is stored without compression (the "mimetype" entry of
  // an OpenDocument package, which readers find at a fixed offset).
  bool StoreFirstUncompressed = false;

  // The base folder is the folder of the first file.
  TZipperFilelist(std::string zipFileName, TStrArray files);

  // Sets BaseFolder to folder with a trailing "/" (no change when equal).
  void SetBaseFolder(const std::string& folder);

  // Writes the archive through a temporary file beside the target, renamed
  // to ZipFileName only when complete. False at once, with nothing written,
  // when ZipFileName exists. Files that do not exist (or are no regular
  // files) are left out; an empty list gives an empty archive. True when
  // ZipFileName exists afterwards.
  // Throws ZipError, leaving no target and no temporary behind, when the
  // archive cannot be written, a listed file cannot be read, or a file does
  // not lie below BaseFolder (its entry name would leave the package).
  bool Zip();
};

// Reads single entries of a ZIP file into memory.
class TZipFileExtractor {
 public:
  std::string ZipFileName;

  explicit TZipFileExtractor(std::string zipFileName) : ZipFileName(std::move(zipFileName)) {}

  // The bytes of the entry named exactly entryName ("/" separators),
  // unconverted. Empty when the archive holds no such entry, and when the
  // entry is larger than maxBytes (declared or actual; never more than
  // limits::kMaxZipEntryBytes). Throws ZipError when the archive is missing,
  // no regular file, damaged, or the entry's data is damaged.
  std::string ExtractToString(std::string_view entryName,
                              std::uint64_t maxBytes = limits::kMaxZipEntryBytes);
};

}  // namespace qb

/*
 * Answers two separate questions about a path. TAttributeInfo calls stat, which follows symbolic
 * links, and lets the extension decide whether a link text or a rating is asked for.
 * ReadFileAttributeFlags calls lstat, so it describes a link itself, and derives its flags from
 * the mode bits, the name and the block count.
 */
#include "metadata/attributes/attributeinfo.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "core/paths.h"
#include "core/utf8.h"
#include "core/shell.h"

namespace qb {

TAttributeInfo::TAttributeInfo(const std::string& fileName) {
  // Reset leaves Tag alone, so a caller's value survives later reads.
  Tag = 0;
  Reset();
  if (!fileName.empty()) ReadFromFile(fileName);
}

void TAttributeInfo::Reset() {
  fileName_.clear();
  link_.clear();
  rating_ = 0;
  ratingRead_ = false;
}

bool TAttributeInfo::ReadFromFile(const std::string& fileName) {
  Reset();
  fileName_ = fileName;
  try {
    struct stat st {};
    if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0) return false;
    // Opening a FIFO could block until a writer comes, so other kinds of file stop here.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return true;  // exists; nothing is opened
    const std::string ext = utf8::AsciiUpperCase(GetFileExtWithoutDot(fileName));
    if (ext == "URL") {
      link_ = utf8::MakeValid(GetInternetShortcutURL(fileName));
    } else if (ext == "LNK") {
      link_ = utf8::MakeValid(GetShortcutTarget(fileName));
    } else if (ext == "WMV" || ext == "WMA" || ext == "TIFF" || ext == "TIF" || ext == "MP4" ||
               ext == "MP3" || ext == "MOV" || ext == "M4A" || ext == "JPG" || ext == "JFIF" ||
               ext == "AVI") {
      const std::int32_t stars = GetShellRating(fileName, false);
      // An answer of -1 gives RatingRead() false and Rating() 0; an answer of 0 gives true and 0.
      ratingRead_ = stars >= 0;
      rating_ = std::max(stars, 0);
    }
    return true;
  } catch (...) {
    return true;  // the path exists; what failed stays empty
  }
}

bool ReadFileAttributeFlags(const std::string& path, TFileAttributeFlags& flags) {
  flags = TFileAttributeFlags();
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
  flags.ReadOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  // Trailing slashes go first, or "/tmp/.cache/" would leave an empty last part. "/" itself does
  // end up empty, hence the test before name[0].
  std::string_view name = path;
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  flags.Hidden = !name.empty() && name[0] == '.' && name != "." && name != "..";
  flags.ReparsePoint = S_ISLNK(st.st_mode);
  flags.Directory = S_ISDIR(st.st_mode);
  flags.System = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
  // st_blocks counts 512-byte units: a file of 1048576 bytes with 8 blocks occupies 4096 and is
  // sparse.
  flags.Sparse = S_ISREG(st.st_mode) && st.st_blocks >= 0 &&
                 static_cast<std::uint64_t>(st.st_blocks) * 512u < static_cast<std::uint64_t>(st.st_size);
  flags.Normal = !flags.ReadOnly && !flags.Hidden && !flags.System && !flags.Directory &&
                 !flags.ReparsePoint && !flags.Sparse;
  return true;
}

}  // namespace qb

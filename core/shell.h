// Shell, volume and file-time helpers for the file list and the attribute
// reader: volume labels, file times in local time, star ratings, and the
// targets of Windows shell links (.lnk) and internet shortcuts (.url).
// Every routine here may run on a reader thread and never throws; opening
// files and the properties sheet live in platform/qt/desktop.h.
#pragma once

#include <time.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/datetime.h"

namespace qb {

// The label of the volume that holds a path. Labels are cached per device
// (st_dev), because the label source reads the mount table on every call.
class TVolumeInfo {
 public:
  std::string VolumeName;  // empty when unknown
  std::int32_t Tag = 0;    // free for the caller

  // Reads the label when path is not empty.
  explicit TVolumeInfo(const std::string& path);
  // An empty path changes nothing; a path that cannot be examined gives "".
  void ReadFromPath(const std::string& path);
  void Clear() { VolumeName.clear(); }
};

// Test hook: the label of the volume holding a path, asked once per device.
// An empty function restores the real source (GetVolumeLabel). Clears the
// cache.
using TVolumeLabelSource = std::function<std::string(const std::string& path)>;
void SetVolumeLabelSource(TVolumeLabelSource source);
void ClearVolumeNameCache();

// A file time (UTC) as a local date-time, by the time-zone rules in force
// at that date (summer time for a summer date also in winter); 0 when it
// cannot be represented.
TDateTime FileTimeToLocalDateTime(const struct timespec& fileTime);
// The same from Unix seconds and nanoseconds (64-bit seconds also where
// time_t has 32 bits); false, value 0, when it cannot be represented. The
// one conversion of a file time for every route (the finder's records,
// single paths, readers), so that an entry's dates do not depend on how it
// was found; the fraction is cut to whole milliseconds, display rounding is
// DecodeDateTime's.
bool FileTimeToLocalDateTime(std::int64_t unixSeconds, std::int32_t nanoseconds, TDateTime& value);
// The same for a Windows FILETIME (100-ns ticks since 1601-01-01 UTC), as
// stored in shell links and other files from Windows.
TDateTime FileTimeToLocalDateTime(std::uint64_t windowsFileTime);

// A shell rating value (0 to 99; 1, 25, 50, 75, 99 are one to five stars)
// as stars: 1-11 one, 12-35 two, 36-66 three, 67-85 four, 86 and more five;
// 0 and anything negative give 0.
std::int32_t ShellRatingToStars(std::int32_t value);
// The star rating of a file, 0 to 5: the extended attribute
// "user.baloo.rating" (0 to 10 half stars, as KDE writes it; a half star
// counts as a whole one). 0 when the file has no such attribute (or its
// file system none at all) or holds no rating in it; -1 when it cannot be
// asked (a missing path, no permission, a read error).
// coInitialize has no meaning here and is kept for the callers' sake.
std::int32_t GetShellRating(const std::string& path, bool coInitialize = false);

// The path that the properties sheet shows for path: trimmed, with one
// trailing "/" removed (the root stays "/").
std::string ShellPropertiesPath(std::string_view path);

// The target stored in a Windows shell link file, as Windows wrote it
// ("C:\dir\file.txt", "\\server\share\dir\file"): the link-info local path
// or network share with its suffix. Windows targets never exist here, so
// the stored text is returned as it is, not resolved. Empty for a missing,
// non-regular, too large or damaged file, and for links that carry only an
// item-ID list.
std::string GetShortcutTarget(const std::string& path);
// The same from the bytes of a link file.
std::string ParseShellLinkTarget(std::string_view bytes);

// The key "URL" of the section "InternetShortcut" (names in any case, as
// Windows reads them: the first such section that holds the key); empty
// when the file is missing, no regular file, too large or lacks the key.
std::string GetInternetShortcutURL(const std::string& path);

// Linux keeps no short names: the path itself when it exists, else "".
std::string ExpandShortPath(const std::string& path);

}  // namespace qb

// TAttributeInfo: the star rating of a media file and the target of a
// shortcut (.lnk shell link, .url internet shortcut), plus the Linux reading
// of the file attributes the list shows. One object may read several files
// in turn; never throws.
#pragma once

#include <cstdint>
#include <string>

namespace qb {

class TAttributeInfo {
 public:
  // The shell services need no per-thread set-up on Linux, so construction
  // does nothing beyond the reset (and the read, when a name is given).
  explicit TAttributeInfo(const std::string& fileName = std::string());

  // Resets, stores the name, and by the upper-cased extension alone:
  // URL - Link := the URL key of the InternetShortcut section;
  // LNK - Link := the target stored in the shell link, as Windows wrote it
  //       (not resolved: such targets never exist here);
  // WMV WMA TIFF TIF MP4 MP3 MOV M4A JPG JFIF AVI - Rating := 0 to 5 stars
  //       from the desktop's rating attribute (user.baloo.rating).
  // True whenever the path exists (file or folder: a folder named
  // Photos.JPG is asked for its rating like a file); false otherwise.
  bool ReadFromFile(const std::string& fileName);
  void Reset();

  const std::string& FileName() const { return fileName_; }
  std::int32_t Rating() const { return rating_; }     // 0 none, 1 to 5 stars
  // The rating was asked and answered: false for other extensions, other
  // kinds of file and a file whose attribute could not be asked (Rating()
  // then 0, which is no answer).
  bool RatingRead() const { return ratingRead_; }
  const std::string& Link() const { return link_; }   // outside text: never run as a command
  std::int32_t Tag = 0;

 private:
  std::string fileName_;
  std::int32_t rating_ = 0;
  bool ratingRead_ = false;
  std::string link_;
};

// The Windows file attributes as they read on Linux (lstat, the link itself):
struct TFileAttributeFlags {
  bool ReadOnly = false;      // no write permission bit set for anyone (owner, group, others)
  bool Hidden = false;        // the name begins with "."
  bool System = false;        // not a regular file, folder or link: device, FIFO, socket
  bool Directory = false;     // a folder (a link to a folder is a link, see ReparsePoint)
  bool ReparsePoint = false;  // a symbolic link
  bool Sparse = false;        // fewer blocks allocated than the size needs (holes)
  bool Normal = false;        // none of the above
};

// The flags of a path; false (all flags clear) when the path does not exist.
bool ReadFileAttributeFlags(const std::string& path, TFileAttributeFlags& flags);

}  // namespace qb

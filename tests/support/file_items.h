// Entries of the file list for tests, made the way the list makes them:
// the path and what is read from it (where the name starts, the length,
// the level) through TFileListViewItem::SetPath.
#pragma once

#include <cstdint>
#include <string>

#include "filelist/filelistitems.h"

namespace qb::test {

// A file entry of size bytes in category (0: none).
inline TFileListViewItem Entry(const std::string& path, std::int64_t size = 0, std::int32_t category = 0) {
  TFileListViewItem item;
  item.SetPath(path);
  item.Size = size;
  item.Category = category;
  return item;
}

// A folder entry (a path that may end in "/").
inline TFileListViewItem FolderEntry(const std::string& path, std::int64_t size = 0) {
  TFileListViewItem item = Entry(path, size);
  item.IsFolder = true;
  return item;
}

}  // namespace qb::test

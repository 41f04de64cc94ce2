/*
 * Splits an original path into folder, name and extension, keeps the trimmed parts of a new name
 * beside them, and swaps the keep marker between languages.
 */
#include "framework/filename_creator.h"

#include "core/basic.h"
#include "core/paths.h"

namespace qb {

void TFileNameCreatorObj::Clear() {
  fileNameOld_.clear();
  folderOld_.clear();
  nameOld_.clear();
  extensionOld_.clear();
  folderNew_.clear();
  nameNew_.clear();
  extensionNew_.clear();
  keepSubDirsBaseDir_.clear();
  FileNumber = 1;
  FileCount = 1;
  KeepSubDirs = false;
}

void TFileNameCreatorObj::SetFileNameOld(std::string_view path) {
  fileNameOld_ = std::string(path);
  std::string folder, name, ext;
  // The folder comes from the last delimiter alone: the plain split gives
  // nothing at all for a name without a dot, which loses the folder.
  std::string fileName;
  // Without a delimiter the whole path is taken as the file name.
  if (!SplitAtLastBackslash(path, folder, fileName)) fileName = std::string(path);
  std::string ignored;
  if (fileName.find('.') != std::string::npos) {
    SplitFilePath(fileName, ignored, name, ext);
  } else {
    name = fileName;
  }
  folderOld_ = folder;
  nameOld_ = name;
  extensionOld_ = ext;
}

void TFileNameCreatorObj::SetFolderNew(std::string_view v) { folderNew_ = Trim(v); }
void TFileNameCreatorObj::SetNameNew(std::string_view v) { nameNew_ = Trim(v); }
void TFileNameCreatorObj::SetExtensionNew(std::string_view v) { extensionNew_ = Trim(v); }

void TFileNameCreatorObj::SetKeepSubDirsBaseDir(std::string_view v) {
  std::string s(v);
  // An empty text must not get the "/", or it would turn into the root folder.
  if (!s.empty() && s.back() != '/') s += '/';
  keepSubDirsBaseDir_ = s;
}

std::string TFileNameCreatorObj::TranslateKeepText(std::string_view text, std::int32_t language) {
  if (text.find('<') == std::string_view::npos) return std::string(text);
  std::string s(text);
  // Each language's marker is first brought to "<keep>", so the source language need not be known:
  // "<beibehalten>_1" with language 4 becomes "<keep>_1" and then "<preservar>_1".
  for (const char* marker : {"<beibehalten>", "<preservar>", "<conserver>"})
    s = StrReplaceAll(s, marker, "<keep>");
  switch (language) {
    case 1: return StrReplaceAll(s, "<keep>", "<beibehalten>");
    case 4: return StrReplaceAll(s, "<keep>", "<preservar>");
    case 6: return StrReplaceAll(s, "<keep>", "<conserver>");
    default: return s;
  }
}

}  // namespace qb

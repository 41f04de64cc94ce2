// The parts of an original file name and of the new name a save target
// describes, and the keep marker of each language. No placeholders are
// expanded here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

class TFileNameCreatorObj {
 public:
  TFileNameCreatorObj() { Clear(); }

  // Every text empty, number and count 1, KeepSubDirs false;
  // ExtensionAlwaysLowerCase keeps its value.
  void Clear();

  // Stores the path and splits it: folder without trailing "/", name without
  // extension, extension without dot. A name without a dot gives the whole
  // name and an empty extension, with its folder kept.
  void SetFileNameOld(std::string_view path);
  const std::string& FileNameOld() const { return fileNameOld_; }
  const std::string& FolderOld() const { return folderOld_; }
  const std::string& NameOld() const { return nameOld_; }
  const std::string& ExtensionOld() const { return extensionOld_; }

  // Stored trimmed.
  void SetFolderNew(std::string_view v);
  void SetNameNew(std::string_view v);
  void SetExtensionNew(std::string_view v);
  const std::string& FolderNew() const { return folderNew_; }
  const std::string& NameNew() const { return nameNew_; }
  const std::string& ExtensionNew() const { return extensionNew_; }

  // Stored with a trailing "/" (the empty text stays empty).
  void SetKeepSubDirsBaseDir(std::string_view v);
  const std::string& KeepSubDirsBaseDir() const { return keepSubDirsBaseDir_; }

  std::int32_t FileNumber = 1;
  std::int32_t FileCount = 1;
  bool ExtensionAlwaysLowerCase = true;
  bool KeepSubDirs = false;

  // The keep marker of text put into language (German 1, Spanish 4, French
  // 6, "<keep>" for every other); a text without "<" is returned unchanged.
  static std::string TranslateKeepText(std::string_view text, std::int32_t language);

 private:
  std::string fileNameOld_, folderOld_, nameOld_, extensionOld_;
  std::string folderNew_, nameNew_, extensionNew_, keepSubDirsBaseDir_;
};

}  // namespace qb

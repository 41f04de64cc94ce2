// The texts the file list shows itself (popup menu, dialogs, progress,
// reading status, cell texts) with their English defaults, the text IDs the
// language-aware list applies, the file-category names and the status
// texts of the Status column.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/basic.h"

namespace qb {

// 86 texts in a fixed order (the language-aware list and the dialogs
// address them by position), then 13 singular and 13 plural category names
// indexed by file category. Several entries are empty in English: a list
// that is not language-aware shows them empty.
struct TFileListViewStrRes {
  TFileListViewStrRes();  // English defaults and English category names

  std::string StrOK;
  std::string StrCancel;
  std::string StrYes;
  std::string StrNo;
  std::string StrReset;
  std::string StrResetToDefault;
  std::string StrFile;
  std::string StrFiles;
  std::string StrFileList;
  std::string StrFileLists;
  std::string StrLine;
  std::string StrLines;
  std::string StrCharacter;
  std::string StrCharacters;
  std::string StrWord;
  std::string StrWords;
  std::string StrSearchSubfolders;
  std::string StrSearchFolder;
  std::string StrAddFilesFromFolder;
  std::string StrAddFiles;
  std::string StrError;
  std::string StrDirectoryNotFound;
  std::string StrNotResponding;
  std::string StrLeftOutNoResponse;  // after a count
  std::string StrCurrentFile;
  std::string StrCurrentFolder;
  std::string StrSearchedFiles;
  std::string StrSearchedFolders;
  std::string StrFound;
  std::string StrLastFound;
  std::string StrNote;
  std::string StrFilterChangeInfo;
  std::string StrFilterChangeQuestion;
  std::string StrOpen;
  std::string StrOpenContainingFolder;
  std::string StrImportFileList;
  std::string StrExportFileList;
  std::string StrRemoveAll;
  std::string StrRemoveSelected;
  std::string StrRemoveNotSelected;
  std::string StrRemoveNonexistent;
  std::string StrRemoveWithStatus;
  std::string StrRemoveWithOtherStatus;
  std::string StrCopyToClipboard;
  std::string StrFilter;
  std::string StrName;
  std::string StrExtension;
  std::string StrFormat;
  std::string StrOptions;
  std::string StrProperties;
  std::string StrRegularExpression;
  std::string StrTermsHint;
  std::string StrIncludeHidden;
  std::string StrFilterOnlyFolders;
  std::string StrFilterSingleFiles;
  std::string StrAddFilesTitle;
  std::string StrSearchFolderHint;
  std::string StrMatchCase;
  std::string StrAllowedFormats;
  std::string StrOnlyTextFiles;
  std::string StrUpdateAfterFilterChange;
  std::string StrAlways;
  std::string StrAsk;
  std::string StrNever;
  std::string StrSettings;
  std::string StrUpdate;
  std::string StrApplication;
  std::string StrNotAllAdded;
  std::string StrFileIs;
  std::string StrFilesAre;
  std::string StrAlreadyInList;
  std::string StrFileHas;
  std::string StrFilesHave;
  std::string StrFormatNotAllowed;
  std::string StrColors;
  std::string StrColumn;
  std::string StrColumns;
  std::string StrCategory;
  std::string StrDocuments;
  std::string StrImages;
  std::string StrCheckSums;
  std::string StrDataMedium;
  std::string StrTextFile;
  std::string StrTextFiles;
  std::string StrVideos;
  std::string StrAudioFiles;
  std::string StrAllFiles;
  std::string StrAttributes;

  std::array<std::string, 13> CategoryNames;
  std::array<std::string, 13> CategoryNamesPlural;
};

// One entry of the text record: the member, its English default and the
// text ID the language-aware list sets (kStrResNotSet: the English text
// stays in every language; kStrResEmptied: set to the empty text).
inline constexpr std::int32_t kStrResNotSet = -1;
inline constexpr std::int32_t kStrResEmptied = -2;
struct TFileListViewStrResEntry {
  std::string TFileListViewStrRes::*Member;
  const char* English;
  std::int32_t TextId;
};
extern const std::array<TFileListViewStrResEntry, 88> kFileListViewStrResEntries;

// The status texts by TFileListViewItem::Status: 0 new, 1 modified, 2 not
// modified, 3 processed, 4 error, 5 file not found, 6 invalid file name,
// 7 file already exists, 8 loading failed, 9 processing failed, 10 saving
// failed (English defaults).
inline constexpr std::int32_t kFileListViewStatusCount = 11;
TStrArray DefaultStatusTexts();

}  // namespace qb

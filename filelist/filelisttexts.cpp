/*
 * Supplies the English side of the file list's own texts. A table ties a text member to its
 * default and its language ID, and the record's constructor fills itself from that table, so a new
 * record holds its defaults before a language is applied. Because the table names members by
 * pointer, code that applies a language can walk the same rows and set the same members by TextId.
 * Category names come from GetFileCategoryName instead, and the status texts form a separate array
 * whose positions are the status numbers.
 */
#include "filelist/filelisttexts.h"

#include "core/filetypes.h"
#include "texts/program_texts.h"

namespace qb {

// The constructor goes by member pointer, so the order of the rows does not matter to it:
// StrNotResponding stands near the end here although it is declared much earlier in the record.
// The size 88 has to match the number of rows. With fewer rows the rest of the array would be
// zero-filled and the constructor would assign through a null member pointer; with more, the table
// does not compile. Pieces such as "File is " keep their trailing space so that "already in the
// List." can follow directly.
const std::array<TFileListViewStrResEntry, 88> kFileListViewStrResEntries = {{
    {&TFileListViewStrRes::StrOK, "OK", 188},
    {&TFileListViewStrRes::StrCancel, "Cancel", 196},
    {&TFileListViewStrRes::StrYes, "Yes", 189},
    {&TFileListViewStrRes::StrNo, "No", 190},
    {&TFileListViewStrRes::StrReset, "Reset", 121},
    {&TFileListViewStrRes::StrResetToDefault, "Reset to Default", 122},
    {&TFileListViewStrRes::StrFile, "", 9},
    {&TFileListViewStrRes::StrFiles, "", 10},
    {&TFileListViewStrRes::StrFileList, "", 251},
    {&TFileListViewStrRes::StrFileLists, "", 252},
    {&TFileListViewStrRes::StrLine, "", 130},
    {&TFileListViewStrRes::StrLines, "", 131},
    {&TFileListViewStrRes::StrCharacter, "Character", 390},
    {&TFileListViewStrRes::StrCharacters, "Characters", 391},
    {&TFileListViewStrRes::StrWord, "Word", 395},
    {&TFileListViewStrRes::StrWords, "Words", 396},
    {&TFileListViewStrRes::StrSearchSubfolders, "Search Subfolders", 271},
    {&TFileListViewStrRes::StrSearchFolder, "Search Folder", 508},
    {&TFileListViewStrRes::StrAddFilesFromFolder, "Add Files from Folder", 513},
    {&TFileListViewStrRes::StrAddFiles, "Add Files", 506},
    {&TFileListViewStrRes::StrError, "Error", 7},
    {&TFileListViewStrRes::StrDirectoryNotFound, "Directory not found.", 177},
    {&TFileListViewStrRes::StrCurrentFile, "Current File", 518},
    {&TFileListViewStrRes::StrCurrentFolder, "Current Folder", 519},
    {&TFileListViewStrRes::StrSearchedFiles, "Searched Files", 520},
    {&TFileListViewStrRes::StrSearchedFolders, "Searched Folders", 521},
    {&TFileListViewStrRes::StrFound, "Found", 522},
    {&TFileListViewStrRes::StrLastFound, "Last Found", 523},
    {&TFileListViewStrRes::StrNote, "Note", 4},
    {&TFileListViewStrRes::StrFilterChangeInfo, "", 344},
    {&TFileListViewStrRes::StrFilterChangeQuestion, "", 345},
    {&TFileListViewStrRes::StrOpen, "Open", 220},
    {&TFileListViewStrRes::StrOpenContainingFolder, "Open containing Folder", 272},
    {&TFileListViewStrRes::StrImportFileList, "Import File List", 259},
    {&TFileListViewStrRes::StrExportFileList, "Export File List", 260},
    {&TFileListViewStrRes::StrRemoveAll, "Remove all", 54},
    {&TFileListViewStrRes::StrRemoveSelected, "Remove selected", 61},
    {&TFileListViewStrRes::StrRemoveNotSelected, "Remove not selected", 62},
    {&TFileListViewStrRes::StrRemoveNonexistent, "Remove nonexistent Files", 59},
    {&TFileListViewStrRes::StrRemoveWithStatus, "Remove Files with Status", 56},
    {&TFileListViewStrRes::StrRemoveWithOtherStatus, "Remove Files with not Status", 57},
    {&TFileListViewStrRes::StrCopyToClipboard, "Copy to Clipboard", 536},
    {&TFileListViewStrRes::StrFilter, "", 90},
    {&TFileListViewStrRes::StrName, "", 235},
    {&TFileListViewStrRes::StrExtension, "", 294},
    {&TFileListViewStrRes::StrFormat, "", 290},
    {&TFileListViewStrRes::StrOptions, "", 26},
    {&TFileListViewStrRes::StrProperties, "Properties", 319},
    {&TFileListViewStrRes::StrRegularExpression, "", 107},
    {&TFileListViewStrRes::StrTermsHint, "", 92},
    {&TFileListViewStrRes::StrIncludeHidden, "", 341},
    {&TFileListViewStrRes::StrFilterOnlyFolders, "", 342},
    {&TFileListViewStrRes::StrFilterSingleFiles, "", 343},
    {&TFileListViewStrRes::StrAddFilesTitle, "Add Files", 506},
    {&TFileListViewStrRes::StrSearchFolderHint, "", kStrResEmptied},
    {&TFileListViewStrRes::StrMatchCase, "", 104},
    {&TFileListViewStrRes::StrAllowedFormats, "Allowed Formats", kStrResNotSet},
    {&TFileListViewStrRes::StrOnlyTextFiles, "", 558},
    {&TFileListViewStrRes::StrUpdateAfterFilterChange, "Update File List after Filter Change", 94},
    {&TFileListViewStrRes::StrAlways, "Always", 193},
    {&TFileListViewStrRes::StrAsk, "Ask", 195},
    {&TFileListViewStrRes::StrNever, "Never", 194},
    {&TFileListViewStrRes::StrSettings, "Settings", 11},
    {&TFileListViewStrRes::StrUpdate, "Update", 34},
    {&TFileListViewStrRes::StrApplication, "Application", 69},
    {&TFileListViewStrRes::StrNotAllAdded, "It was not possible to add all Files to the List.", kStrResNotSet},
    {&TFileListViewStrRes::StrFileIs, "File is ", kStrResNotSet},
    {&TFileListViewStrRes::StrFilesAre, "Files are ", kStrResNotSet},
    {&TFileListViewStrRes::StrAlreadyInList, "already in the List.", kStrResNotSet},
    {&TFileListViewStrRes::StrFileHas, "File has ", kStrResNotSet},
    {&TFileListViewStrRes::StrFilesHave, "Files have ", kStrResNotSet},
    {&TFileListViewStrRes::StrFormatNotAllowed, "a Format that is not allowed.", kStrResNotSet},
    {&TFileListViewStrRes::StrColors, "Colors", 597},
    {&TFileListViewStrRes::StrColumn, "", 567},
    {&TFileListViewStrRes::StrColumns, "Columns", 568},
    {&TFileListViewStrRes::StrCategory, "", 240},
    {&TFileListViewStrRes::StrDocuments, "", 570},
    {&TFileListViewStrRes::StrImages, "", 576},
    {&TFileListViewStrRes::StrCheckSums, "", 346},
    {&TFileListViewStrRes::StrDataMedium, "Data Medium", kStrResNotSet},
    {&TFileListViewStrRes::StrTextFile, "", 556},
    {&TFileListViewStrRes::StrTextFiles, "", 557},
    {&TFileListViewStrRes::StrVideos, "", 721},
    {&TFileListViewStrRes::StrAudioFiles, "", 704},
    {&TFileListViewStrRes::StrAllFiles, "", 577},
    {&TFileListViewStrRes::StrAttributes, "", 329},
    {&TFileListViewStrRes::StrNotResponding, "does not respond", kTextNotResponding},
    {&TFileListViewStrRes::StrLeftOutNoResponse, "left out: they do not respond", kTextLeftOutNoResponse},
}};

TFileListViewStrRes::TFileListViewStrRes() {
  // A member without a row in the table would simply stay an empty string. English must not be
  // null, since a std::string cannot be assigned from a null pointer; texts that are empty in
  // English therefore carry "" in the table.
  for (const TFileListViewStrResEntry& e : kFileListViewStrResEntries) this->*e.Member = e.English;
  // The bound 13 is the length of both category arrays in the record. It has to change together
  // with them, or the loop would write past their end or leave names empty.
  for (std::int32_t c = 0; c < 13; ++c) {
    // The flag selects the form: false for the singular and true for the plural, both stored under
    // the same category number.
    CategoryNames[static_cast<std::size_t>(c)] = GetFileCategoryName(c, false);
    CategoryNamesPlural[static_cast<std::size_t>(c)] = GetFileCategoryName(c, true);
  }
}

// The position of a text is the value of TFileListViewItem::Status, so status 5 reads "Error -
// File not found". Inserting or reordering lines would relabel existing entries; a new status
// belongs at the end, together with a higher kFileListViewStatusCount. The array is built anew on
// each call, so a caller can replace texts in its copy without touching the defaults.
TStrArray DefaultStatusTexts() {
  // 3 reads "Processed", as the language-aware list has it, rather than
  // staying empty; 8 is the loading failure (10 the saving one).
  return {"New",
          "Changed",
          "Not Changed",
          "Processed",
          "Error",
          "Error - File not found",
          "Error - Invalid Filename",
          "Error - File already exists",
          "Error - Loading Failed",
          "Error - Processing Failed",
          "Error - Saving Failed"};
}

}  // namespace qb

// The save target's model: where and how an output file is written (folder,
// name and format texts with placeholders, overwrite or new file, three
// options), the preset lists of its combo boxes, its INI storage and the
// placeholder forms of each language. Turning the texts into a path is the
// caller's business; no code here expands placeholders. A panel under
// framework/qt/ shows it. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/basic.h"
#include "framework/filename_creator.h"

namespace qb {

class TDocINI;

enum TSaveSettingsContainerStorageProfile : std::int32_t {
  spCustom, spImgDefFromFile, spImgDefNew, spImgAllFromFile, spImgAllNew,
  spTextDefFromFile, spTextDefNew, spTextAndImgDefFromFile, spTextAndImgDefNew,
};

enum TCaptionFormatSpr : std::int32_t { capFormat, capFileExtension, capFormatAndFileExt };

// One combo box: its preset items and the selected one (-1 none).
struct TSaveTargetCombo {
  TStrArray Items;
  std::int32_t ItemIndex = -1;
};

class TSaveSettingsContainerModel {
 public:
  TSaveSettingsContainerModel();

  // The values; the setters keep the combo texts in step (no OnChange).
  std::string ValFolder = "<keep>";
  std::string ValName = "%name%-1";
  std::string ValFormat = "<keep>";
  bool OptOverwriteFile = false;
  bool OptDeleteOriginalFile = false;
  bool OptOpenFileAfterCreating = false;
  bool OptSaveOnlyInCaseOfChange = false;
  // Carried for the code that builds the output path.
  bool OptKeepSubDirs = false;
  std::string FileInfoBaseDir;
  bool ShowOldFileNamePlaceholders = true;
  bool CreateFolderIfNotExists = true;
  std::int32_t FileInfoFileNumber = 1;
  std::int32_t FileInfoFileCount = 1;

  bool AllowCustomFormat = true;
  // Hidden options are neither written nor read.
  bool ShowOverwriteFile = true;
  bool ShowOpenFileAfterCreating = true;
  bool ShowDeleteOriginalFile = true;
  bool ShowSaveOnlyInCaseOfChange = true;

  // Gaps of the panel's rows, pixels.
  std::int32_t VerticalControlDistanceSmall = 3;
  std::int32_t VerticalControlDistanceLarge = 8;

  bool DefaultOptOpenFileAfterCreating = false;
  bool DefaultOptDeleteOriginalFile = false;
  bool DefaultOptOverwriteFile = false;
  bool DefaultOptSaveOnlyInCaseOfChange = false;

  std::string CaptionFolder = "Folder:";
  std::string CaptionName = "Name:";
  std::string CaptionFormat = "Format:";
  TCaptionFormatSpr CaptionFormatSpr = capFormat;
  // Captions of the radio buttons and check boxes (set by SetLanguage).
  std::string CaptionOverwrite = "Overwrite File";
  std::string CaptionNewFile = "Save as new File";
  std::string CaptionSaveOnlyOnChange = "Save only in case of a Change";
  std::string CaptionDeleteOriginal = "Delete original File";
  std::string CaptionOpenAfterCreating = "Open File after creating";

  TSaveTargetCombo FolderCombo, NameCombo, FormatCombo;
  TFileNameCreatorObj FileNameCreator;

  // After any user change (the panel's *Changed calls).
  std::function<void()> OnChange;

  TSaveSettingsContainerStorageProfile StorageProfile() const { return profile_; }
  // Fills the three preset lists (nothing for spCustom or an unchanged
  // profile); text profiles allow a typed format.
  void SetStorageProfile(TSaveSettingsContainerStorageProfile profile);

  // User changes, reported by the panel; each fires OnChange.
  void OverwriteChanged(bool overwrite);
  void FolderChanged(std::string_view text);
  void NameChanged(std::string_view text);
  // Stores the text up to " - ", trimmed ("PNG - Portable ..." gives "PNG").
  void FormatChanged(std::string_view text);
  void OptionChanged(bool& option, bool checked);

  // Folder, name and format from a path; a name with an extension but no
  // folder sets only name and format. False, nothing changed, otherwise.
  bool SetTargetFromPath(std::string_view path);
  // Each shown option to its default.
  void ResetOptions();
  // ResetOptions, then the combo texts and items in the current language.
  void Reset();

  // Keys "folder", "name", "format", then the shown options as "1"/"0"
  // (only those away from their defaults when onlyChanged).
  void SaveSettings(TDocINI& ini, const std::string& section, bool onlyChanged) const;
  // Reads them back; an option key that is neither "1" nor "0" counts as
  // missing and is marked refused in ini.
  void LoadSettings(const TDocINI& ini, const std::string& section, bool loadDefaultIfNoKey);

  // Captions from SprTexts, combo texts and items through
  // TranslatePlaceholders (selection kept).
  void SetLanguage(std::int32_t language);
  std::int32_t Language() const { return language_; }

  // Placeholders of every language back to English, then into language (1
  // German, 4 Spanish, 6 French); the backslash form of the folder preset
  // that older files hold is read as "%folder%/new".
  static std::string TranslatePlaceholders(std::string_view text, std::int32_t language);

 private:
  TSaveSettingsContainerStorageProfile profile_ = spCustom;
  std::int32_t language_ = 0;
};

}  // namespace qb

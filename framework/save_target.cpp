/*
 * Keeps the folder, name and format texts and the options that say where an output file goes.
 * SetStorageProfile fills the preset lists and copies the selected entries into the values; the
 * panel's changes then overwrite those values and fire OnChange. SaveSettings and LoadSettings
 * move them to and from an INI section, and SetLanguage rewrites captions, lists and values for
 * another language. One table of member pointers drives resetting, saving and loading of the
 * options, so the three treat hidden options alike.
 */
#include "framework/save_target.h"

#include "core/basic.h"
#include "core/docini.h"
#include "core/paths.h"
#include "texts/text_table.h"

namespace qb {

namespace {

// FormatChanged cuts each entry at the first " - ", so the part before it must be the bare format:
// "TIF - Tagged Image File Format" gives "TIF".
const TStrArray kImageFormatsAll = {
    "JPG - JPEG-Image", "PNG - Portable Network Graphics", "BMP - Bitmap", "DIP - Bitmap",
    "GIF - Graphics Interchange Format", "TIF - Tagged Image File Format",
    "TIFF - Tagged Image File Format", "ICO - Windows Icon", "ICNS - MacOS Icon",
    "CUR - Windows Cursor", "PSD - Photoshop Document", "PDD - Photoshop Document",
    "JFIF - JPEG-Image", "JPEG - JPEG-Image", "JPE - JPEG-Image", "JIF - JPEG-Image",
    "MNG - Multiple-Image Network Graphics", "JNG - JPEG Network Graphics",
    "PGM - Portable Gray Map", "PPM - Portable Pixel Map", "PAM - Portable Arbitrary Map",
    "PFM - Portable Float Map", "JP2 - JPEG2000", "J2K - JPEG2000", "J2C - JPEG2000",
    "JPX - JPEG2000", "JPC - JPEG2000", "DDS - DirectDraw Surface",
    "TGA - TrueVision Targa Image"};

bool IsFromFileProfile(TSaveSettingsContainerStorageProfile p) {
  return p == spImgDefFromFile || p == spImgAllFromFile || p == spTextDefFromFile ||
         p == spTextAndImgDefFromFile;
}

// Ties an INI key to the value, default and visibility flag of one option through member pointers,
// so that a single loop can handle them all.
struct TOptionKey {
  const char* Key;
  bool TSaveSettingsContainerModel::*Value;
  bool TSaveSettingsContainerModel::*Default;
  bool TSaveSettingsContainerModel::*Shown;
};

// The storage order of the four options.
const TOptionKey kOptionKeys[] = {
    {"overwrite_file", &TSaveSettingsContainerModel::OptOverwriteFile,
     &TSaveSettingsContainerModel::DefaultOptOverwriteFile,
     &TSaveSettingsContainerModel::ShowOverwriteFile},
    {"delete_original_file", &TSaveSettingsContainerModel::OptDeleteOriginalFile,
     &TSaveSettingsContainerModel::DefaultOptDeleteOriginalFile,
     &TSaveSettingsContainerModel::ShowDeleteOriginalFile},
    {"open_file_after_creating", &TSaveSettingsContainerModel::OptOpenFileAfterCreating,
     &TSaveSettingsContainerModel::DefaultOptOpenFileAfterCreating,
     &TSaveSettingsContainerModel::ShowOpenFileAfterCreating},
    {"save_only_in_case_of_change", &TSaveSettingsContainerModel::OptSaveOnlyInCaseOfChange,
     &TSaveSettingsContainerModel::DefaultOptSaveOnlyInCaseOfChange,
     &TSaveSettingsContainerModel::ShowSaveOnlyInCaseOfChange},
};

// The fallback serves ids beyond the end of the table, for example while no texts are loaded: with
// 200 entries, id 184 comes from the table and id 293 gives the fallback.
std::string Text(int id, const char* fallback) {
  return id < static_cast<int>(SprTexts.size()) ? SprText(id) : std::string(fallback);
}

}  // namespace

TSaveSettingsContainerModel::TSaveSettingsContainerModel() {
  FolderCombo = {{"<keep>"}, 0};
  NameCombo = {{"<keep>"}, 0};
  FormatCombo = {{"<keep>"}, 0};
}

// Switching to spCustom only records the profile; lists and values stay as they are. Any other new
// profile replaces all three lists.
void TSaveSettingsContainerModel::SetStorageProfile(TSaveSettingsContainerStorageProfile profile) {
  if (profile == profile_) return;
  profile_ = profile;
  if (profile == spCustom) return;
  // Relies on the order of the enum: all text profiles come after the image ones. A new image
  // profile added at the end would wrongly allow typed formats.
  AllowCustomFormat = profile >= spTextDefFromFile;
  const bool fromFile = IsFromFileProfile(profile);
  // An empty combo has ItemIndex -1. Lists that get no selection below keep that, and their value
  // stays as it was.
  FolderCombo = {};
  NameCombo = {};
  FormatCombo = {};
  if (fromFile) {
    FolderCombo = {{"<keep>", "%folder%/new", "%folder%/%yyyy%-%mm%-%dd%"}, 0};
    // The selected index 1 is "%name%-1", so the proposed name differs from the source file's.
    NameCombo = {{"<keep>", "%name%-1", "%name%", "%num%", "%abs0num%", "%abs0num%-%abs%",
                  "%folder1%-%num%", "%yyyy%-%mm%-%dd%", "%hh%-%ii%-%ss%", "%date% %time%",
                  "%name%_%date%_%time%"},
                 1};
    FormatCombo.Items.push_back("<keep>");
  } else {
    // Without a source file there is no name to keep or extend, so only date and time patterns are
    // offered and none is selected.
    NameCombo.Items = {"%yyyy%-%mm%-%dd%", "%hh%-%ii%-%ss%", "%date% %time%"};
  }
  TStrArray& f = FormatCombo.Items;
  // The formats go behind "<keep>" where it was added. Index 0 therefore means keeping the format
  // for the FromFile profiles and the first listed format, such as JPG, for the others.
  switch (profile) {
    case spImgDefFromFile: case spImgDefNew: f.insert(f.end(), {"JPG", "PNG", "BMP"}); break;
    case spImgAllFromFile: case spImgAllNew:
      f.insert(f.end(), kImageFormatsAll.begin(), kImageFormatsAll.end());
      break;
    case spTextDefFromFile: case spTextDefNew: f.insert(f.end(), {"TXT", "DAT"}); break;
    default: f.insert(f.end(), {"TXT", "DAT", "JPG", "PNG", "BMP"}); break;
  }
  FormatCombo.ItemIndex = f.empty() ? -1 : 0;
  // Must come before the values are taken from the lists, so that both hold the placeholders of
  // the current language.
  for (TSaveTargetCombo* c : {&FolderCombo, &NameCombo, &FormatCombo})
    for (std::string& item : c->Items) item = TranslatePlaceholders(item, language_);
  // The selected items become the values, as the combo boxes' texts do.
  if (!FolderCombo.Items.empty()) ValFolder = FolderCombo.Items[FolderCombo.ItemIndex];
  if (NameCombo.ItemIndex >= 0) ValName = NameCombo.Items[NameCombo.ItemIndex];
  // Goes through FormatChanged to drop the description: spImgAllNew selects "JPG - JPEG-Image" and
  // stores "JPG". This also fires OnChange, once and after folder and name are set.
  if (FormatCombo.ItemIndex >= 0) FormatChanged(FormatCombo.Items[FormatCombo.ItemIndex]);
}

void TSaveSettingsContainerModel::OverwriteChanged(bool overwrite) {
  OptOverwriteFile = overwrite;
  if (OnChange) OnChange();
}

void TSaveSettingsContainerModel::FolderChanged(std::string_view text) {
  ValFolder = std::string(text);
  if (OnChange) OnChange();
}

void TSaveSettingsContainerModel::NameChanged(std::string_view text) {
  ValName = std::string(text);
  if (OnChange) OnChange();
}

void TSaveSettingsContainerModel::FormatChanged(std::string_view text) {
  const std::size_t p = text.find(" - ");
  ValFormat = Trim(p == std::string_view::npos ? text : text.substr(0, p));
  if (OnChange) OnChange();
}

// The caller passes the option's own flag by reference, so one method serves all check boxes.
void TSaveSettingsContainerModel::OptionChanged(bool& option, bool checked) {
  option = checked;
  if (OnChange) OnChange();
}

// The parts are split into locals first, so a refused path leaves the values alone. Without a
// folder an extension is required, so that a bare word is not taken for a file name. OnChange is
// not fired.
bool TSaveSettingsContainerModel::SetTargetFromPath(std::string_view path) {
  if (path.empty()) return false;
  std::string folder, name, ext;
  const bool full = SplitFilePath(path, folder, name, ext);
  if (full) {
    ValFolder = folder;
    ValName = name;
    ValFormat = ext;
    return true;
  }
  if (ext.empty()) return false;
  ValName = name;
  ValFormat = ext;
  return true;
}

// Hidden options keep their value, since the user could not see them change.
void TSaveSettingsContainerModel::ResetOptions() {
  for (const TOptionKey& o : kOptionKeys)
    if (this->*o.Shown) this->*o.Value = this->*o.Default;
}

// Folder, name and format texts are not set back to presets; they only pass through the
// translation again.
void TSaveSettingsContainerModel::Reset() {
  ResetOptions();
  SetLanguage(language_);
}

// The three texts are written each time. An option left out by onlyChanged comes back as its
// default only if LoadSettings is called with loadDefaultIfNoKey; otherwise the model's present
// value stays.
void TSaveSettingsContainerModel::SaveSettings(TDocINI& ini, const std::string& section,
                                               bool onlyChanged) const {
  ini.WriteString(section, "folder", ValFolder);
  ini.WriteString(section, "name", ValName);
  ini.WriteString(section, "format", ValFormat);
  for (const TOptionKey& o : kOptionKeys) {
    if (!(this->*o.Shown)) continue;
    if (onlyChanged && this->*o.Value == this->*o.Default) continue;
    ini.WriteBool(section, o.Key, this->*o.Value);
  }
}

// A missing text key leaves its value untouched. The texts are taken as stored, in whatever
// language they were saved, until SetLanguage translates them. OnChange is not fired.
void TSaveSettingsContainerModel::LoadSettings(const TDocINI& ini, const std::string& section,
                                               bool loadDefaultIfNoKey) {
  std::string v;
  if (ini.TryReadString(section, "folder", v)) ValFolder = v;
  if (ini.TryReadString(section, "name", v)) ValName = v;
  if (ini.TryReadString(section, "format", v)) ValFormat = v;
  for (const TOptionKey& o : kOptionKeys)
    if (this->*o.Shown)
      this->*o.Value = ini.ReadBool(section, o.Key, loadDefaultIfNoKey ? this->*o.Default : this->*o.Value);
}

// Captions come from the text table as it is loaded now, and the language number only steers the
// placeholders, so a new language's texts must be loaded before this call.
void TSaveSettingsContainerModel::SetLanguage(std::int32_t language) {
  language_ = language;
  std::string ext = Text(293, "File Extension");
  // Keeps the caption short: "File Extension" has 14 bytes and stays, while a text over 17 bytes
  // is replaced by the shorter one. size() counts bytes, so an umlaut in UTF-8 counts as two.
  if (ext.size() > 17) ext = Text(294, "Extension");
  CaptionOverwrite = Text(499, "Overwrite original File");
  CaptionNewFile = Text(497, "Save as new File") + ":";
  CaptionFolder = Text(245, "Folder") + ":";
  CaptionName = Text(235, "Name") + ":";
  switch (CaptionFormatSpr) {
    case capFileExtension: CaptionFormat = ext + ":"; break;
    case capFormatAndFileExt: CaptionFormat = Text(290, "Format") + "/" + ext + ":"; break;
    default: CaptionFormat = Text(290, "Format") + ":"; break;
  }
  CaptionOpenAfterCreating = Text(184, "Open file after creating");
  CaptionDeleteOriginal = Text(500, "Delete original File");
  CaptionSaveOnlyOnChange = Text(187, "Save only in case of a change");
  for (TSaveTargetCombo* c : {&FolderCombo, &NameCombo, &FormatCombo})
    for (std::string& item : c->Items) item = TranslatePlaceholders(item, language);
  // The values are translated on their own because they may be typed texts that are in none of the
  // lists.
  ValFolder = TranslatePlaceholders(ValFolder, language);
  ValName = TranslatePlaceholders(ValName, language);
  ValFormat = TranslatePlaceholders(ValFormat, language);
}

// Works in two steps with English in the middle, so the language of the input need not be known:
// "%ordner%\neu" becomes "%folder%/new" and, for language 6, "%dossier%/nouveau".
std::string TSaveSettingsContainerModel::TranslatePlaceholders(std::string_view text,
                                                               std::int32_t language) {
  std::string s = TFileNameCreatorObj::TranslateKeepText(text, language);
  if (s.find('%') == std::string::npos) return s;
  // Order counts: the whole folder presets stand before the single words. If "%ordner" were
  // replaced first, "%ordner%/neu" would become "%folder%/neu", which no later entry matches. The
  // folder words lack the closing percent sign so that numbered forms match too: "%ordner1%"
  // becomes "%folder1%".
  static const std::pair<const char*, const char*> kToEnglish[] = {
      {"%ordner%\\neu", "%folder%/new"},   {"%carpeta%\\nuevo", "%folder%/new"},
      {"%dossier%\\nouveau", "%folder%/new"}, {"%folder%\\new", "%folder%/new"},
      {"%ordner%/neu", "%folder%/new"},    {"%carpeta%/nuevo", "%folder%/new"},
      {"%dossier%/nouveau", "%folder%/new"}, {"%ordner", "%folder"},
      {"%dossier", "%folder"},             {"%carpeta", "%folder"},
      {"%jjjj%", "%yyyy%"},                {"%jj%", "%yy%"},
      {"%tt%", "%dd%"},                    {"%t%", "%d%"},
  };
  for (const auto& [from, to] : kToEnglish) s = StrReplaceAll(s, from, to);
  auto apply = [&s](std::initializer_list<std::pair<const char*, const char*>> pairs) {
    for (const auto& [from, to] : pairs) s = StrReplaceAll(s, from, to);
  };
  // The preset again comes before the plain folder word, for the same reason. Spanish and French
  // replace only the folder forms; any other language number leaves the English text.
  switch (language) {
    case 1:
      apply({{"%folder%/new", "%ordner%/neu"}, {"%folder", "%ordner"}, {"%yyyy%", "%jjjj%"},
             {"%yy%", "%jj%"}, {"%dd%", "%tt%"}, {"%d%", "%t%"}});
      break;
    case 4: apply({{"%folder%/new", "%carpeta%/nuevo"}, {"%folder", "%carpeta"}}); break;
    case 6: apply({{"%folder%/new", "%dossier%/nouveau"}, {"%folder", "%dossier"}}); break;
    default: break;
  }
  return s;
}

}  // namespace qb

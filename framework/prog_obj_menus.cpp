// The settings, profiles and information menus and the command line of the
// program object.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/basic.h"
#include "core/fsanswer.h"
#include "core/paths.h"
#include "core/textfile.h"
#include "framework/limits.h"
#include "framework/orl_prog_obj.h"
#include "framework/save_target.h"
#include "framework/settings_object.h"
#include "texts/text_table.h"

namespace qb {

namespace {

// Builds the settings, profiles and information menus on the owner window and sorts the command
// line into files, folders, switches and key=value pairs. Items are known by fixed names: the
// builders create them with a click kind and a tag, MenuCaption finds the text for a name, and
// MenuItemClick turns kind and tag into an action. BuildMenus has to run before BuildProfilesMenu,
// because profile entries need "m_settings" and, once present, make BuildMenus take that menu as
// already built. ProcessCommandLine first asks on a worker what each parameter names, then feeds
// either OnOpenFiles or the batch list, save container and batch handler.
constexpr std::string_view kProfilePrefix = "m_settings_profiles_";

struct MenuText {
  std::string_view name;
  int textID;
};

// Only names whose caption is one plain text stand here; composed captions and separators are
// handled in MenuCaption, and their names are appended in MenuNames. A new fixed item needs an
// entry in one of the two ways, or its caption comes out empty.
constexpr MenuText kMenuTexts[] = {
    {"m_settings", 11},
    {"m_settings_systemintegeration", 726},
    {"m_settings_filefolderassociations", 728},
    {"m_settings_fileassociations", 729},
    {"m_settings_language", 769},
    {"m_settings_reset", 786},
    {"m_info0", 792},
    {"m_info1", 793},
    {"m_info2", 795},
    {"m_info3", 797},
    {"m_info4", 798},
    {"m_info5", 799},
};

// Only the first "&" is doubled, so that it shows as a character: "A & B" becomes "A && B". A
// later "&" stays single and still marks a mnemonic.
std::string DoubleFirstAmpersand(std::string text) {
  const auto pos = text.find('&');
  if (pos != std::string::npos) text.insert(pos, "&");
  return text;
}

// What a command-line parameter names: a folder, a regular file (a link to
// one counts; FIFOs and devices do not) with its size, or neither.
struct TParamKind {
  bool Folder = false, File = false;
  std::uint64_t Size = 0;
};
// stat follows links, so a link counts as what it points to. An empty path or a failed stat gives
// neither folder nor file, the same as a parameter that is no path at all. The call can block on a
// silent share, which is why the callers here run it through a worker.
TParamKind KindOf(const std::string& path) {
  TParamKind kind;
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return kind;
  kind.Folder = S_ISDIR(st.st_mode);
  kind.File = S_ISREG(st.st_mode);
  kind.Size = static_cast<std::uint64_t>(st.st_size);
  return kind;
}

// A command-line path as the list keeps it: absolute from the working
// folder and lexically normal ("." and ".." folded, doubled "/" gone), so
// that one file named three ways is one entry. Links stay as named.
std::string AbsoluteNormalPath(const std::string& p) {
  if (p.empty()) return p;
  std::filesystem::path path(p);
  if (!path.is_absolute()) {
    std::error_code ec;
    // When the working folder can't be read, ec takes the error instead of an exception and the
    // path stays relative.
    path = std::filesystem::current_path(ec) / path;
  }
  return path.lexically_normal().string();
}

// Maps "", blanks and "keep" to the marker "<keep>"; other values come back trimmed. The
// comparison is case-sensitive, so "Keep" is taken as a real value.
std::string KeepPlaceholder(std::string value) {
  value = Trim(value);
  return (value.empty() || value == "keep") ? std::string("<keep>") : value;
}

}  // namespace

// The table's names plus those whose captions MenuCaption composes. Custom tabs and profile
// entries are left out, since their names depend on counts known only at run time.
std::vector<std::string> TOrlProgObj::MenuNames() {
  std::vector<std::string> names;
  for (const MenuText& t : kMenuTexts) names.emplace_back(t.name);
  for (const char* n : {"m_settings_codepage", "m_settings_save", "m_info", "m_info6",
                        "m_settings_divider1", "m_settings_divider2", "m_settings_divider3"})
    names.emplace_back(n);
  return names;
}

std::string TOrlProgObj::MenuCaption(const std::string& name) const {
  for (const MenuText& t : kMenuTexts)
    if (t.name == name) return SprText(t.textID);
  if (name == "m_settings_codepage") return SprText(226) + " " + SprText(557);
  if (name == "m_settings_save") return SprText(777) + "...";
  if (name == "m_info") return DoubleFirstAmpersand(SprText(766));
  // The suffix test also covers the dividers made at run time, such as "m_settings_tab0_divider"
  // and "m_settings_profiles_divider".
  if (name == "m_info6" || name.starts_with("m_settings_divider") || name.ends_with("_divider"))
    return "-";
  return {};
}

void TOrlProgObj::BuildMenus() {
  if (!form_) return;
  // An empty sub-menu is the sign that nothing was built yet, so a second call adds no duplicates,
  // while a bare "m_settings" the window already has is filled rather than made again.
  if (MenuSettings && form_->SubItemNames("m_settings").empty()) {
    if (!form_->HasMenuItem("m_settings")) {
      TProgObjMenuItem top;
      top.Name = "m_settings";
      form_->AddMenuItem(top);
    }
    auto add = [this](const std::string& name, std::int32_t tag, TProgObjMenuClick click,
                      bool separator = false) {
      TProgObjMenuItem item;
      item.Parent = "m_settings";
      item.Name = name;
      item.Tag = tag;
      item.Click = click;
      item.Separator = separator;
      form_->AddMenuItem(item);
    };
    // Counts the entries since the last numbered divider, so that a divider is not put before the
    // first entry. With one custom tab, file associations and the language page: 1 gives divider1
    // and resets to 0, the integration entry makes it 1 again for divider2, and the language entry
    // makes it 1 for divider3.
    int counter = 0;
    for (std::int32_t i = 0; i < settings_->CustomTabCount(); ++i) {
      const std::string name = "m_settings_tab" + std::to_string(i);
      // The tag is the page handed to ShowSettingsDialogHook: here the custom tab's index, further
      // down 7000 to 7003 for the built-in pages.
      add(name, i, TProgObjMenuClick::Settings);
      ++counter;
      if (settings_->GetCustomTabDivider(i)) {
        add(name + "_divider", 0, TProgObjMenuClick::None, true);
        ++counter;
      }
    }
    if (tabCodePage_) {
      add("m_settings_codepage", 7000, TProgObjMenuClick::Settings);
      ++counter;
    }
    // Without the language page neither divider1 nor divider2 is made, and the count runs on to
    // divider3.
    if (counter > 0 && tabLanguage_) {
      add("m_settings_divider1", 0, TProgObjMenuClick::None, true);
      counter = 0;
    }
    if (SettingsTabFileAssociations || SettingsTabAutoStart || SettingsTabContextMenu ||
        SettingsTabProgramShortCut) {
      add("m_settings_systemintegeration", 7003, TProgObjMenuClick::Settings);
      ++counter;
      // This entry opens the same page 7003 as the one above; only its name, and with it the
      // caption, depends on whether context menu entries are offered too.
      if (SettingsTabFileAssociations)
        add(SettingsTabContextMenu ? "m_settings_filefolderassociations"
                                   : "m_settings_fileassociations",
            7003, TProgObjMenuClick::Settings);
    }
    if (counter > 0 && tabLanguage_) {
      add("m_settings_divider2", 0, TProgObjMenuClick::None, true);
      counter = 0;
    }
    if (tabLanguage_) {
      add("m_settings_language", 7001, TProgObjMenuClick::Settings);
      ++counter;
    }
    if (counter > 0 && (tabSaveSettings_ || MenuSettingsShowReset))
      add("m_settings_divider3", 0, TProgObjMenuClick::None, true);
    if (tabSaveSettings_) add("m_settings_save", 7002, TProgObjMenuClick::Settings);
    if (MenuSettingsShowReset) add("m_settings_reset", 0, TProgObjMenuClick::Reset);
  }
  if (MenuInfo && !form_->HasMenuItem("m_info")) {
    TProgObjMenuItem top;
    top.Name = "m_info";
    form_->AddMenuItem(top);
    // Items 0 to 5 get the tags 5000 to 5005, which ShowDialog receives as the tab; item 6 is the
    // separator and keeps tag 0.
    for (int i = 0; i <= 6; ++i) {
      TProgObjMenuItem item;
      item.Parent = "m_info";
      item.Name = "m_info" + std::to_string(i);
      item.Separator = i == 6;
      item.Tag = i < 6 ? 5000 + i : 0;
      item.Click = i < 6 ? TProgObjMenuClick::Info : TProgObjMenuClick::None;
      item.ShortcutF1 = i == 0;
      form_->AddMenuItem(item);
    }
  }
}

void TOrlProgObj::BuildProfilesMenu() {
  if (!form_ || !form_->HasMenuItem("m_settings")) return;
  // The settings folders are listed on a worker (they may lie on a share):
  // the menu follows when the names come, the latest asking's only.
  const std::uint64_t asking = ++profilesAsked_;
  // The callback carries its own number: if askings 4 and 5 are both open, the answer to 4 finds
  // profilesAsked_ at 5 and is dropped, whichever arrives first.
  settings_->AskProfileNames(this, [this, asking](TStrArray names) {
    if (asking == profilesAsked_) FillProfilesMenu(names);
  });
}

void TOrlProgObj::FillProfilesMenu(const TStrArray& names) {
  // Checked again because the answer comes later, when the window or its menu may be gone.
  if (!form_ || !form_->HasMenuItem("m_settings")) return;
  const std::vector<std::string> subs = form_->SubItemNames("m_settings");
  // The prefix matches the old divider as well, so an empty name list leaves no lone divider
  // behind. The loop walks a copy of the names, which removal does not disturb.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (it->starts_with(kProfilePrefix)) form_->RemoveMenuItem(*it);
  if (names.empty()) return;
  TProgObjMenuItem divider;
  divider.Parent = "m_settings";
  divider.Name = std::string(kProfilePrefix) + "divider";
  divider.Separator = true;
  form_->AddMenuItem(divider);
  for (std::size_t i = 0; i < names.size(); ++i) {
    TProgObjMenuItem item;
    item.Parent = "m_settings";
    // Named by position, since a profile name may hold any characters; the real name travels in
    // Data.
    item.Name = std::string(kProfilePrefix) + std::to_string(i);
    item.Click = TProgObjMenuClick::Profile;
    item.Data = names[i];
    form_->AddMenuItem(item);
    // The name shown as it is: "&" would otherwise mark a mnemonic.
    std::string caption;
    // "R&D" becomes "R&&D"; every "&" is doubled here, unlike in DoubleFirstAmpersand.
    for (char c : names[i]) caption += c == '&' ? std::string("&&") : std::string(1, c);
    form_->SetMenuCaption(item.Name, caption);
  }
}

void TOrlProgObj::MenuItemClick(const TProgObjMenuItem& item) {
  switch (item.Click) {
    case TProgObjMenuClick::Settings:
      // Tag 0 is valid here, being the first custom tab, while the information branch ignores it.
      if (ShowSettingsDialogHook) ShowSettingsDialogHook(item.Tag);
      break;
    case TProgObjMenuClick::Reset:
      settings_->ResetSettings();
      break;
    case TProgObjMenuClick::Profile:
      // The name travels as data: the caption may carry mnemonics.
      settings_->LoadSettings(item.Data, true);
      break;
    case TProgObjMenuClick::Info:
      if (item.Tag != 0 && infoDialog_) infoDialog_->ShowDialog(item.Tag);
      break;
    case TProgObjMenuClick::None:
      break;
  }
}

// ---- Command line ---------------------------------------------------------------------------

void TOrlProgObj::ProcessCommandLine(bool batchMode, const TStrArray& params) {
  TStrArray files, folders, others;
  TKeyValueArrayObj work;
  // work starts from the preset batch parameters and is overridden by the command line; given
  // holds the command line's pairs alone, so that the save options below can tell an explicit
  // value from a preset. batchParameters_ itself is not changed.
  work.AddItems(batchParameters_);
  TKeyValueArrayObj given;
  bool settingsLoaded = false;
  // What each parameter names, asked on a worker: a path on a share whose
  // server is silent has no answer and goes to the list as a file, which
  // says that it did not respond (a running window hands its second
  // instance's paths over here).
  // The loop turns meanwhile (painting, the window manager's pings); the
  // user's input waits for the few seconds a silent share may cost.
  std::vector<std::optional<TParamKind>> kinds(params.size());
  // Each answer is stored under its parameter's index, so the order of arrival doesn't matter; an
  // empty slot means no answer. The worker gets its own shared copy of the parameters and does not
  // depend on the caller's list.
  AnswerEach<TParamKind>(
      std::make_shared<const TStrArray>(params), [](const std::string& p) { return KindOf(p); },
      [&](std::size_t i, std::optional<TParamKind> k) { kinds[i] = k; },
      [] {
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
      });
  for (std::size_t i = 0; i < params.size(); ++i) {
    const std::string& param = params[i];
    const bool answered = kinds[i].has_value();
    const TParamKind kind = kinds[i].value_or(TParamKind{});
    // Switches and key=value pairs stay as given, also where the working
    // folder did not answer; paths are taken absolute.
    const bool silentPath = !answered && !param.empty() && param[0] != '-' && param.find('=') == std::string::npos;
    const bool isPath = HasFileExt(param, progFileExtSettings_) || kind.Folder || kind.File || silentPath;
    const std::string p = isPath ? AbsoluteNormalPath(param) : param;
    if (HasFileExt(p, progFileExtSettings_)) {
      // A settings file that did not answer is not loaded, since reading it here would block the
      // GUI thread.
      if (answered) settingsLoaded = settings_->LoadSettings(p, false);
    } else if (kind.Folder) {
      // lexically_normal keeps a trailing "/", so "/data/in/" is cut to "/data/in" to match the
      // same folder named without it.
      std::string folder = p;
      // "/" alone stays the root.
      if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      folders.push_back(folder);
    } else if (kind.File || silentPath) {
      // Tested before the "=" split, so an existing file "a=b.txt" is a file and not a pair.
      files.push_back(p);
    } else if (p == "-batch" || p == "-cl") {
      continue;
    } else if (p.find('=') == std::string::npos) {
      others.push_back(p);
    } else {
      // Split at the first "=", so "filter-name=a=b" gives the value "a=b".
      const auto eq = p.find('=');
      const std::string key = p.substr(0, eq);
      const std::string value = p.substr(eq + 1);
      work.AddOrSet(key, value);
      given.Add(key, value);
      // Matches "al", "al1", "al12" and so on, but not "align". Such a value names a text file of
      // actions, while "a", "a1" and the like carry the action itself; both are appended in
      // command-line order.
      if (key.starts_with("al") && RemoveDigits(key) == "al") {
        // Waited for as a user waits: shown after a moment, with Cancel.
        const std::optional<TParamKind> list = AwaitFs<TParamKind>(value, [value] { return KindOf(value); });
        // Only a regular file within the size limit is read: a FIFO could block the read, and a
        // huge file would be taken into memory whole. No answer skips the list.
        if (list && list->File && list->Size <= limits::kMaxActionListParamBytes) {
          const std::string text = LoadTextFile(value);
          if (!text.empty()) actionText_ += text + "\r\n";
        }
      } else if (key.starts_with("a") && RemoveDigits(key) == "a") {
        actionText_ += value + "\r\n";
      }
    }
  }
  // Outside batch mode the switches and pairs go no further, though settings files were loaded and
  // actions collected above.
  if (!batchMode) {
    if (OnOpenFiles && (!files.empty() || !folders.empty())) OnOpenFiles(files, folders);
    return;
  }
  batchSources_.SetSources(files, folders);
  if (BatchFileListView) {
    TBatchFileList& list = *BatchFileListView;
    list.SetSearchFeedback(false, false);
    for (const std::string& f : files) list.AddFile(f);
    if (!folders.empty()) {
      TBatchSearchOptions o;
      o.NamePattern = Trim(work.GetValue("filter-name", ""));
      const std::string ext = Trim(work.GetValue("filter-ext", ""));
      TStrArray parts;
      // "txt-log--md" gives txt, log and md; empty parts are dropped.
      if (!ext.empty()) Explode(parts, "-", ext);
      for (const std::string& e : parts)
        if (!e.empty()) o.Extensions.push_back(e);
      o.NameRegex = work.GetValue("filter-name-regex", "") == "1";
      o.NameMatchCase = work.GetValue("filter-name-matchcase", "") == "1";
      // A missing key counts as off, which replaces the structure's default of true.
      o.SearchSubDirectories = work.GetValue("search-subdirs", "") == "1";
      o.AddHiddenFiles = work.GetValue("filter-hiddenfiles", "") == "1";
      o.AddOnlyTextFiles = work.GetValue("filter-onlytextfiles", "") == "1";
      o.SaveBaseDir = work.GetValue("keep-subdirs", "") == "1";
      // Has to come before AddFolder, which searches at once with the options in force.
      list.SetSearchOptions(o);
      for (const std::string& d : folders) list.AddFolder(d);
    }
  }
  if (BatchSaveContainer) {
    TSaveSettingsContainerModel& c = *BatchSaveContainer;
    // A loaded settings file beats the presets, and the command line beats both. With a file
    // loaded and "delfile" only preset, the container's value stays; without a file, each option
    // is set and missing ones become "<keep>" or false.
    auto keep = [&](std::string_view key) { return settingsLoaded && !given.ContainsKey(key); };
    if (!keep("save-folder")) c.ValFolder = KeepPlaceholder(work.GetValue("save-folder", ""));
    if (!keep("save-name")) c.ValName = KeepPlaceholder(work.GetValue("save-name", ""));
    const bool formatGiven = given.ContainsKey("save-ext") || given.ContainsKey("save-format");
    if (formatGiven || !settingsLoaded) {
      const std::string ext = KeepPlaceholder(work.GetValue("save-ext", ""));
      const std::string format = KeepPlaceholder(work.GetValue("save-format", ""));
      // Both keys fill one field, with save-format first: "save-ext=txt" alone gives txt, together
      // with "save-format=csv" it gives csv.
      c.ValFormat = format == "<keep>" ? ext : format;
    }
    if (!keep("openfile")) c.OptOpenFileAfterCreating = work.GetValue("openfile", "") == "1";
    if (!keep("delfile")) c.OptDeleteOriginalFile = work.GetValue("delfile", "") == "1";
    if (!keep("keep-subdirs")) c.OptKeepSubDirs = work.GetValue("keep-subdirs", "") == "1";
    const std::string save = Trim(work.GetValue("save", ""));
    // Applied after the single fields, so what it sets from the path replaces them.
    if (!save.empty()) c.SetTargetFromPath(save);
  }
  // Presets count too, so they alone are enough to start the handler; with nothing at all it isn't
  // called.
  if (OnBatchProcess &&
      (!files.empty() || !folders.empty() || !others.empty() || work.Count() > 0)) {
    try {
      OnBatchProcess(files, folders, others, work);
    } catch (...) {
      // A failing batch handler does not stop the program object.
    }
  }
}

}  // namespace qb

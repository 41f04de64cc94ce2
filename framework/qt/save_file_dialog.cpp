/*
 * Builds and runs the save dialog, asks before an existing file is replaced, and deletes files
 * with a check. The dialog is built separately from being run, so it can be had unshown. Both path
 * questions go through AwaitFs, whose empty answer means the wait was given up, and each caller
 * turns that into false before reading the value.
 */
#include "framework/qt/save_file_dialog.h"
#include "core/qtstrings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "controls/dialogs.h"
#include "controls/types.h"
#include "core/filetypes.h"
#include "core/fsanswer.h"
#include "core/utf8.h"
#include "framework/file_type_captions.h"
#include "texts/text_table.h"

namespace qb {

namespace {

// lstat does not follow links, so a link whose target is gone still counts as there; a failing
// lstat counts as not there.
bool ThereNow(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::unique_ptr<TFileDialog> MakeSaveFileDialog(const std::string& fileName, const std::string& extension,
                                                const std::string& folder, const std::string& title,
                                                const std::string& filterCaption, QWidget* parent) {
  // Title, filter and default suffix all use this lower-case form: "PDF" gives "pdf" in each.
  const std::string ext = utf8::AsciiLowerCase(extension);
  auto dlg = std::make_unique<TFileDialog>(TFileDialogMode::kSave, parent);
  dlg->setWindowTitle(ToQString(title.empty() ? GetSaveAsTitle(ext) : title));
  const std::string filter =
      filterCaption.empty() ? GetSaveDialogFilter(ext) : GetExtensionDialogFilter(filterCaption, ext);
  dlg->SetNameFilters(ToQString(DialogFilterToQtFilter(filter)));
  dlg->SetDefaultSuffix(ext);
  dlg->SetFolder(folder);
  dlg->SetFileName(fileName);
  return dlg;
}

std::string ShowSaveFileDialog(const std::string& fileName, const std::string& extension,
                               const std::string& folder, bool askOverwrite, const std::string& title,
                               const std::string& filterCaption, QWidget* parent) {
  auto dlg = MakeSaveFileDialog(fileName, extension, folder, title, filterCaption, parent);
  // Asked only for a target the dialog saw there.
  if (askOverwrite) dlg->ConfirmOverwrite = AskOverwrite;
  // Cancel, an empty list and an empty first name all end as the marker, so callers test one
  // value.
  if (dlg->exec() != QDialog::Accepted || dlg->SelectedFiles().empty() || dlg->SelectedFiles().front().empty())
    return std::string(kNoValueMarker);
  return dlg->SelectedFiles().front();
}

bool ConfirmOverwrite(const std::string& path) {
  const std::optional<bool> there = AwaitFs<bool>(path, [path] { return ThereNow(path); });
  if (!there) return false;
  return !*there || AskOverwrite(path);
}

bool DeleteFileChecked(const std::string& path) {
  const std::optional<bool> stays = AwaitFs<bool>(path, [path] {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    // Presence after the removal decides, not ec: a file that was already missing counts as
    // deleted.
    return ThereNow(path);
  });
  if (!stays) return false;
  if (!*stays) return true;
  ShowMessageForm(SprText(7), SprText(171) + "\n\n" + path + "\n\n" + SprText(173), "OK");
  return false;
}

}  // namespace qb

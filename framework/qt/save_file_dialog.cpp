#include "framework/qt/save_file_dialog.h"
#include "core/qtstrings.h"

#include <QFileDialog>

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

// A target on a mount whose server is silent counts as there: the user is
// asked rather than a file overwritten unseen, and the window does not wait.
bool Exists(const std::string& path) {
  return AnswerWithin<bool>(path, [path] {
           std::error_code ec;
           return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found &&
                  !ec;
         }).value_or(true);
}
}  // namespace

std::unique_ptr<QFileDialog> MakeSaveFileDialog(const std::string& fileName, const std::string& extension,
                                                const std::string& folder, const std::string& title,
                                                const std::string& filterCaption, QWidget* parent) {
  const std::string ext = utf8::AsciiLowerCase(extension);
  auto dlg = std::make_unique<QFileDialog>(parent);
  dlg->setOption(QFileDialog::DontUseNativeDialog);
  dlg->setOption(QFileDialog::DontConfirmOverwrite);
  dlg->setAcceptMode(QFileDialog::AcceptSave);
  dlg->setFileMode(QFileDialog::AnyFile);
  dlg->setViewMode(QFileDialog::Detail);
  dlg->setWindowTitle(ToQString(title.empty() ? GetSaveAsTitle(ext) : title));
  const std::string filter =
      filterCaption.empty() ? GetSaveDialogFilter(ext) : GetExtensionDialogFilter(filterCaption, ext);
  dlg->setNameFilter(ToQString(DialogFilterToQtFilter(filter)));
  dlg->setDefaultSuffix(ToQString(ext));
  if (!folder.empty()) dlg->setDirectory(ToQString(folder));
  dlg->selectFile(ToQString(fileName));
  return dlg;
}

std::string ShowSaveFileDialog(const std::string& fileName, const std::string& extension,
                               const std::string& folder, bool askOverwrite, const std::string& title,
                               const std::string& filterCaption, QWidget* parent) {
  std::string result(kNoValueMarker);
  {
    auto dlg = MakeSaveFileDialog(fileName, extension, folder, title, filterCaption, parent);
    if (dlg->exec() == QDialog::Accepted && !dlg->selectedFiles().isEmpty()) {
      const std::string chosen = dlg->selectedFiles().front().toStdString();
      if (!chosen.empty()) result = chosen;
    }
  }
  if (!IsNoValue(result) && askOverwrite && !ConfirmOverwrite(result)) result = kNoValueMarker;
  return result;
}

bool ConfirmOverwrite(const std::string& path) {
  if (!Exists(path)) return true;
  return ShowYesNoDialog(SprText(2), SprText(160) + "\n\n" + path + "\n\n" + SprText(162), SprText(189),
                         SprText(190));
}

bool DeleteFileChecked(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (!Exists(path)) return true;
  ShowMessageForm(SprText(7), SprText(171) + "\n\n" + path + "\n\n" + SprText(173), "OK");
  return false;
}

}  // namespace qb

// A dialog for choosing one folder or several: a path edit over a folder
// tree. The file-search form adds the options of a folder search (sub-
// folders, hidden entries, text files only, a name filter and an extension
// filter). Every control writes its property as the user works, so the
// properties keep the last edits after Cancel too.
#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

#include "controls/dirtreeview.h"
#include "core/basic.h"


class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qb {

class TCheckBoxML;
class TOptionsPanel;

enum TDirSelectDialogFilterOptions { dsfoNone, dsfoCollapsible, dsfoVisible };

// Whether a typed path is a folder, asked on a worker while the user waits
// (AwaitFs: after a moment a window says what it waits for, with Cancel).
// kSilent: the user cancelled the wait; such a folder is not missing.
enum class TFolderAnswer { kFolder, kMissing, kSilent };
TFolderAnswer AwaitFolder(const std::string& path);
// "<path>: <text>", as the program says what became of a path.
std::string SaidOfPath(const std::string& path, const std::string& text);

class TDirSelectDialog {
 public:
  explicit TDirSelectDialog(bool fileSearchDialog = false);
  virtual ~TDirSelectDialog();
  TDirSelectDialog(const TDirSelectDialog&) = delete;
  TDirSelectDialog& operator=(const TDirSelectDialog&) = delete;

  bool SearchSubDirs = true;
  // InitialDir and SelectedDir are one value.
  const std::string& InitialDir() const { return selectedDir_; }
  void SetInitialDir(const std::string& dir) { selectedDir_ = dir; }
  const std::string& SelectedDir() const { return selectedDir_; }
  const TStrArray& SelectedDirs() const { return selectedDirs_; }
  bool AddHiddenFiles = false;
  bool AddOnlyTextFiles = false;
  std::string FilterExtensionCurrent;
  // Not empty: the extension filter is check boxes of these (split at ","
  // and ";").
  std::string FilterExtensionGeneral;
  std::string FilterNameStr;
  bool FilterNameMatchCase = true;
  bool FilterNameIsRegEx = false;
  const bool FileSearchDialog;
  TDirSelectDialogFilterOptions FilterOptions;
  bool MultiSelect = false;
  char MultiSelectSeparator = '|';
  bool ShowOptionOnlyTextFiles = false;
  Qt::LayoutDirection BiDiMode = Qt::LeftToRight;
  // The tree's top nodes; the machine's when not set.
  std::optional<TDirTreeEnvironment> TreeEnvironment;

  std::string StrCaption, StrOk = "OK", StrCancel = "Cancel", StrSearchSubDirs = "Search Subfolders",
                          StrFilter = "Filter", StrOptionen = "Options", StrName = "Name",
                          StrExtension = "Extension", StrFormat = "Format", StrMatchCase = "Match Case",
                          StrInterpretAsRegex = "Interpret as Regular Expression",
                          StrIncludeHiddenFilesAndFolders = "Include Hidden Files and Folders",
                          StrFilterDesMultiCommaSemicolon, StrOnlyTextFiles = "Only Text Files",
                          // Said under the path, after it, when Enter finds no such folder.
                          StrDirectoryNotFound = "Directory not found.",
                          // Beside a folder in the tree, and under the path, when a folder
                          // has not answered for a while (a mount whose server is silent).
                          StrNotResponding = "does not respond";

  // Asked when OK is pressed, with the selection as the user left it; false
  // keeps the window open as it is, for the user to correct (the asker says
  // why).
  std::function<bool()> CanAccept;

  // Builds the window and shows it modally; true on OK. The window is freed
  // when it closes.
  bool Execute();
  // Builds the window (freeing an earlier one) without showing it: for
  // callers that open it themselves, the gallery and tests. The dialog
  // object must outlive it.
  QDialog* Build();
  QDialog* Window() const { return window_; }

 private:
  void TreeChanged();
  void EditChanged(const QString& text);
  void MoveTree(const QString& text);
  // Enter in the path edit.
  void EnterPath();
  void SetSubDirs(bool on);
  void ShowFilter();

  std::string selectedDir_;
  TStrArray selectedDirs_;
  QPointer<QDialog> window_;
  QLineEdit* edit_ = nullptr;
  QLabel* missing_ = nullptr;
  TDirTreeView* tree_ = nullptr;
  TCheckBoxML *subDirsTop_ = nullptr, *subDirsOption_ = nullptr;
  QWidget* options_ = nullptr;
  QPushButton* filter_ = nullptr;
  bool moving_ = false;
};

// Takes its captions from the text table.
class TDirSelectDialogSpr : public TDirSelectDialog {
 public:
  explicit TDirSelectDialogSpr(bool fileSearchDialog = false);
  void UpdateLanguage();
};

}  // namespace qb

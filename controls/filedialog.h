// The program's own file dialog: open one file, open several, save one.
// It asks the file system nothing on the GUI thread: a folder is listed on
// a worker and its entries come as events (names first, sizes and dates as
// they are asked, each link's target on its own, so a dead link marks only
// itself); a typed path is asked with AwaitFs, the user seeing what it
// waits for after a moment, with Cancel. Qt's QFileDialog asks on the GUI
// thread (its model, completer and type guesses) and froze on a dead share.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/basic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeView;

namespace qb {

enum class TFileDialogMode { kOpenFile, kOpenFiles, kSave };

class TFileEntryModel;
struct TFileListing;

class TFileDialog : public QDialog {
  Q_OBJECT

 public:
  // Reads in the direction of parent's window (else the active window's).
  explicit TFileDialog(TFileDialogMode mode, QWidget* parent = nullptr);
  ~TFileDialog() override;

  TFileDialogMode Mode() const { return mode_; }
  // Qt's form: "Caption (*.a *.b);;All Files (*)". The first is selected.
  void SetNameFilters(const QString& filters);
  QStringList NameFilters() const;
  void SelectNameFilter(int index);
  int SelectedNameFilter() const;
  // Save mode: added to a name without a dot when the selected filter
  // names no single extension of its own.
  void SetDefaultSuffix(const std::string& suffix) { defaultSuffix_ = suffix; }
  const std::string& DefaultSuffix() const { return defaultSuffix_; }
  // Shows the folder (absolute; "" is the working folder), listed on a
  // worker; an earlier listing still out is dropped when it comes.
  void SetFolder(const std::string& folder);
  // The folder shown, without a trailing "/" but for "/".
  const std::string& Folder() const { return folder_; }
  void SetFileName(const std::string& name);
  // Save mode: asked when the chosen file was seen to exist; false keeps
  // the dialog open. Not set: no question.
  std::function<bool(const std::string& path)> ConfirmOverwrite;
  // The chosen paths once accepted (one but in kOpenFiles mode).
  const TStrArray& SelectedFiles() const { return selected_; }
  // Save mode: whether the accepted target was seen to exist.
  bool TargetExisted() const { return targetExisted_; }
  // Whether the shown folder's listing, or a size, date or link's target
  // in it, is still being asked (tests).
  bool Listing() const;

  // Checks the typed name (asked with AwaitFs): a folder is entered, an
  // acceptable file closes the dialog with it.
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void GoUp();
  void EnterLookIn();
  void Activate(int row);
  void SelectionToName();
  void ApplyFilter();
  void PlaceStatus();
  void ShowStatus(const QString& text);
  void CheckTyped(const QString& text);
  void Complain(const std::string& text, const std::string& path);
  // The extension the selected filter stands for ("" when none or many).
  std::string FilterSuffix() const;
  // A typed name as a path: absolute as typed, "~" the home folder, else
  // in the folder shown.
  std::string Resolve(const std::string& name) const;

  const TFileDialogMode mode_;
  std::string folder_;
  std::string defaultSuffix_;
  TStrArray selected_;
  bool targetExisted_ = false;
  bool checking_ = false;
  std::shared_ptr<TFileListing> listing_;
  std::vector<QStringList> filterPatterns_;
  TFileEntryModel* model_ = nullptr;
  QLabel *lookInLabel_ = nullptr, *fileNameLabel_ = nullptr, *fileTypeLabel_ = nullptr;
  QLineEdit *lookIn_ = nullptr, *fileName_ = nullptr;
  QToolButton* up_ = nullptr;
  QTreeView* view_ = nullptr;
  QLabel* status_ = nullptr;
  QComboBox* fileType_ = nullptr;
  QPushButton *ok_ = nullptr, *cancel_ = nullptr;
  QTimer *waitShown_ = nullptr, *silentShown_ = nullptr;
};

// The chosen file, or "" on Cancel. filters in Qt's form (see above).
std::string GetOpenFileName(QWidget* parent, const std::string& title, const std::string& folder,
                            const QString& filters);
// The chosen files, none on Cancel.
TStrArray GetOpenFileNames(QWidget* parent, const std::string& title, const std::string& folder,
                           const QString& filters);
// The path to write, or "" on Cancel. start: a folder, or a folder and a
// proposed name ("/a/b/list" proposes "list" in "/a/b"; a start ending in
// "/" proposes none). An existing target is asked about (AskOverwrite).
std::string GetSaveFileName(QWidget* parent, const std::string& title, const std::string& start,
                            const QString& filters, const std::string& defaultSuffix = {});

// "This file already exists: <path> Should the file be overwritten?" Yes/No;
// true for Yes. Asks nothing of the file system.
bool AskOverwrite(const std::string& path);

}  // namespace qb

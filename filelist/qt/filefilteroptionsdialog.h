// The filter options dialog: name filter, extension filter, search and
// adding options on one page, when the filters apply and what happens to
// entries that no longer pass on the other. Built on the first Execute and
// reused; the values are copied back whichever button closed it, and the
// caller applies them only after OK.
#pragma once

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

class QCheckBox;
class QDialog;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace qb {

class TFileListModel;
class TOptionsPanel;

class TFileFilterOptionsDialog {
 public:
  explicit TFileFilterOptionsDialog(QWidget* parent = nullptr);
  ~TFileFilterOptionsDialog();
  TFileFilterOptionsDialog(const TFileFilterOptionsDialog&) = delete;
  TFileFilterOptionsDialog& operator=(const TFileFilterOptionsDialog&) = delete;

  // ---- Options ----
  bool SearchSubfolders = true;
  bool FilterSingleFiles = false;
  bool IncludeHidden = false;
  bool OnlyTextFiles = false;
  bool ShowOnlyTextFilesOption = false;
  std::string Extensions;         // "," separated
  std::string AllowedExtensions;  // empty: any extension, edited as text
  std::string NamePattern;
  bool NameRegEx = false;
  bool NameMatchCase = true;
  std::int32_t UpdateAfterChange = 2;  // 0 always, 1 never, 2 ask
  bool RightToLeft = false;

  // ---- Texts ----
  std::string StrTitle = "Filter";
  std::string StrOK = "OK", StrCancel = "Cancel";
  std::string StrFilter = "Filter", StrSettings = "Settings";
  std::string StrSearchSubfolders = "Search Subfolders";
  std::string StrExtension = "Extension";
  std::string StrHint;
  std::string StrIncludeHidden = "Include Hidden Files and Folders";
  std::string StrRegularExpression = "Interpret as Regular Expression";
  std::string StrName = "Name", StrOptions = "Options", StrFormat = "Format";
  std::string StrMatchCase = "Match Case";
  std::string StrOnlyTextFiles = "Only Text Files";
  std::string StrAlways = "Always", StrAsk = "Ask", StrNever = "Never";
  std::string StrUpdateAfterFilterChange = "Update File List after Filter Change";
  std::string StrApplication = "Application", StrUpdate = "Update";
  std::string StrFilterOnlyFolders = "Apply Filter only when searching Folders";
  std::string StrFilterSingleFiles = "Apply Filter also when adding single Files";

  // 1 OK, 2 Cancel.
  int Execute();
  // The form while it exists (tests and the gallery drive it).
  QDialog* Form() const { return form_.get(); }
  // Builds (or refreshes) the form from the fields without showing it.
  void Prepare();

 private:
  void Build();
  void ToControls();
  void FromControls();

  QWidget* parent_;
  std::unique_ptr<QDialog> form_;
  QLineEdit* name_ = nullptr;
  QCheckBox* matchCase_ = nullptr;
  QCheckBox* regex_ = nullptr;
  TOptionsPanel* formats_ = nullptr;
  QLineEdit* extensions_ = nullptr;
  QCheckBox* subfolders_ = nullptr;
  QCheckBox* hidden_ = nullptr;
  QCheckBox* onlyText_ = nullptr;
  QRadioButton* onlyFolders_ = nullptr;
  QRadioButton* singleFiles_ = nullptr;
  QRadioButton* always_ = nullptr;
  QRadioButton* never_ = nullptr;
  QRadioButton* ask_ = nullptr;
};

// The list's filter command: the list's options and texts into the dialog,
// Execute, and after OK the values back into the list and its filters.
// True after OK (the caller then handles entries that no longer pass).
bool ShowFilterOptionsDialog(TFileListModel& list, QWidget* parent, bool rightToLeft);
// The texts of the list (translated by the language pass) into the dialog.
void SetFilterDialogTexts(const TFileListModel& list, TFileFilterOptionsDialog& dialog);

}  // namespace qb

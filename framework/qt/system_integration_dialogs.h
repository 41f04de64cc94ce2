// The two dialogs of the settings window's system-integration page: the
// autostart dialog and the file-associations dialog. The desktop work is
// the platform layer's (platform/autostart.h, platform/associations.h);
// nothing here needs or asks for elevation.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "platform/autostart.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace qb {

class TColumnLabel;

// Offered modes (bit set): 1 no autostart, 2 normal, 4 tray.
enum TAutostartChoices { acNone = 1, acNormal = 2, acTray = 4 };

// Children: "none", "normal", "tray" (only the offered ones), "currentUser",
// "allUsers" (disabled, its tooltip naming the folder, when the all-users
// folder cannot be written), "save", "cancel".
class TSystemIntegrationAutostartDialog : public QDialog {
 public:
  TSystemIntegrationAutostartDialog(int choices, TAutostartState current, bool allUsersWritable,
                                    QWidget* parent = nullptr);
  // The chosen mode: tray when offered and checked, else normal when
  // offered and checked, else none.
  TAutostartState ChosenState() const;

 private:
  QRadioButton* none_ = nullptr;
  QRadioButton* normal_ = nullptr;
  QRadioButton* tray_ = nullptr;
  QRadioButton* allUsers_ = nullptr;
};

// Shows the autostart dialog for the program; on Save removes every entry
// and writes the chosen one, then reports success or the error with what
// failed. The method of older callers (Run value or shortcut) is one
// mechanism here and ignored.
void ShowAutostartDialog(const std::string& programName, const std::string& programPath, int choices,
                         int method = 0);

// One extension of the associations dialog. typeName is language
// independent ("Settings"): it names the program's own MIME type.
struct TFileAssociationRow {
  std::string extension;
  std::string description;  // shown
  std::string typeName;
};

// The desktop work behind the dialog, replaceable in tests.
struct TFileAssociationBackend {
  std::function<std::string(const TFileAssociationRow&)> associatedProgram;
  std::function<bool(const TFileAssociationRow&, const std::string& programName, const std::string& programPath,
                     std::string& reason)>
      associate;
  std::function<bool(const TFileAssociationRow&, std::string& reason)> remove;
  static TFileAssociationBackend Desktop();
};

// The status of a row for the column label: extension and status lines;
// the program's own association when programPath equals program (case
// ignored: paths in associations come in any case), none when program is empty.
std::string FileAssociationStatusText(const std::string& extension, const std::string& program,
                                      const std::string& programPath);

// Children per row i: "description<i>", "status<i>" (TColumnLabel),
// "associate<i>", "delete<i>"; then "close".
class TSystemIntegrationFileAssociationsDialog : public QDialog {
 public:
  TSystemIntegrationFileAssociationsDialog(std::string programName, std::string programPath,
                                           std::vector<TFileAssociationRow> rows,
                                           TFileAssociationBackend backend = TFileAssociationBackend::Desktop(),
                                           QWidget* parent = nullptr);
  void RefreshStatus(int row);
  // Associate (tag row + 1) or Delete Association (tag -(row + 1)).
  void AssociateButtonClick(int tag);

 private:
  struct Row {
    TFileAssociationRow data;
    TColumnLabel* status = nullptr;
    QPushButton* associate = nullptr;
    QPushButton* remove = nullptr;
  };
  std::string programName_;
  std::string programPath_;
  std::vector<Row> rows_;
  TFileAssociationBackend backend_;
};

void ShowFileAssociationsDialog(const std::string& programName, const std::string& programPath,
                                const std::vector<TFileAssociationRow>& rows);

}  // namespace qb

// Two small windows of the settings panel: the memo dialog that edits a
// text option in a larger memo and reports every change at once, and the
// entry dialog built from control descriptions (memo, edit, check box) for
// the list-view options' Add button. Both stay on top, are not modal and
// free themselves when closed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/basic.h"

namespace qb {

class TSettingsContainer;
class TVirtualListView;

// Opens a new memo window (caption "Edit" when caption is empty). Every
// change of the text calls onChange; OK calls it with the text and closes;
// Discard Changes calls it with the opening text and closes. Children are
// named "memo", "discard" and "ok".
QWidget* ShowSettingsContainerMemoDialog(std::int32_t controlIndex, const std::string& caption,
                                         const std::string& text, const std::string& fontName,
                                         int fontSize,
                                         std::function<void(std::int32_t, const std::string&)> onChange);

struct TSettingsContainerVirtualListViewDialogControl {
  std::int32_t ControlKind = 1;  // 0 memo, 1 edit, 2 check box
  std::string Caption;
  std::string Value;  // text, or "1" for a checked box
};

class TSettingsContainerVirtualListViewDialog {
 public:
  std::string StrCaption;
  std::string StrCancel;
  std::string StrOk;
  std::string StrSearchSubDirs;
  // Called once when the window closes: accepted (OK) and the edited values
  // in description order (check boxes "1" or "0"). The object may be
  // deleted inside.
  std::function<void(bool accepted, const TStrArray& values)> OnClose;

  int AddControlDescription(std::int32_t kind, const std::string& caption, const std::string& value);
  const std::vector<TSettingsContainerVirtualListViewDialogControl>& Descriptions() const {
    return controls_;
  }
  // Builds the window on the first call and shows it; true.
  bool Execute();
  QWidget* Window() const { return window_; }
  // The values as the controls hold them now (the descriptions' values
  // before the window is built).
  TStrArray Values() const;

 private:
  std::vector<TSettingsContainerVirtualListViewDialogControl> controls_;
  std::vector<QPointer<QWidget>> editors_;
  QPointer<QWidget> window_;
  bool closed_ = false;
  void Finish(bool accepted);
};

// Fills the panel's hooks of the multi-line text options (11, 12) and of
// the list-view options' Add button (35) with these dialogs. An entry
// accepted with OK becomes a new row of the list view.
void InstallSettingsDialogHooks(TSettingsContainer& panel);

}  // namespace qb

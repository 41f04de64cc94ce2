// The window a user sees while the program waits on a file-system answer
// (core/fsanswer.h, AwaitFs): "Waiting for <path>…" with Cancel, then that
// the path does not respond, still waiting. Application-modal: nothing else
// of the program acts while the answer is out.
#pragma once

#include <QPointer>

#include <functional>
#include <string>

#include "core/fsanswer.h"

class QDialog;
class QLabel;

namespace qb {

class TFsWaitWindow : public TFsWaitView {
 public:
  TFsWaitWindow();
  ~TFsWaitWindow() override;
  void Show(const std::string& path, std::function<void()> cancel) override;
  void SetSilent() override;
  // The window once shown (tests, the gallery).
  QDialog* Window() const;

 private:
  // A child of the window active when it showed, which may go first (the
  // splash screen closing while the settings are waited for) and take it
  // along: so watched, never owned a second time.
  QPointer<QDialog> dialog_;
  QPointer<QLabel> text_;
  std::string path_;
};

// Installs TFsWaitWindow as the view of every wait (the program at start).
void InstallFsWaitWindow();

}  // namespace qb

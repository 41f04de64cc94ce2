// The window a user sees while the program waits on a file-system answer
// (core/fsanswer.h, AwaitFs): "Waiting for <path>…" with Cancel, then that
// the path does not respond, still waiting. Application-modal: nothing else
// of the program acts while the answer is out. One window is made ahead
// (PrepareFsWaitWindow) and kept between waits, as the progress windows are.
#pragma once

#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <string>

#include "core/fsanswer.h"

class QDialog;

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
  QMetaObject::Connection cancel_;
  std::string path_;
};

// Installs TFsWaitWindow as the view of every wait (the program at start).
void InstallFsWaitWindow();
// Makes the wait window ahead, hidden, when nothing else runs: one made as
// the wait showed held a busy machine's window 40 to 110 ms; one made
// ahead shows in a few.
void PrepareFsWaitWindow();

}  // namespace qb

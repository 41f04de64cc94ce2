// The window a user sees while the program waits on a file-system answer
// (core/fsanswer.h, AwaitFs): "Waiting for <path>…" with Cancel, then that
// the path does not respond, still waiting. Application-modal: nothing else
// of the program acts while the answer is out.
#pragma once

#include <functional>
#include <memory>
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
  std::unique_ptr<QDialog> dialog_;
  QLabel* text_ = nullptr;
  std::string path_;
};

// Installs TFsWaitWindow as the view of every wait (the program at start).
void InstallFsWaitWindow();

}  // namespace qb

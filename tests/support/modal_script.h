// Steps driven from a timer, so that they run inside the loops of modal
// windows too (a dialog's exec, a wait on a share): each waits for its
// condition, then acts. A step whose condition does not come within the
// budget ends the script: onGiveUp(what) is told, and every modal window is
// closed so that the caller's own wait ends.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qb::test {

class ModalScript {
 public:
  // The time the steps' log lines count from, shared by every script.
  static std::chrono::steady_clock::time_point Origin() {
    static const auto origin = std::chrono::steady_clock::now();
    return origin;
  }
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  ModalScript(std::vector<Step> steps, std::chrono::milliseconds budget,
              std::function<void(const std::string& what)> onGiveUp)
      : steps_(std::move(steps)), budget_(budget), onGiveUp_(std::move(onGiveUp)) {}
  void Start() {
    began_ = std::chrono::steady_clock::now();
    Again();
  }
  bool Done() const { return next_ >= steps_.size(); }

 private:
  // A timer is not run again while its own slot runs, and an act may run a
  // loop of its own (a key's dialog, a wait): each turn is a new one,
  // started before the act, so the next steps run inside that loop.
  void Again() { QTimer::singleShot(20, &context_, [this] { Turn(); }); }
  void Turn() {
    if (Done()) return;
    Again();
    Step& s = steps_[next_];
    if (!s.ready()) {
      if (std::chrono::steady_clock::now() - began_ < budget_) return;
      next_ = steps_.size();
      if (onGiveUp_) onGiveUp_(s.what);
      while (QWidget* modal = QApplication::activeModalWidget())
        if (auto* d = qobject_cast<QDialog*>(modal))
          d->reject();
        else
          modal->close();
      return;
    }
    ++next_;
    began_ = std::chrono::steady_clock::now();
    std::fprintf(stderr, "%7.3f s: %s\n", std::chrono::duration<double>(began_ - Origin()).count(), s.what.c_str());
    if (s.act) s.act();
  }
  std::vector<Step> steps_;
  std::chrono::milliseconds budget_;
  std::function<void(const std::string&)> onGiveUp_;
  std::size_t next_ = 0;
  std::chrono::steady_clock::time_point began_;
  QObject context_;
};

}  // namespace qb::test

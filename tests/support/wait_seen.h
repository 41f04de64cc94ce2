// A view of the file-system waits (core/fsanswer.h) that counts what it was
// told instead of showing a window: a test of a share that answers slowly
// checks that no wait was ever said not to respond.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/fsanswer.h"

namespace qb::test {

struct WaitSeen {
  int shown = 0, silent = 0;
};

class CountingWaitView : public TFsWaitView {
 public:
  explicit CountingWaitView(std::shared_ptr<WaitSeen> seen) : seen_(std::move(seen)) {}
  void Show(const std::string&, std::function<void()>) override { ++seen_->shown; }
  void SetSilent() override { ++seen_->silent; }

 private:
  std::shared_ptr<WaitSeen> seen_;
};

// Installs the counting view for the scope; what it saw is Seen().
class ScopedCountingWaits {
 public:
  ScopedCountingWaits() : old_(FsWaitViewFactory()) {
    SetFsWaitViewFactory([seen = seen_] { return std::make_unique<CountingWaitView>(seen); });
  }
  ~ScopedCountingWaits() { SetFsWaitViewFactory(old_); }
  ScopedCountingWaits(const ScopedCountingWaits&) = delete;
  ScopedCountingWaits& operator=(const ScopedCountingWaits&) = delete;
  const WaitSeen& Seen() const { return *seen_; }

 private:
  std::shared_ptr<WaitSeen> seen_ = std::make_shared<WaitSeen>();
  TFsWaitViewFactory old_;
};

}  // namespace qb::test

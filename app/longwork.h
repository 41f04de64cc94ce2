// Long work of the window (a preview build of a long list, a save). On the
// GUI thread it is cut into slices: the work reports its progress through
// Step, which lets the event loop turn about every SliceMs, so the window
// repaints, reader hand-overs arrive and the work never holds the loop
// longer than a slice. What needs nothing of the window runs aside
// instead (RunAside), the loop asleep until an event, as an idle window's
// is. Once the work has run ShowAfterMs the progress
// window comes up (application-modal, with Cancel); before that user input
// waits for the work's end. Commands that arrive from outside (socket
// notifiers: a second instance's paths) wait as well.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "filelist/export/exportcolumns.h"

namespace qb {

class TBaseProgressDialogObj;
class TFileListModel;

class TLongWork {
 public:
  TLongWork(std::string caption, std::string cancel);
  ~TLongWork();  // the progress window goes with the work
  TLongWork(const TLongWork&) = delete;
  TLongWork& operator=(const TLongWork&) = delete;

  // The work's progress; false: stop (the user cancelled, or Abort()).
  bool Step(std::int64_t done, std::int64_t total);
  // Lets the event loop turn now, as Step does after a slice: work started
  // in a turn that has worked already (a view's pending layout) starts its
  // first slice after what waits.
  void Turn();
  // The same as an export's progress callback.
  TExportProgress Progress() {
    return [this](std::int64_t done, std::int64_t total) { return Step(done, total); };
  }
  // Runs job on a pooled thread while the loop waits asleep, as an idle
  // window's does: the window then answers at once, not after a slice.
  // The job must touch nothing the loop's events may change; it is told,
  // through its progress, to stop once the work stops. The progress window
  // comes up as with Step. Returns what job returned (false once the work
  // stopped); what it threw is thrown here.
  // With reads, the job may read that list: a change of its entries in
  // the meantime (a reader's hand-over) first aborts the work and waits
  // for the job's end (TFileListModel::SetReaderAside).
  bool RunAside(const std::function<bool(const TExportProgress&)>& job, TFileListModel* reads = nullptr);
  // Asks the work to stop at its next step (the list changed under it).
  void Abort() { aborted_ = true; }
  bool Aborted() const { return aborted_; }
  bool Cancelled() const;
  // Makes the progress window long work shows, hidden, for a moment when
  // nothing else runs: the work that shows it later does not wait for the
  // window's making (TBaseProgressDialogObj::PrepareWindow).
  static void PrepareWindow();

  // A slice's wall time: on a busy machine the thread gets a share of a
  // core, and 40 ms slices of a preview's rows kept the window past
  // 100 ms at a million entries, 20 ms ones past 50.
  std::int32_t SliceMs = 4;
  std::int32_t ShowAfterMs = 400;
  // The monotonic millisecond clock; tests put their own.
  std::function<std::int64_t()> Clock;
  // Tests: run on the job's thread before a job run aside, and at each of
  // its steps before the step's answer.
  std::function<void()> OnAsideStart;
  std::function<void(std::int64_t done, std::int64_t total)> OnAsideStep;

 private:
  static std::unique_ptr<TBaseProgressDialogObj> MakeWindow();
  // Shows the window once the work has run ShowAfterMs, and its bar.
  void Advance(std::int64_t now, std::int64_t done, std::int64_t total);

  std::string caption_, cancel_;
  std::unique_ptr<TBaseProgressDialogObj> window_;
  std::int64_t startMs_ = -1, lastTurnMs_ = 0;
  bool aborted_ = false;
};

}  // namespace qb

// A reading port for tests of the list alone: counts what the list asks of
// its reading controller and installs itself for its own lifetime.
#pragma once

#include "filelist/filelistmodel.h"
#include "filelist/filelistports.h"

namespace qb::test {

class CountingReadingPort final : public TFileListReadingPort {
 public:
  explicit CountingReadingPort(TFileListModel& list) : list_(list) { list_.SetReadingPort(this); }
  ~CountingReadingPort() override {
    if (list_.ReadingPort() == this) list_.SetReadingPort(nullptr);
  }
  CountingReadingPort(const CountingReadingPort&) = delete;
  CountingReadingPort& operator=(const CountingReadingPort&) = delete;

  void AfterAdding() override { ++afterAdding; }
  void StartCheckSumReading() override { ++checkSumPasses; }
  void UpdateReadOutFromColumns() override { ++columnUpdates; }
  void ReadingAfterDeletion() override { ++afterDeletion; }
  void ReadOutSwitchedOn(TFileListViewReadOut, bool) override { ++switchedOn; }

  int afterAdding = 0, checkSumPasses = 0, columnUpdates = 0, afterDeletion = 0, switchedOn = 0;

 private:
  TFileListModel& list_;
};

}  // namespace qb::test

/*
 * Chooses which entries each checksum pass reads, keeping a resume index and a waiting count per
 * size class. Walk first counts entries not seen before, then collects indexes up to each class's
 * share of the limit; its progress stays in members, so a spent budget can stop it at any entry.
 * Pick moves the resume places past the collected entries, and Took decides whether the run goes
 * on.
 */
#include "filelist/reading/checksumrun.h"

#include <algorithm>
#include <utility>

namespace qb {

std::size_t CheckSumBand(std::int64_t sizeBytes) {
  const std::int64_t size = std::max<std::int64_t>(sizeBytes, 0);
  // A size equal to a bound belongs to the next class: 99999 gives 0, 100000 gives 1, 500000000
  // gives 5.
  std::size_t band = 0;
  while (band < kCheckSumPassBounds.size() && size >= kCheckSumPassBounds[band]) ++band;
  return band;
}

void TCheckSumRun::End() {
  more_ = false;
  done_ = 0;
}

void TCheckSumRun::Abandon() {
  walking_ = false;
  ++generation_;
}

void TCheckSumRun::Begin(std::size_t start, bool continueRun, std::size_t count, std::uint8_t requested,
                         std::size_t limit, std::uint64_t places) {
  // Fewer entries than counted: the run's counts tell of another list.
  if (!continueRun || counted_ > count) {
    resume_.fill(start);
    waiting_.fill(0);
    counted_ = start;
  }
  walk_ = TWalk();
  walk_.Requested = requested;
  walk_.Limit = limit;
  walk_.Places = places;
}

bool TCheckSumRun::Walk(const TCheckSumEntries& entries, std::size_t& budget) {
  const std::size_t n = entries.Count();
  if (!walk_.Picking) {
    for (; counted_ < n; ++counted_, --budget) {
      if (budget == 0) return false;
      if (entries.Waits(counted_)) ++waiting_[entries.Band(counted_)];
    }
    // Smallest files first.
    for (std::size_t b = 0, room = walk_.Limit; b < kCheckSumBands; ++b) {
      // With a limit of 10 and 4, 9 and 3 waiting, the classes get 4, 6 and 0.
      walk_.Want[b] = std::min(room, waiting_[b]);
      room -= walk_.Want[b];
      walk_.Missing += walk_.Want[b];
    }
    // Stays at n when no class wants entries, so the loop below ends at once.
    walk_.At = n;
    for (std::size_t b = 0; b < kCheckSumBands; ++b)
      if (walk_.Want[b] > 0) walk_.At = std::min(walk_.At, resume_[b]);
    // Entries appended from here on are the next pass's to count.
    walk_.End = n;
    walk_.Picking = true;
  }
  for (; walk_.At < walk_.End && walk_.Missing > 0; ++walk_.At, --budget) {
    if (budget == 0) return false;
    const std::size_t band = entries.Band(walk_.At);
    if (walk_.At < resume_[band] || walk_.Picked[band].size() >= walk_.Want[band]) continue;
    if (!entries.Waits(walk_.At)) continue;
    walk_.Picked[band].push_back(walk_.At);
    --walk_.Missing;
  }
  return true;
}

TCheckSumRun::TPicks TCheckSumRun::Pick(std::size_t& waiting, std::uint64_t places) {
  TPicks picked = std::move(walk_.Picked);
  walk_.Picked = TPicks();
  // A class that came up short had entries read some other way since.
  for (std::size_t band = 0; band < kCheckSumBands; ++band)
    if (picked[band].size() < walk_.Want[band]) waiting_[band] = picked[band].size();
  waiting = 0;
  for (std::size_t w : waiting_) waiting += w;
  for (std::size_t band = 0; band < kCheckSumBands; ++band) {
    if (picked[band].empty()) continue;
    // Indexes were collected in ascending order, so the last is the highest.
    resume_[band] = picked[band].back() + 1;
    waiting_[band] -= picked[band].size();
  }
  resumePlaces_ = places;
  return picked;
}

void TCheckSumRun::Took(std::size_t taken, std::size_t waiting, std::size_t read) {
  // Read before more_ changes, since Done() gives 0 without a run: 40 done and 10 read make 50
  // while entries remain.
  const std::int32_t base = Done();
  more_ = taken < waiting;
  done_ = more_ ? base + static_cast<std::int32_t>(read) : 0;
}

}  // namespace qb

// The bookkeeping of a run of checksum passes: which entries of the list
// still wait for their sums, per size class, and where the run's next pass
// looks on. It knows no model and no threads; it sees the list through
// TCheckSumEntries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qb {

// The checksum size classes, smallest files first: a class holds the sizes
// from the previous bound up to (not including) its own; the last has none.
inline constexpr std::array<std::int64_t, 5> kCheckSumPassBounds = {
    100000, 1000000, 10000000, 100000000, 500000000};
inline constexpr std::size_t kCheckSumBands = kCheckSumPassBounds.size() + 1;

// The size class of a file of sizeBytes (a negative size is 0).
std::size_t CheckSumBand(std::int64_t sizeBytes);

// The list as the walk sees it, by list index.
class TCheckSumEntries {
 public:
  virtual ~TCheckSumEntries() = default;
  virtual std::size_t Count() const = 0;
  // True when the entry lacks some of the requested sums.
  virtual bool Waits(std::size_t index) const = 0;
  // Its size class (CheckSumBand of its size).
  virtual std::size_t Band(std::size_t index) const = 0;
};

// A run is a series of passes, each taking at most a limit of entries,
// smallest size class first and in list order within a class, until no
// entry waits.
//
// Invariant: each waiting entry is counted once per run: the tail from the
// run's start at its first pass, the entries appended since at each later
// pass. Between passes, waiting_[band] is the count of the run's entries of
// that class still waiting at or after resume_[band]; a pass resumes per
// size class from there, so an entry that cannot be read is not taken
// twice in a run and a pass does not scan the list to its end for each
// class. The resume places hold while no entry changed place (Continues).
//
// A pass: Begin, Walk until it returns true (it may be cut into turns),
// Pick, then Took once the pass's work list is made.
class TCheckSumRun {
 public:
  using TPicks = std::array<std::vector<std::size_t>, kCheckSumBands>;

  // ---- The run -------------------------------------------------------------
  // True when the last pass was cut short: the run goes on when it ends.
  bool More() const { return more_; }
  // The entries the run's passes took to read so far (0 when no run goes on).
  std::int32_t Done() const { return more_ ? done_ : 0; }
  // True when the run's resume places still stand for a list at places (its
  // place epoch).
  bool Continues(std::uint64_t places) const { return places == resumePlaces_; }
  // No run goes on: the next pass starts a fresh one.
  void End();

  // ---- A pass --------------------------------------------------------------
  // start: the first index the pass may look at; continueRun: the run's
  // counts stand (else a fresh count from start); count: the list's entries
  // now; requested: the sums asked for; limit: the most entries to take;
  // places: the list's place epoch.
  void Begin(std::size_t start, bool continueRun, std::size_t count, std::uint8_t requested,
             std::size_t limit, std::uint64_t places);
  // Goes on for at most budget entries (less what it spends); false when
  // not done yet.
  bool Walk(const TCheckSumEntries& entries, std::size_t& budget);
  // The pass's entries per class; waiting: the run's entries still waiting,
  // those taken now included. The run then stands after them.
  TPicks Pick(std::size_t& waiting, std::uint64_t places);
  // The pass took `taken` of `waiting` entries, `read` of them to read (the
  // rest left out by the collect).
  void Took(std::size_t taken, std::size_t waiting, std::size_t read);

  std::uint8_t Requested() const { return walk_.Requested; }
  std::size_t Limit() const { return walk_.Limit; }
  std::uint64_t WalkPlaces() const { return walk_.Places; }

  // A pass walking across turns of the event loop. Abandon gives it up:
  // the turns it asked for find another generation.
  bool Walking() const { return walking_; }
  void SetWalking(bool walking) { walking_ = walking; }
  void Abandon();
  std::uint64_t Generation() const { return generation_; }

 private:
  bool more_ = false;
  std::int32_t done_ = 0;
  std::array<std::size_t, kCheckSumBands> resume_{};
  std::uint64_t resumePlaces_ = 0;
  std::array<std::size_t, kCheckSumBands> waiting_{};
  std::size_t counted_ = 0;  // the entries before it are counted in waiting_
  struct TWalk {
    bool Picking = false;  // counted; looking for the pass's entries
    std::uint8_t Requested = 0;
    std::size_t Limit = 0, At = 0, End = 0, Missing = 0;
    std::uint64_t Places = 0;
    std::array<std::size_t, kCheckSumBands> Want{};
    TPicks Picked;
  };
  TWalk walk_;
  bool walking_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace qb

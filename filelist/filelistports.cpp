/*
 * Answers a file list's questions about files and folders, and fills its metadata slots. The free
 * functions take an optional file system: when one is passed, it is called directly on the
 * caller's thread and its reply is final. Without one, the disk questions mostly go through the
 * answering helpers or the worker pool, where a result can also be "no answer", kept apart from
 * "no". The workers build their own file system object and capture paths by value or by shared
 * pointer, so they need nothing from the asker's stack. The readers at the end run directly, with
 * a fresh reader object for each call.
 */
#include "filelist/filelistports.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <mutex>
#include <condition_variable>

#include <QCoreApplication>

#include "core/dirfuncs.h"
#include "core/fsanswer.h"
#include "core/shell.h"
#include "core/textfile.h"
#include "metadata/attributes/attributeinfo.h"
#include "metadata/audio/audioinfo.h"
#include "metadata/document/documentinfo.h"
#include "metadata/hash/filehash.h"
#include "metadata/image/imageinfo.h"
#include "metadata/text/textinfo.h"
#include "metadata/video/videoinfo.h"

namespace qb {

bool TFileListViewFileSystem::FindFirst(const std::string& path, TFileSearchRec& rec) {
  return FindFileSearchRec(path, rec);
}

bool TFileListViewFileSystem::GetDirStatistics(const std::string& folder, TFileListViewDirStatistics& stats) {
  // Reset before the walk, so a failed call leaves default values and not those of an earlier
  // folder.
  stats = TFileListViewDirStatistics{};
  TDirStatistics s;
  // A count of 3,000,000,000 files comes out as 2,147,483,647. Depth and total size are passed on
  // without this limit.
  if (!qb::GetDirStatistics(folder, s, false)) return false;
  // The columns show 32-bit counts; a larger tree shows the largest.
  auto clamp = [](std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX)); };
  stats.FileCountAll = clamp(s.FilesAll);
  stats.FileCountDirect = clamp(s.FilesDirect);
  stats.FolderCountAll = clamp(s.FoldersAll);
  stats.FolderCountDirect = clamp(s.FoldersDirect);
  stats.Deepness = s.Depth;
  stats.TotalSize = s.TotalSize;
  return true;
}

// stat follows symbolic links, so a link counts as what it points to and a dangling one as
// missing. With isFolder false, anything that is not a directory passes, devices and sockets
// included. Every stat failure, such as a denied path, reads as false.
bool TFileListViewFileSystem::Exists(const std::string& path, bool isFolder) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  return isFolder ? S_ISDIR(st.st_mode) : !S_ISDIR(st.st_mode);
}

bool TFileListViewFileSystem::IsBinaryFile(const std::string& path) { return qb::IsBinaryFile(path); }

// Reports each path by its index, with true, false or no value. The callback should read the
// record only when the flag is true. A null list returns true without a callback.
bool FindEach(TFileListViewFileSystem* fs, std::shared_ptr<const std::vector<std::string>> paths,
              const std::function<void(std::size_t, std::optional<bool>, const TFileSearchRec&)>& found,
              const std::function<bool()>& turn, const TLoopSleep& sleep) {
  TFileSearchRec rec;
  if (!paths) return true;
  if (fs) {
    for (std::size_t i = 0; i < paths->size(); ++i) {
      const std::string& path = (*paths)[i];
      // An empty path skips FindFirst, so rec may still hold the file found before it.
      const bool ok = !path.empty() && fs->FindFirst(path, rec);
      found(i, ok, rec);
    }
    return true;
  }
  // No value: the question was not answered; an empty record: no file.
  return AnswerEach<std::optional<TFileSearchRec>>(
      std::move(paths),
      [](const std::string& path) {
        TFileSearchRec r;
        if (path.empty() || !TFileListViewFileSystem().FindFirst(path, r)) return std::optional<TFileSearchRec>();
        return std::optional<TFileSearchRec>(std::move(r));
      },
      [&](std::size_t i, std::optional<std::optional<TFileSearchRec>> answer) {
        if (!answer) return found(i, std::nullopt, rec);
        if (!*answer) return found(i, false, rec);
        found(i, true, **answer);
      },
      turn, sleep);
}

std::optional<bool> IsBinaryFileAnswer(TFileListViewFileSystem* fs, const std::string& path,
                                       const std::function<bool()>& turn) {
  if (fs) return fs->IsBinaryFile(path);
  // Stays empty unless the callback delivers a value, so an unanswered question is not mistaken
  // for a text file.
  std::optional<bool> binary;
  AnswerEach<bool>(
      std::make_shared<const std::vector<std::string>>(1, path),
      [](const std::string& p) { return TFileListViewFileSystem().IsBinaryFile(p); },
      [&](std::size_t, std::optional<bool> answer) { binary = answer; }, turn);
  return binary;
}

// Both vectors run in parallel: isFolder needs an entry for every path, since it is indexed
// without a check.
bool ExistEach(TFileListViewFileSystem* fs, std::shared_ptr<const std::vector<std::string>> paths,
               std::shared_ptr<const std::vector<bool>> isFolder,
               const std::function<void(std::size_t, std::optional<bool>)>& exists,
               const std::function<bool()>& turn) {
  if (!paths || !isFolder) return true;
  if (fs) {
    for (std::size_t i = 0; i < paths->size(); ++i) exists(i, fs->Exists((*paths)[i], (*isFolder)[i]));
    return true;
  }
  // The query sees a path, not its index: the flags go with it as a
  // pointer into the shared vector, which outlives a left-behind worker.
  const std::string* first = paths->data();
  return AnswerEach<bool>(
      paths,
      [paths, isFolder, first](const std::string& path) {
        // The index comes from pointer distance: the third path sits at first + 2, which gives 2.
        // This holds only while the query receives a reference to the vector's own element; a
        // copied string would give a meaningless index.
        const auto i = static_cast<std::size_t>(&path - first);
        return TFileListViewFileSystem().Exists(path, (*isFolder)[i]);
      },
      exists, turn);
}

// With a file system passed, or with no application object, onAnswer runs before this function
// returns. Callers must have their state ready before the call.
void AskExists(TFileListViewFileSystem* fs, const std::string& path, bool isFolder,
               std::function<void(bool)> onAnswer) {
  if (fs) return onAnswer(fs->Exists(path, isFolder));
  if (!QCoreApplication::instance()) return onAnswer(TFileListViewFileSystem().Exists(path, isFolder));
  AskFs<bool>(path, nullptr, [path, isFolder] { return TFileListViewFileSystem().Exists(path, isFolder); },
              std::move(onAnswer));
}

std::optional<bool> AwaitExists(TFileListViewFileSystem* fs, const std::string& path, bool isFolder) {
  if (fs) return fs->Exists(path, isFolder);
  return AwaitFs<bool>(path, [path, isFolder] { return TFileListViewFileSystem().Exists(path, isFolder); });
}

// Ends in one of four ways: Stats filled, Silent set, Cancelled set, or none of them when the
// folder could not be read. Asker and worker share one state block, held by shared_ptr so that it
// lives on if the asker leaves first.
TDirStatisticsAnswer DirStatisticsAnswer(TFileListViewFileSystem* fs, const std::string& folder,
                                         const std::function<bool()>& turn) {
  TDirStatisticsAnswer result;
  if (fs) {
    TFileListViewDirStatistics stats;
    if (fs->GetDirStatistics(folder, stats)) result.Stats = stats;
    return result;
  }
  enum class Step { kStarting, kAsking, kWalking, kDone };
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    Step step = Step::kStarting;
    // Has a meaning only from kAsking on; the asker checks the step before it reads this.
    std::chrono::steady_clock::time_point askedAt;
    bool silent = false, ok = false;
    bool left = false;  // the asker no longer waits
    TFileListViewDirStatistics stats;
  };
  auto shared = std::make_shared<Shared>();
  PostToWorkerPool([shared, folder] {
    // Changes the state under the lock and notifies after releasing it, so a woken asker need not
    // wait for this thread to let go of the mutex.
    const auto set = [&shared](const auto& change) {
      {
        std::lock_guard<std::mutex> lock(shared->mutex);
        change(*shared);
      }
      shared->changed.notify_all();
    };
    // Resolving the scope follows local links: the worker's part too.
    if (!SilentScopeOf(folder).empty()) {
      set([](Shared& s) {
        s.silent = true;
        s.step = Step::kDone;
      });
      return;
    }
    // The folder's own status is the call that tells a dead share; the walk
    // after it is not counted as one (a long walk is not a silent one).
    const fsanswer_detail::TCallKey key = fsanswer_detail::BeginCall(folder);
    set([&key](Shared& s) {
      s.step = Step::kAsking;
      s.askedAt = key.Began;
    });
    // Runs without the mutex. The asker must be able to take it and notice the timeout while this
    // call hangs.
    const bool isFolder = IsFolderPath(folder);
    fsanswer_detail::EndCall(key);
    bool left = false;
    set([&left](Shared& s) {
      s.step = Step::kWalking;
      // Read in the same locked change that leaves kAsking, so an asker that gave up on the status
      // is always seen here. One that leaves later does not stop the walk, whose result is then
      // dropped.
      left = s.left;
    });
    // The asker went before the status came: nobody waits for the walk.
    if (left) return;
    TFileListViewDirStatistics stats;
    const bool ok = isFolder && TFileListViewFileSystem().GetDirStatistics(folder, stats);
    set([&](Shared& s) {
      s.stats = stats;
      s.ok = ok;
      s.step = Step::kDone;
    });
  });
  std::unique_lock<std::mutex> lock(shared->mutex);
  // Only kDone ends the wait with true. Otherwise the body runs after each kFsTurnEvery, with the
  // lock held. Time spent queued in kStarting or in the walk never counts as silence.
  while (!shared->changed.wait_for(lock, kFsTurnEvery, [&] { return shared->step == Step::kDone; })) {
    // The worker is left in its call; the scope is silent from now on.
    if (shared->step == Step::kAsking && std::chrono::steady_clock::now() - shared->askedAt >= FsSilentAfter()) {
      shared->left = true;
      result.Silent = true;
      return result;
    }
    // turn is caller code and may take long, so the worker must be able to store its result
    // meanwhile. If it finishes during turn, the next wait returns at once; a false from turn
    // still cancels.
    lock.unlock();
    const bool goOn = !turn || turn();
    lock.lock();
    if (!goOn) {
      shared->left = true;
      result.Cancelled = true;
      return result;
    }
  }
  result.Silent = shared->silent;
  if (shared->ok) result.Stats = shared->stats;
  return result;
}

// No value means no answer came, false means no such file. On the waiting route rec is written
// only after a hit, because the worker fills its own record and hands it back.
std::optional<bool> AwaitFindFirst(TFileListViewFileSystem* fs, const std::string& path, TFileSearchRec& rec) {
  if (fs) return fs->FindFirst(path, rec);
  struct Found {
    bool Ok = false;
    TFileSearchRec Rec;
  };
  const auto found = AwaitFs<Found>(path, [path] {
    Found f;
    f.Ok = TFileListViewFileSystem().FindFirst(path, f.Rec);
    return f;
  });
  if (!found) return std::nullopt;
  if (found->Ok) rec = found->Rec;
  return found->Ok;
}

// This and the readers below share one pattern: a local reader parses the file, then its values
// are copied to the slot. Nothing carries over from one file to the next.
void TFileListViewReaders::ReadText(const std::string& path, TFileListViewTextInfo& slot) {
  TTextInfo reader;
  reader.ReadFromFile(path);
  CopyReaderValues(reader, slot);
}

void TFileListViewReaders::ReadAudio(const std::string& path, TFileListViewAudioInfo& slot) {
  TAudioInfo reader;
  // Must be set before ReadFromFile to have an effect on the values being read.
  reader.RemoveLineBreaks = true;
  reader.ReadFromFile(path);
  CopyReaderValues(reader, slot);
}

void TFileListViewReaders::ReadImage(const std::string& path, TFileListViewImageInfo& slot) {
  TImageInfo reader;
  reader.ReadFromFile(path);
  CopyReaderValues(reader, slot);
}

void TFileListViewReaders::ReadVideo(const std::string& path, TFileListViewVideoInfo& slot) {
  TVideoInfo reader;
  reader.ReadFromFile(path);
  CopyReaderValues(reader, slot);
}

void TFileListViewReaders::ReadDocument(const std::string& path, TFileListViewDocumentInfo& slot) {
  TDocumentInfo reader;
  reader.ReadFromFile(path);
  CopyReaderValues(reader, slot);
}

void TFileListViewReaders::ReadAttributes(const std::string& path, TFileListViewAttributeInfo& slot) {
  TAttributeInfo reader;
  reader.ReadFromFile(path);
  CopyReaderValues(reader, slot);
}

void TFileListViewReaders::ReadVolume(const std::string& path, TFileListViewVolumeInfo& slot) {
  // The volume reader takes the path in its constructor, so there is no separate read step here.
  TVolumeInfo reader(path);
  CopyReaderValues(reader, slot);
}

std::vector<std::string> TFileListViewReaders::ReadCheckSums(const std::string& path,
                                                             const std::vector<std::int32_t>& hashTypes) {
  return GetFileHashes(path, hashTypes);
}

}  // namespace qb

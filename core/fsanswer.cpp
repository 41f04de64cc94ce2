#include "core/fsanswer.h"

#include <sys/stat.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace qb {
namespace {

struct Pending {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
};

// Never destroyed: a worker left behind may return while the process ends.
struct Busy {
  std::mutex mutex;
  std::set<std::string> keys;
};
Busy& BusyKeys() {
  static Busy* busy = new Busy;
  return *busy;
}

std::optional<struct stat> StatWithin(const std::string& path, bool link) {
  if (path.empty()) return std::nullopt;
  return AnswerWithin<struct stat>((link ? "lstat:" : "stat:") + path, [path, link] {
    struct stat st{};
    if ((link ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st)) != 0) st.st_mode = 0;
    return st;
  });
}

}  // namespace

bool FinishedWithin(const std::string& key, std::function<void()> job, std::chrono::milliseconds deadline) {
  Busy& busy = BusyKeys();
  if (!key.empty()) {
    std::lock_guard<std::mutex> lock(busy.mutex);
    if (!busy.keys.insert(key).second) return false;
  }
  auto pending = std::make_shared<Pending>();
  try {
    std::thread([pending, job = std::move(job), key, &busy] {
      job();
      // The key is free before the asker hears of the answer, so that it
      // can ask again at once.
      if (!key.empty()) {
        std::lock_guard<std::mutex> lock(busy.mutex);
        busy.keys.erase(key);
      }
      std::lock_guard<std::mutex> lock(pending->mutex);
      pending->done = true;
      pending->finished.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(busy.mutex);
    busy.keys.erase(key);
    return false;
  }
  std::unique_lock<std::mutex> lock(pending->mutex);
  return pending->finished.wait_for(lock, deadline, [&] { return pending->done; });
}

std::optional<bool> ExistsWithin(const std::string& path) {
  const auto st = StatWithin(path, false);
  if (!st) return path.empty() ? std::optional<bool>(false) : std::nullopt;
  return st->st_mode != 0;
}

std::optional<bool> IsFolderWithin(const std::string& path) {
  const auto st = StatWithin(path, false);
  if (!st) return path.empty() ? std::optional<bool>(false) : std::nullopt;
  return S_ISDIR(st->st_mode);
}

std::optional<bool> IsFileWithin(const std::string& path) {
  const auto st = StatWithin(path, false);
  if (!st) return path.empty() ? std::optional<bool>(false) : std::nullopt;
  return S_ISREG(st->st_mode);
}

std::optional<bool> IsSymLinkWithin(const std::string& path) {
  const auto st = StatWithin(path, true);
  if (!st) return path.empty() ? std::optional<bool>(false) : std::nullopt;
  return S_ISLNK(st->st_mode);
}

}  // namespace qb

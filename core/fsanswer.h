// File-system questions the GUI thread asks about paths that a user, a list
// or a setting names. A mount whose server stopped answering (NFS, SSHFS,
// SMB, FUSE) holds such a call in the kernel for as long as the server is
// silent, and nothing ends it; so the call runs on a worker and the asker
// waits at most a deadline. A worker that does not come back is left
// behind: it holds only what its query owns, never the asker's objects.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace qb {

// Short enough that a window waiting this long still answers its server's
// pings in time; a local file system answers far sooner.
inline constexpr std::chrono::milliseconds kFsAnswerDeadline{60};

// Runs job on a worker thread; true when it finished within deadline.
// While an earlier job of the same key (not empty) has not come back, a new
// one is not started and the answer is false at once: a path that did not
// answer costs the asker one deadline, not one per question.
bool FinishedWithin(const std::string& key, std::function<void()> job,
                    std::chrono::milliseconds deadline = kFsAnswerDeadline);

// query() asked on a worker; no value when it did not answer in time. query
// must own everything it uses (capture by value): it may outlive the asker.
template <typename T, typename Query>
std::optional<T> AnswerWithin(const std::string& key, Query query,
                              std::chrono::milliseconds deadline = kFsAnswerDeadline) {
  auto answer = std::make_shared<std::optional<T>>();
  if (!FinishedWithin(key, [answer, query = std::move(query)] { *answer = query(); }, deadline))
    return std::nullopt;
  return std::move(*answer);
}

// The common questions, each asked within the deadline; no value: no answer.
std::optional<bool> ExistsWithin(const std::string& path);       // stat succeeds
std::optional<bool> IsFolderWithin(const std::string& path);     // stat: a folder
std::optional<bool> IsFileWithin(const std::string& path);       // stat: a regular file
std::optional<bool> IsSymLinkWithin(const std::string& path);    // lstat: a link

}  // namespace qb

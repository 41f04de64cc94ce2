#include "framework/batch_sources.h"

#include <sys/stat.h>

#include <filesystem>

namespace qb {

namespace {

// The absolute path with links and "." / ".." resolved; empty when the path
// does not exist.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::canonical(path, ec);
  return ec ? std::string() : p.string();
}

// The file's own name in its resolved folder: a link named as a file stays
// the link, so it is never followed to its target.
std::string FilePlace(const std::string& path) {
  const std::filesystem::path p(path);
  const std::filesystem::path name = p.filename();
  if (name.empty() || name == "." || name == "..") return {};
  const std::string parent = Canonical(p.has_parent_path() ? p.parent_path().string() : ".");
  if (parent.empty()) return {};
  return (std::filesystem::path(parent) / name).string();
}

bool IsPlainFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void TBatchSourceGuard::SetSources(const TStrArray& files, const TStrArray& folders) {
  files_.clear();
  folders_.clear();
  processed_.clear();
  for (const std::string& f : files)
    if (std::string c = FilePlace(f); !c.empty()) files_.insert(c);
  for (const std::string& d : folders) {
    std::string c = Canonical(d);
    if (c.empty()) continue;
    if (c.back() != '/') c += '/';
    folders_.push_back(c);
  }
}

void TBatchSourceGuard::MarkProcessed(const std::string& path) {
  if (std::string c = FilePlace(path); !c.empty()) processed_.insert(c);
}

bool TBatchSourceGuard::MayDelete(const std::string& path) const {
  const std::string c = FilePlace(path);
  // A regular file itself: a link is never followed to delete its target.
  if (c.empty() || !IsPlainFile(c) || !processed_.contains(c)) return false;
  if (files_.contains(c)) return true;
  for (const std::string& folder : folders_)
    if (c.size() > folder.size() && c.compare(0, folder.size(), folder) == 0) return true;
  return false;
}

int TBatchSourceGuard::DeleteProcessedSources() {
  int deleted = 0;
  for (const std::string& path : processed_) {
    std::error_code ec;
    if (MayDelete(path) && std::filesystem::remove(path, ec) && !ec) {
      ++deleted;
      if (Log) Log("deleted " + path);
    } else if (Log) {
      Log("kept " + path);
    }
  }
  processed_.clear();
  return deleted;
}

}  // namespace qb

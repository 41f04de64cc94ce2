// The source files a batch run may delete afterwards ("delfile=1"). The
// option comes from the command line, so deletion is fenced: only a file
// the host marked as processed, that is still a regular file (not a link),
// and that was named on the command line or lies inside a folder named
// there. Every deletion and every refusal is reported. This program never
// runs batch mode; a host that does uses this instead of deleting itself.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "core/basic.h"

namespace qb {

class TBatchSourceGuard {
 public:
  // The files and folders of the command line; clears earlier ones.
  void SetSources(const TStrArray& files, const TStrArray& folders);
  // The host wrote its output with this file in it.
  void MarkProcessed(const std::string& path);
  // Whether DeleteProcessedSources would delete this path.
  bool MayDelete(const std::string& path) const;
  // Deletes every marked file that MayDelete allows; returns how many.
  int DeleteProcessedSources();
  // One line per deleted or refused path.
  std::function<void(const std::string& line)> Log;

 private:
  std::set<std::string> files_;      // resolved folder + own name
  TStrArray folders_;                // resolved, ending in "/"
  std::set<std::string> processed_;  // resolved folder + own name
};

}  // namespace qb

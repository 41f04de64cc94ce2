// The file-list file: one full path per line, CR LF after each, UTF-8
// without byte-order mark; read back leniently, keeping only lines that
// name existing files. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/basic.h"

namespace qb {

class TFileListModel;

struct TFileListFileReport {
  std::string Error;          // why the file could not be written or read
  std::int32_t LeftOut = 0;   // entries whose path holds CR or LF (not written)
  bool Cancelled = false;     // the user ended the wait: nothing written
};

// Writes every entry's path in list order through the safe writer. A path
// holding CR or LF would split into other names on reading: it is left out
// and counted. False when the file could not be written (the old one then
// stays, also when the user cancelled the wait: report's Cancelled); the
// reason goes to report. The file is written by a worker while the loop turns.
bool ExportFileList(const TFileListModel& list, const std::string& fileName,
                    TFileListFileReport* report = nullptr);

// Gives each line naming an existing file to AddItem (with all its checks);
// with finish the adding is finished afterwards. A line is taken as it is
// (only its line break removed); only when that names no file its trimmed
// form is tried, and, for a file without byte-order mark, the Windows-1252
// reading of its bytes, so that one name that is not UTF-8 costs no other
// entry. False for a missing file, one over limits::kMaxFileListBytes or
// one that cannot be read, with nothing added. The file is read on a worker
// while the loop turns, however long its share takes; after a moment the
// wait shows, and its Cancel ends the import with nothing added (true). A file being imported into
// the list is never imported into it again from inside its own import
// (self-listing files and cycles end; the list's ImportOnce): true then,
// nothing done.
bool ImportFileList(TFileListModel& list, const std::string& fileName, bool finish,
                    TFileListFileReport* report = nullptr);
// Each file with finish false, then one finish. False for an empty list.
bool ImportFileLists(TFileListModel& list, const TStrArray& fileNames, bool finish);

// Installs the reading of ImportFileList as the list's import hook
// (AddItem's file-list files and those a folder search finds); the list
// guards it.
void InstallFileListImport(TFileListModel& list);

}  // namespace qb

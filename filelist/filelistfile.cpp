#include "filelist/filelistfile.h"

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "core/codepages.h"
#include "core/errors.h"
#include "core/fsanswer.h"
#include "core/stoprequest.h"
#include "core/textfile.h"
#include "filelist/filelistentries.h"
#include "filelist/filelistmodel.h"
#include "filelist/limits.h"

namespace qb {

namespace {

constexpr std::size_t kFreeOffThreadBytes = 4u << 20;

std::string Trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) < 33) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) < 33) --e;
  return s.substr(b, e - b);
}

// A line names a file when its record can be read and is not a folder's;
// the record goes on to AddItem, which so need not read it again.
// A line on a silent mount names nothing that can be added now.
bool IsFile(TFileListViewFileSystem* fs, const std::string& path, TFileSearchRec& rec) {
  return !path.empty() && FindFirstWithin(fs, path, rec).value_or(false) && !rec.IsFolder;
}

void SetError(TFileListFileReport* report, std::string text) {
  if (report) report->Error = std::move(text);
}

// The reading itself; the caller has entered the list's import guard.
bool ReadFileList(TFileListModel& list, const std::string& fileName, bool finish,
                  TFileListFileReport* report) {
  const auto answer = AnswerWithin<struct stat>(fileName, [fileName] {
    struct stat st{};
    if (::stat(fileName.c_str(), &st) != 0) st.st_mode = 0;
    return st;
  });
  if (!answer) {
    SetError(report, "does not respond");
    return false;
  }
  const struct stat& st = *answer;
  if (!S_ISREG(st.st_mode)) {
    SetError(report, "File not found.");
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > limits::kMaxFileListBytes) {
    SetError(report, "The file is too large for a file list.");
    return false;
  }

  // Detection and the bytes come on a worker, which the window waits for
  // while the read moves and gives up once it stands still for the
  // deadline: a mount that stops answering between the stat and the read
  // holds the call in the kernel.
  struct Read {
    std::string text;
    std::string lineBreak;
    bool decoded = false;  // a mark or a UTF-16/32 pattern decided the reading
    std::string error;
  };
  auto read = std::make_shared<Read>();
  bool cancelled = false;
  const bool finished = FinishedWhileMoving(
      fileName,
      [read, fileName](TJobMotion& motion) {
        // Every chunk read counts as a move, and a given-up read stops at the next.
        const StopRequestScope moving(&motion.Abandoned, &motion.Moved);
        try {
          std::int32_t codePage = 0;
          bool hasBOM = false;
          DetectFileCodePage(fileName, codePage, hasBOM);
          read->decoded = hasBOM || codePage == cpUTF16LE || codePage == cpUTF16BE ||
                          codePage == cpUTF32LE || codePage == cpUTF32BE;
          // Otherwise the bytes as they are: a name is the bytes on the disk,
          // whatever the rest of the file holds.
          read->text = read->decoded ? LoadTextFile(fileName) : LoadTextFileWithCodePage(fileName, cpUTF8);
          read->lineBreak = GetDetectedLineBreak(read->text);
        } catch (const FileError& e) {
          read->error = e.what();
        } catch (const std::bad_alloc&) {
          read->error = "The file is too large for a file list.";
        }
      },
      kFsAnswerDeadline,
      [&] {
        cancelled = !list.TurnWhileWaiting();
        return !cancelled;
      });
  if (cancelled) {
    if (finish) list.FinishAdding();
    return true;
  }
  if (!finished) {
    SetError(report, "does not respond");
    return false;
  }
  if (!read->error.empty()) {
    SetError(report, read->error);
    return false;
  }
  const bool decoded = read->decoded;
  const std::string& lineBreak = read->lineBreak;
  auto text = std::make_unique<std::string>(std::move(read->text));
  std::string_view rest = *text;
  bool more = true;
  TFileListViewFileSystem* fs = list.FileSystem();
  TFileSearchRec rec;
  // The lines are cut a piece at a time as they are asked; only a line that
  // names no file has its other readings asked one by one.
  list.AskEach(
      [&](TStrArray& piece, std::size_t most) {
        while (more && piece.size() < most) {
          const std::size_t end = rest.find(lineBreak);
          if (end == std::string_view::npos) more = false;
          const std::string_view line = rest.substr(0, end);
          if (more) rest.remove_prefix(end + lineBreak.size());
          if (!line.empty()) piece.emplace_back(line);
        }
        return !piece.empty();
      },
      [&](const std::string& line, std::optional<bool> answer, const TFileSearchRec& found) {
        if (answer.value_or(false) && !found.IsFolder) {
          list.AddItem(line, found, false);
          return;
        }
        // The other readings, each tried only when it differs from the last.
        std::string tried = line;
        auto names = [&](std::string candidate) {
          if (candidate == tried) return false;
          tried = std::move(candidate);
          return IsFile(fs, tried, rec);
        };
        bool isFile = names(Trimmed(line));
        if (!isFile && !decoded) {
          const std::string western = DecodeText(line, cpWindows1252);
          isFile = names(western) || names(Trimmed(western));
        }
        if (isFile) list.AddItem(tried, rec, false);
      });
  // Up to kMaxFileListBytes given back in one turn would hold the window.
  const bool large = text->size() >= kFreeOffThreadBytes;
  FreeAside(std::move(text), large);
  if (finish) list.FinishAdding();
  return true;
}

}  // namespace

bool ExportFileList(const TFileListModel& list, const std::string& fileName,
                    TFileListFileReport* report) {
  std::string text;
  std::int32_t leftOut = 0;
  for (const TFileListViewItem& item : list.Items()) {
    if (item.FullPath.find_first_of("\r\n") != std::string::npos) {
      ++leftOut;
      continue;
    }
    text += item.FullPath;
    text += "\r\n";
  }
  if (report) report->LeftOut = leftOut;
  try {
    if (SaveTextFile(text, fileName, cpUTF8, false, false)) return true;
    SetError(report, "The file or its folder could not be created.");
  } catch (const FileError& e) {
    SetError(report, e.what());
  }
  return false;
}

bool ImportFileList(TFileListModel& list, const std::string& fileName, bool finish,
                    TFileListFileReport* report) {
  bool read = true;  // already being imported further up: nothing to do
  list.ImportOnce(fileName, [&] { read = ReadFileList(list, fileName, finish, report); });
  return read;
}

bool ImportFileLists(TFileListModel& list, const TStrArray& fileNames, bool finish) {
  if (fileNames.empty()) return false;
  for (const std::string& name : fileNames) ImportFileList(list, name, false);
  if (finish) list.FinishAdding();
  return true;
}

void InstallFileListImport(TFileListModel& list) {
  // The list runs the hook inside its import guard already.
  list.SetImportFileList(
      [](TFileListModel& l, const std::string& path) { ReadFileList(l, path, false, nullptr); });
}

}  // namespace qb

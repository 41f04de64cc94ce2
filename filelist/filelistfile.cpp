#include "filelist/filelistfile.h"

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "core/codepages.h"
#include "core/errors.h"
#include "core/fsanswer.h"
#include "core/safewrite.h"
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
// A line whose wait the user cancelled names nothing that can be added now.
bool IsFile(TFileListViewFileSystem* fs, const std::string& path, TFileSearchRec& rec) {
  return !path.empty() && AwaitFindFirst(fs, path, rec).value_or(false) && !rec.IsFolder;
}

void SetError(TFileListFileReport* report, std::string text) {
  if (report) report->Error = std::move(text);
}

// The reading itself; the caller has entered the list's import guard.
bool ReadFileList(TFileListModel& list, const std::string& fileName, bool finish,
                  TFileListFileReport* report) {
  // The file is asked for on a worker while the loop turns, however long a
  // share takes: its kind and size, the detection and the bytes in one job.
  // The wait shows after a moment, with Cancel.
  struct Read {
    std::string text;
    std::string lineBreak;
    bool decoded = false;  // a mark or a UTF-16/32 pattern decided the reading
    std::string error;
  };
  std::optional<std::shared_ptr<Read>> answer = AwaitFs<std::shared_ptr<Read>>(fileName, [fileName] {
    auto read = std::make_shared<Read>();
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      read->error = "File not found.";
      return read;
    }
    if (static_cast<std::uint64_t>(st.st_size) > limits::kMaxFileListBytes) {
      read->error = "The file is too large for a file list.";
      return read;
    }
    try {
      // Read once and judged in memory: a list on a share is not fetched
      // twice.
      std::string bytes = LoadFileBytes(fileName, limits::kMaxFileListBytes);
      const std::int32_t found = DetectCodePageOfBytes(bytes, true);
      const bool hasBOM = found > cpFromMark;
      const std::int32_t codePage = hasBOM ? found - cpFromMark : found;
      read->decoded = hasBOM || codePage == cpUTF16LE || codePage == cpUTF16BE || codePage == cpUTF32LE ||
                      codePage == cpUTF32BE;
      // Otherwise the bytes as they are: a name is the bytes on the disk,
      // whatever the rest of the file holds.
      read->text = read->decoded ? DecodeText(bytes, codePage) : std::move(bytes);
      read->lineBreak = GetDetectedLineBreak(read->text);
    } catch (const FileError& e) {
      read->error = e.what();
    } catch (const std::bad_alloc&) {
      read->error = "The file is too large for a file list.";
    }
    return read;
  });
  if (!answer) {
    // Cancelled by the user: nothing read, nothing to say.
    if (finish) list.FinishAdding();
    return true;
  }
  const std::shared_ptr<Read> read = std::move(*answer);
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
      [&](std::string& line, std::optional<bool> answer, const TFileSearchRec& found) {
        if (answer.value_or(false) && !found.IsFolder) {
          list.AddItem(std::move(line), found, false);
          return;
        }
        // A line whose share does not respond is not asked again in other forms.
        if (!answer) return;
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
        if (isFile) list.AddItem(std::move(tried), rec, false);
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
  // Written by a worker while the loop turns: the file may lie on a share.
  const TPlaceResult placed = AwaitPlaceBytes(fileName, std::move(text), true);
  if (placed.Ok) return true;
  if (placed.Cancelled) {
    if (report) report->Cancelled = true;
    return false;
  }
  SetError(report, placed.Error.empty() ? std::string("The file or its folder could not be created.") : placed.Error);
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

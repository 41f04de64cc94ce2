#include "filelist/filelistfile.h"

#include <sys/stat.h>

#include <utility>

#include "core/codepages.h"
#include "core/errors.h"
#include "core/fsanswer.h"
#include "core/textfile.h"
#include "filelist/filelistmodel.h"
#include "filelist/limits.h"

namespace qb {

namespace {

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

  std::string text;
  bool decoded = false;  // a mark or a UTF-16/32 pattern decided the reading
  try {
    std::int32_t codePage = 0;
    bool hasBOM = false;
    DetectFileCodePage(fileName, codePage, hasBOM);
    decoded = hasBOM || codePage == cpUTF16LE || codePage == cpUTF16BE ||
              codePage == cpUTF32LE || codePage == cpUTF32BE;
    // Otherwise the bytes as they are: a name is the bytes on the disk,
    // whatever the rest of the file holds.
    text = decoded ? LoadTextFile(fileName) : LoadTextFileWithCodePage(fileName, cpUTF8);
  } catch (const FileError& e) {
    SetError(report, e.what());
    return false;
  }
  TStrArray lines;
  ExplodeLines(lines, text);
  text.clear();
  TFileListViewFileSystem* fs = list.FileSystem();
  // The lines as written are asked on one worker; only a line that names
  // no file has its other readings asked one by one.
  std::vector<std::string> asked;
  asked.reserve(lines.size());
  for (std::string& line : lines)
    if (!line.empty()) asked.push_back(std::move(line));
  lines.clear();
  TFileSearchRec rec;
  FindEachWithin(fs, asked, [&](std::size_t i, std::optional<bool> answer, const TFileSearchRec& found) {
    const std::string& line = asked[i];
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

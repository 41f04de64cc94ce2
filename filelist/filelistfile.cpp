#include "filelist/filelistfile.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <set>
#include <utility>

#include "core/codepages.h"
#include "core/errors.h"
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
bool IsFile(TFileListViewFileSystem& fs, const std::string& path, TFileSearchRec& rec) {
  return !path.empty() && fs.FindFirst(path, rec) && !rec.IsFolder;
}

// The file lists being imported, per list, by canonical path: a line that
// names one of them again (itself, or a cycle) is not imported a second time.
std::set<std::pair<const TFileListModel*, std::string>>& ImportsUnderWay() {
  static std::set<std::pair<const TFileListModel*, std::string>> underWay;
  return underWay;
}

std::string CanonicalPath(const std::string& path) {
  std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  return real ? std::string(real.get()) : path;
}

void SetError(TFileListFileReport* report, std::string text) {
  if (report) report->Error = std::move(text);
}

}  // namespace

bool ExportFileList(const TFileListModel& list, const std::string& fileName,
                    TFileListFileReport* report) {
  std::string text;
  std::int32_t leftOut = 0;
  for (const TFileListViewItem& item : list.Items) {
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
  struct stat st;
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    SetError(report, "File not found.");
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > limits::kMaxFileListBytes) {
    SetError(report, "The file is too large for a file list.");
    return false;
  }
  const auto key = std::make_pair(static_cast<const TFileListModel*>(&list), CanonicalPath(fileName));
  auto& underWay = ImportsUnderWay();
  if (!underWay.insert(key).second) return true;  // already being imported further up
  struct Leave {
    std::set<std::pair<const TFileListModel*, std::string>>& set;
    std::pair<const TFileListModel*, std::string> key;
    ~Leave() { set.erase(key); }
  } leave{underWay, key};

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
  TFileListViewFileSystem defaultFs;
  TFileListViewFileSystem& fs = list.FileSystem ? *list.FileSystem : defaultFs;
  TFileSearchRec rec;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (IsFile(fs, line, rec)) {
      list.AddItem(line, rec, false);
      continue;
    }
    // The other readings, each tried only when it differs from the last.
    std::string tried = line;
    auto names = [&](std::string candidate) {
      if (candidate == tried) return false;
      tried = std::move(candidate);
      return IsFile(fs, tried, rec);
    };
    bool found = names(Trimmed(line));
    if (!found && !decoded) {
      const std::string western = DecodeText(line, cpWindows1252);
      found = names(western) || names(Trimmed(western));
    }
    if (found) list.AddItem(tried, rec, false);
  }
  if (finish) list.FinishAdding();
  return true;
}

bool ImportFileLists(TFileListModel& list, const TStrArray& fileNames, bool finish) {
  if (fileNames.empty()) return false;
  for (const std::string& name : fileNames) ImportFileList(list, name, false);
  if (finish) list.FinishAdding();
  return true;
}

void InstallFileListImport(TFileListModel& list) {
  list.ImportFileList = [](TFileListModel& l, const std::string& path) {
    ImportFileList(l, path, false);
  };
}

}  // namespace qb

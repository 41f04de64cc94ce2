// The file-list import: the input is a list file (any encoding); every path
// in it names a file of a fake file system, so the lines reach the list's
// adding with all its checks without touching the disk.
#include "filelist/filelistfile.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistports.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/filelist_access.h"

namespace {

// Every absolute path names a file (its length is its size); nothing else
// is there.
class FakeFileSystem : public qb::TFileListViewFileSystem {
 public:
  bool FindFirst(const std::string& path, qb::TFileSearchRec& rec) override {
    if (path.empty() || path[0] != '/' || path.back() == '/') return false;
    rec = qb::TFileSearchRec();
    rec.Name = path.substr(path.rfind('/') + 1);
    rec.IsHidden = !rec.Name.empty() && rec.Name[0] == '.';
    rec.Size = static_cast<std::int64_t>(path.size());
    return true;
  }
  bool GetDirStatistics(const std::string&, qb::TFileListViewDirStatistics&) override { return false; }
  bool IsBinaryFile(const std::string&) override { return false; }
  bool Exists(const std::string& path, bool isFolder) override { return !isFolder && !path.empty(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = qb::fuzz::WriteInputFile(data, size, "qbl");
  FakeFileSystem fs;
  qb::TFileListModel list;
  qb::test::FileListModelAccess::SetFileSystem(list, &fs);
  list.MutableOptions().AddHiddenFiles = size % 2 == 0;
  qb::TFileListFileReport report;
  qb::ImportFileList(list, path, true, &report);
  return 0;
}

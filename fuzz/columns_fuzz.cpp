// The column section of a profile: the input is an INI text whose section
// "list" is loaded into a file list that offers every column (order,
// visibility, widths, filters), then written back and loaded again; saved
// once more, it must give the same text.
#include <cstdio>
#include <cstdlib>

#include "core/docini.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistsettings.h"
#include "filelist/limits.h"
#include "fuzz/fuzz_support.h"

namespace {

void Offer(qb::TFileListModel& list) {
  list.MutableOptions().AllowColumnCustomization = true;
  list.MutableOptions().ShowFilterOptOnlyTextFiles = true;
  std::int32_t position = 0;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(list.ColumnInfos().size()); ++i) {
    list.ChangeColumnInfo(i, [&](qb::TFileListViewColumnInfo& info) {
      info.Selectable = true;
      info.DefaultVisible = position % 3 == 0;
      info.DefaultPosition = position++;
    });
  }
  qb::ResetListSettings(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qb::TDocINI ini;
  ini.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  qb::TFileListModel list;
  Offer(list);
  qb::LoadListSettings(list, ini, "list", size % 2 == 0);
  for (const qb::TFileListViewColumnInfo& info : list.ColumnInfos())
    if (info.Width != info.DefaultWidth &&
        (info.Width < qb::limits::kMinColumnWidth || info.Width > qb::limits::kMaxColumnWidth))
      std::abort();
  qb::TDocINI out;
  qb::SaveListSettings(list, out, "list", true, size % 3 == 0);
  qb::TFileListModel again;
  Offer(again);
  qb::LoadListSettings(again, out, "list", true);
  // One stable form after the first load: what was saved saves the same.
  qb::TDocINI twice;
  qb::SaveListSettings(again, twice, "list", true, size % 3 == 0);
  if (twice.GetText() != out.GetText()) {
    std::fprintf(stderr, "saved first:\n%s\nsaved again:\n%s\n", out.GetText().c_str(), twice.GetText().c_str());
    std::abort();
  }
  return 0;
}

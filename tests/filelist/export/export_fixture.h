// Lists for the writer tests of the text, HTML and spreadsheet exports.
#pragma once

#include <string>

#include "filelist/filelistmodel.h"
#include "tests/support/file_items.h"
#include "tests/support/filelist_access.h"
#include "tests/support/hostile_names.h"

namespace qb::test {

// A file entry of the category the export tests show (1).
inline TFileListViewItem ExportItem(const std::string& path, std::int64_t size = 0) { return Entry(path, size, 1); }

// Three files in two folders, columns name, size (right) and path.
inline void FillSmallList(TFileListModel& list) {
  test::FileListModelAccess::AppendEntry(list, ExportItem("/data/b/report.txt", 1536));
  test::FileListModelAccess::AppendEntry(list, ExportItem("/data/a/x.txt", 10));
  test::FileListModelAccess::AppendEntry(list, ExportItem("/data/b/longer name.txt", 2048000));
  list.MutableOptions().ExportColumns = {{flvColName, 0}, {flvColSize, 0}, {flvColPath, 0}};
  auto& e = list.MutableOptions().ExportFormatInfo;
  e.InfoDuration = e.InfoLineCount = e.InfoCharCount = false;
  list.MutableOptions().GroupingColumns = {flvColFolder};
}

// One file per hostile name under /data/, then two audio files whose title
// and artist are the hostile tag texts. Columns name, title, artist, path.
inline void FillHostileList(TFileListModel& list) {
  for (const auto& name : HostileFileNames())
    test::FileListModelAccess::AppendEntry(list, ExportItem("/data/" + name, 7));
  const auto tags = HostileTagTexts();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const auto entry = test::FileListModelAccess::AppendEntry(
        list, ExportItem("/data/tag" + std::to_string(i) + ".mp3", 7));
    TFileListViewAudioInfo a;
    a.Done = true;
    a.Title = tags[i];
    a.Artist = tags[1 - i];
    list.SetInfo(entry, a);
  }
  list.MutableOptions().ExportColumns = {
      {flvColName, 0}, {flvColAudioTitle, 0}, {flvColAudioArtist, 0}, {flvColPath, 0}};
  auto& e = list.MutableOptions().ExportFormatInfo;
  e.InfoNumber = e.InfoSize = e.InfoDuration = e.InfoLineCount = e.InfoCharCount = false;
}

}  // namespace qb::test

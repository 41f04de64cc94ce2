/*
 * Fetches translated texts by id from the global text table and writes them into a file list. The
 * two caption functions first consult the column catalogue, which says whether a caption is one
 * text, two joined texts or a fixed word. ApplyListLanguage calls ColumnCaptionSpr for the
 * built-in columns, then fills the remaining captions and texts from fixed ids. It holds the
 * header lock while it works, so the header is rebuilt at the end.
 */
#include "filelist/filelistlanguage.h"

#include "filelist/filelistmodel.h"
#include "texts/filecategory_names.h"
#include "texts/text_table.h"

namespace qb {

namespace {

constexpr int kTextUnknown = 234;
constexpr int kTextError = 7;
// Status texts 0 to 4, then the second halves of 5 to 10 ("Error - ...").
constexpr int kStatusTextIds[] = {232, 324, 552, 527, 7};
constexpr int kStatusDetailIds[] = {155, 148, 159, 150, 151, 152};

// Relies on the order of the enum: the built-in types lie strictly between flvColNone and
// flvColCustomStr. The loop in ApplyListLanguage walks the same range.
bool IsBuiltIn(TFileListViewColumnType t) {
  return t > flvColNone && t < flvColCustomStr;
}

}  // namespace

std::string ColumnCategoryCaption(TFileListViewColumnType columnType) {
  const TFileListViewColumnCatalogueRow& row = ColumnCatalogueRow(columnType);
  const int id = (row.CategoryTextId < 0 || columnType == flvColNone) ? kTextUnknown
                                                                      : row.CategoryTextId;
  std::string caption = SprText(id);
  if (row.CategoryProperty) caption += " " + SprText(kColumnCategoryPropertyTextId);
  return caption;
}

std::string ColumnCaptionSpr(TFileListViewColumnType columnType) {
  if (!IsBuiltIn(columnType)) return std::string();
  const TFileListViewColumnCatalogueRow& row = ColumnCatalogueRow(columnType);
  // A negative first id marks a caption that is not translated and comes from the catalogue. A
  // second id of 0 or more appends another word after a space.
  if (row.CaptionTextId < 0) return row.Caption;
  std::string caption = SprText(row.CaptionTextId);
  if (row.CaptionTextId2 >= 0) caption += " " + SprText(row.CaptionTextId2);
  return caption;
}

void ApplyListLanguage(TFileListModel& list) {
  if (SprTexts.empty()) return;
  // A caller that had locked the header gets its lock back; the rebuild at the end then does
  // nothing and is left to that caller.
  const bool locked = list.HeaderLocked();
  list.SetHeaderLocked(true);  // one rebuild at the end, not one per caption

  // An export caption the user gave (the window's header options) is kept;
  // one that still is a default (the English one or the previous
  // language's) follows the language.
  const TFileListViewExportFormatInfo defaults;
  for (std::int32_t t = flvColName; t < flvColCustomStr; ++t) {
    const auto type = static_cast<TFileListViewColumnType>(t);
    const auto at = static_cast<std::size_t>(t);
    const std::string caption = ColumnCaptionSpr(type);
    const std::int32_t info = list.FindColumnInfo(type, 0, false);
    // Must be read before SetColumnCaption overwrites it below, or a caption from the previous
    // language would look like one the user gave.
    const std::string previous =
        info >= 0 ? list.ColumnInfos()[static_cast<std::size_t>(info)].Caption : std::string();
    std::string& exported = list.MutableOptions().ExportFormatInfo.Columns[at].Caption;
    if (exported.empty() || exported == previous || exported == defaults.Columns[at].Caption) exported = caption;
    list.SetColumnCaption(type, caption);
  }

  TFileExtensionFilterObj& ext = list.MutableFileExtensionFilter();
  ext.AllFilesCaption = SprText(577);
  ext.FontsCaption = SprText(581);
  ext.ImagesCaption = SprText(576);
  ext.TextFilesCaption = SprText(557);
  ext.DocumentsCaption = SprText(570);
  ext.FilesCaption = SprText(10);

  TFileListViewStrRes& texts = list.MutableStrRes();
  for (const TFileListViewStrResEntry& entry : kFileListViewStrResEntries) {
    if (entry.TextId == kStrResNotSet) continue;
    // A table of the library's range alone keeps the English of later texts.
    if (entry.TextId >= 0 && static_cast<std::size_t>(entry.TextId) >= SprTexts.size()) continue;
    texts.*entry.Member = entry.TextId == kStrResEmptied ? std::string() : SprText(entry.TextId);
  }
  for (std::int32_t c = 0; c < 13; ++c) {
    texts.CategoryNames[static_cast<std::size_t>(c)] = GetFileCategoryNameSpr(c);
    texts.CategoryNamesPlural[static_cast<std::size_t>(c)] = GetFileCategoryNamePluralSpr(c);
  }

  TStrArray status = list.StatusTexts();
  // Positions 0 to 10 are written below, so the count must be at least 11.
  status.resize(kFileListViewStatusCount);
  for (std::size_t i = 0; i < 5; ++i) status[i] = SprText(kStatusTextIds[i]);
  for (std::size_t i = 0; i < 6; ++i) {
    std::string detail = SprText(kStatusDetailIds[i]);
    if (i == 0) {  // "File not found." loses its first full stop
      const std::size_t dot = detail.find('.');
      if (dot != std::string::npos) detail.erase(dot, 1);
    }
    status[5 + i] = SprText(kTextError) + " - " + detail;
  }
  list.SetStatusTexts(std::move(status));

  // Has to come before the rebuild, because RebuildHeader returns at once while the header is
  // locked.
  list.SetHeaderLocked(locked);
  list.RebuildHeader(true, false, false);
}

}  // namespace qb

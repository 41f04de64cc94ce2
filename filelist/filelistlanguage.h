// The language pass of the file list: column and export captions, the
// extension filter's captions, the texts record, category names, status
// texts and the column-category captions, all from the global text table.
#pragma once

#include <string>

#include "filelist/filelistcolumns.h"

namespace qb {

class TFileListModel;

// The caption the columns dialog shows for a column's category, in the
// current language ("Unknown" for combined columns, flvColNone, flvColMax).
std::string ColumnCategoryCaption(TFileListViewColumnType columnType);

// The caption of a built-in column in the current language; "BOM", "FPS"
// and the checksum names are the same in every language. Empty for
// flvColNone, the custom types and flvColMax.
std::string ColumnCaptionSpr(TFileListViewColumnType columnType);

// Applies SprTexts to the list (nothing while the table is empty). Texts
// the table does not set (custom column captions, the nine English
// entries of the texts record) keep their values. The header's captions
// are rebuilt once at the end; the view rebuilds its popup menu.
void ApplyListLanguage(TFileListModel& list);

}  // namespace qb

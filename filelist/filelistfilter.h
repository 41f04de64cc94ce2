// The column-condition filter view: conditions on column texts choose the
// entries shown, and rows map to them through FilteredIndexes while the
// list's FilterOn. The entries stay in the list; sorting, export and removal
// still see all of them.
#pragma once

#include "filelist/filelistmodel.h"

namespace qb {

// Recomputes FilteredIndexes from FilterConditions, without telling the
// view. An entry is kept when an enabled condition on a supported column
// (Path, the audio texts) matches it; conditions on other columns never
// match. Regular expressions match the whole text, caselessly by the
// engine's flag with IgnoreCase; a pattern that does not compile matches
// nothing.
void ComputeFilteredIndexes(TFileListModel& list);

}  // namespace qb

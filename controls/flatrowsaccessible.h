// What a screen reader sees of a TFlatRowsView: a table (a list for one
// column under a hidden header) whose cells are made when asked, and only
// the last kFlatRowsCellsKept of them kept, so a million rows cost nothing
// until they are read. GUI thread only.
#pragma once

class QItemSelection;
class QModelIndex;

namespace qb {

class TFlatRowsView;

// Cell interfaces a view's table keeps at most; an older one is deleted
// (its id then resolves to none) and made again when asked.
inline constexpr int kFlatRowsCellsKept = 4096;

// Screen readers get the table for every TFlatRowsView and its subclasses
// from the first call on; later calls do nothing.
void InstallFlatRowsAccessible();

// The current cell moved: a Focus event for it while the view has focus.
// Nothing without a listening screen reader.
void NotifyFlatRowsFocus(TFlatRowsView* view, const QModelIndex& current);
// SelectionAdd and SelectionRemove for the first cell of each side, as Qt's
// views send them; never a walk over the selected rows.
void NotifyFlatRowsSelection(TFlatRowsView* view, const QItemSelection& selected, const QItemSelection& deselected);

}  // namespace qb

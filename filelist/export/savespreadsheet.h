// The list saved as a spreadsheet file: XLSX, ODS and DIF. Each builds the
// export table with its caption row, hands it with the column
// specifications to a writer (filelist/export/spreadsheet/) and returns the
// writer's result. Runs on the GUI thread.
#pragma once

#include <string>

#include "core/numbers.h"
#include "filelist/export/exportcolumns.h"

namespace qb {

class TFileListModel;

// Why a save returned false: a reason for the message, or a cancel
// (through the progress callback, no reason).
struct TExportSaveResult {
  std::string LastError;
  bool WasCancelled = false;
};

// progress, when given, sees one run over building the table and writing
// it (a fixed total, done rising); false cancels. False on any failure
// or cancel, the old file then unchanged and nothing left beside it.
bool SaveAsXLSX(const TFileListModel& list, const std::string& fileName,
                const TExportProgress& progress = {}, TExportSaveResult* result = nullptr,
                const FormatSettings& fs = SystemFormatSettings());
bool SaveAsODS(const TFileListModel& list, const std::string& fileName,
               const TExportProgress& progress = {}, TExportSaveResult* result = nullptr,
               const FormatSettings& fs = SystemFormatSettings());
bool SaveAsDIF(const TFileListModel& list, const std::string& fileName,
               const TExportProgress& progress = {}, TExportSaveResult* result = nullptr,
               const FormatSettings& fs = SystemFormatSettings());

// progress seen as stage (from 0) of stages equal parts: each stage's done
// and total scaled into one run with a fixed total. Empty when progress is.
TExportProgress StageProgress(const TExportProgress& progress, int stage, int stages);

}  // namespace qb

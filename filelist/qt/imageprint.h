// The list drawn by the image and print renderer: image files, printing,
// the clipboard image and the preview's bitmap. Every result is the truth
// of the output itself: a failed save, a print job that did not start, a
// bitmap over the encoder's limits or a cancelled table build give false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/imageandprintobj.h"
#include "filelist/exporttable.h"

namespace qb {

class TFileListModel;

// Render modes.
inline constexpr int kRenderBitmap = 0;
inline constexpr int kRenderPrinter = 1;
inline constexpr int kRenderMeasured = 2;  // the print layout as a bitmap

// Creates the renderer for the mode (0: a 10 x 10 bitmap that grows; 1: the
// current printer, job untitled; 2: the print layout measured at 28.35
// px/cm), draws the list into it and returns it. Null when progress
// cancelled the table build. canvas: the drawing primitive (tests record).
std::unique_ptr<TImageAndPrintObj> RenderToImageAndPrintObj(
    const TFileListModel& list, int mode, const TExportProgress& progress = {},
    std::unique_ptr<TIPOCanvas> canvas = nullptr);

// Applies the image (printSettings false) or print options and draws: the
// TXT export in TextStyleFontName for text style, else heading, table and
// information line. False when progress cancelled.
bool DrawToImageAndPrintObj(const TFileListModel& list, bool printSettings,
                            TImageAndPrintObj& renderer, const TExportProgress& progress = {});

// Prints on the named printer (the current one when unknown). True when the
// job started and every page went to it.
bool PrintFileList(const TFileListModel& list, const std::string& title,
                   const std::string& printerName, const TExportProgress& progress = {});
// The bitmap (print layout: mode 2, else mode 0) onto the clipboard.
bool CopyImageToClipboard(const TFileListModel& list, bool printLayout,
                          const TExportProgress& progress = {});
// Mode 0 saved through the safe writer; the old file stays on failure.
bool SaveAsBMP(const TFileListModel& list, const std::string& fileName,
               const TExportProgress& progress = {});
bool SaveAsPNG(const TFileListModel& list, const std::string& fileName,
               const TExportProgress& progress = {});
bool SaveAsJPG(const TFileListModel& list, const std::string& fileName,
               const TExportProgress& progress = {});
// GIF is not written: false, nothing touched.
bool SaveAsGIF(const TFileListModel& list, const std::string& fileName);

}  // namespace qb

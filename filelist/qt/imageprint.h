// The list drawn by the image and print renderer: image files, printing,
// the clipboard image and the preview's bitmap. Every result is the truth
// of the output itself: a failed save, a print job that did not start, a
// bitmap over the encoder's limits or a cancelled table build give false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/imageandprintobj.h"
#include "filelist/export/exportcolumns.h"

class QPrinter;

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

// The preview's bitmap (mode 0 or 2; 1 is taken for 2) in two halves:
// at most maxRows rows of the table (in text style, lines of the TXT
// export), so that a long list never needs a bitmap of its full length.
// GatherPreview takes the rows from the list, on the list's thread (null
// when progress cancelled); DrawPreview draws them (null when progress
// cancelled; totalRows gets how many rows there are, shownRows how many
// were drawn). It reads nothing of the list, so it may run on another
// thread while the list changes.
struct TPreviewRows;
std::shared_ptr<const TPreviewRows> GatherPreview(const TFileListModel& list, int mode, std::int32_t maxRows,
                                                  const TExportProgress& progress = {});
std::unique_ptr<TImageAndPrintObj> DrawPreview(const TPreviewRows& rows, std::int32_t& shownRows,
                                               std::int32_t& totalRows, const TExportProgress& progress = {});

// Applies the image (printSettings false) or print options and draws: the
// TXT export in TextStyleFontName for text style, else heading, table and
// information line. False when progress cancelled.
bool DrawToImageAndPrintObj(const TFileListModel& list, bool printSettings,
                            TImageAndPrintObj& renderer, const TExportProgress& progress = {});

// Prints on the printer the print dialog set up (its page, copies, file).
// True when the job started and every page went to it.
bool PrintFileList(const TFileListModel& list, const std::string& title,
                   std::unique_ptr<QPrinter> printer, const TExportProgress& progress = {});
// The bitmap (print layout: mode 2, else mode 0) onto the clipboard.
bool CopyImageToClipboard(const TFileListModel& list, bool printLayout,
                          const TExportProgress& progress = {}, bool* tooLarge = nullptr);
// Mode 0 saved through the safe writer; the old file stays on failure.
// tooLarge, when given, tells whether the image passed the renderer's or the
// encoder's size limits (the save is refused then, nothing is written).
bool SaveAsBMP(const TFileListModel& list, const std::string& fileName,
               const TExportProgress& progress = {}, bool* tooLarge = nullptr);
bool SaveAsPNG(const TFileListModel& list, const std::string& fileName,
               const TExportProgress& progress = {}, bool* tooLarge = nullptr);
bool SaveAsJPG(const TFileListModel& list, const std::string& fileName,
               const TExportProgress& progress = {}, bool* tooLarge = nullptr);
// GIF is not written: false, nothing touched.
bool SaveAsGIF(const TFileListModel& list, const std::string& fileName);

}  // namespace qb

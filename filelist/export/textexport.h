// The list as one text: plain text with padded, aligned columns (TXT), CSV,
// tab-separated CSV, HTML (filelist/export/htmlexport.h) and DIF. Every text is
// valid UTF-8: a byte of a name that is not UTF-8 takes its Latin-1 reading.
// TXT widths count display columns (wide characters two, combining marks
// none: utf8::DisplayWidth), never bytes; a TXT saved in a single-byte code
// page counts what that page stores, one column a character. A TXT cell's
// control characters and line separators are written as U+FFFD. Runs on
// the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/basic.h"
#include "core/codepages.h"
#include "core/numbers.h"
#include "filelist/exportoptions.h"
#include "filelist/export/exportcolumns.h"

namespace qb {

class TFileListModel;

inline constexpr std::int32_t kExportModeTXT = 0;
inline constexpr std::int32_t kExportModeCSV = 1;
inline constexpr std::int32_t kExportModeHTML = 3;
inline constexpr std::int32_t kExportModeDIF = 4;
// CSV with a TAB separator and quoting only where needed (ExportTabSeparated).
inline constexpr std::int32_t kExportModeTSV = 6;

// CSV settings as written: "%tab%" (any case) in the separator or the quote
// is a TAB; an empty quote is "\"" with quoting only where needed; an empty
// separator is ";" (fields would glue together otherwise).
struct TCsvFormat {
  std::string Separator = ";";
  std::string Quote = "\"";
  bool AlwaysQuote = false;
};
TCsvFormat MakeCsvFormat(std::string_view separator, std::string_view quote,
                         bool quoteOnlyIfNecessary);

// Appends one record and CR LF. A field is enclosed in Quote when
// AlwaysQuote is set or it holds Quote, Separator, CR or LF (a lone one
// too, or any reader splits the record); Quote inside is doubled.
// isolate: each non-empty field, quotes included, in first-strong isolates
// (TExportTextForm::Isolate).
void AppendCsvLine(std::string& out, const TStrArray& fields, const TCsvFormat& format,
                   bool isolate = false);

// The first n characters of pad repeated; "" when pad is empty.
std::string PaddingText(std::string_view pad, std::size_t n);
// text padded to width display columns (0 left, 1 right, 2 centre, the odd
// column going right); never cut. Controls in text become U+FFFD.
std::string PadCell(std::string_view text, std::size_t width, TAlignment alignment,
                    std::string_view pad);
// The horizontal line of a table width (without CR LF): the separator
// repeated and cut to the width, at least once whole; "" for "".
std::string HorizontalLine(std::string_view separator, std::size_t tableWidth);

// Sum of the widths and the separators between columns.
std::size_t ExportTableWidth(const std::vector<std::size_t>& widths,
                             std::string_view verticalSeparator);

// The form a text sink writes: the file's (the defaults) or a preview's.
struct TExportTextForm {
  // The display form of a left-to-right view: every TXT cell, caption,
  // group text, heading and part of an information line, every CSV field,
  // in first-strong isolates (U+2068 ... U+2069, no display width), so a
  // right-to-left text keeps its column instead of reordering the line.
  bool Isolate = false;
  // False: a grouped TXT keeps the blanks at its start and end that
  // ExportTextTrimsBlanks says the whole text loses (for a text made in
  // pieces, filelist/export/textlines.h).
  bool TrimWhole = true;
  // The page the text is saved in: TXT counts its columns as that page
  // stores them (every character one column in a single-byte page).
  std::int32_t CodePage = cpUTF8;
  // A TXT preview: every character as CodePage stores it (one it lacks as
  // the file's "?"), the isolate marks kept, so the lines read as the
  // saved file's.
  bool AsStored = false;
};

// The sinks of the TXT, CSV (kExportModeCSV or kExportModeTSV) and DIF
// texts, writing into out (filelist/export/exportstream.h); list, out and fs must
// outlive them. isolate: TExportTextForm::Isolate.
class TExportTextOut;
class TExportSink;
std::unique_ptr<TExportSink> MakeTxtSink(const TFileListModel& list, TExportTextOut& out,
                                         const FormatSettings& fs, const TExportTextForm& form);
std::unique_ptr<TExportSink> MakeCsvSink(const TFileListModel& list, std::int32_t mode,
                                         TExportTextOut& out, bool isolate);
std::unique_ptr<TExportSink> MakeDifTextSink(const TFileListModel& list, TExportTextOut& out);
// True when the text of mode loses the bytes 0 to 32 at its start and its
// end (the grouped TXT).
bool ExportTextTrimsBlanks(const TFileListModel& list, std::int32_t mode);

// The translation of "File List" the list holds, "File List" when it holds
// none (a list that is not language-aware): title of HTML, DIF sheet name.
std::string FileListTitle(const TFileListModel& list);

// The format dispatcher (filelist/export/exportdispatch.cpp) from here on.
// The list's text in export mode (kExportMode*; any other mode gives ""):
// the grouped form when grouping is on with a grouping column, else the
// plain form; an empty list gives "". progress goes to the export table;
// false when it cancelled, text then empty.
bool ExportText(const TFileListModel& list, std::int32_t mode, std::string& text,
                const TExportProgress& progress = {},
                const FormatSettings& fs = SystemFormatSettings());
// The sink WriteExportText streams mode's text through in form (nullptr
// for a mode without text); the other arguments as for the sinks above.
std::unique_ptr<TExportSink> MakeExportTextSink(const TFileListModel& list, std::int32_t mode,
                                                TExportTextOut& out, const TExportTextForm& form,
                                                const FormatSettings& fs);
// The same text streamed into out (filelist/export/exportstream.h): with
// out.Consume set, no more than about a megabyte of it is held at once.
// codePage: the page the text will be saved in; TXT counts its columns as
// that page stores them (every character one column in a single-byte page).
bool WriteExportText(const TFileListModel& list, std::int32_t mode, TExportTextOut& out,
                     const TExportProgress& progress = {},
                     const FormatSettings& fs = SystemFormatSettings(),
                     std::int32_t codePage = cpUTF8);
// The text of mode saved to fileName in codePage (with its mark when
// writeBOM) by one safe write, streamed from the list: characters the code
// page lacks become "?" and are counted in lostChars. False when progress
// cancelled (the old file then unchanged) or the file cannot be created;
// throws FileError when a write fails.
bool SaveExportText(const TFileListModel& list, std::int32_t mode, const std::string& fileName,
                    std::int32_t codePage, bool writeBOM, std::int64_t& lostChars,
                    const TExportProgress& progress = {},
                    const FormatSettings& fs = SystemFormatSettings());
bool ExportTXT(const TFileListModel& list, std::string& text, const TExportProgress& progress = {},
               const FormatSettings& fs = SystemFormatSettings());
bool ExportCSV(const TFileListModel& list, std::string& text, const TExportProgress& progress = {},
               const FormatSettings& fs = SystemFormatSettings());
bool ExportHTML(const TFileListModel& list, std::string& text, const TExportProgress& progress = {},
                const FormatSettings& fs = SystemFormatSettings());
bool ExportDIFText(const TFileListModel& list, std::string& text,
                   const TExportProgress& progress = {},
                   const FormatSettings& fs = SystemFormatSettings());
// CSV with a TAB separator and quoting only where needed; the quote setting
// as it is. The list's options are not touched.
bool ExportTabSeparated(const TFileListModel& list, std::string& text,
                        const TExportProgress& progress = {},
                        const FormatSettings& fs = SystemFormatSettings());

}  // namespace qb

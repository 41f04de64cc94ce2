// The format dispatcher of the text exports (declared in
// filelist/export/textexport.h): mode to its writer, TXT, CSV and DIF from
// filelist/export/textexport.cpp, HTML from filelist/export/htmlexport.cpp; the save in
// a code page.
#include <utility>

#include "core/codepages.h"
#include "core/safewrite.h"
#include "core/textfile.h"
#include "filelist/export/exportstream.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/htmlexport.h"
#include "filelist/export/textexport.h"

namespace qb {

namespace {

// True with nothing written covers two cases: an empty list, which returns before a sink exists,
// so not even a heading or page frame comes out, and a mode without a sink. False comes only from
// StreamExport, when progress stopped it or the sink's Finish failed.
bool WriteExportTextImpl(const TFileListModel& list, std::int32_t mode, TExportTextOut& out,
                         const TExportProgress& progress, const FormatSettings& fs,
                         std::int32_t codePage = cpUTF8) {
  if (list.Items().empty()) return true;
  TExportTextForm form;
  form.CodePage = codePage;
  const std::unique_ptr<TExportSink> sink = MakeExportTextSink(list, mode, out, form, fs);
  return !sink || StreamExport(list, *sink, progress, fs);
}

}  // namespace

// CSV and TSV share one sink, which gets the mode to tell them apart. An unknown mode gives
// nullptr, so callers test the result before streaming. The HTML sink keeps references to list,
// out and fs, so all three must outlive it.
std::unique_ptr<TExportSink> MakeExportTextSink(const TFileListModel& list, std::int32_t mode,
                                                TExportTextOut& out, const TExportTextForm& form,
                                                const FormatSettings& fs) {
  switch (mode) {
    case kExportModeTXT: return MakeTxtSink(list, out, fs, form);
    case kExportModeCSV:
    case kExportModeTSV: return MakeCsvSink(list, mode, out, form.Isolate);
    case kExportModeHTML: return MakeHtmlSink(list, out, fs);
    case kExportModeDIF: return MakeDifTextSink(list, out);
    default: return nullptr;
  }
}

bool WriteExportText(const TFileListModel& list, std::int32_t mode, TExportTextOut& out,
                     const TExportProgress& progress, const FormatSettings& fs,
                     std::int32_t codePage) {
  return WriteExportTextImpl(list, mode, out, progress, fs, codePage);
}

bool SaveExportText(const TFileListModel& list, std::int32_t mode, const std::string& fileName,
                    std::int32_t codePage, bool writeBOM, std::int64_t& lostChars,
                    const TExportProgress& progress, const FormatSettings& fs) {
  // Reset before the first return, so a failed open also leaves a count of 0.
  lostChars = 0;
  TSafeFileWriter w(fileName);
  if (!w.Open(false, true)) return false;
  const bool utf8 = codePage == cpUTF8 || codePage == cpUTF8BOM;
  bool first = true;
  // Text after the last line break seen so far, waiting for the rest of its line.
  std::string carry;
  // Encoded a line at a time at most: a stateful page (UTF-7) then encodes
  // each piece as it would the whole text.
  const auto encode = [&](std::string_view text) {
    // Empty text still goes through while a BOM is owed, so an export without rows becomes a file
    // holding just the BOM.
    if (text.empty() && !(first && writeBOM)) return;
    lostChars += CountUnencodableChars(text, codePage);
    w.Write(EncodeText(text, codePage, first && writeBOM));
    first = false;
  };
  TExportTextOut out;
  out.Consume = [&](std::string_view chunk) {
    // The sinks' text is passed on as it stands, the BOM ahead of the first chunk; nothing is
    // counted as lost on this path.
    if (utf8) {
      if (first && writeBOM) w.Write("\xEF\xBB\xBF");
      first = false;
      w.Write(chunk);
      return;
    }
    carry += chunk;
    // Everything up to the last line break is encoded, the rest stays: "a\r\nb" has its cut at 2,
    // so "a\r\n" goes out and "b" waits for the next chunk.
    const std::size_t cut = carry.rfind('\n');
    if (cut == std::string::npos) return;
    encode(std::string_view(carry).substr(0, cut + 1));
    carry.erase(0, cut + 1);
  };
  // A stopped or failed export returns before Commit is reached.
  if (!WriteExportText(list, mode, out, progress, fs, codePage)) return false;
  // Hands over what is still below the chunk size; it does nothing when the sink's Finish has
  // already flushed.
  out.Flush();
  if (utf8) {
    // first is still true here only when no chunk came at all, as for an empty list.
    if (first && writeBOM) w.Write("\xEF\xBB\xBF");
  } else {
    // The last line may have no break, as the HTML page's closing tags do, and would otherwise
    // stay in carry.
    encode(carry);
  }
  // The window stays drawn while the disk takes the file; the flush is
  // not cut short (the file is complete by then).
  w.Commit(progress ? std::function<void()>([&progress] { progress(1, 1); }) : std::function<void()>());
  return true;
}

bool ExportText(const TFileListModel& list, std::int32_t mode, std::string& text,
                const TExportProgress& progress, const FormatSettings& fs) {
  TExportTextOut out;
  const bool ok = WriteExportTextImpl(list, mode, out, progress, fs);
  // A stopped export leaves text empty rather than half written, replacing whatever the caller had
  // in it.
  text = ok ? std::move(out.Text) : std::string();
  return ok;
}

bool ExportTXT(const TFileListModel& list, std::string& text, const TExportProgress& progress,
               const FormatSettings& fs) {
  return ExportText(list, kExportModeTXT, text, progress, fs);
}
bool ExportCSV(const TFileListModel& list, std::string& text, const TExportProgress& progress,
               const FormatSettings& fs) {
  return ExportText(list, kExportModeCSV, text, progress, fs);
}
bool ExportHTML(const TFileListModel& list, std::string& text, const TExportProgress& progress,
                const FormatSettings& fs) {
  return ExportText(list, kExportModeHTML, text, progress, fs);
}
bool ExportDIFText(const TFileListModel& list, std::string& text, const TExportProgress& progress,
                   const FormatSettings& fs) {
  return ExportText(list, kExportModeDIF, text, progress, fs);
}

bool ExportTabSeparated(const TFileListModel& list, std::string& text,
                        const TExportProgress& progress, const FormatSettings& fs) {
  return ExportText(list, kExportModeTSV, text, progress, fs);
}

}  // namespace qb

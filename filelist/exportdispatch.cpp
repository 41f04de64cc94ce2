// The format dispatcher of the text exports (declared in
// filelist/textexport.h): mode to its writer, TXT, CSV and DIF from
// filelist/textexport.cpp, HTML from filelist/htmlexport.cpp; the save in
// a code page and the preview texts.
#include <utility>

#include "core/codepages.h"
#include "core/safewrite.h"
#include "core/textfile.h"
#include "core/utf8.h"
#include "filelist/exportstream.h"
#include "filelist/filelistmodel.h"
#include "filelist/htmlexport.h"
#include "filelist/textexport.h"

namespace qb {

namespace {

bool WriteExportTextImpl(const TFileListModel& list, std::int32_t mode, TExportTextOut& out,
                         const TExportProgress& progress, const FormatSettings& fs, bool isolate,
                         std::int32_t codePage = cpUTF8) {
  if (list.Items().empty()) return true;
  const std::unique_ptr<TExportSink> sink =
      MakeExportTextSink(list, mode, out, isolate, true, fs, codePage);
  return !sink || StreamExport(list, *sink, progress, fs);
}

}  // namespace

std::unique_ptr<TExportSink> MakeExportTextSink(const TFileListModel& list, std::int32_t mode,
                                                TExportTextOut& out, bool isolate, bool trimWhole,
                                                const FormatSettings& fs, std::int32_t codePage) {
  switch (mode) {
    case kExportModeTXT: return MakeTxtSink(list, out, fs, isolate, trimWhole, codePage);
    case kExportModeCSV:
    case kExportModeTSV: return MakeCsvSink(list, mode, out, isolate);
    case kExportModeHTML: return MakeHtmlSink(list, out, fs);
    case kExportModeDIF: return MakeDifTextSink(list, out);
    default: return nullptr;
  }
}

bool WriteExportText(const TFileListModel& list, std::int32_t mode, TExportTextOut& out,
                     const TExportProgress& progress, const FormatSettings& fs,
                     std::int32_t codePage) {
  return WriteExportTextImpl(list, mode, out, progress, fs, false, codePage);
}

bool SaveExportText(const TFileListModel& list, std::int32_t mode, const std::string& fileName,
                    std::int32_t codePage, bool writeBOM, std::int64_t& lostChars,
                    const TExportProgress& progress, const FormatSettings& fs) {
  lostChars = 0;
  TSafeFileWriter w(fileName);
  if (!w.Open(false, true)) return false;
  const bool utf8 = codePage == cpUTF8 || codePage == cpUTF8BOM;
  bool first = true;
  std::string carry;
  // Encoded a line at a time at most: a stateful page (UTF-7) then encodes
  // each piece as it would the whole text.
  const auto encode = [&](std::string_view text) {
    if (text.empty() && !(first && writeBOM)) return;
    lostChars += CountUnencodableChars(text, codePage);
    w.Write(EncodeText(text, codePage, first && writeBOM));
    first = false;
  };
  TExportTextOut out;
  out.Consume = [&](std::string_view chunk) {
    if (utf8) {
      if (first && writeBOM) w.Write("\xEF\xBB\xBF");
      first = false;
      w.Write(chunk);
      return;
    }
    carry += chunk;
    const std::size_t cut = carry.rfind('\n');
    if (cut == std::string::npos) return;
    encode(std::string_view(carry).substr(0, cut + 1));
    carry.erase(0, cut + 1);
  };
  if (!WriteExportText(list, mode, out, progress, fs, codePage)) return false;
  out.Flush();
  if (utf8) {
    if (first && writeBOM) w.Write("\xEF\xBB\xBF");
  } else {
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
  const bool ok = WriteExportTextImpl(list, mode, out, progress, fs, false);
  text = ok ? std::move(out.Text) : std::string();
  return ok;
}

bool ExportTXT(const TFileListModel& list, std::string& text, const TExportProgress& progress,
               const FormatSettings& fs) {
  return ExportText(list, kExportModeTXT, text, progress, fs);
}
bool ExportPreviewText(const TFileListModel& list, std::int32_t mode, std::int64_t rowLimit,
                       std::string& text, const TExportProgress& progress, const FormatSettings& fs,
                       std::int32_t codePage) {
  text.clear();
  // A page that lacks characters: the text as the file will hold it, each
  // lost character its "?", so the columns line up as in the file.
  const auto asStored = [codePage](std::string& t) {
    if (CountUnencodableChars(t, codePage) > 0) t = DecodeText(EncodeText(t, codePage, false), codePage);
  };
  TExportTextOut out;
  out.RowLimit = rowLimit;
  if (!WriteExportTextImpl(list, mode, out, progress, fs, false, codePage)) return false;
  asStored(out.Text);
  // Without a right-to-left character no line can be reordered.
  const bool display = mode == kExportModeTXT || mode == kExportModeCSV;
  if (display && utf8::HasRightToLeft(out.Text)) {
    TExportTextOut isolated;
    isolated.RowLimit = rowLimit;
    if (!WriteExportTextImpl(list, mode, isolated, progress, fs, true, codePage)) return false;
    asStored(isolated.Text);
    out.Text = std::move(isolated.Text);
  }
  text = std::move(out.Text);
  return true;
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

// The list as one HTML document (UTF-8): a fixed head, a table per list or
// per group, headings and information paragraphs, at three formatting
// levels (0 raw, 1 minimal, 2 formatted). Every text is escaped; name links
// are file URLs of the items' paths; style values from the settings are
// checked before they reach the page.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers.h"
#include "core/uitypes.h"
#include "filelist/exportoptions.h"
#include "filelist/export/exportcolumns.h"

namespace qb {

class TFileListModel;

// Red, green, blue as two upper-case hexadecimal digits each, no "#"
// (the form of the controls' ColorToHexColor, which the file list cannot
// link).
std::string HtmlHexColor(TColor color);

// A font name fit for a quoted CSS string: none of " ; { } < > \ and no
// control character, not empty; otherwise fallback.
std::string CheckedCssFontName(std::string_view name, std::string_view fallback);
// A CSS length: a number ("12", "1.5", ".5") with an optional unit px, pt,
// em or %; otherwise fallback.
std::string CheckedCssLength(std::string_view value, std::string_view fallback);

// The document of ExportText's mode 3 streamed into out (filelist/export/exportstream.h).
class TExportTextOut;
class TExportSink;
// The sink the HTML export streams the list into (it writes into out,
// which must outlive it).
std::unique_ptr<TExportSink> MakeHtmlSink(const TFileListModel& list, TExportTextOut& out,
                                          const FormatSettings& fs = SystemFormatSettings());

}  // namespace qb

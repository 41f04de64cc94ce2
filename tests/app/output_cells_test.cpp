// Every cell of every saved format, read back by the outside clients: a
// list of hostile and wide names with known times is dropped on the window,
// saved through the format box and the save button, and each file is read
// by its own reader (Python csv, a column parser for TXT, a strict DIF
// parser, openpyxl, odfpy, html5lib). The expected cells come from the
// fixture's names, stat and the date tool, never from the list's routines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QGlyphRun>
#include <QTextLayout>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/formatsettings.h"
#include "app/prog.h"
#include "app/storageformats.h"
#include "controls/linesview.h"
#include "core/utf8.h"
#include "filelist/reading/filelistreaderthreads.h"
#include "filelist/reading/filelistreading.h"
#include "filelist/qt/filelistviewspr.h"
#include "framework/orl_prog_obj.h"
#include "framework/qt/settings_container_panel.h"
#include "framework/settings_object.h"
#include "tests/app/window_drivers.h"
#include "tests/metadata/audio_fixtures.h"
#include "tests/metadata/document/pdf_builder.h"
#include "tests/metadata/video_fixtures.h"
#include "tests/support/fs_standins.h"
#include "tests/support/hung_mount.h"
#include "tests/support/gui.h"
#include "tests/support/python_module.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

using test::ChooseFormat;
using test::Drop;
using test::Recorder;
using test::TempDir;

struct FixtureFile {
  std::string Name;
  std::int64_t ModifiedUnix;
};

// Line breaks of every kind, TAB and ESC, wide, combining and zero-width
// characters, and the seconds around the epoch.
const std::vector<FixtureFile>& Files() {
  static const std::vector<FixtureFile> files = {
      {"crlf\r\nname.txt", 1700000000},
      {"cr\rname.txt", 1700000001},
      {"lf\nname.txt", 1700000002},
      {"nel\xC2\x85name.txt", 1700000003},
      {"ls\xE2\x80\xA8name.txt", 1700000004},
      {"ps\xE2\x80\xA9name.txt", 1700000005},
      {"tab\tname.txt", 1700000006},
      {"esc\x1B[31mred.txt", 1700000007},
      {"bild \xE6\x97\xA5\xE6\x9C\xAC.jpg", 1700000008},
      {"emoji \xF0\x9F\x98\x80.txt", 1700000009},
      {"cafe\xCC\x81 combining.txt", 1700000010},
      {"fullwidth \xEF\xBC\xA1\xEF\xBC\xA2.txt", 1700000011},
      {"zero\xE2\x80\x8Bwidth.txt", 1700000012},
      {"\xED\x95\x9C\xEA\xB8\x80 hangul.txt", 1700000013},
      {"epoch minus.txt", -1},
      {"epoch.txt", 0},
      {"epoch plus.txt", 1},
      {"plain.txt", 4102444800},  // 2100-01-01
  };
  return files;
}

// What each client reads of a name: the writers' documented choices.
enum class NameForm {
  kExact,  // CSV
  kLine,   // TXT, DIF: controls and line separators as U+FFFD
  kXml,    // XLSX, ODS: the characters XML forbids as U+FFFD
  kHtml,   // the XML rule, U+007F-U+009F as well, then the parser's CR LF -> LF
};

std::string ExpectedName(const std::string& name, NameForm form) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const utf8::CodePoint cp = utf8::DecodeAt(name, i);
    i += cp.len;
    const char32_t c = cp.code;
    const bool xmlForbidden = (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF;
    bool replace = false;
    switch (form) {
      case NameForm::kExact: break;
      case NameForm::kLine: replace = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; break;
      case NameForm::kXml: replace = xmlForbidden; break;
      case NameForm::kHtml: replace = xmlForbidden || (c >= 0x7F && c <= 0x9F); break;
    }
    if (form == NameForm::kHtml && c == 0x0D) {
      // The HTML input stream turns CR LF and a lone CR into LF.
      out += '\n';
      if (i < name.size() && name[i] == '\n') ++i;
      continue;
    }
    utf8::Append(out, replace ? char32_t(0xFFFD) : c);
  }
  return out;
}

// The date tool's reading of a Unix time in the zone.
std::string DateText(std::int64_t unix, const std::string& zone) {
  std::string s =
      test::RunCommandAndErrors("TZ=" + zone + " date -d @" + std::to_string(unix) + " '+%d.%m.%Y %H:%M:%S'");
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// One reader per format. Prints the table as JSON (rows of cells), or a
// line starting with "ERROR" when the file breaks its format's rules.
constexpr const char* kReader = R"PY(
import json, sys, unicodedata
fmt, path = sys.argv[1], sys.argv[2]
def done(rows):
    print(json.dumps(rows))
    sys.exit(0)
def fail(why):
    print("ERROR " + why)
    sys.exit(0)
if fmt == "csv":
    import csv
    with open(path, newline="", encoding="utf-8-sig") as f:
        done([r for r in csv.reader(f, delimiter=sys.argv[3])])
if fmt == "xlsx":
    import openpyxl
    ws = openpyxl.load_workbook(path).active
    done([["" if v is None else str(v) for v in r] for r in ws.iter_rows(values_only=True)])
if fmt == "ods":
    from odf.opendocument import load
    from odf.table import Table, TableRow, TableCell
    from odf.text import P
    from odf import teletype
    rows = []
    for tr in load(path).spreadsheet.getElementsByType(Table)[0].getElementsByType(TableRow):
        cells = []
        for tc in tr.getElementsByType(TableCell):
            n = int(tc.getAttribute("numbercolumnsrepeated") or 1)
            cells += ["\n".join(teletype.extractText(p) for p in tc.getElementsByType(P))] * n
        rows.append(cells)
    done(rows)
if fmt == "html":
    import html5lib
    doc = html5lib.parse(open(path, "rb").read(), namespaceHTMLElements=False)
    done([["".join(c.itertext()) for c in tr if c.tag in ("td", "th")] for tr in doc.iter("tr")])
if fmt == "dif":
    # Line by line, as DIF readers go: every item is two lines.
    lines = open(path, "rb").read().decode("utf-8").split("\r\n")
    pos = 0
    def line():
        global pos
        if pos >= len(lines): fail("ends early")
        pos += 1
        return lines[pos - 1]
    def string():
        s = line()
        if len(s) < 2 or s[0] != '"' or s[-1] != '"': fail("not a string line: %r" % s)
        inner = s[1:-1]
        if inner.replace('""', "").find('"') >= 0: fail("lone quote: %r" % s)
        return inner.replace('""', '"')
    def header(topic):
        if line() != topic: fail("no " + topic)
        v = line().split(",")
        string()
        return int(v[1])
    header("TABLE")
    columns = header("VECTORS")
    count = header("TUPLES")
    if line() != "DATA" or line() != "0,0": fail("no DATA")
    string()
    rows = []
    while True:
        if line() != "-1,0": fail("no -1,0 at line %d" % pos)
        kind = line()
        if kind == "EOD": break
        if kind != "BOT": fail("no BOT at line %d" % pos)
        row = []
        while pos < len(lines) and lines[pos] == "1,0":
            line()
            row.append(string())
        if len(row) != columns: fail("row of %d cells" % len(row))
        rows.append(row)
    if pos != len(lines) or len(rows) != count: fail("count or trailing lines")
    done(rows)
if fmt == "txt":
    # Columns by display width (East Asian Wide and Fullwidth two columns,
    # marks and format characters none), the separator at the same column
    # on every line, the padding character taken off.
    sep, pad = sys.argv[3], sys.argv[4]
    def width(s):
        n = 0
        for ch in s:
            cp = ord(ch)
            if 0x1160 <= cp <= 0x11FF or unicodedata.category(ch) in ("Mn", "Me", "Cf"): continue
            n += 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1
        return n
    lines = open(path, "rb").read().decode("utf-8").split("\r\n")
    caption = lines[0]
    bounds, col, i = [], 0, 0
    while i < len(caption):
        if caption.startswith(sep, i):
            bounds.append(col)
            col += width(sep)
            i += len(sep)
        else:
            col += width(caption[i])
            i += 1
    total = width(caption)
    rows = []
    for n, l in enumerate(lines):
        if l and l == "-" * len(l): continue
        if width(l) != total: fail("line %d is %d columns, not %d: %r" % (n, width(l), total, l))
        cells, cell, col = [], "", 0
        i = 0
        while i < len(l):
            if col in bounds and l.startswith(sep, i):
                cells.append(cell)
                cell = ""
                col += width(sep)
                i += len(sep)
                continue
            if col in bounds: fail("no separator at column %d of line %d: %r" % (col, n, l))
            cell += l[i]
            col += width(l[i])
            i += 1
        cells.append(cell)
        rows.append([c.strip(pad) for c in cells])
    done(rows)
fail("unknown format " + fmt)
)PY";

class OutputCellsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::GuiApp();
    InstallProgramTexts();
    LoadLanguage(kLangEN);
  }
  void TearDown() override { LoadLanguage(kLangEN); }

  static std::vector<std::string> MakeFixture(const TempDir& dir) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < Files().size(); ++i) {
      const FixtureFile& f = Files()[i];
      const std::string path = dir.file(f.Name);
      test::WriteFile(path, std::string(i + 1, 'x'));
      const struct timespec times[2] = {{f.ModifiedUnix, 0}, {f.ModifiedUnix, 0}};
      EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << f.Name;
      paths.push_back(path);
    }
    return paths;
  }

  // Name, Format, Size and Modified; TXT padded with "~" between " | ";
  // no information line, so every row of every file is a list entry.
  std::unique_ptr<Tprog> FilledWindow(const TempDir& dir, Recorder& rec) {
    auto w = std::make_unique<Tprog>();
    Open(*w, rec);
    w->SC->Model().TabCheckBoxClick(9, true);
    TxtReadableByColumns(*w);
    Drop(*w, MakeFixture(dir));
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get(), test::BudgetMs(10)));
    return w;
  }

  // The window shown and active, its dialogs answered by rec, nothing
  // opened after a save, the Path column off.
  static void Open(Tprog& w, Recorder& rec) {
    rec.Install(w);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, test::BudgetMs(10)));
    w.SC->Model().TabCheckBoxClick(5, false);
    QTest::mouseClick(w.cb_openfileaftercreation, Qt::LeftButton, {},
                      QPoint(5, w.cb_openfileaftercreation->height() / 2));
  }
  // TXT padded with "~" between " | " (the reader's columns); no
  // information line, so every row of every file is a list entry.
  static void TxtReadableByColumns(Tprog& w) {
    TFileListViewExportFormatInfo& e = w.List().MutableOptions().ExportFormatInfo;
    e.TextPaddingChar = "~";
    e.TextVerticalSeparator = " | ";
    e.InfoNumber = e.InfoSize = e.InfoDuration = false;
    e.InfoLineCount = e.InfoCharCount = e.InfoWordCount = false;
  }

  static void Save(Tprog& w, Recorder& rec, std::int32_t format, const std::string& path) {
    ChooseFormat(w, format);
    rec.Answer = path;
    QTest::mouseClick(w.bt_save, Qt::LeftButton);
  }
};

using Table = std::vector<std::vector<std::string>>;

// The JSON of the reader, parsed by Qt (a reader of its own).
Table ParseRows(const std::string& json, std::string& error) {
  Table rows;
  if (json.rfind("ERROR", 0) == 0 || json.empty() || json[0] != '[') {
    error = json;
    return rows;
  }
  // The reader prints ASCII JSON: strings with \uXXXX escapes.
  std::size_t i = 1;
  const auto hex = [&](std::size_t at) { return static_cast<char32_t>(std::stoul(json.substr(at, 4), nullptr, 16)); };
  for (int depth = 1; i < json.size() && depth > 0;) {
    if (json[i] == ']') {
      --depth;
      ++i;
      continue;
    }
    if (json[i] == '[') {
      rows.emplace_back();
      ++depth;
      ++i;
      continue;
    }
    if (json[i] == '"') {
      std::string s;
      for (++i; json[i] != '"'; ++i) {
        if (json[i] != '\\') {
          s += json[i];
          continue;
        }
        const char k = json[++i];
        if (k == 'u') {
          char32_t c = hex(i + 1);
          i += 4;
          if (c >= 0xD800 && c <= 0xDBFF && json.compare(i + 1, 2, "\\u") == 0) {
            c = 0x10000 + ((c - 0xD800) << 10) + (hex(i + 3) - 0xDC00);
            i += 6;
          }
          utf8::Append(s, c);
        } else {
          s += k == 'n' ? '\n' : k == 'r' ? '\r' : k == 't' ? '\t' : k == 'b' ? '\b' : k == 'f' ? '\f' : k;
        }
      }
      rows.back().push_back(s);
    }
    ++i;
  }
  return rows;
}

struct SavedFormat {
  std::int32_t Format;
  const char* Reader;
  NameForm Names;
  bool CaptionRow;
};

const SavedFormat kFormats[] = {
    {sfCSV, "csv", NameForm::kExact, true},  {sfTXT, "txt", NameForm::kLine, true},
    {sfDIF, "dif", NameForm::kLine, true},  {sfXLSX, "xlsx", NameForm::kXml, true},
    {sfODS, "ods", NameForm::kXml, true},    {sfHTML, "html", NameForm::kHtml, true},
};

// ---- Every cell of every format ----------------------------------------------------

TEST_F(OutputCellsTest, EveryCellOfEveryFormatAsItsClientReadsIt) {
  QB_REQUIRE_TOOL("date");
  QB_REQUIRE_PYTHON_MODULE(python, "openpyxl");
  QB_REQUIRE(!test::PythonWithModule("odf").empty() && !test::PythonWithModule("html5lib").empty(),
             "Python modules odf and html5lib");
  std::map<std::string, int> checked;
  for (const char* zone : {"UTC", "Europe/Berlin"}) {
    SCOPED_TRACE(zone);
    test::ScopedTimeZone tz(zone);
    TempDir dir, out;
    Recorder rec;
    auto w = FilledWindow(dir, rec);
    const TFileListModel& list = w->List();
    ASSERT_EQ(list.GetItemCount(), static_cast<std::int32_t>(Files().size()));
    ASSERT_EQ(list.Options().ExportFormatInfo.DateModifiedFormat, "dd.mm.yyyy hh:nn:ss");
    test::WriteFile(out.file("read.py"), kReader);
    for (const SavedFormat& f : kFormats) {
      SCOPED_TRACE(f.Reader);
      const std::string path = out.file(std::string("list.") + f.Reader);
      Save(*w, rec, f.Format, path);
      ASSERT_TRUE(rec.Errors.empty()) << rec.Errors[0];
      std::string args = test::ShellQuote(f.Reader) + " " + test::ShellQuote(path);
      if (f.Format == sfCSV)
        args += " " + test::ShellQuote(list.Options().ExportFormatInfo.CSVFieldSeparator);
      if (f.Format == sfTXT) args += " ' | ' '~'";
      std::string error;
      const std::string read =
          test::RunCommandAndErrors(python + " -W ignore " + test::ShellQuote(out.file("read.py")) + " " + args);
      const Table got = ParseRows(read, error);
      ASSERT_TRUE(error.empty()) << error;

      Table want;
      if (f.CaptionRow) want.push_back({"Name", "Format", "Size", "Modified"});
      // The list keeps the order of the drop.
      for (std::int32_t i = 0; i < list.GetItemCount(); ++i) {
        const std::string& full = list.Items()[static_cast<std::size_t>(i)].FullPath;
        const auto it = std::find_if(Files().begin(), Files().end(),
                                     [&](const FixtureFile& x) { return dir.file(x.Name) == full; });
        ASSERT_NE(it, Files().end()) << full;
        struct stat st {};
        ASSERT_EQ(stat(full.c_str(), &st), 0);
        ASSERT_EQ(st.st_mtim.tv_sec, it->ModifiedUnix);
        std::string ext = std::filesystem::path(it->Name).extension().string().substr(1);
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
        want.push_back({ExpectedName(it->Name, f.Names), ext, std::to_string(st.st_size) + " Byte",
                        DateText(st.st_mtim.tv_sec, zone)});
      }
      ASSERT_EQ(got.size(), want.size()) << read;
      for (std::size_t r = 0; r < want.size(); ++r) {
        ASSERT_EQ(got[r].size(), want[r].size()) << "row " << r;
        for (std::size_t c = 0; c < want[r].size(); ++c) {
          EXPECT_EQ(got[r][c], want[r][c]) << "row " << r << " column " << c;
          ++checked[f.Reader];
        }
      }
    }
    // The epoch and its neighbours in the list itself, as the view shows them.
    QAbstractItemModel* model = w->lv_files->model();
    int modifiedColumn = -1;
    for (int c = 0; c < model->columnCount(); ++c)
      if (model->headerData(c, Qt::Horizontal).toString() == "Modified") modifiedColumn = c;
    ASSERT_GE(modifiedColumn, 0);
    for (int r = 0; r < model->rowCount(); ++r) {
      const std::string full = list.Items()[static_cast<std::size_t>(r)].FullPath;
      const auto it = std::find_if(Files().begin(), Files().end(),
                                   [&](const FixtureFile& x) { return dir.file(x.Name) == full; });
      EXPECT_EQ(test::S(model->data(model->index(r, modifiedColumn)).toString()),
                DateText(it->ModifiedUnix, zone))
          << it->Name;
      ++checked["list"];
    }
  }
  std::string counts;
  for (const auto& [reader, n] : checked) counts += " " + reader + "=" + std::to_string(n);
  RecordProperty("cells_checked", counts);
  std::cout << "cells checked:" << counts << "\n";
}

// ---- Files that cannot be read ------------------------------------------------------

// Unreadable files beside readable twins, Lines, Duration, Pages and MD5
// ticked: no read permission (for root, whom permissions do not hold back,
// a share that refuses the file), a read error (EIO) on a share, a file
// removed or replaced by a FIFO after it was added, and a read that never
// returns. The list, the text preview, the sheet preview, the clipboard and
// every saved format as its client reads it hold the twins' values and no
// value at all for the others. The values come from the fixtures, the rule
// of the line count and md5sum, never from the list's routines; the wrong
// cells are counted.
TEST_F(OutputCellsTest, UnreadableFilesHaveEmptyCellsInEveryOutput) {
  QB_REQUIRE_TOOL("md5sum");
  QB_REQUIRE_PYTHON_MODULE(python, "openpyxl");
  QB_REQUIRE(!test::PythonWithModule("odf").empty() && !test::PythonWithModule("html5lib").empty(),
             "Python modules odf and html5lib");
  TempDir local, shareRoot, out;
  test::FailingShare share(shareRoot.path());
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  test::HungMount hung;
  QB_REQUIRE_CAPABILITY(hung.Ok(), hung.Why());
  test::WriteFile(out.file("read.py"), kReader);

  const std::string pdf = test::PdfBuilder::Simple("/Title (Paper)", 2).Build();
  const struct {
    std::string Name, Bytes, Lines, Duration, Pages;
  } twins[] = {
      {"notes.txt", "one two\nthree\n", "3", "", ""},
      // Frames and boxes hold zero bytes: a binary file, no lines counted.
      {"song.mp3", test::MpegFrames(100), "0", "00:03", ""},  // 100 x 1152 / 44100 s
      {"clip.mp4", test::Mp4("isom", test::Mvhd(1000, 7000) + test::Trak(640, 360, 175)), "0", "00:07", ""},
      // Text to the text reader: its line breaks and one line more.
      {"paper.pdf", pdf, std::to_string(std::count(pdf.begin(), pdf.end(), '\n') + 1), "", "2"},
  };
  struct Want {
    std::string Lines, Duration, Pages, Md5;
  };
  std::map<std::string, Want> want;  // by name
  std::vector<std::string> paths;
  enum { kLocked, kRemoved, kFifo };
  std::vector<std::pair<std::string, int>> breakLater;
  const bool privileged = !test::PermissionsHoldBack(local.path());
  for (const auto& t : twins) {
    test::WriteFile(local.file(t.Name), t.Bytes);
    const std::string md5 = test::RunCommandAndErrors("md5sum " + test::ShellQuote(local.file(t.Name)));
    want[t.Name] = {t.Lines, t.Duration, t.Pages, utf8::AsciiUpperCase(md5.substr(0, 32))};  // as the list writes hex
    paths.push_back(local.file(t.Name));
    // The unreadable copies: every cell empty.
    const auto copy = [&](const std::string& path, const std::string& name) {
      want[name] = {};
      paths.push_back(path);
    };
    for (const char* prefix : {test::FailingShare::kEioPrefix, test::FailingShare::kDeniedPrefix}) {
      test::WriteFile(shareRoot.file(prefix + t.Name), t.Bytes);
      copy(share.File(prefix + t.Name), prefix + t.Name);
    }
    if (!privileged) {
      test::WriteFile(local.file("locked-" + t.Name), t.Bytes);
      ASSERT_EQ(::chmod(local.file("locked-" + t.Name).c_str(), 0), 0);
      copy(local.file("locked-" + t.Name), "locked-" + t.Name);
    }
    for (const auto& [prefix, how] : {std::pair<std::string, int>{"removed-", kRemoved}, {"fifo-", kFifo}}) {
      test::WriteFile(local.file(prefix + t.Name), t.Bytes);
      copy(local.file(prefix + t.Name), prefix + t.Name);
      breakLater.push_back({local.file(prefix + t.Name), how});
    }
  }
  paths.push_back(hung.File("hang.txt"));
  want["hang.txt"] = {};

  Recorder rec;
  Tprog w;
  Open(w, rec);
  // Name only, then the reader columns once the files are in the list.
  w.SC->Model().TabCheckBoxClick(2, false);
  w.SC->Model().TabCheckBoxClick(4, false);
  TxtReadableByColumns(w);
  Drop(w, paths);
  ASSERT_EQ(w.List().GetItemCount(), static_cast<std::int32_t>(paths.size()));
  for (const auto& [path, how] : breakLater) {
    ASSERT_EQ(::unlink(path.c_str()), 0);
    if (how == kFifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    }
  }
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w, test::BudgetMs(10)));
  test::TickColumn(w, 54);  // Line Count
  test::TickColumn(w, 80);  // Duration (audio and video)
  test::TickColumn(w, 61);  // Number of Pages
  test::TickColumn(w, 68);  // MD5
  // The read that never returns is left behind after the stall bound.
  ASSERT_TRUE(test::WaitForQt([&] { return w.lv_files->IsReadingOutDone(); }, 60));

  const TFileListModel& list = w.List();
  // Where each value stands: the list's columns by type (the texts below
  // are not the list's to say).
  std::map<TFileListViewColumnType, std::size_t> at;
  for (std::size_t c = 0; c < list.Options().ExportColumns.size(); ++c)
    at[list.Options().ExportColumns[c].ColumnType] = c;
  ASSERT_EQ(at.size(), 5u);
  for (TFileListViewColumnType t :
       {flvColName, flvColTextLineCount, flvColCombinedDuration, flvColDocumentPageCount, flvColCheckSumMD5})
    ASSERT_EQ(at.count(t), 1u) << t;
  const auto wantOf = [&](const std::string& name, std::size_t column) -> std::string {
    const Want& v = want.at(name);
    if (column == at[flvColName]) return name;
    if (column == at[flvColTextLineCount]) return v.Lines;
    if (column == at[flvColCombinedDuration]) return v.Duration;
    if (column == at[flvColDocumentPageCount]) return v.Pages;
    return v.Md5;
  };
  std::map<std::string, int> wrong, checked;
  // rows: the data rows of one output (a trailing "~" or " " of a list cell
  // is its padding); every name once.
  const auto compare = [&](const std::string& output, const Table& rows) {
    SCOPED_TRACE(output);
    ASSERT_EQ(rows.size(), want.size());
    std::set<std::string> seen;
    for (const auto& row : rows) {
      ASSERT_EQ(row.size(), at.size());
      const std::string name = row[at[flvColName]];
      ASSERT_EQ(want.count(name), 1u) << name;
      EXPECT_TRUE(seen.insert(name).second) << name;
      for (std::size_t c = 0; c < row.size(); ++c) {
        ++checked[output];
        const std::string expected = wantOf(name, c);
        if (row[c] != expected) ++wrong[output];
        EXPECT_EQ(row[c], expected) << name << " column " << c;
      }
    }
  };
  const auto readBack = [&](const std::string& reader, const std::string& path, const std::string& args) {
    std::string error;
    const std::string read = test::RunCommandAndErrors(python + " -W ignore " + test::ShellQuote(out.file("read.py")) +
                                                       " " + test::ShellQuote(reader) + " " + test::ShellQuote(path) +
                                                       args);
    Table rows = ParseRows(read, error);
    EXPECT_TRUE(error.empty()) << reader << ": " << error;
    if (!rows.empty()) rows.erase(rows.begin());  // the captions
    return rows;
  };
  const std::string csvArgs = " " + test::ShellQuote(list.Options().ExportFormatInfo.CSVFieldSeparator);
  for (const SavedFormat& f : kFormats) {
    const std::string path = out.file(std::string("list.") + f.Reader);
    Save(w, rec, f.Format, path);
    ASSERT_TRUE(rec.Errors.empty()) << rec.Errors[0];
    compare(std::string("saved ") + f.Reader,
            readBack(f.Reader, path, f.Format == sfCSV ? csvArgs : f.Format == sfTXT ? " ' | ' '~'" : ""));
  }
  // The list as the view shows it: a missing value is a blank there.
  {
    const QAbstractItemModel* m = w.lv_files->model();
    Table rows;
    for (int r = 0; r < m->rowCount(); ++r) {
      rows.emplace_back();
      for (int c = 0; c < m->columnCount(); ++c) {
        std::string cell = test::S(m->data(m->index(r, c)).toString());
        if (cell == " ") cell.clear();
        rows.back().push_back(cell);
      }
    }
    compare("list", rows);
  }
  // The text preview of TXT, read as the saved TXT is.
  ChooseFormat(w, sfTXT);
  w.FlushPreview();
  {
    std::string text;
    for (const char c : w.memo_preview->Text()) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    test::WriteFile(out.file("preview.txt"), text);
    compare("text preview", readBack("txt", out.file("preview.txt"), " ' | ' '~'"));
  }
  // The sheet preview of XLSX: a caption row above the files.
  ChooseFormat(w, sfXLSX);
  w.FlushPreview();
  {
    const QAbstractItemModel* m = w.grid_preview->model();
    Table rows;
    for (int r = 1; r < m->rowCount(); ++r) {
      rows.emplace_back();
      for (int c = 0; c < m->columnCount(); ++c) rows.back().push_back(test::S(m->index(r, c).data().toString()));
    }
    compare("sheet preview", rows);
  }
  // The clipboard of CSV, read as the saved CSV is.
  ChooseFormat(w, sfCSV);
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(w.bt_clipbrd, Qt::LeftButton);
  test::WriteFile(out.file("clipboard.csv"), test::S(QGuiApplication::clipboard()->text()));
  compare("clipboard", readBack("csv", out.file("clipboard.csv"), csvArgs));

  std::string counts;
  int wrongTotal = 0;
  for (const auto& [output, n] : checked) {
    counts += " " + output + "=" + std::to_string(wrong[output]) + "/" + std::to_string(n);
    wrongTotal += wrong[output];
  }
  RecordProperty("wrong_cells", counts);
  std::cout << "wrong cells of checked, per output:" << counts << "\n";
  EXPECT_EQ(wrongTotal, 0);
  hung.Release();
  EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(test::BudgetMs(20)));
}

// ---- Code pages that cannot hold a name ---------------------------------------------

// Written as chosen, then one message per save: how many characters the
// page lacks (as Python's codec counts them) and that UTF-8 keeps them.
TEST_F(OutputCellsTest, CodePageLossesAreCountedAndSaidOncePerSave) {
  QB_REQUIRE_TOOL("python3");
  TempDir dir, out;
  const std::vector<std::string> names = {"\xC3\x84rger \xE2\x82\xAC.txt",  // all in Windows-1252
                                          "\xE6\x97\xA5\xE6\x9C\xAC.txt", "emoji \xF0\x9F\x98\x80.txt",
                                          "\xCE\xB1\xCE\xB2\xCE\xB3.txt"};
  std::vector<std::string> paths;
  for (const auto& n : names) {
    test::WriteFile(dir.file(n), "x");
    paths.push_back(dir.file(n));
  }
  for (std::int32_t language : {kLangEN, kLangDE}) {
    SCOPED_TRACE(language);
    Recorder rec;
    Tprog w;
    Open(w, rec);
    Drop(w, paths);
    w.SP->SOLanguageChange(language);
    TTextFileEncoding encoding{65001, false};
    w.ExportEncoding = [&](std::int32_t) { return encoding; };
    for (std::int32_t format : {sfCSV, sfTXT}) {
      SCOPED_TRACE(format);
      const std::string ext = StorageFormatInfo(format).Extension;
      encoding = {65001, false};
      Save(w, rec, format, out.file("utf8." + ext));
      EXPECT_TRUE(rec.Warnings.empty());  // UTF-8 holds everything
      encoding = {1252, false};
      Save(w, rec, format, out.file("cp1252." + ext));
      ASSERT_TRUE(rec.Errors.empty());
      // Python's codec: what Windows-1252 lacks in the UTF-8 file, and
      // the file with each of them as "?".
      const std::string lost = test::RunCommandAndErrors(
          "python3 -c " +
          test::ShellQuote("import sys\nt=open(sys.argv[1],encoding='utf-8',newline='').read()\n"
                           "n=0\nfor ch in t:\n  try: ch.encode('cp1252')\n  except UnicodeEncodeError: n+=1\n"
                           "open(sys.argv[2],'wb').write(t.encode('cp1252',errors='replace'))\n"
                           "print(n,end='')") +
          " " + test::ShellQuote(out.file("utf8." + ext)) + " " + test::ShellQuote(out.file("want." + ext)));
      ASSERT_EQ(lost, "6");
      ASSERT_EQ(rec.Warnings.size(), 1u);
      EXPECT_EQ(rec.Warnings[0], SprText(308) + " (WINDOWS-1252): " + lost + "\r\n\r\n" + SprText(316));
      if (language == kLangDE) {
        EXPECT_EQ(rec.Warnings[0].find("Encoding does not"), std::string::npos);
      }
      rec.Warnings.clear();
      // The file as chosen. TXT counts its columns as the page stores
      // them, one a character: the same text with other padding and lines
      // as wide as the table, every line of the table (its last column
      // right-aligned) equally long.
      const std::string got = test::ReadFile(out.file("cp1252." + ext));
      const std::string want = test::ReadFile(out.file("want." + ext));
      if (format == sfCSV) {
        EXPECT_EQ(test::HexBytes(got), test::HexBytes(want));
        continue;
      }
      const auto squeezed = [](const std::string& text) {
        std::string out;
        for (const char c : text)
          if (c != ' ' && (c != '-' || out.empty() || out.back() != '-')) out += c;
        return out;
      };
      EXPECT_EQ(test::HexBytes(squeezed(got)), test::HexBytes(squeezed(want)));
      const std::size_t infoLine = got.rfind("\r\n");
      ASSERT_NE(infoLine, std::string::npos);
      std::size_t width = std::string::npos, lines = 0;
      for (std::size_t from = 0; from < infoLine; ++lines) {
        const std::size_t end = got.find("\r\n", from);
        if (width == std::string::npos) width = end - from;
        EXPECT_EQ(end - from, width) << test::HexBytes(got.substr(from, end - from));
        from = end + 2;
      }
      EXPECT_EQ(lines, 7u);  // captions, two lines, four files
    }
  }
}

// ---- The sheet preview shows what the sheet file holds ------------------------------

TEST_F(OutputCellsTest, GroupedSheetPreviewEqualsTheSavedWorkbook) {
  QB_REQUIRE_PYTHON_MODULE(python, "openpyxl");
  QB_REQUIRE(!test::PythonWithModule("odf").empty(), "Python module odf");
  TempDir dir, out;
  std::filesystem::create_directory(dir.file("alpha"));
  std::filesystem::create_directory(dir.file("beta"));
  // A right-to-left name and one that is not UTF-8 beside plain ones.
  const std::vector<std::string> names = {"alpha/one.txt", "alpha/\xD9\x85\xD9\x84\xD9\x81.txt",
                                          "beta/two.txt", "beta/caf\xE9 na\xEFve.txt"};
  for (const auto& name : names) test::WriteFile(dir.file(name), name);
  Recorder rec;
  Tprog w;
  Open(w, rec);
  // Grouped by folder, as the grouping tab's boxes set it.
  w.SC->Model().ControlChange(297, "folder", 4);
  w.SC->Model().ControlChange(296, "1");
  ASSERT_TRUE(w.List().Options().GroupingOn);
  // Added as the command line adds them: the bytes as they are.
  std::vector<std::string> paths;
  for (const auto& name : names) paths.push_back(dir.file(name));
  w.SPOpenFiles(paths, {});
  ASSERT_EQ(w.List().GetItemCount(), 4);
  test::WriteFile(out.file("read.py"), kReader);
  int cells = 0;
  for (const auto& [format, reader] : {std::pair<std::int32_t, std::string>{sfXLSX, "xlsx"}, {sfODS, "ods"}}) {
    SCOPED_TRACE(reader);
    const std::string path = out.file("list." + reader);
    Save(w, rec, format, path);
    ASSERT_TRUE(rec.Errors.empty());
    w.FlushPreview();
    std::string error;
    const Table saved = ParseRows(
        test::RunCommandAndErrors(python + " -W ignore " + test::ShellQuote(out.file("read.py")) + " " + reader + " " +
                                  test::ShellQuote(path)),
        error);
    ASSERT_TRUE(error.empty()) << error;
    // Two groups: each a heading row and its caption row above its files.
    ASSERT_GT(saved.size(), 5u);
    const QAbstractItemModel* m = w.grid_preview->model();
    ASSERT_EQ(m->rowCount(), static_cast<int>(saved.size()));
    for (int r = 0; r < m->rowCount(); ++r)
      for (int c = 0; c < m->columnCount(); ++c) {
        const std::string want = c < static_cast<int>(saved[r].size()) ? saved[r][c] : "";
        EXPECT_EQ(test::S(m->index(r, c).data().toString()), want) << "row " << r << " column " << c;
        ++cells;
      }
  }
  std::cout << "sheet preview cells checked: " << cells << "\n";
}

// ---- Print: every column on the paper ------------------------------------------------

struct PdfWord {
  double xMin, yMin, xMax, yMax;
  std::string text;
};

// The words of a PDF with their boxes in points, as pdftotext finds them.
std::vector<PdfWord> PdfWords(const std::string& pdf) {
  const std::string html = test::RunCommandAndErrors("pdftotext -bbox " + test::ShellQuote(pdf) + " -");
  std::vector<PdfWord> words;
  for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    PdfWord w{};
    const auto attr = [&](const char* name) {
      const std::size_t p = html.find(std::string(name) + "=\"", at);
      return std::stod(html.substr(p + std::string(name).size() + 2));
    };
    w.xMin = attr("xMin");
    w.yMin = attr("yMin");
    w.xMax = attr("xMax");
    w.yMax = attr("yMax");
    const std::size_t from = html.find('>', at) + 1;
    w.text = html.substr(from, html.find("</word>", from) - from);
    words.push_back(w);
  }
  return words;
}

std::string WithoutBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f') out += c;
  return out;
}

TEST_F(OutputCellsTest, PrintKeepsEveryColumnOnThePaper) {
  QB_REQUIRE_TOOL("pdftotext");
  QB_REQUIRE_TOOL("md5sum");
  QB_REQUIRE_TOOL("sha256sum");
  TempDir dir, out;
  const std::vector<std::string> names = {"report 2024 final version.txt", "a.txt", "notes.md"};
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < names.size(); ++i) {
    test::WriteFile(dir.file(names[i]), std::string(100 * (i + 1), 'q'));
    paths.push_back(dir.file(names[i]));
  }
  double narrowHeight = 0;
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "ten columns" : "one column");
    Recorder rec;
    Tprog w;
    rec.Install(w);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, test::BudgetMs(10)));
    QTest::mouseClick(w.cb_openfileaftercreation, Qt::LeftButton, {},
                      QPoint(5, w.cb_openfileaftercreation->height() / 2));
    if (wide) {
      // Name, Format, Size, Path, Path Length, Numbering, Modified,
      // Created, MD5, SHA256.
      for (std::int32_t tab : {6, 7, 9, 10, 68, 73}) w.SC->Model().TabCheckBoxClick(tab, true);
    } else {
      for (std::int32_t tab : {2, 4, 5}) w.SC->Model().TabCheckBoxClick(tab, false);
    }
    ASSERT_EQ(w.List().Options().ExportColumns.size(), wide ? 10u : 1u);
    Drop(w, paths);
    (void)test::WaitForQt([&] { return IsReadingOutDone(w.List()); }, 60);
    ASSERT_TRUE(IsReadingOutDone(w.List()));
    ChooseFormat(w, sfPrint);
    rec.PdfPath = out.file(wide ? "wide.pdf" : "narrow.pdf");
    QTest::mouseClick(w.bt_save, Qt::LeftButton);
    ASSERT_TRUE(rec.Errors.empty());
    const std::vector<PdfWord> words = PdfWords(rec.PdfPath);
    ASSERT_FALSE(words.empty());
    std::string all;
    for (const PdfWord& word : words) all += word.text;
    // Every cell of every row is on the paper, whole.
    std::vector<std::string> cells;
    for (const std::string& path : paths) {
      cells.push_back(std::filesystem::path(path).filename().string());
      if (!wide) continue;
      cells.push_back(path);
      for (const char* tool : {"md5sum", "sha256sum"}) {
        std::string sum = test::RunCommandAndErrors(std::string(tool) + " " + test::ShellQuote(path))
                              .substr(0, tool[0] == 'm' ? 32 : 64);
        std::transform(sum.begin(), sum.end(), sum.begin(), [](unsigned char c) { return std::toupper(c); });
        cells.push_back(sum);
      }
    }
    for (const auto& column : w.List().Options().ExportColumns)
      cells.push_back(w.List().Options().ExportFormatInfo.Columns[column.ColumnType].Caption);
    for (const std::string& cell : cells) EXPECT_NE(all.find(WithoutBlanks(cell)), std::string::npos) << cell;
    // Nothing beyond the right margin of A4 (595 pt wide).
    const double rightLimit =
        595.0 - w.List().Options().ExportFormatInfo.PrintMarginRight / 2.54 * 72.0;
    double height = 0;
    for (const PdfWord& word : words) {
      EXPECT_LE(word.xMax, rightLimit + 1) << word.text;
      height = std::max(height, word.yMax - word.yMin);
    }
    if (!wide) {
      // A list that fits prints at its font size, as before.
      narrowHeight = height;
      EXPECT_GT(height, w.List().Options().ExportFormatInfo.PrintFontSize * 0.9);
    } else {
      EXPECT_LT(height, narrowHeight * 0.9);  // scaled to the printable width
    }
  }
}

// ---- Right-to-left texts in the text preview -------------------------------------------

// The visual left and right edge of characters [from, to) of a line laid
// out left to right in font, as the memo lays out its lines.
std::pair<double, double> VisualSpan(const QString& line, const QFont& font, int from, int to) {
  QTextLayout layout(line, font);
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  // Where the glyphs of the characters are drawn: the runs painting uses.
  double left = 1e9, right = -1e9;
  for (const QGlyphRun& run : layout.glyphRuns(from, to - from)) {
    const QRectF box = run.boundingRect();
    if (box.isEmpty()) continue;
    left = std::min(left, box.left());
    right = std::max(right, box.right());
  }
  return {left, right};
}

// Every cell (between separators) of every line of the memo stands left of
// the next one, as in the file; the file itself is the plain text. TXT with
// its column separator, CSV with its comma between fields.
TEST_F(OutputCellsTest, ArabicTextPreviewKeepsEveryCellInItsColumn) {
  TempDir dir, out;
  const std::vector<std::string> names = {"\xD8\xAA\xD9\x82\xD8\xB1\xD9\x8A\xD8\xB1",  // a name without extension
                                          "\xD9\x85\xD9\x84\xD9\x81.txt", "plain.txt"};
  std::vector<std::string> paths;
  for (const auto& n : names) {
    test::WriteFile(dir.file(n), "content");
    paths.push_back(dir.file(n));
  }
  Recorder rec;
  Tprog w;
  Open(w, rec);
  Drop(w, paths);
  w.SP->SOLanguageChange(kLangAR);
  w.List().MutableOptions().ExportFormatInfo.TextVerticalSeparator = " | ";
  w.List().MutableOptions().ExportFormatInfo.CSVFieldSeparator = ",";
  const struct {
    std::int32_t format;
    QString separator;
    const char* file;
  } cases[] = {{sfTXT, " | ", "list.txt"}, {sfCSV, ",", "list.csv"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ChooseFormat(w, c.format);
    w.CreatePreview();
    const QString shown = test::Q(w.memo_preview->Text());
    const QStringList lines = shown.split('\n');
    ASSERT_GE(lines.size(), 4);
    int rightToLeftPairs = 0;
    for (const QString& line : lines) {
      // The information lines of TXT are parted by " - ".
      const QString separator = line.contains(c.separator) || c.format != sfTXT ? c.separator : " - ";
      const QStringList cells = line.split(separator);
      if (cells.size() < 2) continue;
      std::vector<std::pair<double, double>> spans;
      int at = 0;
      for (const QString& cell : cells) {
        spans.push_back(VisualSpan(line, w.memo_preview->font(), at, at + static_cast<int>(cell.size())));
        at += static_cast<int>(cell.size() + separator.size());
      }
      for (std::size_t k = 0; k + 1 < spans.size(); ++k) {
        if (cells[static_cast<int>(k)].isEmpty() || cells[static_cast<int>(k + 1)].isEmpty()) continue;
        EXPECT_LE(spans[k].second, spans[k + 1].first + 0.5) << test::S(line) << " cell " << k;
        // Qt skips isolated runs when it looks for the first strong character.
        const auto rtl = [](QString s) { return s.remove(QChar(0x2068)).remove(QChar(0x2069)).isRightToLeft(); };
        if (rtl(cells[static_cast<int>(k)]) && rtl(cells[static_cast<int>(k + 1)])) ++rightToLeftPairs;
      }
    }
    EXPECT_GT(rightToLeftPairs, 0) << test::S(shown);  // Arabic beside Arabic was there to test
    // The saved file is the text without the marks the view needs.
    Save(w, rec, c.format, out.file(c.file));
    ASSERT_TRUE(rec.Errors.empty());
    QString plain = shown;
    plain.remove(QChar(0x2068)).remove(QChar(0x2069));
    std::string saved = test::ReadFile(out.file(c.file));
    if (saved.rfind("\xEF\xBB\xBF", 0) == 0) saved.erase(0, 3);
    EXPECT_EQ(saved, test::S(plain.replace("\n", "\r\n")));
  }
}

}  // namespace
}  // namespace qb

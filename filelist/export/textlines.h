// The lines of a text export (TXT, CSV, HTML, DIF) made when asked for:
// one pass over the list (after the sink's measuring pass) counts the lines
// and notes where every block of rows starts; a line is then written again
// from the rows of its block through the same sink, so a million-row text
// costs a few bytes per block instead of its text. Lines end at LF, CR LF
// or a lone CR, as TLinesView splits them. Build may run on another thread
// while the list stays as it is (the window lends it, TLongWork::RunAside);
// the lines are then read on the list's thread. The list must outlive it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/codepages.h"
#include "core/numbers.h"
#include "filelist/export/exportstream.h"
#include "filelist/export/exportcolumns.h"

namespace qb {

class TFileListModel;

class TExportTextLines {
 public:
  TExportTextLines();
  ~TExportTextLines();
  TExportTextLines(const TExportTextLines&) = delete;
  TExportTextLines& operator=(const TExportTextLines&) = delete;

  // Measures and counts the text of mode (kExportMode*) of list. display:
  // TXT and CSV in their display form (cells isolated when the text holds
  // right-to-left text, TExportTextForm::Isolate). False when progress
  // cancelled; the lines are then those of an empty text.
  // codePage: the page the text is saved in; a TXT line shows what that
  // page stores ("?" for a character it lacks), in the file's columns.
  bool Build(const TFileListModel& list, std::int32_t mode, bool display,
             const TExportProgress& progress = {},
             const FormatSettings& fs = SystemFormatSettings(), std::int32_t codePage = cpUTF8);

  std::int64_t LineCount() const { return lineCount_; }
  // Line i without its break ("" outside); valid until the next call. A
  // list changed since Build is read in the old layout, rows gone left
  // out; changed columns give "" until it is built again.
  std::string_view Line(std::int64_t i);
  // A line with the most bytes (a grouped TXT's counted with the blanks
  // its last line loses).
  std::int64_t LongestLine() const { return longestLine_; }
  // UTF-16 units of the whole text (room for a copy of it).
  std::int64_t Utf16Units() const { return utf16Units_; }
  bool Isolated() const { return isolate_; }

  // Rows per block, set before Build (tests make it small): a line costs
  // the writing of its block's rows.
  std::int64_t BlockRows = 64;

 private:
  // Where a block starts: before row Row of group Group (ungrouped: item
  // Row of group 0), before that group's start when Row is 0
  // (TExportPlace).
  struct Block {
    std::int64_t Breaks = 0;  // line breaks of the text before the block
    std::int32_t Group = 0;
    std::int32_t Row = 0;
    std::uint32_t Skip = 0;  // blanks the whole text lost at the block's start
  };
  struct Cached {
    std::size_t Index = 0;
    std::string Text;
    std::vector<std::size_t> LineStarts;  // after each break
  };

  bool Attempt(const TExportProgress& progress, bool isolate);
  // The events of block b into out_.Text (block 0 is kept from the build).
  void Write(std::size_t b);
  const Cached& BlockText(std::size_t b);
  void Reset();

  const TFileListModel* list_ = nullptr;
  std::int32_t mode_ = 0;
  std::int32_t codePage_ = cpUTF8;
  bool display_ = false, isolate_ = false, trim_ = false;
  FormatSettings fs_;
  std::unique_ptr<TExportTextOut> out_;
  std::unique_ptr<TExportSink> sink_;
  TExportPlan plan_;  // the rows' order every block is written in
  std::size_t columns_ = 0;
  std::vector<Block> blocks_;
  std::string first_;         // block 0, as the build wrote it
  std::size_t endBlock_ = 0;  // the text ends in this block, after endBytes_
  std::size_t endBytes_ = 0;
  std::int64_t lineCount_ = 1, longestLine_ = 0, utf16Units_ = 0;
  std::deque<Cached> cache_;
  std::string line_;
};

}  // namespace qb

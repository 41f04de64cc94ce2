// TTextInfo: encoding, byte-order mark, line-break style, line, character and
// word counts and the first characters of one text file. One object per file
// and thread; never throws.
//
// The file is streamed in blocks of a fixed size: memory stays bounded for
// any file size (only the first characters are kept), and a binary file is
// given up at the first block that decodes to a binary character.
#pragma once

#include <cstdint>
#include <string>

namespace qb {

class TTextInfo {
 public:
  explicit TTextInfo(const std::string& fileName = std::string());

  // True when the file was read as text. A binary file gives false with
  // Encoding 5, LineBreak 4 and counts 0. A file that cannot be opened (a
  // missing path, no permission, a folder or any other non-regular file)
  // gives false with Failed() set and leaves every result in place. A read
  // error, a stop request (core/stoprequest.h), a file that ends before the
  // size it had when opened, or one without a size (/proc) that goes on
  // beyond limits::kMaxUnsizedFileBytes gives false with the results reset
  // and Failed() set: its counts would be those of a part.
  bool ReadFromFile(const std::string& fileName);
  // The last read could not read the file: its results are no facts of it.
  bool Failed() const { return failed_; }
  // Clears the counts, the encoding, the line break and BOM; FirstChars and
  // Tag stay.
  void Reset();

  std::uint32_t Encoding() const { return encoding_; }    // code-page id
  std::uint32_t LineBreak() const { return lineBreak_; }  // line-break type id, 0 none
  std::int32_t Lines() const { return lines_; }
  std::int32_t Chars() const { return chars_; }  // code points, line breaks included
  std::int32_t Words() const { return words_; }
  bool BOM() const { return bom_; }
  // The first 150 characters, trimmed; kept from an earlier file when the
  // last one was binary or not read.
  const std::string& FirstChars() const { return firstChars_; }

  std::int32_t Tag = 0;

 private:
  std::uint32_t encoding_ = 0;
  std::uint32_t lineBreak_ = 0;
  std::int32_t lines_ = 0;
  std::int32_t chars_ = 0;
  std::int32_t words_ = 0;
  bool bom_ = false;
  bool failed_ = false;
  std::string firstChars_;
};

// Long name of a line-break id as the text columns show it ("UNKOWN" for
// ids without one, 0 included).
std::string TextLineBreakToStr(std::uint32_t lineBreak);
// Short lower-case id ("crlf"; "unknown" for ids without one).
std::string TextLineBreakToISOStr(std::uint32_t lineBreak);

}  // namespace qb

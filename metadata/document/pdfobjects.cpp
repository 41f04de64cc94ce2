/*
 * Turns PDF bytes into Object values and decodes the text strings and compressed data those
 * objects carry. A Parser moves one position over a span: ParseValue enters ParseAt, which picks a
 * branch by the first byte and calls itself for array items and dictionary values. Running out of
 * bytes sets truncated_, while a syntax error just fails, so a caller such as ParseGrowing in
 * pdfinfo.cpp rereads with a larger window only when more bytes could help. The free functions
 * work on finished bytes, and Inflate has to run before UndoPngPredictor, because the row tags lie
 * inside the compressed data.
 */
#include "metadata/document/pdfobjects.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/codepages.h"
#include "core/datetime.h"
#include "core/textfile.h"
#include "core/utf8.h"
#include "metadata/limits.h"

namespace qb::pdf {

namespace {

using uchar = unsigned char;

// The vertical tab (11) is not in this set, so it counts as part of a token.
bool IsBlank(uchar c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool IsDelimiter(uchar c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == '/' || c == '%';
}
bool IsRegular(uchar c) { return !IsBlank(c) && !IsDelimiter(c); }
int HexValue(uchar c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number token: sign, digits, at most one point. Integers beyond the 64-bit
// range clamp (they are rejected later by every range check).
bool ReadNumber(std::string_view tok, Object& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < tok.size() && (tok[i] == '+' || tok[i] == '-')) negative = tok[i++] == '-';
  bool digits = false, point = false;
  std::int64_t v = 0;
  for (; i < tok.size(); ++i) {
    const char c = tok[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      // The limit leaves room for one more digit up to 9. A clamped value exceeds the limit
      // itself, so further digits keep it at INT64_MAX. Digits after the point are checked but
      // dropped: "3.75" gives a Real with num 3.
      if (!point) v = v > (INT64_MAX - 9) / 10 ? INT64_MAX : v * 10 + (c - '0');
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // A lone sign, a lone point or an empty token is no number; out is still untouched, so the
  // caller can try the token as a keyword.
  if (!digits) return false;
  out.kind = point ? Object::Real : Object::Int;
  // The clamp keeps v at INT64_MAX or below, so the negation cannot overflow.
  out.num = negative ? -v : v;
  return true;
}

// PDFDocEncoding: Latin-1 but for the rows 18-1F and 80-A0 (and AD).
char32_t PdfDocChar(uchar b) {
  static constexpr char16_t k18[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
  static constexpr char16_t k80[33] = {
      0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
      0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
      0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD, 0x20AC};
  // Both tables are indexed from their row's first byte: 0x80 takes entry 0, the bullet U+2022,
  // and 0xA0 takes entry 32, the euro sign U+20AC. Bytes without a character become U+FFFD.
  if (b >= 0x18 && b <= 0x1F) return k18[b - 0x18];
  if (b >= 0x80 && b <= 0xA0) return k80[b - 0x80];
  if (b == 0xAD) return 0xFFFD;
  return b;
}

}  // namespace

const Object* Object::Get(std::string_view key) const {
  if (kind != Dict) return nullptr;
  // ParseDictionary keeps duplicate keys in file order, so searching from the back lets the last
  // one win: "<< /N 1 /N 2 >>" yields 2. The pointer refers into this object and lasts only while
  // its entries stay unchanged.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

void Parser::SkipBlanks() {
  while (pos_ < data_.size()) {
    const uchar c = static_cast<uchar>(data_[pos_]);
    if (IsBlank(c)) {
      ++pos_;
    } else if (c == '%') {
      while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
    } else {
      break;
    }
  }
}

// Returns an empty view, without moving, when a delimiter or blank stands at the position. The
// view points into the parsed bytes, which must outlive it.
std::string_view Parser::RegularRun() {
  const std::size_t start = pos_;
  while (pos_ < data_.size() && IsRegular(static_cast<uchar>(data_[pos_]))) ++pos_;
  if (pos_ == data_.size()) truncated_ = true;  // the token may go on beyond the span
  return data_.substr(start, pos_ - start);
}

// At a delimiter such as "<" the result is empty and the position stays there, so a loop over
// tokens must treat an empty one as its end.
std::string_view Parser::NextToken() {
  SkipBlanks();
  return RegularRun();
}

// On a mismatch the position goes back to the start of the token, but blanks and comments before
// it stay skipped.
bool Parser::SkipKeyword(std::string_view keyword) {
  SkipBlanks();
  const std::size_t save = pos_;
  const bool wasTruncated = truncated_;
  if (RegularRun() == keyword) {
    // A full match that ends exactly at the span's end is not a cut token, so the mark RegularRun
    // set is taken back.
    truncated_ = wasTruncated;
    return true;
  }
  // A mismatch that touches the end may be the front part of the keyword, such as "stre" for
  // "stream", so it counts as want of bytes.
  truncated_ = wasTruncated || pos_ >= data_.size();
  pos_ = save;
  return false;
}

// Accepts "12 0 obj" and sets num to 12 and gen to 0; both are written only once the whole header
// has passed. "obj<<" works too, since "<" ends the token.
bool Parser::ParseObjectHeader(std::int64_t& num, std::int32_t& gen) {
  Object a, b;
  SkipBlanks();
  if (!ReadNumber(RegularRun(), a) || a.kind != Object::Int) return false;
  SkipBlanks();
  if (!ReadNumber(RegularRun(), b) || b.kind != Object::Int) return false;
  if (!SkipKeyword("obj")) return false;
  if (a.num < 0 || b.num < 0 || b.num > INT32_MAX) return false;
  num = a.num;
  gen = static_cast<std::int32_t>(b.num);
  return true;
}

void Parser::ParseName(std::string& out) {
  ++pos_;  // "/"
  // Each pass copies up to the next "#" and decodes the two hex digits after it: "A#20B" becomes
  // "A B". A "#" without two hex digits is kept as it stands.
  for (std::string_view run = RegularRun(); !run.empty();) {
    const std::size_t hash = run.find('#');
    out.append(run.substr(0, hash));
    if (hash == std::string_view::npos) break;
    int hi = hash + 1 < run.size() ? HexValue(uchar(run[hash + 1])) : -1;
    int lo = hash + 2 < run.size() ? HexValue(uchar(run[hash + 2])) : -1;
    if (hi >= 0 && lo >= 0) {
      out += char(hi * 16 + lo);
      run.remove_prefix(hash + 3);
    } else {
      out += '#';
      run.remove_prefix(hash + 1);
    }
  }
}

bool Parser::ParseLiteral(std::string& out) {
  ++pos_;  // "("
  // Balanced parentheses belong to the text and need no backslash: "(a(b)c)" gives "a(b)c", since
  // only the ")" that brings the count to 0 ends the string.
  int nesting = 1;
  while (pos_ < data_.size()) {
    const uchar c = static_cast<uchar>(data_[pos_++]);
    if (c == '(') {
      ++nesting;
    } else if (c == ')') {
      if (--nesting == 0) return true;
    } else if (c == '\r') {
      // Any line end inside a string reads as LF.
      if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
      out += '\n';
      continue;
    } else if (c == '\\') {
      if (pos_ >= data_.size()) break;
      const uchar e = static_cast<uchar>(data_[pos_++]);
      switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case '\r':  // a backslash before a line end joins the lines
          if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
          break;
        case '\n': break;
        default:
          if (e >= '0' && e <= '7') {
            // An octal escape takes at most three digits, so "\0053" is byte 5 followed by the
            // character "3". Values above 255 keep their low eight bits: "\400" is 256 and gives
            // byte 0.
            int v = e - '0';
            for (int k = 0; k < 2 && pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '7'; ++k)
              v = v * 8 + (data_[pos_++] - '0');
            out += char(v & 0xFF);
          } else {
            out += char(e);  // "\(", "\)", "\\" and unknown escapes: the character
          }
      }
      continue;
    }
    out += char(c);
  }
  truncated_ = true;
  return false;
}

bool Parser::ParseHex(std::string& out) {
  ++pos_;  // "<"
  // The high digit waiting for its partner, or -1 between pairs. "<48656C6>" ends with 6 waiting
  // and yields the bytes 48 65 6C 60.
  int hi = -1;
  while (pos_ < data_.size()) {
    const uchar c = static_cast<uchar>(data_[pos_++]);
    if (c == '>') {
      if (hi >= 0) out += char(hi << 4);  // an odd digit count: a final 0
      return true;
    }
    if (IsBlank(c)) continue;
    const int v = HexValue(c);
    // A wrong character fails without setting truncated_, as more bytes would not mend it.
    if (v < 0) return false;
    if (hi < 0) {
      hi = v;
    } else {
      out += char(hi << 4 | v);
      hi = -1;
    }
  }
  truncated_ = true;
  return false;
}

bool Parser::ParseDictionary(Object& out, int depth) {
  pos_ += 2;  // "<<"
  out.kind = Object::Dict;
  for (;;) {
    SkipBlanks();
    // Two bytes are needed to tell ">>" from a single ">", so one remaining byte already counts as
    // too few.
    if (pos_ + 1 >= data_.size()) {
      truncated_ = true;
      return false;
    }
    if (data_[pos_] == '>' && data_[pos_ + 1] == '>') {
      pos_ += 2;
      return true;
    }
    if (data_[pos_] != '/') return false;
    std::string key;
    ParseName(key);
    Object value;
    // A key without a readable value fails the whole dictionary; entries read before it remain in
    // out, so callers must go by the result.
    if (!ParseAt(value, depth + 1)) return false;
    out.entries.push_back({std::move(key), std::move(value)});
  }
}

bool Parser::ParseValue(Object& out) {
  // Clears what an earlier parse left, as ParseAt appends to text, items and entries.
  out = Object();
  return ParseAt(out, 0);
}

bool Parser::ParseAt(Object& out, int depth) {
  // Bounds the recursion, and so the stack, for deeply nested input. truncated_ is left alone
  // here, so nesting by itself never prompts a larger read.
  if (depth > limits::kPdfMaxNesting) return false;
  SkipBlanks();
  if (pos_ >= data_.size()) {
    truncated_ = true;
    return false;
  }
  const uchar c = static_cast<uchar>(data_[pos_]);
  if (c == '/') {
    out.kind = Object::Name;
    ParseName(out.text);
    return true;
  }
  if (c == '(') {
    out.kind = Object::String;
    return ParseLiteral(out.text);
  }
  if (c == '<') {
    if (pos_ + 1 >= data_.size()) {
      truncated_ = true;
      return false;
    }
    if (data_[pos_ + 1] != '<') {
      out.kind = Object::String;
      return ParseHex(out.text);
    }
    return ParseDictionary(out, depth);
  }
  if (c == '[') {
    ++pos_;
    out.kind = Object::Array;
    for (;;) {
      SkipBlanks();
      if (pos_ >= data_.size()) {
        truncated_ = true;
        return false;
      }
      if (data_[pos_] == ']') {
        ++pos_;
        return true;
      }
      Object item;
      if (!ParseAt(item, depth + 1)) return false;
      out.items.push_back(std::move(item));
    }
  }
  if (!IsRegular(c)) return false;  // ")", ">", "]", "{", "}" out of place
  const std::string_view tok = RegularRun();
  if (ReadNumber(tok, out)) {
    // A negative or real number cannot start a reference, so no lookahead is tried.
    if (out.kind != Object::Int || out.num < 0) return true;
    // "N G R": a reference; anything else leaves the number alone.
    const std::size_t save = pos_;
    const bool wasTruncated = truncated_;
    SkipBlanks();
    Object g;
    if (ReadNumber(RegularRun(), g) && g.kind == Object::Int && g.num >= 0 && g.num <= INT32_MAX &&
        SkipKeyword("R")) {
      out.kind = Object::Ref;
      out.gen = static_cast<std::int32_t>(g.num);
      truncated_ = wasTruncated;
      return true;
    }
    // The lookahead failed, so the tokens after the number are left for the next call. In "[1 2
    // 3]" the 1 tries 2 as a generation, finds 3 instead of "R", and returns to just behind the 1.
    pos_ = save;
    truncated_ = wasTruncated;
    return true;
  }
  if (tok == "true" || tok == "false") {
    out.kind = Object::Bool;
    out.num = tok == "true";
  } else if (tok == "null") {
    out.kind = Object::Null;
  } else {
    // An unknown word is a successful result, not an error; callers that need a certain kind must
    // check for it.
    out.kind = Object::Keyword;
    out.text.assign(tok);
  }
  return true;
}

std::string DecodePDFString(std::string_view bytes) {
  // The leading bytes choose the encoding: FE FF means UTF-16 big-endian, EF BB BF means UTF-8,
  // and anything else is read byte by byte as PDFDocEncoding.
  if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF)
    return utf8::MakeValid(DecodeText(bytes, cpUTF16BE));  // the mark is skipped
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return utf8::MakeValid(bytes.substr(3));
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) utf8::Append(out, PdfDocChar(static_cast<uchar>(c)));
  return out;
}

std::string PDFDateToText(std::string_view text) {
  if (text.substr(0, 2) == "D:") text.remove_prefix(2);
  // The leading digits only, so that a short date with a zone ("D:2021+01")
  // still reads.
  std::size_t n = 0;
  while (n < text.size() && n < 14 && text[n] >= '0' && text[n] <= '9') ++n;
  // Text without leading digits gives an empty result. Otherwise at most 14 digits, year to
  // second, are passed on, and a zone after them is dropped.
  if (n == 0) return std::string();
  return StampToReadable(text.substr(0, n));
}

// Replaces out with at most maxOutput bytes of decoded data; in must not point into out, which is
// cleared first. capped, when given, tells that the limit stopped the work before the stream's end
// was seen.
bool Inflate(std::string_view in, std::size_t maxOutput, std::string& out, bool* capped) {
  out.clear();
  if (capped) *capped = false;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  constexpr std::size_t kStep = 1u << 16;
  bool complete = false;
  std::size_t consumed = 0;
  for (;;) {
    if (out.size() >= maxOutput) {
      if (capped) *capped = true;
      break;
    }
    // The last step shrinks to fit the limit: with maxOutput 100000 the steps are 65536 and 34464
    // bytes.
    const std::size_t room = std::min(kStep, maxOutput - out.size());
    const std::size_t old = out.size();
    out.resize(old + room);
    // zlib counts in 32 bits: feed at most 1 GiB per call.
    const std::size_t feed = std::min<std::size_t>(in.size() - consumed, 1u << 30);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + consumed));
    z.avail_in = static_cast<uInt>(feed);
    // Set anew on each pass, because the resize may have moved the buffer.
    z.next_out = reinterpret_cast<Bytef*>(out.data() + old);
    z.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&z, Z_NO_FLUSH);
    consumed += feed - z.avail_in;
    // Cuts off the part of the step zlib did not fill, so out holds decoded bytes only, also after
    // an error.
    out.resize(old + (room - z.avail_out));
    if (rc == Z_STREAM_END) {
      complete = true;
      break;
    }
    if (rc != Z_OK) break;  // data error, or no progress possible (input ended)
    if (out.size() == old && z.avail_in == 0 && consumed == in.size()) break;
  }
  inflateEnd(&z);
  // Streams cut short (or followed by junk) keep what they gave, as viewers do.
  return complete || !out.empty();
}

// Each input row is one filter byte and rowBytes of data. With rowBytes 5, row 2 has its filter at
// 12, its data from 13, and its output from 10. Empty data pass as zero rows; on failure data
// keeps its old content.
bool UndoPngPredictor(std::string& data, std::size_t rowBytes, std::size_t bytesPerPixel) {
  if (rowBytes == 0 || bytesPerPixel == 0 || data.size() % (rowBytes + 1) != 0) return false;
  const std::size_t rows = data.size() / (rowBytes + 1);
  std::string out(rows * rowBytes, '\0');
  auto* o = reinterpret_cast<uchar*>(out.data());
  const auto* in = reinterpret_cast<const uchar*>(data.data());
  for (std::size_t r = 0; r < rows; ++r) {
    const uchar filter = in[r * (rowBytes + 1)];
    const uchar* src = in + r * (rowBytes + 1) + 1;
    uchar* row = o + r * rowBytes;
    const uchar* up = r > 0 ? row - rowBytes : nullptr;
    for (std::size_t i = 0; i < rowBytes; ++i) {
      // The left, upper and upper-left neighbours come from decoded output, not from the input, so
      // rows and bytes must be handled in order. Neighbours outside the data count as 0.
      const int a = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
      const int b = up ? up[i] : 0;
      const int c = up && i >= bytesPerPixel ? up[i - bytesPerPixel] : 0;
      int pred;
      switch (filter) {
        case 0: pred = 0; break;
        case 1: pred = a; break;
        case 2: pred = b; break;
        // The sum is taken as int, so 200 and 100 average to 150 without wrapping at 256.
        case 3: pred = (a + b) / 2; break;
        case 4: {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          // Takes the neighbour nearest to a + b - c, ties going to a, then b. For a = 10, b = 20,
          // c = 12 the target is 18, the distances are 8, 2 and 6, and b is chosen.
          pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: return false;
      }
      // The addition wraps modulo 256, as the filters require: 255 plus a prediction of 2 gives 1.
      row[i] = static_cast<uchar>(src[i] + pred);
    }
  }
  data.swap(out);
  return true;
}

}  // namespace qb::pdf

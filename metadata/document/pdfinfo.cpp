#include "metadata/document/pdfinfo.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/basic.h"
#include "core/rounding.h"
#include "core/utf8.h"
#include "metadata/document/pdfobjects.h"
#include "metadata/document/xmp.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

namespace {

using pdf::Object;
using pdf::Parser;

// One object of the cross-reference data.
struct TXRefEntry {
  std::uint8_t Kind = 0;         // 0 free, 1 at an offset, 2 inside an object stream
  std::int64_t Offset = 0;       // kind 1: file offset; kind 2: the object stream's number
  std::uint32_t Generation = 0;  // kind 2: the row's third field, the index inside the object stream
};
// By object number; an object has an entry once some section defined it.
using TXRefTable = std::unordered_map<std::int64_t, TXRefEntry>;

std::string ReadAt(TMetaFile& f, std::int64_t offset, std::size_t n) {
  f.Seek(offset);
  return f.ReadString(n);
}

// Reads the file from its start in windows of kPdfScanWindowBytes and calls
// look(window, from, until, windowStart) for the positions [from, until) not
// looked at before. A position is looked at once lookahead bytes follow it
// (or the file has ended); the last overlap bytes of a window stay in front
// of the next one, windowStart being the file offset of the window's start.
template <class Look>
void ScanWindows(TMetaFile& f, std::size_t lookahead, std::size_t overlap, Look&& look) {
  std::string window;
  std::int64_t windowStart = 0;
  std::size_t from = 0;  // first position not yet looked at
  f.Seek(0);
  // A small file gets a block of its own size: no MiB is cleared for a page
  // of bytes.
  const std::size_t blockBytes =
      static_cast<std::size_t>(std::clamp<std::int64_t>(f.Size(), 1, std::int64_t(limits::kPdfScanWindowBytes)));
  std::string block(blockBytes, '\0');
  for (;;) {
    block.resize(blockBytes);
    block.resize(f.Read(block.data(), block.size()));
    const bool atEnd = block.empty();
    window += block;
    const std::size_t until =
        atEnd ? window.size() : (window.size() > lookahead ? window.size() - lookahead : 0);
    look(static_cast<const std::string&>(window), from, until, windowStart);
    if (atEnd) break;
    const std::size_t keep = std::min(window.size(), overlap);
    const std::size_t drop = window.size() - keep;
    from = until > drop ? until - drop : 0;
    window.erase(0, drop);
    windowStart += static_cast<std::int64_t>(drop);
  }
}

// "/Page" marks starting in [from, until) of a window; a mark with nothing
// after it does not count.
void CountMarks(std::string_view w, std::size_t from, std::size_t until, std::int64_t& count) {
  for (std::size_t p = w.find("/Page", from); p != std::string_view::npos && p < until;
       p = w.find("/Page", p + 1)) {
    if (p + 5 >= w.size()) continue;  // nothing follows
    const unsigned char next = static_cast<unsigned char>(w[p + 5]);
    if ((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z')) continue;
    const std::size_t b = p >= 8 ? p - 8 : 0;
    const std::string before = Trim(w.substr(b, p - b));
    if (before.size() >= 5 && before.compare(before.size() - 5, 5, "/Type") == 0) ++count;
  }
}

}  // namespace

class TDocumentInfoPDF::PdfReader {
 public:
  explicit PdfReader(TMetaFile& f) : f_(f) {}

  // Reads the section at start and every older one (Prev, XRefStm), the
  // newest definition of each object winning.
  void ReadXRefChain(std::int64_t start);
  // For a file whose cross-reference data are missing or lead nowhere: the
  // objects found by their "N G obj" headers (the last one of a number
  // wins), the last trailer's Root and Info, else the last catalog object.
  // Objects inside object streams stay unknown.
  void Reconstruct();

  // The object with that number, references in it left as they are.
  bool GetObject(std::int64_t num, Object& out, int depth = 0);
  // The value itself, or the object a reference names.
  bool Resolve(const Object& in, Object& out, int depth = 0);
  // The decoded data of a stream object (Flate or none), at most the cap.
  bool StreamData(std::int64_t num, std::string& out, int depth = 0,
                  std::size_t maxBytes = limits::kPdfMaxInflateBytes);

  // The catalog that RootObject names, when it is a dictionary; notes the
  // object number of its Metadata stream (0 for none) as MetadataObject.
  bool ReadCatalog(Object& catalog);

  const Object& InfoObject() const { return info_; }
  std::int64_t MetadataObject() const { return metadataObject_; }
  bool Encrypted() const { return encrypted_; }

 private:
  bool ReadXRefSection(std::int64_t offset, std::int64_t& prev, std::int64_t& xrefStm);
  bool ParseXRefTable(std::int64_t offset, std::int64_t& prev, std::int64_t& xrefStm);
  bool ParseXRefStream(std::int64_t offset, std::int64_t& prev);
  // The trailer dictionary that starts at pos.
  bool ParseTrailer(std::int64_t pos, Object& dict);
  void AdoptTrailer(const Object& dict, std::int64_t& prev, std::int64_t* xrefStm);
  void AddXRefEntry(std::int64_t num, const TXRefEntry& e);
  // "N G obj value": the value, and for a stream the file offset of its data.
  bool ReadObjectAt(std::int64_t offset, std::int64_t expectNum, Object& out, std::int64_t* dataPos);
  // parse(parser, bytes) over the bytes from offset, read again in larger
  // windows (up to kPdfMaxObjectBytes) while it fails only for want of bytes.
  template <class Parse>
  bool ParseGrowing(std::int64_t offset, Parse&& parse);
  // At most maxBytes of the decoded data are kept.
  bool InflateStreamData(const Object& dict, std::int64_t dataPos, std::string& out, int depth,
                         std::size_t maxBytes = limits::kPdfMaxInflateBytes);
  bool ObjectFromStream(std::int64_t streamNum, std::uint32_t index, std::int64_t num, Object& out,
                        int depth);

  TMetaFile& f_;
  TXRefTable XRefTable;
  Object root_, info_;
  std::int64_t metadataObject_ = 0;
  bool encrypted_ = false;
  std::deque<std::pair<std::int64_t, std::string>> streamCache_;
};

void TDocumentInfoPDF::PdfReader::AddXRefEntry(std::int64_t num, const TXRefEntry& e) {
  if (num <= 0 || num > limits::kPdfMaxObjectNumber) return;
  if (e.Kind == 1 && (e.Offset < 0 || e.Offset >= f_.Size())) return;
  if (XRefTable.size() >= limits::kPdfMaxXRefEntries) return;
  XRefTable.emplace(num, e);  // an entry already set (by a newer section) stays
}

void TDocumentInfoPDF::PdfReader::AdoptTrailer(const Object& dict, std::int64_t& prev,
                                               std::int64_t* xrefStm) {
  if (root_.kind == Object::Null)
    if (const Object* o = dict.Get("Root")) root_ = *o;
  if (info_.kind == Object::Null)
    if (const Object* o = dict.Get("Info")) info_ = *o;
  if (dict.Get("Encrypt")) encrypted_ = true;
  if (const Object* o = dict.Get("Prev"); o && o->IsInt()) prev = o->num;
  if (xrefStm)
    if (const Object* o = dict.Get("XRefStm"); o && o->IsInt()) *xrefStm = o->num;
}

void TDocumentInfoPDF::PdfReader::ReadXRefChain(std::int64_t start) {
  std::unordered_set<std::int64_t> visited;
  std::int64_t next = start;
  for (int sections = 0; next > 0 && sections < limits::kPdfMaxXRefSections; ++sections) {
    // A Prev chain that returns to an offset read before ends here.
    if (!visited.insert(next).second) break;
    std::int64_t prev = 0, xrefStm = 0;
    if (!ReadXRefSection(next, prev, xrefStm)) break;
    // A hybrid file's stream section ranks after its table, before Prev.
    if (xrefStm > 0 && visited.insert(xrefStm).second) {
      std::int64_t ignoredPrev = 0, ignoredStm = 0;
      ReadXRefSection(xrefStm, ignoredPrev, ignoredStm);
      ++sections;
    }
    next = prev;
  }
}

void TDocumentInfoPDF::PdfReader::Reconstruct() {
  XRefTable.clear();
  streamCache_.clear();
  root_ = info_ = Object();
  encrypted_ = false;
  std::unordered_map<std::int64_t, std::int64_t> found;
  std::int64_t lastTrailer = -1, lastCatalogNum = -1;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto isBlank = [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\0'; };
  std::int64_t currentNum = -1;  // the object whose body the scan is in
  constexpr std::size_t kOverlap = 64;
  ScanWindows(f_, 16, kOverlap, [&](const std::string& window, std::size_t from, std::size_t until,
                                    std::int64_t windowStart) {
    for (std::size_t p = from; p < until; ++p) {
      const char c = window[p];
      if (c == 'o' && window.compare(p, 3, "obj") == 0 && (p + 3 >= window.size() || !isDigit(window[p + 3]))) {
        // Back over "gen" and "num", each after blanks: "12 0 obj".
        std::size_t q = p;
        auto backBlanks = [&] { while (q > 0 && isBlank(window[q - 1])) --q; };
        auto backDigits = [&] {
          const std::size_t end = q;
          while (q > 0 && isDigit(window[q - 1]) && end - q < 10) --q;
          return end - q;
        };
        backBlanks();
        if (q == p || backDigits() == 0) continue;
        const std::size_t genStart = q;
        backBlanks();
        if (q == genStart) continue;
        const std::size_t numEnd = q;
        if (backDigits() == 0 || (q > 0 && !isBlank(window[q - 1]) && window[q - 1] != '>')) continue;
        std::int64_t num = 0;
        for (std::size_t k = q; k < numEnd; ++k) num = num * 10 + (window[k] - '0');
        if (num <= 0 || num > limits::kPdfMaxObjectNumber) continue;
        if (found.size() < limits::kPdfMaxXRefEntries || found.count(num))
          found[num] = windowStart + static_cast<std::int64_t>(q);
        currentNum = num;
      } else if (c == 't' && window.compare(p, 7, "trailer") == 0) {
        lastTrailer = windowStart + static_cast<std::int64_t>(p + 7);
      } else if (c == '/' && window.compare(p, 5, "/Type") == 0) {
        std::size_t q = p + 5;
        while (q < window.size() && isBlank(window[q])) ++q;
        if (window.compare(q, 8, "/Catalog") == 0 && currentNum > 0) lastCatalogNum = currentNum;
      }
    }
  });
  for (const auto& [num, offset] : found) {
    TXRefEntry e;
    e.Kind = 1;
    e.Offset = offset;
    AddXRefEntry(num, e);
  }
  if (lastTrailer >= 0) {
    Object dict;
    const std::string text = ReadAt(f_, lastTrailer, 1u << 16);
    Parser p(text);
    if (p.ParseValue(dict) && dict.kind == Object::Dict) {
      std::int64_t ignored = 0;
      AdoptTrailer(dict, ignored, nullptr);
    }
  }
  if (root_.kind == Object::Null && lastCatalogNum > 0) {
    root_.kind = Object::Ref;
    root_.num = lastCatalogNum;
  }
}

bool TDocumentInfoPDF::PdfReader::ReadXRefSection(std::int64_t offset, std::int64_t& prev,
                                                  std::int64_t& xrefStm) {
  if (offset < 0 || offset >= f_.Size()) return false;
  const std::string head = ReadAt(f_, offset, 64);
  Parser p(head);
  if (p.NextToken() == "xref") return ParseXRefTable(offset, prev, xrefStm);
  return ParseXRefStream(offset, prev);
}

bool TDocumentInfoPDF::PdfReader::ParseXRefTable(std::int64_t offset, std::int64_t& prev,
                                                 std::int64_t& xrefStm) {
  // The table is read in windows so that a big one never sits in memory whole.
  constexpr std::size_t kWindow = 1u << 18;
  std::int64_t base = offset;
  std::string buf = ReadAt(f_, base, kWindow);
  Parser p(buf);
  p.NextToken();  // "xref"
  auto refill = [&] {
    if (buf.size() - std::min(buf.size(), p.Pos()) >= 256 || base + std::int64_t(buf.size()) >= f_.Size())
      return;
    base += static_cast<std::int64_t>(p.Pos());
    buf = ReadAt(f_, base, kWindow);
    p = Parser(buf);
  };
  auto number = [&](std::string_view tok, std::int64_t& v) {
    Object o;
    pdf::Parser q(tok);
    if (tok.empty() || !q.ParseValue(o) || o.kind != Object::Int || q.Pos() != tok.size()) return false;
    v = o.num;
    return true;
  };
  bool sawTrailer = false;
  for (;;) {
    refill();
    const std::size_t save = p.Pos();
    const std::string_view tok = p.NextToken();
    if (tok == "trailer") {
      sawTrailer = true;
      break;
    }
    std::int64_t start = 0, count = 0;
    if (!number(tok, start) || !number(p.NextToken(), count) || start < 0 || count < 0) {
      p.SetPos(save);
      break;
    }
    for (std::int64_t i = 0; i < count; ++i) {
      refill();
      std::int64_t off = 0, gen = 0;
      if (!number(p.NextToken(), off) || !number(p.NextToken(), gen)) break;
      const std::string_view kind = p.NextToken();
      if (kind != "n" && kind != "f") break;
      TXRefEntry e;
      e.Kind = kind == "n" ? 1 : 0;
      e.Offset = off;
      if (start > limits::kPdfMaxObjectNumber - i) break;
      AddXRefEntry(start + i, e);
    }
  }
  if (!sawTrailer) return true;  // entries without a trailer still count
  Object dict;
  if (ParseTrailer(base + static_cast<std::int64_t>(p.Pos()), dict)) AdoptTrailer(dict, prev, &xrefStm);
  return true;
}

bool TDocumentInfoPDF::PdfReader::ParseTrailer(std::int64_t pos, Object& dict) {
  return ParseGrowing(pos, [&dict](Parser& p, const std::string&) {
    return p.ParseValue(dict) && dict.kind == Object::Dict;
  });
}

template <class Parse>
bool TDocumentInfoPDF::PdfReader::ParseGrowing(std::int64_t offset, Parse&& parse) {
  std::size_t size = 4096;
  for (;;) {
    const std::string buf = ReadAt(f_, offset, size);
    Parser p(buf);
    if (parse(p, buf)) return true;
    if (!p.Truncated() || buf.size() < size || size >= limits::kPdfMaxObjectBytes) return false;
    size = std::min(size * 4, limits::kPdfMaxObjectBytes);
  }
}

bool TDocumentInfoPDF::PdfReader::ReadObjectAt(std::int64_t offset, std::int64_t expectNum, Object& out,
                                               std::int64_t* dataPos) {
  if (offset < 0 || offset >= f_.Size()) return false;
  return ParseGrowing(offset, [&](Parser& p, const std::string& buf) {
    std::int64_t num = 0;
    std::int32_t gen = 0;
    if (!p.ParseObjectHeader(num, gen) || (expectNum >= 0 && num != expectNum) || !p.ParseValue(out))
      return false;
    if (dataPos) {
      *dataPos = -1;
      if (out.kind == Object::Dict && p.SkipKeyword("stream")) {
        // The data start after CR LF or LF (a lone CR is tolerated).
        std::size_t pos = p.Pos();
        if (pos < buf.size() && buf[pos] == '\r') ++pos;
        if (pos < buf.size() && buf[pos] == '\n') ++pos;
        *dataPos = offset + static_cast<std::int64_t>(pos);
      }
    }
    return true;
  });
}

bool TDocumentInfoPDF::PdfReader::InflateStreamData(const Object& dict, std::int64_t dataPos, std::string& out,
                                                    int depth, std::size_t maxBytes) {
  if (dataPos < 0 || dataPos > f_.Size()) return false;
  const std::int64_t available = f_.Size() - dataPos;
  std::int64_t length = -1;
  if (const Object* l = dict.Get("Length")) {
    Object v;
    if (Resolve(*l, v, depth + 1) && v.IsInt()) length = v.num;
  }
  std::string raw;
  if (length < 0 || length > available) {
    // A missing, negative or oversized length: up to "endstream", or the
    // file's end, within the cap.
    raw = ReadAt(f_, dataPos, static_cast<std::size_t>(std::min<std::int64_t>(available, std::int64_t(maxBytes))));
    if (const std::size_t end = raw.find("endstream"); end != std::string::npos) raw.resize(end);
  } else {
    raw = ReadAt(f_, dataPos, static_cast<std::size_t>(std::min<std::int64_t>(length, std::int64_t(maxBytes))));
  }

  // One filter at most: none, or Flate (alone or as the only array item).
  const Object* filter = dict.Get("Filter");
  const Object* parms = dict.Get("DecodeParms");
  if (filter && filter->kind == Object::Array) {
    if (filter->items.size() > 1) return false;
    filter = filter->items.empty() ? nullptr : &filter->items[0];
    if (parms && parms->kind == Object::Array) parms = parms->items.empty() ? nullptr : &parms->items[0];
  }
  if (!filter) {
    out = std::move(raw);
    return true;
  }
  if (filter->kind != Object::Name || (filter->text != "FlateDecode" && filter->text != "Fl")) return false;
  if (!pdf::Inflate(raw, maxBytes, out)) return false;

  std::int64_t predictor = 1, columns = 1, colors = 1, bits = 8;
  if (parms && parms->kind == Object::Dict) {
    auto intOf = [parms](const char* key, std::int64_t& v) {
      if (const Object* o = parms->Get(key); o && o->IsInt()) v = o->num;
    };
    intOf("Predictor", predictor);
    intOf("Columns", columns);
    intOf("Colors", colors);
    intOf("BitsPerComponent", bits);
  }
  if (predictor <= 1) return true;
  if (predictor < 10 || predictor > 15) return false;  // TIFF predictor: not for these streams
  if (columns < 1 || columns > (1 << 20) || colors < 1 || colors > 32 || bits < 1 || bits > 16) return false;
  const std::size_t bitsPerPixel = static_cast<std::size_t>(colors * bits);
  const std::size_t rowBytes = (static_cast<std::size_t>(columns) * bitsPerPixel + 7) / 8;
  return pdf::UndoPngPredictor(out, rowBytes, std::max<std::size_t>(1, bitsPerPixel / 8));
}

bool TDocumentInfoPDF::PdfReader::ParseXRefStream(std::int64_t offset, std::int64_t& prev) {
  Object dict;
  std::int64_t dataPos = -1;
  if (!ReadObjectAt(offset, -1, dict, &dataPos) || dict.kind != Object::Dict) return false;
  if (const Object* t = dict.Get("Type"); !t || t->kind != Object::Name || t->text != "XRef") return false;
  AdoptTrailer(dict, prev, nullptr);

  const Object* w = dict.Get("W");
  if (!w || w->kind != Object::Array || w->items.size() != 3) return true;  // not usable, Prev still followed
  std::size_t widths[3];
  std::size_t rowLen = 0;
  for (int k = 0; k < 3; ++k) {
    const Object& o = w->items[k];
    if (!o.IsInt() || o.num < 0 || o.num > 8) return true;
    widths[k] = static_cast<std::size_t>(o.num);
    rowLen += widths[k];
  }
  if (rowLen == 0) return true;
  std::string data;
  if (dataPos < 0 || !InflateStreamData(dict, dataPos, data, 0)) return true;

  // Object numbers: the Index pairs (start, count), else 0 to Size - 1.
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  if (const Object* idx = dict.Get("Index"); idx && idx->kind == Object::Array) {
    for (std::size_t k = 0; k + 1 < idx->items.size(); k += 2) {
      const Object& s = idx->items[k];
      const Object& c = idx->items[k + 1];
      if (!s.IsInt() || !c.IsInt() || s.num < 0 || c.num < 0 || s.num > limits::kPdfMaxObjectNumber) break;
      ranges.emplace_back(s.num, c.num);
    }
  } else if (const Object* size = dict.Get("Size"); size && size->IsInt() && size->num > 0) {
    ranges.emplace_back(0, size->num);
  }
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t rows = data.size() / rowLen;
  std::size_t row = 0;
  auto field = [&](std::size_t at, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v = v << 8 | p[at + i];
    return v;
  };
  for (const auto& [start, count] : ranges) {
    for (std::int64_t i = 0; i < count && row < rows; ++i, ++row) {
      if (start > limits::kPdfMaxObjectNumber - i) break;
      const std::size_t at = row * rowLen;
      // A type field of width 0 means type 1.
      const std::uint64_t type = widths[0] == 0 ? 1 : field(at, widths[0]);
      const std::uint64_t f2 = field(at + widths[0], widths[1]);
      const std::uint64_t f3 = field(at + widths[0] + widths[1], widths[2]);
      TXRefEntry e;
      if (type == 0) {
        e.Kind = 0;
      } else if (type == 1) {
        if (f2 > static_cast<std::uint64_t>(INT64_MAX)) continue;
        e.Kind = 1;
        e.Offset = static_cast<std::int64_t>(f2);
      } else if (type == 2) {
        if (f2 > static_cast<std::uint64_t>(limits::kPdfMaxObjectNumber) || f3 > UINT32_MAX) continue;
        e.Kind = 2;
        e.Offset = static_cast<std::int64_t>(f2);
        e.Generation = static_cast<std::uint32_t>(f3);
      } else {
        continue;  // unknown types are ignored, as the format asks
      }
      AddXRefEntry(start + i, e);
    }
    if (row >= rows) break;
  }
  return true;
}

bool TDocumentInfoPDF::PdfReader::GetObject(std::int64_t num, Object& out, int depth) {
  if (depth > limits::kPdfMaxResolveDepth) return false;
  const auto it = XRefTable.find(num);
  if (it == XRefTable.end()) return false;
  const TXRefEntry e = it->second;
  if (e.Kind == 1) return ReadObjectAt(e.Offset, num, out, nullptr);
  if (e.Kind == 2) return ObjectFromStream(e.Offset, e.Generation, num, out, depth);
  return false;
}

bool TDocumentInfoPDF::PdfReader::Resolve(const Object& in, Object& out, int depth) {
  if (in.kind != Object::Ref) {
    out = in;
    return true;
  }
  return GetObject(in.num, out, depth + 1);
}

bool TDocumentInfoPDF::PdfReader::ReadCatalog(Object& catalog) {
  metadataObject_ = 0;
  if (!Resolve(root_, catalog) || catalog.kind != Object::Dict) return false;
  if (const Object* m = catalog.Get("Metadata"); m && m->kind == Object::Ref) metadataObject_ = m->num;
  return true;
}

bool TDocumentInfoPDF::PdfReader::StreamData(std::int64_t num, std::string& out, int depth,
                                             std::size_t maxBytes) {
  if (depth > limits::kPdfMaxResolveDepth) return false;
  const auto it = XRefTable.find(num);
  if (it == XRefTable.end() || it->second.Kind != 1) return false;  // streams never sit in object streams
  Object dict;
  std::int64_t dataPos = -1;
  if (!ReadObjectAt(it->second.Offset, num, dict, &dataPos) || dataPos < 0) return false;
  return InflateStreamData(dict, dataPos, out, depth, maxBytes);
}

bool TDocumentInfoPDF::PdfReader::ObjectFromStream(std::int64_t streamNum, std::uint32_t index,
                                                   std::int64_t num, Object& out, int depth) {
  const std::string* data = nullptr;
  for (const auto& [n, d] : streamCache_)
    if (n == streamNum) data = &d;
  if (!data) {
    std::string d;
    // The stream's length may be a reference again: depth carries on.
    if (!StreamData(streamNum, d, depth + 1)) return false;
    // The cache holds a few streams and never more bytes than one may inflate to.
    std::size_t cached = d.size();
    for (const auto& entry : streamCache_) cached += entry.second.size();
    while (!streamCache_.empty() && (streamCache_.size() >= limits::kPdfCachedObjectStreams ||
                                     cached > limits::kPdfMaxInflateBytes)) {
      cached -= streamCache_.front().second.size();
      streamCache_.pop_front();
    }
    streamCache_.emplace_back(streamNum, std::move(d));
    data = &streamCache_.back().second;
  }
  // The stream's dictionary gives N and First.
  Object dict;
  const auto it = XRefTable.find(streamNum);
  if (it == XRefTable.end() || !ReadObjectAt(it->second.Offset, streamNum, dict, nullptr)) return false;
  const Object* n = dict.Get("N");
  const Object* first = dict.Get("First");
  if (!n || !first || !n->IsInt() || !first->IsInt() || n->num < 0 || first->num < 0 ||
      static_cast<std::uint64_t>(first->num) > data->size())
    return false;
  // The header: N pairs of object number and offset after First.
  Parser header(std::string_view(*data).substr(0, static_cast<std::size_t>(first->num)));
  std::int64_t found = -1;
  for (std::int64_t k = 0; k < n->num; ++k) {
    Object a, b;
    if (!header.ParseValue(a) || !header.ParseValue(b) || !a.IsInt() || !b.IsInt()) break;
    if (a.num == num && (found < 0 || k == index)) found = b.num;
    if (k == index && a.num == num) break;
  }
  if (found < 0 || static_cast<std::uint64_t>(found) > data->size() - static_cast<std::size_t>(first->num))
    return false;
  Parser body(*data, static_cast<std::size_t>(first->num + found));
  return body.ParseValue(out);
}

std::int32_t TDocumentInfoPDF::CountPages(const std::string& fileName) {
  TMetaFile f;
  if (!f.Open(fileName)) return 0;
  std::int64_t count = 0;
  // A hit is judged once its following byte is in the window; the overlap
  // keeps what the test looks at: 8 bytes before a hit, the hit itself.
  ScanWindows(f, 5, limits::kPdfScanOverlapBytes,
              [&count](const std::string& window, std::size_t from, std::size_t until, std::int64_t) {
                CountMarks(window, from, until, count);
              });
  return ClampInt32(count);
}

TDocumentInfoPDF::TDocumentInfoPDF(const std::string& fileName, bool readMetaInfo) {
  Tag = 0;
  ReadOutMetaInfo = readMetaInfo;
  Reset();
  if (!fileName.empty()) ReadFromFile(fileName);
}

void TDocumentInfoPDF::Reset() {
  pageCount_ = 0;
  for (std::string* s : {&title_, &author_, &subject_, &keywords_, &created_, &modified_, &application_,
                         &createdWith_, &version_})
    s->clear();
}

bool TDocumentInfoPDF::ReadFromFile(const std::string& fileName) {
  try {
    TMetaFile f;
    if (!f.Open(fileName)) return false;
    Reset();
    PdfReader reader(f);
    bool pagesFromTree = false;

    // The last "startxref" near the end names the newest section.
    std::int64_t startXRef = -1;
    if (f.Size() >= 35) {
      const std::int64_t tailLen = std::min<std::int64_t>(f.Size(), limits::kPdfTailBytes);
      const std::string tail = ReadAt(f, f.Size() - tailLen, static_cast<std::size_t>(tailLen));
      const std::size_t at = tail.rfind("startxref");
      if (at != std::string::npos) {
        Parser p(tail, at + 9);
        Object v;
        if (p.ParseValue(v) && v.IsInt() && v.num > 0) startXRef = v.num;
      }
    }
    if (startXRef > 0) reader.ReadXRefChain(startXRef);

    Object catalog;
    bool haveCatalog = reader.ReadCatalog(catalog);
    if (!haveCatalog) {
      // Missing or broken cross-reference data: find the objects by scanning.
      reader.Reconstruct();
      haveCatalog = reader.ReadCatalog(catalog);
    }
    if (haveCatalog) {
      Object pages, count;
      if (const Object* p = catalog.Get("Pages"); p && reader.Resolve(*p, pages) && pages.kind == Object::Dict)
        if (const Object* c = pages.Get("Count"); c && reader.Resolve(*c, count) && count.IsInt() && count.num >= 0) {
          pageCount_ = ClampInt32(count.num);
          pagesFromTree = true;
        }
    }
    if (!pagesFromTree) pageCount_ = CountPages(fileName);
    if (!ReadOutMetaInfo) return true;

    ReadHeaderVersion(f);
    // An encryption dictionary: the texts are cipher bytes, left empty.
    if (reader.Encrypted()) return true;
    ReadInfoDictionary(reader);
    // XMP fills what the information dictionary left empty.
    if (reader.MetadataObject() > 0) ReadXMPMetadata(reader, reader.MetadataObject());
    return true;
  } catch (...) {
    return false;
  }
}

void TDocumentInfoPDF::ReadHeaderVersion(TMetaFile& f) {
  if (f.Size() < 9) return;
  const std::string head = ReadAt(f, 0, 9);
  if (head.compare(0, 5, "%PDF-") == 0) version_ = utf8::MakeValid(Trim(head.substr(5, 4)));
}

void TDocumentInfoPDF::ReadInfoDictionary(PdfReader& reader) {
  Object info;
  if (!reader.Resolve(reader.InfoObject(), info) || info.kind != Object::Dict) return;
  auto text = [&](const char* key) -> std::string {
    Object v;
    const Object* o = info.Get(key);
    if (!o || !reader.Resolve(*o, v) || v.kind != Object::String) return std::string();
    return pdf::DecodePDFString(v.text);
  };
  title_ = text("Title");
  author_ = text("Author");
  subject_ = text("Subject");
  keywords_ = text("Keywords");
  application_ = text("Creator");
  createdWith_ = text("Producer");
  created_ = pdf::PDFDateToText(text("CreationDate"));
  modified_ = pdf::PDFDateToText(text("ModDate"));
}

void TDocumentInfoPDF::ReadXMPMetadata(PdfReader& reader, std::int64_t metadataObject) {
  std::string packet;
  if (!reader.StreamData(metadataObject, packet, 0, limits::kXmpMaxPacketBytes)) return;
  const TXmpPacket xmp(packet);
  auto fill = [&](std::string& field, const char* tag, bool date) {
    if (!field.empty() && !(date && field == "0000-00-00 00:00:00")) return;
    field = xmp.GetXMPValue(tag, date);
  };
  fill(title_, "dc:title", false);
  fill(author_, "dc:creator", false);
  fill(subject_, "dc:subject", false);
  fill(keywords_, "pdf:Keywords", false);
  fill(created_, "xmp:CreateDate", true);
  fill(modified_, "xmp:ModifyDate", true);
  fill(application_, "xmp:CreatorTool", false);
  fill(createdWith_, "pdf:Producer", false);
}

}  // namespace qb

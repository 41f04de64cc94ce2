// Hand-built PDF files for the reader tests: objects with exact offsets, a
// classic table or a cross-reference stream (compressed, with or without a
// PNG predictor), objects inside object streams, and incremental updates.
#pragma once

#include <zlib.h>

#include <map>
#include <string>
#include <vector>

namespace qb::test {

// The result is a zlib stream, header included, as FlateDecode expects. n goes in as the buffer
// capacity, the worst case from compressBound, and comes back as the bytes written, so the resize
// drops the unused tail.
inline std::string Deflate(const std::string& in) {
  uLongf n = compressBound(static_cast<uLong>(in.size()));
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(in.data()),
            static_cast<uLong>(in.size()), 9);
  out.resize(n);
  return out;
}

// Length is computed here and counts only data, not the newline before "endstream"; callers leave
// it out of dictEntries.
inline std::string Stream(const std::string& dictEntries, const std::string& data) {
  return "<< " + dictEntries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// Pad(17, 10) gives "0000000017". A number already wider than width is returned whole, and the
// cast to int keeps the subtraction from wrapping.
inline std::string Pad(long long v, int width) {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? width - s.size() : 0, '0') + s;
}

struct PdfBuilder {
  enum XRefKind { Table, StreamPlain, StreamPredictor };

  std::string header = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::map<int, std::string> objects;   // number -> text between "obj" and "endobj"
  // Each key must also be in objects, since Build fetches the body with at(). The stream number
  // must not be a key of objects, or the number would be written twice.
  std::map<int, int> packed;            // number -> object stream number that holds it
  // Build adds Size itself and puts these entries into the cross-reference stream's dictionary
  // when there is no classic table.
  std::string trailer;                  // entries of the trailer dictionary
  XRefKind kind = Table;
  std::string afterEOF;                 // bytes after "%%EOF\n"

  // A plain three-page document with an Info dictionary.
  static PdfBuilder Simple(const std::string& infoEntries, int pages = 3) {
    PdfBuilder b;
    b.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    std::string kids;
    for (int i = 0; i < pages; ++i) {
      // Pages start at 10, which leaves 4 to 9 free for objects a test adds.
      kids += std::to_string(10 + i) + " 0 R ";
      b.objects[10 + i] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";
    }
    b.objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    b.objects[3] = "<< " + infoEntries + " >>";
    b.trailer = "/Root 1 0 R /Info 3 0 R";
    return b;
  }

  std::string Build() const {
    std::string out = header;
    std::map<int, long long> offsets;
    std::map<int, std::pair<int, int>> inStream;  // num -> (stream, index)
    std::map<int, std::vector<int>> streams;
    for (auto& [num, s] : packed) streams[s].push_back(num);
    for (auto& [num, body] : objects) {
      if (packed.count(num)) continue;
      // Taken before the append, so the offset points at the first digit of the object number.
      offsets[num] = static_cast<long long>(out.size());
      out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    }
    for (auto& [s, nums] : streams) {
      std::string head, data;
      int index = 0;
      for (int n : nums) {
        // Offsets count from First, which is the length of head. The 33-byte catalog and its
        // newline put object 2 at 34, so head starts "1 0 2 34 ".
        head += std::to_string(n) + " " + std::to_string(data.size()) + " ";
        data += objects.at(n) + "\n";
        inStream[n] = {s, index++};
      }
      const std::string all = head + data;
      offsets[s] = static_cast<long long>(out.size());
      out += std::to_string(s) + " 0 obj\n" +
             Stream("/Type /ObjStm /N " + std::to_string(nums.size()) + " /First " +
                        std::to_string(head.size()) + " /Filter /FlateDecode",
                    Deflate(all)) +
             "\nendobj\n";
    }
    int maxNum = 0;
    for (auto& [n, o] : offsets) maxNum = std::max(maxNum, n);
    for (auto& [n, o] : inStream) maxNum = std::max(maxNum, n);
    const long long xrefAt = static_cast<long long>(out.size());
    if (kind == Table) {
      // Entries must be exactly 20 bytes, hence the space before each newline. Object 0 heads the
      // free list.
      out += "xref\n0 " + std::to_string(maxNum + 1) + "\n0000000000 65535 f \n";
      // Gaps in the numbering become free entries, and so do packed objects, because a classic
      // table cannot point into an object stream.
      for (int n = 1; n <= maxNum; ++n)
        out += offsets.count(n) ? Pad(offsets[n], 10) + " 00000 n \n" : "0000000000 00000 f \n";
      out += "trailer\n<< /Size " + std::to_string(maxNum + 1) + " " + trailer + " >>\n";
    } else {
      const int self = maxNum + 1;
      // The cross-reference stream is an object too and needs its own row, so its offset is
      // recorded before the rows are built.
      offsets[self] = xrefAt;
      std::string rows;
      for (int n = 0; n <= self; ++n) {
        // One row for W [1 3 1]: type, three bytes high byte first, one byte. Offset 70000 becomes
        // 1, 01 11 70, 0; a row left at zeros is a free object.
        unsigned char r[5] = {0, 0, 0, 0, 0};
        if (offsets.count(n)) {
          r[0] = 1;
          r[1] = (offsets[n] >> 16) & 0xFF;
          r[2] = (offsets[n] >> 8) & 0xFF;
          r[3] = offsets[n] & 0xFF;
        } else if (inStream.count(n)) {
          r[0] = 2;
          // Stream number and index get one byte each, so both must stay below 256. The third
          // object in stream 20 gives 2, 0, 0, 20, 2.
          r[3] = static_cast<unsigned char>(inStream[n].first);
          r[4] = static_cast<unsigned char>(inStream[n].second);
        }
        rows.append(reinterpret_cast<char*>(r), 5);
      }
      std::string parms;
      if (kind == StreamPredictor) {
        // PNG Up per row, as qpdf writes it.
        std::string predicted, prev(5, '\0');
        for (std::size_t i = 0; i < rows.size(); i += 5) {
          predicted += '\x02';
          // Differences wrap modulo 256: 0x10 below 0x20 is stored as 0xF0. The tag byte makes
          // stored rows six bytes long, while Columns stays 5.
          for (int k = 0; k < 5; ++k) predicted += char(rows[i + k] - prev[k]);
          // The next row is compared with the raw row, not the predicted one.
          prev = rows.substr(i, 5);
        }
        rows = predicted;
        parms = " /DecodeParms << /Columns 5 /Predictor 12 >>";
      }
      // Without an Index entry the rows cover 0 to Size - 1, which matches the loop up to self.
      out += std::to_string(self) + " 0 obj\n" +
             Stream("/Type /XRef /W [1 3 1] /Size " + std::to_string(self + 1) + " " + trailer +
                        " /Filter /FlateDecode" + parms,
                    Deflate(rows)) +
             "\nendobj\n";
    }
    out += "startxref\n" + std::to_string(xrefAt) + "\n%%EOF\n" + afterEOF;
    return out;
  }
};

// The offset of the newest section: the number after the last "startxref".
inline long long LastXRef(const std::string& pdf) {
  const auto at = pdf.rfind("startxref");
  // Skips the nine letters and the newline; stoll stops at the end of the digits.
  return std::stoll(pdf.substr(at + 10));
}

// An incremental update: new or changed objects and a classic table section
// with one subsection per object, pointing back with Prev.
inline std::string AppendUpdate(const std::string& pdf, const std::map<int, std::string>& objects,
                                const std::string& trailer) {
  // The old bytes stay in front unchanged, so the offsets in earlier sections remain valid.
  std::string out = pdf;
  std::map<int, long long> offsets;
  for (auto& [num, body] : objects) {
    offsets[num] = static_cast<long long>(out.size());
    out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
  }
  const long long xrefAt = static_cast<long long>(out.size());
  out += "xref\n";
  // Subsections of one entry, such as "3 1", let the updated numbers have gaps between them.
  for (auto& [num, off] : offsets) out += std::to_string(num) + " 1\n" + Pad(off, 10) + " 00000 n \n";
  out += "trailer\n<< " + trailer + " /Prev " + std::to_string(LastXRef(pdf)) + " >>\nstartxref\n" +
         std::to_string(xrefAt) + "\n%%EOF\n";
  return out;
}

}  // namespace qb::test

/*
 * Decodes the fixed 128-byte ID3v1 record at the end of a file and the frame list of an ID3v2 tag
 * at its start. For ID3v2, ReadHeader fixes the version and size, ReadFrames then collects the
 * frames in file order, and the getters look them up by table index and decode their text on
 * demand. Version links these steps: it selects the id column, the frame header layout and the way
 * sizes are coded. Frames read before an error stay in the list, so a damaged tag can still yield
 * texts.
 */
#include "metadata/audio/id3tags.h"

#include <algorithm>
#include <cstring>

#include "core/basic.h"
#include "metadata/audio/audiocommon.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

namespace {

// The rows below stand in the order of TID3v2FrameIndex; a new enum value needs its row at the
// same place, or lookups return another frame's id.
constexpr int kFrameIds = id3FrameIndexCount;
// Per TID3v2FrameIndex the ids of 2.4, 2.3, 2.2.
const char* const kIds[kFrameIds][3] = {
    {"TPE1", "TPE1", "TP1"}, {"TIT2", "TIT2", "TT2"}, {"TALB", "TALB", "TAL"}, {"TDRC", "TYER", "TYE"},
    {"TCON", "TCON", "TCO"}, {"COMM", "COMM", "COM"}, {"TRCK", "TRCK", "TRK"}, {"USLT", "USLT", "ULT"},
    {"APIC", "APIC", "PIC"}, {"TCOM", "TCOM", "TCM"}, {"TOPE", "TOPE", "TOA"}, {"TCOP", "TCOP", "TCR"},
    {"TENC", "TENC", "TEN"}, {"TLAN", "TLAN", "TLA"}, {"TSSE", "TSSE", "TSS"}, {"TMED", "TMED", "TMT"},
    {"TLEN", "TLEN", "TLE"}, {"TPUB", "TPUB", "TPB"}, {"TOFN", "TOFN", "TOF"}, {"TOLY", "TOLY", "TOL"},
    {"TDOR", "TORY", "TOR"}, {"TOAL", "TOAL", "TOT"}, {"TPOS", "TPOS", "TPA"}};

int Column(int version) { return version == 4 ? 0 : version == 3 ? 1 : version == 2 ? 2 : -1; }

// Frames whose data a getter may read; everything else (pictures, private
// and binary frames) is passed over without loading.
bool IsTextFrame(int version, std::string_view id) {
  const int col = Column(version);
  if (col < 0) return false;
  // The id is compared only in the column of the tag's version, so "TT2" counts in 2.2 but not in
  // 2.3. The picture row is left out here although the table has it, so a picture frame is listed
  // without its data.
  for (int i = 0; i < kFrameIds; ++i)
    if (i != id3Picture && id == kIds[i][col]) return true;
  return false;
}

// Drops one zero byte after each FF: FF 00 E0 becomes FF E0, and FF 00 00 becomes FF 00, because
// the dropped zero is not examined again. An FF at the very end stays.
std::string Unsynchronise(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    out += in[i];
    if (static_cast<unsigned char>(in[i]) == 0xFF && i + 1 < in.size() && in[i + 1] == 0) ++i;
  }
  return out;
}

// The frame area of a tag: the file itself, or the tag's bytes in memory
// when the whole tag must be re-synchronised first (versions 2.2 and 2.3).
struct TagBody {
  TMetaFile& f;
  bool inMemory = false;
  std::string mem;
  std::int64_t end = 0;  // readable end (file size, or mem size)
  // Where the frames stop, in the same coordinates as end. A truncated file can have end before
  // tagEnd, so the frame walk tests both.
  std::int64_t tagEnd = 0;

  bool ReadAt(std::int64_t pos, void* out, std::size_t n) {
    // Subtracting keeps the test free of overflow, and a position past the end gives a negative
    // rest that fails too. ReadAt checks only the readable end, not tagEnd.
    if (pos < 0 || end - pos < std::int64_t(n)) return false;
    if (inMemory) {
      std::memcpy(out, mem.data() + pos, n);
      return true;
    }
    f.Seek(pos);
    return f.ReadExact(out, n);
  }
};

}  // namespace

const std::vector<std::string>& ID3v1Genres() {
  // The position is the genre number, so order matters: entry 17 is "Rock", and the empty entry 12
  // keeps the later names in place. The list is built on the first call and shared by reference.
  static const std::vector<std::string> genres = {
      "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
      "New Age", "Oldies", "", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial", "Alternative",
      "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk",
      "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise",
      "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock",
      "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream",
      "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle",
      "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
      "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock",
      "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde",
      "Gothic Rock", "Progessive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus",
      "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata",
      "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba",
      "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo",
      "A capella", "Euro-House", "Dance Hall"};
  return genres;
}

// ---- ID3v1 -------------------------------------------------------------------

bool IsID3v11(const unsigned char* t) { return t[125] == 0 && t[126] != 0; }

void TID3v1Tag::Reset() {
  // The texts start as NUL bytes, the same raw form an empty field has in a file.
  Title = Artist = Album = Comment = std::string(30, '\0');
  Year = std::string(30, '\0');
  Track = Genre = 0;
  IsV11 = Exists = false;
}

int TID3v1Tag::ReadFromStream(TMetaFile& f) {
  Reset();
  unsigned char t[128];
  if (f.Size() < 128) return kId3ShortRead;
  f.Seek(f.Size() - 128);
  if (!f.ReadExact(t, 128)) return kId3ShortRead;
  if (std::memcmp(t, "TAG", 3) != 0) return kId3NoTag;
  Exists = true;
  IsV11 = IsID3v11(t);
  auto field = [&t](int from, int len) { return std::string(reinterpret_cast<const char*>(t + from), len); };
  Title = field(3, 30);
  Artist = field(33, 30);
  Album = field(63, 30);
  Year = TrimRight(field(93, 4));
  // Version 1.1 takes the last two comment bytes: 125 is the zero marker and 126 the track. The
  // comment is padded back to 30 bytes so its length is the same in both versions.
  if (IsV11) {
    Comment = field(97, 28) + std::string(2, '\0');
    Track = t[126];
  } else {
    Comment = field(97, 30);
    Track = 0;
  }
  Genre = t[127];
  return kId3Ok;
}

// The genre byte can be up to 255 but the list ends at 125, hence the bounds test.
std::string TID3v1Tag::GenreText() const { return Genre < ID3v1Genres().size() ? ID3v1Genres()[Genre] : ""; }

// ---- ID3v2 -------------------------------------------------------------------

bool IsValidFrameID(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

std::string ResolveGenre(const std::string& text) {
  const std::size_t open = text.find('(');
  const std::size_t close = text.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return text;
  // "(17)" gives entry 17, "Rock", and "(273)" wraps to the same entry, as 273 % 256 = 17. "(RX)"
  // falls back to 255, which is beyond the list, so the text is returned unchanged. The unsigned
  // cast keeps a negative number from becoming a negative index.
  const std::int32_t n = StrToIntDef(std::string_view(text).substr(open + 1, close - open - 1), 255);
  const std::uint32_t index = std::uint32_t(n) % 256;
  return index < ID3v1Genres().size() ? ID3v1Genres()[index] : text;
}

void TID3v2Tag::Reset() {
  Frames.clear();
  // Until a header is read, FrameID answers with the 2.3 ids.
  Version = 3;
  Revision = 0;
  Size = 0;
  PaddingSize = 0;
  Exists = false;
  Unsynchronisation = ExtendedHeader = Experimental = Footer = false;
}

std::string TID3v2Tag::FrameID(int index) const {
  const int col = Column(Version);
  if (col < 0 || index < 0 || index >= kFrameIds) return {};
  return kIds[index][col];
}

int TID3v2Tag::ReadHeader(TMetaFile& f) {
  Reset();
  unsigned char h[10];
  f.Seek(0);
  if (!f.ReadExact(h, 10)) return kId3ShortRead;
  if (std::memcmp(h, "ID3", 3) != 0) return kId3NoTag;
  if (h[3] < 2 || h[3] > 4) return kId3BadVersion;
  // The stored size uses 7 bits per byte and leaves out the 10-byte header: 00 00 02 01 is 2 * 128
  // + 1 = 257, so Size becomes 267. Four such bytes stay below 2^28, which fits the signed field.
  Size = std::int32_t(SyncSafeToInt(h + 6) + 10);
  Exists = true;
  Unsynchronisation = h[5] & 0x80;
  // In version 2.2 the bit 0x40 means compression, not an extended header, so these flags are read
  // from 2.3 on.
  if (h[3] >= 3) {
    ExtendedHeader = h[5] & 0x40;
    Experimental = h[5] & 0x20;
  }
  if (h[3] == 4 && (h[5] & 0x10)) {
    Footer = true;
    Size += 10;
  }
  Version = h[3];
  Revision = h[4];
  return kId3Ok;
}

int TID3v2Tag::ReadFromStream(TMetaFile& f) {
  const int r = ReadHeader(f);
  if (!Exists || r != kId3Ok) return r;
  return ReadFrames(f);
}

int TID3v2Tag::ReadFrames(TMetaFile& f) {
  TagBody body{f, false, {}, 0, 0};
  body.tagEnd = Size;
  std::int64_t pos = 10;
  // Version 2.4 marks unsynchronisation per frame and its sizes count the stored bytes, so it is
  // undone frame by frame further down. Here the sizes count the restored bytes, so the whole area
  // must be restored before any frame header is read.
  if (Unsynchronisation && Version < 4) {
    // The whole tag after its header was unsynchronised as one piece.
    const std::int64_t stored = std::min<std::int64_t>({std::int64_t(Size) - 10, f.Size() - 10,
                                                         std::int64_t(limits::kId3v2MaxUnsyncTagBytes)});
    std::string raw;
    if (stored > 0) {
      f.Seek(10);
      raw = f.ReadString(std::size_t(stored));
    }
    body.inMemory = true;
    body.mem = Unsynchronise(raw);
    body.end = std::int64_t(body.mem.size());
    // Removing bytes shortens the area, so the stated tag size no longer applies. Positions now
    // count from the first byte after the tag header, hence pos 0 instead of 10.
    body.tagEnd = body.end;
    pos = 0;
  } else {
    body.end = f.Size();
  }

  if (ExtendedHeader) {
    unsigned char e[6];
    if (!body.ReadAt(pos, e, 6)) return kId3ShortRead;
    // Version 4 counts the whole extended header, version 3 leaves out its
    // own four size bytes.
    pos += Version == 4 ? std::int64_t(SyncSafeToInt(e)) : 4 + std::int64_t(LoadU32BE(e));
  }

  // A 2.2 frame header is a 3-byte id and a 3-byte size; later versions have a 4-byte id, a 4-byte
  // size and two flag bytes.
  const std::size_t headerLen = Version == 2 ? 6 : 10;
  const std::size_t idLen = Version == 2 ? 3 : 4;
  while (pos < body.tagEnd && pos < body.end) {
    // Reaching the cap is not an error: the frames collected so far are kept.
    if (Frames.size() >= std::size_t(limits::kId3v2MaxFrames)) return kId3Ok;
    unsigned char h[10];
    if (!body.ReadAt(pos, h, headerLen)) return kId3ShortRead;
    const std::string id(reinterpret_cast<const char*>(h), idLen);
    // Zero padding fails the id test and so ends the walk normally, as does a 2.4 footer, whose
    // "3DI" is followed by the version byte 4.
    if (!IsValidFrameID(id)) {
      PaddingSize = std::int32_t(std::max<std::int64_t>(0, body.tagEnd - pos));
      return kId3Ok;
    }
    std::uint32_t size;
    // The same four bytes mean different sizes: 00 00 02 01 is 257 in version 2.4 but 513 in 2.3.
    // Using the wrong rule would misplace every following frame.
    if (Version == 2) size = BytesToUInt24BE(h + 3);
    else if (Version == 4) size = SyncSafeToInt(h + 4);
    else size = LoadU32BE(h + 4);
    pos += std::int64_t(headerLen);
    TID3v2Frame frame;
    frame.ID = id;
    // Only the reported value is clipped to the signed range; the bounds check and the step to the
    // next frame use the full size.
    frame.Size = std::int32_t(std::min<std::uint32_t>(size, INT32_MAX));
    frame.Header.assign(reinterpret_cast<const char*>(h), headerLen);
    // Bounds by subtraction: a stated size beyond the data ends the walk.
    if (std::int64_t(size) > body.end - pos) return kId3ShortRead;
    // Other frames, and those above the cap, are still listed, with empty Data, so FindFrame can
    // report that they exist.
    if (size > 0 && size <= limits::kId3v2MaxFrameBytes && IsTextFrame(Version, id)) {
      frame.Data.resize(size);
      if (!body.ReadAt(pos, frame.Data.data(), size)) return kId3ShortRead;
      if (Version == 4) {
        // Either the tag flag or the frame's own flag asks for this. The restored data may be
        // shorter than size.
        if (Unsynchronisation || (h[9] & 0x02)) frame.Data = Unsynchronise(frame.Data);
        if ((h[9] & 0x01) && frame.Data.size() >= 4) frame.Data.erase(0, 4);  // data-length indicator
      }
    }
    // Advances by the stored size, not by Data.size(), which may have shrunk or be zero.
    pos += std::int64_t(size);
    Frames.push_back(std::move(frame));
  }
  return kId3Ok;
}

int TID3v2Tag::FindFrame(int index) const {
  const std::string id = FrameID(index);
  if (id.empty()) return -1;
  // Searching backwards makes the last of several equal frames win, unlike FindFrameByLangDesc,
  // which takes the first.
  for (int i = int(Frames.size()) - 1; i >= 0; --i)
    if (Frames[std::size_t(i)].ID == id) return i;
  return -1;
}

std::string TID3v2Tag::DecodeText(int encoding, std::string_view b) {
  std::string s;
  switch (encoding) {
    case 0: s = AnsiToUTF8(b); break;  // Windows-1252 equals ISO-8859-1 outside 80-9F
    case 1:
      // The first two bytes are the byte order mark, so fewer than three hold no text.
      if (b.size() < 3) return {};
      // FE FF marks big-endian units; any other pair counts as little-endian.
      s = UTF16ToUTF8(b.substr(2), static_cast<unsigned char>(b[0]) == 0xFE && static_cast<unsigned char>(b[1]) == 0xFF);
      break;
    case 2: s = UTF16ToUTF8(b, true); break;
    case 3: s = TagUTF8(b); break;
    default: return {};
  }
  // A terminator, when present, is a trailing NUL that trimming removes; a
  // text without one keeps its last character.
  return Trim(s);
}

std::string TID3v2Tag::GetFrameText(int index) const {
  const int i = FindFrame(index);
  if (i < 0) return {};
  const std::string& d = Frames[std::size_t(i)].Data;
  if (d.empty()) return {};
  // The first data byte of a text frame is the encoding, the rest is the text.
  return DecodeText(static_cast<unsigned char>(d[0]), std::string_view(d).substr(1));
}

std::string TID3v2Tag::GetGenre() const { return ResolveGenre(GetFrameText(id3Genre)); }

namespace {

// End of the description that starts at data byte 4: the first NUL (a NUL
// pair on a unit boundary for the UTF-16 encodings); npos when none.
std::size_t DescriptionEnd(const std::string& d, std::size_t& termLen) {
  // Data starts with one encoding byte and three language bytes. This test also keeps d.size() - i
  // below from wrapping, as i never passes the size.
  if (d.size() < 4) return std::string::npos;
  const int enc = static_cast<unsigned char>(d[0]);
  if (enc == 1 || enc == 2) {
    termLen = 2;
    // Stepping by whole units matters: in little-endian UTF-16, "a" followed by U+0100 is 61 00 00
    // 01, whose two middle zeros are no terminator.
    for (std::size_t i = 4; d.size() - i >= 2; i += 2)
      if (d[i] == 0 && d[i + 1] == 0) return i;
    return std::string::npos;
  }
  termLen = 1;
  const std::size_t z = d.find('\0', 4);
  return z;
}

}  // namespace

std::string TID3v2Tag::FrameDescription(const TID3v2Frame& frame) const {
  std::size_t termLen = 0;
  const std::size_t end = DescriptionEnd(frame.Data, termLen);
  if (end == std::string::npos) return {};
  return DecodeText(static_cast<unsigned char>(frame.Data[0]), std::string_view(frame.Data).substr(4, end - 4));
}

int TID3v2Tag::FindFrameByLangDesc(int index, std::string_view language, std::string_view description) const {
  const std::string id = FrameID(index);
  if (id.empty()) return -1;
  for (std::size_t i = 0; i < Frames.size(); ++i) {
    const TID3v2Frame& fr = Frames[i];
    if (fr.ID != id) continue;
    // The language must match exactly, case included. The size test comes first because compare
    // throws when its start lies beyond the string.
    if (!language.empty() && language != "*" && (fr.Data.size() < 4 || fr.Data.compare(1, 3, language) != 0))
      continue;
    // An empty description selects frames without one, which is how GetComment passes over
    // comments that carry a label.
    if (description != "*" && FrameDescription(fr) != description) continue;
    return int(i);
  }
  return -1;
}

std::string TID3v2Tag::GetLangFrameText(int index, std::string_view language, std::string_view description) const {
  const int i = FindFrameByLangDesc(index, language, description);
  if (i < 0) return {};
  const std::string& d = Frames[std::size_t(i)].Data;
  std::size_t termLen = 0;
  const std::size_t end = DescriptionEnd(d, termLen);
  if (end == std::string::npos) return {};
  // The terminator lies wholly inside the data, so this start is at most its size and substr
  // cannot throw. The text may be empty.
  return DecodeText(static_cast<unsigned char>(d[0]), std::string_view(d).substr(end + termLen));
}

}  // namespace qb

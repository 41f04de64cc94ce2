/*
 * Walks the object list at the start of an ASF file and turns it into tag texts and audio figures.
 * ReadData checks the leading GUID, steps from object to object and hands each one to
 * ReadHeaderObject, which recognises four kinds by GUID and stores their raw values in a FileData.
 * ReadFromStream copies that scratch record into the tag only after the walk has succeeded, and
 * takes the audio figures only if IsValidFileData accepts them.
 */
#include "metadata/audio/wmatag.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/basic.h"
#include "core/utf8.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

namespace {

// GUIDs as stored (first three fields little-endian).
const unsigned char kHeaderGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                       0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const unsigned char kFilePropsGuid[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                          0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const unsigned char kStreamPropsGuid[16] = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                            0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const unsigned char kContentDescGuid[16] = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                            0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const unsigned char kExtContentDescGuid[16] = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                               0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};

// Raw header values before any check. The 32-bit file values sit in signed 64-bit fields, so a
// sample rate above 2^31 stays a large positive number and fails the range test instead of turning
// negative.
struct FileData {
  std::int64_t FileSize = 0;
  std::int64_t MaxBitsPerSecond = 0;
  std::uint16_t Channels = 0;
  std::int64_t SampleRate = 0;
  std::int64_t ByteRate = 0;
  std::string Title, Artist, Album, Track, Year, Genre, Comment, PartOfSet;
};

// The extended content descriptor names and the fields they fill.
constexpr std::pair<std::string_view, std::string FileData::*> kDescriptorFields[] = {
    {"WM/TITLE", &FileData::Title},         {"WM/AUTHOR", &FileData::Artist},
    {"WM/ALBUMTITLE", &FileData::Album},    {"WM/TRACK", &FileData::Track},
    {"WM/YEAR", &FileData::Year},           {"WM/GENRE", &FileData::Genre},
    {"WM/DESCRIPTION", &FileData::Comment}, {"WM/PARTOFSET", &FileData::PartOfSet}};

// At most 250 UTF-16LE units of a string of `bytes` bytes; the rest of the
// stated length is passed over.
bool ReadWideString(TMetaFile& f, std::uint32_t bytes, std::string& out) {
  // Rounded down to whole two-byte units: 600 bytes keep 500 and pass over 100, 7 bytes keep 6 and
  // pass over 1. The skip keeps the position right for whatever follows the string.
  const std::uint32_t keep = std::min<std::uint32_t>(bytes / 2, 250) * 2;
  std::string raw(keep, '\0');
  if (!f.ReadExact(raw.data(), keep)) return false;
  if (f.Remaining() < std::int64_t(bytes - keep)) return false;
  f.Skip(bytes - keep);
  out = UTF16ToUTF8(raw, false);
  return true;
}

// Expects f just past the object's GUID and size, but seeks from objStart, so the offsets below
// count from the start of the object. It may leave the position anywhere, because ReadData seeks
// to the next object itself. An unknown GUID is no error and gives true.
bool ReadHeaderObject(TMetaFile& f, const unsigned char* guid, std::int64_t objStart, FileData& d) {
  std::uint16_t w;
  std::uint32_t v;
  if (std::memcmp(guid, kFilePropsGuid, 16) == 0) {
    f.Seek(objStart + 100);
    if (!f.ReadU32LE(v)) return false;
    d.MaxBitsPerSecond = v;
  } else if (std::memcmp(guid, kStreamPropsGuid, 16) == 0) {
    // The audio format (WAVEFORMATEX) starts at object offset 78.
    f.Seek(objStart + 80);
    // Offset 80 skips the two-byte format tag; channels, sample rate and average bytes per second
    // then follow one another without gaps.
    std::uint32_t rate, byteRate;
    if (!f.ReadU16LE(w) || !f.ReadU32LE(rate) || !f.ReadU32LE(byteRate)) return false;
    d.Channels = w;
    d.SampleRate = rate;
    d.ByteRate = byteRate;
  } else if (std::memcmp(guid, kContentDescGuid, 16) == 0) {
    f.Seek(objStart + 24);
    // The five lengths come first and the five strings follow in the same order, so an unwanted
    // string must still be read to reach the next one.
    std::uint16_t len[5];
    for (auto& l : len)
      if (!f.ReadU16LE(l)) return false;
    // Title, author, copyright, description, rating; copyright and rating
    // are read past.
    std::string FileData::* const target[5] = {&FileData::Title, &FileData::Artist, nullptr, &FileData::Comment,
                                               nullptr};
    for (int i = 0; i < 5; ++i) {
      if (len[i] == 0) continue;
      std::string s;
      if (!ReadWideString(f, len[i], s)) return false;
      if (target[i]) d.*target[i] = std::move(s);
    }
  } else if (std::memcmp(guid, kExtContentDescGuid, 16) == 0) {
    f.Seek(objStart + 24);
    std::uint16_t count;
    if (!f.ReadU16LE(count)) return false;
    // The count comes from the file; the limit bounds the work whatever it claims.
    for (std::uint32_t i = 0; i < count && i < limits::kAsfMaxDescriptors; ++i) {
      std::uint16_t nameLen, type, valueLen;
      std::string name, value;
      if (!f.ReadU16LE(nameLen) || !ReadWideString(f, nameLen, name) || !f.ReadU16LE(type) ||
          !f.ReadU16LE(valueLen))
        return false;
      if (type == 0) {
        if (!ReadWideString(f, valueLen, value)) return false;
      } else {
        if (f.Remaining() < valueLen) return false;
        f.Skip(valueLen);
      }
      // The names in kDescriptorFields are upper case, so the comparison ignores ASCII case; a new
      // entry in that table must be upper case too.
      name = utf8::AsciiUpperCase(Trim(name));
      for (const auto& [descriptor, field] : kDescriptorFields) {
        if (name == descriptor) {
          // Objects are applied in file order, so a WM/TITLE met after the content description
          // replaces the title taken from there.
          d.*field = std::move(value);
          break;
        }
      }
    }
  }
  return true;
}

bool ReadData(TMetaFile& f, FileData& d) {
  d.FileSize = f.Size();
  unsigned char guid[16];
  f.Seek(0);
  if (!f.ReadExact(guid, 16) || std::memcmp(guid, kHeaderGuid, 16) != 0) return false;
  std::uint32_t count;
  // Passes over the header object's own 8-byte size; the 2 bytes after the count are skipped as
  // well, so the first object starts at offset 30.
  f.Skip(8);
  if (!f.ReadU32LE(count)) return false;
  f.Skip(2);
  for (std::uint32_t i = 0; i < count && i < limits::kAsfMaxHeaderObjects; ++i) {
    const std::int64_t start = f.Pos();
    std::uint64_t size;
    if (!f.ReadExact(guid, 16) || !f.ReadU64LE(size)) return false;
    if (!ReadHeaderObject(f, guid, start, d)) return false;
    // An object smaller than its own header would never move the walk on.
    if (size < 24 || size > std::uint64_t(f.Size() - start)) break;
    // The size was checked against the rest of the file first, so the cast cannot turn negative
    // and the walk only moves forward.
    f.Seek(start + std::int64_t(size));
  }
  return true;
}

// Both rates must be above zero and the sample rate within 8000 to 96000. ReadFromStream divides
// by MaxBitsPerSecond and narrows Channels to 8 bits only after this test.
bool IsValidFileData(const FileData& d) {
  return d.MaxBitsPerSecond > 0 && d.MaxBitsPerSecond < 320000 && (d.Channels == 1 || d.Channels == 2) &&
         d.SampleRate >= 8000 && d.SampleRate <= 96000 && d.ByteRate > 0 && d.ByteRate < 40000;
}

}  // namespace

void TWMATag::Reset() {
  Valid = false;
  FileSize = 0;
  Channels = 0;
  SampleRate = BitRateKbps = Track = 0;
  Duration = 0;
  Title.clear(), Artist.clear(), Album.clear(), Year.clear(), Genre.clear(), Comment.clear(), Disc.clear();
}

TAudioInfoChannels TWMATag::GetChannels() const {
  return Channels == 1 ? aicMono : Channels == 2 ? aicStereo : aicUnknown;
}

bool TWMATag::ReadFromFile(const std::string& fileName) {
  // Needed for a file that does not open: ReadFromStream, which does its own reset, is then never
  // reached.
  Reset();
  TMetaFile f;
  return f.Open(fileName) && ReadFromStream(f);
}

bool TWMATag::ReadFromStream(TMetaFile& f) {
  Reset();
  FileData d;
  if (!ReadData(f, d)) return false;
  // Texts stand on their own; a header whose audio figures fail the check
  // (multichannel, lossless) still names its title and artist.
  Title = Trim(d.Title);
  Artist = Trim(d.Artist);
  Album = Trim(d.Album);
  Year = Trim(d.Year);
  Genre = Trim(d.Genre);
  Comment = Trim(d.Comment);
  Disc = Trim(d.PartOfSet);
  Track = StrToIntDef(Trim(d.Track), 0);
  if (IsValidFileData(d)) {
    Valid = true;
    FileSize = d.FileSize;
    Channels = std::uint8_t(d.Channels);
    SampleRate = std::int32_t(d.SampleRate);
    // An estimate that counts the whole file as audio at the peak rate: 4,000,000 bytes at 128,000
    // bit/s give 250 seconds.
    Duration = double(d.FileSize) * 8 / double(d.MaxBitsPerSecond);
    // Whole kilobits, cut off rather than rounded: 16,012 bytes per second are 128.096 and give
    // 128.
    BitRateKbps = std::int32_t(d.ByteRate * 8 / 1000);
  }
  return true;
}

}  // namespace qb

/*
 * Finds an APE tag by its footer near the end of a file and walks the items in front of it. Kept
 * items become frames; after a walk without error, version 1000 texts are converted to UTF-8 and
 * the common names are copied into the tag's own text fields. After an error during the walk the
 * frames read so far stay, but those fields are still empty.
 */
#include "metadata/audio/apetag.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "core/basic.h"
#include "core/numbers.h"
#include "core/utf8.h"
#include "metadata/audio/audiocommon.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

std::string TAPEv2Frame::GetAsText() const {
  if (ValueKind == 2) return "BINARY " + FormatSizeAuto(ValueSize);
  if (ValueStream.empty()) return {};
  return TrimRight(utf8::IsValid(ValueStream) ? ValueStream : AnsiToUTF8(ValueStream));
}

// Skips the UTF-8 test of GetAsText, because ANSI bytes can happen to form valid UTF-8.
std::string TAPEv2Frame::GetAsANSIText() const {
  if (ValueKind == 2) return GetAsText();
  return TrimRight(AnsiToUTF8(ValueStream));
}

void TAPEv2Frame::SetAsText(const std::string& text) {
  ValueStream = text;
  ValueSize = std::uint32_t(text.size());
  ValueKind = 1;
}

void TAPEv2Tag::Reset() {
  Frames.clear();
  FileName.clear();
  Exists = false;
  TagVersion = TagFlags = TagSize = 0;
  FileSize = 0;
  Genre.clear(), Title.clear(), Track.clear(), DiscNumber.clear(), Year.clear(), Album.clear(), Artist.clear(),
      Comment.clear();
  Duration = 0;
}

// The reference points into Frames and holds only until the next AddFrame, which may move the
// vector's contents.
TAPEv2Frame& TAPEv2Tag::AddFrame(const std::string& key) {
  TAPEv2Frame fr;
  fr.Name = key;
  fr.Index = std::int32_t(Frames.size());
  Frames.push_back(std::move(fr));
  return Frames.back();
}

namespace {

// The item names (in upper case) of the common text fields.
constexpr std::pair<std::string_view, std::string TAPEv2Tag::*> kItemFields[] = {
    {"ARTIST", &TAPEv2Tag::Artist},   {"TITLE", &TAPEv2Tag::Title},
    {"ALBUM", &TAPEv2Tag::Album},     {"TRACK", &TAPEv2Tag::Track},
    {"GENRE", &TAPEv2Tag::Genre},     {"YEAR", &TAPEv2Tag::Year},
    {"COMMENT", &TAPEv2Tag::Comment}, {"DISCNUMBER", &TAPEv2Tag::DiscNumber}};

}  // namespace

// The code starts as kApeReadError, so a bare return inside the lambda reports that. The lambda
// brings its returns to one exit, where the position is restored.
int TAPEv2Tag::ReadFromStream(TMetaFile& f) {
  Reset();
  const std::int64_t saved = f.Pos();
  FileSize = f.Size();
  int code = kApeReadError;
  [&] {
    // An ID3v1 tag may follow the APE tag.
    std::int64_t footer = FileSize - 32;
    // The footer takes 32 bytes and ID3v1 128: in a 1000-byte file the footer is expected at 968,
    // or at 840 when "TAG" stands at 872.
    if (FileSize >= 128) {
      f.Seek(FileSize - 128);
      if (f.ReadString(3) == "TAG") footer = FileSize - 160;
    }
    if (footer < 0) {
      code = kApeNoTag;
      return;
    }
    f.Seek(footer);
    if (f.ReadString(8) != "APETAGEX") {
      code = kApeNoTag;
      return;
    }
    unsigned char b[24];
    if (!f.ReadExact(b, 24)) {
      code = kApeShortFooter;
      return;
    }
    TagVersion = std::int32_t(LoadU32LE(b));
    const std::uint32_t size = LoadU32LE(b + 4);
    const std::uint32_t count = LoadU32LE(b + 8);
    TagSize = std::int32_t(std::min<std::uint32_t>(size, INT32_MAX));
    TagFlags = std::int32_t(LoadU32LE(b + 12));
    if (TagVersion != 2000 && TagVersion != 1000) {
      code = kApeBadVersion;
      return;
    }
    // Items run from (footer end - size) to the footer; a size beyond the
    // cap or the file leaves no items to read.
    const std::int64_t footerEnd = footer + 32;
    // The size covers items and footer: with the footer at 968 and a size of 232, the items start
    // at 1000 - 232 = 768. Below 32 it could not even hold the footer.
    if (size > limits::kApeMaxTagBytes || std::int64_t(size) > footerEnd || size < 32) return;
    const std::int64_t itemsEnd = footer;
    std::int64_t pos = footerEnd - std::int64_t(size);
    for (std::uint32_t i = 0; i < count && i < limits::kApeMaxItems; ++i) {
      unsigned char ih[8];
      f.Seek(pos);
      if (!f.ReadExact(ih, 8)) return;
      const std::uint32_t valueSize = LoadU32LE(ih);
      const std::uint32_t flags = LoadU32LE(ih + 4);
      if (valueSize > size) {
        code = kApeItemTooLarge;
        return;
      }
      pos += 8;
      // The key ends at a 0 byte; a key without one ends the tag.
      const std::string keyArea = f.ReadString(std::size_t(std::min<std::int64_t>(
          itemsEnd - pos > 0 ? itemsEnd - pos : 0, std::int64_t(limits::kApeMaxKeyBytes) + 1)));
      // keyArea ends at the footer at the latest and has room for the longest key plus its 0. At
      // or past the footer it is empty, so the walk ends here.
      const std::size_t zero = keyArea.find('\0');
      if (zero == std::string::npos) return;
      std::string key = keyArea.substr(0, zero);
      key = key.empty() || !utf8::IsValid(key) ? AnsiToUTF8(key) : key;
      pos += std::int64_t(zero) + 1;
      // Bits 1 and 2 hold the item type: flags of 2 give kind 1, binary. ValueKind is one higher,
      // since 0 there means none. Types 2 and 3 get no frame but are still stepped over.
      const int kind = (flags >> 1) & 3;
      if (kind <= 1) {
        if (kind == 0 && valueSize > limits::kApeMaxItemBytes) {
          // Kept without its bytes: an oversized text is not worth loading.
        } else {
          TAPEv2Frame& fr = AddFrame(key);
          fr.ValueKind = kind == 0 ? 1 : 2;
          fr.ValueSize = valueSize;
          if (kind == 0 && valueSize > 0) {
            f.Seek(pos);
            fr.ValueStream = f.ReadString(valueSize);
            if (fr.ValueStream.size() != valueSize) return;
          }
        }
      }
      pos += valueSize;
      // Set once an item has been passed, even one not kept; a tag with a count of 0 returns
      // kApeOk with Exists false.
      Exists = true;
    }
    // Version 1000 values are ANSI, version 2000 values UTF-8.
    if (TagVersion == 1000)
      for (auto& fr : Frames)
        if (fr.ValueKind == 1) fr.SetAsText(fr.GetAsANSIText());
    code = kApeOk;
    // A later item of the same name replaces an earlier one.
    for (const auto& fr : Frames) {
      const std::string name = utf8::AsciiUpperCase(fr.Name);
      for (const auto& [item, field] : kItemFields) {
        if (name == item) {
          this->*field = fr.GetAsText();
          break;
        }
      }
    }
  }();
  f.Seek(saved);
  return code;
}

}  // namespace qb

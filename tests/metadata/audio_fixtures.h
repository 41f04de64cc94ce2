// Byte-level builders of audio fixtures for the audio reader tests: each
// makes the smallest file that shows one behaviour.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bytes.h"

namespace qb::test {

// Spreads the low 28 bits over four bytes of 7 bits, high bit clear, so that a size never looks
// like an MPEG sync: 257 becomes 00 00 02 01. Higher bits are dropped.
inline std::string SyncSafe(std::uint32_t v) {
  return Bytes().u8((v >> 21) & 0x7F).u8((v >> 14) & 0x7F).u8((v >> 7) & 0x7F).u8(v & 0x7F).str();
}

// One ID3v2 frame of the given version; flags only for 2.3/2.4.
inline std::string Id3Frame(int version, const std::string& id, const std::string& data, int flags2 = 0) {
  Bytes b;
  b.raw(id);
  // Version 2 has a 3-byte size and no flags, so flags2 is ignored and the id must have three
  // letters. For 200 data bytes 2.3 writes 00 00 00 C8, but 2.4 the sync-safe 00 00 01 48.
  if (version == 2) b.u24be(std::uint32_t(data.size()));
  else if (version == 4) b.raw(SyncSafe(std::uint32_t(data.size()))).u8(0).u8(flags2);
  else b.u32be(std::uint32_t(data.size())).u8(0).u8(flags2);
  return b.raw(data).str();
}

// A text frame's data: encoding byte and the bytes as given.
inline std::string Enc(int encoding, const std::string& bytes) { return std::string(1, char(encoding)) + bytes; }

// The tag: header, body (frames, padding) as given; size = body size.
inline std::string Id3v2(int version, const std::string& body, int flags = 0) {
  // The size leaves out this 10-byte header. The version is only written here; the frames in the
  // body must be built with the same one.
  return Bytes().raw("ID3").u8(version).u8(0).u8(flags).raw(SyncSafe(std::uint32_t(body.size()))).raw(body).str();
}

inline std::string Id3v1(const std::string& title, const std::string& artist, int track, int genre,
                         const std::string& comment = "") {
  // Cuts or NUL-pads to the exact width; the tag must come to 128 bytes, as readers look for it
  // that far from the end.
  auto field = [](std::string s, std::size_t n) {
    s.resize(n, '\0');
    return s;
  };
  Bytes b;
  b.raw("TAG").raw(field(title, 30)).raw(field(artist, 30)).raw(field("Album", 30)).raw("1999");
  // A track takes the last two of the 30 comment bytes: a zero as marker, then the number.
  if (track > 0) b.raw(field(comment, 28)).u8(0).u8(track);
  else b.raw(field(comment, 30));
  return b.u8(genre).str();
}

// MPEG-1 Layer III at 128 kbit/s, 44100 Hz: 417 bytes per frame.
inline std::string MpegFrame(bool mono = false, int b1 = 0xFB, int b2 = 0x90, std::size_t len = 417) {
  // 144 * 128000 / 44100 gives 417 whole bytes. The length is not derived from b1 and b2, so a
  // caller who changes them must pass the matching len, at least 4.
  std::string f(len, '\0');
  f[0] = char(0xFF);
  f[1] = char(b1);
  f[2] = char(b2);
  f[3] = char(mono ? 0xC0 : 0x00);
  return f;
}
inline std::string MpegFrames(int n, bool mono = false) {
  std::string s;
  for (int i = 0; i < n; ++i) s += MpegFrame(mono);
  return s;
}
// A first frame holding a Xing header (stereo MPEG-1: offset 36).
inline std::string XingFrame(std::uint32_t frames, bool withCount = true) {
  std::string f = MpegFrame();
  // Without withCount the number is still written, but its flag bit is clear, so a reader must not
  // use it.
  std::string x = Bytes().raw("Xing").u32be(withCount ? 1 : 0).u32be(frames).str();
  // 36 is the 4-byte header plus 32 bytes of stereo side information. Overwriting in place keeps
  // the frame at 417 bytes.
  f.replace(36, x.size(), x);
  return f;
}

// ---- FLAC and Ogg --------------------------------------------------------------

inline std::string StreamInfo(std::uint32_t rate, int channels, int bits, std::uint64_t samples) {
  // Packs 20 bits of rate, 3 of channels - 1, 5 of bits - 1 and 36 of sample count; a count of
  // 2^36 or more would spill into the bit depth.
  const std::uint64_t v =
      std::uint64_t(rate) << 44 | std::uint64_t(channels - 1) << 41 | std::uint64_t(bits - 1) << 36 | samples;
  return Bytes().u16be(4096).u16be(4096).u24be(0).u24be(0).u64be(v).zeros(16).str();
}
// The top bit marks the last metadata block. The "fLaC" marker before the first block is left to
// the caller.
inline std::string FlacBlock(int type, const std::string& data, bool last) {
  return Bytes().u8((last ? 0x80 : 0) | type).u24be(std::uint32_t(data.size())).raw(data).str();
}
// Items are whole NAME=value strings. The result fits a FLAC block as it is; in Ogg the caller
// adds the codec's packet prefix.
inline std::string VorbisComment(const std::vector<std::string>& items, const std::string& vendor = "test") {
  Bytes b;
  b.u32le(std::uint32_t(vendor.size())).raw(vendor).u32le(std::uint32_t(items.size()));
  for (const auto& i : items) b.u32le(std::uint32_t(i.size())).raw(i);
  return b.str();
}

// One Ogg page; the packet ends on this page unless `open` (then the data
// length must be a multiple of 255).
inline std::string OggPage(const std::string& data, std::uint64_t granule, std::uint32_t seq, bool open = false,
                           int type = 0) {
  // 600 bytes are laced as 255, 255, 90. A length of 510 needs a closing 0, since only a value
  // below 255 ends a packet. The segment count is one byte, which limits a closed page to 65024
  // data bytes.
  std::string lacing(data.size() / 255, char(255));
  if (!open) lacing += char(data.size() % 255);
  Bytes b;
  b.raw("OggS").u8(0).u8(type).u64le(granule).u32le(1).u32le(seq).u32le(0).u8(std::uint32_t(lacing.size()));
  return b.raw(lacing).raw(data).str();
}
// The maximum and minimum bit rates are 0, meaning unset, so only the nominal one is stated.
inline std::string VorbisId(int channels, std::uint32_t rate, std::uint32_t nominal) {
  return Bytes().u8(1).raw("vorbis").u32le(0).u8(channels).u32le(rate).u32le(0).u32le(nominal).u32le(0).u8(0xB8).u8(1).str();
}
// preSkip counts 48 kHz samples whatever inputRate says: 312 is 6.5 ms.
inline std::string OpusHead(int channels, std::uint32_t inputRate, int preSkip = 312) {
  return Bytes().raw("OpusHead").u8(1).u8(channels).u16le(preSkip).u32le(inputRate).u16le(0).u8(0).str();
}
inline std::string SpeexHeader(std::uint32_t rate, int channels) {
  Bytes b;
  b.raw("Speex   ").raw(std::string(20, 'v')).u32le(1).u32le(80).u32le(rate).u32le(1).u32le(4).u32le(channels);
  return b.padTo(80).str();
}

// ---- ASF ---------------------------------------------------------------------------

inline std::string Guid(std::uint32_t a, std::uint16_t b, std::uint16_t c, std::uint64_t d) {
  // The first three parts are stored little-endian, the last eight bytes in reading order, so the
  // constants below look like printed GUIDs.
  return Bytes().u32le(a).u16le(b).u16le(c).u64be(d).str();
}
// The size includes the 24 bytes of GUID and size field: a 10-byte body gives 34.
inline std::string AsfObject(const std::string& guid, const std::string& body) {
  return Bytes().raw(guid).u64le(24 + body.size()).raw(body).str();
}
inline std::string Utf16(const std::string& ascii, bool terminator = true) {
  Bytes b;
  // Each byte becomes one unit, with no UTF-8 decoding; the cast keeps bytes above 0x7F from being
  // sign-extended.
  for (char c : ascii) b.u16le(static_cast<unsigned char>(c));
  if (terminator) b.u16le(0);
  return b.str();
}
// playDuration in 100 ns units, preroll in ms (0: not stated).
inline std::string AsfFileProps(std::uint32_t maxBitRate, std::uint64_t playDuration = 0, std::uint64_t prerollMs = 0) {
  // ASF counts the preroll in the play duration: 10 s of sound with a 3000 ms preroll needs
  // 130000000.
  return AsfObject(Guid(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE400C00C205365ull),
                   Bytes().zeros(40).u64le(playDuration).u64le(0).u64le(prerollMs).zeros(12).u32le(maxBitRate).str());
}
inline std::string AsfStreamProps(int channels, std::uint32_t rate, std::uint32_t byteRate) {
  // byteRate is in bytes per second, so 128 kbit/s is 16000.
  return AsfObject(Guid(0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE600C00C205365ull),
                   Bytes().zeros(54).u16le(0x161).u16le(channels).u32le(rate).u32le(byteRate).u16le(4).u16le(16).u16le(0).str());
}
inline std::string AsfContentDesc(const std::string& title, const std::string& author, const std::string& desc) {
  const std::string t = Utf16(title), a = Utf16(author), d = Utf16(desc);
  return AsfObject(Guid(0x75B22633, 0x668E, 0x11CF, 0xA6D900AA0062CE6Cull),
                   Bytes().u16le(t.size()).u16le(a.size()).u16le(0).u16le(d.size()).u16le(0).raw(t).raw(a).raw(d).str());
}
// A value "#N" is written as the DWORD N, every other as a string.
inline std::string AsfExtContent(const std::vector<std::pair<std::string, std::string>>& items) {
  Bytes b;
  b.u16le(std::uint32_t(items.size()));
  for (const auto& [name, value] : items) {
    const std::string n = Utf16(name);
    if (!value.empty() && value[0] == '#') {
      // "#7" becomes type 3, length 4, then 07 00 00 00. Without a number after the '#',
      // std::stoul throws.
      b.u16le(n.size()).raw(n).u16le(3).u16le(4).u32le(std::uint32_t(std::stoul(value.substr(1))));
      continue;
    }
    const std::string v = Utf16(value);
    b.u16le(n.size()).raw(n).u16le(0).u16le(v.size()).raw(v);
  }
  return AsfObject(Guid(0xD2D0A440, 0xE307, 0x11D2, 0x97F000A0C95EA850ull), b.str());
}
inline std::string Asf(const std::vector<std::string>& objects, std::size_t padTo = 0) {
  std::string body;
  for (const auto& o : objects) body += o;
  Bytes b;
  // 30 is the 24-byte object head, the object count and two reserved bytes. Padding from padTo
  // lies outside this size.
  b.raw(Guid(0x75B22630, 0x668E, 0x11CF, 0xA6D900AA0062CE6Cull)).u64le(30 + body.size());
  b.u32le(std::uint32_t(objects.size())).u8(1).u8(2).raw(body);
  return b.padTo(padTo).str();
}

// ---- APE tag, WavPack, Monkey's Audio, WAV --------------------------------------------

struct ApeItem {
  std::string key, value;
  int kind = 0;  // 0 text, 1 binary
};
inline std::string ApeTag(const std::vector<ApeItem>& items, int version = 2000) {
  Bytes body;
  for (const auto& i : items)
    body.u32le(std::uint32_t(i.value.size())).u32le(std::uint32_t(i.kind) << 1).raw(i.key).u8(0).raw(i.value);
  Bytes b;
  // The tag has a footer and no header; its size covers the items and the 32-byte footer. One item
  // "Title" = "abc" takes 17 bytes, so 49 is written.
  b.raw(body.str()).raw("APETAGEX").u32le(version).u32le(std::uint32_t(body.size() + 32));
  return b.u32le(std::uint32_t(items.size())).u32le(0).zeros(8).str();
}

inline std::string WavPackBlock(std::uint32_t total, std::uint32_t blockSamples, std::uint32_t flags,
                                std::size_t blockBytes = 64) {
  Bytes b;
  // The stored size leaves out the first 8 bytes: 56 for a 64-byte block. total counts the whole
  // file, blockSamples this block alone.
  b.raw("wvpk").u32le(std::uint32_t(blockBytes - 8)).u16le(0x410).u8(0).u8(0).u32le(total).u32le(0);
  return b.u32le(blockSamples).u32le(flags).u32le(0).padTo(blockBytes).str();
}
// flags: sample-rate index 9 (44100) plus the given bits.
inline std::uint32_t WvFlags(int rateIndex, std::uint32_t bits) { return std::uint32_t(rateIndex) << 23 | bits; }

inline std::string MacDescriptor(int version, int channels, std::uint32_t rate, int bits, std::uint32_t frames,
                                 std::uint32_t blocksPerFrame, std::uint32_t finalBlocks, int level = 2000) {
  Bytes b;
  // 52 and 24 are the lengths of the descriptor and of the header after it; both must match the
  // fields written. The length in samples is (frames - 1) * blocksPerFrame + finalBlocks.
  b.raw("MAC ").u16le(version).u16le(0).u32le(52).u32le(24).zeros(4 * 5).zeros(16);
  b.u16le(level).u16le(0).u32le(blocksPerFrame).u32le(finalBlocks).u32le(frames).u16le(bits).u16le(channels).u32le(rate);
  return b.padTo(200).str();
}

inline std::string Wav(int channels, std::uint32_t rate, int bits, std::uint32_t dataBytes, bool dataFirst = false,
                       std::size_t actualData = 16) {
  const std::uint32_t align = std::uint32_t(channels * bits / 8);
  const std::string fmt =
      Bytes().raw("fmt ").u32le(16).u16le(1).u16le(channels).u32le(rate).u32le(rate * align).u16le(align).u16le(bits).str();
  // dataBytes is only the declared size; actualData bytes are really written, and the RIFF size
  // counts those. With dataFirst the two should agree, or a reader that skips by the declared size
  // misses "fmt ".
  const std::string data = Bytes().raw("data").u32le(dataBytes).zeros(actualData).str();
  Bytes b;
  b.raw("RIFF").u32le(std::uint32_t(4 + fmt.size() + data.size())).raw("WAVE");
  return b.raw(dataFirst ? data + fmt : fmt + data).str();
}

}  // namespace qb::test

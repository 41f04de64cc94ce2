// The format readers under the audio facade, over fixtures built here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include "core/numbers.h"
#include "metadata/audio/apetag.h"
#include "metadata/audio/audioinfo.h"
#include "metadata/audio/flactag.h"
#include "metadata/audio/id3tags.h"
#include "metadata/audio/monkeystag.h"
#include "metadata/audio/mpeginfo.h"
#include "metadata/audio/vorbistag.h"
#include "metadata/audio/wavpacktag.h"
#include "metadata/audio/wavtag.h"
#include "metadata/audio/wmatag.h"
#include "metadata/metafile.h"
#include "tests/metadata/audio_fixtures.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using namespace test;
using namespace std::string_literals;

struct FileFixture {
  TempDir dir;
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string p = dir.file(name);
    WriteFile(p, bytes);
    return p;
  }
};

// ---- ID3 ------------------------------------------------------------------------

TEST(ID3v2DecodeText, EncodingsMarksAndTerminators) {
  const std::string le = "\xFF\xFE" "A\0B\0"s;
  struct Case {
    int enc;
    std::string bytes, want;
  } cases[] = {
      {0, "plain", "plain"},
      {0, "caf\xE9", "caf\xC3\xA9"},                   // ISO-8859-1
      {0, "\x80 euro", "\xE2\x82\xAC euro"},           // 80-9F: Windows-1252
      {0, "x\x81y", "x\xC2\x81y"},                     // undefined in 1252: still valid UTF-8
      {1, le + "\0\0"s, "AB"},                         // little-endian with terminator
      {1, le, "AB"},                                   // no terminator: the last character stays
      {1, "\xFE\xFF\0A\0B\0\0"s, "AB"},                // big-endian mark
      {1, "\xFF\xFE" "A"s, ""},                        // fewer than 3 bytes... of text: nothing whole
      {1, "\xFF\xFE"s, ""},
      {1, "\xFF\xFE\x00\xD8" "A\0"s, "\xEF\xBF\xBD" "A"},  // lone surrogate: U+FFFD
      {2, "\0A\0B\0\0"s, "AB"},
      {2, "\0A\0B"s, "AB"},
      {3, "\xC3\xA9t\xC3\xA9 ", "\xC3\xA9t\xC3\xA9"},  // trimmed
      {3, "bad\xFF", "bad\xC3\xBF"},                   // invalid UTF-8 repaired
      {4, "text", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TID3v2Tag::DecodeText(c.enc, c.bytes), c.want) << "encoding " << c.enc << " " << c.bytes;
}

TEST(ID3Genres, ResolveAndV1Numbers) {
  EXPECT_EQ(ResolveGenre("(17)"), "Rock");
  EXPECT_EQ(ResolveGenre("(17)Rock & Roll"), "Rock");
  EXPECT_EQ(ResolveGenre("Rock"), "Rock");
  EXPECT_EQ(ResolveGenre("(300)"), "Space");  // 300 mod 256 = 44
  EXPECT_EQ(ResolveGenre("(abc)"), "(abc)");  // 255: not a genre, the text stays
  EXPECT_EQ(ResolveGenre(")17("), ")17(");
  ASSERT_EQ(ID3v1Genres().size(), 126u);
  EXPECT_EQ(ID3v1Genres()[67], "Psychadelic");
  EXPECT_EQ(ID3v1Genres()[92], "Progessive Rock");
  EXPECT_EQ(ID3v1Genres()[125], "Dance Hall");
  TID3v1Tag t;
  for (auto [byte, name] : std::vector<std::pair<int, std::string>>{
           {0, "Blues"}, {12, ""}, {17, "Rock"}, {125, "Dance Hall"}, {126, ""}, {255, ""}}) {
    t.Genre = std::uint8_t(byte);
    EXPECT_EQ(t.GenreText(), name) << byte;
  }
}

TEST(ID3v1Tag, VersionsAndShortFiles) {
  FileFixture fx;
  TMetaFile f;
  TID3v1Tag t;
  ASSERT_TRUE(f.Open(fx.Write("short.mp3", std::string(127, 'x'))));
  EXPECT_EQ(t.ReadFromStream(f), kId3ShortRead);
  EXPECT_FALSE(t.Exists);

  ASSERT_TRUE(f.Open(fx.Write("v10.mp3", "xx" + Id3v1("T", "A", 0, 17, std::string(30, 'c')))));
  EXPECT_EQ(t.ReadFromStream(f), kId3Ok);
  EXPECT_FALSE(t.IsV11);
  EXPECT_EQ(t.Track, 0);
  EXPECT_EQ(t.Comment, std::string(30, 'c'));
  EXPECT_EQ(t.Year, "1999");

  ASSERT_TRUE(f.Open(fx.Write("v11.mp3", Id3v1("T", "A", 7, 17, "note"))));
  EXPECT_EQ(t.ReadFromStream(f), kId3Ok);
  EXPECT_TRUE(t.IsV11);
  EXPECT_EQ(t.Track, 7);
  EXPECT_EQ(t.Comment.size(), 30u);
  EXPECT_EQ(t.Comment.substr(28), std::string(2, '\0'));
  EXPECT_EQ(t.Title.size(), 30u);  // raw bytes, NULs included

  ASSERT_TRUE(f.Open(fx.Write("none.mp3", std::string(200, 'x'))));
  EXPECT_EQ(t.ReadFromStream(f), kId3NoTag);
}

TEST(ID3v2Tag, VersionsFlagsAndFrameWalk) {
  FileFixture fx;
  TMetaFile f;
  TID3v2Tag t;
  // The same title in every version, each with its own ids and sizes.
  struct V {
    int version;
    const char* id;
  } versions[] = {{2, "TT2"}, {3, "TIT2"}, {4, "TIT2"}};
  for (const auto& v : versions) {
    const std::string body = Id3Frame(v.version, v.id, Enc(0, "Song")) + std::string(20, '\0');
    ASSERT_TRUE(f.Open(fx.Write("v.mp3", Id3v2(v.version, body) + "audio")));
    EXPECT_EQ(t.ReadFromStream(f), kId3Ok) << v.version;
    EXPECT_EQ(t.GetTitle(), "Song") << v.version;
    EXPECT_EQ(t.Size, std::int32_t(body.size() + 10));
    EXPECT_EQ(t.PaddingSize, 20) << v.version;  // an invalid id (zero bytes) starts the padding
  }

  // A footer adds 10 to the size; unsupported versions and missing tags.
  ASSERT_TRUE(f.Open(fx.Write("footer.mp3", Id3v2(4, Id3Frame(4, "TIT2", Enc(3, "X")), 0x10) + std::string(10, 0))));
  EXPECT_EQ(t.ReadFromStream(f), kId3Ok);
  EXPECT_EQ(t.Size, std::int32_t(Id3Frame(4, "TIT2", Enc(3, "X")).size() + 20));
  ASSERT_TRUE(f.Open(fx.Write("v5.mp3", Id3v2(5, "") + "xxxxxxxx")));
  EXPECT_EQ(t.ReadFromStream(f), kId3BadVersion);
  EXPECT_FALSE(t.Exists);
  ASSERT_TRUE(f.Open(fx.Write("no.mp3", std::string(30, 'x'))));
  EXPECT_EQ(t.ReadFromStream(f), kId3NoTag);

  // Extended headers: version 3 leaves out its own 4 size bytes, version 4
  // counts them.
  const std::string ext3 = Bytes().u32be(6).zeros(6).str();
  ASSERT_TRUE(f.Open(fx.Write("ext3.mp3", Id3v2(3, ext3 + Id3Frame(3, "TPE1", Enc(0, "Band")), 0x40))));
  EXPECT_EQ(t.ReadFromStream(f), kId3Ok);
  EXPECT_EQ(t.GetArtist(), "Band");
  const std::string ext4 = Bytes().raw(SyncSafe(6)).u8(1).u8(0).str();
  ASSERT_TRUE(f.Open(fx.Write("ext4.mp3", Id3v2(4, ext4 + Id3Frame(4, "TPE1", Enc(3, "Band")), 0x40))));
  EXPECT_EQ(t.ReadFromStream(f), kId3Ok);
  EXPECT_EQ(t.GetArtist(), "Band");

  // Two TPE1 frames: the later one counts.
  ASSERT_TRUE(f.Open(fx.Write("two.mp3", Id3v2(3, Id3Frame(3, "TPE1", Enc(0, "First")) +
                                                   Id3Frame(3, "TPE1", Enc(0, "Second"))))));
  t.ReadFromStream(f);
  EXPECT_EQ(t.GetArtist(), "Second");
}

TEST(ID3v2Tag, TruncatedAndOversizedFramesKeepEarlierFrames) {
  FileFixture fx;
  TMetaFile f;
  TID3v2Tag t;
  // frame-beyond-file: a frame that claims 200 MB in a 100-byte file.
  std::string body = Id3Frame(3, "TIT2", Enc(0, "Kept")) + Bytes().raw("TPE1").u32be(200u << 20).u16be(0).str();
  ASSERT_TRUE(f.Open(fx.Write("huge-frame.mp3", Id3v2(3, body))));
  EXPECT_EQ(t.ReadFromStream(f), kId3ShortRead);
  EXPECT_EQ(t.GetTitle(), "Kept");
  // truncated-frame-header: the tag says more than the file holds.
  std::string tag = Id3v2(3, Id3Frame(3, "TIT2", Enc(0, "Kept")) + std::string(40, 'A'));
  ASSERT_TRUE(f.Open(fx.Write("cut.mp3", tag.substr(0, tag.size() - 35))));
  EXPECT_EQ(t.ReadFromStream(f), kId3ShortRead);
  EXPECT_EQ(t.GetTitle(), "Kept");
  // Many empty frames: the walk stops at the frame cap.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += Id3Frame(3, "TXXX", "");
  ASSERT_TRUE(f.Open(fx.Write("many.mp3", Id3v2(3, many))));
  EXPECT_EQ(t.ReadFromStream(f), kId3Ok);
  EXPECT_LE(t.Frames.size(), 4096u);
}

TEST(ID3v2Tag, UnsynchronisationIsUndone) {
  FileFixture fx;
  TMetaFile f;
  TID3v2Tag t;
  // UTF-16LE "AB" with mark FF FE: unsynchronised, FF FE becomes FF 00 FE.
  const std::string synced = Enc(1, "\xFF\xFE" "A\0B\0\0\0"s);
  std::string unsynced;
  for (std::size_t i = 0; i < synced.size(); ++i) {
    unsynced += synced[i];
    if (static_cast<unsigned char>(synced[i]) == 0xFF) unsynced += '\0';
  }
  // Version 3: the whole tag (sizes included) is unsynchronised.
  std::string frame3 = Bytes().raw("TIT2").u32be(std::uint32_t(synced.size())).u16be(0).raw(unsynced).str();
  ASSERT_TRUE(f.Open(fx.Write("u3.mp3", Id3v2(3, frame3, 0x80))));
  EXPECT_EQ(t.ReadFromStream(f), kId3Ok);
  EXPECT_EQ(t.GetTitle(), "AB");
  // Version 4: per frame, the stated size counts the stored bytes; a
  // data-length indicator precedes the data.
  std::string data4 = Bytes().raw(SyncSafe(std::uint32_t(synced.size()))).raw(unsynced).str();
  ASSERT_TRUE(f.Open(fx.Write("u4.mp3", Id3v2(4, Id3Frame(4, "TIT2", data4, 0x03)))));
  EXPECT_EQ(t.ReadFromStream(f), kId3Ok);
  EXPECT_EQ(t.GetTitle(), "AB");
}

TEST(ID3v2Tag, CommentChoosesFirstFrameWithEmptyDescription) {
  FileFixture fx;
  TMetaFile f;
  TID3v2Tag t;
  const std::string body =
      Id3Frame(3, "COMM", Enc(0, "engdesc\0With description"s)) +
      // UTF-16 description "A": its NUL high byte next to the terminator
      // must not end the description early.
      Id3Frame(3, "COMM", Enc(1, "deu\xFF\xFE" "A\0\0\0\xFF\xFE" "x\0"s)) +
      Id3Frame(3, "COMM", Enc(1, "fra\xFF\xFE\0\0\xFF\xFE" "o\0k\0"s)) +
      Id3Frame(3, "COMM", Enc(0, "eng\0Later"s));
  ASSERT_TRUE(f.Open(fx.Write("comm.mp3", Id3v2(3, body))));
  t.ReadFromStream(f);
  EXPECT_EQ(t.GetComment(), "ok");
  EXPECT_EQ(t.GetLangFrameText(5, "deu", "A"), "x");
  EXPECT_EQ(t.GetLangFrameText(5, "eng", "desc"), "With description");
  EXPECT_EQ(t.FindFrameByLangDesc(5, "ita", "*"), -1);
}

// ---- MPEG frames -----------------------------------------------------------------

TEST(MpegFrames, HeaderTables) {
  EXPECT_EQ(FrameLength(1, 3, 128, 44100, false), 417);
  EXPECT_EQ(FrameLength(1, 3, 128, 44100, true), 418);
  EXPECT_EQ(FrameLength(2, 3, 64, 22050, false), 208);
  EXPECT_EQ(FrameLength(1, 1, 32, 32000, false), 48);
  const unsigned char l3[4] = {0xFF, 0xFB, 0x90, 0x00};
  auto h = ParseFrameHeader(l3);
  EXPECT_TRUE(h.Valid);
  EXPECT_EQ(h.BitRateKbps, 128);
  EXPECT_EQ(h.SampleRate, 44100);
  const unsigned char mpeg2[4] = {0xFF, 0xF3, 0x80, 0x00};  // MPEG-2 L3 64 kbit/s 22050
  h = ParseFrameHeader(mpeg2);
  EXPECT_TRUE(h.Valid);
  EXPECT_EQ(h.Version, 2);
  EXPECT_EQ(h.FrameLength, 208);
  const unsigned char mpeg25[4] = {0xFF, 0xE3, 0x80, 0x00};
  EXPECT_EQ(ParseFrameHeader(mpeg25).SampleRate, 11025);
  const unsigned char l2mono224[4] = {0xFF, 0xFD, 0xB0, 0xC0};  // MPEG-1 L2, index 11 = 224, single channel
  EXPECT_FALSE(ParseFrameHeader(l2mono224).Valid);
  const unsigned char reserved[4] = {0xFF, 0xEB, 0x90, 0x00};  // version bits 01
  EXPECT_FALSE(ParseFrameHeader(reserved).Valid);
  const unsigned char badRate[4] = {0xFF, 0xFB, 0xF0, 0x00};
  EXPECT_FALSE(ParseFrameHeader(badRate).Valid);
}

TEST(MpegFrames, ScanCbrAndVbr) {
  FileFixture fx;
  TMetaFile f;
  TMpegInfo m;
  // single-frame: a lone valid header is no run of frames.
  ASSERT_TRUE(f.Open(fx.Write("single.mp3", MpegFrame() + std::string(100, 'x'))));
  EXPECT_EQ(m.ReadFromStream(f), kMpegNoFrame);
  EXPECT_EQ(m.FirstFramePosition, -1);

  // CBR: junk in front, a trailing ID3v1 tag counted in the duration.
  const std::string cbr = "junk" + MpegFrames(10) + Id3v1("t", "a", 0, 0);
  ASSERT_TRUE(f.Open(fx.Write("cbr.mp3", cbr)));
  f.Seek(0);
  EXPECT_EQ(m.ReadFromStream(f), 0);
  EXPECT_EQ(m.FirstFramePosition, 4);
  EXPECT_EQ(m.BitRateKbps, 128);
  EXPECT_FALSE(m.VBR);
  EXPECT_DOUBLE_EQ(m.Duration, double(cbr.size() - 4) * 8 / 128000);
  EXPECT_EQ(m.GetChannels(), aicStereo);

  // Xing with a frame count: the bit rate truncated, the duration from the
  // count itself.
  ASSERT_TRUE(f.Open(fx.Write("vbr.mp3", XingFrame(6) + MpegFrames(5, false))));
  f.Seek(0);
  EXPECT_EQ(m.ReadFromStream(f), 0);
  EXPECT_TRUE(m.VBR);
  EXPECT_EQ(m.FrameCount, 6);
  EXPECT_EQ(m.BitRateKbps, 106);  // 44.1 * 2085 / (6 * 144) = 106.4
  EXPECT_DOUBLE_EQ(m.Duration, 6.0 * 1152 / 44100);
  // A count so large that the bit rate truncates to 0: the candidate is dropped.
  ASSERT_TRUE(f.Open(fx.Write("vbr0.mp3", XingFrame(1000) + MpegFrames(5, false))));
  f.Seek(0);
  EXPECT_EQ(m.ReadFromStream(f), 0);
  EXPECT_FALSE(m.VBR);
  EXPECT_EQ(m.FirstFramePosition, 417);

  // Xing without the count flag: that frame is skipped, the next one found.
  ASSERT_TRUE(f.Open(fx.Write("nocount.mp3", XingFrame(0, false) + MpegFrames(5, true))));
  f.Seek(0);
  EXPECT_EQ(m.ReadFromStream(f), 0);
  EXPECT_EQ(m.FirstFramePosition, 417);
  EXPECT_FALSE(m.VBR);
  EXPECT_EQ(m.GetChannels(), aicMono);

  // VBRI (Fraunhofer) header at 32 bytes after the frame header.
  std::string vbri = MpegFrame();
  const std::string v = Bytes().raw("VBRI").u16be(1).u16be(0).u16be(0).u32be(0).u32be(500).str();
  vbri.replace(36, v.size(), v);
  ASSERT_TRUE(f.Open(fx.Write("vbri.mp3", vbri + MpegFrames(5))));
  f.Seek(0);
  EXPECT_EQ(m.ReadFromStream(f), 0);
  EXPECT_TRUE(m.VBR);
  EXPECT_DOUBLE_EQ(m.Duration, 500.0 * 1152 / 44100);
}

// ---- FLAC -------------------------------------------------------------------------

std::string Flac(const std::vector<std::string>& items, bool pictureFirst = false, std::size_t audio = 100) {
  std::string s = "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 16, 441000), false);
  if (pictureFirst) s += FlacBlock(6, std::string(5000, 'p'), false);
  s += FlacBlock(4, VorbisComment(items), false);
  s += FlacBlock(1, std::string(10, '\0'), true);
  return s + std::string(audio, 'a');
}

TEST(FlacTag, StreamInfoCommentsAndBlocks) {
  FileFixture fx;
  TFlacTag t;
  EXPECT_TRUE(t.ReadFromFile(fx.Write("a.flac", Flac({"title=Foo", "ARTIST=One", "Artist=Two", "COMMENT=a\tb",
                                                        "novalue", "GENRE="}))));
  EXPECT_EQ(t.Title, "Foo");
  EXPECT_EQ(t.Artist, "One");
  EXPECT_EQ(t.Comment, "a b");
  EXPECT_EQ(t.Vendor, "test");
  EXPECT_DOUBLE_EQ(t.GetDuration(), 10.0);
  EXPECT_EQ(t.GetChannels(), aicStereo);
  EXPECT_EQ(t.BitsPerSample, 16);

  EXPECT_TRUE(t.ReadFromFile(fx.Write("pic.flac", Flac({"TITLE=After picture"}, true))));
  EXPECT_EQ(t.Title, "After picture");

  // 1,000,000 bytes of audio over 10 s: 800 kbit/s.
  const std::string head = "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 16, 441000), true);
  EXPECT_EQ(t.ReadFromFile(fx.Write("only.flac", head + std::string(1000000, 'a'))), false);  // only STREAMINFO
  const std::string withComment =
      "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 16, 441000), false) + FlacBlock(4, VorbisComment({}), true);
  EXPECT_TRUE(t.ReadFromFile(fx.Write("rate.flac", withComment + std::string(1000000, 'a'))));
  EXPECT_EQ(t.BitRateKbps, 800);

  // An ID3v2 tag in front is skipped.
  EXPECT_TRUE(t.ReadFromFile(fx.Write("id3.flac", Id3v2(3, Id3Frame(3, "TIT2", Enc(0, "x"))) + Flac({"TITLE=T"}))));
  EXPECT_EQ(t.Title, "T");

  // All 36 bits of the sample count: 2^32 + 44100 samples.
  const std::string big = "fLaC" + FlacBlock(0, StreamInfo(44100, 6, 24, (1ull << 32) + 44100), false) +
                          FlacBlock(4, VorbisComment({}), true);
  EXPECT_TRUE(t.ReadFromFile(fx.Write("long.flac", big)));
  EXPECT_DOUBLE_EQ(t.GetDuration(), double((1ull << 32) + 44100) / 44100);
  EXPECT_EQ(t.GetChannels(), aicMultiChannel);

  // A block list that ends without a last block, and a comment block that
  // claims more than the file holds.
  const std::string cut = "fLaC" + FlacBlock(0, StreamInfo(8000, 1, 8, 8000), false) +
                          Bytes().u8(4).u24be(0xFFFFFF).raw(VorbisComment({"TITLE=Cut"})).str();
  EXPECT_TRUE(t.ReadFromFile(fx.Write("cut.flac", cut)));
  EXPECT_EQ(t.Title, "Cut");

  EXPECT_FALSE(t.ReadFromFile(fx.Write("not.flac", std::string(100, 'x'))));
  EXPECT_FALSE(t.ReadFromFile(fx.dir.file("missing.flac")));
}

TEST(FlacTag, OggMapping) {
  FileFixture fx;
  TMetaFile f;
  TFlacTag t;
  auto ogg = [](int major) {
    const std::string first = Bytes().u8(0x7F).raw("FLAC").u8(major).u8(0).u16be(1).raw("fLaC").str() +
                              FlacBlock(0, StreamInfo(48000, 2, 16, 96000), false);
    return OggPage(first, 0, 0, false, 2) + OggPage(FlacBlock(4, VorbisComment({"TITLE=In Ogg"}), true), 0, 1) +
           OggPage(std::string(300, 'a'), 96000, 2);
  };
  ASSERT_TRUE(f.Open(fx.Write("v1.oga", ogg(1))));
  EXPECT_EQ(t.ReadFromStream(f), kFlacOk);
  EXPECT_EQ(t.Title, "In Ogg");
  EXPECT_DOUBLE_EQ(t.GetDuration(), 2.0);
  ASSERT_TRUE(f.Open(fx.Write("v2.oga", ogg(2))));
  EXPECT_EQ(t.ReadFromStream(f), kFlacBadOggMapping);
}

// ---- Ogg ---------------------------------------------------------------------------

std::string CommentPacket(const char* prefix, std::size_t prefixLen, const std::vector<std::string>& items) {
  return std::string(prefix, prefixLen) + VorbisComment(items);
}

TEST(VorbisTag, KindsDurationsAndBitRates) {
  FileFixture fx;
  TVorbisTag t;
  // Vorbis with a nominal bit rate.
  std::string v = OggPage(VorbisId(2, 44100, 128000), 0, 0, false, 2) +
                  OggPage(CommentPacket("\x03vorbis", 7, {"title=T", "TITLE=Second", "Artist=A"}), 0, 1) +
                  OggPage(std::string(1000, 'a'), 441000, 2, false, 4);
  ASSERT_TRUE(t.ReadFromFile(fx.Write("v.ogg", v)));
  EXPECT_EQ(t.StreamKind, TVorbisTag::kindVorbis);
  EXPECT_EQ(t.Title, "T");
  EXPECT_EQ(t.Artist, "A");
  EXPECT_EQ(t.BitRateKbps, 128);
  EXPECT_DOUBLE_EQ(t.Duration, 10.0);
  EXPECT_EQ(t.GetChannels(), aicStereo);

  // Nominal 0: bytes after the headers over the duration (1,600,000 over 100 s).
  const std::string headers = OggPage(VorbisId(1, 8000, 0), 0, 0, false, 2) +
                              OggPage(CommentPacket("\x03vorbis", 7, {}), 0, 1);
  std::string audio;
  while (audio.size() < 1600000 - 65307) audio += OggPage(std::string(65025, 'a'), 0, 2, true);
  const std::size_t rest = 1600000 - audio.size();
  audio += OggPage(std::string(rest - 27 - (rest / 255 + 1), 'a'), 800000, 3);
  ASSERT_NEAR(double(audio.size()), 1600000.0, 6000.0);  // within half a kbit/s over 100 s
  ASSERT_TRUE(t.ReadFromFile(fx.Write("v0.ogg", headers + audio)));
  EXPECT_EQ(t.BitRateKbps, 128);
  EXPECT_EQ(t.GetChannels(), aicMono);

  // Opus: the granule over 48 kHz, the pre-skip not taken off.
  std::string o = OggPage(OpusHead(2, 44100), 0, 0, false, 2) + OggPage(CommentPacket("OpusTags", 8, {"TITLE=O"}), 0, 1) +
                  OggPage(std::string(500, 'a'), 480000 + 312, 2, false, 4);
  ASSERT_TRUE(t.ReadFromFile(fx.Write("o.opus", o)));
  EXPECT_EQ(t.StreamKind, TVorbisTag::kindOpus);
  EXPECT_DOUBLE_EQ(t.Duration, (480000.0 + 312) / 48000);
  EXPECT_EQ(t.GetSampleRate(), 44100);

  // Speex at 16000 Hz with last granule 160000: 10 s; comments without prefix.
  std::string s = OggPage(SpeexHeader(16000, 1), 0, 0, false, 2) + OggPage(VorbisComment({"TITLE=S"}), 0, 1) +
                  OggPage(std::string(200, 'a'), 160000, 2, false, 4);
  ASSERT_TRUE(t.ReadFromFile(fx.Write("s.spx", s)));
  EXPECT_EQ(t.StreamKind, TVorbisTag::kindSpeex);
  EXPECT_EQ(t.Title, "S");
  EXPECT_DOUBLE_EQ(t.Duration, 10.0);

  // An ID3v2 tag in front; a file that is not Ogg.
  ASSERT_TRUE(t.ReadFromFile(fx.Write("id3.ogg", Id3v2(3, Id3Frame(3, "TIT2", Enc(0, "x"))) + v)));
  EXPECT_EQ(t.Title, "T");
  EXPECT_FALSE(t.ReadFromFile(fx.Write("no.ogg", "OggX" + v)));
  // Opus without a usable last granule cannot give a bit rate: false.
  std::string noGranule = OggPage(OpusHead(2, 48000), 0, 0, false, 2) + OggPage(CommentPacket("OpusTags", 8, {}), 0, 1);
  EXPECT_FALSE(t.ReadFromFile(fx.Write("ng.opus", noGranule)));
}

TEST(VorbisTag, CommentSpanningPagesAndOversizedItems) {
  FileFixture fx;
  TVorbisTag t;
  // comment-spans-three-pages: a long title in the middle, an item after it.
  const std::string packet =
      CommentPacket("\x03vorbis", 7, {"ARTIST=Before", "TITLE=" + std::string(600, 'x'), "ALBUM=After"});
  std::string pages;
  std::size_t pos = 0;
  std::uint32_t seq = 1;
  while (packet.size() - pos > 255) {
    pages += OggPage(packet.substr(pos, 255), 0, seq++, true, pos ? 1 : 0);
    pos += 255;
  }
  pages += OggPage(packet.substr(pos), 0, seq++, false, 1);
  ASSERT_GE(seq, 4u);
  const std::string file = OggPage(VorbisId(2, 44100, 96000), 0, 0, false, 2) + pages +
                           OggPage(std::string(100, 'a'), 44100, seq, false, 4);
  ASSERT_TRUE(t.ReadFromFile(fx.Write("span.ogg", file)));
  EXPECT_EQ(t.Artist, "Before");
  EXPECT_EQ(t.Title, std::string(600, 'x'));
  EXPECT_EQ(t.Album, "After");

  // Cover art is passed over, above the item cap (2 MB) and below it (by
  // its name); the item after it is read.
  const std::string big = CommentPacket("\x03vorbis", 7, {"METADATA_BLOCK_PICTURE=" + std::string(2 << 20, 'p'),
                                                          "coverart=" + std::string(100000, 'c'), "TITLE=T"});
  std::string bigPages;
  pos = 0;
  seq = 1;
  while (big.size() - pos > 65025) {
    bigPages += OggPage(big.substr(pos, 65025), 0, seq++, true, pos ? 1 : 0);
    pos += 65025;
  }
  bigPages += OggPage(big.substr(pos), 0, seq++, false, 1);
  ASSERT_TRUE(t.ReadFromFile(fx.Write("big.ogg", OggPage(VorbisId(2, 44100, 96000), 0, 0, false, 2) + bigPages +
                                                     OggPage("a", 44100, seq, false, 4))));
  EXPECT_EQ(t.Title, "T");
  EXPECT_EQ(t.Frames.size(), 1u);

  // claims-more-than-file: 1000 items announced, two present.
  std::string claim = CommentPacket("\x03vorbis", 7, {"TITLE=A", "ARTIST=B"});
  claim.replace(7 + 4 + 4, 4, Bytes().u32le(1000).str());
  ASSERT_TRUE(t.ReadFromFile(fx.Write("claim.ogg", OggPage(VorbisId(2, 44100, 96000), 0, 0, false, 2) + OggPage(claim, 0, 1))));
  EXPECT_EQ(t.Title, "A");
  EXPECT_EQ(t.Artist, "B");
}

// ---- WMA -------------------------------------------------------------------------------

TEST(WMATag, HeaderObjectsAndPlausibility) {
  FileFixture fx;
  TWMATag t;
  const std::string good = Asf({AsfFileProps(128000), AsfStreamProps(2, 44100, 16000),
                                AsfContentDesc("Plain title", "Author", "Desc"),
                                AsfExtContent({{"wm/title", "Extended title"}, {"WM/AlbumTitle", "Album"},
                                               {"WM/TRACK", "5"}, {"WM/PartOfSet", "1/2"}})},
                               5000);
  ASSERT_TRUE(t.ReadFromFile(fx.Write("a.wma", good)));
  EXPECT_TRUE(t.Valid);
  EXPECT_EQ(t.Title, "Extended title");  // the later object wins, names in any case
  EXPECT_EQ(t.Artist, "Author");
  EXPECT_EQ(t.Album, "Album");
  EXPECT_EQ(t.Comment, "Desc");
  EXPECT_EQ(t.Disc, "1/2");
  EXPECT_EQ(t.Track, 5);
  EXPECT_EQ(t.BitRateKbps, 128);
  EXPECT_EQ(t.SampleRate, 44100);
  EXPECT_DOUBLE_EQ(t.Duration, 5000.0 * 8 / 128000);

  ASSERT_TRUE(t.ReadFromFile(fx.Write("t.wma", Asf({AsfFileProps(128000), AsfStreamProps(2, 44100, 16000),
                                                    AsfExtContent({{"WM/Track", "5/12"}})}))));
  EXPECT_EQ(t.Track, 0);

  // A title of 300 characters keeps 250; the next object is still read.
  ASSERT_TRUE(t.ReadFromFile(fx.Write("long.wma", Asf({AsfContentDesc(std::string(300, 'x'), "", ""),
                                                       AsfExtContent({{"WM/AlbumTitle", "After"}})}))));
  EXPECT_EQ(t.Title, std::string(250, 'x'));
  EXPECT_EQ(t.Album, "After");

  // six-channel: figures implausible, texts kept.
  ASSERT_TRUE(t.ReadFromFile(fx.Write("six.wma", Asf({AsfFileProps(640000), AsfStreamProps(6, 48000, 80000),
                                                      AsfContentDesc("Surround", "", "")}))));
  EXPECT_FALSE(t.Valid);
  EXPECT_EQ(t.SampleRate, 0);
  EXPECT_EQ(t.Title, "Surround");

  // Not ASF: false, nothing set.
  EXPECT_FALSE(t.ReadFromFile(fx.Write("not.wma", std::string(100, 'x'))));
  // Truncated header object: false.
  EXPECT_FALSE(t.ReadFromFile(fx.Write("cut.wma", good.substr(0, 150))));
}

TEST(WMATag, DurationOfLargeFileDoesNotOverflow) {
  FileFixture fx;
  const std::string p = fx.Write("big.wma", Asf({AsfFileProps(128000), AsfStreamProps(2, 44100, 16000)}));
  ASSERT_EQ(::truncate(p.c_str(), 300ll << 20), 0);  // sparse
  TWMATag t;
  ASSERT_TRUE(t.ReadFromFile(p));
  EXPECT_DOUBLE_EQ(t.Duration, 300.0 * (1 << 20) * 8 / 128000);
}

// ---- APE tags, WavPack, Monkey's Audio ------------------------------------------------

TEST(APEv2Tag, ItemsVersionsAndPlacement) {
  FileFixture fx;
  TMetaFile f;
  TAPEv2Tag t;
  ASSERT_TRUE(f.Open(fx.Write("a.ape", "audio" + ApeTag({{"title", "Lower"}, {"Artist", "A"}, {"ARTIST", "B"},
                                                         {"COMMENT", std::string(2048, 'c'), 1}}))));
  EXPECT_EQ(t.ReadFromStream(f), kApeOk);
  EXPECT_EQ(t.Title, "Lower");
  EXPECT_EQ(t.Artist, "B");  // a later item replaces an earlier one
  EXPECT_EQ(t.Comment, "BINARY " + FormatSizeAuto(2048));
  EXPECT_EQ(t.TagVersion, 2000);

  // Version 1000 values are ANSI.
  ASSERT_TRUE(f.Open(fx.Write("v1.ape", ApeTag({{"TITLE", "caf\xE9"}}, 1000))));
  EXPECT_EQ(t.ReadFromStream(f), kApeOk);
  EXPECT_EQ(t.Title, "caf\xC3\xA9");

  // Followed by an ID3v1 tag.
  ASSERT_TRUE(f.Open(fx.Write("id3.ape", ApeTag({{"TITLE", "Before ID3"}}) + Id3v1("x", "y", 1, 1))));
  EXPECT_EQ(t.ReadFromStream(f), kApeOk);
  EXPECT_EQ(t.Title, "Before ID3");

  // No tag, other version, short footer, item larger than the tag, a key
  // without terminator.
  ASSERT_TRUE(f.Open(fx.Write("none.ape", std::string(100, 'x'))));
  EXPECT_EQ(t.ReadFromStream(f), kApeNoTag);
  ASSERT_TRUE(f.Open(fx.Write("v3.ape", ApeTag({{"TITLE", "x"}}, 3000))));
  EXPECT_EQ(t.ReadFromStream(f), kApeBadVersion);
  std::string tooBig = ApeTag({{"TITLE", "x"}});
  tooBig.replace(0, 4, Bytes().u32le(1000000).str());
  ASSERT_TRUE(f.Open(fx.Write("big.ape", tooBig)));
  EXPECT_EQ(t.ReadFromStream(f), kApeItemTooLarge);
  std::string noKeyEnd = Bytes().u32le(1).u32le(0).raw("TITLEX").str();
  noKeyEnd += Bytes().raw("APETAGEX").u32le(2000).u32le(std::uint32_t(noKeyEnd.size() + 32)).u32le(1).u32le(0).zeros(8).str();
  ASSERT_TRUE(f.Open(fx.Write("nokey.ape", noKeyEnd)));
  EXPECT_NE(t.ReadFromStream(f), kApeOk);
  // A tag size beyond the file.
  std::string huge = ApeTag({{"TITLE", "x"}});
  huge.replace(huge.size() - 32 + 12, 4, Bytes().u32le(0x7FFFFFFF).str());
  ASSERT_TRUE(f.Open(fx.Write("huge.ape", huge)));
  EXPECT_NE(t.ReadFromStream(f), kApeOk);
}

TEST(WavePackTag, Version4) {
  FileFixture fx;
  TWavePackTag t;
  const std::string stereo = WavPackBlock(441000, 22050, WvFlags(9, 1)) + std::string(1000, 'a');
  ASSERT_TRUE(t.ReadFromFile(fx.Write("a.wv", stereo + ApeTag({{"Title", "T"}, {"Artist", "A"}}))));
  EXPECT_EQ(t.Title, "T");
  EXPECT_EQ(t.Artist, "A");
  EXPECT_DOUBLE_EQ(t.Duration, 10.0);
  EXPECT_EQ(t.Bits, 16);
  EXPECT_EQ(t.Version, 4);
  EXPECT_EQ(t.Encoder, "lossless");
  const std::int64_t size = std::int64_t(stereo.size() + ApeTag({{"Title", "T"}, {"Artist", "A"}}).size());
  EXPECT_EQ(t.BitRateKbps, std::int32_t(std::llround(double(size) * 8 * 44100 / 441000 / 1000)));

  // no-ape-tag: the stream facts stay.
  ASSERT_TRUE(t.ReadFromFile(fx.Write("notag.wv", stereo)));
  EXPECT_EQ(t.SampleRate, 44100);
  EXPECT_EQ(t.Title, "");

  TWavePackTag mono;
  ASSERT_TRUE(mono.ReadFromFile(fx.Write("m.wv", WavPackBlock(48000, 48000, WvFlags(10, 2 | 4)))));
  EXPECT_EQ(mono.Channels(), aicMono);
  EXPECT_EQ(mono.Bits, 24);
  EXPECT_EQ(mono.SampleRate, 48000);

  // multichannel-flag: the channel-info metadata (id 0D) gives the count the
  // mono flag cannot.
  std::string six = WavPackBlock(48000, 48000, WvFlags(10, 1), 64);
  six.replace(32, 6, Bytes().u8(0x21).u8(1).u8(0).u8(0).u8(0x0D).u8(1).str());  // one skipped, then 0D
  six.replace(38, 2, Bytes().u8(6).u8(0x3F).str());
  TWavePackTag surround;
  ASSERT_TRUE(surround.ReadFromFile(fx.Write("six.wv", six)));
  EXPECT_EQ(surround.ChannelCount, 6);
  EXPECT_EQ(surround.Channels(), aicMultiChannel);

  // unknown-total: samples summed over the blocks; Samples keeps the header's.
  const std::string blocks = WavPackBlock(0xFFFFFFFF, 1000, WvFlags(9, 1)) + WavPackBlock(0xFFFFFFFF, 1000, WvFlags(9, 1)) +
                             WavPackBlock(0xFFFFFFFF, 205, WvFlags(9, 1));
  TWavePackTag sum;
  ASSERT_TRUE(sum.ReadFromFile(fx.Write("sum.wv", blocks)));
  EXPECT_EQ(sum.Samples, 0xFFFFFFFFll);
  EXPECT_DOUBLE_EQ(sum.Duration, 2205.0 / 44100);

  // Mode suffix from the 65 02 pair.
  TWavePackTag high;
  ASSERT_TRUE(high.ReadFromFile(fx.Write("h.wv", WavPackBlock(44100, 44100, WvFlags(9, 1)) + "\x65\x02\x08" + std::string(10, 0))));
  EXPECT_EQ(high.Encoder, "lossless (high)");
}

TEST(WavePackTag, Version3BitRateFromTheFormatChunkIsInKbps) {
  // A version 3 file whose data chunk is missing keeps the fmt chunk's byte
  // rate: 176400 bytes/s is 1411 kbit/s, not 1 (a kbit value divided again).
  FileFixture fx;
  const std::string v3 = Bytes().raw("RIFF").u32le(28).raw("WAVE").raw("fmt ").u32le(16).u16le(1).u16le(2).u32le(44100)
                             .u32le(176400).u16le(4).u16le(16).str();
  TWavePackTag t;
  ASSERT_TRUE(t.ReadFromFile(fx.Write("v3.wv", v3)));
  EXPECT_EQ(t.BitRateKbps, 1411);
  TAudioInfo a(fx.Write("v3b.wv", v3));
  EXPECT_EQ(a.Format(), aifWV);
  EXPECT_EQ(a.BitRate(), 1411);
}

TEST(MonkeysAudioTag, DescriptorHeader) {
  FileFixture fx;
  TMonkeysAudioTag t;
  // 3.99, level 2000, 10 frames of 73728 blocks, final 1000.
  ASSERT_TRUE(t.ReadFromFile(fx.Write("a.ape", MacDescriptor(3990, 2, 44100, 16, 10, 73728, 1000) +
                                                   ApeTag({{"Title", "T"}}))));
  EXPECT_EQ(t.Version, 3990);
  EXPECT_EQ(t.VersionStr, FormatFixed(3.99L, 2));
  EXPECT_EQ(t.CompressionModeStr, "Normal");
  EXPECT_EQ(t.TotalSamples, 9 * 73728 + 1000);
  EXPECT_EQ(t.Title, "T");
  EXPECT_EQ(t.Channels(), aicStereo);
  // Without a tag the stream facts stay; six channels are multichannel.
  ASSERT_TRUE(t.ReadFromFile(fx.Write("six.ape", MacDescriptor(3990, 6, 48000, 24, 2, 1000, 10, 5000))));
  EXPECT_EQ(t.Channels(), aicMultiChannel);
  EXPECT_EQ(t.CompressionModeStr, "Insane");
  EXPECT_FALSE(t.ReadFromFile(fx.Write("zero.ape", MacDescriptor(3990, 2, 44100, 16, 0, 73728, 0))));
  EXPECT_FALSE(t.ReadFromFile(fx.Write("no.ape", "MAC")));
}

// ---- WAV -----------------------------------------------------------------------------

TEST(WAVTag, ChunksAndNames) {
  FileFixture fx;
  TWAVTag t;
  ASSERT_TRUE(t.ReadFromFile(fx.Write("Queen - Bohemian Rhapsody.wav", Wav(2, 44100, 16, 1764000))));
  EXPECT_EQ(t.Artist, "Queen");
  EXPECT_EQ(t.Title, "Bohemian Rhapsody");
  EXPECT_EQ(t.Channels(), aicStereo);
  EXPECT_EQ(t.SampleRate, 44100);
  EXPECT_EQ(t.BitRateKbps, 1411);
  EXPECT_DOUBLE_EQ(t.Duration, 10.0);

  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    const char* artist;
    const char* title;
  } cases[] = {
      {"track01.wav", Wav(1, 8000, 8, 8000), true, "", "track01"},
      {"A - B - C.wav", Wav(1, 8000, 8, 8000), true, "A", "B - C"},
      {"data-first.wav", Wav(1, 8000, 8, 16, true), true, "", "data-first"},
      {"zero.wav", Wav(1, 8000, 8, 0), true, "", "zero"},
      {"X - avi.wav", Bytes().raw("RIFF").u32le(100).raw("AVI ").padTo(100).str(), false, "X", "avi"},
      {"short.wav", std::string(20, 'R'), false, "", "short"},
  };
  for (const auto& c : cases) {
    TWAVTag w;
    EXPECT_EQ(w.ReadFromFile(fx.Write(c.name, c.bytes)), c.ok) << c.name;
    EXPECT_EQ(w.Artist, c.artist) << c.name;
    EXPECT_EQ(w.Title, c.title) << c.name;
  }
  TWAVTag zero;
  zero.ReadFromFile(fx.dir.file("zero.wav"));
  EXPECT_EQ(zero.Duration, 0);

  // odd-chunk-padding: a LIST chunk of odd size before fmt and data.
  const std::string fmtData = Wav(2, 44100, 16, 4).substr(12);
  const std::string odd = Bytes().raw("RIFF").u32le(100).raw("WAVE").raw("LIST").u32le(3).raw("abc").u8(0).raw(fmtData).str();
  TWAVTag o;
  EXPECT_TRUE(o.ReadFromFile(fx.Write("odd.wav", odd)));
  EXPECT_EQ(o.SampleRate, 44100);

  TWAVTag missing;
  EXPECT_FALSE(missing.ReadFromFile(fx.dir.file("missing.wav")));
  EXPECT_EQ(missing.Title, "");
}

}  // namespace
}  // namespace qb

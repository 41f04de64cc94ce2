// TAudioInfo: dispatch, fallbacks, the flat results and text cleaning.
#include "metadata/audio/audioinfo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/utf8.h"
#include "metadata/metafile.h"
#include "tests/metadata/audio_fixtures.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using namespace test;
using namespace std::string_literals;

// Drives TAudioInfo through real files: a test assembles the bytes with the fixture builders,
// writes them into a TempDir and reads them back by ReadFromFile or by the path constructor. The
// flat accessors are then compared with what the chosen format reader, the tags or the file name
// should have supplied. Some tests read again into the same object, so they also show that results
// of an earlier read do not linger. The last two tests turn from values to limits: bytes read, and
// survival of damaged input.
std::string FlacWith(const std::vector<std::string>& items) {
  return "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 16, 441000), false) + FlacBlock(4, VorbisComment(items), true) +
         std::string(1000, 'a');
}

// The default is 8 frames because a lone valid header is not accepted as MPEG audio; the scan
// wants a run of frames.
std::string Mp3(const std::string& tag, int frames = 8) { return tag + MpegFrames(frames); }

// ok is the return value of ReadFromFile. False does not mean empty texts: artist and title may
// still come from the file name.
struct AudioExpect {
  bool ok;
  TAudioInfoFormat format;
  std::string artist, title;
};

TEST(AudioInfo, DispatchAndFallbacks) {
  TempDir dir;
  // The closing page has granule 96000, which is 2 s at 48 kHz. Without a usable last granule the
  // Opus reader reports failure, and the clip.opus row could not expect true.
  const std::string ogg = OggPage(OpusHead(2, 48000), 0, 0, false, 2) + OggPage("OpusTags" + VorbisComment({"TITLE=Op"}), 0, 1) +
                          OggPage(std::string(100, 'a'), 96000, 2, false, 4);
  struct Case {
    const char* name;
    std::string bytes;
    AudioExpect want;
  } cases[] = {
      // No reader for the extension, nothing recognised: the name only.
      {"Artist - Song.xyz", std::string(100, 'q'), {false, aifUnknow, "Artist", "Song"}},
      {"bare name.xyz", std::string(100, 'q'), {false, aifUnknow, "", "bare name"}},
      {"eleven.txt", std::string(11, 'I'), {false, aifUnknow, "", "eleven"}},
      // MPEG audio behind "ID3" in a .dat file: found by its signature.
      {"x.dat", Mp3(Id3v2(3, Id3Frame(3, "TIT2", Enc(0, "Tagged")))), {true, aifMP3, "", "Tagged"}},
      // ID3 tags without any MPEG frame: not an MP3, the name fallback.
      {"Band - Tune.mp3", Id3v2(3, Id3Frame(3, "TIT2", Enc(0, "Tagged"))) + std::string(500, '\0'),
       {false, aifUnknow, "Band", "Tune"}},
      // not-asf.wma: a WAV file named .wma is read as the WAV it is.
      {"Who - What.wma", Wav(2, 44100, 16, 16), {true, aifWAV, "Who", "What"}},
      {"noise.wma", std::string(200, 'n'), {false, aifUnknow, "", "noise"}},
      // Every Ogg file is aifOGG; a FLAC title falls back to the name.
      {"clip.opus", ogg, {true, aifOGG, "", "Op"}},
      {"untitled.flac", FlacWith({"ARTIST=A"}), {true, aifFLAC, "A", "untitled"}},
      {"wrong-ext.mp3", FlacWith({"TITLE=Flac inside"}), {true, aifFLAC, "", "Flac inside"}},
      {"pack.wv", WavPackBlock(44100, 44100, WvFlags(9, 1)), {true, aifWV, "", "pack"}},
      {"mac.ape", MacDescriptor(3990, 2, 44100, 16, 2, 1000, 10) + ApeTag({{"Artist", "M"}}), {true, aifAPE, "M", "mac"}},
  };
  for (const auto& c : cases) {
    const std::string p = dir.file(c.name);
    WriteFile(p, c.bytes);
    // A new object for each row, so a text left by one file cannot satisfy the next.
    TAudioInfo a;
    EXPECT_EQ(a.ReadFromFile(p), c.want.ok) << c.name;
    EXPECT_EQ(a.Format(), c.want.format) << c.name;
    EXPECT_EQ(a.Artist(), c.want.artist) << c.name;
    EXPECT_EQ(a.Title(), c.want.title) << c.name;
    // Holds for recognised and unrecognised rows alike; the format is reported by Format() alone.
    EXPECT_EQ(a.Codec(), "Unknown") << c.name;
    EXPECT_EQ(a.FileName(), p);
  }
}

TEST(AudioInfo, MissingFolderAndNonRegularFilesNeverThrow) {
  TempDir dir;
  TAudioInfo a;
  EXPECT_FALSE(a.ReadFromFile(dir.file("A - B.mp3")));  // missing: nothing from the name
  EXPECT_EQ(a.Title(), "");
  EXPECT_EQ(a.Format(), aifUnknow);
  EXPECT_FALSE(a.ReadFromFile(dir.path()));
  // Opening a FIFO for reading normally blocks until a writer appears, so code that opened it
  // would hang the test instead of failing it. The pipe does exist, unlike the missing file above,
  // and so its name is still split into artist and title.
  ASSERT_EQ(mkfifo(dir.file("A - Pipe.mp3").c_str(), 0600), 0);
  EXPECT_FALSE(a.ReadFromFile(dir.file("A - Pipe.mp3")));  // never opened for reading
  EXPECT_EQ(a.Artist(), "A");
  EXPECT_EQ(a.Title(), "Pipe");
  EXPECT_EQ(TAudioInfo::DetectAudioFormat(dir.file("A - Pipe.mp3")), aifUnknow);
  EXPECT_FALSE(a.ReadFromFile(""));
  TAudioInfo fresh("");
  EXPECT_EQ(fresh.Channels(), aicUnknown);
}

TEST(AudioInfo, Mp3FieldsFromBothTagsAndStream) {
  TempDir dir;
  const std::string p = dir.file("song.mp3");
  // ID3v2 wins where it has a text; ID3v1 (Windows-1252) fills the rest.
  const std::string v2 = Id3v2(3, Id3Frame(3, "TIT2", Enc(1, "\xFF\xFE" "T\0i\0"s)) + Id3Frame(3, "TCON", Enc(0, "(17)")) +
                                      Id3Frame(3, "TPOS", Enc(0, "1/2")) + Id3Frame(3, "TRCK", Enc(0, "0")));
  // The ID3v1 genre byte 0 means Blues and its track is 5, so the Rock and the empty track
  // expected below can only come from ID3v2. In the artist, F6 and 80 are Windows-1252 for
  // o-umlaut and the euro sign.
  WriteFile(p, Mp3(v2, 10) + Id3v1("v1 title", "Bj\xF6rk \x80", 5, 0, "v1 comment"));
  TAudioInfo a(p);
  EXPECT_EQ(a.Format(), aifMP3);
  EXPECT_EQ(a.Title(), "Ti");
  EXPECT_EQ(a.Artist(), "Bj\xC3\xB6rk \xE2\x82\xAC");
  EXPECT_EQ(a.Album(), "Album");
  EXPECT_EQ(a.Year(), "1999");
  EXPECT_EQ(a.Genre(), "Rock");
  EXPECT_EQ(a.Track(), "");  // "0" becomes empty; the v2 frame still wins over v1
  EXPECT_EQ(a.TrackNumber(), "");
  EXPECT_EQ(a.DiscNumber(), "1/2");
  EXPECT_EQ(a.Comment(), "v1 comment");
  EXPECT_EQ(a.SampleRate(), 44100);
  EXPECT_EQ(a.BitRate(), 128);
  EXPECT_EQ(a.Channels(), aicStereo);
  // Bytes from the first frame to the end of the file: the ID3v2 size is taken off, the 128 bytes
  // of ID3v1 are counted. At 128000 bit/s that trailer adds 0.008 s.
  const double size = double(Mp3(v2, 10).size() + 128 - v2.size());
  EXPECT_DOUBLE_EQ(a.DurationExact(), size * 8 / 128000);

  // ID3v1.1 track when ID3v2 has none; no track at all gives empty.
  WriteFile(p, Mp3("", 10) + Id3v1("t", "a", 7, 255));
  a.ReadFromFile(p);
  EXPECT_EQ(a.Track(), "7");
  EXPECT_EQ(a.Genre(), "");
  WriteFile(p, Mp3("", 10));
  // The previous read left the title "t" in this object, so the empty title below also proves that
  // a read clears old texts.
  a.ReadFromFile(p);
  EXPECT_EQ(a.Track(), "");
  EXPECT_EQ(a.Title(), "");  // no name fallback for a title in MP3
}

// Each file is about 1,764,000 bytes for 441000 samples at 44100 Hz, which is 10 s: 1,764,000 * 8
// / 10 = 1,411,200 bit/s, so 1411. Dividing by 1024 would give 1378.
TEST(AudioInfo, BitRatesInKilobitsOf1000) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::int32_t kbit;
  } cases[] = {
      {"cd.wav", Wav(2, 44100, 16, 1764000), 1411},
      {"cd.wv", WavPackBlock(441000, 441000, WvFlags(9, 1), 1764000), 1411},
      {"cd.ape", MacDescriptor(3990, 2, 44100, 16, 1, 441000, 441000) + std::string(1764000 - 200, 'a'), 1411},
  };
  for (const auto& c : cases) {
    const std::string p = dir.file(c.name);
    WriteFile(p, c.bytes);
    TAudioInfo a(p);
    EXPECT_EQ(a.BitRate(), c.kbit) << c.name;
    EXPECT_EQ(a.SampleRate(), 44100) << c.name;
  }
  // Reuses the cd.wav written by the loop above, so it has to come after it.
  TAudioInfo w(dir.file("cd.wav"));
  EXPECT_EQ(w.Duration(), 10);
  EXPECT_EQ(w.Channels(), aicStereo);
}

TEST(AudioInfo, CleanTexts) {
  TempDir dir;
  const std::string p = dir.file("c.flac");
  struct Case {
    std::string value;
    // Governs line breaks only. Tabs become spaces and runs of spaces shrink to one even when it
    // is false.
    bool removeBreaks;
    std::string want;
  } cases[] = {
      {"one\r\ntwo", true, "one two"},
      {"one\r\ntwo", false, "one\r\ntwo"},
      {"Rock   Pop", false, "Rock Pop"},
      {"a  b c", false, "a b c"},
      {"tab\there", false, "tab here"},
      {"single space", false, "single space"},
  };
  for (const auto& c : cases) {
    WriteFile(p, FlacWith({"GENRE=" + c.value}));
    TAudioInfo a;
    // Must be set before the read, as the texts are cleaned then; the path constructor would read
    // too early.
    a.RemoveLineBreaks = c.removeBreaks;
    a.ReadFromFile(p);
    EXPECT_EQ(a.Genre(), c.want) << c.value;
  }
  // Invalid bytes are repaired.
  WriteFile(p, FlacWith({"TITLE=bad\xFFtext"}));
  TAudioInfo bad(p);
  // The stray byte FF is taken as the single-byte character U+00FF, which is C3 BF in UTF-8.
  EXPECT_EQ(bad.Title(), "bad\xC3\xBFtext");
}

TEST(AudioInfo, SmallFormatters) {
  // With true, the part before the slash is kept with its leading zero, and a non-digit prefix is
  // dropped, as in "A-7". With false the text passes unchanged.
  EXPECT_EQ(TrackToTrackNumber("03/12", true), "03");
  EXPECT_EQ(TrackToTrackNumber("A-7", true), "7");
  EXPECT_EQ(TrackToTrackNumber("", true), "");
  EXPECT_EQ(TrackToTrackNumber("x", false), "x");
  EXPECT_EQ(BitRateToStr(128, true), "128 kb/s");
  EXPECT_EQ(BitRateToStr(128, false), "128");
  EXPECT_EQ(SampleRateToStr(44100, false), "44100");
  EXPECT_EQ(SampleRateToStr(44100, true), "44100 Hz");
  EXPECT_EQ(AudioChannelsToStr(aicMono), "Mono");
  EXPECT_EQ(AudioChannelsToStr(aicStereo), "Stereo");
  EXPECT_EQ(AudioChannelsToStr(aicMultiChannel), "MultiChannel");
  EXPECT_EQ(AudioChannelsToStr(aicUnknown), "Unknown");
}

// picture-1mb.mp3: the picture frame is passed over, never loaded; the
// audio scan reads only the start of the frames.
TEST(AudioInfo, ByteBudgetWithLargePicture) {
  TempDir dir;
  const std::string p = dir.file("picture.mp3");
  // The s suffix keeps the embedded NULs; a plain literal would end at the first one and lose the
  // picture type and the empty description.
  const std::string apic = Enc(0, "image/jpeg\0\x03\0"s) + std::string(1 << 20, 'J');
  const std::string tag = Id3v2(3, Id3Frame(3, "TIT2", Enc(0, "Pic")) + Id3Frame(3, "APIC", apic));
  WriteFile(p, tag + MpegFrames(2000) + Id3v1("t", "a", 1, 1));
  // The counter is a running total, so only the difference around the constructor is meaningful.
  const std::uint64_t before = TMetaFile::ThreadBytesRead();
  TAudioInfo a(p);
  const std::uint64_t used = TMetaFile::ThreadBytesRead() - before;
  EXPECT_EQ(a.Title(), "Pic");
  EXPECT_EQ(a.Format(), aifMP3);
  EXPECT_LE(used, tag.size() + 64 * 1024);
  // The picture alone is 1,048,576 bytes, sixteen times this limit, so loading it cannot go
  // unnoticed.
  EXPECT_LT(used, 64u * 1024) << "the picture's bytes were read";
}

// Every fixture cut short at many lengths and with bytes flipped: the
// facade returns without crashing (the sanitizers watch) and its texts are
// valid UTF-8.
TEST(AudioInfo, CutAndFlippedFixturesStaySafe) {
  TempDir dir;
  const std::string oggV = OggPage(VorbisId(2, 44100, 128000), 0, 0, false, 2) +
                           OggPage("\x03vorbis" + VorbisComment({"TITLE=T", "ARTIST=A"}), 0, 1) +
                           OggPage(std::string(300, 'a'), 44100, 2, false, 4);
  // Literals such as "\xFF\xFE" "a\0" are split on purpose: a is a hex digit, and joined up it
  // would become part of the escape.
  const std::vector<std::pair<std::string, std::string>> fixtures = {
      {"f.mp3", Mp3(Id3v2(4, Id3Frame(4, "TIT2", Enc(1, "\xFF\xFE" "a\0"s)) + Id3Frame(4, "COMM", Enc(0, "eng\0c"s))), 4) +
                    Id3v1("t", "a", 1, 1)},
      {"f.flac", FlacWith({"TITLE=T", "ARTIST=A"})},
      {"f.ogg", oggV},
      {"f.wma", Asf({AsfFileProps(128000), AsfStreamProps(2, 44100, 16000), AsfContentDesc("T", "A", "C"),
                     AsfExtContent({{"WM/AlbumTitle", "Al"}})}, 600)},
      {"f.wv", WavPackBlock(44100, 22050, WvFlags(9, 1)) + WavPackBlock(44100, 22050, WvFlags(9, 1)) +
                   ApeTag({{"Title", "T"}, {"Cover", std::string(100, 'b'), 1}})},
      {"f.ape", MacDescriptor(3990, 2, 44100, 16, 2, 1000, 10) + ApeTag({{"Title", "T"}}, 1000)},
      {"f.wav", Wav(2, 44100, 16, 64, false, 64)},
  };
  for (const auto& [name, bytes] : fixtures) {
    const std::string p = dir.file(name);
    // Lengths 0 to 200 are tried one by one, where headers are densest, then 237, 274 and so on.
    // Cut 0 is an empty file.
    for (std::size_t cut = 0; cut <= bytes.size(); cut += cut < 200 ? 1 : 37) {
      WriteFile(p, bytes.substr(0, cut));
      TAudioInfo a(p);
      // Taking these addresses needs accessors that return references; the pointers are valid only
      // while a lives.
      for (const std::string* s : {&a.Artist(), &a.Title(), &a.Album(), &a.Comment()})
        ASSERT_TRUE(utf8::IsValid(*s)) << name << " cut " << cut;
    }
    for (std::size_t i = 0; i < bytes.size(); i += (i < 300 ? 1 : 13)) {
      // In the top byte of a 32-bit size, FF gives a huge or negative number and 7F one near the
      // signed maximum; 00 shrinks sizes and breaks signatures.
      for (unsigned char v : {0x00, 0xFF, 0x7F}) {
        // Start from the intact bytes each time, so a failure points to one offset.
        std::string mutated = bytes;
        mutated[i] = char(v);
        WriteFile(p, mutated);
        TAudioInfo a(p);
        ASSERT_TRUE(utf8::IsValid(a.Title())) << name << " byte " << i;
      }
    }
  }
}

}  // namespace
}  // namespace qb

#include "metadata/image/imageinfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>
#include <utility>

#include "metadata/metafile.h"
#include "tests/metadata/image_fixtures.h"
#include "tests/support/bytes.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::Bytes;
using test::Png;

std::string Jpeg(int w, int h, int units, int density, std::size_t totalSize, int components = 3) {
  Bytes b;
  b.u8(0xFF).u8(0xD8);
  b.u8(0xFF).u8(0xE0).u16be(16).raw(std::string("JFIF\0", 5)).u8(1).u8(1).u8(units).u16be(density).u16be(density);
  b.u8(0).u8(0);
  b.u8(0xFF).u8(0xDB).u16be(4).u8(0).u8(0);  // a table segment to jump over
  b.u8(0xFF).u8(0xC0).u16be(8 + 3 * components).u8(8).u16be(h).u16be(w).u8(components);
  for (int i = 0; i < components; ++i) b.u8(i + 1).u8(0x11).u8(0);
  b.padTo(totalSize - 2).u8(0xFF).u8(0xD9);
  return b.str();
}

std::string Gif(const char* version, int frames, bool globalTable, int leftEdge = 0) {
  Bytes b;
  b.raw(version).u16le(10).u16le(20).u8(globalTable ? 0x81 : 0x01).u8(0).u8(0);
  if (globalTable) b.zeros(12);
  for (int i = 0; i < frames; ++i) {
    b.u8(0x21).u8(0xF9).u8(4).u8(0).u16le(10).u8(0).u8(0);  // graphic control
    b.u8(0x2C).u16le(leftEdge).u16le(0).u16le(10).u16le(20).u8(0);
    b.u8(2).u8(2).u8(0x4C).u8(0x01).u8(0);  // tiny LZW data
  }
  b.u8(0x3B);
  return b.str();
}

// A TIFF with one directory holding width, height and two 8-bit samples in
// the entry itself, followed by `extraDirs` empty directories.
std::string Tiff(bool bigEndian, int extraDirs, bool loop = false) {
  Bytes b;
  auto u16 = [&](unsigned v) -> Bytes& { return bigEndian ? b.u16be(v) : b.u16le(v); };
  auto u32 = [&](std::uint32_t v) -> Bytes& { return bigEndian ? b.u32be(v) : b.u32le(v); };
  b.raw(bigEndian ? "MM" : "II");
  u16(42);
  u32(8);
  u16(4);
  u16(256), u16(4), u32(1), u32(300);
  u16(257), u16(3), u32(1), u16(200), u16(0);
  u16(258), u16(3), u32(2), u16(8), u16(8);
  u16(296), u16(3), u32(1), u16(2), u16(0);
  const std::uint32_t firstNext = 8 + 2 + 4 * 12 + 4;
  u32(extraDirs > 0 ? firstNext : (loop ? 8 : 0));
  for (int i = 0; i < extraDirs; ++i) {
    const std::uint32_t here = std::uint32_t(b.size());
    u16(0);
    u32(i + 1 < extraDirs ? here + 6 : (loop ? 8 : 0));
  }
  return b.str();
}

std::string Ico(std::initializer_list<int> widths, bool cursor = false) {
  Bytes b;
  b.u16le(0).u16le(cursor ? 2 : 1).u16le(std::uint16_t(widths.size()));
  std::uint32_t offset = 6 + 16 * std::uint32_t(widths.size());
  for (int w : widths) {
    b.u8(w == 256 ? 0 : w).u8(w == 256 ? 0 : w).u8(0).u8(0).u16le(1).u16le(32).u32le(40).u32le(offset);
    offset += 40;
  }
  for (int w : widths) b.u32le(40).u32le(w).u32le(2 * w).u16le(1).u16le(32).zeros(24);
  return b.str();
}

std::string Psd(int channels, int depth, std::uint32_t w, std::uint32_t h) {
  return Bytes().raw("8BPS").u16be(1).zeros(6).u16be(channels).u32be(h).u32be(w).u16be(depth).u16be(3).zeros(16).str();
}

std::string WebpLossless1x1() {
  Bytes b;
  b.raw("RIFF").u32le(26).raw("WEBP").raw("VP8L").u32le(10).u8(0x2F).u32le(0).zeros(8);
  return b.padTo(34).str();
}

// A PNG with an animation control chunk before its image data.
std::string Apng(std::uint32_t frames) {
  Bytes b;
  b.raw("\x89PNG\r\n\x1a\n").u32be(13).raw("IHDR").u32be(4).u32be(3).u8(8).u8(2).u8(0).u8(0).u8(0).u32be(0);
  b.u32be(8).raw("acTL").u32be(frames).u32be(0).u32be(0);
  b.u32be(0).raw("IDAT").u32be(0).u32be(0).raw("IEND").u32be(0);
  return b.str();
}

// An extended WebP (VP8X) of 8 x 6 with the given flags and ANMF frames.
std::string WebpExtended(std::uint8_t flags, int frames) {
  Bytes body;
  body.raw("WEBP").raw("VP8X").u32le(10).u8(flags).zeros(3).u8(7).u8(0).u8(0).u8(5).u8(0).u8(0);
  if (frames > 0) body.raw("ANIM").u32le(6).zeros(6);
  for (int i = 0; i < frames; ++i) body.raw("ANMF").u32le(16).zeros(16);
  if (frames == 0) body.raw("EXIF").u32le(0);
  return Bytes().raw("RIFF").u32le(std::uint32_t(body.str().size())).raw(body.str()).str();
}

// A TIFF whose BitsPerSample array claims more than 64 KiB: the read stops
// at the cap and the sum at the bytes actually read (32768 values of 1).
std::string TiffHugeSampleArray() {
  Bytes b;
  b.raw("II").u16le(42).u32le(8).u16le(3);
  b.u16le(256).u16le(3).u32le(1).u16le(10).u16le(0);
  b.u16le(257).u16le(3).u32le(1).u16le(10).u16le(0);
  b.u16le(258).u16le(3).u32le(0x00100000u).u32le(50);
  b.u32le(0);
  for (int i = 0; i < 40000; ++i) b.u16le(1);
  return b.str();
}

struct ImageExpect {
  TImageInfoFormat format;
  bool ok;
  int width, height, depth, count;
  int quality = -1;  // -1: not checked
};

struct ImageCase {
  const char* name;   // file name, extension included
  std::function<std::string()> make;
  ImageExpect want;
};

class ImageInfoCases : public ::testing::Test {
 protected:
  test::TempDir dir;
  void Check(const ImageCase& c) {
    SCOPED_TRACE(c.name);
    test::WriteFile(dir.file(c.name), c.make());
    TImageInfo info;
    EXPECT_EQ(info.ReadFromFile(dir.file(c.name)), c.want.ok);
    EXPECT_EQ(info.Format(), c.want.format);
    EXPECT_EQ(info.Width, c.want.width);
    EXPECT_EQ(info.Height, c.want.height);
    EXPECT_EQ(info.ColorDepth, c.want.depth);
    EXPECT_EQ(info.ImageCount, c.want.count);
    if (c.want.quality >= 0) {
      EXPECT_EQ(info.Quality, c.want.quality);
    }
  }
};

TEST_F(ImageInfoCases, EveryFamilyByExtensionAndBySignature) {
  const ImageCase cases[] = {
      {"png-named.jpg", [] { return Png(4, 3); }, {iifPNG, true, 4, 3, 24, 1, 0}},
      {"photo.png", [] { return Png(70000, 10, 8, 6); }, {iifPNG, true, 70000, 10, 32, 1, 0}},
      {"grey16.png", [] { return Png(5, 5, 16, 0); }, {iifPNG, true, 5, 5, 16, 1}},
      {"q.jpg", [] { return Jpeg(640, 480, 1, 300, 52224); }, {iifJPG, true, 640, 480, 24, 1, 29}},
      {"jpeg-named.dat", [] { return Jpeg(8, 8, 0, 1, 600, 1); }, {iifJPG, true, 8, 8, 8, 1}},
      {"a.bmp",
       [] { return Bytes().raw("BM").zeros(16).u32le(100).u32le(std::uint32_t(-50)).u16le(1).u16le(24).padTo(60).str(); },
       {iifBMP, true, 100, 50, 24, 1, 100}},
      {"gif87.gif", [] { return Gif("GIF87a", 1, true); }, {iifGIF, true, 10, 20, 2, 1, 100}},
      {"anim.gif", [] { return Gif("GIF89a", 12, false); }, {iifGIF, true, 10, 20, 2, 12}},
      {"shifted.gif", [] { return Gif("GIF89a", 3, false, 5); }, {iifGIF, true, 10, 20, 2, 3}},
      {"be.tif", [] { return Tiff(true, 0); }, {iifTIFF, true, 300, 200, 16, 1, 0}},
      {"three.tiff", [] { return Tiff(false, 2); }, {iifTIFF, true, 300, 200, 16, 3}},
      {"png-inside.ico", [] { return Png(16, 16); }, {iifPNG, true, 16, 16, 24, 1}},
      {"three.ico", [] { return Ico({16, 48, 32}); }, {iifICO, true, 48, 48, 32, 3, 100}},
      {"big.cur", [] { return Ico({256}, true); }, {iifCUR, true, 256, 256, 32, 1}},
      {"photoshop.dat", [] { return Psd(3, 8, 30, 20); }, {iifPSD, true, 30, 20, 24, 1, 0}},
      {"deep.psd", [] { return Psd(4, 16, 30, 20); }, {iifPSD, true, 30, 20, 64, 1}},
      {"lossless.webp", WebpLossless1x1, {iifWEBP, true, 1, 1, 24, 1, 100}},
      // Animation frames and alpha, as identify and exiftool count them.
      {"apng-three-frames.png", [] { return Apng(3); }, {iifPNG, true, 4, 3, 24, 3}},
      {"webp-lossless-alpha.webp",
       [] {
         std::string s = WebpLossless1x1();
         s[24] = char(0x10);  // the alpha hint, bit 28 of the size word
         return s;
       },
       {iifWEBP, true, 1, 1, 32, 1, 100}},
      {"webp-animated-alpha.webp", [] { return WebpExtended(0x12, 3); }, {iifWEBP, true, 8, 6, 32, 3, 100}},
      {"webp-extended-opaque.webp", [] { return WebpExtended(0x00, 0); }, {iifWEBP, true, 8, 6, 24, 1, 100}},
      {"tiny.xyz", [] { return std::string("12345678901"); }, {iifUnknow, false, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) Check(c);
}

// GIFs written by ImageMagick (tests/data/metadata/gif/make.sh), each
// holding bytes 2C 00 00 where they are no image separator, image
// separators at another left edge, or colour tables of block bytes; the
// counts are those identify reports.
TEST(ImageInfo, GifImageCountAsIdentifyCountsIt) {
  const struct {
    const char* name;
    int width, height, count;
  } cases[] = {
      {"optimized4.gif", 24, 16, 4},   // -layers Optimize: frames cut to their changes
      {"offset3.gif", 30, 20, 4},      // a canvas and three frames at left edge 5
      {"comment-sep.gif", 10, 10, 1},  // a comment holding ",\0\0,\0"
      {"local-tables4.gif", 8, 8, 4},  // local colour tables of 2, 4, 8 and 16 colours
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TImageInfo info(std::string(QB_TEST_DATA_DIR) + "/metadata/gif/" + c.name);
    EXPECT_EQ(info.Format(), iifGIF);
    EXPECT_EQ(info.Width, c.width);
    EXPECT_EQ(info.Height, c.height);
    EXPECT_EQ(info.ImageCount, c.count);
  }
}

// A GIF cut inside its second image counts the images begun; a stray byte
// between blocks is passed over.
TEST(ImageInfo, GifCutShortOrWithStrayBytes) {
  test::TempDir dir;
  const std::string two = Gif("GIF89a", 2, true);
  test::WriteFile(dir.file("cut.gif"), two.substr(0, two.size() - 4));
  EXPECT_EQ(TImageInfo(dir.file("cut.gif")).ImageCount, 2);
  std::string stray = two;
  stray.insert(stray.size() - 1, std::string("\0\x01", 2));
  test::WriteFile(dir.file("stray.gif"), stray);
  EXPECT_EQ(TImageInfo(dir.file("stray.gif")).ImageCount, 2);
}

TEST_F(ImageInfoCases, NetpbmHeaders) {
  const ImageCase cases[] = {
      {"p6.ppm", [] { return std::string("P6\n# made by hand\n640 480\n65535\n") + std::string(16, '\xff'); },
       {iifPPM, true, 640, 480, 48, 1, 100}},  // 16 bits per sample, three samples
      {"p6-8bit.pnm", [] { return std::string("P6 3 2 255\n") + std::string(18, '\x01'); }, {iifPPM, true, 3, 2, 24, 1}},
      {"p5.pgm", [] { return std::string("P5\n4\t4\r\n1023\n") + std::string(32, '\x01'); }, {iifPGM, true, 4, 4, 16, 1}},
      {"p1.pbm", [] { return std::string("P1\n2 2\n0 1 1 0\n"); }, {iifPBM, true, 2, 2, 1, 1}},
      {"rgb.pam",
       [] { return std::string("P7\nWIDTH 227\nHEIGHT 149\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n") + std::string(8, '\0'); },
       {iifPAM, true, 227, 149, 24, 1}},
      {"rgba16.pam",
       [] { return std::string("P7\nWIDTH 2\nHEIGHT 2\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n"); },
       {iifPAM, true, 2, 2, 64, 1}},
      {"colour.pfm", [] { return std::string("PF\n2 2\n-1.0\n") + std::string(48, '\0'); }, {iifPFM, true, 2, 2, 96, 1}},
      {"grey.pfm", [] { return std::string("Pf\n2 2\n-1.0\n") + std::string(16, '\0'); }, {iifPFM, true, 2, 2, 32, 1}},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(ImageInfoCases, HostileHeadersStayBounded) {
  const ImageCase cases[] = {
      // A looping directory chain is refused instead of counted forever.
      {"loop.tif", [] { return Tiff(false, 0, true); }, {iifUnknow, false, 300, 200, 16, 100001}},
      // INT32_MIN height has no positive twin: clamped, not overflowed.
      {"minheight.bmp",
       [] { return Bytes().raw("BM").zeros(16).u32le(1).u32le(0x80000000u).u16le(1).u16le(8).padTo(60).str(); },
       {iifBMP, true, 1, INT32_MAX, 8, 1}},
      {"empty-dir.ico", [] { return Bytes().u16le(0).u16le(1).u16le(0).zeros(16).str(); }, {iifUnknow, false, 0, 0, 0, 0}},
      {"offset-past-end.ico",
       [] { return Bytes().u16le(0).u16le(1).u16le(1).u8(16).u8(16).zeros(6).u32le(40).u32le(100000).str(); },
       {iifUnknow, false, 0, 0, 0, 0}},
      {"short.bmp", [] { return std::string("BM12345678901234"); }, {iifUnknow, false, 0, 0, 0, 0}},
      {"no-frame.jpg", [] { return Bytes().u8(0xFF).u8(0xD8).u8(0xFF).u8(0xE1).u16be(1).padTo(40).str(); },
       {iifUnknow, false, 0, 0, 0, 0}},
      // The sample array is summed only as far as its bytes reach.
      {"tiff-bitspersample-overread.tif", TiffHugeSampleArray, {iifTIFF, true, 10, 10, 32768, 1}},
      // 65535 channels of 65535 bits: no overflow, and no depth the format allows.
      {"psd-depth-overflow.psd", [] { return Psd(65535, 65535, 30, 20); }, {iifPSD, true, 30, 20, 0, 1}},
      {"psd-depth-odd-bits.psd", [] { return Psd(3, 12, 30, 20); }, {iifPSD, true, 30, 20, 0, 1}},
  };
  for (const auto& c : cases) Check(c);
}

TEST(ImageInfo, TiffSampleArrayWithHugeCountReadsOnlyWhatTheCapAllows) {
  test::TempDir dir;
  Bytes b;
  b.raw("II").u16le(42).u32le(8).u16le(3);
  b.u16le(256).u16le(3).u32le(1).u16le(10).u16le(0);
  b.u16le(257).u16le(3).u32le(1).u16le(10).u16le(0);
  b.u16le(258).u16le(3).u32le(0xFFFFFFFFu).u32le(50);
  b.u32le(0);
  b.u16le(8).u16le(8).u16le(8);
  test::WriteFile(dir.file("huge.tif"), b);
  TImageInfo info(dir.file("huge.tif"));
  EXPECT_EQ(info.Format(), iifTIFF);
  EXPECT_EQ(info.ColorDepth, 24);
}

TEST(ImageInfo, ResolutionFromJfifAndTiffAndKeptWhenTheFrameIsMissing) {
  test::TempDir dir;
  test::WriteFile(dir.file("dpi.jpg"), Jpeg(10, 10, 1, 300, 400));
  TImageInfo jpg(dir.file("dpi.jpg"));
  EXPECT_EQ(jpg.ResolutionX, 300);
  EXPECT_EQ(jpg.ResolutionY, 300);
  EXPECT_EQ(jpg.ResolutionUnit, 1);

  std::string cut = Jpeg(10, 10, 2, 118, 400).substr(0, 22);  // ends inside a table segment
  cut += std::string(20, '\0');
  test::WriteFile(dir.file("cut.jpg"), cut);
  TImageInfo partial(dir.file("cut.jpg"));
  EXPECT_EQ(partial.Format(), iifUnknow);
  EXPECT_EQ(partial.ResolutionX, 118);
  EXPECT_EQ(partial.ResolutionUnit, 2);

  test::WriteFile(dir.file("r.tif"), Tiff(true, 0));
  TImageInfo tif(dir.file("r.tif"));
  EXPECT_EQ(tif.ResolutionUnit, 1);
}

TEST(ImageInfo, AspectRatioLargerSideFirst) {
  test::TempDir dir;
  test::WriteFile(dir.file("portrait.png"), Png(1080, 1920));
  TImageInfo info(dir.file("portrait.png"));
  EXPECT_NEAR(info.AspectRatioFactor, 1.7778, 1e-4);
  EXPECT_EQ(info.AspectRatioStr, "16:9");
}

TEST(ImageInfo, MissingFileLeavesEverythingResetAndTagAlone) {
  TImageInfo info;
  info.Tag = 7;
  EXPECT_FALSE(info.ReadFromFile("/nonexistent/x.png"));
  EXPECT_EQ(info.FileName, "");
  EXPECT_EQ(info.Format(), iifUnknow);
  EXPECT_EQ(info.Tag, 7);
  EXPECT_EQ(TImageInfo::DetectImageFormat("/nonexistent/x.png"), iifUnknow);
}

TEST(ImageInfo, JpegReadStopsNearTheFrameHeader) {
  test::TempDir dir;
  test::WriteFile(dir.file("big.jpg"), Jpeg(100, 100, 1, 72, 4 << 20));
  const auto before = TMetaFile::ThreadBytesRead();
  TImageInfo info(dir.file("big.jpg"));
  EXPECT_EQ(info.Width, 100);
  // The frame header ends within the first 60 bytes; the budget is 1 KiB beyond.
  EXPECT_LE(TMetaFile::ThreadBytesRead() - before, 60u + 1024u);
}

// Every fixture cut short at many lengths and with single bytes changed,
// read from memory (the same reads as from a file): the readers return
// without crashing, reading out of bounds or overflowing (the sanitizers
// watch). Untouched, the memory read gives what the file read gives.
TEST(ImageInfo, CutAndFlippedFixturesStaySafe) {
  test::TempDir dir;
  const std::pair<const char*, std::string> fixtures[] = {
      {"f.png", Png(4, 3)},
      {"f.png", Apng(3)},
      {"f.jpg", Jpeg(640, 480, 1, 300, 400)},
      {"f.gif", Gif("GIF89a", 3, true)},
      {"f.tif", Tiff(false, 2)},
      {"f.tif", Tiff(true, 0)},
      {"f.tif", TiffHugeSampleArray().substr(0, 200)},
      {"f.ico", Ico({16, 48, 32})},
      {"f.psd", Psd(3, 8, 30, 20)},
      {"f.webp", WebpLossless1x1()},
      {"f.webp", WebpExtended(0x12, 3)},
      {"f.pam", "P7\nWIDTH 227\nHEIGHT 149\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n"},
      {"f.bmp", Bytes().raw("BM").zeros(16).u32le(100).u32le(50).u16le(1).u16le(24).padTo(60).str()},
  };
  for (const auto& [name, bytes] : fixtures) {
    test::WriteFile(dir.file(name), bytes);
    TImageInfo fromFile(dir.file(name)), fromMemory;
    fromMemory.ReadFromMemory(bytes.data(), bytes.size(), dir.file(name));
    EXPECT_EQ(std::tie(fromMemory.Width, fromMemory.Height, fromMemory.ColorDepth, fromMemory.ImageCount),
              std::tie(fromFile.Width, fromFile.Height, fromFile.ColorDepth, fromFile.ImageCount)) << name;
    EXPECT_EQ(fromMemory.Format(), fromFile.Format()) << name;
    for (std::size_t cut = 0; cut <= bytes.size(); cut += cut < 200 ? 1 : 37) {
      TImageInfo i;
      i.ReadFromMemory(bytes.data(), cut, name);
    }
    for (std::size_t at = 0; at < bytes.size(); at += at < 300 ? 1 : 13) {
      for (unsigned char v : {0x00, 0xFF, 0x7F}) {
        std::string mutated = bytes;
        mutated[at] = char(v);
        TImageInfo i;
        i.ReadFromMemory(mutated.data(), mutated.size(), name);
      }
    }
  }
}

}  // namespace
}  // namespace qb

/*
 * Builds small AVI, FLV, MP4 and Matroska files byte by byte and checks what TVideoInfo reads from
 * them. The Matroska builders nest through El, which puts an id and a length before a body; the
 * MP4 boxes come from the fixtures header. CheckCases writes a table of such files to a temporary
 * folder, reads each with a fresh reader and compares the result with its Want. Other tests drive
 * the reader directly, to measure the bytes it reads through TMetaFile's per-thread counter or to
 * feed it damaged copies from memory. ReadFramesPerSecondMKV is set before the read, because it
 * decides whether Matroska blocks are counted.
 */
#include "metadata/video/videoinfo.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include <cmath>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "metadata/metafile.h"
#include "tests/metadata/video_fixtures.h"
#include "tests/support/bytes.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::Box;
using test::Bytes;
using test::Ftyp;
using test::Mp4;
using test::Mvhd;
using test::Trak;

// ---- AVI and FLV -----------------------------------------------------------

std::string Avi(std::int32_t usPerFrame, std::uint32_t frames, std::uint32_t w, std::uint32_t h,
                std::size_t total = 80) {
  // The headers take 72 bytes, with the width at offset 64 and the height at 68, so total must be
  // at least that; the default of 80 leaves a little padding. A larger total changes only the file
  // size, which the bitrate test uses.
  Bytes b;
  b.raw("RIFF").u32le(std::uint32_t(total - 8)).raw("AVI ").raw("LIST").u32le(0).raw("hdrl").raw("avih").u32le(56);
  b.u32le(std::uint32_t(usPerFrame)).u32le(0).u32le(0).u32le(0).u32le(frames).u32le(0).u32le(1).u32le(0);
  b.u32le(w).u32le(h);
  return b.padTo(total).str();
}

// Writes one script tag whose metadata array holds four numbers. Each entry is a 16-bit name
// length, the name, type byte 0 for a number and a big-endian double; an empty name followed by 9
// closes the array. The body is built first because the tag header needs its size.
std::string Flv(int version, int flags, double duration, double w, double h, double fps) {
  Bytes meta;
  meta.u8(2).u16be(10).raw("onMetaData").u8(8).u32be(4);
  meta.u16be(8).raw("duration").u8(0).f64be(duration);
  meta.u16be(5).raw("width").u8(0).f64be(w);
  meta.u16be(6).raw("height").u8(0).f64be(h);
  meta.u16be(9).raw("framerate").u8(0).f64be(fps);
  meta.u16be(0).u8(9);
  Bytes b;
  b.raw("FLV").u8(version).u8(flags).u32be(9).u32be(0);
  b.u8(18).u24be(std::uint32_t(meta.size())).u24be(0).u8(0).u24be(0).raw(meta.str()).u32be(0);
  return b.padTo(b.size() + 100).str();
}

// ---- Matroska elements ---------------------------------------------------------

std::string Id(std::uint32_t id) {
  // Leading zero bytes must be left out, since a Matroska id starts with its length marker: 0xAE
  // takes one byte, 0x4489 two, 0x2AD7B1 three and 0x1A45DFA3 four.
  Bytes b;
  if (id > 0xFFFFFF) b.u8(id >> 24);
  if (id > 0xFFFF) b.u8(id >> 16);
  if (id > 0xFF) b.u8(id >> 8);
  return b.u8(id).str();
}
// Every size as 8 bytes (marker 0x01 + 7 value bytes), as muxers often write.
std::string Size(std::uint64_t n) {
  Bytes b;
  b.u8(0x01);
  // The highest of the seven value bytes goes first: a body of 300 bytes gives 01 00 00 00 00 00
  // 01 2C.
  for (int i = 6; i >= 0; --i) b.u8(std::uint8_t(n >> (8 * i)));
  return b.str();
}
std::string El(std::uint32_t id, const std::string& body) { return Id(id) + Size(body.size()) + body; }
// The value takes eight bytes whatever its size, so an element's length does not depend on its
// number; the SeekHead test builds on this.
std::string UInt(std::uint32_t id, std::uint64_t v) { return El(id, Bytes().u64be(v).str()); }

std::string Ebml() { return El(0x1A45DFA3, El(0x4282, "webm")); }
// The duration counts ticks of scale nanoseconds. Scale 0 leaves the scale element out, so the
// reader has to fall back on the format's default of 1000000, one millisecond. With single the
// duration is a 4-byte float instead of an 8-byte one.
std::string Info(double duration, std::uint64_t scale, bool single = false) {
  std::string body;
  if (scale) body += UInt(0x2AD7B1, scale);
  body += single ? El(0x4489, Bytes().f32be(float(duration)).str()) : El(0x4489, Bytes().f64be(duration).str());
  return El(0x1549A966, body);
}
// Track type 1 marks video and type 2, in AudioTrack, audio; the pixel size sits in a nested video
// element that an audio track does not have.
std::string VideoTrack(int w, int h) {
  return El(0xAE, UInt(0xD7, 1) + UInt(0x83, 1) + El(0xE0, UInt(0xB0, std::uint64_t(w)) + UInt(0xBA, std::uint64_t(h))));
}
std::string AudioTrack() { return El(0xAE, UInt(0xD7, 2) + UInt(0x83, 2) + El(0xE1, UInt(0xB5, 48000))); }
// A cluster holds its timecode and then the given number of four-byte simple blocks; their number
// is what the frame rate test relies on.
std::string Cluster(int blocks) {
  std::string body = UInt(0xE7, 0);
  for (int i = 0; i < blocks; ++i) body += El(0xA3, std::string(4, '\x80'));
  return El(0x1F43B675, body);
}
std::string Segment(const std::string& body) { return Ebml() + El(0x18538067, body); }

// ok is only the return value of the read. It can be false while the format and the size are
// filled in, as zero-duration.mp4 expects, and true with a size of 0 by 0. A duration or rate of 0
// stands for no value.
struct Want {
  TVideoInfoFormat format;
  bool ok;
  int width, height;
  double duration;  // DurationExact
  double fps;
};

struct VideoCase {
  const char* name;
  std::function<std::string()> make;
  Want want;
};

void CheckCases(std::initializer_list<VideoCase> cases, bool mkvFps = false) {
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(dir.file(c.name), c.make());
    TVideoInfo info;
    info.ReadFramesPerSecondMKV = mkvFps;
    EXPECT_EQ(info.ReadFromFile(dir.file(c.name)), c.want.ok);
    EXPECT_EQ(info.Format(), c.want.format);
    EXPECT_EQ(info.Width(), c.want.width);
    EXPECT_EQ(info.Height(), c.want.height);
    EXPECT_NEAR(info.DurationExact(), c.want.duration, 1e-9);
    EXPECT_NEAR(info.FramesPerSecond(), c.want.fps, 1e-6);
  }
}

// 1500 frames of 40000 microseconds make 60 s at 25 fps, while a frame time of 0 gives neither
// value and the read still succeeds. In FLV, flags 5 and 1 have the video bit and 2 has neither
// the audio nor the video bit, so it is refused. NaN numbers become 0 and a width of 1e300 stops
// at INT32_MAX.
TEST(VideoInfo, AviAndFlv) {
  CheckCases({
      {"a.avi", [] { return Avi(40000, 1500, 640, 480); }, {vifAVI, true, 640, 480, 60, 25}},
      {"zero.avi", [] { return Avi(0, 1500, 320, 240); }, {vifAVI, true, 320, 240, 0, 0}},
      {"meta.flv", [] { return Flv(1, 5, 12.5, 640, 360, 29.97); }, {vifFLV, true, 640, 360, 12.5, 29.97}},
      {"v2.flv", [] { return Flv(2, 5, 12.5, 640, 360, 29.97); }, {vifUnknown, false, 0, 0, 0, 0}},
      {"flags.flv", [] { return Flv(1, 2, 12.5, 640, 360, 29.97); }, {vifUnknown, false, 0, 0, 0, 0}},
      {"nan.flv", [] { return Flv(1, 1, std::nan(""), 1e300, -5, std::nan("")); }, {vifFLV, true, INT32_MAX, -5, 0, 0}},
      {"tiny.mkv", [] { return std::string(11, 'x'); }, {vifUnknown, false, 0, 0, 0, 0}},
  });
}

TEST(VideoInfo, AviBitrateAndDurationRounding) {
  test::TempDir dir;
  // 15000000 bytes are 120000000 bits; over 60 s that is 2000000 bits per second, and divided by
  // 1024 it is 1953 after rounding.
  test::WriteFile(dir.file("b.avi"), Avi(40000, 1500, 640, 480, 15000000));
  TVideoInfo info(dir.file("b.avi"));
  EXPECT_EQ(info.Duration(), 60);
  EXPECT_EQ(info.Bitrate(), 1953);
  // With no frame time there is no duration to divide by, so the bitrate must come out as 0. The
  // aspect ratio needs only the picture size and stays.
  test::WriteFile(dir.file("z.avi"), Avi(0, 1500, 640, 480, 15000000));
  TVideoInfo zero(dir.file("z.avi"));
  EXPECT_EQ(zero.Bitrate(), 0);
  EXPECT_EQ(zero.Duration(), 0);
  EXPECT_EQ(zero.AspectRatioStr(), "4:3");
}


// The rate is the sample count over the duration: 1845 samples in 61500/1000 = 61.5 s give 30. The
// 9999 samples of a track without a picture size must not count, a rotated track swaps width and
// height, and the brand outweighs the extension. A movie duration of 0 fails the read but leaves
// the size.
TEST(VideoInfo, Mp4BoxWalk) {
  CheckCases({
      {"last.mp4", [] { return Mp4("isom", Mvhd(1000, 61500) + Trak(1280, 720, 1845), 1 << 20); },
       {vifMP4, true, 1280, 720, 61.5, 30}},
      {"first.mov", [] { return Mp4("qt  ", Mvhd(600, 6000) + Trak(640, 480, 300), 64, true); },
       {vifMP4, true, 640, 480, 10, 30}},
      {"two-tracks.mp4", [] { return Mp4("mp42", Mvhd(1000, 10000) + Trak(1280, 720, 250) + Trak(0, 0, 9999)); },
       {vifMP4, true, 1280, 720, 10, 25}},
      {"rotated.mp4", [] { return Mp4("mp42", Mvhd(1000, 10000) + Trak(1920, 1080, 300, true)); },
       {vifMP4, true, 1080, 1920, 10, 30}},
      {"phone.3gp", [] { return Mp4("3gp5", Mvhd(1000, 2000) + Trak(176, 144, 30)); }, {vifMP4, true, 176, 144, 2, 15}},
      {"compact.mp4", [] { return Mp4("isom", Mvhd(1000, 30000) + Trak(320, 240, 900, false, true)); },
       {vifMP4, true, 320, 240, 30, 30}},
      {"v1.mp4",
       [] { return Mp4("isom", Mvhd(1000, 5000, 1) + Trak(320, 240, 125)); }, {vifMP4, true, 320, 240, 5, 25}},
      // Brands the family uses beyond the classic list.
      {"old.mp4", [] { return Mp4("mp41", Mvhd(1000, 1000) + Trak(8, 8, 25)); }, {vifMP4, true, 8, 8, 1, 25}},
      {"flash.f4v", [] { return Mp4("f4v ", Mvhd(1000, 1000) + Trak(8, 8, 25)); }, {vifMP4, true, 8, 8, 1, 25}},
      {"phone.3g2", [] { return Mp4("3g2a", Mvhd(1000, 1000) + Trak(8, 8, 25)); }, {vifMP4, true, 8, 8, 1, 25}},
      {"mp4-named.avi", [] { return Mp4("isom", Mvhd(1000, 1000) + Trak(8, 8, 25)); }, {vifMP4, true, 8, 8, 1, 25}},
      {"unknown-brand.mp4", [] { return Mp4("mp4x", Mvhd(1000, 1000) + Trak(8, 8, 25)); }, {vifUnknown, false, 0, 0, 0, 0}},
      {"wide.mov",
       [] { return Box("wide", "") + Box("mdat", std::string(20, '\0')) + Box("moov", Mvhd(100, 300) + Trak(4, 4, 9)); },
       {vifMP4, true, 4, 4, 3, 3}},
      {"zero-duration.mp4", [] { return Mp4("isom", Mvhd(1000, 0) + Trak(8, 8, 25)); }, {vifMP4, false, 8, 8, 0, 0}},
      // 2 s of video at 25 fps beside 3 s of audio: the rate comes from the
      // video track's own media header; the movie's duration stays.
      {"mp4-audio-longer-than-video.mp4",
       [] {
         // The video header gives 25600/12800 = 2 s, so 50 samples make 25 fps; the movie's 3 s
         // would have given 16.67.
         return Mp4("isom", Mvhd(1000, 3000) + Trak(320, 240, 50, false, false, 12800, 25600) +
                                Trak(0, 0, 141, false, false, 48000, 144000));
       },
       {vifMP4, true, 320, 240, 3, 25}},
  });
}

TEST(VideoInfo, Mp4LargeSizeAndBrokenBoxes) {
  CheckCases({
      {"large-size.mp4",
       [] {
         // This is the body of the movie box without a header. A 32-bit size of 1 announces a
         // 64-bit size after the type, which makes the header 16 bytes long, and the size counts
         // the header too.
         std::string moov = Mvhd(1000, 2000) + Trak(16, 16, 50);
         return Ftyp("isom") + Bytes().u32be(1).raw("moov").u64be(16 + moov.size()).raw(moov).str();
       },
       {vifMP4, true, 16, 16, 2, 25}},
      // A child of size 0 or below its header ends its level; nothing hangs.
      {"child-size-zero.mp4",
       [] { return Mp4("isom", Mvhd(1000, 2000) + Bytes().u32be(0).raw("trak").zeros(32).str()); },
       {vifMP4, true, 0, 0, 2, 0}},
      {"child-size-four.mp4",
       [] { return Mp4("isom", Mvhd(1000, 2000) + Bytes().u32be(4).raw("trak").zeros(32).str()); },
       {vifMP4, true, 0, 0, 2, 0}},
      {"huge-64.mp4",
       [] { return Ftyp("isom") + Bytes().u32be(1).raw("moov").u64be(0xFFFFFFFFFFFFFFF0ull).zeros(64).str(); },
       {vifMP4, false, 0, 0, 0, 0}},
      {"nested.mp4",
       [] {
         // Each pass wraps the box in another 8-byte header, about 80000 bytes in the end. A walk
         // that went one call deeper per level without a limit could use up the stack. The movie
         // header stands before the nest, so its 1 s must still be found.
         std::string inner;
         for (int i = 0; i < 10000; ++i) inner = Box("trak", inner);
         return Mp4("isom", Mvhd(1000, 1000) + inner);
       },
       {vifMP4, true, 0, 0, 1, 0}},
  });
}

TEST(VideoInfo, Mp4WithMoovLastReadsOnlyTheHeaders) {
  test::TempDir dir;
  test::WriteFile(dir.file("big.mp4"), Mp4("isom", Mvhd(1000, 10000) + Trak(320, 240, 250), 200u << 20));
  // The counter keeps running over the thread's reads, so only the difference belongs to this
  // file. Of the 200 MiB of media data less than 1 MiB may be read: the walk has to jump over the
  // box by its size.
  const auto before = TMetaFile::ThreadBytesRead();
  TVideoInfo info(dir.file("big.mp4"));
  EXPECT_EQ(info.Width(), 320);
  EXPECT_LT(TMetaFile::ThreadBytesRead() - before, 1u << 20);
}

// A 20 GiB sparse file: head at its start, tail at its end, zeros between.
void WriteSparse(const std::string& path, const std::string& head, const std::string& tail) {
  // The cast comes before the shift because 20 << 30 does not fit a 32-bit int.
  const std::int64_t size = std::int64_t(20) << 30;
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  // The ASSERT macros return from the function they stand in, which therefore has to return void.
  ASSERT_GE(fd, 0);
  // Growing the file this way writes no data; the gap reads as zeros, so the 20 GiB take up next
  // to no disk space.
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
  ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - std::int64_t(tail.size())), ssize_t(tail.size()));
  ::close(fd);
}

// Recordings cut off before their movie box was written, and one whose
// media box size is wrong: the search for a movie box reads a bounded
// window where the box walk broke off and one at the end, never the file.
TEST(VideoInfo, Mp4WithoutUsableMoovReadsOnlyWindows) {
  test::TempDir dir;
  // In moov-at-end.mp4 the 20-byte ftyp and the stated 64 bytes of media lead the walk to offset
  // 84, among zeros, where no box can be read. The movie box is then found only through the window
  // at the end, with 7000/1000 = 7 s.
  const std::string moov = Box("moov", Mvhd(1000, 7000) + Trak(640, 360, 175));
  const struct {
    const char* name;
    std::string head, tail;
    bool ok;
    double duration;
  } cases[] = {
      // Media data "to the end of the file" (size 0), no movie box.
      {"interrupted.mp4", Ftyp("isom") + Bytes().u32be(0).raw("mdat").str(), "", false, 0},
      // A 64-bit media size reaching past the end.
      {"past-end.mp4", Ftyp("isom") + Bytes().u32be(1).raw("mdat").u64be(std::uint64_t(30) << 30).str(), "",
       false, 0},
      // A media size that lands in the zeros; the movie box closes the file.
      {"moov-at-end.mp4", Ftyp("isom") + Bytes().u32be(64).raw("mdat").str(), moov, true, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSparse(dir.file(c.name), c.head, c.tail);
    // Two reads of two 4 MiB windows come to 16 MiB, so the limit of 17 MiB leaves 1 MiB for the
    // headers.
    const auto before = TMetaFile::ThreadBytesRead();
    TVideoInfo info;
    EXPECT_EQ(info.ReadFromFile(dir.file(c.name)), c.ok);
    EXPECT_NEAR(info.DurationExact(), c.duration, 1e-9);
    // Two reads at most (by extension, then by signature), two 4 MiB
    // windows each.
    EXPECT_LT(TMetaFile::ThreadBytesRead() - before, std::uint64_t(17) << 20);
  }
}

// A movie box behind a box too short for its own header is still found.
TEST(VideoInfo, Mp4MoovBehindABrokenBox) {
  // The junk box starts at offset 20 and claims 3 bytes, less than its own 8-byte header, so its
  // size cannot lead to the movie box at 28. The rate shows that the box was read whole: 100
  // samples over 4 s are 25 fps.
  CheckCases({
      {"broken-first.mp4",
       [] { return Ftyp("isom") + Bytes().u32be(3).raw("junk").str() + Box("moov", Mvhd(1000, 4000) + Trak(32, 32, 100)); },
       {vifMP4, true, 32, 32, 4, 25}},
  });
}

// 62500 ticks of 1000000 ns and 625000 ticks of 100000 ns are both 62.5 s. The rate stays 0
// because block counting is off. A zero id at the start of the segment ends the walk before the
// duration behind it, yet the read succeeds; a file of nine bytes is not recognised even with the
// right signature.
TEST(VideoInfo, MatroskaHeaders) {
  CheckCases({
      {"double.webm", [] { return Segment(Info(62500.0, 1000000) + El(0x1654AE6B, VideoTrack(1280, 720))); },
       {vifMKV, true, 1280, 720, 62.5, 0}},
      {"single.mkv", [] { return Segment(Info(62500.0, 1000000, true) + El(0x1654AE6B, VideoTrack(640, 360))); },
       {vifMKV, true, 640, 360, 62.5, 0}},
      {"noscale.mkv", [] { return Segment(Info(62500.0, 0) + El(0x1654AE6B, VideoTrack(4, 4))); },
       {vifMKV, true, 4, 4, 62.5, 0}},
      {"scale.mkv", [] { return Segment(Info(625000.0, 100000) + El(0x1654AE6B, VideoTrack(4, 4))); },
       {vifMKV, true, 4, 4, 62.5, 0}},
      // The first video track gives the size even when an audio track comes first.
      {"audio-first.webm", [] { return Segment(Info(10000, 1000000) + El(0x1654AE6B, AudioTrack() + VideoTrack(1920, 1080))); },
       {vifMKV, true, 1920, 1080, 10, 0}},
      {"info-after-clusters.mkv",
       [] { return Segment(El(0x1654AE6B, VideoTrack(8, 8)) + Cluster(3) + Cluster(3) + Info(2000, 1000000)); },
       {vifMKV, true, 8, 8, 2, 0}},
      {"nine-bytes.mkv", [] { return std::string("\x1a\x45\xdf\xa3\x81\x00\x00\x00\x00", 9); }, {vifUnknown, false, 0, 0, 0, 0}},
      {"id-zero.mkv",
       [] { return Segment(std::string("\x00\x00\x00\x00", 4) + Info(1000, 1000000) + std::string(32, '\0')); },
       {vifMKV, true, 0, 0, 0, 0}},
  });
}

TEST(VideoInfo, MatroskaSeekHeadAndUnknownSizes) {
  // SeekHead first, pointing at Info and Tracks behind a cluster the walk
  // stops in because its size runs past the end.
  const std::string tracks = El(0x1654AE6B, VideoTrack(32, 24));
  const std::string info = Info(5000, 1000000);
  // An entry pairs the id bytes of an element with its position, counted from the start of the
  // segment's body and not from the start of the file.
  auto seekEntry = [](std::uint32_t id, std::uint64_t pos) {
    return El(0x4DBB, El(0x53AB, Id(id)) + UInt(0x53AC, pos));
  };
  // The seven value bytes 7F 00 00 00 00 00 00 claim about 3.6e16 bytes, so stepping over the
  // cluster leads past any end and only the SeekHead reaches what follows.
  const std::string broken = Id(0x1F43B675) + Bytes().u8(0x01).u8(0x7F).zeros(6).str();  // cluster of enormous size
  // The positions depend on the SeekHead's own length, so it is first built with zeros in their
  // place. The length comes out the same for the real ones: 96 bytes, which puts Info at 96 + 12 =
  // 108 and Tracks at 108 + 49 = 157.
  const std::size_t seekHeadLen = El(0x114D9B74, seekEntry(0x1549A966, 0) + seekEntry(0x1654AE6B, 0)).size();
  const std::size_t infoAt = seekHeadLen + broken.size();
  const std::string seekHead =
      El(0x114D9B74, seekEntry(0x1549A966, infoAt) + seekEntry(0x1654AE6B, infoAt + info.size()));
  CheckCases({
      {"seek.mkv", [&] { return Segment(seekHead + broken + info + tracks + std::string(64, '\0')); },
       {vifMKV, true, 32, 24, 5, 0}},
      {"unknown-segment.webm",
       [] {
         // Value bits that are all ones mean an unknown size, so the segment's children are read
         // on without a stated end.
         return Ebml() + Id(0x18538067) + std::string("\x01\xff\xff\xff\xff\xff\xff\xff", 8) + Info(3000, 1000000) +
                El(0x1654AE6B, VideoTrack(2, 2)) + std::string(16, '\0');
       },
       {vifMKV, true, 2, 2, 3, 0}},
  });
}

TEST(VideoInfo, MatroskaBlockCountOnlyWhenAsked) {
  auto make = [] {
    std::string clusters;
    // 15 clusters of 100 blocks are 1500 blocks, and over 60 s that makes 25 fps. The same bytes
    // give 0 when counting is off.
    for (int i = 0; i < 15; ++i) clusters += Cluster(100);
    return Segment(Info(60000, 1000000) + El(0x1654AE6B, VideoTrack(16, 16)) + clusters);
  };
  CheckCases({{"fps.mkv", make, {vifMKV, true, 16, 16, 60, 25}}}, true);
  CheckCases({{"nofps.mkv", make, {vifMKV, true, 16, 16, 60, 0}}}, false);
}

TEST(VideoInfo, AspectRatioIsWidthFirst) {
  test::TempDir dir;
  test::WriteFile(dir.file("p.avi"), Avi(40000, 25, 1080, 1920));
  TVideoInfo info(dir.file("p.avi"));
  // For this upright picture the factor is the longer side over the shorter, 1920/1080, while the
  // string keeps the width first: 1080 and 1920 divided by 120 are 9 and 16.
  EXPECT_NEAR(info.AspectRatioFactor(), 1.7778, 1e-4);
  EXPECT_EQ(info.AspectRatioStr(), "9:16");
}

TEST(VideoInfo, MissingOrSpecialFilesGiveFalse) {
  test::TempDir dir;
  // Opening a pipe for reading normally waits for a writer, and there is none here, so a reader
  // that treated it like a file would hang the test.
  ASSERT_EQ(mkfifo(dir.file("pipe.mp4").c_str(), 0600), 0);
  TVideoInfo info;
  // Tag belongs to the caller, so two failed reads must leave it alone while the format is reset.
  info.Tag = 3;
  EXPECT_FALSE(info.ReadFromFile(dir.file("pipe.mp4")));
  EXPECT_FALSE(info.ReadFromFile(dir.file("none.mp4")));
  EXPECT_EQ(info.Tag, 3);
  EXPECT_EQ(info.Format(), vifUnknown);
}

// Every fixture cut short at many lengths and with single bytes changed,
// read from memory: the readers return without crashing, reading out of
// bounds or overflowing (the sanitizers watch). Untouched, the memory read
// gives what the file read gives.
TEST(VideoInfo, CutAndFlippedFixturesStaySafe) {
  test::TempDir dir;
  const std::pair<const char*, std::string> fixtures[] = {
      {"f.avi", Avi(40000, 250, 640, 480)},
      {"f.flv", Flv(1, 5, 12.5, 320, 240, 25)},
      {"f.mp4", Mp4("isom", Mvhd(1000, 3000) + Trak(320, 240, 50, false, false, 12800, 25600) + Trak(0, 0, 9), 64, true)},
      {"f.mov", Mp4("qt  ", Mvhd(600, 6000, 1) + Trak(640, 480, 300, true, true), 64)},
      {"f.mkv", Segment(Info(5000, 1000000) + El(0x1654AE6B, VideoTrack(16, 16) + AudioTrack()) + Cluster(3))},
  };
  // Both settings are run because the walk through the clusters' blocks depends on the option.
  for (bool countBlocks : {false, true}) {
    for (const auto& [name, bytes] : fixtures) {
      test::WriteFile(dir.file(name), bytes);
      TVideoInfo fromFile, fromMemory;
      fromFile.ReadFramesPerSecondMKV = fromMemory.ReadFramesPerSecondMKV = countBlocks;
      // The name goes along with the memory read so that both ways see the same extension.
      EXPECT_EQ(fromFile.ReadFromFile(dir.file(name)), fromMemory.ReadFromMemory(bytes.data(), bytes.size(), name));
      EXPECT_EQ(std::make_tuple(fromMemory.Width(), fromMemory.Height(), fromMemory.DurationExact(), fromMemory.FramesPerSecond()),
                std::make_tuple(fromFile.Width(), fromFile.Height(), fromFile.DurationExact(), fromFile.FramesPerSecond()))
          << name;
      // The result is ignored, since damaged input may or may not yield values; what counts is
      // that the call returns. Each input is a string of its own length, so reading past a cut
      // leaves its bytes instead of finding the rest of the fixture.
      auto check = [&](const std::string& input) {
        TVideoInfo v;
        v.ReadFramesPerSecondMKV = countBlocks;
        v.ReadFromMemory(input.data(), input.size(), name);
      };
      // The headers stand at the front, so every length up to 200 is tried and then only every
      // 37th, which keeps the run short.
      for (std::size_t cut = 0; cut <= bytes.size(); cut += cut < 200 ? 1 : 37) check(bytes.substr(0, cut));
      for (std::size_t at = 0; at < bytes.size(); at += at < 300 ? 1 : 13) {
        // In a size or count field these bytes give zero, all bits set, and the largest value with
        // the sign bit clear, where sums and signed conversions are most likely to overflow.
        for (unsigned char v : {0x00, 0xFF, 0x7F}) {
          std::string mutated = bytes;
          mutated[at] = char(v);
          check(mutated);
        }
      }
    }
  }
}

}  // namespace
}  // namespace qb

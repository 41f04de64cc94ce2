#include "metadata/audio/audioinfo.h"

#include <sys/stat.h>

#include <cstring>

#include "core/basic.h"
#include "core/paths.h"
#include "core/rounding.h"
#include "core/utf8.h"
#include "metadata/audio/flactag.h"
#include "metadata/audio/id3tags.h"
#include "metadata/audio/monkeystag.h"
#include "metadata/audio/mpeginfo.h"
#include "metadata/audio/vorbistag.h"
#include "metadata/audio/wavpacktag.h"
#include "metadata/audio/wavtag.h"
#include "metadata/audio/wmatag.h"
#include "metadata/metafile.h"

namespace qb {

namespace {

TAudioInfoFormat DetectOpen(TMetaFile& f) {
  unsigned char b[12];
  f.Seek(0);
  if (f.Size() < 12 || !f.ReadExact(b, 12)) return aifUnknow;
  static const unsigned char kAsf1[8] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11};
  static const unsigned char kAsf2[8] = {0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
  if (b[0] == 0xFF && b[1] == 0xFB) return aifMP3;
  if (std::memcmp(b, "ID3", 3) == 0) return aifMP3;
  if (std::memcmp(b, "fLaC", 4) == 0) return aifFLAC;
  if (std::memcmp(b, "OggS", 4) == 0) return aifOGG;
  if (std::memcmp(b, kAsf1, 8) == 0 || std::memcmp(b, kAsf2, 8) == 0) return aifWMA;
  if (std::memcmp(b, "wvpk", 4) == 0) return aifWV;
  if (std::memcmp(b, "MAC ", 4) == 0) return aifAPE;
  if (std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WAVE", 4) == 0) return aifWAV;
  return aifUnknow;
}

TAudioInfoFormat FormatOfExtension(const std::string& ext) {
  if (ext == "WV") return aifWV;
  if (ext == "WMA") return aifWMA;
  if (ext == "WAVE" || ext == "WAV" || ext == "BWF") return aifWAV;
  if (ext == "SPX" || ext == "OPUS" || ext == "OGG") return aifOGG;
  if (ext == "MP3" || ext == "MP2" || ext == "MP1") return aifMP3;
  if (ext == "FLAC") return aifFLAC;
  if (ext == "APE") return aifAPE;
  return aifUnknow;
}

// Bit rates that readers give in bit/s, as kbit/s of 1000 bits like every
// other format (CD audio is 1411).
std::int32_t KbitOf(double bitsPerSecond) { return ClampInt32(RoundHalfEven(bitsPerSecond / 1000)); }

}  // namespace

TAudioInfo::TAudioInfo(const std::string& fileName) {
  RemoveLineBreaks = false;
  Reset();
  if (!fileName.empty()) ReadFromFile(fileName);
}

void TAudioInfo::Reset() {
  fileName_.clear(), artist_.clear(), title_.clear(), album_.clear(), year_.clear(), genre_.clear();
  track_.clear(), discNumber_.clear(), comment_.clear();
  codec_ = "Unknown";
  duration_ = 0;
  durationExact_ = 0;
  channels_ = aicUnknown;
  sampleRate_ = bitRate_ = 0;
  format_ = aifUnknow;
}

std::string TAudioInfo::TrackNumber() const { return TrackToTrackNumber(track_, true); }

TAudioInfoFormat TAudioInfo::DetectAudioFormat(const std::string& fileName) {
  TMetaFile f;
  if (!f.Open(fileName)) return aifUnknow;
  return DetectOpen(f);
}

bool TAudioInfo::ReadFromFile(const std::string& fileName) {
  Reset();
  fileName_ = fileName;
  bool ok = false;
  try {
    struct stat st;
    // A missing file or a folder changes nothing.
    if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    TMetaFile f;
    if (!f.Open(fileName)) {
      // Exists but cannot be read (no permission, a FIFO or device).
      ReadFromFileName();
    } else {
      const TAudioInfoFormat byExt = FormatOfExtension(utf8::AsciiUpperCase(GetFileExtWithoutDot(fileName)));
      ok = byExt != aifUnknow ? RunReader(byExt, f) : ReadFromFileName();
      if (!ok) {
        const TAudioInfoFormat bySig = DetectOpen(f);
        if (bySig != aifUnknow) ok = RunReader(bySig, f);
      }
    }
  } catch (...) {
    // Allocation failure on a hostile file: keep what was found.
    ok = false;
  }
  CleanTexts();
  return ok;
}

bool TAudioInfo::RunReader(TAudioInfoFormat format, TMetaFile& f) {
  f.Seek(0);
  switch (format) {
    case aifMP3: return ReadMP3(f);
    case aifFLAC: return ReadFLAC(f);
    case aifOGG: return ReadOGG(f);
    case aifWMA: return ReadWMA(f);
    case aifWAV: return ReadWAV(f);
    case aifAPE: return ReadMonkeysAudio(f);
    case aifWV: return ReadWavPack(f);
    default: return false;
  }
}

bool TAudioInfo::ReadFromFileName() {
  SplitArtistTitle(fileName_, artist_, title_);
  return false;
}

void TAudioInfo::SetDuration(double seconds) {
  durationExact_ = seconds;
  duration_ = ClampInt32(RoundHalfEven(seconds));
}

void TAudioInfo::SetTrack(const std::string& track) {
  track_ = Trim(track);
  if (track_ == "0") track_.clear();
}

std::string TAudioInfo::NameTitle(const std::string& tagTitle) const {
  const std::string t = Trim(tagTitle);
  return t.empty() ? GetFileNameWithoutExt(fileName_) : t;
}

bool TAudioInfo::ReadMP3(TMetaFile& f) {
  TID3v1Tag v1;
  TID3v2Tag v2;
  TMpegInfo mpeg;
  v1.ReadFromStream(f);
  v2.ReadFromStream(f);
  f.Seek(v2.Exists ? v2.Size : 0);
  mpeg.ReadFromStream(f);
  // No MPEG frame means no MPEG file, whatever the tags hold.
  if (!mpeg.Found) return ReadFromFileName();
  auto pick = [](const std::string& v2Text, const std::string& v1Text) {
    const std::string t = Trim(v2Text);
    return t.empty() ? Trim(v1Text) : t;
  };
  const bool has1 = v1.Exists;
  artist_ = pick(v2.GetArtist(), has1 ? AnsiToUTF8(v1.Artist) : "");
  title_ = pick(v2.GetTitle(), has1 ? AnsiToUTF8(v1.Title) : "");
  album_ = pick(v2.GetAlbum(), has1 ? AnsiToUTF8(v1.Album) : "");
  year_ = pick(v2.GetYear(), has1 ? AnsiToUTF8(v1.Year) : "");
  genre_ = pick(v2.GetGenre(), has1 ? v1.GenreText() : "");
  SetTrack(pick(v2.GetTrack(), has1 && v1.IsV11 ? v1.TrackText() : ""));
  discNumber_ = Trim(v2.GetDisc());
  comment_ = pick(v2.GetComment(), has1 ? AnsiToUTF8(v1.Comment) : "");
  SetDuration(mpeg.Duration);
  sampleRate_ = mpeg.SampleRate;
  bitRate_ = mpeg.BitRate;
  channels_ = mpeg.GetChannels();
  format_ = aifMP3;
  return true;
}

bool TAudioInfo::ReadFLAC(TMetaFile& f) {
  TFlacTag t;
  if (t.ReadFromStream(f) != kFlacOk) return ReadFromFileName();
  artist_ = Trim(t.Artist);
  title_ = NameTitle(t.Title);
  album_ = Trim(t.Album);
  year_ = Trim(t.Year);
  genre_ = Trim(t.Genre);
  SetTrack(t.Track);
  discNumber_ = Trim(t.Disc);
  comment_ = Trim(t.Comment);
  SetDuration(t.GetDuration());
  sampleRate_ = t.SampleRate;
  bitRate_ = t.BitRate;
  channels_ = t.GetChannels();
  format_ = aifFLAC;
  return true;
}

bool TAudioInfo::ReadOGG(TMetaFile& f) {
  TVorbisTag t;
  if (!t.ReadFromStream(f)) return ReadFromFileName();
  artist_ = Trim(t.Artist);
  title_ = NameTitle(t.Title);
  album_ = Trim(t.Album);
  year_ = Trim(t.Year);
  genre_ = Trim(t.Genre);
  SetTrack(t.Track);
  discNumber_ = Trim(t.Disc);
  comment_ = Trim(t.Comment);
  SetDuration(t.Duration);
  sampleRate_ = t.GetSampleRate();
  bitRate_ = t.BitRate;
  channels_ = t.GetChannels();
  format_ = aifOGG;
  return true;
}

bool TAudioInfo::ReadWMA(TMetaFile& f) {
  TWMATag t;
  // Not an ASF file: the signature decides what it is.
  if (!t.ReadFromStream(f)) return ReadFromFileName();
  artist_ = t.Artist;
  title_ = NameTitle(t.Title);
  album_ = t.Album;
  year_ = t.Year;
  genre_ = t.Genre;
  SetTrack(std::to_string(t.Track));
  discNumber_ = t.Disc;
  comment_ = t.Comment;
  SetDuration(t.Duration);
  sampleRate_ = t.SampleRate;
  bitRate_ = t.BitRate;
  channels_ = t.GetChannels();
  format_ = aifWMA;
  return true;
}

bool TAudioInfo::ReadWavPack(TMetaFile& f) {
  TWavePackTag t;
  if (!t.ReadFromStream(f)) return ReadFromFileName();
  artist_ = Trim(t.Artist);
  title_ = NameTitle(t.Title);
  album_ = Trim(t.Album);
  year_ = Trim(t.Year);
  genre_ = Trim(t.Genre);
  SetTrack(t.Track);
  discNumber_ = Trim(t.DiscNumber);
  comment_ = Trim(t.Comment);
  SetDuration(t.Duration);
  sampleRate_ = t.SampleRate;
  bitRate_ = KbitOf(t.Bitrate);
  channels_ = t.Channels();
  format_ = aifWV;
  return true;
}

bool TAudioInfo::ReadMonkeysAudio(TMetaFile& f) {
  TMonkeysAudioTag t;
  if (!t.ReadFromStream(f)) return ReadFromFileName();
  artist_ = Trim(t.Artist);
  title_ = NameTitle(t.Title);
  album_ = Trim(t.Album);
  year_ = Trim(t.Year);
  genre_ = Trim(t.Genre);
  SetTrack(t.Track);
  discNumber_ = Trim(t.DiscNumber);
  comment_ = Trim(t.Comment);
  SetDuration(t.Duration);
  sampleRate_ = ClampInt32(t.SampleRate);
  bitRate_ = KbitOf(double(t.Bitrate));
  channels_ = t.Channels();
  format_ = aifAPE;
  return true;
}

bool TAudioInfo::ReadWAV(TMetaFile& f) {
  TWAVTag t;
  SplitArtistTitle(fileName_, t.Artist, t.Title);
  if (!t.ReadFromStream(f)) return ReadFromFileName();
  artist_ = Trim(t.Artist);
  title_ = NameTitle(t.Title);
  album_.clear(), year_.clear(), genre_.clear(), track_.clear(), discNumber_.clear(), comment_.clear();
  SetDuration(t.Duration);
  sampleRate_ = t.SampleRate;
  bitRate_ = KbitOf(t.BitRate);
  channels_ = t.Channels();
  format_ = aifWAV;
  return true;
}

void TAudioInfo::CleanTexts() {
  for (std::string* s : {&artist_, &title_, &album_, &year_, &genre_, &track_, &discNumber_, &comment_, &codec_}) {
    for (char& c : *s) {
      if (c == '\0' || c == '\t') c = ' ';
      else if (RemoveLineBreaks && (c == '\r' || c == '\n')) c = ' ';
    }
    if (s->find("  ") != std::string::npos) *s = CollapseSpaces(*s);
    if (!utf8::IsValid(*s)) *s = utf8::MakeValid(*s);
  }
}

std::string AudioChannelsToStr(TAudioInfoChannels channels) {
  switch (channels) {
    case aicMono: return "Mono";
    case aicStereo: return "Stereo";
    case aicMultiChannel: return "MultiChannel";
    default: return "Unknown";
  }
}

std::string BitRateToStr(std::int32_t bitRate, bool withUnit) {
  return std::to_string(bitRate) + (withUnit ? " kb/s" : "");
}

std::string SampleRateToStr(std::int32_t sampleRate, bool withUnit) {
  return std::to_string(sampleRate) + (withUnit ? " Hz" : "");
}

std::string TrackToTrackNumber(const std::string& track, bool numberOnly) {
  return numberOnly ? ExtractFirstNumber(track) : track;
}

}  // namespace qb

/*
 * Fills one set of audio properties from several file formats. ReadFromFile and ReadFromMemory
 * both reset, hand an open file to ReadOpen and clean the texts at the end. ReadOpen picks a
 * reader from one table, first by extension, then by signature. The reader parses with a local tag
 * object and passes the outcome on through SetTexts and SetStream; if it does not recognise the
 * file, it falls back to ReadFromFileName, which guesses artist and title from the name and
 * reports failure.
 */
#include "metadata/audio/audioinfo.h"

#include <sys/stat.h>

#include <cstring>
#include <utility>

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
#include "metadata/readertable.h"

namespace qb {

// Each row joins the extensions, the signature test and the reader of one format. A test returns
// its own format or aifUnknow. As a nested struct this may name private members of TAudioInfo.
struct TAudioInfo::TReaders {
  using TRow = TReaderRow<TAudioInfoFormat, bool (TAudioInfo::*)(TMetaFile&)>;
  static constexpr unsigned char kAsf1[8] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11};
  static constexpr unsigned char kAsf2[8] = {0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
  static constexpr TRow kRows[] = {
      {"MP3 MP2 MP1",
       [](const unsigned char* b) {
         // Besides an ID3 tag only the frame start FF FB counts; MPEG files that start otherwise
         // are reached by extension.
         return (b[0] == 0xFF && b[1] == 0xFB) || std::memcmp(b, "ID3", 3) == 0 ? aifMP3 : aifUnknow;
       },
       &TAudioInfo::ReadMP3},
      {"FLAC", [](const unsigned char* b) { return std::memcmp(b, "fLaC", 4) == 0 ? aifFLAC : aifUnknow; },
       &TAudioInfo::ReadFLAC},
      {"SPX OPUS OGG", [](const unsigned char* b) { return std::memcmp(b, "OggS", 4) == 0 ? aifOGG : aifUnknow; },
       &TAudioInfo::ReadOGG},
      {"WMA",
       [](const unsigned char* b) {
         return std::memcmp(b, kAsf1, 8) == 0 || std::memcmp(b, kAsf2, 8) == 0 ? aifWMA : aifUnknow;
       },
       &TAudioInfo::ReadWMA},
      {"WV", [](const unsigned char* b) { return std::memcmp(b, "wvpk", 4) == 0 ? aifWV : aifUnknow; },
       &TAudioInfo::ReadWavPack},
      {"APE", [](const unsigned char* b) { return std::memcmp(b, "MAC ", 4) == 0 ? aifAPE : aifUnknow; },
       &TAudioInfo::ReadMonkeysAudio},
      {"WAVE WAV BWF",
       [](const unsigned char* b) {
         // RIFF is a general container, so the form type at offset 8 must match too. This test
         // reads furthest: the buffer must hold at least 12 bytes.
         return std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WAVE", 4) == 0 ? aifWAV : aifUnknow;
       },
       &TAudioInfo::ReadWAV},
  };
};

TAudioInfo::TAudioInfo(const std::string& fileName) {
  // Reset does not touch this option, so a caller's setting holds for later reads. A read started
  // by the constructor runs with line breaks kept.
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
  failed_ = false;
}

std::string TAudioInfo::TrackNumber() const { return TrackToTrackNumber(track_, true); }

TAudioInfoFormat TAudioInfo::DetectAudioFormat(const std::string& fileName) {
  TMetaFile f;
  if (!f.Open(fileName)) return aifUnknow;
  TAudioInfoFormat format;
  FindReaderOfFile(TReaders::kRows, f, format);
  return format;
}

// The result and failed_ say different things: when the file opens but no reader accepts it, the
// result is false, while failed_ only follows f.Failed().
bool TAudioInfo::ReadFromFile(const std::string& fileName) {
  Reset();
  fileName_ = fileName;
  bool ok = false;
  try {
    struct stat st;
    // A missing file or a folder changes nothing.
    if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
      failed_ = true;
      return false;
    }
    TMetaFile f;
    if (!f.Open(fileName)) {
      // Exists but cannot be read (no permission, a FIFO or device).
      ReadFromFileName();
      failed_ = true;
    } else {
      ok = ReadOpen(f);
      failed_ = f.Failed();
    }
  } catch (...) {
    // Allocation failure on a hostile file: keep what was found.
    ok = false;
  }
  // Also reached after a caught exception, so partly filled texts are cleaned as well.
  CleanTexts();
  return ok;
}

// The name is not opened here; it only supplies the extension and the fallback texts. failed_
// stays false even when no reader succeeds.
bool TAudioInfo::ReadFromMemory(const void* data, std::size_t size, const std::string& fileName) {
  Reset();
  fileName_ = fileName;
  bool ok = false;
  try {
    TMetaFile f;
    f.OpenMemory(data, size);
    ok = ReadOpen(f);
  } catch (...) {
    ok = false;
  }
  CleanTexts();
  return ok;
}

// Suppose a FLAC file is named song.mp3: when ReadMP3 finds no MPEG frame, it guesses texts from
// the name and returns false. The signature then selects ReadFLAC, whose SetTexts overwrites the
// guesses. If the second try fails too, the guesses remain.
bool TAudioInfo::ReadOpen(TMetaFile& f) {
  const std::string ext = utf8::AsciiUpperCase(GetFileExtWithoutDot(fileName_));
  const TReaders::TRow* byExt = FindReaderByExtension(TReaders::kRows, ext);
  bool ok = byExt != nullptr ? Run(byExt->Read, f) : ReadFromFileName();
  if (!ok) {
    TAudioInfoFormat detected;
    if (const TReaders::TRow* bySig = FindReaderOfFile(TReaders::kRows, f, detected)) ok = Run(bySig->Read, f);
  }
  return ok;
}

bool TAudioInfo::Run(bool (TAudioInfo::*reader)(TMetaFile&), TMetaFile& f) {
  // An earlier reader or the signature check may have moved the position.
  f.Seek(0);
  return (this->*reader)(f);
}

bool TAudioInfo::ReadFromFileName() {
  SplitArtistTitle(fileName_, artist_, title_);
  // The constant false lets a reader return this call directly, which sends ReadOpen on to the
  // signature.
  return false;
}

// The arguments are views, some into temporaries that die when the call's statement ends, so each
// text is copied into its member. All eight fields are assigned, even with empty text, which
// clears guesses left by an earlier reader.
void TAudioInfo::SetTexts(const TTagTexts& texts, bool titleFromName, const TTagTexts& older) {
  static constexpr std::pair<std::string_view TTagTexts::*, std::string TAudioInfo::*> kFields[] = {
      {&TTagTexts::Artist, &TAudioInfo::artist_}, {&TTagTexts::Title, &TAudioInfo::title_},
      {&TTagTexts::Album, &TAudioInfo::album_},   {&TTagTexts::Year, &TAudioInfo::year_},
      {&TTagTexts::Genre, &TAudioInfo::genre_},   {&TTagTexts::Track, &TAudioInfo::track_},
      {&TTagTexts::Disc, &TAudioInfo::discNumber_}, {&TTagTexts::Comment, &TAudioInfo::comment_}};
  for (const auto& [text, result] : kFields) {
    std::string& value = this->*result;
    value = Trim(texts.*text);
    // Tested after trimming, so a newer title of blanks gives way to an older "Song".
    if (value.empty() && !(older.*text).empty()) value = Trim(older.*text);
  }
  if (titleFromName && title_.empty()) title_ = GetFileNameWithoutExt(fileName_);
  // ReadWMA depends on this: it passes its track through to_string, so 0 arrives as "0" and must
  // end up empty.
  if (track_ == "0") track_.clear();
}

void TAudioInfo::SetStream(TAudioInfoFormat format, double seconds, std::int32_t sampleRate, std::int32_t bitRate,
                           TAudioInfoChannels channels) {
  durationExact_ = seconds;
  // Half to even: 2.5 seconds become 2 and 3.5 become 4, while durationExact_ keeps the fraction.
  duration_ = ClampInt32(RoundHalfEven(seconds));
  sampleRate_ = sampleRate;
  bitRate_ = bitRate;
  channels_ = channels;
  format_ = format;
}

bool TAudioInfo::ReadMP3(TMetaFile& f) {
  TID3v1Tag v1;
  TID3v2Tag v2;
  TMpegInfo mpeg;
  v1.ReadFromStream(f);
  v2.ReadFromStream(f);
  // Starting behind the ID3v2 tag keeps its contents, such as pictures, from being taken for MPEG
  // frames.
  f.Seek(v2.Exists ? v2.Size : 0);
  mpeg.ReadFromStream(f);
  // No MPEG frame means no MPEG file, whatever the tags hold.
  if (!mpeg.Found) return ReadFromFileName();
  // Per field the ID3v2 text wins when it is not empty; ID3v1 has no disc.
  const bool has1 = v1.Exists;
  // The false leaves the title empty when neither tag has one, whereas the other readers take it
  // from the file name. The ID3v1 track is used only for version 1.1, which introduced that field.
  SetTexts({v2.GetArtist(), v2.GetTitle(), v2.GetAlbum(), v2.GetYear(), v2.GetGenre(), v2.GetTrack(), v2.GetDisc(),
            v2.GetComment()},
           false,
           {has1 ? AnsiToUTF8(v1.Artist) : "", has1 ? AnsiToUTF8(v1.Title) : "", has1 ? AnsiToUTF8(v1.Album) : "",
            has1 ? AnsiToUTF8(v1.Year) : "", has1 ? v1.GenreText() : "", has1 && v1.IsV11 ? v1.TrackText() : "",
            "", has1 ? AnsiToUTF8(v1.Comment) : ""});
  SetStream(aifMP3, mpeg.Duration, mpeg.SampleRate, mpeg.BitRateKbps, mpeg.GetChannels());
  return true;
}

bool TAudioInfo::ReadFLAC(TMetaFile& f) {
  TFlacTag t;
  // This reader answers with a result code that must be compared with kFlacOk; the other formats'
  // readers are tested as plain success or failure.
  if (t.ReadFromStream(f) != kFlacOk) return ReadFromFileName();
  SetTexts({t.Artist, t.Title, t.Album, t.Year, t.Genre, t.Track, t.Disc, t.Comment}, true);
  SetStream(aifFLAC, t.GetDuration(), t.SampleRate, t.BitRateKbps, t.GetChannels());
  return true;
}

bool TAudioInfo::ReadOGG(TMetaFile& f) {
  TVorbisTag t;
  if (!t.ReadFromStream(f)) return ReadFromFileName();
  SetTexts({t.Artist, t.Title, t.Album, t.Year, t.Genre, t.Track, t.Disc, t.Comment}, true);
  SetStream(aifOGG, t.Duration, t.GetSampleRate(), t.BitRateKbps, t.GetChannels());
  return true;
}

bool TAudioInfo::ReadWMA(TMetaFile& f) {
  TWMATag t;
  // Not an ASF file: the signature decides what it is.
  if (!t.ReadFromStream(f)) return ReadFromFileName();
  SetTexts({t.Artist, t.Title, t.Album, t.Year, t.Genre, std::to_string(t.Track), t.Disc, t.Comment}, true);
  SetStream(aifWMA, t.Duration, t.SampleRate, t.BitRateKbps, t.GetChannels());
  return true;
}

bool TAudioInfo::ReadWavPack(TMetaFile& f) {
  TWavePackTag t;
  if (!t.ReadFromStream(f)) return ReadFromFileName();
  SetTexts({t.Artist, t.Title, t.Album, t.Year, t.Genre, t.Track, t.DiscNumber, t.Comment}, true);
  SetStream(aifWV, t.Duration, t.SampleRate, t.BitRateKbps, t.Channels());
  return true;
}

bool TAudioInfo::ReadMonkeysAudio(TMetaFile& f) {
  TMonkeysAudioTag t;
  if (!t.ReadFromStream(f)) return ReadFromFileName();
  SetTexts({t.Artist, t.Title, t.Album, t.Year, t.Genre, t.Track, t.DiscNumber, t.Comment}, true);
  SetStream(aifAPE, t.Duration, ClampInt32(t.SampleRate), t.BitRateKbps, t.Channels());
  return true;
}

bool TAudioInfo::ReadWAV(TMetaFile& f) {
  TWAVTag t;
  SplitArtistTitle(fileName_, t.Artist, t.Title);
  if (!t.ReadFromStream(f)) return ReadFromFileName();
  // Plain WAV carries no tag: only artist and title, from the name.
  SetTexts({.Artist = t.Artist, .Title = t.Title}, true);
  SetStream(aifWAV, t.Duration, t.SampleRate, t.BitRateKbps, t.Channels());
  return true;
}

void TAudioInfo::CleanTexts() {
  for (std::string* s : {&artist_, &title_, &album_, &year_, &genre_, &track_, &discNumber_, &comment_, &codec_}) {
    for (char& c : *s) {
      if (c == '\0' || c == '\t') c = ' ';
      else if (RemoveLineBreaks && (c == '\r' || c == '\n')) c = ' ';
    }
    // Comes after the replacements because they can create runs of spaces: with RemoveLineBreaks
    // set, a CR LF pair between two words first becomes two spaces, then one.
    if (s->find("  ") != std::string::npos) *s = CollapseSpaces(*s);
    if (!utf8::IsValid(*s)) *s = utf8::MakeValid(*s);
  }
}

std::string AudioChannelsToStr(TAudioInfoChannels channels) {
  switch (channels) {
    case aicMono: return "Mono";
    case aicStereo: return "Stereo";
    case aicMultiChannel: return "MultiChannel";
    // Covers aicUnknown and values outside the enum.
    default: return "Unknown";
  }
}

// A rate of 0 is not special and gives "0 kb/s", so a caller that wants to hide an unknown rate
// must test for it first.
std::string BitRateToStr(std::int32_t bitRate, bool withUnit) {
  return std::to_string(bitRate) + (withUnit ? " kb/s" : "");
}

std::string SampleRateToStr(std::int32_t sampleRate, bool withUnit) {
  return std::to_string(sampleRate) + (withUnit ? " Hz" : "");
}

// With numberOnly false the text comes back unchanged, so a form such as "3/12" survives.
std::string TrackToTrackNumber(const std::string& track, bool numberOnly) {
  return numberOnly ? ExtractFirstNumber(track) : track;
}

}  // namespace qb

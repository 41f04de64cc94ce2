// TAudioInfo: one flat set of tag texts and stream facts of an audio file
// (MP3/MP2/MP1 with ID3, FLAC, Ogg Vorbis/Opus/Speex, WMA, WAV, WavPack,
// Monkey's Audio), with artist and title from the file name when nothing
// better is found. One object per file and thread; never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "metadata/audio/audiocommon.h"

namespace qb {

class TMetaFile;

// aifOPUS and aifSPX are never reported: every Ogg file is aifOGG.
enum TAudioInfoFormat { aifUnknow, aifMP3, aifFLAC, aifOGG, aifOPUS, aifSPX, aifWMA, aifWAV, aifAPE, aifWV };

class TAudioInfo {
 public:
  explicit TAudioInfo(const std::string& fileName = std::string());

  // Resets, runs the reader the extension names, then the one the signature
  // names when that fails, then cleans the texts. True when a
  // format reader succeeded. A missing file or a folder gives false with
  // every result reset; an existing file that cannot be read gives false
  // with artist and title from its name. Both, and a read that failed or
  // was stopped, set Failed().
  bool ReadFromFile(const std::string& fileName);
  // The last read could not read the file: its results are no facts of it.
  bool Failed() const { return failed_; }
  // The same read over bytes in memory; fileName only names the format by
  // its extension and gives the texts taken from the name.
  bool ReadFromMemory(const void* data, std::size_t size, const std::string& fileName);
  void Reset();
  static TAudioInfoFormat DetectAudioFormat(const std::string& fileName);

  const std::string& FileName() const { return fileName_; }
  const std::string& Artist() const { return artist_; }
  const std::string& Title() const { return title_; }
  const std::string& Album() const { return album_; }
  const std::string& Year() const { return year_; }
  const std::string& Genre() const { return genre_; }
  std::int32_t Duration() const { return duration_; }  // seconds, rounded half to even
  double DurationExact() const { return durationExact_; }
  const std::string& Track() const { return track_; }
  std::string TrackNumber() const;
  const std::string& DiscNumber() const { return discNumber_; }
  const std::string& Comment() const { return comment_; }
  const std::string& Codec() const { return codec_; }
  TAudioInfoChannels Channels() const { return channels_; }
  std::int32_t SampleRate() const { return sampleRate_; }
  std::int32_t BitRate() const { return bitRate_; }  // kbit/s of 1000 bits, every format
  TAudioInfoFormat Format() const { return format_; }

  std::int32_t Tag = 0;
  bool RemoveLineBreaks = false;

 private:
  bool ReadMP3(TMetaFile& f);
  bool ReadFLAC(TMetaFile& f);
  bool ReadOGG(TMetaFile& f);
  bool ReadWMA(TMetaFile& f);
  bool ReadWavPack(TMetaFile& f);
  bool ReadMonkeysAudio(TMetaFile& f);
  bool ReadWAV(TMetaFile& f);
  bool ReadFromFileName();
  bool Run(bool (TAudioInfo::*reader)(TMetaFile&), TMetaFile& f);
  struct TReaders;  // the format table: extensions, signature test, reader
  // The readers the extension of fileName_ and then the signature name.
  bool ReadOpen(TMetaFile& f);
  // The texts a tag reader found, untrimmed. Views: what they show needs to
  // live only until SetTexts returns, so a reader passes its tag's fields
  // (or a getter's temporaries) without copying them.
  struct TTagTexts {
    std::string_view Artist{}, Title{}, Album{}, Year{}, Genre{}, Track{}, Disc{}, Comment{};
  };
  // Every text result from one tag, trimmed; a field that trims to nothing
  // takes the older tag's text. Then an empty title becomes the file name
  // when titleFromName, and a track of "0" empty.
  void SetTexts(const TTagTexts& texts, bool titleFromName, const TTagTexts& older);
  void SetTexts(const TTagTexts& texts, bool titleFromName) { SetTexts(texts, titleFromName, TTagTexts()); }
  // The stream results and the format of a successful read.
  void SetStream(TAudioInfoFormat format, double seconds, std::int32_t sampleRate, std::int32_t bitRate,
                 TAudioInfoChannels channels);
  void CleanTexts();

  std::string fileName_, artist_, title_, album_, year_, genre_, track_, discNumber_, comment_, codec_;
  std::int32_t duration_ = 0;
  double durationExact_ = 0;
  TAudioInfoChannels channels_ = aicUnknown;
  std::int32_t sampleRate_ = 0;
  std::int32_t bitRate_ = 0;
  TAudioInfoFormat format_ = aifUnknow;
  bool failed_ = false;
};

// "Mono", "Stereo", "MultiChannel", "Unknown".
std::string AudioChannelsToStr(TAudioInfoChannels channels);
// The number, with " kb/s" / " Hz" when withUnit.
std::string BitRateToStr(std::int32_t bitRate, bool withUnit);
std::string SampleRateToStr(std::int32_t sampleRate, bool withUnit);
// numberOnly: the first run of the digits 0-9 (empty when none); otherwise
// the text unchanged.
std::string TrackToTrackNumber(const std::string& track, bool numberOnly);

}  // namespace qb

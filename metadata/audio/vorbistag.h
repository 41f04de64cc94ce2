// TVorbisTag: Ogg Vorbis, Opus and Speex files (Theora comment headers are
// accepted too): the comment header, however many pages it spans, and the
// stream facts from the identification header and the last granule
// position. Never throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "metadata/audio/audiocommon.h"
#include "metadata/audio/oggstream.h"

namespace qb {

class TMetaFile;

class TVorbisTag {
 public:
  enum Kind { kindNone = 0, kindVorbis = 1, kindOpus = 2, kindTheora = 3, kindSpeex = 4 };

  void Reset();
  // True when a comment header was found and read (and, for the audio
  // kinds, a duration could be derived where the bit rate needs one).
  bool ReadFromFile(const std::string& fileName);
  bool ReadFromStream(TMetaFile& f);
  // The first item of that name (any case), control characters included.
  std::string GetComment(const std::string& name) const;
  double GetDuration() const;
  std::int32_t GetSampleRate() const;
  TAudioInfoChannels GetChannels() const;

  std::string Album, Artist, Comment, Genre, Title, Year, Track, Disc;
  std::string FileName;
  std::vector<TVorbisTagFrame> Frames;
  std::string Vendor;
  std::int32_t StreamKind = kindNone;
  std::int64_t FileSize = 0;
  std::int64_t ID3Size = 0;
  std::int64_t HeaderEnd = 0;
  std::int64_t Samples = 0;  // granule position of the last page
  double Duration = 0;
  std::int32_t BitRateKbps = 0;  // kbit/s of 1000 bits

  // Identification-header figures (little-endian in the file).
  std::int32_t Channels = 0;
  std::int32_t SampleRate = 0;        // Vorbis rate, Opus input rate, Speex rate
  std::int32_t NominalBitsPerSecond = 0;  // Vorbis identification header

 private:
  bool GetInfo(TMetaFile& f);
  // The comment packet (its kind's prefix removed) and as many further
  // pages as its items need; HeaderEnd becomes the file position reached.
  void ReadComments(TOGGStream& ogg, std::string packet, TMetaFile& f);
  std::int64_t GetLastGranule(TMetaFile& f) const;
};

}  // namespace qb

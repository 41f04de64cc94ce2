// What the image format readers share: the formats and the facts a reader
// finds in a header.
#pragma once

#include <cstdint>

#include "metadata/readertable.h"

namespace qb {

enum TImageInfoFormat {
  iifUnknow,
  iifJPG,
  iifPNG,
  iifBMP,
  iifGIF,
  iifTIFF,
  iifICO,
  iifCUR,
  iifPSD,
  iifTGA,  // never reported
  iifWEBP,
  iifPBM,
  iifPGM,
  iifPPM,
  iifPAM,
  iifPFM,
};

// The header facts of one image. A reader fills what its format holds and
// sets Format on success; a failed reader may leave part of its work here.
struct TImageFacts {
  std::int32_t ResolutionUnit = 0;  // 0 none, 1 dots per inch, 2 dots per centimetre
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t ColorDepth = 0;  // bits per pixel
  std::int32_t ResolutionX = 0;
  std::int32_t ResolutionY = 0;
  std::int32_t ImageCount = 0;
  std::int32_t Quality = 0;
  TImageInfoFormat Format = iifUnknow;
};

}  // namespace qb

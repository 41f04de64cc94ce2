// PNG: frame size and colour depth from the IHDR chunk.
#pragma once

#include <cstdint>

#include "metadata/image/imagecommon.h"

namespace qb {

class TMetaFile;

// iifPNG when the first kSignatureBytes bytes open such a file,
// otherwise iifUnknow.
TImageInfoFormat DetectPng(const unsigned char* head);

// Reads the header from the start of f into r. True (with r.Format set) when
// it holds an image of this format.
bool ReadPng(TMetaFile& f, TImageFacts& r);

// Bits per pixel from the IHDR bit depth and colour type (also used for the
// PNG images inside icons).
std::int32_t PngBitsPerPixel(unsigned bitDepth, unsigned colourType);

}  // namespace qb

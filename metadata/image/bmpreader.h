// BMP: frame size and colour depth from the bitmap info header.
#pragma once

#include "metadata/image/imagecommon.h"

namespace qb {

class TMetaFile;

// iifBMP when the first kSignatureBytes bytes open such a file,
// otherwise iifUnknow.
TImageInfoFormat DetectBmp(const unsigned char* head);

// Reads the header from the start of f into r. True (with r.Format set) when
// it holds an image of this format.
bool ReadBmp(TMetaFile& f, TImageFacts& r);

}  // namespace qb

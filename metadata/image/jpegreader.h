// JPEG: frame size and components from the first start-of-frame marker,
// resolution from a JFIF segment, quality from the bytes per pixel.
#pragma once

#include "metadata/image/imagecommon.h"

namespace qb {

class TMetaFile;

// iifJPG when the first kSignatureBytes bytes open such a file,
// otherwise iifUnknow.
TImageInfoFormat DetectJpeg(const unsigned char* head);

// Reads the header from the start of f into r. True (with r.Format set) when
// it holds an image of this format.
bool ReadJpeg(TMetaFile& f, TImageFacts& r);

}  // namespace qb

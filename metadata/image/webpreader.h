// WebP (VP8, VP8L, VP8X): frame size from the first chunk.
#pragma once

#include "metadata/image/imagecommon.h"

namespace qb {

class TMetaFile;

// iifWEBP when the first kSignatureBytes bytes open such a file,
// otherwise iifUnknow.
TImageInfoFormat DetectWebp(const unsigned char* head);

// Reads the header from the start of f into r. True (with r.Format set) when
// it holds an image of this format.
bool ReadWebp(TMetaFile& f, TImageFacts& r);

}  // namespace qb

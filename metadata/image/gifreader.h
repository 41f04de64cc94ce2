// GIF: frame size and palette depth from the screen descriptor; the image
// count from the image descriptors of the block stream.
#pragma once

#include "metadata/image/imagecommon.h"

namespace qb {

class TMetaFile;

// iifGIF when the first kSignatureBytes bytes open such a file,
// otherwise iifUnknow.
TImageInfoFormat DetectGif(const unsigned char* head);

// Reads the header from the start of f into r. True (with r.Format set) when
// it holds an image of this format.
bool ReadGif(TMetaFile& f, TImageFacts& r);

}  // namespace qb

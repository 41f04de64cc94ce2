// TIFF (either byte order): frame size, colour depth and resolution from
// the first directory; the image count from the directory chain.
#pragma once

#include "metadata/image/imagecommon.h"

namespace qb {

class TMetaFile;

// iifTIFF when the first kSignatureBytes bytes open such a file,
// otherwise iifUnknow.
TImageInfoFormat DetectTiff(const unsigned char* head);

// Reads the header from the start of f into r. True (with r.Format set) when
// it holds an image of this format.
bool ReadTiff(TMetaFile& f, TImageFacts& r);

}  // namespace qb

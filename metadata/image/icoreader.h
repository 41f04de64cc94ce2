// ICO and CUR: the image count and the widest image's size and depth.
#pragma once

#include "metadata/image/imagecommon.h"

namespace qb {

class TMetaFile;

// iifICO or iifCUR when the first kSignatureBytes bytes open such a file,
// otherwise iifUnknow.
TImageInfoFormat DetectIco(const unsigned char* head);

// Reads the header from the start of f into r. True (with r.Format set) when
// it holds an image of this format.
bool ReadIco(TMetaFile& f, TImageFacts& r);

}  // namespace qb

// Netpbm (PBM, PGM, PPM, PAM) and PFM: frame size and colour depth from
// the text header.
#pragma once

#include "metadata/image/imagecommon.h"

namespace qb {

class TMetaFile;

// iifPBM, iifPGM, iifPPM, iifPAM or iifPFM when the first kSignatureBytes bytes open such a file,
// otherwise iifUnknow.
TImageInfoFormat DetectPnm(const unsigned char* head);

// Reads the header from the start of f into r. True (with r.Format set) when
// it holds an image of this format.
bool ReadPnm(TMetaFile& f, TImageFacts& r);

}  // namespace qb

// Flash Video: frame size, frame rate and duration from the onMetaData
// script tag.
#pragma once

#include "metadata/video/videocommon.h"

namespace qb {

class TMetaFile;

// vifFLV when the first kSignatureBytes bytes open such a file, otherwise
// vifUnknown.
TVideoInfoFormat DetectFlv(const unsigned char* head);

// Reads the container from the start of f into r. True when it holds a file
// of this format.
bool ReadFLV(TMetaFile& f, const TVideoReadOptions& options, TVideoFacts& r);

}  // namespace qb

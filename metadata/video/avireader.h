// AVI: frame size, frame rate and duration from the main AVI header.
#pragma once

#include "metadata/video/videocommon.h"

namespace qb {

class TMetaFile;

// vifAVI when the first kSignatureBytes bytes open such a file, otherwise
// vifUnknown.
TVideoInfoFormat DetectAvi(const unsigned char* head);

// Reads the container from the start of f into r. True when it holds a file
// of this format.
bool ReadAVI(TMetaFile& f, const TVideoReadOptions& options, TVideoFacts& r);

}  // namespace qb

// Matroska / WebM: the first video track's frame size and the duration;
// a frame rate from the block count when the options ask for it.
#pragma once

#include "metadata/video/videocommon.h"

namespace qb {

class TMetaFile;

// vifMKV when the first kSignatureBytes bytes open such a file, otherwise
// vifUnknown.
TVideoInfoFormat DetectMkv(const unsigned char* head);

// Reads the container from the start of f into r. True when it holds a file
// of this format.
bool ReadMKV(TMetaFile& f, const TVideoReadOptions& options, TVideoFacts& r);

}  // namespace qb

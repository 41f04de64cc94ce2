// The MP4 / QuickTime family: frame size (turned when the matrix rotates),
// duration and frame rate from the moov box.
#pragma once

#include "metadata/video/videocommon.h"

namespace qb {

class TMetaFile;

// vifMP4 when the first kSignatureBytes bytes open such a file, otherwise
// vifUnknown.
TVideoInfoFormat DetectMp4(const unsigned char* head);

// Reads the container from the start of f into r. True when it holds a file
// of this format.
bool ReadMP4(TMetaFile& f, const TVideoReadOptions& options, TVideoFacts& r);

// True when the 12 leading bytes carry an "ftyp" box with a brand of the MP4
// family we read (byte 9 selects the pattern; bytes 0-2 are not compared).
bool IsKnownMp4Brand(const unsigned char* first12);

}  // namespace qb

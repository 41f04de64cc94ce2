// Caps on sizes and counts taken from files by the metadata readers. Every
// reader checks against these before it allocates, loops or recurses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qb::limits {

// TIFF: directories followed in one chain before the file counts as looping.
inline constexpr int kTiffMaxDirectories = 100000;
// TIFF: bytes of a bits-per-sample array read from the file.
inline constexpr std::uint32_t kTiffMaxSampleArrayBytes = 64 * 1024;
// ICO/CUR: images listed in the directory.
inline constexpr int kIconMaxImages = 4096;
// Netpbm: header bytes read after the two magic bytes.
inline constexpr int kPnmHeaderBytes = 257;


// Text information: bytes read and decoded per step. Memory stays near a few
// times this for any file size.
inline constexpr std::size_t kTextBlockBytes = 1u << 16;
// Text information: bytes held back at a block end to keep a character or a
// UTF-7 run whole; a longer run is decoded in pieces.
inline constexpr std::size_t kTextMaxHeldBytes = 1u << 20;

// PDF: bytes one inflated stream may produce (cross-reference and object
// streams, metadata); the rest of a bigger stream is not read.
inline constexpr std::size_t kPdfMaxInflateBytes = 64u << 20;
// PDF: bytes read to parse one object or trailer dictionary.
inline constexpr std::size_t kPdfMaxObjectBytes = 4u << 20;
// PDF: cross-reference sections followed through Prev and XRefStm.
inline constexpr int kPdfMaxXRefSections = 1024;
// PDF: entries kept from all cross-reference sections together, and the
// highest object number accepted (the format's own limit).
inline constexpr std::size_t kPdfMaxXRefEntries = 1u << 22;
inline constexpr std::int64_t kPdfMaxObjectNumber = 8388607;
// PDF: nesting of arrays and dictionaries in one value.
inline constexpr int kPdfMaxNesting = 64;
// PDF: references followed in a row to reach one value (indirect lengths,
// counts, page trees).
inline constexpr int kPdfMaxResolveDepth = 16;
// PDF: bytes at the end of the file searched for "startxref".
inline constexpr std::size_t kPdfTailBytes = 1024;
// PDF: window and overlap of the page scan over the whole file.
inline constexpr std::size_t kPdfScanWindowBytes = 1u << 20;
inline constexpr std::size_t kPdfScanOverlapBytes = 16;
// PDF: decoded object streams kept while one file is read.
inline constexpr std::size_t kPdfCachedObjectStreams = 4;

// RTF: bytes read from the start of the file; the information group
// follows the header tables.
inline constexpr std::size_t kRtfHeadBytes = 4u << 20;
// HTML: bytes read from the start of the page for its title and meta data.
inline constexpr std::size_t kHtmlHeadBytes = 16u << 20;

}  // namespace qb::limits

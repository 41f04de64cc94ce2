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
// PNG: chunks walked before the first IDAT in search of acTL.
inline constexpr int kPngMaxChunks = 4096;
// WebP: chunks walked to count the frames of an animation.
inline constexpr int kWebpMaxChunks = 1 << 16;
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
inline constexpr std::size_t kHtmlHeadBytes = 2u << 20;
// Parts read only for their metadata (core.xml, app.xml, meta.xml, an EPUB
// container and package document, a PDF's XMP packet): a larger part reads
// as missing (an XMP packet is cut there). Real ones are a few KiB; the
// caps keep a small crafted package from inflating into a huge tree.
inline constexpr std::uint64_t kPackageMetaXmlBytes = 4u << 20;
// Nodes of one parsed document part or page head (TDocDOM::MaxNodes): real
// metadata parts hold a few hundred. A parse cut there gives no values.
inline constexpr std::size_t kDocumentMaxDomNodes = 100'000;
inline constexpr std::size_t kXmpMaxPacketBytes = 4u << 20;

}  // namespace qb::limits

namespace qb::limits {

// ---- Audio -------------------------------------------------------------------

// ID3v2: frames kept from one tag; the rest of the tag is not walked.
inline constexpr int kId3v2MaxFrames = 4096;
// ID3v2: data bytes loaded for one frame; a larger frame is passed over
// without its data (pictures are never loaded, whatever their size).
inline constexpr std::uint32_t kId3v2MaxFrameBytes = 1024 * 1024;
// ID3v2: tag bytes loaded into memory to undo whole-tag unsynchronisation.
inline constexpr std::uint32_t kId3v2MaxUnsyncTagBytes = 16 * 1024 * 1024;
// MPEG audio: bytes scanned for the first run of frames before giving up.
inline constexpr std::int64_t kMpegMaxScanBytes = 4 * 1024 * 1024;
// Vorbis comments (FLAC, Ogg): bytes of one item kept; larger items (cover
// art) are passed over.
inline constexpr std::uint32_t kVorbisMaxItemBytes = 1024 * 1024;
// Vorbis comments: items kept from one comment block.
inline constexpr std::uint32_t kVorbisMaxItems = 10000;
// Ogg: pages searched for a Theora comment header; pages read backwards from
// the end for the last granule position.
inline constexpr int kOggMaxTheoraPages = 17;
inline constexpr std::int64_t kOggGranuleSearchBytes = 40961 + 3;
// FLAC: metadata blocks walked before the audio is assumed.
inline constexpr int kFlacMaxBlocks = 1024;
// APE tag: bytes of the item area, items and one item's value bytes kept.
inline constexpr std::uint32_t kApeMaxTagBytes = 16 * 1024 * 1024;
inline constexpr std::uint32_t kApeMaxItems = 1000;
inline constexpr std::uint32_t kApeMaxItemBytes = 1024 * 1024;
// APE tag: key length (the format allows 255 characters).
inline constexpr std::size_t kApeMaxKeyBytes = 255;
// ASF: header objects walked, extended content descriptors read.
inline constexpr std::uint32_t kAsfMaxHeaderObjects = 1024;
inline constexpr std::uint32_t kAsfMaxDescriptors = 4096;
// WavPack: blocks walked to count samples when the header gives no total.
inline constexpr std::int64_t kWavPackMaxBlocks = 10 * 1000 * 1000;
// RIFF (WAV, WavPack 3): chunks walked before giving up.
inline constexpr int kRiffMaxChunks = 4096;

}  // namespace qb::limits

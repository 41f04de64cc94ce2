// Caps of the controls library: sizes a control or the renderer will not go
// beyond, whatever the caller or the user asks for. One plain list; every
// control compares against these.
#pragma once

#include <cstdint>

namespace qb::limits {

// Zoom factors of the picture views. Ctrl+wheel moves by kZoomStep; the
// factor never goes below kMinZoomFactor (a zero or negative factor would
// give pictures without size) nor above kMaxZoomFactor.
inline constexpr double kZoomStep = 0.05;
inline constexpr double kMinZoomFactor = 0.05;
inline constexpr double kMaxZoomFactor = 32.0;

// Wheel travel of one notch. Touchpads send smaller deltas; views add them up
// until a full notch, so a zoom step does not depend on the device.
inline constexpr int kWheelNotchDelta = 120;

// The renderer's growing bitmap: each side at most this many pixels (the
// raster engine's coordinate range), and at most kMaxBitmapBytes of pixels
// (4 bytes each). Drawing past either cap is refused, never a crash.
inline constexpr std::int32_t kMaxBitmapSidePx = 32767;
inline constexpr std::int64_t kMaxBitmapBytes = std::int64_t{512} << 20;

// The renderer's bitmap may grow taller than kMaxBitmapSidePx (its width and
// the byte cap still hold): text and filled rows draw correctly far beyond
// 32,767 px (measured at 100,000), and an image of a few thousand list rows
// needs the height.
inline constexpr std::int32_t kMaxRenderBitmapHeightPx = 1000000;

// libjpeg refuses images with a side above this; a larger JPEG save fails
// cleanly before the encoder is asked.
inline constexpr std::int32_t kMaxJpegSidePx = 65500;

}  // namespace qb::limits

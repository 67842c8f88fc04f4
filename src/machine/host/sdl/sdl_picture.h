// The adapter's picture scaled to the window's pixels, straight from its colour
// numbers into 32-bit pixels.
//
// Each axis is scaled on its own. Where the window has at least as many pixels
// as the picture, each window pixel takes the picture's pixel under its centre
// (sharp blocks, no blur). Where it has fewer, each window pixel is the average
// of the picture's pixels it covers, weighted by how much of each it covers, so
// that no line of a character is dropped.
//
// Offers: SdlPixelLayout, SdlScale, SdlScaleSetUp, SdlScaleRows, SdlScaleReach,
// SdlFirstWindowSize.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/host/host.h"

// Where a 32-bit pixel keeps its 8-bit channels; `fixed` is or-ed in (opaque alpha).
struct SdlPixelLayout {
  int rShift = 16, gShift = 8, bShift = 0;
  std::uint32_t fixed = 0xff000000u;
};

// One window pixel along an axis: `count` picture pixels from `first`, their
// weights (out of SdlScaleOne) at weights[weightAt ...].
struct SdlScaleTap {
  int first = 0, count = 0, weightAt = 0;
};

struct SdlScaleAxis {
  int from = 0, to = 0;  // picture pixels, window pixels
  bool nearest = true;
  std::vector<SdlScaleTap> taps;  // one per window pixel
  std::vector<std::uint16_t> weights;
};

struct SdlScale {
  SdlScaleAxis x, y;
};

constexpr int SdlScaleOne = 256;

// A scale from a picture of fromW x fromH to toW x toH window pixels (all > 0).
void SdlScaleSetUp(SdlScale& scale, int fromW, int fromH, int toW, int toH);

// Window rows y0 .. y1 - 1 of the scaled picture, written to `out` (row y0 first,
// `pitch` pixels from one row to the next, toW pixels each).
void SdlScaleRows(const SdlScale& scale, const HostScreen& screen, const SdlPixelLayout& layout, std::uint32_t* out,
                  int pitch, int y0, int y1);

// The window rows (y0 .. y1 - 1) that picture rows from .. to - 1 reach.
void SdlScaleReach(const SdlScaleAxis& axis, int from, int to, int& y0, int& y1);

// The window's first size for a picture of this size: the smallest 4:3 size
// that holds the picture at its own size, times the largest whole factor that
// fits in nine tenths of the desktop; on a desktop too small for even that, the
// largest 4:3 size that fits. usableW, usableH <= 0: the desktop is not known.
void SdlFirstWindowSize(int pictureW, int pictureH, int usableW, int usableH, int& w, int& h);

// The adapter's picture scaled to the window's pixels, straight from its colour
// numbers into 32-bit pixels.
//
// Each axis is scaled on its own. Where the window has at least as many pixels
// as the picture, each window pixel takes the picture's pixel under its centre
// (sharp blocks, no blur). Where it has fewer, each window pixel is the average
// of the picture's pixels it covers, weighted by how much of each it covers, so
// that no line of a character is dropped.
//
// The picture's place in the window (a 4:3 screen, letterboxed) is also what
// the mouse is measured against.
//
// Offers: SdlPixelLayout, SdlScale, SdlScaleSetUp, SdlScaleRows, SdlScaleReach,
// SdlFirstWindowSize, SdlPictureRect, SdlPointerFraction, SdlPointerPlace.
#pragma once

#include <SDL.h>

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

// The largest 4:3 rectangle centred in an area of this size.
SDL_Rect SdlPictureRect(int width, int height);

// A point of the area as the mouse driver takes it: the emulated screen's pixel
// under the point (of a screen of screenWidth x screenHeight shown in picture),
// as a fraction 0 (the first pixel) .. 1 (the last); outside the picture the
// nearest edge.
void SdlPointerFraction(const SDL_Rect& picture, int screenWidth, int screenHeight, int x, int y, double& fx,
                        double& fy);

// The other way: the point of the area at the centre of the screen pixel at
// (fx, fy), fractions as above, rounded to the nearest pixel.
void SdlPointerPlace(const SDL_Rect& picture, int screenWidth, int screenHeight, double fx, double fy, int& x, int& y);

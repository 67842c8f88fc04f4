// Scaling the picture into the window: nearest pixel when enlarging, an area
// average when shrinking; the window's first size; the picture's place in the
// window and the pointer's fraction of it.
#include "machine/host/sdl/sdl_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "machine/host/keys.h"

namespace {

// Works out, for each of the `to` window pixels, which picture pixels it shows and with what
// weights. Both lengths must be at least 1, which SdlScaleSetUp sees to. The weights of one tap
// add up to exactly SdlScaleOne, and AveragedRows depends on that.
void SetUpAxis(SdlScaleAxis& a, int from, int to) {
  a.from = from;
  a.to = to;
  a.nearest = to >= from;
  a.taps.assign(static_cast<std::size_t>(to), SdlScaleTap{});
  a.weights.clear();
  const long n = from, l = to;
  for (long d = 0; d < l; ++d) {
    SdlScaleTap& t = a.taps[static_cast<std::size_t>(d)];
    t.weightAt = static_cast<int>(a.weights.size());
    if (a.nearest) {
      // Enlarging 2 to 4 gives picture pixels 0, 0, 1, 1; equal lengths give each pixel itself.
      t.first = static_cast<int>(((2 * d + 1) * n) / (2 * l));  // the pixel under the centre
      t.count = 1;
      a.weights.push_back(SdlScaleOne);
      continue;
    }
    // In units of 1/(from * to) of the axis: window pixel d spans [d*n, (d+1)*n),
    // picture pixel s spans [s*l, (s+1)*l).
    const long lo = d * n, hi = (d + 1) * n;
    t.first = static_cast<int>(lo / l);
    // The span's end is exclusive, hence hi - 1. Shrinking 4 to 2, window pixel 1 spans [4, 8) and
    // ends in picture pixel 3; without the - 1 it would reach pixel 4, past the picture.
    const int last = static_cast<int>((hi - 1) / l);
    t.count = last - t.first + 1;
    int given = 0, largest = t.weightAt;
    for (int s = t.first; s <= last; ++s) {
      const long overlap = std::min(hi, (s + 1) * l) - std::max(lo, s * l);
      // The share of the span, rounded to nearest. With a one of 256, shrinking 3 to 1 gives 85
      // three times, 255 in all; the correction after the loop makes the first 86.
      const auto w = static_cast<std::uint16_t>((overlap * SdlScaleOne + n / 2) / n);
      a.weights.push_back(w);
      given += w;
      if (w > a.weights[static_cast<std::size_t>(largest)]) largest = static_cast<int>(a.weights.size()) - 1;
    }
    // Rounding may leave the sum a little off one: the largest share takes the difference.
    a.weights[static_cast<std::size_t>(largest)] =
        static_cast<std::uint16_t>(a.weights[static_cast<std::size_t>(largest)] + (SdlScaleOne - given));
  }
}

// Always 256 entries, so that any byte of the picture is a valid index even when the screen has
// fewer colours or no palette.
std::array<HostRgb, 256> Colours(const HostScreen& s) {
  std::array<HostRgb, 256> c{};
  for (int i = 0; i < 256 && i < s.colors && s.palette != nullptr; ++i) c[static_cast<std::size_t>(i)] = s.palette[i];
  return c;
}

// Each channel must fit in 8 bits, or it would spill into its neighbour.
std::uint32_t Pack(const SdlPixelLayout& p, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return p.fixed | r << p.rShift | g << p.gShift | b << p.bShift;
}

const std::uint8_t* SourceRow(const HostScreen& s, int y) {
  return s.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width);
}

// Both axes enlarged: every window pixel is one picture pixel through the palette.
void NearestRows(const SdlScale& sc, const HostScreen& s, const SdlPixelLayout& p, std::uint32_t* out, int pitch,
                 int y0, int y1) {
  std::array<std::uint32_t, 256> lut{};
  const std::array<HostRgb, 256> c = Colours(s);
  for (std::size_t i = 0; i < lut.size(); ++i) lut[i] = Pack(p, c[i].r, c[i].g, c[i].b);
  const std::size_t w = static_cast<std::size_t>(sc.x.to);
  const std::uint32_t* previous = nullptr;
  // No tap has source -1, so the first row of a call is always drawn and `previous` is not read
  // while null, even when y0 falls amid repeated rows.
  int previousSource = -1;
  // `out` starts at window row y0, not row 0, and `pitch` counts 32-bit pixels, not bytes.
  for (int y = y0; y < y1; ++y, out += pitch) {
    const int sy = sc.y.taps[static_cast<std::size_t>(y)].first;
    if (sy == previousSource) {
      std::memcpy(out, previous, w * sizeof(std::uint32_t));  // a repeated picture row
    } else {
      const std::uint8_t* row = SourceRow(s, sy);
      if (sc.x.from == sc.x.to) {  // the width as it is: VGA, EGA and CGA in their first window
        for (std::size_t x = 0; x < w; ++x) out[x] = lut[row[x]];
      } else {
        for (std::size_t x = 0; x < w; ++x) out[x] = lut[row[sc.x.taps[x].first]];
      }
    }
    previous = out;
    previousSource = sy;
  }
}

// One picture row scaled across: three channels per window pixel, times SdlScaleOne.
void AcrossRow(const SdlScaleAxis& ax, const std::array<HostRgb, 256>& c, const std::uint8_t* row,
               std::vector<std::uint32_t>& across) {
  for (std::size_t x = 0; x < ax.taps.size(); ++x) {
    const SdlScaleTap& t = ax.taps[x];
    std::uint32_t r = 0, g = 0, b = 0;
    for (int k = 0; k < t.count; ++k) {
      const HostRgb& rgb = c[row[t.first + k]];
      const std::uint32_t w = ax.weights[static_cast<std::size_t>(t.weightAt + k)];
      r += w * rgb.r;
      g += w * rgb.g;
      b += w * rgb.b;
    }
    across[3 * x] = r;
    across[3 * x + 1] = g;
    across[3 * x + 2] = b;
  }
}

// Shrinks in two passes: each picture row under a window row is scaled across, then added with its
// vertical weight. An axis that is not shrunk has taps of one pixel with full weight, so it passes
// through unchanged.
void AveragedRows(const SdlScale& sc, const HostScreen& s, const SdlPixelLayout& p, std::uint32_t* out, int pitch,
                  int y0, int y1) {
  const std::array<HostRgb, 256> c = Colours(s);
  const std::size_t w = static_cast<std::size_t>(sc.x.to);
  std::vector<std::uint32_t> across(3 * w), sum(3 * w);
  // Half of the divisor, to round to nearest. Since both sets of weights add up to one, a sum is
  // at most 255 * 65536, which with this added still fits 32 bits and shifts down to 255.
  constexpr std::uint32_t Half = SdlScaleOne * SdlScaleOne / 2;
  for (int y = y0; y < y1; ++y, out += pitch) {
    const SdlScaleTap& t = sc.y.taps[static_cast<std::size_t>(y)];
    std::fill(sum.begin(), sum.end(), 0u);
    for (int k = 0; k < t.count; ++k) {
      AcrossRow(sc.x, c, SourceRow(s, t.first + k), across);
      const std::uint32_t wy = sc.y.weights[static_cast<std::size_t>(t.weightAt + k)];
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += wy * across[i];
    }
    for (std::size_t x = 0; x < w; ++x) {
      out[x] = Pack(p, (sum[3 * x] + Half) >> 16, (sum[3 * x + 1] + Half) >> 16, (sum[3 * x + 2] + Half) >> 16);
    }
  }
}

}  // namespace

// A minimised window or an empty picture may give a length of 0; taking it as 1 keeps SetUpAxis
// from dividing by zero.
void SdlScaleSetUp(SdlScale& scale, int fromW, int fromH, int toW, int toH) {
  SetUpAxis(scale.x, std::max(fromW, 1), std::max(toW, 1));
  SetUpAxis(scale.y, std::max(fromH, 1), std::max(toH, 1));
}

void SdlScaleRows(const SdlScale& scale, const HostScreen& screen, const SdlPixelLayout& layout, std::uint32_t* out,
                  int pitch, int y0, int y1) {
  // The taps index the picture directly, so a picture of another size could be read past its end.
  // Nothing is drawn until SdlScaleSetUp has run for the new size.
  if (screen.pixels == nullptr || screen.width != scale.x.from || screen.height != scale.y.from) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, scale.y.to);
  if (y0 >= y1) return;
  if (scale.x.nearest && scale.y.nearest) {
    NearestRows(scale, screen, layout, out, pitch, y0, y1);
  } else {
    AveragedRows(scale, screen, layout, out, pitch, y0, y1);
  }
}

// Finds the window rows [y0, y1) that draw on picture rows [from, to), for repainting only what
// changed. Binary search works because neither the start nor the end of the taps ever goes back.
// Shrinking 3 to 2, picture row 1 reaches both window rows, row 2 only the second.
void SdlScaleReach(const SdlScaleAxis& axis, int from, int to, int& y0, int& y1) {
  const auto begin = axis.taps.begin(), end = axis.taps.end();
  const auto first = std::partition_point(begin, end, [&](const SdlScaleTap& t) { return t.first + t.count <= from; });
  const auto last = std::partition_point(first, end, [&](const SdlScaleTap& t) { return t.first < to; });
  y0 = static_cast<int>(first - begin);
  y1 = static_cast<int>(last - begin);
}

void SdlFirstWindowSize(int pictureW, int pictureH, int usableW, int usableH, int& w, int& h) {
  // The smallest 4:3 size holding the picture, in whole steps of 4 by 3.
  const int steps = std::max((std::max(pictureW, 1) + 3) / 4, (std::max(pictureH, 1) + 2) / 3);
  // 320x200 needs 80 steps for its width and 67 for its height, so the base is 320x240.
  const int baseW = 4 * steps, baseH = 3 * steps;
  w = baseW;
  h = baseH;
  if (usableW <= 0 || usableH <= 0) return;
  // Whole multiples within nine tenths of the usable area: a 320x240 base on 1920x1040 allows 5
  // across and 3 down, giving 960x720.
  const int factor = std::min(usableW * 9 / 10 / baseW, usableH * 9 / 10 / baseH);
  if (factor >= 1) {
    w = baseW * factor;
    h = baseH * factor;
  } else if (usableW < baseW || usableH < baseH) {
    // Reached only when the base exceeds the whole area; one that merely exceeds nine tenths of it
    // keeps its size.
    const SDL_Rect fit = SdlPictureRect(usableW, usableH);
    w = fit.w;
    h = fit.h;
  }
}

// The largest centred 4:3 rectangle: 1920x1080 gives 1440x1080 at x 240. Negative sizes count as
// 0.
SDL_Rect SdlPictureRect(int width, int height) {
  const long w = std::max(width, 0), h = std::max(height, 0);
  SDL_Rect r{0, 0, static_cast<int>(w), static_cast<int>(h)};
  if (w * 3 > h * 4) {
    r.w = static_cast<int>((h * 4 + 1) / 3);  // nearest, and never wider than the area
  } else {
    r.h = static_cast<int>((w * 3 + 2) / 4);
  }
  r.x = static_cast<int>((w - r.w) / 2);
  r.y = static_cast<int>((h - r.h) / 2);
  return r;
}

void SdlPointerFraction(const SDL_Rect& picture, int screenWidth, int screenHeight, int x, int y, double& fx,
                        double& fy) {
  fx = HostPointerFraction(x - picture.x + 0.5, picture.w, screenWidth);  // the window pixel's middle
  fy = HostPointerFraction(y - picture.y + 0.5, picture.h, screenHeight);
}

// The way back from SdlPointerFraction: 0 is the first picture pixel and 1 the last.
void SdlPointerPlace(const SDL_Rect& picture, int screenWidth, int screenHeight, double fx, double fy, int& x, int& y) {
  auto place = [](double f, int start, int length, int pixels) {
    if (length <= 0 || pixels <= 0) return start;
    if (!(f >= 0.0)) f = 0.0;  // also NaN
    const long pixel = std::lround(std::min(f, 1.0) * (pixels - 1));
    // Aims at the middle of the pixel's span, so that in an enlarged picture truncation stays on
    // that pixel. With 320 pixels over 1440 from x 240, fraction 0 gives 242 and fraction 1 gives
    // 1677.
    return start + static_cast<int>(((2 * pixel + 1) * length) / (2L * pixels));
  };
  x = place(fx, picture.x, picture.w, screenWidth);
  y = place(fy, picture.y, picture.h, screenHeight);
}

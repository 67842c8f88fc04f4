// What the graphics library's tests share: a host that can or cannot show
// graphics, a fixture that starts a fresh machine, pictures to compare, and a
// reference rasteriser (lines stepped one pixel at a time, text copied cell by
// cell from the font) that is deliberately simpler than the library's.
//
// Offers: BgiTestHost, BgiTest, BgiModeCase, BgiModeCases, BgiModeName, BgiCaseName,
// BgiOpenMode, Pic, PicRect, PicSnapshot, PicDiff, RefLine, RefThickLine, RefText.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "machine/bgi/graphics.h"
#include "machine/host/host.h"
#include "machine/start/start.h"

// ---- the host

struct BgiTestHost {
  bool display = true;  // what openScreen answers
  int opened = 0, closed = 0, presented = 0;
  int width = 0, height = 0;  // of the last openScreen
  HostRows written;           // what the last present was told
};

inline void PrintTo(const HostRows& r, std::ostream* os) { *os << "rows " << r.first << " .. " << r.end - 1; }

inline BgiTestHost& TestHost() {
  static BgiTestHost host;
  return host;
}

inline const HostBackend& BgiTestBackend() {
  static const HostBackend backend = {
      [](int w, int h) {
        ++TestHost().opened;
        TestHost().width = w;
        TestHost().height = h;
        return TestHost().display;
      },
      [] { ++TestHost().closed; },
      [](const HostScreen&, HostRows rows) {
        ++TestHost().presented;
        TestHost().written = rows;
      },
      [](bool) {},
      [](int) {},
      [](int) {},
      [](int) {},
  };
  return backend;
}

// ---- the modes

struct BgiModeCase {
  const char* name;
  int driver, mode;
  int width, height, colors;
};

inline const std::vector<BgiModeCase>& BgiModeCases() {
  static const std::vector<BgiModeCase> cases = {
      {"CGA", CGA, CGAHI, 640, 200, 2},       {"EGA", EGA, EGAHI, 640, 350, 16},
      {"EGA64", EGA64, EGA64HI, 640, 350, 4}, {"Hercules", HERCMONO, HERCMONOHI, 720, 348, 2},
      {"VGA", VGA, VGAMED, 640, 350, 16},
  };
  return cases;
}

inline void PrintTo(const BgiModeCase& c, std::ostream* os) { *os << c.name; }

inline std::string BgiModeName(const testing::TestParamInfo<BgiModeCase>& p) { return p.param.name; }

// Names a parameterised case by its `what`.
template <class Case>
std::string BgiCaseName(const testing::TestParamInfo<Case>& p) {
  return p.param.what;
}

// A fresh machine for every test: the host shows graphics, the adapter is VGA,
// graphics is closed and no driver is registered.
class BgiTest : public testing::Test {
 protected:
  void SetUp() override { StartMachine(VGA); }
  void TearDown() override { closegraph(); }

  static void StartMachine(int adapter) {
    MachineConfig config;
    config.adapter = adapter;
    MachineStart(BgiTestBackend(), config);
    TestHost() = BgiTestHost{};
  }
};

inline void BgiRegisterAll() {
  ASSERT_GE(registerbgidriver(BgiHercDriver), 0);
  ASSERT_GE(registerbgidriver(BgiCgaDriver), 0);
  ASSERT_GE(registerbgidriver(BgiEgaVgaDriver), 0);
}

inline void BgiOpenMode(int driver, int mode) {
  BgiRegisterAll();
  int d = driver, m = mode;
  initgraph(&d, &m, "");
  ASSERT_EQ(graphresult(), grOk);
}

// ---- pictures

struct PicRect {
  int left, top, right, bottom;  // inclusive
  bool Has(long long x, long long y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

struct Pic {
  int width = 0, height = 0;
  std::vector<std::uint8_t> px;

  Pic() = default;
  Pic(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}
  PicRect Full() const { return {0, 0, width - 1, height - 1}; }
  std::uint8_t At(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
  // Sets a pixel when it lies inside `clip` (and on the picture).
  void Plot(const PicRect& clip, long long x, long long y, int color) {
    if (clip.Has(x, y) && Full().Has(x, y))
      px[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(color);
  }
  bool operator==(const Pic&) const = default;
};

inline Pic PicSnapshot() {
  const HostScreen s = BgiScreen();
  Pic p(s.width, s.height);
  if (s.width > 0) p.px.assign(s.pixels, s.pixels + p.px.size());
  return p;
}

// Empty when equal; otherwise how many pixels differ and the first few of them.
inline std::string PicDiff(const Pic& got, const Pic& want) {
  if (got.width != want.width || got.height != want.height)
    return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", wanted " +
           std::to_string(want.width) + "x" + std::to_string(want.height);
  std::string out;
  int count = 0;
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x)
      if (got.At(x, y) != want.At(x, y) && ++count <= 8)
        out += " (" + std::to_string(x) + "," + std::to_string(y) + ")=" + std::to_string(got.At(x, y)) +
               " wanted " + std::to_string(want.At(x, y));
  return count == 0 ? std::string() : std::to_string(count) + " pixels differ:" + out;
}

// ---- the reference rasteriser

// A thin line stepped along its major axis; the error term decides, step by
// step, when the minor coordinate moves on (exactly at half a pixel it does).
inline void RefLine(Pic& p, const PicRect& clip, int x1, int y1, int x2, int y2, int color) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const bool xMajor = dx >= dy;
  const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  int x = x1, y = y1, err = major;
  for (int i = 0; i <= major; ++i) {
    p.Plot(clip, x, y, color);
    if (xMajor) x += sx; else y += sy;
    err += 2 * minor;
    if (err >= 2 * major) {
      err -= 2 * major;
      if (xMajor) y += sy; else x += sx;
    }
  }
}

// A thick line: three thin lines side by side across the major axis.
inline void RefThickLine(Pic& p, const PicRect& clip, int x1, int y1, int x2, int y2, int color) {
  const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
  for (int d = -1; d <= 1; ++d) {
    if (xMajor) RefLine(p, clip, x1, y1 + d, x2, y2 + d, color);
    else RefLine(p, clip, x1 + d, y1, x2 + d, y2, color);
  }
}

// Text whose first cell has its top-left pixel at (x, y), horizontal.
inline void RefText(Pic& p, const PicRect& clip, int x, int y, const std::string& text, int color, int size = 1) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t* g = BgiGlyph(static_cast<unsigned char>(text[i]));
    const int cx = x + static_cast<int>(i) * 8 * size;
    for (int r = 0; r < 8 * size; ++r)
      for (int c = 0; c < 8 * size; ++c)
        if ((g[r / size] >> (7 - c / size)) & 1) p.Plot(clip, cx + c, y + r, color);
  }
}

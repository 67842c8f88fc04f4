// The picture's scaling into the window, the window's first size, the picture's
// place in it, and the pointer's fraction and the way back. No window is needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/host/sdl/sdl_picture.h"

namespace {

// Black with white pixels where `lit` says: text-like single-pixel strokes.
struct Strokes {
  int w, h;
  std::vector<std::uint8_t> pixels;
  HostRgb palette[2] = {{0, 0, 0}, {255, 255, 255}};
  Strokes(int width, int height) : w(width), h(height), pixels(static_cast<std::size_t>(width * height), 0) {}
  void Lit(int x, int y) { pixels[static_cast<std::size_t>(y * w + x)] = 1; }
  HostScreen Screen() const { return HostScreen{w, h, pixels.data(), palette, 2}; }
};

std::vector<std::uint32_t> Scaled(const HostScreen& s, int toW, int toH) {
  SdlScale scale;
  SdlScaleSetUp(scale, s.width, s.height, toW, toH);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(toW * toH), 0x12345678u);
  SdlScaleRows(scale, s, SdlPixelLayout{}, out.data(), toW, 0, toH);
  return out;
}

int Red(std::uint32_t p) { return static_cast<int>(p >> 16 & 0xff); }

TEST(PictureScale, EnlargingGivesEachPixelABlockOfItsOwnColourOnly) {
  struct Case {
    int fromW, fromH, toW, toH;
  };
  const Case cases[] = {{640, 350, 640, 480}, {720, 348, 720, 540}, {640, 200, 1280, 960}, {640, 350, 1003, 761}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.toW) + "x" + std::to_string(c.toH));
    Strokes s(c.fromW, c.fromH);
    for (int y = 0; y < c.fromH; ++y) {
      for (int x = (y % 3); x < c.fromW; x += 3) s.Lit(x, y);
    }
    const std::vector<std::uint32_t> out = Scaled(s.Screen(), c.toW, c.toH);
    int wrong = 0;
    for (int y = 0; y < c.toH && wrong < 5; ++y) {
      for (int x = 0; x < c.toW && wrong < 5; ++x) {
        // The picture's pixel under the centre of this window pixel.
        const int sx = (2 * x + 1) * c.fromW / (2 * c.toW), sy = (2 * y + 1) * c.fromH / (2 * c.toH);
        const std::uint32_t want = s.pixels[static_cast<std::size_t>(sy * c.fromW + sx)] != 0 ? 0xffffffffu : 0xff000000u;
        if (out[static_cast<std::size_t>(y * c.toW + x)] != want) {
          ADD_FAILURE() << "window pixel " << x << "," << y << " is " << std::hex << out[static_cast<std::size_t>(y * c.toW + x)];
          ++wrong;
        }
      }
    }
  }
}

// Shrinking: every one-pixel stroke of the picture still shows, at least at
// about half its brightness, where nearest sampling would drop some of them.
TEST(PictureScale, ShrinkingKeepsEveryOnePixelStroke) {
  struct Case {
    int fromW, fromH, toW, toH;
  };
  const Case cases[] = {{720, 348, 640, 480}, {720, 348, 480, 360}, {640, 350, 320, 240}, {640, 350, 213, 160}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromW) + "x" + std::to_string(c.fromH) + " in " + std::to_string(c.toW) + "x" +
                 std::to_string(c.toH));
    // A column stroke every 4 pixels across the middle row band, a row stroke every 4 rows at the left.
    Strokes s(c.fromW, c.fromH);
    for (int x = 1; x < c.fromW; x += 4) {
      for (int y = c.fromH / 2 - 8; y < c.fromH / 2 + 8; ++y) s.Lit(x, y);
    }
    for (int y = 1; y < c.fromH; y += 4) {
      for (int x = 0; x < 16; ++x) s.Lit(x, y);
    }
    const std::vector<std::uint32_t> out = Scaled(s.Screen(), c.toW, c.toH);
    auto at = [&](int x, int y) { return Red(out[static_cast<std::size_t>(y * c.toW + x)]); };
    const int midY = (c.fromH / 2) * c.toH / c.fromH;
    // Strong enough to tell from its neighbours: the share of a window pixel one picture pixel covers.
    const int least = 255 * c.toW / c.fromW * 2 / 5, leastY = 255 * c.toH / std::max(c.fromH, c.toH) * 2 / 5;
    for (int x = 1; x < c.fromW; x += 4) {
      const int wx0 = x * c.toW / c.fromW, wx1 = ((x + 1) * c.toW - 1) / c.fromW;
      int best = 0;
      for (int wx = wx0; wx <= wx1; ++wx) best = std::max(best, at(wx, midY));
      EXPECT_GE(best, least) << "the stroke at column " << x;
    }
    if (c.toH < c.fromH) {
      for (int y = 1; y < c.fromH; y += 4) {
        const int wy0 = y * c.toH / c.fromH, wy1 = ((y + 1) * c.toH - 1) / c.fromH;
        int best = 0;
        for (int wy = wy0; wy <= wy1; ++wy) best = std::max(best, at(2, wy));
        EXPECT_GE(best, leastY) << "the stroke at row " << y;
      }
    }
    // A plain area keeps its colour exactly: the shares of a window pixel add up to one.
    EXPECT_EQ(out[static_cast<std::size_t>((c.toH - 1) * c.toW + c.toW - 1)], 0xff000000u);
  }
  Strokes white(720, 348);
  for (auto& p : white.pixels) p = 1;
  for (std::uint32_t p : Scaled(white.Screen(), 533, 400)) ASSERT_EQ(p, 0xffffffffu);
}

TEST(PictureScale, PixelsGoWhereTheLayoutSaysAndColoursBeyondThePaletteAreBlack) {
  std::vector<std::uint8_t> pixels = {0, 1, 2, 200};
  const HostRgb palette[3] = {{0x11, 0x22, 0x33}, {0xaa, 0xbb, 0xcc}, {1, 2, 3}};
  const HostScreen screen{4, 1, pixels.data(), palette, 3};
  SdlScale scale;
  SdlScaleSetUp(scale, 4, 1, 4, 1);
  std::vector<std::uint32_t> out(4);
  SdlScaleRows(scale, screen, SdlPixelLayout{0, 8, 16, 0}, out.data(), 4, 0, 1);  // a byte order of red first
  EXPECT_EQ(out[0], 0x332211u);
  EXPECT_EQ(out[1], 0xccbbaau);
  EXPECT_EQ(out[2], 0x030201u);
  EXPECT_EQ(out[3], 0u);
}

TEST(PictureScale, ARowOfThePictureReachesTheWindowRowsDrawnFromIt) {
  struct Case {
    int from, to;
  };
  for (const Case c : {Case{350, 480}, Case{348, 540}, Case{350, 240}, Case{200, 960}, Case{350, 350}}) {
    SdlScale scale;
    SdlScaleSetUp(scale, 1, c.from, 1, c.to);
    for (int row = 0; row < c.from; row += 7) {
      int y0 = 0, y1 = 0;
      SdlScaleReach(scale.y, row, row + 2, y0, y1);
      for (int y = 0; y < c.to; ++y) {
        const SdlScaleTap& t = scale.y.taps[static_cast<std::size_t>(y)];
        const bool uses = t.first <= row + 1 && t.first + t.count > row;
        EXPECT_EQ(uses, y >= y0 && y < y1) << "rows " << row << ".." << row + 1 << " of " << c.from << ", window row "
                                           << y << " of " << c.to;
      }
    }
  }
}

TEST(WindowFirstSize, HoldsTheAdaptersPictureAtItsOwnSizeIn43) {
  struct Case {
    const char* adapter;
    int w, h;
    int usableW, usableH;
    int wantW, wantH;
  };
  const Case cases[] = {
      {"CGA", 640, 200, 1920, 1080, 1280, 960},   {"EGA", 640, 350, 1920, 1080, 1280, 960},
      {"EGA64", 640, 350, 1280, 1024, 640, 480},  {"Hercules", 720, 348, 1920, 1080, 720, 540},
      {"Hercules", 720, 348, 3840, 2160, 2160, 1620}, {"VGA", 640, 350, 3840, 2160, 2560, 1920},
      {"VGA", 640, 350, 0, 0, 640, 480},          {"Hercules", 720, 348, 0, 0, 720, 540},
      {"Hercules", 720, 348, 760, 560, 720, 540},  // fits, if not in nine tenths
      {"Hercules", 720, 348, 640, 480, 640, 480},  // the desktop is smaller: all of it, 4:3
      {"VGA", 640, 350, 800, 400, 533, 400},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    SdlFirstWindowSize(c.w, c.h, c.usableW, c.usableH, w, h);
    EXPECT_EQ(w, c.wantW) << c.adapter << " on " << c.usableW << "x" << c.usableH;
    EXPECT_EQ(h, c.wantH) << c.adapter << " on " << c.usableW << "x" << c.usableH;
  }
}

TEST(WindowPicture, TheLargest4By3RectangleCentred) {
  struct Case {
    int w, h;
    SDL_Rect want;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {800, 600, {0, 0, 800, 600}},
      {1000, 600, {100, 0, 800, 600}},  // bars left and right
      {800, 1000, {0, 200, 800, 600}},  // bars above and below
      {641, 480, {0, 0, 640, 480}},
      {100, 100, {0, 12, 100, 75}},
      {1, 1, {0, 0, 1, 1}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const SDL_Rect r = SdlPictureRect(c.w, c.h);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
  }
}

TEST(WindowPicture, ThePointerIsTheScreenPixelUnderItAsAFraction) {
  // A 640 x 350 screen shown in an 800 x 600 picture with bars of 100 on each side.
  const SDL_Rect picture{100, 0, 800, 600};
  struct Case {
    int x, y;
    double fx, fy;
  };
  const Case cases[] = {
      {100, 0, 0.0, 0.0},                    // the picture's first pixel
      {899, 599, 1.0, 1.0},                  // its last
      {500, 300, 320.0 / 639, 175.0 / 349},  // 400.5 * 640 / 800 = 320.4, 300.5 * 350 / 600 = 175.3
      {101, 1, 1.0 / 639, 0.0},              // 1.5 * 0.8 = 1.2; 1.5 * 350 / 600 = 0.875
      {102, 2, 2.0 / 639, 1.0 / 349},        // 2.5 * 0.8 = 2.0; 2.5 * 350 / 600 = 1.46
      {20, 300, 0.0, 175.0 / 349},           // in the bar on the left
      {950, -5, 1.0, 0.0},                   // in the bar on the right, above the window
      {400, 4000, 240.0 / 639, 1.0},
  };
  for (const Case& c : cases) {
    double fx = -1, fy = -1;
    SdlPointerFraction(picture, 640, 350, c.x, c.y, fx, fy);
    EXPECT_DOUBLE_EQ(fx, c.fx) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(fy, c.fy) << c.x << "," << c.y;
  }
}

TEST(PointerPlace, LandsOnThePixelWhoseFractionItIsGiven) {
  struct Case {
    SDL_Rect picture;
    int sw, sh;
  };
  const Case cases[] = {
      {{0, 0, 640, 480}, 640, 350}, {{0, 0, 720, 540}, 720, 348}, {{100, 0, 800, 600}, 640, 200},
      {{0, 65, 1280, 960}, 640, 350}, {{0, 0, 640, 480}, 640, 480},
  };
  for (const Case& c : cases) {
    for (int px = 0; px < c.sw; ++px) {
      const int py = px * (c.sh - 1) / (c.sw - 1);
      const double fx = static_cast<double>(px) / (c.sw - 1), fy = static_cast<double>(py) / (c.sh - 1);
      int x = 0, y = 0;
      SdlPointerPlace(c.picture, c.sw, c.sh, fx, fy, x, y);
      double backX = -1, backY = -1;
      SdlPointerFraction(c.picture, c.sw, c.sh, x, y, backX, backY);
      ASSERT_EQ(backX, fx) << "pixel " << px << "," << py << " at " << x << "," << y;
      ASSERT_EQ(backY, fy) << "pixel " << px << "," << py << " at " << x << "," << y;
    }
  }
  int x = 0, y = 0;
  SdlPointerPlace(SDL_Rect{100, 0, 800, 600}, 640, 350, -3.0, 7.0, x, y);
  EXPECT_EQ(x, 100);  // the first column's centre, in its block of 1.25
  EXPECT_EQ(y, 599);
}

}  // namespace

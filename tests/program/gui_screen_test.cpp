// The graphics screen: the start-up failures, the constants of each adapter,
// the opening screen, the pointer image, colour folding, the world mapping,
// clipping by window, and standard output while graphics is open.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "machine/bgi/graphics.h"
#include "mouse/mouse.h"

namespace {

struct StartFailure {
  const char* what;
  int adapter;        // what detection finds
  bool display;       // the host can show graphics
  int configured;     // GraphDriver before the start
  std::string message;
};

TEST(GuiStart, FailuresEndWithTheirMessageAndStatusOne) {
  const std::string error = " Graphics System Error: ";
  const StartFailure cases[] = {
      {"no adapter detected", -1, true, 0, "Auto detect: No graphics device detected\n"},
      {"configured MCGA", 9, true, 2, "Requested graphic device (2 - see .CFG file) is not supported\n"},
      {"configured PC3270", 9, true, 10, "Requested graphic device (10 - see .CFG file) is not supported\n"},
      {"configured 11", 9, true, 11, "Requested graphic device (11 - see .CFG file) is not supported\n"},
      {"detected EGA mono", 5, true, 0, "Requested graphic device (5 - see .CFG file) is not supported\n"},
      {"detected IBM 8514", 6, true, 0, "Requested graphic device (6 - see .CFG file) is not supported\n"},
      {"configured negative, no detection", -1, true, -3,
       "Requested graphic device (-3 - see .CFG file) is not supported\n"},
      {"no display", 9, false, 0, error},
  };
  for (const StartFailure& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario sc;
    sc.host.machine.adapter = c.adapter;
    sc.host.display = c.display;
    const int configured = c.configured;
    sc.entry = [configured](int, char**) {
      Mouse = 0;
      GraphDriver = static_cast<std::int16_t>(configured);
      GraphicsInit();
      std::fputs("graphics opened\n", stderr);
      return 0;
    };
    const Outcome o = RunScenario(sc);
    EXPECT_EQ(o.status, 1);
    EXPECT_FALSE(o.graphicsOpen);
    if (c.message == error) {
      // The library's own text for the failure follows the prefix.
      ASSERT_GT(o.err.size(), error.size() + 1) << o.err;
      EXPECT_EQ(o.err.substr(0, error.size()), error);
      EXPECT_EQ(o.err.back(), '\n');
      EXPECT_EQ(o.err.find("graphics opened"), std::string::npos);
    } else {
      EXPECT_EQ(o.err, c.message);
    }
  }
}

struct AdapterConstants {
  int adapter;
  int maxX, maxY, half, colors, maxColor, thickness, pointerX, pointerY;
  int mouseRange;
  double aspectFactor;  // Aspect over the library's ratio; 0: Aspect is 0.83
};

TEST(GuiScreen, ConstantsFollowTheAdapter) {
  const AdapterConstants cases[] = {
      {9, 639, 349, 174, 16, 15, 3, 319, 174, 1000, 0.0},
      {3, 639, 349, 174, 16, 15, 3, 319, 174, 1000, 0.0},
      {4, 639, 349, 174, 4, 3, 3, 319, 174, 1000, 0.0},
      // CGA loses two rows at the bottom; the pointer keeps the centre of the whole screen.
      {1, 639, 197, 98, 2, 1, 1, 319, 99, 1000, 1.14},
      {7, 719, 347, 173, 2, 1, 3, 359, 173, 8000, 1.0},
  };
  for (const AdapterConstants& c : cases) {
    SCOPED_TRACE(c.adapter);
    const Outcome o = RunScenario(GuiScenario(c.adapter, true, "", [] {
      GraphicsInit();
      int xasp = 0, yasp = 0;
      getaspectratio(&xasp, &yasp);
      std::fprintf(stderr, "%d %d %d %d %d %d %d %d %d %d %d %.9f %.9f %.9f %.9f\n", GraphDriver, ScreenMaxX,
                   ScreenMaxY, ScreenHalf, NumColors, MaxColor, FrameThickness, PointerX, PointerY, MouseRangeX,
                   MouseRangeY, MouseScaleX, MouseScaleY, Aspect, static_cast<double>(xasp) / yasp);
      return 0;
    }));
    ASSERT_EQ(o.status, 0) << o.err;
    int v[11] = {};
    double scaleX = 0, scaleY = 0, aspect = 0, ratio = 0;
    ASSERT_EQ(std::sscanf(o.err.c_str(), "%d %d %d %d %d %d %d %d %d %d %d %lf %lf %lf %lf", &v[0], &v[1], &v[2],
                          &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &scaleX, &scaleY, &aspect, &ratio),
              15)
        << o.err;
    EXPECT_EQ(v[0], c.adapter) << "the detected driver is kept";
    EXPECT_EQ(v[1], c.maxX);
    EXPECT_EQ(v[2], c.maxY);
    EXPECT_EQ(v[3], c.half);
    EXPECT_EQ(v[4], c.colors);
    EXPECT_EQ(v[5], c.maxColor);
    EXPECT_EQ(v[6], c.thickness);
    EXPECT_EQ(v[7], c.pointerX);
    EXPECT_EQ(v[8], c.pointerY);
    EXPECT_EQ(v[9], c.mouseRange);
    EXPECT_EQ(v[10], c.mouseRange);
    EXPECT_DOUBLE_EQ(scaleX, static_cast<double>(c.maxX) / c.mouseRange);
    EXPECT_DOUBLE_EQ(scaleY, static_cast<double>(c.maxY) / c.mouseRange);
    if (c.aspectFactor == 0.0)
      EXPECT_DOUBLE_EQ(aspect, 0.83);
    else
      EXPECT_NEAR(aspect, ratio * c.aspectFactor, 1e-9);
  }
}

TEST(GuiScreen, MouseRangesStayUnsetWithTheMouseOff) {
  const Outcome o = RunScenario(GuiScenario(9, false, "", [] {
    GraphicsInit();
    std::fprintf(stderr, "%d %d\n", MouseRangeX, MouseRangeY);
    return 0;
  }));
  EXPECT_EQ(o.err, "0 0\n");
}

// The colours of one row or one column of the picture, as runs "first-last:colour".
std::string Runs(const Screen& s, bool row, int fixed) {
  std::string out;
  const int n = row ? s.width : s.height;
  int start = 0;
  for (int i = 1; i <= n; ++i) {
    const int prev = row ? s.At(i - 1, fixed) : s.At(fixed, i - 1);
    if (i == n || (row ? s.At(i, fixed) : s.At(fixed, i)) != prev) {
      out += std::to_string(start) + "-" + std::to_string(i - 1) + ":" + std::to_string(prev) + " ";
      start = i;
    }
  }
  return out;
}

TEST(GuiScreen, OpeningScreenDrawsBothBordersTenLinesWide) {
  const Outcome o = RunScenario(GuiScenario(9, false, "", [] {
    GraphicsInit();
    return 0;
  }));
  ASSERT_EQ(o.status, 0) << o.err;
  ASSERT_EQ(o.screen.width, 640);
  // Across the middle: the graph window's left and right border, the gap, the
  // menu window's left and right border. The arrow drawn at the top-left
  // corner during the start is gone.
  EXPECT_EQ(Runs(o.screen, true, 174), "0-6:5 7-439:0 440-445:5 446-454:0 455-461:5 462-627:0 628-634:5 635-639:0 ");
  EXPECT_EQ(Runs(o.screen, false, 200), "0-5:5 6-341:0 342-347:5 348-349:0 ");
  EXPECT_EQ(Runs(o.screen, false, 500), "0-5:5 6-341:0 342-347:5 348-349:0 ");
  EXPECT_EQ(Runs(o.screen, false, 450), "0-349:0 ");
  EXPECT_EQ(o.screen.At(20, 20), 0);
}

TEST(GuiScreen, PointerImageHoldsTheArrowWithItsTipAtTheCorner) {
  const Outcome o = RunScenario(GuiScenario(9, false, "", [] {
    GraphicsInit();
    putimage(100, 100, PointerImage.data(), COPY_PUT);
    return 0;
  }));
  ASSERT_EQ(o.status, 0) << o.err;
  const Screen& s = o.screen;
  for (int k = 0; k <= 24; ++k) EXPECT_EQ(s.At(100 + k, 100 + k), 15) << "shaft at " << k;
  EXPECT_EQ(s.At(108, 115), 15);  // the ends of the two fans of the head
  EXPECT_EQ(s.At(115, 108), 15);
  EXPECT_EQ(s.At(104, 106), 15);
  EXPECT_EQ(s.At(100, 101), 0);  // beside the tip
  EXPECT_EQ(s.At(120, 102), 0);
  EXPECT_EQ(s.At(102, 120), 0);
  EXPECT_EQ(s.At(124, 100), 0);
}

TEST(GuiScreen, ColoursFoldOntoTheNonBackgroundColoursOfSmallPalettes) {
  const struct {
    int adapter;
    const char* folded;  // what colours 0 .. 15 become
  } cases[] = {
      {1, "0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 "},
      {7, "0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 "},
      {4, "0 1 2 3 2 3 1 2 3 1 2 3 1 2 3 1 "},
      {9, "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adapter);
    const Outcome o = RunScenario(GuiScenario(c.adapter, false, "", [] {
      GraphicsInit();
      for (int color = 0; color < 16; ++color) {
        SetDrawColor(color);
        std::fprintf(stderr, "%d ", getcolor());
      }
      return 0;
    }));
    EXPECT_EQ(o.err, c.folded);
  }
}

TEST(GuiScreen, WorldPointsMapToPixelsByTruncationTowardZero) {
  struct Point {
    double x, y;
    int column, row;
  };
  const std::vector<Point> points = {
      {-1.0, 1.0, 0, 0},
      {-1.001, 1.001, 0, 0},  // -0.2 and -0.17 cut toward zero
      {-1.01, 0.0, -2, 174},
      {0.0, -1.0, 209, 348},
      {2.0, 0.5, 628, 87},
      {1.225, 0.94, 466, 10},
      {1e300, -1e300, 32767, 32767},  // far off the screen: saturated, not wrapped
      {NAN, NAN, -32768, -32768},
  };
  const Outcome o = RunScenario(GuiScenario(9, false, "", [points] {
    GraphicsInit();
    for (const Point& p : points) {
      int column = 0, row = 0;
      WorldToPixel(p.x, p.y, &column, &row);
      std::fprintf(stderr, "%d %d\n", column, row);
    }
    double x = 0, y = 0;
    PixelToWorld(319, 174, &x, &y);
    std::fprintf(stderr, "%.6f %.6f\n", x, y);
    PixelToWorld(0, 0, &x, &y);
    std::fprintf(stderr, "%.6f %.6f\n", x, y);
    return 0;
  }));
  std::string want;
  for (const Point& p : points) want += std::to_string(p.column) + " " + std::to_string(p.row) + "\n";
  want += "0.521667 -0.000000\n-1.000000 1.000000\n";
  EXPECT_EQ(o.err, want);
}

TEST(GuiScreen, GraphWindowClipsWhatTheMenuWindowShowsOnTheSamePixels) {
  const Outcome o = RunScenario(GuiScenario(9, false, "", [] {
    GraphicsInit();
    ClearGraphWindow();
    ClearMenuWindow();
    SetDrawColor(14);
    SelectGraphWindow();
    WorldMoveTo(0.9, 0.0);
    WorldLineTo(1.5, 0.0);  // ends beyond the graph window's right edge x = 1.1
    SelectMenuWindow();
    WorldMoveTo(1.3, 0.5);
    WorldLineTo(1.4, 0.5);
    SelectGraphWindow();
    WorldMoveTo(1.3, -0.5);  // inside the menu window, outside the graph window
    WorldLineTo(1.4, -0.5);
    return 0;
  }));
  ASSERT_EQ(o.status, 0) << o.err;
  // Clearing a window clears its edge, where the innermost border line ran.
  // Row 174 is y = 0; x = 0.9 is column 398, x = 1.1 column 440.
  EXPECT_EQ(Runs(o.screen, true, 174),
            "0-5:5 6-397:0 398-440:14 441-445:5 446-454:0 455-460:5 461-628:0 629-634:5 635-639:0 ");
  // y = 0.5 is row 87; x = 1.3 and 1.4 are columns 482 and 503.
  EXPECT_EQ(Runs(o.screen, true, 87),
            "0-5:5 6-440:0 441-445:5 446-454:0 455-460:5 461-481:0 482-503:14 504-628:0 629-634:5 635-639:0 ");
  EXPECT_EQ(Runs(o.screen, true, 261), "0-5:5 6-440:0 441-445:5 446-454:0 455-460:5 461-628:0 629-634:5 635-639:0 ");
}

TEST(GuiScreen, StandardOutputIsDivertedWhileGraphicsIsOpen) {
  Scenario sc = GuiScenario(9, false, "", [] {
    GraphicsClose();  // closed already: nothing happens
    std::fputs("before\n", stdout);
    std::fflush(stdout);
    GraphicsInit();
    std::fputs("while open\n", stdout);  // still in the buffer when graphics closes
    GraphicsClose();
    GraphicsClose();
    std::fputs("after\n", stdout);
    std::fflush(stdout);
    std::fputs("on the error stream\n", stderr);
    return 0;
  });
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "before\nafter\n");
  EXPECT_EQ(o.err, "on the error stream\n");
  EXPECT_FALSE(o.graphicsOpen);
}

}  // namespace

// Drawing: lines thin and thick with clipping, viewports, clearing, the current
// position, pages and images.
#include <climits>
#include <random>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "bgi_support.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Collects the coordinates of every pixel that is not colour 0. Colours and drawing order are
// lost, so a comparison of two results checks shape alone; tests that care about colour compare
// whole pictures instead.
PixelSet Ink(const Pic& p) {
  PixelSet out;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y) != 0) out.insert({x, y});
  return out;
}

// ---- small lines written out by hand

struct HandLine {
  const char* what;
  // Ends and pixels are in viewport coordinates. The test adds the viewport's corner (10, 20)
  // before it compares with the screen.
  int x1, y1, x2, y2, thickness;
  PixelSet pixels;
};

// googletest finds this by argument-dependent lookup and prints the case's name in a failure;
// without it the parameter would show up as raw bytes.
void PrintTo(const HandLine& h, std::ostream* os) { *os << h.what; }

class BgiHandLineTest : public BgiTest, public testing::WithParamInterface<HandLine> {};

TEST_P(BgiHandLineTest, DrawsExactlyThesePixels) {
  const HandLine& h = GetParam();
  BgiOpenMode(VGA, VGAMED);
  // The corner is off the screen's origin so that a negative coordinate meets the viewport's edge
  // and not the screen's. Pixel (-1, 0) would land on (9, 20), which exists, so only clipping can
  // keep it away.
  setviewport(10, 20, 100, 100, 1);
  setlinestyle(SOLID_LINE, 0, h.thickness);
  line(h.x1, h.y1, h.x2, h.y2);
  PixelSet want;
  for (auto [x, y] : h.pixels) want.insert({x + 10, y + 20});
  EXPECT_EQ(Ink(PicSnapshot()), want);

  // The reference rasteriser agrees, so the tables below can rely on it.
  Pic ref(640, 350);
  // PicRect has inclusive edges like setviewport, so the same four numbers describe the same area.
  const PicRect view = {10, 20, 100, 100};
  if (h.thickness == THICK_WIDTH) RefThickLine(ref, view, h.x1 + 10, h.y1 + 20, h.x2 + 10, h.y2 + 20, 15);
  else RefLine(ref, view, h.x1 + 10, h.y1 + 20, h.x2 + 10, h.y2 + 20, 15);
  EXPECT_EQ(Ink(ref), want);
}

// The two shallow cases pin how ties round. From (0, 0) to (4, 2) the line rises half a pixel a
// step, and a half goes on to the next row, giving (1, 1). Drawn backwards from (4, 2), the half
// at x = 3 steps to row 1, so the pixel is (3, 1) and not (3, 2): direction matters. The clipped
// case must keep the course of the whole line from (-2, -1), which puts (1, 0) and (2, 1) on
// different rows. A thick point widens vertically, as a line along x does.
INSTANTIATE_TEST_SUITE_P(
    Cases, BgiHandLineTest,
    testing::Values(
        HandLine{"point", 2, 2, 2, 2, 1, {{2, 2}}},
        HandLine{"shallow", 0, 0, 4, 2, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        HandLine{"shallow_backwards", 4, 2, 0, 0, 1, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        HandLine{"steep", 0, 0, 1, 3, 1, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        HandLine{"vertical_up", 3, 4, 3, 1, 1, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        HandLine{"diagonal", 5, 0, 2, 3, 1, {{5, 0}, {4, 1}, {3, 2}, {2, 3}}},
        HandLine{"thick_horizontal", 2, 2, 5, 2, 3,
                 {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        HandLine{"thick_vertical", 3, 1, 3, 3, 3,
                 {{2, 1}, {3, 1}, {4, 1}, {2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}}},
        HandLine{"thick_point", 1, 1, 1, 1, 3, {{1, 0}, {1, 1}, {1, 2}}},
        HandLine{"clipped_at_left_top", -2, -1, 3, 1, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}}),
    BgiCaseName<HandLine>);

// ---- lines and clipping in every mode

struct Seg {
  int x1, y1, x2, y2;
};

// In viewport coordinates of a viewport a little inside the screen: lines inside,
// crossing one or two edges, wholly outside, long ones and ones off the screen.
std::vector<Seg> Segments(int vw, int vh) {
  // The sizes passed in are counts of pixels, so vw - 1 and vh - 1 are the last column and row
  // inside. The final segment is a single point just outside the corner: gone with clipping, drawn
  // without it.
  return {
      {5, 5, vw - 5, vh - 5},         {vw - 5, 5, 5, vh - 5},        {0, 0, vw - 1, 0},
      {0, vh - 1, vw - 1, vh - 1},    {0, 0, 0, vh - 1},             {-40, 10, 40, 30},
      {vw - 30, vh / 2, vw + 50, vh / 2 + 17},                       {20, -30, 31, vh + 30},
      {-100, -100, vw + 100, vh + 100}, {-700, 3, 1400, 97},         {vw + 1, 0, vw + 60, vh},
      {-50, -1, -1, -50},             {7, vh + 2, 300, vh + 9},      {3, -2000, 4, 2000},
      {-5000, 2100, 6000, -1500},     {13, 17, 13, 17},              {-1, -1, -1, -1},
  };
}

class BgiLineModeTest : public BgiTest, public testing::WithParamInterface<BgiModeCase> {
 protected:
  // Draws every segment in a viewport with or without clipping, and checks the
  // whole screen against the reference.
  void CheckSegments(bool clip, int thickness) {
    const BgiModeCase& mc = GetParam();
    BgiOpenMode(mc.driver, mc.mode);
    // Leaves room on every side for unclipped lines to show. In a 640 by 350 mode the viewport is
    // columns 37 to 579 and rows 23 to 308, so 60 columns stay free at the right and 41 rows
    // below.
    const PicRect view = {37, 23, mc.width - 61, mc.height - 42};
    setviewport(view.left, view.top, view.right, view.bottom, clip ? 1 : 0);
    setlinestyle(SOLID_LINE, 0, thickness);
    Pic want(mc.width, mc.height);
    // Without clipping the screen's own edges still bound the drawing, so the reference is cut by
    // the full picture.
    const PicRect where = clip ? view : want.Full();
    int i = 0;
    for (const Seg& s : Segments(view.right - view.left + 1, view.bottom - view.top + 1)) {
      // Cycles through the colours from 1 up and skips 0, which would not show on the cleared
      // screen. With 16 colours the sixteenth segment starts again at 1; with two colours every
      // segment gets 1.
      const int color = 1 + i++ % (mc.colors - 1);
      setcolor(color);
      line(s.x1, s.y1, s.x2, s.y2);
      // line() takes viewport coordinates while the reference works on the screen, so the corner
      // is added here whether or not the viewport clips.
      const int x1 = s.x1 + view.left, y1 = s.y1 + view.top, x2 = s.x2 + view.left, y2 = s.y2 + view.top;
      if (thickness == THICK_WIDTH) RefThickLine(want, where, x1, y1, x2, y2, color);
      else RefLine(want, where, x1, y1, x2, y2, color);
    }
    // One comparison after all the segments is enough, because both pictures are drawn in the same
    // order and later lines cover earlier ones alike.
    const std::string diff = PicDiff(PicSnapshot(), want);
    EXPECT_TRUE(diff.empty()) << diff;
  }
};

TEST_P(BgiLineModeTest, ClippedLinesKeepTheirInsidePixels) { CheckSegments(true, NORM_WIDTH); }
TEST_P(BgiLineModeTest, UnclippedLinesReachBeyondTheViewport) { CheckSegments(false, NORM_WIDTH); }
TEST_P(BgiLineModeTest, ThickLinesClipped) { CheckSegments(true, THICK_WIDTH); }
TEST_P(BgiLineModeTest, ThickLinesUnclipped) { CheckSegments(false, THICK_WIDTH); }

TEST_P(BgiLineModeTest, ColoursBeyondThePaletteAreMasked) {
  const BgiModeCase& mc = GetParam();
  BgiOpenMode(mc.driver, mc.mode);
  // In a 16-colour mode this asks for 17. The test fixes only that the colour ends up in range and
  // that the pixels drawn hold the number getcolor reports.
  setcolor(mc.colors + 1);
  EXPECT_LT(getcolor(), mc.colors);
  line(0, 0, 3, 0);
  for (int x = 0; x <= 3; ++x) EXPECT_EQ(getpixel(x, 0), static_cast<unsigned>(getcolor()));
  putpixel(5, 5, 255);
  EXPECT_LT(getpixel(5, 5), static_cast<unsigned>(mc.colors));
}

INSTANTIATE_TEST_SUITE_P(Modes, BgiLineModeTest, testing::ValuesIn(BgiModeCases()), BgiModeName);

// Random segments, most of them starting and ending off the viewport, so that
// the first pixel drawn lies anywhere along a line's course: each must give
// the reference line's pixels inside the viewport.
TEST_F(BgiTest, RandomClippedLinesKeepTheirCourse) {
  BgiOpenMode(VGA, VGAMED);
  const PicRect view = {50, 40, 589, 309};
  // The fixed seed makes a failure repeat with the same library. The distribution's algorithm is
  // left open by the C++ standard, so another standard library may draw other lines.
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> coordinate(-3000, 3000);
  for (int round = 0; round < 40; ++round) {
    setviewport(view.left, view.top, view.right, view.bottom, 1);
    // Clears the viewport alone. Ink that an earlier line left outside it would stay and show in
    // this round's comparison with the whole screen.
    clearviewport();
    Pic want(640, 350);
    for (int i = 0; i < 25; ++i) {
      // Separate declarators are evaluated from left to right, which fixes the order of the random
      // numbers. Drawing them inside the call's arguments would leave that order to the compiler.
      const int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
      setcolor(1 + i % 15);
      line(x1, y1, x2, y2);
      RefLine(want, view, x1 + view.left, y1 + view.top, x2 + view.left, y2 + view.top, 1 + i % 15);
    }
    const std::string diff = PicDiff(PicSnapshot(), want);
    // Stops at the first bad round, as stray ink outside the viewport would make later rounds fail
    // too.
    ASSERT_TRUE(diff.empty()) << "round " << round << ": " << diff;
  }
}

// Lines whose ends lie far off: the visible part must be right and drawing must
// not take time in proportion to the length.
TEST_F(BgiTest, LinesFromFarAwayKeepTheirCourse) {
  BgiOpenMode(VGA, VGAMED);
  const PicRect view = {100, 50, 400, 300};
  setviewport(view.left, view.top, view.right, view.bottom, 1);
  // Fits an int, but the distance between the two ends, 4000000000, does not fit in 32 signed
  // bits.
  const int far = 2000000000;
  // row gives the expected viewport row for a viewport column. With slope 3/4, column 1 gives 5 /
  // 4 = 1, column 2 gives 8 / 4 = 2 (1.5 rounds up) and column 3 gives 11 / 4 = 2. In the last
  // case even adding the viewport's left edge to INT_MAX leaves the range of int.
  struct Far { int x1, y1, x2, y2; int (*row)(long long x); } cases[] = {
      {-far, 5, far, 5, [](long long) { return 5; }},
      {-far, -far, far, far, [](long long x) { return static_cast<int>(x); }},
      // slope 3/4 through the origin: y = floor(3x/4 + 1/2) (x >= 0 on the screen)
      {-far, -1500000000, far, 1500000000,
       [](long long x) { return static_cast<int>((3 * x + 2) / 4); }},
      {INT_MIN, 7, INT_MAX, 7, [](long long) { return 7; }},
  };
  for (const Far& f : cases) {
    // cleardevice keeps the viewport, so the one set before the loop holds for every case.
    cleardevice();
    line(f.x1, f.y1, f.x2, f.y2);
    Pic want(640, 350);
    // Visits only the 301 visible columns. The steeper cases run out below the viewport's 251
    // rows, for instance y = x from column 251 on, and the view given to Plot bounds those.
    for (long long x = 0; x <= view.right - view.left; ++x) want.Plot(view, view.left + x, view.top + f.row(x), 15);
    const std::string diff = PicDiff(PicSnapshot(), want);
    EXPECT_TRUE(diff.empty()) << f.x1 << "," << f.y1 << ": " << diff;
  }
}

TEST_F(BgiTest, LineStylesFollowTheirPattern) {
  BgiOpenMode(VGA, VGAMED);
  // The pattern has 16 bits and repeats, so 32 pixels show it twice. Pixels 0 to 3 must be lit,
  // which means the highest bit comes first: read from the lowest, the line would begin with a
  // gap.
  setlinestyle(USERBIT_LINE, 0xF0F0, NORM_WIDTH);
  line(0, 0, 31, 0);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(getpixel(x, 0) != 0, (x / 4) % 2 == 0) << x;
  // On a thick line the pattern runs along the length and each dot has the full width: rows 10, 12
  // and 14 are lit in columns 0 and 1. Column -1 is off the screen and reads as 0.
  setlinestyle(DOTTED_LINE, 0, THICK_WIDTH);
  line(0, 10, 0, 15);
  for (int y = 10; y <= 15; ++y)
    for (int x = -1; x <= 1; ++x) EXPECT_EQ(getpixel(x, y) != 0, x >= 0 && y % 2 == 0) << x << "," << y;
  linesettingstype ls{};
  getlinesettings(&ls);
  EXPECT_EQ(ls.linestyle, DOTTED_LINE);
  EXPECT_EQ(ls.thickness, THICK_WIDTH);
}

TEST_F(BgiTest, BadLineSettingsAreRefusedAndKept) {
  BgiOpenMode(VGA, VGAMED);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  // Each pair has one bad half. The last two combine a bad style with a thickness other than the
  // current one, so a call that took over the valid half before refusing would be noticed.
  const int bad[][2] = {{SOLID_LINE, 2}, {SOLID_LINE, 0}, {5, NORM_WIDTH}, {-1, NORM_WIDTH}};
  for (const auto& b : bad) {
    setlinestyle(b[0], 0, b[1]);
    EXPECT_EQ(graphresult(), grError);
    linesettingstype ls{};
    getlinesettings(&ls);
    EXPECT_EQ(ls.linestyle, SOLID_LINE);
    EXPECT_EQ(ls.thickness, THICK_WIDTH);
  }
}

// ---- viewports and clearing

TEST_F(BgiTest, ViewportsOffTheScreenOrInsideOutAreRefused) {
  BgiOpenMode(EGA, EGAHI);
  setviewport(10, 20, 30, 40, 1);
  // The limits are inclusive, so 640 and 350 are the first values too large, and the last two
  // rectangles are inside out by a single pixel. All are passed with clipping off while the
  // viewport in force has it on, so a half-taken request shows in v.clip.
  const int bad[][4] = {{-1, 0, 10, 10}, {0, -1, 10, 10}, {0, 0, 640, 10}, {0, 0, 10, 350}, {20, 0, 19, 10},
                        {0, 20, 10, 19}};
  for (const auto& b : bad) {
    setviewport(b[0], b[1], b[2], b[3], 0);
    EXPECT_EQ(graphresult(), grError);
    viewporttype v{};
    getviewsettings(&v);
    EXPECT_EQ(v.left, 10);
    EXPECT_EQ(v.top, 20);
    EXPECT_EQ(v.right, 30);
    EXPECT_EQ(v.bottom, 40);
    EXPECT_EQ(v.clip, 1);
  }
  setviewport(0, 0, 639, 349, 0);
  EXPECT_EQ(graphresult(), grOk);
}

TEST_F(BgiTest, ClearViewportClearsOnlyTheViewportEvenWithoutClipping) {
  BgiOpenMode(VGA, VGAMED);
  setcolor(3);
  // Fills the screen row by row, so that a clear reaching too far, or not far enough, leaves a
  // visible mistake.
  for (int y = 0; y < 350; ++y) line(0, y, 639, y);
  setviewport(100, 50, 199, 149, 0);
  clearviewport();
  const Pic p = PicSnapshot();
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(p.At(x, y), (x >= 100 && x <= 199 && y >= 50 && y <= 149) ? 0 : 3) << x << "," << y;
  cleardevice();
  EXPECT_EQ(PicSnapshot(), Pic(640, 350));
  viewporttype v{};
  getviewsettings(&v);
  EXPECT_EQ(v.left, 100) << "cleardevice keeps the viewport";
}

TEST_F(BgiTest, PixelsReadAndWriteRelativeToTheViewport) {
  BgiOpenMode(VGA, VGAMED);
  setviewport(100, 50, 199, 149, 1);
  putpixel(0, 0, 4);
  putpixel(-1, 0, 4);   // clipped
  // The viewport is 100 pixels wide, columns 0 to 99, so 100 is the first one outside.
  putpixel(100, 5, 4);  // clipped
  EXPECT_EQ(getpixel(0, 0), 4u);
  EXPECT_EQ(Ink(PicSnapshot()), (PixelSet{{100, 50}}));
  EXPECT_EQ(getpixel(-1000, -1000), 0u) << "off the screen reads as background";
  // The same rectangle without clipping. Position (-1, 0) is now screen pixel (99, 50) and can be
  // written and read back.
  setviewport(100, 50, 199, 149, 0);
  putpixel(-1, 0, 2);
  EXPECT_EQ(getpixel(-1, 0), 2u) << "without clipping the whole screen is drawn on";
}

// ---- the current position

TEST_F(BgiTest, CurrentPositionMovesOnlyWhereItShould) {
  BgiOpenMode(VGA, VGAMED);
  // The steps run in order and each starts from the state the one before it left, so they cannot
  // be moved or removed singly. Characters are 8 pixels wide at size 1: "abc" moves 5 to 29, and
  // "ab" at size 2 adds 32 to reach 61. The vertical step also puts the justification back to left
  // and top, which the size 2 step needs in order to move at all. The last step expects moverel to
  // stop at the limits of int and not wrap round.
  struct Step { const char* what; void (*act)(); int x, y; } steps[] = {
      {"moveto", [] { moveto(10, 20); }, 10, 20},
      {"moverel", [] { moverel(-5, 7); }, 5, 27},
      {"line keeps it", [] { line(0, 0, 100, 100); }, 5, 27},
      {"outtext left horizontal moves by its width", [] { outtext("abc"); }, 29, 27},
      {"outtext of nothing", [] { outtext(""); }, 29, 27},
      {"outtextxy keeps it", [] { outtextxy(300, 200, "xyz"); }, 29, 27},
      {"centred outtext keeps it", [] { settextjustify(CENTER_TEXT, CENTER_TEXT); outtext("ab"); }, 29, 27},
      {"right-justified outtext keeps it", [] { settextjustify(RIGHT_TEXT, TOP_TEXT); outtext("ab"); }, 29, 27},
      {"vertical outtext keeps it",
       [] { settextjustify(LEFT_TEXT, TOP_TEXT); settextstyle(DEFAULT_FONT, VERT_DIR, 1); outtext("ab"); }, 29, 27},
      {"size 2 moves twice as far",
       [] { settextstyle(DEFAULT_FONT, HORIZ_DIR, 2); outtext("ab"); }, 61, 27},
      {"setviewport homes it", [] { setviewport(50, 50, 300, 300, 1); }, 0, 0},
      {"moveto again", [] { moveto(40, 41); }, 40, 41},
      {"clearviewport homes it", [] { clearviewport(); }, 0, 0},
      {"moveto once more", [] { moveto(40, 41); }, 40, 41},
      {"cleardevice homes it", [] { cleardevice(); }, 0, 0},
      {"moverel stops at the end of the numbers", [] { moveto(INT_MAX - 1, INT_MIN + 1); moverel(5, -5); },
       INT_MAX, INT_MIN},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(getx(), s.x) << s.what;
    EXPECT_EQ(gety(), s.y) << s.what;
  }
}

// ---- pages

TEST_F(BgiTest, DrawingOnAHiddenPageShowsWhenItBecomesVisible) {
  BgiOpenMode(VGA, VGAMED);
  setactivepage(1);
  EXPECT_EQ(graphresult(), grOk);
  line(0, 0, 9, 0);
  EXPECT_EQ(PicSnapshot(), Pic(640, 350)) << "page 1 is not shown";
  setvisualpage(1);
  EXPECT_EQ(Ink(PicSnapshot()).size(), 10u);
  setactivepage(0);
  setvisualpage(0);
  // Page 0 must still be blank, which shows that the line went to page 1 alone and was not copied
  // when the page was shown.
  EXPECT_EQ(PicSnapshot(), Pic(640, 350));
}

TEST_F(BgiTest, PagesTheAdapterLacksAreRefused) {
  BgiOpenMode(CGA, CGAHI);
  setactivepage(0);
  EXPECT_EQ(graphresult(), grOk);
  setactivepage(1);
  EXPECT_EQ(graphresult(), grError);
  setvisualpage(-1);
  EXPECT_EQ(graphresult(), grError);
  // Draws after both refusals: ten visible pixels prove that neither call changed the active or
  // the visible page.
  line(0, 0, 9, 0);
  EXPECT_EQ(Ink(PicSnapshot()).size(), 10u) << "drawing stays on page 0";
}

// ---- images

std::vector<unsigned char> Capture(int l, int t, int r, int b) {
  std::vector<unsigned char> image(imagesize(l, t, r, b));  // exactly that much: an overrun is caught
  getimage(l, t, r, b, image.data());
  return image;
}

// Some of every colour, so that images carry more than one bit.
void Scribble(const BgiModeCase& mc) {
  // Coordinates are taken modulo the screen's width, so every line runs from the top row to the
  // bottom one in any mode. Call this while the viewport is still the whole screen, as the numbers
  // are meant as screen positions.
  for (int i = 0; i < 60; ++i) {
    setcolor(i % mc.colors);
    line(i * 11 % mc.width, 0, (i * 37 + 100) % mc.width, mc.height - 1);
  }
  setcolor(mc.colors - 1);
  outtextxy(30, mc.height - 20, "Scribble 0123");
}

TEST_F(BgiTest, ImageSizeCountsHeaderAndPixels) {
  BgiOpenMode(VGA, VGAMED);
  EXPECT_EQ(imagesize(0, 0, 24, 24), 4u + 25u * 25u);
  // The corners may come in either order.
  EXPECT_EQ(imagesize(24, 24, 0, 0), 4u + 25u * 25u);
  EXPECT_EQ(imagesize(5, 5, 5, 5), 5u);
  EXPECT_EQ(imagesize(0, 0, 65535, 0), 0u) << "a side longer than 65535 pixels cannot be held";
  // The width here is 2 to the power of 32, which would wrap to 0 in 32-bit arithmetic and look
  // like a small image.
  EXPECT_EQ(imagesize(INT_MIN, 0, INT_MAX, 1), 0u);
}

class BgiImageModeTest : public BgiTest, public testing::WithParamInterface<BgiModeCase> {};

TEST_P(BgiImageModeTest, GetImageCapturesThePixelsRelativeToTheViewport) {
  const BgiModeCase& mc = GetParam();
  BgiOpenMode(mc.driver, mc.mode);
  Scribble(mc);
  const Pic screen = PicSnapshot();
  setviewport(100, 20, 300, 150, 1);
  const auto image = Capture(-10, 5, 14, 29);  // reaches left of the viewport: getimage is not clipped
  // The header holds the width and then the height, each as two bytes with the low one first.
  ASSERT_EQ(image[0] | image[1] << 8, 25);
  ASSERT_EQ(image[2] | image[3] << 8, 25);
  // Pixels follow from byte 4, one byte each, row by row. Column -10 of a viewport starting at 100
  // is screen column 90, and row 5 is screen row 25.
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x) EXPECT_EQ(image[4 + y * 25 + x], screen.At(90 + x, 25 + y)) << x << "," << y;
}

TEST_P(BgiImageModeTest, ExclusiveOrTwiceRestoresTheScreenEvenOffItsEdges) {
  const BgiModeCase& mc = GetParam();
  BgiOpenMode(mc.driver, mc.mode);
  Scribble(mc);
  const auto image = Capture(200, 30, 224, 54);
  const Pic before = PicSnapshot();
  // Clipping is off so that only the screen's edges cut the image.
  setviewport(0, 0, mc.width - 1, mc.height - 1, 0);
  // The places overhang corners and edges, lie wholly off the screen, or, at (205, 35), overlap
  // the area the image was taken from.
  const int places[][2] = {{300, 100},           {mc.width / 2, mc.height - 12}, {mc.width - 10, 40},
                           {-12, -12},           {mc.width - 1, mc.height - 1},  {mc.width + 5, 0},
                           {INT_MIN, INT_MIN},   {205, 35}};
  for (const auto& at : places) {
    putimage(at[0], at[1], image.data(), XOR_PUT);
    // Once: every pixel of the image that lies on the screen is combined.
    Pic want = before;
    // The check after a single put is needed because a putimage that drew nothing would also pass
    // the check after two.
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 25; ++x) {
        const long long sx = static_cast<long long>(at[0]) + x, sy = static_cast<long long>(at[1]) + y;
        if (want.Full().Has(sx, sy))
          want.Plot(want.Full(), sx, sy, want.At(static_cast<int>(sx), static_cast<int>(sy)) ^ image[4 + y * 25 + x]);
      }
    std::string diff = PicDiff(PicSnapshot(), want);
    EXPECT_TRUE(diff.empty()) << at[0] << "," << at[1] << ": " << diff;
    putimage(at[0], at[1], image.data(), XOR_PUT);
    diff = PicDiff(PicSnapshot(), before);
    EXPECT_TRUE(diff.empty()) << at[0] << "," << at[1] << ": " << diff;
  }
}

TEST_P(BgiImageModeTest, PutImageIsClippedByTheViewport) {
  const BgiModeCase& mc = GetParam();
  BgiOpenMode(mc.driver, mc.mode);
  setcolor(1);
  for (int y = 0; y < 25; ++y) line(0, y, 24, y);
  // Must be captured before the viewport changes; the clear that follows removes the original
  // block, so any ink seen later comes from putimage.
  const auto image = Capture(0, 0, 24, 24);
  cleardevice();
  setviewport(100, 100, 109, 104, 1);
  // Lands on screen columns and rows 95 to 119 and so covers the whole viewport. Just its 10 by 5
  // pixels may change.
  putimage(-5, -5, image.data(), COPY_PUT);
  PixelSet want;
  for (int y = 100; y <= 104; ++y)
    for (int x = 100; x <= 109; ++x) want.insert({x, y});
  EXPECT_EQ(Ink(PicSnapshot()), want);
}

INSTANTIATE_TEST_SUITE_P(Modes, BgiImageModeTest, testing::ValuesIn(BgiModeCases()), BgiModeName);

TEST_F(BgiTest, EachPutOperationCombinesAsItSays) {
  BgiOpenMode(VGA, VGAMED);
  // Image pixels 0, 5, 10, 15 over screen pixels 3, 3, 12, 12.
  const unsigned char image[] = {4, 0, 1, 0, 0, 5, 10, 15};
  const int under[] = {3, 3, 12, 12};
  // The values cover every pairing of image bit and screen bit. For image 5 over screen 3, XOR
  // gives 6, OR gives 7 and AND gives 1. NOT_PUT ignores the screen and inverts within four bits,
  // so 5 becomes 10.
  struct Op { int op; int want[4]; } ops[] = {
      {COPY_PUT, {0, 5, 10, 15}},  {XOR_PUT, {3, 6, 6, 3}},  {OR_PUT, {3, 7, 14, 15}},
      {AND_PUT, {0, 1, 8, 12}},    {NOT_PUT, {15, 10, 5, 0}},
  };
  for (const Op& o : ops) {
    // Each operation overwrites the row, so the screen values are put back first.
    for (int x = 0; x < 4; ++x) putpixel(x, 0, under[x]);
    putimage(0, 0, image, o.op);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(getpixel(x, 0), static_cast<unsigned>(o.want[x])) << o.op << " " << x;
  }
  putimage(0, 0, image, 9);
  EXPECT_EQ(graphresult(), grError);
}

}  // namespace

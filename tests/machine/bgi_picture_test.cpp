// A known picture in every mode: the plotter's opening screen (both windows'
// borders of ten nested rectangles), the main menu's frame, its title text, and
// the pointer arrow put with exclusive-or and taken away again, drawn through
// the library the way the plotter draws it and checked pixel by pixel against
// the reference rasteriser.
#include <cmath>
#include <string>
#include <vector>

#include "bgi_support.h"

namespace {

// The plotter's screen geometry for one mode.
struct Layout {
  int maxX, maxY;  // ScreenMaxX, ScreenMaxY (2 rows less on CGA)
  int half;        // ScreenHalf
  double aspect;
  int colors;
  int frame;       // menu frame thickness

  int Col(double x) const { return static_cast<int>(std::trunc((half * x + half) / aspect)); }
  int Row(double y) const { return static_cast<int>(std::trunc(half - y * half)); }
  int Fold(int c) const { return c < colors ? c : c % (colors - 1) + 1; }
};

Layout PlotterLayout(int driver) {
  int xasp = 0, yasp = 0;
  getaspectratio(&xasp, &yasp);
  Layout l{getmaxx(), getmaxy(), getmaxy() / 2, static_cast<double>(xasp) / yasp, getmaxcolor() + 1, 3};
  if (driver == CGA) {
    l.aspect *= 1.14;
    l.frame = 1;
    l.maxY -= 2;
    l.half -= 1;
  } else if (driver != HERCMONO) {
    l.aspect = 0.83;
  }
  return l;
}

struct Window {
  double left, right, bottom, top;
};
constexpr Window MenuWindow = {1.2, 2.0, -0.97, 0.97};
constexpr Window GraphWindow = {-0.97, 1.1, -0.97, 0.97};

// The rectangles of a window's border, in screen pixels: left, top, right, bottom.
std::vector<PicRect> BorderRects(const Layout& l, const Window& w) {
  std::vector<PicRect> out;
  double x0 = w.left, y0 = w.bottom, x1 = w.right, y1 = w.top;
  for (int i = 0; i < 10; ++i) {
    out.push_back({l.Col(x0), l.Row(y1), l.Col(x1), l.Row(y0)});
    x0 -= 0.003;
    y0 -= 0.003;
    x1 += 0.003;
    y1 += 0.003;
  }
  return out;
}

// The lines of the main menu's frame (nine entries) in screen pixels.
std::vector<std::vector<int>> FrameLines(const Layout& l) {
  const int count = 9;
  const double base = 0.94 - 0.13 * count - 0.2;
  const int left = l.Col(1.225), right = l.Col(1.975), bottom = l.Row(base), top = l.Row(base + 0.13 * count + 0.2);
  std::vector<std::vector<int>> out = {
      {left, bottom, left, top}, {left, top, right, top}, {right, top, right, bottom}, {right, bottom, left, bottom}};
  for (int i = 1; i <= count; ++i) out.push_back({left, l.Row(base + 0.13 * i), right, l.Row(base + 0.13 * i)});
  return out;
}

const char* const Title = "Function Drawing";

class BgiPictureTest : public BgiTest, public testing::WithParamInterface<BgiModeCase> {};

TEST_P(BgiPictureTest, OpeningScreenMenuAndPointer) {
  const BgiModeCase& mc = GetParam();
  BgiOpenMode(mc.driver, mc.mode);
  const Layout l = PlotterLayout(mc.driver);
  const int maxColor = l.colors - 1;

  // The pointer arrow, drawn in the top-left corner and captured.
  cleardevice();
  setcolor(maxColor);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  line(0, 0, 24, 24);
  for (int i = 1; i <= 7; ++i) line(0, 0, 8, 8 + i);
  for (int i = 1; i <= 7; ++i) line(0, 0, 8 + i, 8);
  std::vector<unsigned char> pointer(imagesize(0, 0, 24, 24));
  getimage(0, 0, 24, 24, pointer.data());
  setactivepage(0);

  // The opening screen: both borders drawn from a current point, whole screen, no clipping.
  setviewport(0, 0, getmaxx(), getmaxy(), 0);
  clearviewport();
  for (const Window* w : {&MenuWindow, &GraphWindow}) {
    setcolor(l.Fold(5));
    for (const PicRect& r : BorderRects(l, *w)) {
      moveto(r.left, r.bottom);
      line(r.left, r.bottom, r.left, r.top);
      line(r.left, r.top, r.right, r.top);
      line(r.right, r.top, r.right, r.bottom);
      line(r.right, r.bottom, r.left, r.bottom);
    }
  }

  // The main menu in the menu window: a frame and the centred title.
  const PicRect menu = {l.Col(MenuWindow.left), l.Row(MenuWindow.top), l.Col(MenuWindow.right),
                        l.Row(MenuWindow.bottom)};
  setviewport(menu.left, menu.top, menu.right, menu.bottom, 1);
  setlinestyle(SOLID_LINE, 0, l.frame);
  setcolor(l.Fold(4));
  for (const auto& s : FrameLines(l)) line(s[0] - menu.left, s[1] - menu.top, s[2] - menu.left, s[3] - menu.top);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  setcolor(l.Fold(14));
  const double titleY = 0.94 - 0.13 * 9 - 0.2 + (9 + 0.7) * 0.13;
  moveto(l.Col(1.6) - menu.left, l.Row(titleY) - menu.top);
  outtext(Title);
  settextjustify(LEFT_TEXT, TOP_TEXT);

  // What that must look like.
  Pic arrow(25, 25);
  RefLine(arrow, arrow.Full(), 0, 0, 24, 24, maxColor);
  for (int i = 1; i <= 7; ++i) RefLine(arrow, arrow.Full(), 0, 0, 8, 8 + i, maxColor);
  for (int i = 1; i <= 7; ++i) RefLine(arrow, arrow.Full(), 0, 0, 8 + i, 8, maxColor);
  ASSERT_EQ(pointer.size(), 4u + 625u);
  EXPECT_EQ(std::vector<unsigned char>(pointer.begin() + 4, pointer.end()), arrow.px) << "the captured arrow";

  Pic want(mc.width, mc.height);
  for (const Window* w : {&MenuWindow, &GraphWindow})
    for (const PicRect& r : BorderRects(l, *w)) {
      RefLine(want, want.Full(), r.left, r.bottom, r.left, r.top, l.Fold(5));
      RefLine(want, want.Full(), r.left, r.top, r.right, r.top, l.Fold(5));
      RefLine(want, want.Full(), r.right, r.top, r.right, r.bottom, l.Fold(5));
      RefLine(want, want.Full(), r.right, r.bottom, r.left, r.bottom, l.Fold(5));
    }
  for (const auto& s : FrameLines(l)) {
    if (l.frame == 3) RefThickLine(want, menu, s[0], s[1], s[2], s[3], l.Fold(4));
    else RefLine(want, menu, s[0], s[1], s[2], s[3], l.Fold(4));
  }
  const int titleWidth = 8 * static_cast<int>(std::string(Title).size());
  RefText(want, menu, l.Col(1.6) - titleWidth / 2, l.Row(titleY) - 4, Title, l.Fold(14));

  // The picture is not trivially empty: both windows' inner corners are inked.
  ASSERT_NE(want.At(l.Col(MenuWindow.left), l.Row(MenuWindow.top)), 0);
  ASSERT_NE(want.At(l.Col(GraphWindow.left), l.Row(GraphWindow.bottom)), 0);
  std::string diff = PicDiff(PicSnapshot(), want);
  ASSERT_TRUE(diff.empty()) << "opening screen: " << diff;

  // The pointer put with exclusive-or at the screen's centre and at its lowest
  // place (half of it below the screen on most modes), then taken away.
  setviewport(0, 0, getmaxx(), getmaxy(), 0);
  const int places[][2] = {{l.maxX / 2, getmaxy() / 2}, {l.maxX - 24, l.maxY - 12}, {0, 0}};
  for (const auto& at : places) {
    putimage(at[0], at[1], pointer.data(), XOR_PUT);
    Pic shown = want;
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 25; ++x)
        if (shown.Full().Has(at[0] + x, at[1] + y))
          shown.Plot(shown.Full(), at[0] + x, at[1] + y, shown.At(at[0] + x, at[1] + y) ^ arrow.At(x, y));
    diff = PicDiff(PicSnapshot(), shown);
    EXPECT_TRUE(diff.empty()) << "pointer at " << at[0] << "," << at[1] << ": " << diff;
    putimage(at[0], at[1], pointer.data(), XOR_PUT);
    diff = PicDiff(PicSnapshot(), want);
    EXPECT_TRUE(diff.empty()) << "after taking the pointer away from " << at[0] << "," << at[1] << ": " << diff;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, BgiPictureTest, testing::ValuesIn(BgiModeCases()), BgiModeName);

}  // namespace

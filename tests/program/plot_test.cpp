// Curve plotting and the axes: the mapping into world coordinates, the samples
// of a curve, legends, scale lines, the automatic scale, and curves abandoned
// or completed with a math error shown under them. Pictures are drawn on VGA.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gui/screen.h"
#include "harness/harness.h"
#include "matherr/matherr.h"
#include "matherr/report.h"
#include "shell/plot.h"
#include "shell/shell.h"

namespace {

constexpr int AdapterVga = 9;

// The VGA world mapping: ScreenHalf 174, Aspect 0.83.
int Column(double x) { return static_cast<int>((174 * x + 174) / 0.83); }
int Row(double y) { return static_cast<int>(174 - y * 174); }

// A function set drawn by RedrawAll, `redraws` times in a row.
struct Picture {
  int kind = KindExplicit;
  std::array<std::string, 4> x{}, y{};  // texts of the four curves; empty: no tree
  double xmin = -1, xmax = 1, ymax = 1, tmin = 0, tmax = 1;
  bool autoScale = false;
  std::array<bool, 4> show = {true, false, false, false};
  int samples = 100;
  int redraws = 1;
  bool faultAfter = false;  // a math library error after the redraws
};

// A run on VGA with graphics open and the math trap armed as at start-up.
Outcome RunOnVga(std::function<int()> body) {
  Scenario sc;
  sc.host.machine.adapter = AdapterVga;
  sc.entry = [body](int, char**) {
    Mouse = 0;
    GraphDriver = 0;
    GraphicsInit();
    SetMathTrap(TrapFatal);
    return body();
  };
  return RunScenario(sc);
}

// Standard error of the run: "scale Xmin Xmax Ymax" after each redraw, then
// "extent Xmin Xmax Ymax" of what the last one met.
Outcome Draw(const Picture& p) {
  return RunOnVga([p] {
    NumOfSamples = static_cast<std::int16_t>(p.samples);
    AutoScale = p.autoScale ? TrueInit : 0;
    for (int d = 0; d < 4; ++d) ShowCurve[d] = p.show[d] ? TrueInit : 0;
    DrawnExtent = {1.0, -1.0, 1.0};
    static FunctionSet fs;
    fs.Kind = static_cast<std::int16_t>(p.kind);
    fs.Xmin = p.xmin, fs.Xmax = p.xmax, fs.Ymax = p.ymax, fs.Tmin = p.tmin, fs.Tmax = p.tmax;
    for (int d = 0; d < 4; ++d) {
      const std::string* texts[2] = {&p.x[d], &p.y[d]};
      char* buffers[2] = {fs.XTexts[d], fs.YTexts[d]};
      ExprNode** trees[2] = {&fs.XTrees[d], &fs.YTrees[d]};
      for (int k = 0; k < 2; ++k) {
        std::snprintf(buffers[k], FunctionTextSize, "%s", texts[k]->c_str());
        *trees[k] = nullptr;
        if (texts[k]->empty()) continue;
        *trees[k] = ExprParse(buffers[k]);
        if (*trees[k] == nullptr) {
          std::fprintf(stderr, "cannot parse %s\n", texts[k]->c_str());
          return 2;
        }
      }
    }
    for (int r = 0; r < p.redraws; ++r) {
      RedrawAll(fs.XTrees, fs.YTrees, fs.XTexts, fs.YTexts, &fs.Xmin, &fs.Xmax, &fs.Ymax, fs.Tmin, fs.Tmax, fs.Kind);
      std::fprintf(stderr, "scale %.17g %.17g %.17g\n", fs.Xmin, fs.Xmax, fs.Ymax);
    }
    std::fprintf(stderr, "extent %.17g %.17g %.17g\n", DrawnExtent.Xmin, DrawnExtent.Xmax, DrawnExtent.Ymax);
    if (p.faultAfter) {
      try {
        std::fprintf(stderr, "sqrt gave %g\n", FpSqrt(-1.0));
      } catch (const MathTrapped&) {
        std::fputs("recovered outside a curve\n", stderr);
      }
    }
    for (int d = 0; d < 4; ++d) {
      ExprFree(fs.XTrees[d]);
      ExprFree(fs.YTrees[d]);
    }
    return 0;
  });
}

// The last line of standard error that starts with `tag`.
std::string Line(const Outcome& o, const std::string& tag) {
  std::string found;
  std::size_t at = 0;
  while (at < o.err.size()) {
    const std::size_t end = o.err.find('\n', at);
    const std::string line = o.err.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.rfind(tag, 0) == 0) found = line;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return found;
}

// Runs of `color` along a row between two columns.
int RunsOnRow(const Screen& s, int row, int color, int from = 6, int to = 440) {
  int runs = 0;
  for (int x = from; x <= to; ++x)
    if (s.At(x, row) == color && (x == from || s.At(x - 1, row) != color)) ++runs;
  return runs;
}


// Where the text stands, exactly once, in this colour.
void ExpectTextAt(const Screen& s, const std::string& text, int color, double x, double y) {
  const std::vector<TextHit> hits = FindText(s, text);
  ASSERT_EQ(hits.size(), 1u) << "\"" << text << "\" found " << hits.size() << " times";
  EXPECT_EQ(hits[0].color, color) << text;
  EXPECT_EQ(hits[0].x, Column(x)) << text;
  EXPECT_EQ(hits[0].y, Row(y)) << text;
}

// How often the text stands at the point in this colour (0 or 1).
int HitsAt(const Screen& s, const std::string& text, int color, double x, double y) {
  int n = 0;
  for (const TextHit& h : FindText(s, text)) n += h.x == Column(x) && h.y == Row(y) && h.color == color;
  return n;
}

// Ink of colour 1 in the letter cell at the point, apart from the cell's first
// row and column, where an axis may run.
int LetterInk(const Screen& s, double x, double y) {
  return CountInRect(s, 1, Column(x) + 1, Row(y) + 1, Column(x) + 7, Row(y) + 7);
}

void ExpectNoText(const Screen& s, const std::string& text) {
  EXPECT_TRUE(FindText(s, text).empty()) << "\"" << text << "\" is shown";
}

TEST(PlotMap, DataValuesMapIntoTheLimitedSquare) {
  struct Case {
    const char* what;
    double value, lo, hi;  // hi is ymax for MapY
    bool isX;
    double want;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"low end", -1, -1, 1, true, -0.95},
      {"high end", 1, -1, 1, true, 0.95},
      {"middle", 0, -1, 1, true, 0},
      {"middle of a shifted range", 3.5, 2, 5, true, 0},
      {"left of the range", 0, 2, 5, true, -0.99},
      {"right of the range", 0, -5, -2, true, 0.99},
      {"mirrored range", 0.5, 1, -1, true, -0.475},
      {"just inside the high limit", 1.02, -1, 1, true, 0.969},
      {"not a number", nan, -1, 1, true, -0.99},
      {"zero width, on the value", 0.25, 0.25, 0.25, true, 0},
      {"zero width, below", 0, 0.5, 0.5, true, -0.99},
      {"zero width, above", 0, -0.5, -0.5, true, 0.99},
      {"ymax", 2, 2, 0, false, 0.95},
      {"-ymax", -2, 2, 0, false, -0.95},
      {"within the window", 1.04, 1, 0, false, 0.988},
      {"above the limit", 1.05, 1, 0, false, 0.99},
      {"below the limit", -7, 1, 0, false, -0.99},
      {"overflowing ratio", 1e300, 1e-6, 0, false, 0.99},
      {"the largest ymax", 1.7976931348623157e308, 1.7976931348623157e308, 0, false, 0.95},
      {"half the largest", -0.5e308, 1e308, 0, false, -0.475},
      {"zero ymax", 0, 0, 0, false, 0},
      {"not a number y", nan, 1, 0, false, -0.99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double got = c.isX ? MapX(c.value, c.lo, c.hi) : MapY(c.value, c.lo);
    EXPECT_NEAR(got, c.want, 1e-12);
  }
}

TEST(PlotCurve, DrawsSamplesPlusOnePointsJoinedInOrder) {
  // y alternates between -0.5 and 0.5 at whole x, so every point is a peak on
  // the row of 0.95 or a valley on the row of -0.95.
  struct Case {
    int samples;
    int peaks, valleys;
  };
  const Case cases[] = {{100, 50, 51}, {7, 4, 4}, {1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    Picture p;
    p.y[0] = "X%2-0.5";
    p.xmin = 0, p.xmax = c.samples, p.ymax = 0.5, p.samples = c.samples;
    const Outcome o = Draw(p);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(RunsOnRow(o.screen, Row(0.95), 5), c.peaks);
    EXPECT_EQ(RunsOnRow(o.screen, Row(-0.95), 5), c.valleys);
    // The first and the last sample are where the mapping puts them.
    EXPECT_EQ(o.screen.At(Column(-0.95), Row(-0.95)), 5);
    const double last = c.samples % 2 == 0 ? -0.95 : 0.95;
    EXPECT_EQ(o.screen.At(Column(0.95), Row(last)), 5);
    EXPECT_EQ(CountInRect(o.screen, 5, Column(0.96), Row(0.97) + 1, 440, Row(-0.97) - 1), 0)
        << "drawn beyond the last sample";
  }
}

TEST(PlotCurve, SamplePositionsAreRepeatedSumsOfTheStep) {
  // Ten additions of 0.1 end below 1; 0 + 10 * 0.1 would be exactly 1.
  Picture p;
  p.kind = KindParametric;
  p.x[0] = "T";
  p.y[0] = "T";
  p.tmin = 0, p.tmax = 1, p.samples = 10;
  const Outcome o = Draw(p);
  ASSERT_EQ(o.status, 0) << o.err;
  double sum = 0;
  for (int i = 0; i < 10; ++i) sum += 0.1;
  ASSERT_LT(sum, 1.0);
  char want[100];
  std::snprintf(want, sizeof want, "extent %.17g %.17g %.17g", 0.0, sum, sum);
  EXPECT_EQ(Line(o, "extent"), want);
}

TEST(PlotCurve, ExplicitLegendsShowEachCurveInItsColour) {
  Picture p;
  p.y = {"X^3", "3*X^2", "6*X", "6"};
  p.show = {true, true, true, true};
  p.xmin = 0;  // the curves stay above the legends
  p.ymax = 6;
  const Outcome o = Draw(p);
  ASSERT_EQ(o.status, 0) << o.err;
  struct Legend {
    const char* label;
    const char* text;
    int color;
    double y;
  };
  const Legend legends[] = {
      {"Y(x)    =", "X^3", 5, -0.10},
      {"Y'(x)   =", "3*X^2", 4, -0.22},
      {"Y''(x)  =", "6*X", 2, -0.34},
      {"Y'''(x) =", "6", 14, -0.46},
  };
  for (const Legend& l : legends) {
    SCOPED_TRACE(l.label);
    ExpectTextAt(o.screen, l.label, l.color, -0.95, l.y);
    EXPECT_EQ(HitsAt(o.screen, l.text, l.color, -0.6, l.y), 1) << l.text << " not beside its label";
  }
  // The constant 6 runs along the top at 0.95 in yellow.
  EXPECT_EQ(o.screen.At(Column(0.5), Row(0.95)), 14);
  ExpectNoText(o.screen, "Math Error:");
}

TEST(PlotCurve, ParametricLegendNamesTheXAndYLines) {
  Picture p;
  p.kind = KindParametric;
  // Circles right of the legends: radius 1 about (1, 0), and 0.5 about it.
  p.x = {"1+COS(T)", "1-SIN(T)/2", "", ""};
  p.y = {"SIN(T)", "COS(T)/2", "", ""};
  p.show = {true, true, false, false};
  p.xmin = -2, p.xmax = 2, p.ymax = 2;
  p.tmin = 0, p.tmax = 6.3;
  const Outcome o = Draw(p);
  ASSERT_EQ(o.status, 0) << o.err;
  ExpectTextAt(o.screen, "X(t)    =", 5, -0.95, -0.10);
  ExpectTextAt(o.screen, "Y(t)    =", 5, -0.95, -0.16);
  ExpectTextAt(o.screen, "X'(t)   =", 4, -0.95, -0.22);
  ExpectTextAt(o.screen, "Y'(t)   =", 4, -0.95, -0.28);
  EXPECT_EQ(HitsAt(o.screen, "1+COS(T)", 5, -0.6, -0.10), 1);
  EXPECT_EQ(HitsAt(o.screen, "SIN(T)", 5, -0.6, -0.16), 1);
  EXPECT_EQ(HitsAt(o.screen, "1-SIN(T)/2", 4, -0.6, -0.22), 1);
  EXPECT_EQ(HitsAt(o.screen, "COS(T)/2", 4, -0.6, -0.28), 1);
  ExpectNoText(o.screen, "?");
  // The big circle's rightmost point (t = 0) and its top (t near pi/2).
  EXPECT_EQ(o.screen.At(Column(0.95), Row(0)), 5);
  EXPECT_GT(CountInRect(o.screen, 5, Column(0.45), Row(0.475) - 1, Column(0.5), Row(0.475) + 1), 0);
}

TEST(PlotCurve, NothingIsDrawnWithoutAFunction) {
  struct Case {
    const char* what;
    int kind;
    const char* x;
    const char* y;
  };
  const Case cases[] = {
      {"no kind", KindNone, "T", "T"},
      {"no Y tree", KindExplicit, "", ""},
      {"parametric without X tree", KindParametric, "", "T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture p;
    p.kind = c.kind;
    p.x[0] = c.x;
    p.y[0] = c.y;
    const Outcome o = Draw(p);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(CountInRect(o.screen, 5, 6, 6, 440, 342), 0);
    EXPECT_EQ(Line(o, "extent"), "extent 1 -1 0");
    ExpectTextAt(o.screen, "Xmin =  -1.000000", 1, -0.95, 0.93);
  }
}

TEST(PlotCurve, SampleCountsOfZeroAndBelow) {
  struct Case {
    int samples;
    bool trapped;
    const char* extent;
  };
  // 0 fails on the step before the first sample; -1 meets the first sample only.
  for (const Case c : {Case{0, true, "extent 1 -1 0"}, Case{-1, false, "extent 1 -1 1"}}) {
    SCOPED_TRACE(c.samples);
    Picture p;
    p.y[0] = "X+2";
    p.samples = c.samples;
    const Outcome o = Draw(p);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(CountInRect(o.screen, 5, 6, 6, 440, Row(-0.1) - 1), 0) << "a line was drawn";
    EXPECT_EQ(Line(o, "extent"), c.extent);
    if (c.trapped) {
      ExpectTextAt(o.screen, "Math Error:", 5, -0.9, -0.8);
      ExpectTextAt(o.screen, "division by zero", 5, -0.9, -0.9);
      ExpectNoText(o.screen, "Y(x)    =");
    } else {
      ExpectTextAt(o.screen, "Y(x)    =", 5, -0.95, -0.1);
      ExpectNoText(o.screen, "Math Error:");
    }
  }
}

TEST(PlotAxes, ScaleLinesAndTheYAxisFollowTheRange) {
  struct Case {
    double xmin, xmax, ymax;
    const char* lines[3];
    double axis;  // world x of the Y axis; 0 below -0.97: none
  };
  const Case cases[] = {
      {-1, 1, 1, {"Xmin =  -1.000000", "Xmax =   1.000000", "Ymax =   1.000000"}, 0},
      {2, 5, 3.25, {"Xmin =   2.000000", "Xmax =   5.000000", "Ymax =   3.250000"}, -2},
      {-5, -2, 1, {"Xmin =  -5.000000", "Xmax =  -2.000000", "Ymax =   1.000000"}, 0.99},
      // Mirrored: data 0 lies three quarters of the way from Xmin.
      {3, -1, 1, {"Xmin =   3.000000", "Xmax =  -1.000000", "Ymax =   1.000000"}, 0.475},
      {-1000000, 3, 12345.678, {"Xmin = -1000000.000000", "Xmax =   3.000000", "Ymax = 12345.678000"}, 0.94999},
      // A range of zero width shows the axis in the middle when it holds 0.
      {0, 0, 1, {"Xmin =   0.000000", "Xmax =   0.000000", "Ymax =   1.000000"}, 0},
      {0.5, 0.5, 1, {"Xmin =   0.500000", "Xmax =   0.500000", "Ymax =   1.000000"}, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    SCOPED_TRACE(c.lines[1]);
    const Outcome o = RunOnVga([c] {
      ClearGraphWindow();
      DrawAxes(c.xmin, c.xmax, c.ymax);
      return 0;
    });
    ASSERT_EQ(o.status, 0) << o.err;
    ExpectTextAt(o.screen, c.lines[0], 1, -0.95, 0.93);
    ExpectTextAt(o.screen, c.lines[1], 1, -0.95, 0.86);
    ExpectTextAt(o.screen, c.lines[2], 1, -0.95, 0.79);
    EXPECT_GT(LetterInk(o.screen, 0.95, 0), 0) << "no letter X";
    // The X axis from the window's left edge to x = 1.
    EXPECT_EQ(RunsOnRow(o.screen, Row(0), 1, 6, Column(1)), 1);
    EXPECT_EQ(o.screen.At(6, Row(0)), 1);
    EXPECT_EQ(o.screen.At(Column(1) + 1, Row(0)), 0);
    // The Y axis: between the scale lines and the X axis, and below it.
    const int rows[] = {Row(0.5), Row(-0.5), Row(-0.9)};
    if (c.axis < -0.97) {
      for (const int r : rows) EXPECT_EQ(RunsOnRow(o.screen, r, 1), 0) << "row " << r;
      // Right of the scale lines and left of the window's edge, on the letter's rows.
      EXPECT_EQ(CountInRect(o.screen, 1, 190, Row(0.95), 440, Row(0.95) + 7), 0) << "a letter Y";
    } else {
      for (const int r : rows) {
        EXPECT_EQ(RunsOnRow(o.screen, r, 1), 1) << "row " << r;
        EXPECT_EQ(o.screen.At(Column(c.axis), r), 1) << "row " << r;
      }
      EXPECT_GT(LetterInk(o.screen, c.axis, 0.95), 0) << "no letter Y";
    }
  }
}

TEST(PlotAxes, HugeScaleValueIsCutToTheLine) {
  // "%10lf" of 1e300 has 308 characters; the line keeps what fits in 80.
  const Outcome o = RunOnVga([] {
    ClearGraphWindow();
    DrawAxes(1e300, 3e300, -1e300);  // data 0 is off to the left: no Y axis over the lines
    return 0;
  });
  ASSERT_EQ(o.status, 0) << o.err;
  // The window shows the first 53 characters of each line.
  struct Line {
    const char* name;
    double value, y;
  };
  for (const Line& l : {Line{"Xmin = ", 1e300, 0.93}, Line{"Xmax = ", 3e300, 0.86}, Line{"Ymax = ", -1e300, 0.79}}) {
    char digits[400];
    std::snprintf(digits, sizeof digits, "%lf", l.value);
    const std::string want = l.name + std::string(digits);
    EXPECT_EQ(ReadTextAt(o.screen, Column(-0.95), Row(l.y), 53), want.substr(0, 53));
  }
}

TEST(PlotScale, AutomaticScaleFitsFromTheSecondRedraw) {
  struct Case {
    const char* what;
    int kind;
    const char* x;
    const char* y;
    double xmin, xmax, ymax;  // the picture's scale before the first redraw
    bool autoScale;
    std::vector<std::string> scales;
    const char* extent;
  };
  const Case cases[] = {
      {"explicit", KindExplicit, "", "3*X", -1, 1, 1, true, {"scale -1 1 1", "scale -1 1 3"}, "extent 1 -1 3"},
      // The first picture takes the extents as a program starts with them: 1..-1.
      {"parametric in 2..3", KindParametric, "T+2", "T", 0, 1, 1, true,
       {"scale 1 -1 1", "scale 1 3 1", "scale 1 3 1"}, "extent 1 3 1"},
      {"parametric in -3..-2", KindParametric, "T-3", "T", 0, 1, 1, true, {"scale 1 -1 1", "scale -3 -1 1"},
       "extent -3 -1 1"},
      {"all zero", KindExplicit, "", "0*X", -1, 1, 1, true, {"scale -1 1 1", "scale -1 1 9.9999999999999995e-07"},
       "extent 1 -1 0"},
      {"fixed", KindExplicit, "", "3*X", -2, 2, 1.5, false, {"scale -2 2 1.5", "scale -2 2 1.5"}, "extent 1 -1 6"},
      {"fixed, too small", KindExplicit, "", "X", -1, 1, -1e-7, false, {"scale -1 1 9.9999999999999995e-07"},
       "extent 1 -1 1"},
      {"fixed, exactly the least", KindExplicit, "", "X", -1, 1, -1e-6, false, {"scale -1 1 -9.9999999999999995e-07"},
       "extent 1 -1 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture p;
    p.kind = c.kind;
    p.x[0] = c.x;
    p.y[0] = c.y;
    p.tmin = c.kind == KindParametric ? 0 : 7;  // T has no effect on an explicit function
    p.tmax = 1;
    p.xmin = c.xmin, p.xmax = c.xmax, p.ymax = c.ymax;
    p.autoScale = c.autoScale;
    p.samples = 4;  // steps of a quarter of the range are exact
    p.redraws = static_cast<int>(c.scales.size());
    const Outcome o = Draw(p);
    ASSERT_EQ(o.status, 0) << o.err;
    std::string want;
    for (const std::string& s : c.scales) want += s + "\n";
    want += std::string(c.extent) + "\n";
    EXPECT_EQ(o.err, want);
  }
}

TEST(PlotScale, AutomaticScaleKeepsARangeItCannotMap) {
  // X(t) reaches -1e308 and 1e308: a range between them is wider than any
  // double, so the second picture keeps the range of the first (the starting
  // extents, 1..-1) and the curve is drawn clipped in it.
  Picture p;
  p.kind = KindParametric;
  p.x[0] = "T*10^308";
  p.y[0] = "T";
  p.tmin = -1;
  p.autoScale = true;
  p.samples = 4;
  p.redraws = 2;
  const Outcome o = Draw(p);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "scale 1 -1 1\nscale 1 -1 1\nextent -1e+308 1e+308 1\n");
  EXPECT_GT(CountInRect(o.screen, 5, 6, 6, 440, 342), 0) << "the curve is drawn";
}

TEST(PlotAxes, RangeTooWideToMapEndsTheProgram) {
  const Outcome o = RunOnVga([] {
    ClearGraphWindow();
    DrawAxes(-1e308, 1e308, 1);
    return 0;
  });
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(o.err.ends_with("Fatal Math Error - numeric overflow\n")) << o.err;
  EXPECT_FALSE(o.graphicsOpen);
}

TEST(PlotScale, FlatPictureShowsTheLeastYmax) {
  Picture p;
  p.y[0] = "0*X";
  p.autoScale = true;
  p.redraws = 2;
  const Outcome o = Draw(p);
  ASSERT_EQ(o.status, 0) << o.err;
  ExpectTextAt(o.screen, "Ymax =   0.000001", 1, -0.95, 0.79);
  // The flat curve lies on the X axis.
  EXPECT_EQ(o.screen.At(Column(0.5), Row(0)), 5);
}

TEST(PlotScale, ConstantParametricXGivesAVerticalLine) {
  // Under automatic scale the second picture's X range has zero width.
  struct Case {
    const char* x;
    const char* scale;
    bool axis;
  };
  for (const Case c : {Case{"0", "scale 0 0 1", true}, Case{"0.5", "scale 0.5 0.5 1", false}}) {
    SCOPED_TRACE(c.x);
    Picture p;
    p.kind = KindParametric;
    p.x[0] = c.x;
    p.y[0] = "T";
    p.tmin = -1, p.tmax = 1;
    p.samples = 4;
    p.autoScale = true;
    p.redraws = 2;
    const Outcome o = Draw(p);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Line(o, "scale"), c.scale);
    for (int r = Row(0.95); r <= Row(-0.95); ++r) ASSERT_EQ(o.screen.At(Column(0), r), 5) << "row " << r;
    EXPECT_EQ(o.screen.At(Column(0), Row(0.95) - 1), c.axis ? 1 : 0);
    EXPECT_EQ(CountInRect(o.screen, 5, Column(0) + 1, Row(0.5), 440, Row(-0.5)), 0);
  }
}

TEST(PlotErrors, ValueTooLargeToMapAbandonsItsCurve) {
  // -1e303 / 2 / 1e-6 (the least Ymax) lies beyond the double range: the first
  // point fails.
  Picture p;
  p.y = {"X*10^303", "X", "", ""};
  p.show = {true, true, false, false};
  p.ymax = 1e-6;
  const Outcome o = Draw(p);
  ASSERT_EQ(o.status, 0) << o.err;
  ExpectTextAt(o.screen, "Math Error:", 5, -0.9, -0.8);
  ExpectTextAt(o.screen, "numeric overflow", 5, -0.9, -0.9);
  ExpectNoText(o.screen, "Y(x)    =");
  ExpectTextAt(o.screen, "Y'(x)   =", 4, -0.95, -0.22);  // the next curve is drawn
}

TEST(PlotScale, YmaxNearTheLargestDoubleMaps) {
  // Twice such a Ymax would overflow; the picture is drawn all the same.
  Picture p;
  p.y[0] = "X*10^308*0.9";
  p.ymax = 1.7e308;
  const Outcome o = Draw(p);
  ASSERT_EQ(o.status, 0) << o.err;
  ExpectNoText(o.screen, "Math Error:");
  ExpectTextAt(o.screen, "Y(x)    =", 5, -0.95, -0.1);
  const double top = 0.9e308 / 2 / 1.7e308 * 1.9;
  EXPECT_EQ(o.screen.At(Column(0.95), Row(top)), 5);
  EXPECT_EQ(o.screen.At(Column(-0.95), Row(-top)), 5);
}

TEST(PlotErrors, TrappedFaultAbandonsOnlyItsCurve) {
  struct Case {
    const char* what;
    const char* y;
    const char* message;
    double drawnUpTo;  // world x the curve reaches before the fault; below -1: nothing drawn
  };
  const Case cases[] = {
      {"overflow of a product", "SQR(X*10^200)", "numeric overflow", -2},
      {"overflow in the library", "EXP(X*1000)", "O.F. err, func. exp", 0.6},
      {"domain error", "SQRT(0.5-X)", "DOMAIN err, func. sqrt", 0.45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture p;
    p.y = {c.y, "X", "", ""};
    p.show = {true, true, false, false};
    p.ymax = 1.5;
    const Outcome o = Draw(p);
    ASSERT_EQ(o.status, 0) << o.err;
    ExpectTextAt(o.screen, "Math Error:", 5, -0.9, -0.8);
    ExpectTextAt(o.screen, c.message, 5, -0.9, -0.9);
    ExpectNoText(o.screen, "Y(x)    =");
    // What was drawn stays, nothing after the fault.
    const int top = Row(0.97) + 1, bottom = Row(-0.7);
    if (c.drawnUpTo > -1) {
      EXPECT_GT(CountInRect(o.screen, 5, Column(-0.95), top, Column(c.drawnUpTo), bottom), 0);
    }
    const double after = c.drawnUpTo > -1 ? c.drawnUpTo + 0.1 : -0.96;
    EXPECT_EQ(CountInRect(o.screen, 5, Column(after), top, 440, bottom), 0);
    // The next curve is drawn whole, with its legend.
    ExpectTextAt(o.screen, "Y'(x)   =", 4, -0.95, -0.22);
    EXPECT_EQ(o.screen.At(Column(0.95), Row(1 / 1.5 * 0.95)), 4);
  }
}

TEST(PlotErrors, EvaluatorDivisionByZeroCompletesTheCurve) {
  Picture p;
  p.y[0] = "1/X";  // x meets 0 exactly at the 51st sample
  p.xmin = -50, p.xmax = 50;
  const Outcome o = Draw(p);
  ASSERT_EQ(o.status, 0) << o.err;
  ExpectTextAt(o.screen, "Y(x)    =", 5, -0.95, -0.1);
  ExpectTextAt(o.screen, "Math Error:", 5, -0.9, -0.8);
  ExpectTextAt(o.screen, "Div by zero", 5, -0.9, -0.9);
  EXPECT_EQ(o.screen.At(Column(0.95), Row(0.02 * 0.95)), 5) << "the last sample";
}

TEST(PlotErrors, DivisionByZeroIsShownFirstAndTheTrappedErrorAfterTheNextCurve) {
  // The first curve divides by zero at x = 0 and fails in sqrt at x = 11.
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "with a second curve" : "alone");
    Picture p;
    p.y = {"1/X+SQRT(10-X)", "X/50", "", ""};
    p.show = {true, second, false, false};
    p.xmin = -50, p.xmax = 50, p.ymax = 10;
    const Outcome o = Draw(p);
    ASSERT_EQ(o.status, 0) << o.err;
    ExpectNoText(o.screen, "Y(x)    =");
    if (second) {
      ExpectTextAt(o.screen, "Y'(x)   =", 4, -0.95, -0.22);
      ExpectTextAt(o.screen, "Math Error:", 4, -0.9, -0.8);
      ExpectTextAt(o.screen, "DOMAIN err, func. sqrt", 4, -0.9, -0.9);
    } else {
      ExpectTextAt(o.screen, "Div by zero", 5, -0.9, -0.9);
    }
  }
}

TEST(PlotErrors, TrapIsFatalAgainAfterEveryCurve) {
  for (const char* y : {"X", "SQRT(X-5)"}) {
    SCOPED_TRACE(y);
    Picture p;
    p.y[0] = y;
    p.faultAfter = true;
    const Outcome o = Draw(p);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("extent"), std::string::npos) << o.err;
    EXPECT_TRUE(o.err.ends_with("Fatal Math Error - DOMAIN err, func. sqrt\n")) << o.err;
  }
}

TEST(PlotErrors, ReportShowsNothingWithoutAPendingError) {
  const Outcome o = RunOnVga([] {
    ClearGraphWindow();
    SetDrawColor(2);
    ReportCurveError();
    return 0;
  });
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(CountInRect(o.screen, 2, 6, 6, 440, 342), 0);
}

}  // namespace

// Curve plotting: the full redraw with automatic scale, one curve sampled,
// mapped and joined point by point with its legend, and the data-to-world
// mapping. A math fault inside a curve abandons that curve only.
#include "shell/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "expr/expr_compile.h"
#include "gui/screen.h"
#include "machine/fpu/fpmath.h"
#include "matherr/matherr.h"
#include "matherr/report.h"

namespace {

// The least magnitude of Ymax: a flat picture is scaled as if it reached it.
constexpr double LeastYmax = 1e-06;
// A mapped point lies within this distance of the centre, both ways.
constexpr double MapLimit = 0.99;
// Horizontal offset of a legend's text from its label, and the distance
// between the X and Y lines of a parametric legend.
constexpr double LegendTextOffset = 0.35;
constexpr double LegendLineGap = 0.06;

struct CurveStyle {
  int Color;
  const char* ParametricLabel;
  const char* ExplicitLabel;
};

// The function and its three derivatives. Labels are nine characters; the
// "?" of a parametric label becomes X or Y when the legend is drawn.
constexpr CurveStyle CurveStyles[4] = {
    {CurveColors[0], "?(t)    =", "Y(x)    ="},
    {CurveColors[1], "?'(t)   =", "Y'(x)   ="},
    {CurveColors[2], "?''(t)  =", "Y''(x)  ="},
    {CurveColors[3], "?'''(t) =", "Y'''(x) ="},
};

double LimitMapped(double u) {
  if (!(u > -MapLimit)) return -MapLimit;  // NaN falls here too
  if (u > MapLimit) return MapLimit;
  return u;
}

// What a vanishing range shows: its one value in the middle, anything below
// it at the low limit, anything above at the high one.
double VanishingRange(double offset) {
  if (offset < 0) return -1.0;
  if (offset > 0) return 1.0;
  return 0.0;
}

void RecordExtent(double x, double y, int kind) {
  if (kind == KindParametric) {
    if (x > DrawnExtent.Xmax) DrawnExtent.Xmax = x;
    if (x < DrawnExtent.Xmin) DrawnExtent.Xmin = x;
  }
  const double magnitude = std::fabs(y);
  if (magnitude > DrawnExtent.Ymax) DrawnExtent.Ymax = magnitude;
}

void DrawLegendLine(const char* label, const char* text, double x, double y) {
  WorldText(label, x, y);
  if (text != nullptr) WorldText(text, x + LegendTextOffset, y);
}

// The trees of the curve being drawn, compiled; kept so that the next curve
// reuses the storage.
ExprProgram CurveProgram;

// Samples and draws the curve; a trapped math fault leaves it by throwing.
// The trees are compiled first and the program runs at every sample: the
// values and errors of the walk of XTree, then YTree.
void SampleCurve(const ExprNode* XTree, const ExprNode* YTree, double Tmin, double Tmax, double Xmin, double Xmax,
                 double Ymax, int Kind) {
  const bool parametric = Kind == KindParametric;
  const ExprNode* const trees[2] = {XTree, YTree};
  ExprCompile(&CurveProgram, parametric ? trees : trees + 1, parametric ? 2 : 1);
  const double step = parametric ? FpDiv(FpSub(Tmax, Tmin), NumOfSamples) : FpDiv(FpSub(Xmax, Xmin), NumOfSamples);
  bool moved = false;
  ExprSweep(CurveProgram, parametric ? ParamT : ParamX, parametric ? Tmin : Xmin, step, std::max(0, +NumOfSamples) + 1,
            [&](double value, int lane) {
              const double x = parametric ? ExprResultAt(CurveProgram, 0, lane) : value;
              const double y = ExprResultAt(CurveProgram, parametric ? 1 : 0, lane);
              RecordExtent(x, y, Kind);
              if (moved) {
                WorldLineTo(MapX(x, Xmin, Xmax), MapY(y, Ymax));
              } else {
                WorldMoveTo(MapX(x, Xmin, Xmax), MapY(y, Ymax));
                moved = true;
              }
            });
}

}  // namespace

// The arithmetic goes through the FPU's checked operations: a range or a value
// too large to map is a numeric overflow, trapped like any other.
double MapX(double v, double lo, double hi) {
  const double width = FpSub(hi, lo);
  const double offset = FpSub(v, lo);
  const double u = width == 0 ? VanishingRange(offset) : FpMul(FpSub(FpDiv(offset, width), 0.5), 1.9);
  return LimitMapped(u);
}

// v / 2 / ymax is v / (2 * ymax) to the bit (halving is exact but for values
// below 2^-1021, far inside the centre pixel), but overflows only where the
// ratio itself does: a Ymax above half the largest double maps.
double MapY(double v, double ymax) {
  const double u = ymax == 0 ? VanishingRange(v) : FpMul(FpDiv(FpDiv(v, 2.0), ymax), 1.9);
  return LimitMapped(u);
}

void DrawCurve(const ExprNode* XTree, const ExprNode* YTree, const char* XText, const char* YText, int color,
               double Tmin, double Tmax, double Xmin, double Xmax, double Ymax, double legendX, double legendY,
               int Kind, char* label) {
  if (Kind == KindNone || YTree == nullptr) return;
  if (Kind == KindParametric && XTree == nullptr) return;
  SetMathTrap(TrapRecover);
  try {
    SetDrawColor(color);
    SampleCurve(XTree, YTree, Tmin, Tmax, Xmin, Xmax, Ymax, Kind);
    // The legend; a label too short to carry its letter is drawn as it is.
    if (label != nullptr) {
      if (Kind == KindParametric) {
        if (label[0] != '\0') label[0] = 'X';
        DrawLegendLine(label, XText, legendX, legendY);
        if (label[0] != '\0') label[0] = 'Y';
        DrawLegendLine(label, YText, legendX, legendY - LegendLineGap);
      } else {
        DrawLegendLine(label, YText, legendX, legendY);
      }
    }
  } catch (const MathTrapped&) {
    // The curve stays as far as it was drawn; the message waits for the report.
  }
  SetMathTrap(TrapFatal);
}

void RedrawAll(ExprNode* const XTrees[4], ExprNode* const YTrees[4], const char XTexts[4][FunctionTextSize],
               const char YTexts[4][FunctionTextSize], double* Xmin, double* Xmax, double* Ymax, double Tmin,
               double Tmax, int Kind) {
  if (AutoScale) {
    // The X extents become the range unless their width lies beyond the
    // double range, which would end the program in the axes. When the last
    // picture recorded no x, the reset extents 1 and -1 give a range mirrored
    // left to right.
    if (Kind == KindParametric && std::isfinite(DrawnExtent.Xmax - DrawnExtent.Xmin)) {
      *Xmin = DrawnExtent.Xmin;
      *Xmax = DrawnExtent.Xmax;
    }
    *Ymax = DrawnExtent.Ymax;
  }
  if (std::fabs(*Ymax) < LeastYmax) *Ymax = LeastYmax;
  DrawnExtent = {1.0, -1.0, 0.0};
  ClearGraphWindow();
  DrawAxes(*Xmin, *Xmax, *Ymax);
  for (int d = 0; d < 4; ++d) {
    if (!ShowCurve[d]) continue;
    const CurveStyle& style = CurveStyles[d];
    // The label is the curve's own copy: DrawCurve may rewrite its first letter.
    char label[10] = "";
    const char* source = Kind == KindParametric ? style.ParametricLabel
                         : Kind == KindExplicit ? style.ExplicitLabel
                                                : "";
    std::memcpy(label, source, std::min(std::strlen(source), sizeof label - 1));
    DrawCurve(XTrees[d], YTrees[d], XTexts[d], YTexts[d], style.Color, Tmin, Tmax, *Xmin, *Xmax, *Ymax, LegendX,
              LegendY(d), Kind, label);
    ReportCurveError();
  }
  ShellChanged();
}

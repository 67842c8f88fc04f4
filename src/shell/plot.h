// Curve plotting and the axes: the function set drawn into the graph window
// with automatic or fixed scale, legends, and curves abandoned on math faults.
//
// Offers: CurveColors, LegendX, LegendY, RedrawAll, DrawCurve, MapX, MapY,
// DrawAxes.
#pragma once

#include <cstdint>

#include "expr/expr.h"
#include "shell/shell.h"

// The colour of the function (0) and of its derivatives (1 to 3), also the
// colours of their main menu rows.
inline constexpr std::int16_t CurveColors[4] = {5, 4, 2, 14};

// Where the legend of the function (0) or of a derivative (1 to 3) stands, in
// world coordinates.
inline constexpr double LegendX = -0.95;
constexpr double LegendY(int d) { return -0.1 - 0.12 * d; }

// The full picture: the automatic scale (X only for parametric curves) and
// the least Ymax written back through the pointers, DrawnExtent reset, the
// graph window cleared, the axes, then every shown curve with its error report.
void RedrawAll(ExprNode* const XTrees[4], ExprNode* const YTrees[4], const char XTexts[4][FunctionTextSize],
               const char YTexts[4][FunctionTextSize], double* Xmin, double* Xmax, double* Ymax, double Tmin,
               double Tmax, int Kind);

// Draws NumOfSamples + 1 points joined by lines and the legend at (legendX,
// legendY), recording the extents in DrawnExtent. Nothing for KindNone or an
// absent tree. A math fault abandons the curve (what was drawn stays, no
// legend) with its message left pending for ReportCurveError; the trap is in
// TrapFatal mode when it returns. label is writable: a parametric label's first
// character becomes X, then Y.
void DrawCurve(const ExprNode* XTree, const ExprNode* YTree, const char* XText, const char* YText, int color,
               double Tmin, double Tmax, double Xmin, double Xmax, double Ymax, double legendX, double legendY,
               int Kind, char* label);

// Data to world coordinates: lo..hi onto -0.95..0.95 and -ymax..ymax onto
// -0.95..0.95, every result limited to -0.99..0.99 (NaN gives -0.99). A range
// of zero width (lo equal to hi, or ymax 0) puts its one value in the middle,
// smaller values at -0.99 and larger ones at 0.99. The arithmetic is the FPU's
// checked operations: a width, an offset or a ratio beyond the double range is
// a numeric overflow fault (fatal for the axes, the end of a curve in a curve).
double MapX(double v, double lo, double hi);
double MapY(double v, double ymax);

// In colour 1: the X axis, the Y axis where data x = 0 maps, their letters, and
// the lines "Xmin = %10lf", "Xmax = ..." and "Ymax = ...", each cut to 79
// characters.
void DrawAxes(double Xmin, double Xmax, double Ymax);

// Curve plotting and the axes: the function set drawn into the graph window
// with automatic or fixed scale, legends, and curves abandoned on math faults.
//
// Offers: RedrawAll, DrawCurve, MapX, MapY, DrawAxes.
#pragma once

#include "expr/expr.h"
#include "shell/shell.h"

void RedrawAll(ExprNode* const XTrees[4], ExprNode* const YTrees[4], const char XTexts[4][FunctionTextSize],
               const char YTexts[4][FunctionTextSize], double* Xmin, double* Xmax, double* Ymax, double Tmin,
               double Tmax, int Kind);

// label is writable: a parametric label's first character becomes X, then Y.
void DrawCurve(const ExprNode* XTree, const ExprNode* YTree, const char* XText, const char* YText, int color,
               double Tmin, double Tmax, double Xmin, double Xmax, double Ymax, double legendX, double legendY,
               int Kind, char* label);

double MapX(double v, double lo, double hi);
double MapY(double v, double ymax);

void DrawAxes(double Xmin, double Xmax, double Ymax);

// The axes of the graph with their letters, and the three lines that state the
// scale in use.
#include <cstdio>

#include "gui/screen.h"
#include "shell/plot.h"

namespace {

constexpr int AxisColor = 1;

// One scale line, "Xmin =  -1.000000"; a value too long for the line is cut.
void DrawScaleLine(const char* name, double value, double y) {
  char line[80];
  std::snprintf(line, sizeof line, "%s = %10lf", name, value);
  WorldText(line, -0.95, y);
}

}  // namespace

void DrawAxes(double Xmin, double Xmax, double Ymax) {
  SetDrawColor(AxisColor);
  WorldMoveTo(-1, 0);
  WorldLineTo(1, 0);
  WorldText("X", 0.95, 0);
  // Data x = 0; off to the left it falls outside the window, off to the right
  // it stands at the right edge of the curve area.
  const double wx = MapX(0, Xmin, Xmax);
  WorldMoveTo(wx, -1);
  WorldLineTo(wx, 1);
  WorldText("Y", wx, 0.95);
  DrawScaleLine("Xmin", Xmin, 0.93);
  DrawScaleLine("Xmax", Xmax, 0.86);
  DrawScaleLine("Ymax", Ymax, 0.79);
}

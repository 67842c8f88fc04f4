// The graphics screen: graphics start-up and shutdown, the screen constants,
// the world-to-pixel mapping, the two windows and their borders, the pointer
// image, the diversion of standard output while graphics is open.
#include "gui/screen.h"

#include <cmath>
#include <cstdio>

#include "machine/base/check.h"
#include "machine/bgi/graphics.h"
#include "machine/dos/dos.h"
#include "mouse/mouse.h"
#include "shell/shell.h"

const ViewWindow MenuWindow = {1.2, 2.0, -0.97, 0.97, 5};
const ViewWindow GraphWindow = {-0.97, 1.1, -0.97, 0.97, 5};

std::int16_t ScreenMaxX = 0, ScreenMaxY = 0, ScreenHalf = 0;
double Aspect = 1.0;
std::int16_t NumColors = 0, MaxColor = 0, FrameThickness = 3, TextCharSize = 1;
std::vector<unsigned char> PointerImage;
std::int16_t PointerX = 0, PointerY = 0;
double MouseScaleX = 0.0, MouseScaleY = 0.0;
bool GraphicsActive = false;
std::int16_t ViewLeft = 0, ViewTop = 0;

namespace {

constexpr int PointerSize = 25;  // the arrow's square, 0..24 both ways

std::int16_t CurrentPointX = 0, CurrentPointY = 0;
int SavedStdout = -1;  // handle 1 as it was before the diversion

// Pixel positions are 16-bit: a coordinate far off the screen saturates, as
// does one that is not a number at all.
std::int16_t TruncToPixel(double v) {
  if (std::isnan(v)) return INT16_MIN;
  if (v >= 32767.0) return INT16_MAX;
  if (v <= -32768.0) return INT16_MIN;
  return DosInt16(static_cast<int>(std::trunc(v)));
}

void MapToPixel(double x, double y, std::int16_t* column, std::int16_t* row) {
  const double s = ScreenHalf;
  *column = TruncToPixel((s * x + s) / Aspect);
  *row = TruncToPixel(s - y * s);
}

// The BGI mode that goes with a driver number, or -1 when the program does
// not support the adapter.
int ModeForDriver(int driver) {
  switch (driver) {
    case CGA: return CGAHI;
    case EGA: return EGAHI;
    case EGA64: return EGA64HI;
    case HERCMONO: return HERCMONOHI;
    case VGA: return VGAMED;
    default: return -1;
  }
}

void DrawPointerArrow() {
  line(0, 0, 24, 24);
  for (int i = 1; i <= 7; ++i) line(0, 0, 8, 8 + i);
  for (int i = 1; i <= 7; ++i) line(0, 0, 8 + i, 8);
  PointerImage.assign(imagesize(0, 0, PointerSize - 1, PointerSize - 1), 0);
  if (!PointerImage.empty()) getimage(0, 0, PointerSize - 1, PointerSize - 1, PointerImage.data());
}

void SetMouseScale(int driver) {
  if (Mouse == 0) return;
  const std::int16_t range = driver == HERCMONO ? 8000 : 1000;
  MouseRangeX = range;
  MouseRangeY = range;
  MouseScaleX = static_cast<double>(ScreenMaxX) / MouseRangeX;
  MouseScaleY = static_cast<double>(ScreenMaxY) / MouseRangeY;
}

// From here on whatever the program writes to standard output is discarded.
void DivertStandardOutput() {
  const int nul = DosOpen("nul", DosWrite);
  if (nul < 0) return;  // without a null device standard output stays as it is
  std::fflush(stdout);
  SavedStdout = DosDup(1);
  if (SavedStdout >= 0) DosDup2(nul, 1);
  DosClose(nul);
}

void RestoreStandardOutput() {
  if (SavedStdout < 0) return;
  std::fflush(stdout);  // what was written while diverted stays discarded
  DosDup2(SavedStdout, 1);
  DosClose(SavedStdout);
  SavedStdout = -1;
}

// The drivers registered, the adapter detected when GraphDriver asks for it,
// and graphics opened in the driver's mode; returns the driver. Every failure
// ends the program.
int OpenGraphicsDriver() {
  if (registerbgidriver(BgiHercDriver) < 0 || registerbgidriver(BgiCgaDriver) < 0 ||
      registerbgidriver(BgiEgaVgaDriver) < 0)
    ExitProgram(1);

  if (GraphDriver == DETECT) {
    int detected = DETECT, detectedMode = 0;
    detectgraph(&detected, &detectedMode);
    GraphDriver = DosInt16(detected);
    if (GraphDriver < 0) {
      std::fputs("Auto detect: No graphics device detected\n", stderr);
      ExitProgram(1);
    }
  }
  const int driver = GraphDriver;
  int mode = ModeForDriver(driver);
  if (mode < 0) {
    std::fprintf(stderr, "Requested graphic device (%d - see .CFG file) is not supported\n", driver);
    ExitProgram(1);
  }

  int initDriver = driver;
  initgraph(&initDriver, &mode, "");
  const int result = graphresult();
  if (result != grOk) {
    std::fprintf(stderr, " Graphics System Error: %s\n", grapherrormsg(result));
    ExitProgram(1);
  }
  return driver;
}

// The screen constants of the open mode: colours, size, pointer's start,
// aspect and frame thickness (the CGA keeps two rows below its picture).
void SetScreenConstants(int driver) {
  NumColors = DosInt16(getmaxcolor() + 1);
  MaxColor = NumColors > 1 ? DosInt16(NumColors - 1) : NumColors;
  ScreenMaxX = DosInt16(getmaxx());
  ScreenMaxY = DosInt16(getmaxy());
  ScreenHalf = DosInt16(ScreenMaxY / 2);
  PointerX = DosInt16(ScreenMaxX / 2);
  PointerY = ScreenHalf;

  int xasp = 1, yasp = 1;
  getaspectratio(&xasp, &yasp);
  Aspect = yasp != 0 ? static_cast<double>(xasp) / yasp : 1.0;
  switch (driver) {
    case CGA:
      Aspect *= 1.14;
      FrameThickness = 1;
      ScreenMaxY = DosInt16(ScreenMaxY - 2);
      ScreenHalf = DosInt16(ScreenHalf - 1);
      break;
    case EGA:
    case EGA64:
    case VGA:
      Aspect = 0.83;
      FrameThickness = 3;
      break;
    default:  // Hercules keeps the library's aspect
      FrameThickness = 3;
      break;
  }
  TextCharSize = 1;
}

}  // namespace

void GraphicsInit() {
  const int driver = OpenGraphicsDriver();
  SetScreenConstants(driver);

  cleardevice();
  SetDrawColor(MaxColor);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  DrawPointerArrow();

  setactivepage(0);
  DrawOpeningScreen();
  settextstyle(DEFAULT_FONT, HORIZ_DIR, TextCharSize);
  SetMouseScale(driver);

  GraphicsActive = true;
  DivertStandardOutput();
}

void GraphicsClose() {
  if (!GraphicsActive) return;
  closegraph();
  GraphicsActive = false;
  RestoreStandardOutput();
}

void SetDrawColor(int color) {
  if (color < NumColors || NumColors <= 1)
    setcolor(color);
  else
    setcolor(color % (NumColors - 1) + 1);
}

void WorldToPixel(double x, double y, int* column, int* row) {
  std::int16_t c = 0, r = 0;
  MapToPixel(x, y, &c, &r);
  *column = c;
  *row = r;
}

void PixelToWorld(int px, int py, double* x, double* y) {
  const double s = ScreenHalf;
  *x = (px * Aspect - s) / s;
  *y = (py - s) / -s;
}

void WorldMoveTo(double x, double y) {
  MapToPixel(x, y, &CurrentPointX, &CurrentPointY);
  moveto(CurrentPointX - ViewLeft, CurrentPointY - ViewTop);
}

void WorldLineTo(double x, double y) {
  std::int16_t column = 0, row = 0;
  MapToPixel(x, y, &column, &row);
  line(CurrentPointX - ViewLeft, CurrentPointY - ViewTop, column - ViewLeft, row - ViewTop);
  CurrentPointX = column;
  CurrentPointY = row;
}

void WorldText(const char* text, double x, double y) {
  WorldMoveTo(x, y);
  outtext(text);
}

void SelectWindow(double left, double bottom, double right, double top) {
  std::int16_t l = 0, t = 0, r = 0, b = 0;
  MapToPixel(left, top, &l, &t);
  MapToPixel(right, bottom, &r, &b);
  // The windows lie on the screen of every adapter: the viewport takes them.
  MachineCheck(0 <= l && l <= r && r <= getmaxx() && 0 <= t && t <= b && b <= getmaxy());
  setviewport(l, t, r, b, 1);
  ViewLeft = l;
  ViewTop = t;
}

void SelectMenuWindow() { SelectWindow(MenuWindow.Left, MenuWindow.Bottom, MenuWindow.Right, MenuWindow.Top); }

void SelectGraphWindow() {
  SelectWindow(GraphWindow.Left, GraphWindow.Bottom, GraphWindow.Right, GraphWindow.Top);
}

void ClearWindow(const ViewWindow& w) {
  SelectWindow(w.Left, w.Bottom, w.Right, w.Top);
  clearviewport();
}

void ClearMenuWindow() { ClearWindow(MenuWindow); }

void ClearGraphWindow() { ClearWindow(GraphWindow); }

void DrawWindowBorder(const ViewWindow& w) {
  SetDrawColor(w.Color);
  double x0 = w.Left, x1 = w.Right, y0 = w.Bottom, y1 = w.Top;
  for (int i = 0; i < 10; ++i) {
    WorldMoveTo(x0, y0);
    WorldLineTo(x0, y1);
    WorldLineTo(x1, y1);
    WorldLineTo(x1, y0);
    WorldLineTo(x0, y0);
    x0 -= 0.003;
    y0 -= 0.003;
    x1 += 0.003;
    y1 += 0.003;
  }
}

void DrawOpeningScreen() {
  SelectFullScreen();
  clearviewport();
  DrawWindowBorder(MenuWindow);
  DrawWindowBorder(GraphWindow);
}

void SelectFullScreen() {
  setviewport(0, 0, getmaxx(), getmaxy(), 0);
  ViewLeft = 0;
  ViewTop = 0;
}

void RestoreViewport(const viewporttype& saved) {
  setviewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
  ViewLeft = DosInt16(saved.left);
  ViewTop = DosInt16(saved.top);
}

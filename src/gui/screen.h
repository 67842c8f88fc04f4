// The graphics screen: start-up and shutdown of graphics, the world coordinate
// system, the two windows, the selection pointer's image.
//
// World coordinates: y = 1 is the top row, y = -1 the bottom, x = -1 the left
// edge; one unit has the same length on both axes.
//
// Offers: ViewWindow, GraphWindow, MenuWindow, the screen constants,
// GraphicsInit, GraphicsClose, SetDrawColor, WorldMoveTo, WorldLineTo, WorldText,
// SelectWindow, SelectMenuWindow, SelectGraphWindow, ClearWindow,
// ClearMenuWindow, ClearGraphWindow, DrawWindowBorder, DrawOpeningScreen,
// WorldToPixel, PixelToWorld, SelectFullScreen, RestoreViewport.
#pragma once

#include <cstdint>
#include <vector>

struct ViewWindow {
  double Left, Right, Bottom, Top;
  std::int16_t Color;
};

extern const ViewWindow MenuWindow;
extern const ViewWindow GraphWindow;

extern std::int16_t ScreenMaxX, ScreenMaxY, ScreenHalf;
extern double Aspect;
extern std::int16_t NumColors, MaxColor, FrameThickness, TextCharSize;
extern std::vector<unsigned char> PointerImage;
extern std::int16_t PointerX, PointerY;
extern double MouseScaleX, MouseScaleY;
extern bool GraphicsActive;
extern std::int16_t ViewLeft, ViewTop;

void GraphicsInit();
void GraphicsClose();
void SetDrawColor(int color);
void WorldMoveTo(double x, double y);
void WorldLineTo(double x, double y);
void WorldText(const char* text, double x, double y);
void SelectWindow(double left, double bottom, double right, double top);
void SelectMenuWindow();
void SelectGraphWindow();
void ClearWindow(const ViewWindow& w);
void ClearMenuWindow();
void ClearGraphWindow();
void DrawWindowBorder(const ViewWindow& w);
void DrawOpeningScreen();

// The mapping between world points and screen pixels (columns and rows are
// 16-bit: a point far off the screen saturates).
void WorldToPixel(double x, double y, int* column, int* row);
void PixelToWorld(int px, int py, double* x, double* y);

// The whole screen as the viewport, without clipping.
void SelectFullScreen();
// A viewport saved with getviewsettings made current again, with ViewLeft and
// ViewTop.
struct viewporttype;
void RestoreViewport(const viewporttype& saved);

// The graphics library of the emulated PC: the BGI operations over a framebuffer.
//
// Drivers and modes: CGA 1/4 640x200 2 colours, EGA 3/1 640x350 16, EGA64 4/1
// 640x350 4, HERCMONO 7/0 720x348 2, VGA 9/1 640x350 16. The HERC, CGA and EGAVGA
// driver images live in memory and are registered with registerbgidriver before
// initgraph. Coordinates are pixels, y downward, relative to the current viewport.
// Text is the built-in fixed-width 8x8 font. Drawing is clipped to the viewport
// when its clip flag is set, and always to the screen.
//
// Images (getimage/putimage) are a 4-byte header (width and height, 16 bits each,
// low byte first) followed by one colour number per pixel, row after row.
//
// Offers: the BGI calls below; for hosts and tests BgiScreen, BgiPaletteFor,
// BgiGlyph and BgiMachineStart.
#pragma once

#include <cstdint>

#include "machine/host/host.h"

enum graphics_drivers { DETECT = 0, CGA = 1, MCGA = 2, EGA = 3, EGA64 = 4, EGAMONO = 5, IBM8514 = 6, HERCMONO = 7, ATT400 = 8, VGA = 9, PC3270 = 10 };
enum graphics_modes { CGAHI = 4, EGAHI = 1, EGA64HI = 1, HERCMONOHI = 0, VGAMED = 1 };

enum graphics_errors {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grNoScanMem = -6,
  grNoFloodMem = -7,
  grFontNotFound = -8,
  grNoFontMem = -9,
  grInvalidMode = -10,
  grError = -11,
  grIOerror = -12,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
  grInvalidVersion = -18,
  grNoDisplay = -19,  // the host cannot show graphics
};

enum { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2, BOTTOM_TEXT = 0, TOP_TEXT = 2 };
enum { DEFAULT_FONT = 0, HORIZ_DIR = 0, VERT_DIR = 1 };
enum line_styles { SOLID_LINE = 0, DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3, USERBIT_LINE = 4 };
enum { NORM_WIDTH = 1, THICK_WIDTH = 3 };
enum putimage_ops { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };
enum { BLACK = 0, BLUE = 1, GREEN = 2, CYAN = 3, RED = 4, MAGENTA = 5, BROWN = 6, LIGHTGRAY = 7, DARKGRAY = 8,
       LIGHTBLUE = 9, LIGHTGREEN = 10, LIGHTCYAN = 11, LIGHTRED = 12, LIGHTMAGENTA = 13, YELLOW = 14, WHITE = 15 };

struct viewporttype {
  int left, top, right, bottom;
  int clip;
};
struct linesettingstype {
  int linestyle;
  unsigned upattern;
  int thickness;
};
struct textsettingstype {
  int font, direction, charsize;
  int horiz, vert;
};

// The driver images held in memory.
extern const unsigned char BgiHercDriver[];
extern const unsigned char BgiCgaDriver[];
extern const unsigned char BgiEgaVgaDriver[];

int registerbgidriver(const void* driver);  // driver number, or negative on failure
void detectgraph(int* graphdriver, int* graphmode);
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
int graphresult();  // the last error code, which it resets to grOk
const char* grapherrormsg(int errorcode);
void closegraph();

int getmaxx();
int getmaxy();
int getmaxcolor();
void getaspectratio(int* xasp, int* yasp);

void cleardevice();
void setactivepage(int page);
void setvisualpage(int page);
void setviewport(int left, int top, int right, int bottom, int clip);
void getviewsettings(viewporttype* viewport);
void clearviewport();

void setcolor(int color);
int getcolor();
void setlinestyle(int linestyle, unsigned upattern, int thickness);
void getlinesettings(linesettingstype* lineinfo);

void moveto(int x, int y);
void moverel(int dx, int dy);
int getx();
int gety();
void line(int x1, int y1, int x2, int y2);
void putpixel(int x, int y, int color);
unsigned getpixel(int x, int y);

// 0 when a side is longer than 65535 pixels (such an image cannot be held).
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);

void settextstyle(int font, int direction, int charsize);
void gettextsettings(textsettingstype* texttypeinfo);
void settextjustify(int horiz, int vert);
void outtext(const char* textstring);
void outtextxy(int x, int y, const char* textstring);
int textwidth(const char* textstring);
int textheight(const char* textstring);

// The picture as it stands (width 0 when graphics is closed), for hosts and tests.
HostScreen BgiScreen();

// The palette of a mode with this many colours (16, 4, else 2), for hosts and tests.
const HostRgb* BgiPaletteFor(int colors);

// The built-in font: 8 rows of 8 pixels per printable character (32..126),
// bit 7 of a row the leftmost pixel. Other characters draw as blanks.
const std::uint8_t* BgiGlyph(unsigned char c);

// The library as the machine starts: graphics closed, no driver registered,
// graphresult grOk; detectgraph finds this adapter (a BGI driver number;
// negative: none).
void BgiMachineStart(int adapter);

// The graphics library: driver registration, modes and palettes, viewports,
// lines, images and text over the framebuffer of the open mode.
#include "machine/bgi/graphics.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "machine/base/check.h"

namespace {

// Exact products of two coordinate differences (up to 2^33 each).
__extension__ typedef __int128 BgiWide;

// ---- drivers

// A driver image: "LPGD", format 1, the count of driver numbers it serves, those
// numbers, its name in 8 bytes (zero padded), and a check byte that makes the sum
// of all bytes a multiple of 256.
constexpr unsigned char BgiImageMagic[4] = {'L', 'P', 'G', 'D'};
constexpr unsigned char BgiImageFormat = 1;
constexpr int BgiImageMaxServed = 4;
constexpr int BgiImageNameLength = 8;

constexpr unsigned char BgiImageCheck(std::initializer_list<int> bytes) {
  unsigned sum = 0;
  for (int b : bytes) sum += static_cast<unsigned>(b);
  return static_cast<unsigned char>((256U - sum % 256U) % 256U);
}

}  // namespace

#define BGI_DRIVER_IMAGE(...) {__VA_ARGS__, BgiImageCheck({__VA_ARGS__})}
extern const unsigned char BgiHercDriver[] =
    BGI_DRIVER_IMAGE('L', 'P', 'G', 'D', 1, 1, HERCMONO, 'H', 'E', 'R', 'C', 0, 0, 0, 0);
extern const unsigned char BgiCgaDriver[] =
    BGI_DRIVER_IMAGE('L', 'P', 'G', 'D', 1, 1, CGA, 'C', 'G', 'A', 0, 0, 0, 0, 0);
extern const unsigned char BgiEgaVgaDriver[] =
    BGI_DRIVER_IMAGE('L', 'P', 'G', 'D', 1, 3, EGA, EGA64, VGA, 'E', 'G', 'A', 'V', 'G', 'A', 0, 0);
#undef BGI_DRIVER_IMAGE

namespace {

struct BgiMode {
  int driver, mode;
  int width, height, colors, pages;
  int xasp;  // against BgiYAsp
};

// The aspect numbers give a pixel's width over its height when the picture fills
// a 4:3 screen. Hercules is the exception: at its true 6444 a drawing three half
// screen heights wide, scaled to look square, would need 808 of the 720 columns;
// 7500 keeps such a drawing on the screen.
constexpr int BgiYAsp = 10000;
constexpr BgiMode BgiModes[] = {
    {CGA, CGAHI, 640, 200, 2, 1, 4167},          {EGA, EGAHI, 640, 350, 16, 2, 7292},
    {EGA64, EGA64HI, 640, 350, 4, 1, 7292},      {HERCMONO, HERCMONOHI, 720, 348, 2, 2, 7500},
    {VGA, VGAMED, 640, 350, 16, 2, 7292},
};

constexpr HostRgb BgiPalette16[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
constexpr HostRgb BgiPalette4[4] = {{0x00, 0x00, 0x00}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}};
constexpr HostRgb BgiPalette2[2] = {{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}};

}  // namespace

const HostRgb* BgiPaletteFor(int colors) {
  if (colors == 16) return BgiPalette16;
  if (colors == 4) return BgiPalette4;
  return BgiPalette2;
}

namespace {

const BgiMode* BgiFindDriver(int driver) {
  for (const BgiMode& m : BgiModes)
    if (m.driver == driver) return &m;
  return nullptr;
}

// An inclusive rectangle in screen pixels.
struct BgiRect {
  long long left, top, right, bottom;
};

struct BgiState {
  const BgiMode* mode = nullptr;  // null while graphics is closed
  std::vector<std::vector<std::uint8_t>> pages;
  int activePage = 0;
  int visualPage = 0;
  viewporttype view{};
  int color = 0;
  linesettingstype lineSettings{SOLID_LINE, 0, NORM_WIDTH};
  textsettingstype textSettings{DEFAULT_FONT, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT};
  int cpX = 0;
  int cpY = 0;
  HostScreen screen;
};

BgiState Bgi;
int BgiResult = grOk;
unsigned BgiRegistered = 0;  // bit n: a driver for driver number n is registered
int BgiAdapter = VGA;        // what detectgraph finds

bool BgiOpen() {
  if (Bgi.mode != nullptr) return true;
  BgiResult = grNoInitGraph;
  return false;
}

std::uint8_t* BgiPixels() { return Bgi.pages[static_cast<std::size_t>(Bgi.activePage)].data(); }

std::uint8_t BgiMask(int color) { return static_cast<std::uint8_t>(color & (Bgi.mode->colors - 1)); }

BgiRect BgiScreenRect() { return {0, 0, Bgi.mode->width - 1, Bgi.mode->height - 1}; }

BgiRect BgiViewRect() { return {Bgi.view.left, Bgi.view.top, Bgi.view.right, Bgi.view.bottom}; }

// Where drawing may land: the viewport when it clips, else the whole screen
// (the viewport always lies on the screen).
BgiRect BgiClipRect() {
  MachineCheck(Bgi.view.left >= 0 && Bgi.view.left <= Bgi.view.right && Bgi.view.right < Bgi.mode->width &&
               Bgi.view.top >= 0 && Bgi.view.top <= Bgi.view.bottom && Bgi.view.bottom < Bgi.mode->height);
  return Bgi.view.clip != 0 ? BgiViewRect() : BgiScreenRect();
}

bool BgiInside(const BgiRect& r, long long x, long long y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// The active page's pixels, taken once by a drawing loop (a store through a
// byte pointer could change the state as far as the compiler knows, so a
// pixel reached through the state would have it read again for every one).
struct BgiCanvas {
  std::uint8_t* pixels;
  long long width, height;
  // A pixel; the clipping keeps every caller on the screen.
  std::uint8_t& At(long long x, long long y) const {
    MachineCheck(x >= 0 && x < width && y >= 0 && y < height);
    return pixels[static_cast<std::size_t>(y * width + x)];
  }
};

BgiCanvas BgiActive() { return {BgiPixels(), Bgi.mode->width, Bgi.mode->height}; }

// The rows top .. bottom (screen rows, inclusive; any part off the screen left
// out) were written: the host shows them again.
void BgiWritten(long long top, long long bottom) {
  top = std::max(top, 0LL);
  bottom = std::min(bottom, static_cast<long long>(Bgi.mode->height) - 1);
  if (top <= bottom) HostMarkWritten(static_cast<int>(top), static_cast<int>(bottom) + 1);
}

void BgiFill(const BgiRect& r, std::uint8_t color) {
  MachineCheck(r.left >= 0 && r.right < Bgi.mode->width && r.top >= 0 && r.bottom < Bgi.mode->height);
  const BgiCanvas canvas = BgiActive();
  for (long long y = r.top; y <= r.bottom; ++y)
    std::fill_n(&canvas.At(r.left, y), static_cast<std::size_t>(r.right - r.left + 1), color);
  BgiWritten(r.top, r.bottom);
}

int BgiSaturate(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

void BgiResetSettings() {
  const BgiMode& m = *Bgi.mode;
  Bgi.activePage = 0;
  Bgi.visualPage = 0;
  Bgi.view = {0, 0, m.width - 1, m.height - 1, 1};
  Bgi.color = m.colors - 1;
  Bgi.lineSettings = {SOLID_LINE, 0, NORM_WIDTH};
  Bgi.textSettings = {DEFAULT_FONT, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT};
  Bgi.cpX = 0;
  Bgi.cpY = 0;
}

void BgiShowVisualPage() {
  const BgiMode& m = *Bgi.mode;
  Bgi.screen = {m.width, m.height, Bgi.pages[static_cast<std::size_t>(Bgi.visualPage)].data(),
                BgiPaletteFor(m.colors), m.colors};
}

int BgiFailInit(int* graphdriver, int code) {
  BgiResult = code;
  *graphdriver = code;
  return code;
}

// ---- lines

std::uint16_t BgiLinePattern() {
  switch (Bgi.lineSettings.linestyle) {
    case DOTTED_LINE: return 0xAAAA;
    case CENTER_LINE: return 0xFE38;
    case DASHED_LINE: return 0xFFC0;
    case USERBIT_LINE: return static_cast<std::uint16_t>(Bgi.lineSettings.upattern);
    default: return 0xFFFF;
  }
}

// A line between two screen pixels. The pixel at step t along the major axis
// lies round(t * minor / major) pixels off along the minor axis (halves away
// from the start), so a clipped line keeps exactly the pixels of the whole line
// that fall inside; only the steps inside the clip rectangle are visited.
void BgiDrawLine(long long x1, long long y1, long long x2, long long y2) {
  const BgiRect clip = BgiClipRect();
  const bool xMajor = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
  const long long maj1 = xMajor ? x1 : y1, maj2 = xMajor ? x2 : y2;
  const long long min1 = xMajor ? y1 : x1, min2 = xMajor ? y2 : x2;
  const long long majLo = xMajor ? clip.left : clip.top, majHi = xMajor ? clip.right : clip.bottom;
  const long long majLen = std::llabs(maj2 - maj1), minLen = std::llabs(min2 - min1);
  const long long majStep = maj2 >= maj1 ? 1 : -1, minStep = min2 >= min1 ? 1 : -1;

  long long tLo = majStep > 0 ? majLo - maj1 : maj1 - majHi;
  long long tHi = majStep > 0 ? majHi - maj1 : maj1 - majLo;
  tLo = std::max(tLo, 0LL);
  tHi = std::min(tHi, majLen);

  const std::uint16_t pattern = BgiLinePattern();
  const int spread = Bgi.lineSettings.thickness == THICK_WIDTH ? 1 : 0;
  const std::uint8_t color = BgiMask(Bgi.color);
  if (tLo > tHi) return;
  // off = (2 t minLen + majLen) / (2 majLen), rounded down, found once for
  // tLo and then carried from step to step with its remainder: a step adds
  // 2 minLen <= 2 majLen to the dividend, so the quotient grows by one at most.
  // Coordinates differ by at most 2^33, so the dividend may need 128 bits;
  // a line that starts inside the clip (tLo 0) or near it needs 64.
  const long long divisor = 2 * majLen;
  long long off = 0, rest = 0;
  auto divide = [&](auto dividend) {
    off = static_cast<long long>(dividend / divisor);
    rest = static_cast<long long>(dividend % divisor);
  };
  constexpr long long Narrow = 1LL << 29;  // below it the dividend stays below 2^60
  if (majLen == 0) {
  } else if (tLo < Narrow && minLen < Narrow) {
    divide(2 * tLo * minLen + majLen);
  } else {
    divide(BgiWide{2} * tLo * minLen + majLen);
  }
  const long long offLo = off;
  const BgiCanvas canvas = BgiActive();
  for (long long t = tLo;; ++t) {
    if ((pattern & (0x8000U >> (t % 16))) != 0) {
      const long long maj = maj1 + majStep * t;
      const long long mid = min1 + minStep * off;
      for (long long m = mid - spread; m <= mid + spread; ++m) {
        const long long x = xMajor ? maj : m, y = xMajor ? m : maj;
        if (BgiInside(clip, x, y)) canvas.At(x, y) = color;
      }
    }
    if (t == tHi) break;
    rest += 2 * minLen;
    if (rest >= divisor) {
      rest -= divisor;
      ++off;
    }
  }
  // The rows from the first step to the last (a thick line's spread is across
  // its major axis), within the clip rectangle.
  const long long from = xMajor ? min1 + minStep * offLo - spread : maj1 + majStep * tLo;
  const long long to = xMajor ? min1 + minStep * off + spread : maj1 + majStep * tHi;
  BgiWritten(std::max(std::min(from, to), clip.top), std::min(std::max(from, to), clip.bottom));
}

// ---- text

// Draws one glyph cell whose top-left pixel is (x, y), magnified `size` times;
// vertical text turns the glyph a quarter turn counter-clockwise.
void BgiDrawGlyph(unsigned char c, long long x, long long y, int size, bool vertical, const BgiRect& clip,
                  std::uint8_t color) {
  const std::uint8_t* rows = BgiGlyph(c);
  const BgiCanvas canvas = BgiActive();
  const long long cell = 8LL * size;
  const bool whole = x >= clip.left && x + cell - 1 <= clip.right && y >= clip.top && y + cell - 1 <= clip.bottom;
  for (int r = 0; r < 8; ++r) {
    for (int col = 0; col < 8; ++col) {
      if ((rows[r] & (0x80U >> col)) == 0) continue;
      const long long px = x + static_cast<long long>(vertical ? r : col) * size;
      const long long py = y + static_cast<long long>(vertical ? 7 - col : r) * size;
      for (int dy = 0; dy < size; ++dy)
        for (int dx = 0; dx < size; ++dx)
          if (whole || BgiInside(clip, px + dx, py + dy)) canvas.At(px + dx, py + dy) = color;
    }
  }
}

long long BgiJustifyOffset(int justify, long long extent, int farSide) {
  if (justify == CENTER_TEXT) return extent / 2;
  if (justify == farSide) return extent - 1;
  return 0;
}

// Text with its reference point at screen pixel (x, y), placed by the justification.
void BgiDrawText(long long x, long long y, const char* text) {
  const textsettingstype& ts = Bgi.textSettings;
  const long long cell = 8LL * ts.charsize;
  const long long length = static_cast<long long>(std::strlen(text));
  const long long along = length * cell;
  const bool vertical = ts.direction == VERT_DIR;
  const long long width = vertical ? cell : along, height = vertical ? along : cell;
  const long long left = x - BgiJustifyOffset(ts.horiz, width, RIGHT_TEXT);
  const long long top = y - BgiJustifyOffset(ts.vert, height, BOTTOM_TEXT);
  const BgiRect clip = BgiClipRect();
  if (left > clip.right || left + width - 1 < clip.left || top > clip.bottom || top + height - 1 < clip.top) return;
  const std::uint8_t color = BgiMask(Bgi.color);
  BgiWritten(std::max(top, clip.top), std::min(top + height - 1, clip.bottom));
  for (long long i = 0; i < length; ++i) {
    const long long cx = vertical ? left : left + i * cell;
    const long long cy = vertical ? top + along - (i + 1) * cell : top;
    if (cx > clip.right || cx + cell - 1 < clip.left || cy > clip.bottom || cy + cell - 1 < clip.top) continue;
    BgiDrawGlyph(static_cast<unsigned char>(text[i]), cx, cy, ts.charsize, vertical, clip, color);
  }
}

// ---- images

constexpr std::size_t BgiImageHeader = 4;
constexpr long long BgiImageMaxSide = 65535;

struct BgiImageBox {
  long long left, top, width, height;
};

BgiImageBox BgiImageRect(int left, int top, int right, int bottom) {
  const long long l = std::min(left, right), t = std::min(top, bottom);
  return {l, t, static_cast<long long>(std::max(left, right)) - l + 1, static_cast<long long>(std::max(top, bottom)) - t + 1};
}

}  // namespace

// ---- drivers and modes

// The size of an image is known only from its header, so the header is read a
// byte at a time and reading stops at the first byte that is wrong.
int registerbgidriver(const void* driver) {
  const auto* image = static_cast<const unsigned char*>(driver);
  bool headed = image != nullptr;
  for (std::size_t i = 0; headed && i < sizeof BgiImageMagic; ++i) headed = image[i] == BgiImageMagic[i];
  if (!headed || image[4] != BgiImageFormat || image[5] < 1 || image[5] > BgiImageMaxServed) {
    BgiResult = grInvalidDriver;
    return grInvalidDriver;
  }
  const int served = image[5];
  const std::size_t length = 6 + static_cast<std::size_t>(served) + BgiImageNameLength + 1;
  unsigned sum = 0;
  for (std::size_t i = 0; i < length; ++i) sum += image[i];
  bool known = true;
  for (int i = 0; i < served; ++i) known = known && BgiFindDriver(image[6 + i]) != nullptr;
  if (sum % 256U != 0 || !known) {
    BgiResult = grInvalidDriver;
    return grInvalidDriver;
  }
  for (int i = 0; i < served; ++i) BgiRegistered |= 1U << image[6 + i];
  return image[6];
}

void detectgraph(int* graphdriver, int* graphmode) {
  if (graphdriver == nullptr || graphmode == nullptr) {
    BgiResult = grError;
    return;
  }
  const int adapter = BgiAdapter;
  if (adapter < 0) {
    *graphdriver = grNotDetected;
    BgiResult = grNotDetected;
    return;
  }
  const BgiMode* m = BgiFindDriver(adapter);
  *graphdriver = adapter;
  *graphmode = m != nullptr ? m->mode : 0;
}

void initgraph(int* graphdriver, int* graphmode, const char* /*pathtodriver: drivers come from memory*/) {
  if (graphdriver == nullptr || graphmode == nullptr) {
    BgiResult = grError;
    return;
  }
  closegraph();
  if (*graphdriver == DETECT) {
    detectgraph(graphdriver, graphmode);
    if (*graphdriver < 0) return;
  }
  const BgiMode* m = BgiFindDriver(*graphdriver);
  if (m == nullptr) {
    BgiFailInit(graphdriver, grInvalidDriver);
    return;
  }
  if ((BgiRegistered & (1U << m->driver)) == 0) {
    BgiFailInit(graphdriver, grFileNotFound);
    return;
  }
  if (*graphmode != m->mode) {
    BgiFailInit(graphdriver, grInvalidMode);
    return;
  }
  if (!Host().openScreen(m->width, m->height)) {
    BgiFailInit(graphdriver, grNoDisplay);
    return;
  }
  Bgi.mode = m;
  Bgi.pages.assign(static_cast<std::size_t>(m->pages),
                   std::vector<std::uint8_t>(static_cast<std::size_t>(m->width) * static_cast<std::size_t>(m->height), 0));
  BgiResetSettings();
  BgiShowVisualPage();
  BgiResult = grOk;
  HostSetScreen(&Bgi.screen);
}

int graphresult() {
  const int result = BgiResult;
  BgiResult = grOk;
  return result;
}

const char* grapherrormsg(int errorcode) {
  switch (errorcode) {
    case grOk: return "No error";
    case grNoInitGraph: return "Graphics mode is not open";
    case grNotDetected: return "No graphics adapter found";
    case grFileNotFound: return "No driver registered for this adapter";
    case grInvalidDriver: return "Unknown or damaged graphics driver";
    case grNoLoadMem: return "Out of memory for the graphics driver";
    case grNoScanMem: return "Out of memory for scan filling";
    case grNoFloodMem: return "Out of memory for flood filling";
    case grFontNotFound: return "Font not available";
    case grNoFontMem: return "Out of memory for the font";
    case grInvalidMode: return "Mode not offered by this driver";
    case grError: return "Graphics call refused";
    case grIOerror: return "Graphics input or output failed";
    case grInvalidFont: return "Damaged font";
    case grInvalidFontNum: return "No such font";
    case grInvalidVersion: return "Driver version not supported";
    case grNoDisplay: return "No display to show graphics on";
    default: return "Unknown graphics error";
  }
}

void closegraph() {
  if (Bgi.mode == nullptr) return;
  Host().closeScreen();
  HostSetScreen(nullptr);
  Bgi.mode = nullptr;
  Bgi.pages.clear();
  Bgi.screen = HostScreen{};
}

void BgiMachineStart(int adapter) {
  closegraph();
  Bgi = BgiState{};
  BgiAdapter = adapter;
  BgiRegistered = 0;
  BgiResult = grOk;
}

int getmaxx() { return Bgi.mode != nullptr ? Bgi.mode->width - 1 : 0; }
int getmaxy() { return Bgi.mode != nullptr ? Bgi.mode->height - 1 : 0; }
int getmaxcolor() { return Bgi.mode != nullptr ? Bgi.mode->colors - 1 : 0; }

void getaspectratio(int* xasp, int* yasp) {
  if (xasp != nullptr) *xasp = Bgi.mode != nullptr ? Bgi.mode->xasp : BgiYAsp;
  if (yasp != nullptr) *yasp = BgiYAsp;
}

HostScreen BgiScreen() { return Bgi.mode != nullptr ? Bgi.screen : HostScreen{}; }

// ---- pages and viewports

void cleardevice() {
  if (!BgiOpen()) return;
  BgiFill(BgiScreenRect(), 0);
  Bgi.cpX = 0;
  Bgi.cpY = 0;
}

void setactivepage(int page) {
  if (!BgiOpen()) return;
  if (page < 0 || page >= Bgi.mode->pages) {
    BgiResult = grError;
    return;
  }
  Bgi.activePage = page;
}

void setvisualpage(int page) {
  if (!BgiOpen()) return;
  if (page < 0 || page >= Bgi.mode->pages) {
    BgiResult = grError;
    return;
  }
  Bgi.visualPage = page;
  BgiShowVisualPage();
  BgiWritten(0, Bgi.mode->height - 1);
}

void setviewport(int left, int top, int right, int bottom, int clip) {
  if (!BgiOpen()) return;
  if (left < 0 || top < 0 || left > right || top > bottom || right > getmaxx() || bottom > getmaxy()) {
    BgiResult = grError;
    return;
  }
  Bgi.view = {left, top, right, bottom, clip};
  Bgi.cpX = 0;
  Bgi.cpY = 0;
}

void getviewsettings(viewporttype* viewport) {
  if (viewport != nullptr) *viewport = Bgi.view;
}

void clearviewport() {
  if (!BgiOpen()) return;
  BgiFill(BgiViewRect(), 0);
  Bgi.cpX = 0;
  Bgi.cpY = 0;
}

// ---- colour and line style

void setcolor(int color) { Bgi.color = Bgi.mode != nullptr ? BgiMask(color) : color; }
int getcolor() { return Bgi.color; }

void setlinestyle(int linestyle, unsigned upattern, int thickness) {
  if (linestyle < SOLID_LINE || linestyle > USERBIT_LINE || (thickness != NORM_WIDTH && thickness != THICK_WIDTH)) {
    BgiResult = grError;
    return;
  }
  Bgi.lineSettings = {linestyle, upattern, thickness};
}

void getlinesettings(linesettingstype* lineinfo) {
  if (lineinfo != nullptr) *lineinfo = Bgi.lineSettings;
}

// ---- position and drawing

void moveto(int x, int y) {
  Bgi.cpX = x;
  Bgi.cpY = y;
}

void moverel(int dx, int dy) {
  Bgi.cpX = BgiSaturate(static_cast<long long>(Bgi.cpX) + dx);
  Bgi.cpY = BgiSaturate(static_cast<long long>(Bgi.cpY) + dy);
}

int getx() { return Bgi.cpX; }
int gety() { return Bgi.cpY; }

void line(int x1, int y1, int x2, int y2) {
  if (!BgiOpen()) return;
  const long long ox = Bgi.view.left, oy = Bgi.view.top;
  BgiDrawLine(ox + x1, oy + y1, ox + x2, oy + y2);
}

void putpixel(int x, int y, int color) {
  if (!BgiOpen()) return;
  const long long px = static_cast<long long>(Bgi.view.left) + x, py = static_cast<long long>(Bgi.view.top) + y;
  if (!BgiInside(BgiClipRect(), px, py)) return;
  BgiActive().At(px, py) = BgiMask(color);
  BgiWritten(py, py);
}

unsigned getpixel(int x, int y) {
  if (!BgiOpen()) return 0;
  const long long px = static_cast<long long>(Bgi.view.left) + x, py = static_cast<long long>(Bgi.view.top) + y;
  return BgiInside(BgiScreenRect(), px, py) ? BgiActive().At(px, py) : 0U;
}

// ---- images

unsigned imagesize(int left, int top, int right, int bottom) {
  const BgiImageBox box = BgiImageRect(left, top, right, bottom);
  if (box.width > BgiImageMaxSide || box.height > BgiImageMaxSide) {
    BgiResult = grError;
    return 0;
  }
  return static_cast<unsigned>(BgiImageHeader + static_cast<std::size_t>(box.width * box.height));
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
  if (!BgiOpen() || bitmap == nullptr) return;
  const BgiImageBox box = BgiImageRect(left, top, right, bottom);
  if (box.width > BgiImageMaxSide || box.height > BgiImageMaxSide) {
    BgiResult = grError;
    return;
  }
  auto* out = static_cast<std::uint8_t*>(bitmap);
  out[0] = static_cast<std::uint8_t>(box.width & 0xFF);
  out[1] = static_cast<std::uint8_t>(box.width >> 8);
  out[2] = static_cast<std::uint8_t>(box.height & 0xFF);
  out[3] = static_cast<std::uint8_t>(box.height >> 8);
  std::uint8_t* p = out + BgiImageHeader;
  const BgiRect screen = BgiScreenRect();
  const BgiCanvas canvas = BgiActive();
  for (long long y = 0; y < box.height; ++y) {
    for (long long x = 0; x < box.width; ++x) {
      const long long sx = Bgi.view.left + box.left + x, sy = Bgi.view.top + box.top + y;
      *p++ = BgiInside(screen, sx, sy) ? canvas.At(sx, sy) : 0;
    }
  }
}

void putimage(int left, int top, const void* bitmap, int op) {
  if (!BgiOpen() || bitmap == nullptr) return;
  if (op < COPY_PUT || op > NOT_PUT) {
    BgiResult = grError;
    return;
  }
  const auto* in = static_cast<const std::uint8_t*>(bitmap);
  const long long width = in[0] | (in[1] << 8), height = in[2] | (in[3] << 8);
  const std::uint8_t* p = in + BgiImageHeader;
  const BgiRect clip = BgiClipRect();
  const long long ox = static_cast<long long>(Bgi.view.left) + left, oy = static_cast<long long>(Bgi.view.top) + top;
  const std::uint8_t mask = BgiMask(-1);
  const BgiCanvas canvas = BgiActive();
  for (long long y = 0; y < height; ++y) {
    for (long long x = 0; x < width; ++x) {
      const std::uint8_t src = static_cast<std::uint8_t>(p[y * width + x] & mask);
      if (!BgiInside(clip, ox + x, oy + y)) continue;
      std::uint8_t& dst = canvas.At(ox + x, oy + y);
      switch (op) {
        case COPY_PUT: dst = src; break;
        case XOR_PUT: dst = static_cast<std::uint8_t>(dst ^ src); break;
        case OR_PUT: dst = static_cast<std::uint8_t>(dst | src); break;
        case AND_PUT: dst = static_cast<std::uint8_t>(dst & src); break;
        default: dst = static_cast<std::uint8_t>(~src & mask); break;
      }
    }
  }
  BgiWritten(std::max(oy, clip.top), std::min(oy + height - 1, clip.bottom));
}

// ---- text

void settextstyle(int font, int direction, int charsize) {
  if (font != DEFAULT_FONT) BgiResult = font > 0 && font <= 10 ? grFontNotFound : grInvalidFontNum;
  Bgi.textSettings.font = DEFAULT_FONT;
  Bgi.textSettings.direction = direction == VERT_DIR ? VERT_DIR : HORIZ_DIR;
  Bgi.textSettings.charsize = std::clamp(charsize, 1, 10);
}

void gettextsettings(textsettingstype* texttypeinfo) {
  if (texttypeinfo != nullptr) *texttypeinfo = Bgi.textSettings;
}

void settextjustify(int horiz, int vert) {
  if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) {
    BgiResult = grError;
    return;
  }
  Bgi.textSettings.horiz = horiz;
  Bgi.textSettings.vert = vert;
}

void outtext(const char* textstring) {
  if (!BgiOpen() || textstring == nullptr) return;
  BgiDrawText(static_cast<long long>(Bgi.view.left) + Bgi.cpX, static_cast<long long>(Bgi.view.top) + Bgi.cpY,
              textstring);
  if (Bgi.textSettings.direction == HORIZ_DIR && Bgi.textSettings.horiz == LEFT_TEXT)
    Bgi.cpX = BgiSaturate(static_cast<long long>(Bgi.cpX) + textwidth(textstring));
}

void outtextxy(int x, int y, const char* textstring) {
  if (!BgiOpen() || textstring == nullptr) return;
  BgiDrawText(static_cast<long long>(Bgi.view.left) + x, static_cast<long long>(Bgi.view.top) + y, textstring);
}

int textwidth(const char* textstring) {
  if (textstring == nullptr) return 0;
  return BgiSaturate(static_cast<long long>(std::strlen(textstring)) * 8 * Bgi.textSettings.charsize);
}

int textheight(const char* /*textstring: the font is fixed-height*/) { return 8 * Bgi.textSettings.charsize; }

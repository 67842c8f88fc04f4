// Opening and closing graphics: drivers, modes, palettes, aspect numbers, the
// failures of initgraph, and what the library tells the host.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bgi_support.h"

namespace {

class BgiModeTest : public BgiTest, public testing::WithParamInterface<BgiModeCase> {};

TEST_P(BgiModeTest, OpensWithTheModesSizeColoursAndFreshDefaults) {
  const BgiModeCase& mc = GetParam();
  BgiOpenMode(mc.driver, mc.mode);
  EXPECT_EQ(getmaxx(), mc.width - 1);
  EXPECT_EQ(getmaxy(), mc.height - 1);
  EXPECT_EQ(getmaxcolor(), mc.colors - 1);
  // The host is asked for a screen once per initgraph, with the size of the mode.
  EXPECT_EQ(TestHost().opened, 1);
  EXPECT_EQ(TestHost().width, mc.width);
  EXPECT_EQ(TestHost().height, mc.height);

  const HostScreen s = BgiScreen();
  ASSERT_EQ(s.width, mc.width);
  ASSERT_EQ(s.height, mc.height);
  ASSERT_EQ(s.colors, mc.colors);
  ASSERT_NE(s.palette, nullptr);
  // Asserted because the next line dereferences it. Comparing the pixel pointers then shows that
  // the host and the library look at the same buffer, not at a copy.
  ASSERT_NE(HostCurrentScreen(), nullptr);
  EXPECT_EQ(HostCurrentScreen()->pixels, s.pixels);
  EXPECT_EQ(PicSnapshot(), Pic(mc.width, mc.height)) << "a fresh screen is cleared";

  viewporttype v{};
  getviewsettings(&v);
  EXPECT_EQ(v.left, 0);
  EXPECT_EQ(v.top, 0);
  EXPECT_EQ(v.right, mc.width - 1);
  EXPECT_EQ(v.bottom, mc.height - 1);
  // Clipping starts switched on; any value but 0 counts as on.
  EXPECT_NE(v.clip, 0);
  EXPECT_EQ(getcolor(), mc.colors - 1);
  linesettingstype ls{};
  getlinesettings(&ls);
  EXPECT_EQ(ls.linestyle, SOLID_LINE);
  EXPECT_EQ(ls.thickness, NORM_WIDTH);
  textsettingstype ts{};
  gettextsettings(&ts);
  EXPECT_EQ(ts.font, DEFAULT_FONT);
  EXPECT_EQ(ts.direction, HORIZ_DIR);
  EXPECT_EQ(ts.charsize, 1);
  EXPECT_EQ(ts.horiz, LEFT_TEXT);
  EXPECT_EQ(ts.vert, TOP_TEXT);
  EXPECT_EQ(getx(), 0);
  EXPECT_EQ(gety(), 0);
}

TEST_P(BgiModeTest, SecondOpenStartsAfreshFromAnyState) {
  const BgiModeCase& mc = GetParam();
  BgiOpenMode(mc.driver, mc.mode);
  // These calls move the state away from its defaults before the second open. In a two-colour mode
  // colour 1 is already the default, so setcolor has an effect to undo only in the modes with more
  // colours.
  setviewport(10, 10, 100, 100, 0);
  setcolor(1);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  line(0, 0, 50, 50);
  moveto(7, 7);
  // initgraph writes through both pointers, so it gets copies and not the shared case. There is no
  // closegraph in between: opening while open has to reset everything by itself.
  int d = mc.driver, m = mc.mode;
  initgraph(&d, &m, "");
  ASSERT_EQ(graphresult(), grOk);
  EXPECT_EQ(PicSnapshot(), Pic(mc.width, mc.height));
  viewporttype v{};
  getviewsettings(&v);
  EXPECT_EQ(v.right, mc.width - 1);
  EXPECT_EQ(getcolor(), mc.colors - 1);
  EXPECT_EQ(getx(), 0);
  textsettingstype ts{};
  gettextsettings(&ts);
  EXPECT_EQ(ts.horiz, LEFT_TEXT);
}

// The pixel's width over its height when the picture fills a 4:3 screen.
double PixelAspect(const BgiModeCase& mc) { return 4.0 * mc.height / (3.0 * mc.width); }

TEST_P(BgiModeTest, AspectNumbersFitTheScreen) {
  const BgiModeCase& mc = GetParam();
  BgiOpenMode(mc.driver, mc.mode);
  int xasp = 0, yasp = 0;
  getaspectratio(&xasp, &yasp);
  // The vertical number is fixed at 10000 and xasp carries the ratio. At 640 by 350 a pixel should
  // be 1400 / 1920 = 0.729 as wide as it is high, so xasp has to be near 7292.
  EXPECT_EQ(yasp, 10000);
  const double aspect = static_cast<double>(xasp) / yasp;
  if (mc.driver == HERCMONO) {
    // Hercules leans a little wide of 4:3 so that a picture three half-heights
    // wide (the plotter's layout) still fits across the screen.
    EXPECT_LE(getmaxy() / 2 * 3 / aspect, getmaxx());
    // The wide tolerance follows from the line above. At 720 by 348, half of 347 is 173, three of
    // those are 519, and 519 / aspect fits in 719 only from about 0.722 up. The true ratio is
    // 0.644, and 20 percent more allows up to 0.773.
    EXPECT_NEAR(aspect, PixelAspect(mc), 0.2 * PixelAspect(mc));
  } else {
    EXPECT_NEAR(aspect, PixelAspect(mc), 0.005 * PixelAspect(mc));
  }
}

// The suite's tests share this one instantiation, including the palette test defined below it,
// since googletest combines tests and parameters only when the program starts.
INSTANTIATE_TEST_SUITE_P(Modes, BgiModeTest, testing::ValuesIn(BgiModeCases()), BgiModeName);

// Which of red, green and blue are lit (above half).
int Lit(const HostRgb& c) { return (c.r > 0x80 ? 4 : 0) | (c.g > 0x80 ? 2 : 0) | (c.b > 0x80 ? 1 : 0); }

TEST_F(BgiTest, SixteenColourPaletteIsTheUsualOne) {
  BgiOpenMode(VGA, VGAMED);
  const HostRgb* pal = BgiScreen().palette;
  // Pairs a colour number with the guns it should light, where red counts 4, green 2 and blue 1.
  // Yellow is therefore 6, red and green together.
  struct Named { int index, lit; } named[] = {
      {BLACK, 0}, {BLUE, 1}, {GREEN, 2}, {CYAN, 3}, {RED, 4}, {MAGENTA, 5}, {YELLOW, 6}, {WHITE, 7}};
  for (const Named& n : named) EXPECT_EQ(Lit(pal[n.index]), n.lit) << "colour " << n.index;
  EXPECT_EQ(pal[BLACK].r + pal[BLACK].g + pal[BLACK].b, 0);
  EXPECT_EQ(pal[WHITE].r + pal[WHITE].g + pal[WHITE].b, 3 * 255);
  // Each colour is packed into one 24-bit number, so the size of the set is the number of
  // different colours.
  std::set<int> distinct;
  for (int i = 0; i < 16; ++i) distinct.insert(pal[i].r << 16 | pal[i].g << 8 | pal[i].b);
  EXPECT_EQ(distinct.size(), 16u);
}

TEST_P(BgiModeTest, PaletteRunsFromBlackToWhiteWithDistinctColours) {
  const BgiModeCase& mc = GetParam();
  BgiOpenMode(mc.driver, mc.mode);
  const HostScreen s = BgiScreen();
  std::set<int> distinct;
  // Two colours that share all three components would fall together and make the set smaller than
  // the palette.
  for (int i = 0; i < s.colors; ++i) distinct.insert(s.palette[i].r << 16 | s.palette[i].g << 8 | s.palette[i].b);
  EXPECT_EQ(static_cast<int>(distinct.size()), s.colors);
  EXPECT_EQ(Lit(s.palette[0]), 0);
  EXPECT_EQ(Lit(s.palette[s.colors - 1]), 7) << "the highest colour (text, pointer) is white";
}

// ---- failures

struct InitFailure {
  const char* what;
  // The images handed to registerbgidriver before initgraph runs; an empty list leaves it without
  // any driver.
  std::vector<const unsigned char*> drivers;  // registered first
  bool display;
  // The adapter the machine reports, which matters only when the driver asked for is DETECT. -1
  // stands for none.
  int adapter;
  int driver, mode;
  int code;
};

void PrintTo(const InitFailure& f, std::ostream* os) { *os << f.what; }

class BgiInitFailureTest : public BgiTest, public testing::WithParamInterface<InitFailure> {};

TEST_P(BgiInitFailureTest, FailsWithItsCodeAndLeavesGraphicsClosed) {
  const InitFailure& f = GetParam();
  // Has to come before the registrations, because starting the machine drops the drivers
  // registered so far.
  StartMachine(f.adapter);
  TestHost().display = f.display;
  for (const unsigned char* image : f.drivers) ASSERT_GE(registerbgidriver(image), 0);
  // Local copies, since the error code is written over the driver number.
  int d = f.driver, m = f.mode;
  initgraph(&d, &m, "");
  EXPECT_EQ(d, f.code) << "initgraph gives the error in the driver variable";
  EXPECT_EQ(graphresult(), f.code);
  EXPECT_EQ(graphresult(), grOk) << "graphresult resets the code";
  EXPECT_STRNE(grapherrormsg(f.code), grapherrormsg(grOk));
  EXPECT_EQ(BgiScreen().width, 0);
  EXPECT_EQ(HostCurrentScreen(), nullptr);
  // Just the case without a display gets as far as asking the host, and is turned down there. The
  // other failures are found earlier, so the host must not have been called.
  EXPECT_EQ(TestHost().opened, f.display ? 0 : 1);

  // Drawing while closed changes nothing and says so.
  line(0, 0, 10, 10);
  outtextxy(0, 0, "x");
  EXPECT_EQ(graphresult(), grNoInitGraph);
}

// With every image registered, a case can fail only for the reason it names and not for want of a
// driver.
const std::vector<const unsigned char*> AllDrivers = {BgiHercDriver, BgiCgaDriver, BgiEgaVgaDriver};

// The cases separate three refusals. A known driver whose image is not registered gives
// grFileNotFound, a number with no modes at all gives grInvalidDriver even with every image
// present, and a known driver with an unknown mode gives grInvalidMode. Detection adds two: no
// adapter gives grNotDetected, while MCGA is detected but then refused as a driver.
INSTANTIATE_TEST_SUITE_P(
    Cases, BgiInitFailureTest,
    testing::Values(InitFailure{"nothing_registered", {}, true, VGA, VGA, VGAMED, grFileNotFound},
                    InitFailure{"vga_with_cga_only", {BgiCgaDriver}, true, VGA, VGA, VGAMED, grFileNotFound},
                    InitFailure{"cga_with_herc_and_egavga", {BgiHercDriver, BgiEgaVgaDriver}, true, VGA, CGA, CGAHI,
                                grFileNotFound},
                    InitFailure{"driver_mcga", AllDrivers, true, VGA, MCGA, 0, grInvalidDriver},
                    InitFailure{"driver_egamono", AllDrivers, true, VGA, EGAMONO, 0, grInvalidDriver},
                    InitFailure{"driver_8514", AllDrivers, true, VGA, IBM8514, 0, grInvalidDriver},
                    InitFailure{"driver_att400", AllDrivers, true, VGA, ATT400, 0, grInvalidDriver},
                    InitFailure{"driver_3270", AllDrivers, true, VGA, PC3270, 0, grInvalidDriver},
                    InitFailure{"driver_11", AllDrivers, true, VGA, 11, 0, grInvalidDriver},
                    InitFailure{"driver_negative", AllDrivers, true, VGA, -7, 0, grInvalidDriver},
                    InitFailure{"vga_mode_2", AllDrivers, true, VGA, VGA, 2, grInvalidMode},
                    InitFailure{"cga_mode_0", AllDrivers, true, VGA, CGA, 0, grInvalidMode},
                    InitFailure{"herc_mode_1", AllDrivers, true, VGA, HERCMONO, 1, grInvalidMode},
                    InitFailure{"ega_mode_negative", AllDrivers, true, VGA, EGA, -1, grInvalidMode},
                    InitFailure{"no_display", AllDrivers, false, VGA, VGA, VGAMED, grNoDisplay},
                    InitFailure{"detect_no_adapter", AllDrivers, true, -1, DETECT, 0, grNotDetected},
                    InitFailure{"detect_mcga", AllDrivers, true, MCGA, DETECT, 0, grInvalidDriver}),
    BgiCaseName<InitFailure>);

TEST_F(BgiTest, AfterAFailureASoundRequestOpens) {
  TestHost().display = false;
  BgiRegisterAll();
  int d = VGA, m = VGAMED;
  initgraph(&d, &m, "");
  ASSERT_EQ(graphresult(), grNoDisplay);
  TestHost().display = true;
  // The failed call left its error code in d, so the driver has to be set again. The mode is
  // passed on as that call left it.
  d = VGA;
  initgraph(&d, &m, "");
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(BgiScreen().width, 640);
}

TEST(BgiErrorText, EveryCodeHasItsOwnText) {
  // A code added to the library belongs in this list too, or a text it shares with another code
  // goes unnoticed.
  const int codes[] = {grOk,          grNoInitGraph, grNotDetected, grFileNotFound, grInvalidDriver,
                       grNoLoadMem,   grNoScanMem,   grNoFloodMem,  grFontNotFound, grNoFontMem,   grInvalidMode,
                       grError,       grIOerror,     grInvalidFont, grInvalidFontNum, grInvalidVersion,
                       grNoDisplay};
  std::set<std::string> texts;
  for (int code : codes) {
    ASSERT_NE(grapherrormsg(code), nullptr);
    EXPECT_GT(std::strlen(grapherrormsg(code)), 5u) << code;
    // Stored as std::string so that the set compares the wording; a set of pointers would compare
    // addresses and let two equal texts pass.
    texts.insert(grapherrormsg(code));
  }
  EXPECT_EQ(texts.size(), std::size(codes));
  // An unknown number still gets a readable text, so callers can print the result without checking
  // the code first.
  EXPECT_GT(std::strlen(grapherrormsg(12345)), 5u);
}

// ---- detection

struct Detection {
  int adapter;
  // A negative driver is the error detectgraph must report. The mode beside it is then a filler
  // that the test does not look at.
  int driver, mode;
};

void PrintTo(const Detection& d, std::ostream* os) { *os << "adapter " << d.adapter; }

class BgiDetectTest : public BgiTest, public testing::WithParamInterface<Detection> {};

TEST_P(BgiDetectTest, ReportsTheMachinesAdapter) {
  StartMachine(GetParam().adapter);
  // 99 is in none of the cases, so a detectgraph that wrote nothing would be noticed.
  int d = 99, m = 99;
  detectgraph(&d, &m);
  EXPECT_EQ(d, GetParam().driver);
  if (GetParam().driver >= 0) {
    EXPECT_EQ(m, GetParam().mode);
    EXPECT_EQ(graphresult(), grOk);
  } else {
    EXPECT_EQ(graphresult(), grNotDetected);
  }
}

// Adapters without a driver, such as ATT400 or the made-up 42, are reported as they are with mode
// 0; refusing them is left to initgraph. Every negative adapter number counts as no adapter, not
// just -1.
INSTANTIATE_TEST_SUITE_P(Adapters, BgiDetectTest,
                         testing::Values(Detection{CGA, CGA, CGAHI}, Detection{EGA, EGA, EGAHI},
                                         Detection{EGA64, EGA64, EGA64HI}, Detection{HERCMONO, HERCMONO, HERCMONOHI},
                                         Detection{VGA, VGA, VGAMED}, Detection{ATT400, ATT400, 0},
                                         Detection{42, 42, 0}, Detection{-1, grNotDetected, 0},
                                         Detection{-9, grNotDetected, 0}));

TEST_F(BgiTest, DetectOpensTheDetectedAdapter) {
  StartMachine(HERCMONO);
  BgiRegisterAll();
  int d = DETECT, m = 0;
  initgraph(&d, &m, "");
  // After DETECT both variables hold what was found, so the caller can tell which driver and mode
  // are running.
  ASSERT_EQ(graphresult(), grOk);
  EXPECT_EQ(d, HERCMONO);
  EXPECT_EQ(m, HERCMONOHI);
  EXPECT_EQ(getmaxx(), 719);
}

// ---- driver images

struct Served {
  const unsigned char* image;
  std::set<int> drivers;
};

TEST_F(BgiTest, EachDriverImageServesItsAdapters) {
  // Every image is tried against every mode. An image must open each mode of the adapters listed
  // here and none of the others.
  const Served images[] = {{BgiHercDriver, {HERCMONO}}, {BgiCgaDriver, {CGA}}, {BgiEgaVgaDriver, {EGA, EGA64, VGA}}};
  for (const Served& s : images) {
    // Starting the machine again forgets the image of the previous round; otherwise later images
    // would seem to serve its adapters as well. The machine stays a VGA throughout, which shows
    // that an explicit request need not match the adapter present.
    StartMachine(VGA);
    EXPECT_GE(registerbgidriver(s.image), 0);
    for (const BgiModeCase& mc : BgiModeCases()) {
      int d = mc.driver, m = mc.mode;
      initgraph(&d, &m, "");
      EXPECT_EQ(graphresult(), s.drivers.count(mc.driver) != 0 ? grOk : grFileNotFound) << mc.name;
      closegraph();
    }
  }
}

std::vector<unsigned char> ImageCopy(const unsigned char* image) {
  // Byte 5 holds how many adapter numbers follow. An image with three of them is 6 + 3 + 8 + 1 =
  // 18 bytes long.
  const std::size_t length = 6 + image[5] + 8 + 1;  // magic, format, count, numbers, name, check
  return {image, image + length};
}

TEST_F(BgiTest, DamagedDriverImagesAreRefused) {
  const std::vector<unsigned char> good = ImageCopy(BgiEgaVgaDriver);
  // Checked first, because if ImageCopy cut the image short every refusal below would pass for the
  // wrong reason.
  ASSERT_GE(registerbgidriver(good.data()), 0) << "a faithful copy is a good image";
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::vector<unsigned char> bad = good;
    // Exclusive or with a value other than 0 changes any byte, so no round tests an undamaged
    // image. The count byte is hit as well: a 3 there becomes 34 and claims an image of 49 bytes,
    // more than the buffer holds.
    bad[i] = static_cast<unsigned char>(bad[i] ^ 0x21);
    EXPECT_LT(registerbgidriver(bad.data()), 0) << "byte " << i;
    EXPECT_EQ(graphresult(), grInvalidDriver) << "byte " << i;
  }
  EXPECT_LT(registerbgidriver(nullptr), 0);
  // Text in place of an image, such as a driver's name, has to be told apart by its first bytes.
  EXPECT_LT(registerbgidriver("EGAVGA"), 0);
  EXPECT_LT(registerbgidriver(""), 0) << "a one-byte buffer is not read past";
}

TEST_F(BgiTest, AnImageForAnAdapterWithoutAModeIsRefused) {
  // Well formed, check byte right, but for MCGA.
  std::vector<unsigned char> image = ImageCopy(BgiCgaDriver);
  const int was = image[6];
  image[6] = MCGA;
  // Takes back from the check byte what the changed number added, so the sum over the image stays
  // the same. With CGA as 1 and MCGA as 2 the check byte goes down by one, and the cast keeps it
  // within a byte. The refusal can then come only from the adapter number.
  image.back() = static_cast<unsigned char>(image.back() + was - MCGA);
  EXPECT_LT(registerbgidriver(image.data()), 0);
  int d = MCGA, m = 0;
  initgraph(&d, &m, "");
  EXPECT_EQ(graphresult(), grInvalidDriver);
}

// ---- closing and the host

TEST_F(BgiTest, CloseGivesTheScreenBackOnce) {
  closegraph();
  EXPECT_EQ(TestHost().closed, 0) << "closing while closed is harmless";
  BgiOpenMode(EGA, EGAHI);
  // The first real close must reach the host exactly once; the second one below must not reach it
  // again.
  closegraph();
  EXPECT_EQ(TestHost().closed, 1);
  EXPECT_EQ(HostCurrentScreen(), nullptr);
  EXPECT_EQ(BgiScreen().width, 0);
  closegraph();
  EXPECT_EQ(TestHost().closed, 1);
}

// Every way of writing pixels tells the host which rows it wrote: the present
// that follows is told exactly the rows the operation reaches (a text's cells,
// an image's rows, within the clip), every row that changed among them; an
// operation that writes nothing leaves nothing to present.
TEST_F(BgiTest, EveryDrawingOperationTellsThePresentTheRowsItWrote) {
  BgiOpenMode(VGA, VGAMED);
  // Static, because the operations below are plain function pointers, and a lambda converts to one
  // only if it captures nothing.
  static std::vector<unsigned char> image;
  image.assign(imagesize(0, 0, 3, 3), 0);
  // Pixels start after the four header bytes. With 9 in each of them, both a copy onto black and
  // an exclusive or change every pixel they touch.
  for (std::size_t i = 4; i < image.size(); ++i) image[i] = 9;
  image[0] = 4;  // a 4x4 image
  image[2] = 4;
  struct Op {
    const char* name;
    void (*draw)();
    // Half-open: first is the top row written and end the row after the last.
    HostRows reach;  // {0, 0}: nothing written
  } ops[] = {
      {"a line mostly along x", [] { line(10, 20, 110, 40); }, {20, 41}},
      {"a line mostly along y, upwards", [] { line(60, 90, 50, 10); }, {10, 91}},
      {"a thick line", [] { setlinestyle(SOLID_LINE, 0, THICK_WIDTH); line(10, 30, 200, 30); }, {29, 32}},
      {"a thick line at the screen's top", [] { setlinestyle(SOLID_LINE, 0, THICK_WIDTH); line(0, 0, 99, 0); }, {0, 2}},
      {"a dotted line", [] { setlinestyle(DOTTED_LINE, 0, NORM_WIDTH); line(10, 20, 110, 40); }, {20, 41}},
      {"a line clipped by the viewport",
       [] { setviewport(100, 100, 300, 200, 1); line(-100, -50, 400, 150); }, {100, 171}},
      {"a line clipped away", [] { setviewport(100, 100, 300, 200, 1); line(-100, -50, -10, -40); }, {0, 0}},
      {"a point", [] { putpixel(5, 77, 3); }, {77, 78}},
      {"a point outside the viewport", [] { setviewport(100, 100, 300, 200, 1); putpixel(-5, 7, 3); }, {0, 0}},
      {"a text", [] { outtextxy(30, 60, "Ab"); }, {60, 68}},
      {"a text at the current point", [] { moveto(30, 61); outtext("Ab"); }, {61, 69}},
      {"a large text cut by the viewport",
       [] { setviewport(0, 0, 639, 100, 1); settextstyle(DEFAULT_FONT, HORIZ_DIR, 3); outtextxy(0, 90, "W"); },
       {90, 101}},
      {"an upright text", [] { settextstyle(DEFAULT_FONT, VERT_DIR, 1); outtextxy(300, 100, "abc"); }, {100, 124}},
      {"an image", [] { putimage(20, 20, image.data(), XOR_PUT); }, {20, 24}},
      {"an image cut by the screen's bottom", [] { putimage(20, 347, image.data(), COPY_PUT); }, {347, 350}},
      {"the viewport cleared", [] { setviewport(0, 40, 639, 59, 1); clearviewport(); }, {40, 60}},
      {"the screen cleared", [] { cleardevice(); }, {0, 350}},
      {"the other page shown", [] { setvisualpage(1); }, {0, 350}},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    // A picture with something on every row, so that a clear changes them.
    setvisualpage(0);
    // Operations leave their viewport, line style, text style and page behind, so each round sets
    // all of them back before it draws.
    setviewport(0, 0, getmaxx(), getmaxy(), 1);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(WHITE);
    cleardevice();
    line(639, 0, 639, 349);
    // Presents the preparation itself, so that the next poll reports the rows of the operation
    // alone.
    HostPoll();
    const int presented = TestHost().presented;
    const Pic before = PicSnapshot();
    op.draw();
    HostPoll();
    if (op.reach.end == 0) {
      EXPECT_EQ(TestHost().presented, presented) << "nothing written, nothing to present";
      continue;
    }
    // The whole operation leads to a single present, even where it consists of several calls.
    ASSERT_EQ(TestHost().presented, presented + 1);
    EXPECT_EQ(TestHost().written, op.reach);
    const Pic after = PicSnapshot();
    // Starts as an empty range, with first past the end. If no pixel changed it stays that way and
    // the assertion below fails.
    int changedFirst = after.height, changedEnd = 0;
    for (int y = 0; y < after.height; ++y) {
      for (int x = 0; x < after.width; ++x) {
        if (after.At(x, y) != before.At(x, y)) {
          changedFirst = std::min(changedFirst, y);
          changedEnd = std::max(changedEnd, y + 1);
        }
      }
    }
    ASSERT_LT(changedFirst, changedEnd) << "the operation changes the picture";
    // Changed rows need only lie within the reported ones: a row can be written without changing,
    // such as an empty row in a character's cell.
    EXPECT_GE(changedFirst, TestHost().written.first);
    EXPECT_LE(changedEnd, TestHost().written.end);
  }
}

}  // namespace

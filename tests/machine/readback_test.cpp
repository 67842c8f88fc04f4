// Reading a picture back: text by the built-in font, and the PNG of a screen.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "harness/harness.h"
#include "machine/bgi_support.h"
#include "machine/bgi/graphics.h"
#include "machine/host/headless/report.h"
#include "machine/host/png.h"

namespace {

// Runs in a process of its own, so the picture comes back only through the Outcome. Status 1 means
// graphics did not open, which is why callers assert a status of 0 before they look at the screen.
Outcome DrawTexts() {
  Scenario sc;
  sc.entry = [](int, char**) {
    registerbgidriver(BgiEgaVgaDriver);
    int driver = VGA, mode = VGAMED;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) return 1;
    setcolor(YELLOW);
    outtextxy(16, 24, "Get Function");
    setcolor(CYAN);
    outtextxy(300, 100, "Get");
    // White text on a filled blue box.
    setcolor(BLUE);
    // Fills columns 100..200 of rows 200..215. The three 8x8 cells of "Yes" at (104, 204) cover
    // columns 104..127 and rows 204..211, so the box surrounds them on every side.
    for (int y = 200; y < 216; ++y) line(100, y, 200, y);
    setcolor(WHITE);
    outtextxy(104, 204, "Yes");
    return 0;
  };
  return RunScenario(sc);
}

TEST(ReadBack, TextIsReadWhereItWasDrawn) {
  const Outcome o = DrawTexts();
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReadTextAt(o.screen, 16, 24, 12), "Get Function");
  EXPECT_EQ(ReadTextAt(o.screen, 16, 24, 14), "Get Function  ");  // blank cells after it
  EXPECT_EQ(ReadTextAt(o.screen, 17, 24, 3), "???");                // one pixel off matches nothing
  // One 8-pixel cell fits from 632 to the right edge at 640, so the result is shorter than the
  // five characters asked for.
  EXPECT_EQ(ReadTextAt(o.screen, 632, 24, 5), " ");                 // stops at the edge
  EXPECT_EQ(ReadTextAt(o.screen, 104, 204, 3), "???");              // the box is ink too
  // Naming BLUE as the background leaves just the white glyph pixels as ink, so the same cells now
  // match the font.
  EXPECT_EQ(ReadTextAt(o.screen, 104, 204, 3, BLUE), "Yes");
}

TEST(ReadBack, FindTextGivesEveryPlaceAndColour) {
  const Outcome o = DrawTexts();
  ASSERT_EQ(o.status, 0) << o.err;
  // The checks by index rely on the order of the hits: the one at row 24 comes before the one at
  // row 100.
  const std::vector<TextHit> hits = FindText(o.screen, "Get");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].x, 16);
  EXPECT_EQ(hits[0].y, 24);
  EXPECT_EQ(hits[0].color, YELLOW);
  EXPECT_EQ(hits[1].x, 300);
  EXPECT_EQ(hits[1].y, 100);
  EXPECT_EQ(hits[1].color, CYAN);
  const std::vector<TextHit> yes = FindText(o.screen, "Yes");
  ASSERT_EQ(yes.size(), 1u);
  EXPECT_EQ(yes[0].x, 104);
  EXPECT_EQ(yes[0].color, WHITE);
  EXPECT_EQ(FindText(o.screen, "t F").size(), 1u);  // a blank inside must be blank
  EXPECT_TRUE(FindText(o.screen, "Gex").empty());
  // Blank cells alone would match nearly everywhere on an empty screen, so a text without ink
  // gives no hits.
  EXPECT_TRUE(FindText(o.screen, "   ").empty());
  EXPECT_TRUE(FindText(o.screen, "").empty());
}

// Reads an RGB PNG back with libpng.
bool ReadPng(const std::string& path, int& w, int& h, std::vector<png_byte>& rgb) {
  // libpng wants the rest of the structure zeroed and the version set before the read begins.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it: RGB makes three bytes a pixel, so a 3x2 picture needs 18.
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  // A row stride of 0 means rows packed without padding, which the callers' offsets into rgb rely
  // on.
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST(ReadBack, PngHoldsThePaletteColours) {
  const std::uint8_t pixels[] = {0, 1, 2, 3, 9, 1};  // 9 is past the palette
  const HostRgb palette[] = {{0, 0, 0}, {10, 20, 30}, {255, 128, 0}, {1, 2, 3}};
  const HostScreen screen{3, 2, pixels, palette, 4};
  const std::string path = (std::filesystem::temp_directory_path() / "lumaplot-png-test.png").string();
  ASSERT_TRUE(PngWrite(screen, path));
  int w = 0, h = 0;
  std::vector<png_byte> rgb;
  ASSERT_TRUE(ReadPng(path, w, h, rgb));
  std::remove(path.c_str());
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 2);
  // Row by row: numbers 0, 1, 2, then 3, 9, 1. The 9 has no palette entry and comes out white, the
  // fifth triple.
  const std::vector<png_byte> want = {0, 0, 0, 10, 20, 30, 255, 128, 0, 1, 2, 3, 255, 255, 255, 10, 20, 30};
  EXPECT_EQ(rgb, want);
  EXPECT_FALSE(PngWrite(screen, "/nonexistent-dir/x.png"));
  // The same path took a picture above, so it is the empty screen that is refused here, not the
  // place.
  EXPECT_FALSE(PngWrite(HostScreen{}, path));
}

TEST(ReadBack, TheHeadlessScreenWritesAsPng) {
  const Outcome o = DrawTexts();
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string path = o.dir + "/screen.png";
  ASSERT_TRUE(WritePng(o.screen, path));
  int w = 0, h = 0;
  std::vector<png_byte> rgb;
  ASSERT_TRUE(ReadPng(path, w, h, rgb));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 350);
  auto at = [&](int x, int y) {
    // Three bytes a pixel, row after row: (105, 205) is pixel 205 * 640 + 105 = 131305, which
    // starts at byte 393915.
    const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
    return HostRgb{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  // The untouched corner, the box to the right of the text, and a point inside the cell of the
  // "Y". The wanted colour comes from the framebuffer, so it does not matter whether that last
  // point is ink or box.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{150, 201}, std::pair{105, 205}}) {
    const HostRgb want = o.screen.palette.at(static_cast<std::size_t>(o.screen.At(x, y)));
    const HostRgb got = at(x, y);
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.g, want.g);
    EXPECT_EQ(got.b, want.b);
  }
}

// The PNG holds the colour numbers themselves and the mode's palette: read back,
// it is the framebuffer pixel for pixel, on every adapter.
TEST(ReadBack, PngIsTheFramebufferThroughItsPalette) {
  for (const BgiModeCase& m : BgiModeCases()) {
    SCOPED_TRACE(m.name);
    Scenario sc;
    sc.host.machine.adapter = m.driver;
    sc.entry = [&m](int, char**) {
      // All three drivers are registered whatever the mode, and initgraph picks by m.driver.
      // Status 2 tells a refused driver from a mode that did not open, status 1.
      for (const unsigned char* image : {BgiHercDriver, BgiCgaDriver, BgiEgaVgaDriver})
        if (registerbgidriver(image) < 0) return 2;
      int driver = m.driver, mode = m.mode;
      initgraph(&driver, &mode, "");
      if (graphresult() != grOk) return 1;
      // A band of every colour, lines across them, text in each colour.
      const int colors = getmaxcolor() + 1;
      // Each band is 40 pixels wide, so 16 colours reach exactly column 639. The text starts at
      // row 30, below the bands, and its 16th line ends at row 187, which still fits a screen 200
      // rows high.
      for (int c = 0; c < colors; ++c) {
        setcolor(c);
        for (int y = 0; y < 20; ++y) line(c * 40, y, c * 40 + 39, y);
        outtextxy(8, 30 + 10 * c, "Lumaplot");
      }
      setcolor(colors - 1);
      line(0, 0, getmaxx(), getmaxy());
      line(getmaxx(), 0, 0, getmaxy());
      return 0;
    };
    const Outcome o = RunScenario(sc);
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(o.screen.width, m.width);
    ASSERT_EQ(o.screen.height, m.height);
    const std::string path = o.dir + "/screen.png";
    ASSERT_TRUE(WritePng(o.screen, path));
    Screen back;
    ASSERT_TRUE(ReadPalettePng(path, back));
    EXPECT_EQ(back.width, m.width);
    EXPECT_EQ(back.height, m.height);
    EXPECT_TRUE(back.pixels == o.screen.pixels) << "the colour numbers differ";
    ASSERT_EQ(back.palette.size(), static_cast<std::size_t>(m.colors));
    EXPECT_TRUE(back.palette == o.screen.palette) << "the palettes differ";
  }
}

// Colour numbers past the palette, and a picture without one, write as greys.
TEST(ReadBack, PngPaletteReachesTheHighestColourNumber) {
  const std::uint8_t pixels[] = {0, 3, 1, 0, 0, 3};
  const HostRgb palette[] = {{0, 0, 0}, {10, 20, 30}};
  // The process number in the name keeps test processes running at the same time off each other's
  // file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("lumaplot-png-grey-" + std::to_string(::getpid()) + ".png")).string();
  struct Case {
    HostScreen screen;
    std::vector<HostRgb> want;  // each palette entry
  };
  // Both pictures use number 3, so four entries are wanted, even for number 2, which no pixel has.
  // With two colours given, entries 2 and 3 are white; with no palette, four numbers are spread
  // evenly over 0..255 in steps of 85.
  const Case cases[] = {
      {HostScreen{3, 2, pixels, palette, 2}, {{0, 0, 0}, {10, 20, 30}, {255, 255, 255}, {255, 255, 255}}},
      {HostScreen{3, 2, pixels, nullptr, 4}, {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(PngWrite(c.screen, path));
    Screen back;
    ASSERT_TRUE(ReadPalettePng(path, back));
    EXPECT_EQ(back.pixels, std::vector<std::uint8_t>(pixels, pixels + 6));
    EXPECT_TRUE(back.palette == c.want);
  }
  std::remove(path.c_str());
}

TEST(ReadBack, ATruncatedReportIsRefused) {
  HeadlessReport r;
  // The newline checks that the text of a field cannot be taken for the end of that field.
  r.cwd = "/some dir\nwith a newline";
  r.tones = {{440, 1, 2}};
  r.graphicsOpen = true;
  r.width = 2;
  r.height = 1;
  r.pixels = {3, 0};
  r.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Nobody reads yet, so the report has to fit the pipe's buffer or this write would block. The
  // write end is closed next, since the read loop ends only when no writer is left.
  ASSERT_TRUE(HeadlessReportWrite(fds[1], r));
  ::close(fds[1]);
  std::string bytes;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  HeadlessReport back;
  // The whole report must parse first, or the refusals below would prove nothing about the cuts.
  ASSERT_TRUE(HeadlessReportParse(bytes, back));
  EXPECT_EQ(back.cwd, r.cwd);
  EXPECT_EQ(back.tones.size(), 1u);
  EXPECT_EQ(back.pixels, r.pixels);
  EXPECT_EQ(back.palette.size(), 4u);
  EXPECT_EQ(back.palette[3].r, 10);
  // Nothing at all, a cut near the start, and cuts three bytes and one byte short: even a single
  // missing byte at the end must be noticed.
  for (std::size_t cut : {std::size_t{0}, std::size_t{10}, bytes.size() - 3, bytes.size() - 1}) {
    HeadlessReport part;
    EXPECT_FALSE(HeadlessReportParse(bytes.substr(0, cut), part)) << cut;
  }
}

}  // namespace

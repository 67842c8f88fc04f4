// Text: the built-in font, placement by justification and size, vertical text,
// clipping pixel by pixel, and the text measures.
#include <set>
#include <string>
#include <vector>

#include "bgi_support.h"
#include "harness/harness.h"

namespace {

std::string Printable() {
  std::string s;
  for (int c = 32; c <= 126; ++c) s += static_cast<char>(c);
  return s;
}

std::vector<std::uint8_t> GlyphRows(unsigned char c) {
  const std::uint8_t* g = BgiGlyph(c);
  return {g, g + 8};
}

TEST(BgiFont, EveryPrintableGlyphIsInkedAndUnlikeEveryOther) {
  std::set<std::vector<std::uint8_t>> seen;
  for (int c = 33; c <= 126; ++c) {
    const auto rows = GlyphRows(static_cast<unsigned char>(c));
    EXPECT_NE(rows, std::vector<std::uint8_t>(8, 0)) << "'" << static_cast<char>(c) << "' has no ink";
    EXPECT_TRUE(seen.insert(rows).second) << "'" << static_cast<char>(c) << "' looks like an earlier glyph";
  }
  EXPECT_EQ(GlyphRows(' '), std::vector<std::uint8_t>(8, 0));
}

TEST(BgiFont, OtherCharactersAreBlank) {
  for (int c : {0, 1, 9, 31, 127, 128, 200, 255})
    EXPECT_EQ(GlyphRows(static_cast<unsigned char>(c)), std::vector<std::uint8_t>(8, 0)) << c;
}

TEST(BgiFont, NeighbouringCharactersNeverTouch) {
  for (int c = 32; c <= 126; ++c)
    for (std::uint8_t row : GlyphRows(static_cast<unsigned char>(c)))
      EXPECT_EQ(row & 0x03, 0) << "'" << static_cast<char>(c) << "' reaches into the gap column";
}

// The picture as the test harness reads the plotter's screen back.
Screen AsScreen(const Pic& p) {
  Screen s;
  s.width = p.width;
  s.height = p.height;
  s.pixels = p.px;
  return s;
}

TEST_F(BgiTest, EveryCharacterReadsBackFromTheScreen) {
  BgiOpenMode(HERCMONO, HERCMONOHI);
  const std::string all = Printable();
  const std::string first = all.substr(0, 60), second = all.substr(60);
  outtextxy(3, 10, first.c_str());
  outtextxy(3, 30, second.c_str());
  const Screen s = AsScreen(PicSnapshot());
  EXPECT_EQ(ReadTextAt(s, 3, 10, static_cast<int>(first.size())), first);
  EXPECT_EQ(ReadTextAt(s, 3, 30, static_cast<int>(second.size())), second);
}

// ---- placement

struct Placement {
  const char* what;
  std::string text;
  int horiz, vert, size;
  int x, y;            // where it is drawn, viewport coordinates
  int left, top;       // where its first cell must land, screen coordinates
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.what; }

class BgiPlacementTest : public BgiTest, public testing::WithParamInterface<Placement> {};

TEST_P(BgiPlacementTest, TextLandsWhereItsJustificationSays) {
  const Placement& pl = GetParam();
  BgiOpenMode(VGA, VGAMED);
  setviewport(20, 10, 600, 300, 1);
  setcolor(YELLOW);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, pl.size);
  settextjustify(pl.horiz, pl.vert);
  for (bool atCurrentPosition : {false, true}) {
    cleardevice();
    if (atCurrentPosition) {
      moveto(pl.x, pl.y);
      outtext(pl.text.c_str());
    } else {
      outtextxy(pl.x, pl.y, pl.text.c_str());
    }
    Pic want(640, 350);
    RefText(want, want.Full(), pl.left, pl.top, pl.text, YELLOW, pl.size);
    const std::string diff = PicDiff(PicSnapshot(), want);
    EXPECT_TRUE(diff.empty()) << (atCurrentPosition ? "outtext: " : "outtextxy: ") << diff;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BgiPlacementTest,
    testing::Values(Placement{"left_top", "Ab", LEFT_TEXT, TOP_TEXT, 1, 100, 50, 120, 60},
                    Placement{"centred_even", "Ab", CENTER_TEXT, CENTER_TEXT, 1, 100, 50, 112, 56},
                    Placement{"centred_odd", "abc", CENTER_TEXT, CENTER_TEXT, 1, 100, 50, 108, 56},
                    Placement{"centred_one", "1", CENTER_TEXT, CENTER_TEXT, 1, 100, 50, 116, 56},
                    Placement{"centred_size_2", "Hi", CENTER_TEXT, CENTER_TEXT, 2, 100, 50, 104, 52},
                    Placement{"right_bottom", "Ab", RIGHT_TEXT, BOTTOM_TEXT, 1, 100, 50, 105, 53},
                    Placement{"centre_top", "Wide", CENTER_TEXT, TOP_TEXT, 1, 100, 50, 104, 60},
                    Placement{"left_size_3", "q", LEFT_TEXT, TOP_TEXT, 3, 0, 0, 20, 10}),
    BgiCaseName<Placement>);

TEST_F(BgiTest, UnprintableCharactersTakeABlankCell) {
  BgiOpenMode(VGA, VGAMED);
  outtextxy(10, 10, "A\x01" "B");
  Pic want(640, 350);
  RefText(want, want.Full(), 10, 10, "A B", WHITE);
  EXPECT_EQ(PicSnapshot(), want);
  EXPECT_EQ(textwidth("A\x01" "B"), 24);
}

TEST_F(BgiTest, VerticalTextReadsUpwards) {
  BgiOpenMode(VGA, VGAMED);
  settextstyle(DEFAULT_FONT, VERT_DIR, 1);
  outtextxy(100, 100, "LF");
  // Each glyph turned a quarter counter-clockwise; the first character lowest.
  Pic want(640, 350);
  const char text[] = "LF";
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t* g = BgiGlyph(static_cast<unsigned char>(text[i]));
    const int cellTop = 100 + (1 - i) * 8;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if ((g[r] >> (7 - c)) & 1) want.Plot(want.Full(), 100 + r, cellTop + 7 - c, WHITE);
  }
  EXPECT_EQ(PicDiff(PicSnapshot(), want), "");
}

TEST_F(BgiTest, TextMeasures) {
  BgiOpenMode(CGA, CGAHI);
  struct Measure { const char* text; int size, width, height; } cases[] = {
      {"1", 1, 8, 8}, {"", 1, 0, 8}, {"Function Drawing", 1, 128, 8}, {"ab", 2, 32, 16}, {"x", 10, 80, 80}};
  for (const Measure& m : cases) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, m.size);
    EXPECT_EQ(textwidth(m.text), m.width) << m.text;
    EXPECT_EQ(textheight(m.text), m.height) << m.text;
  }
}

TEST_F(BgiTest, TextSettingsOutsideTheLibraryAreRefused) {
  BgiOpenMode(VGA, VGAMED);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  settextjustify(3, CENTER_TEXT);
  EXPECT_EQ(graphresult(), grError);
  settextjustify(CENTER_TEXT, -1);
  EXPECT_EQ(graphresult(), grError);
  settextstyle(4, HORIZ_DIR, 1);  // a stroked font we do not have
  EXPECT_EQ(graphresult(), grFontNotFound);
  settextstyle(99, HORIZ_DIR, 1);
  EXPECT_EQ(graphresult(), grInvalidFontNum);
  textsettingstype ts{};
  gettextsettings(&ts);
  EXPECT_EQ(ts.font, DEFAULT_FONT) << "text keeps the built-in font";
  EXPECT_EQ(ts.horiz, CENTER_TEXT);
  EXPECT_EQ(ts.vert, CENTER_TEXT);
  EXPECT_EQ(textwidth("ab"), 16);
}

// ---- clipping in every mode

class BgiTextClipTest : public BgiTest, public testing::WithParamInterface<BgiModeCase> {};

TEST_P(BgiTextClipTest, TextIsClippedPixelByPixel) {
  const BgiModeCase& mc = GetParam();
  BgiOpenMode(mc.driver, mc.mode);
  const PicRect view = {100, 40, 140, 60};
  // Straddling every edge and corner, wholly inside, and wholly outside.
  const int at[][2] = {{-3, 5}, {35, 5}, {10, -3}, {10, 16}, {-5, -5}, {36, 17}, {12, 6}, {-40, 5}, {50, 50}};
  for (int clip : {1, 0}) {
    cleardevice();
    setviewport(view.left, view.top, view.right, view.bottom, clip);
    Pic want(mc.width, mc.height);
    for (const auto& a : at) {
      outtextxy(a[0], a[1], "Mg");
      RefText(want, clip != 0 ? view : want.Full(), view.left + a[0], view.top + a[1], "Mg", mc.colors - 1);
    }
    const std::string diff = PicDiff(PicSnapshot(), want);
    EXPECT_TRUE(diff.empty()) << "clip " << clip << ": " << diff;
  }
}

TEST_P(BgiTextClipTest, TextOffTheScreenEdgesIsCutThere) {
  const BgiModeCase& mc = GetParam();
  BgiOpenMode(mc.driver, mc.mode);
  setviewport(0, 0, mc.width - 1, mc.height - 1, 0);
  outtextxy(mc.width - 11, mc.height - 5, "XYZ");
  outtextxy(-4, -4, "XYZ");
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 4);
  outtextxy(mc.width / 2, -20, "W");
  Pic want(mc.width, mc.height);
  RefText(want, want.Full(), mc.width - 11, mc.height - 5, "XYZ", mc.colors - 1);
  RefText(want, want.Full(), -4, -4, "XYZ", mc.colors - 1);
  RefText(want, want.Full(), mc.width / 2, -20, "W", mc.colors - 1, 4);
  EXPECT_EQ(PicDiff(PicSnapshot(), want), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, BgiTextClipTest, testing::ValuesIn(BgiModeCases()), BgiModeName);

}  // namespace

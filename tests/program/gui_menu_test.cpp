// Pop-up menus: the menu as drawn, the pointer moved by keys with its limits,
// the choice by pointer and by hot key, the ambiguous hot key's two tones,
// Alt-Q, and the yes/no question.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "machine/bgi/graphics.h"

namespace {

// Runs small bodies of menu and pointer code on a simulated machine and judges them by the pixels
// left on the screen, the text written to stderr, the tones and the exit status. Graphics and both
// windows are set up here before a test draws or picks. DrawMenu comes before MenuSelect, which
// chooses from the drawn menu, and the body returns that choice so that it becomes the exit
// status. Where a picture has to be seen while the program still waits for input, the script is
// left to run out.
void OpenLikeTheProgram() {
  GraphicsInit();
  ClearMenuWindow();
  ClearGraphWindow();
}

// A text drawn centred on a pixel: where it was found and in which colour.
struct Centred {
  std::string text;
  int color;
  int column, row;  // the centre it is drawn on
};

// Characters are 8 by 8 pixels, so the centre lies 4 pixels per character to the right of the hit
// and 4 below it. "Alpha" centred on column 545 starts near 525. One pixel of rounding is allowed.
void ExpectCentredText(const Screen& s, const Centred& c) {
  SCOPED_TRACE(c.text);
  const std::vector<TextHit> hits = FindText(s, c.text);
  // Has to stop the check here, as hits[0] is read next.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].color, c.color);
  const int half = 4 * static_cast<int>(c.text.size());
  EXPECT_NEAR(hits[0].x + half, c.column, 1);
  EXPECT_NEAR(hits[0].y + 4, c.row, 1);
}

// Both ends count: columns 470 to 619 are 150 pixels.
int CountColor(const Screen& s, int row, int from, int to, int color) {
  int n = 0;
  for (int x = from; x <= to; ++x) n += s.At(x, row) == color ? 1 : 0;
  return n;
}

TEST(GuiMenu, DrawnFramedInTheMenuWindowOnVga) {
  const Outcome o = RunScenario(GuiScenario(9, false, "", [] {
    OpenLikeTheProgram();
    // The result is a bit mask with entry i at bit i - 1: 1 + 2 + 8 + 16 + 32 = 59, with bit 2
    // clear for the spacer.
    std::fprintf(stderr, "%u\n", DrawMenu(TestMenuCount, TestMenu, true));
    return 0;
  }));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "59\n");  // entries 1, 2, 4, 5, 6: the spacer 3 cannot be chosen
  const Screen& s = o.screen;
  // Text centres: x = 1.6 is column 545; title y = 0.831, entry i y = 0.662 - 0.13 (i - 1).
  const Centred texts[] = {
      {"Test Menu", 14, 545, 29}, {"Alpha", 5, 545, 58}, {"Beta", 4, 545, 81},  {"Bravo", 2, 545, 126},
      {"Gamma", 1, 545, 149},     {"Delta", 3, 545, 171},
  };
  for (const Centred& c : texts) ExpectCentredText(s, c);
  // The spacer row holds nothing.
  for (int row = 93; row <= 110; ++row) EXPECT_EQ(CountColor(s, row, 470, 619, 0), 150) << row;
  // The frame: x 1.225 and 1.975 are columns 466 and 623, three pixels thick, in red.
  EXPECT_EQ(CountColor(s, 58, 460, 472, 4), 3);
  EXPECT_EQ(s.At(466, 58), 4);
  EXPECT_EQ(CountColor(s, 58, 617, 629, 4), 3);
  EXPECT_EQ(s.At(623, 58), 4);
  // The top edge, the line under the title, the lines between entries and the
  // bottom edge: rows of y = 0.94, 0.74, 0.61, ..., -0.04.
  for (int row : {10, 45, 67, 90, 113, 135, 158, 180}) EXPECT_EQ(s.At(500, row), 4) << row;
  // Five rows below the bottom edge the window is still black, so the frame ends with the last
  // entry.
  EXPECT_EQ(s.At(500, 185), 0);
}

TEST(GuiMenu, DrawnWithFoldedColoursAndThinFrameOnCga) {
  const Outcome o = RunScenario(GuiScenario(1, false, "", [] {
    OpenLikeTheProgram();
    DrawMenu(TestMenuCount, TestMenu, true);
    int column = 0, row = 0, left = 0;
    // The expected pixels are worked out while the menu window is still selected. Both calls use
    // the same y, so the second one writes the same row again.
    WorldToPixel(1.6, 0.662, &column, &row);
    WorldToPixel(1.225, 0.662, &left, &row);
    std::fprintf(stderr, "%d %d %d", column, left, row);
    return 0;
  }));
  ASSERT_EQ(o.status, 0) << o.err;
  int column = 0, left = 0, row = 0;
  ASSERT_EQ(std::sscanf(o.err.c_str(), "%d %d %d", &column, &left, &row), 3) << o.err;
  for (const char* text : {"Test Menu", "Alpha", "Beta", "Bravo", "Gamma", "Delta"}) {
    SCOPED_TRACE(text);
    const std::vector<TextHit> hits = FindText(o.screen, text);
    ASSERT_EQ(hits.size(), 1u);
    // The menu's different colours all come out as 1 on this adapter.
    EXPECT_EQ(hits[0].color, 1);
  }
  ExpectCentredText(o.screen, {"Alpha", 1, column, row});
  // Thirteen columns around the left edge hold a single lit pixel, against three on VGA. The text
  // starts far to the right of them.
  EXPECT_EQ(CountColor(o.screen, row, left - 6, left + 6, 1), 1);
  EXPECT_EQ(o.screen.At(left, row), 1);
}

TEST(GuiMenu, CountAboveFourteenDrawsNothingAndKeepsTheMenu) {
  // Static, so the lambda can use it without a capture. The title and 15 entries would fill the 16
  // elements exactly.
  static MenuEntry tooLong[16] = {{14, "Too Long"}, {5, "Delete All"}};
  const Outcome o = RunScenario(GuiScenario(9, false, "'d'", [] {
    OpenLikeTheProgram();
    DrawMenu(TestMenuCount, TestMenu, true);
    viewporttype v{};
    getviewsettings(&v);
    std::fprintf(stderr, "%d %d ", v.left, v.top);
    std::fprintf(stderr, "%u ", DrawMenu(15, tooLong, true));
    // Drawn without clearing, the caller's window stays selected.
    SelectGraphWindow();
    DrawMenu(TestMenuCount, TestMenu, false);
    getviewsettings(&v);
    // Prints the window from the graphics library next to the program's own ViewLeft and ViewTop;
    // the two pairs must agree.
    std::fprintf(stderr, "%d %d %d %d ", v.left, v.top, ViewLeft, ViewTop);
    std::fprintf(stderr, "%d", MenuSelect());
    return 0;
  }));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "461 5 0 6 5 6 5 6");  // "d" chose Delta of the menu drawn before
  EXPECT_TRUE(FindText(o.screen, "Too Long").empty());
  EXPECT_TRUE(FindText(o.screen, "Delete All").empty());
}

// Picks one after another, each ended by Return, reporting where the pointer
// stood and which key ended the pick.
Scenario PickScenario(int adapter, const std::vector<std::string>& moves) {
  std::string script;
  for (const std::string& m : moves) script += m + " ret ";
  // Captured by value, because the body runs after this function has returned.
  const int picks = static_cast<int>(moves.size());
  return GuiScenario(adapter, false, script, [picks] {
    OpenLikeTheProgram();
    const HostScreen before = BgiScreen();
    // HostScreen gives the pixels by pointer, so they are copied here to have a picture that later
    // drawing cannot alter.
    const std::vector<std::uint8_t> picture(before.pixels, before.pixels + before.width * before.height);
    double x = 0, y = 0;
    for (int i = 0; i < picks; ++i) {
      // The pointer is not put back between picks: each one starts where the last ended.
      PickPoint(&x, &y);
      std::fprintf(stderr, "%d %d %d\n", PointerX, PointerY, LastKey);
    }
    std::fprintf(stderr, "%.6f %.6f\n", x, y);
    const HostScreen after = BgiScreen();
    int changed = 0;
    // A count of 0 means the arrow was removed and what lay beneath it restored.
    for (std::size_t i = 0; i < picture.size(); ++i) changed += after.pixels[i] != picture[i] ? 1 : 0;
    viewporttype v{};
    getviewsettings(&v);
    std::fprintf(stderr, "changed %d, window at %d %d\n", changed, v.left, v.top);
    return 0;
  });
}

// Digits move by 10 pixels and the cursor keys by 1, with the same layout of directions; the other
// keys listed leave the pointer in place. The expected positions are running sums, so a wrong step
// also spoils the lines after it.
TEST(GuiPointer, EveryPointerKeyMovesByItsStep) {
  const struct {
    const char* key;
    int dx, dy;
  } keys[] = {
      {"'1'", -10, 10}, {"'2'", 0, 10},    {"'3'", 10, 10},   {"'4'", -10, 0},  {"'6'", 10, 0},   {"'7'", -10, -10},
      {"'8'", 0, -10},  {"'9'", 10, -10},  {"home", -1, -1}, {"up", 0, -1}, {"pgup", 1, -1}, {"left", -1, 0},
      {"right", 1, 0}, {"end", -1, 1}, {"down", 0, 1},   {"pgdn", 1, 1}, {"'5'", 0, 0},    {"'0'", 0, 0},
      {"esc", 0, 0},  {"sp", 0, 0},    {"f1", 0, 0},    {"ins", 0, 0},
  };
  std::vector<std::string> moves;
  std::string want;
  // The first pick starts at the middle of the screen.
  int x = 319, y = 174;
  for (const auto& k : keys) {
    moves.push_back(k.key);
    x += k.dx;
    y += k.dy;
    want += std::to_string(x) + " " + std::to_string(y) + " 13\n";
  }
  const Outcome o = RunScenario(PickScenario(9, moves));
  ASSERT_EQ(o.status, 0) << o.err;
  char world[64];
  // The steps cancel out, so the pointer ends at 319, 174. That gives x = (264.77 - 174) / 174 =
  // 0.521667. Dividing by -174.0 turns y into a negative zero, and since the comparison is of
  // text, its minus sign counts.
  std::snprintf(world, sizeof world, "%.6f %.6f\n", (x * 0.83 - 174) / 174, (y - 174) / -174.0);
  // The picks leave the picture and the caller's window (the graph window) as they were.
  EXPECT_EQ(o.err, want + world + "changed 0, window at 6 5\n");
}

// The long runs overshoot on purpose: 40 steps right from 319 would reach 719 but stop at 615, and
// 20 steps down from 174 would reach 374 but stop at 337. The single diagonal keys then push
// against a corner and must not move the pointer. The last pick, at pixel 0, 0, is world -1, 1.
TEST(GuiPointer, StaysWithinTheScreenLimits) {
  const std::vector<std::string> moves = {
      Repeat('6', 40), Repeat('2', 20), "pgdn", Repeat('4', 70), Repeat('8', 40), "home",
  };
  const struct {
    int adapter;
    const char* positions;
  } cases[] = {
      // 639 - 24 across, 349 - 12 down: the lower half of the arrow may leave the screen.
      {9, "615 174 13\n615 337 13\n615 337 13\n0 337 13\n0 0 13\n0 0 13\n"},
      {1, "615 99 13\n615 185 13\n615 185 13\n0 185 13\n0 0 13\n0 0 13\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adapter);
    const Outcome o = RunScenario(PickScenario(c.adapter, moves));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, std::string(c.positions) + "-1.000000 1.000000\nchanged 0, window at " +
                         (c.adapter == 1 ? "6 2" : "6 5") + "\n");
  }
}

TEST(GuiPointer, ArrowShowsWhilePicking) {
  // The script ends during the pick, so the arrow is still drawn when the screen is captured.
  const Outcome o = RunScenario(GuiScenario(9, false, "'6'", [] {
    OpenLikeTheProgram();
    double x = 0, y = 0;
    PickPoint(&x, &y);
    return 0;
  }));
  EXPECT_EQ(o.status, HeadlessScriptExhausted);
  ASSERT_EQ(o.screen.width, 640);
  // One step right puts the tip at 329, 174; the arrow's diagonal runs down and right from there
  // for 25 pixels.
  for (int k = 0; k <= 24; ++k) EXPECT_EQ(o.screen.At(329 + k, 174 + k), 15) << k;
  // This pixel lay on the diagonal of the arrow at its starting place, 319, 174, and is outside
  // the new one.
  EXPECT_EQ(o.screen.At(319 + 5, 174 + 5), 0) << "the arrow left its first place";
}

struct Choice {
  const char* what;
  std::string script;
  // The number of the chosen entry, or 0 when Alt-Q ends the program before a choice is returned.
  int status;
  std::vector<int> tones;  // frequencies, each 100 ms, one after the other
};

TEST(GuiMenu, SelectChoosesByHotKeyOrPointer) {
  // Fifteen steps take the pointer from column 319 to 469, just inside the left frame at 466, on
  // row 174, which belongs to entry 6.
  const std::string intoFrame = Repeat('6', 15);  // x 1.237
  // Steps up from row 174 pick the entry: 12 reach row 54, entry 1; 9 reach 84, entry 2; 7 reach
  // 104, the spacer; 14 reach 34, the title. Where a pick hits no entry, MenuSelect keeps waiting,
  // so those scripts add a 'g' to finish. B begins both Beta and Bravo, so it sounds a high and a
  // low tone and chooses neither.
  const Choice cases[] = {
      {"lower-case hot key", "'a'", 1, {}},
      {"upper-case hot key", "'G'", 5, {}},
      {"last entry's hot key", "'d'", 6, {}},
      {"Return outside the frame, then a hot key", "ret 'g'", 5, {}},
      {"Return on entry 6", intoFrame + "ret", 6, {}},
      {"Return on entry 1", intoFrame + Repeat('8', 12) + "ret", 1, {}},
      {"Return on entry 2", intoFrame + Repeat('8', 9) + "ret", 2, {}},
      {"a letter that begins no entry picks like Return", intoFrame + Repeat('8', 9) + "'z'", 2, {}},
      {"line feed picks like Return", intoFrame + Repeat('8', 9) + "key:10", 2, {}},
      {"Return on the title", intoFrame + Repeat('8', 14) + "ret 'g'", 5, {}},
      {"Return on the spacer", intoFrame + Repeat('8', 7) + "ret 'g'", 5, {}},
      {"Return below the frame", intoFrame + Repeat('2', 20) + "ret 'g'", 5, {}},
      {"ambiguous hot key", "'b' 'g'", 5, {2000, 500}},
      {"ambiguous twice", "'B' 'b' 'a'", 1, {2000, 500, 2000, 500}},
      {"Alt-Q ends the program", "alt:q", 0, {}},
  };
  for (const Choice& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = RunScenario(GuiScenario(9, false, c.script, [] {
      OpenLikeTheProgram();
      DrawMenu(TestMenuCount, TestMenu, true);
      const int choice = MenuSelect();
      return choice;
    }));
    EXPECT_EQ(o.status, c.status) << o.err;
    ASSERT_EQ(o.tones.size(), c.tones.size());
    for (std::size_t i = 0; i < c.tones.size(); ++i) {
      EXPECT_EQ(o.tones[i].hz, c.tones[i]);
      EXPECT_EQ(o.tones[i].durationMs, 100u);
      // Tones come in pairs, so odd indexes are the low ones; each must start 100 ms after its
      // partner, which is the partner's whole length.
      if (i % 2 == 1) {
        EXPECT_EQ(o.tones[i].startMs, o.tones[i - 1].startMs + 100) << "the low tone follows at once";
      }
    }
  }
}

TEST(GuiMenu, AltQEndsAPickWithStatusZero) {
  const Outcome o = RunScenario(GuiScenario(9, false, "'6' alt:q", [] {
    OpenLikeTheProgram();
    double x = 0, y = 0;
    PickPoint(&x, &y);
    // Reached only if PickPoint returns, so a status of 0 shows that Alt-Q ended the program
    // inside the pick.
    return 3;
  }));
  EXPECT_EQ(o.status, 0);
  EXPECT_FALSE(o.graphicsOpen);
}

// Yes and No are entries 1 and 2, at the same rows as in the test menu, so the same pointer moves
// reach them. In the last case neither the Return outside the frame nor the 'x' answers the
// question, which stays open until 'n'.
TEST(GuiMenu, ConfirmYesNoAsksWithTheQuestionAsTitle) {
  const std::string intoFrame = Repeat('6', 15);
  const struct {
    std::string script;
    int status;  // 1 yes, 2 no
  } cases[] = {
      {"'y'", 1}, {"'Y'", 1}, {"'n'", 2}, {"'N'", 2}, {intoFrame + Repeat('8', 12) + "ret", 1},
      {intoFrame + Repeat('8', 9) + "ret", 2}, {"ret 'x' 'n'", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome o = RunScenario(GuiScenario(9, false, c.script, [] {
      OpenLikeTheProgram();
      // Mapped to 1 and 2 so that neither answer looks like the status 0 of a program ended by
      // Alt-Q.
      return ConfirmYesNo("Exit Program") ? 1 : 2;
    }));
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_TRUE(FindText(o.screen, "Exit Program").empty()) << "the menu window is cleared afterwards";
  }
}

// The title holds 19 characters, so the 24 of the longer question lose their last five. The cut
// text is centred by its shortened length.
TEST(GuiMenu, ConfirmYesNoShowsTheQuestionCutToTheTitle) {
  const struct {
    const char* question;
    const char* shown;
  } cases[] = {
      {"Exit Program", "Exit Program"},
      {"Overwrite every file now", "Overwrite every fil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const char* question = c.question;
    // With no keys in the script the question stays on the screen, where its title and both
    // answers can be checked.
    const Outcome o = RunScenario(GuiScenario(9, false, "", [question] {
      OpenLikeTheProgram();
      return ConfirmYesNo(question) ? 1 : 2;
    }));
    EXPECT_EQ(o.status, HeadlessScriptExhausted);
    ExpectCentredText(o.screen, {c.shown, 14, 545, 29});
    ExpectCentredText(o.screen, {"Yes", 5, 545, 58});
    ExpectCentredText(o.screen, {"No", 5, 545, 81});
  }
}

}  // namespace

// The program's start-up, main menu loop and way out, through the real program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/screen.h"
#include "harness/harness.h"
#include "machine/dos/dos.h"
#include "shell/lumaplot.h"
#include "shell/shell.h"

namespace {

constexpr int AdapterCga = 1;
constexpr int AdapterVga = 9;

Scenario Program(const std::string& script, int adapter = AdapterVga) {
  Scenario s;
  s.files = {{"lumaplot.CFG", "; defaults\n"}};
  s.path = "";
  s.host.machine.adapter = adapter;
  s.host.script = script;
  s.entry = LumaplotMain;
  return s;
}

// The one place where the text stands on the screen.
TextHit Only(const Screen& screen, const std::string& text) {
  const std::vector<TextHit> hits = FindText(screen, text);
  EXPECT_EQ(hits.size(), 1u) << "\"" << text << "\" found " << hits.size() << " times";
  return hits.empty() ? TextHit{-1, -1, -1} : hits.front();
}

// The colour of the first ink left of a text, on the row through its middle.
int ColourLeftOf(const Screen& screen, const TextHit& hit) {
  for (int x = hit.x - 1; x >= 0; --x)
    if (screen.At(x, hit.y + 3) != 0) return screen.At(x, hit.y + 3);
  return -1;
}

// Keys that move the pointer from where the program starts it to (x, y), then pick.
std::string PointerTo(const Screen& screen, int x, int y) {
  int px = (screen.width - 1) / 2;
  int py = (screen.height - 1) / 2;
  std::string keys;
  for (; x - px >= 10; px += 10) keys += "'6' ";
  for (; px - x >= 10; px -= 10) keys += "'4' ";
  for (; y - py >= 10; py += 10) keys += "'2' ";
  for (; py - y >= 10; py -= 10) keys += "'8' ";
  for (; px < x; ++px) keys += "right ";
  for (; px > x; --px) keys += "left ";
  for (; py < y; ++py) keys += "down ";
  for (; py > y; --py) keys += "up ";
  return keys + "ret ";
}

// Where a main menu row is, read from a first run.
TextHit MainMenuRow(const std::string& text) {
  const Outcome o = RunScenario(Program("alt:q"));
  return Only(o.screen, text);
}

TEST(MainMenu, ShownWithItsColoursOnVgaAndFoldedOnCga) {
  // CGA runs in its two-colour mode: every colour but the background folds onto 1.
  struct Row {
    const char* text;
    int vga, cga;
  };
  const Row rows[] = {
      {"Function Drawing", 14, 1}, {"Get Function", 5, 1}, {"First Der. OFF", 4, 1}, {"Second Der. OFF", 2, 1},
      {"Third Der. OFF", 14, 1},   {"Set Scale", 3, 1},    {"Redraw", 3, 1},         {"Help", 3, 1},
      {"Exit", 1, 1},
  };
  for (const int adapter : {AdapterVga, AdapterCga}) {
    SCOPED_TRACE(adapter == AdapterVga ? "VGA" : "CGA");
    const Outcome o = RunScenario(Program("alt:q", adapter));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.screen.height, adapter == AdapterVga ? 350 : 200);
    EXPECT_EQ(o.err, "");
    int previousY = -1;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.text);
      const TextHit hit = Only(o.screen, row.text);
      EXPECT_EQ(hit.color, adapter == AdapterVga ? row.vga : row.cga);
      EXPECT_GT(hit.y, previousY) << "rows out of order";
      EXPECT_GT(hit.x, o.screen.width / 2) << "not in the menu window";
      EXPECT_EQ(ColourLeftOf(o.screen, hit), adapter == AdapterVga ? 4 : 1) << "frame colour";
      previousY = hit.y;
    }
  }
}

TEST(MainMenu, DerivativeRowsToggleTheirCaptions) {
  const TextHit second = MainMenuRow("Second Der. OFF");
  ASSERT_GE(second.x, 0);
  const Outcome first = RunScenario(Program("alt:q"));
  const std::string pickSecond = PointerTo(first.screen, second.x + 20, second.y + 4);

  struct Case {
    const char* name;
    std::string script;
    const char* captions[3];
  };
  const Case cases[] = {
      {"none", "", {"First Der. OFF", "Second Der. OFF", "Third Der. OFF"}},
      {"first on", "'f' ", {"First Der. ON", "Second Der. OFF", "Third Der. OFF"}},
      {"first on and off again", "'F' 'f' ", {"First Der. OFF", "Second Der. OFF", "Third Der. OFF"}},
      {"third on", "'t' ", {"First Der. OFF", "Second Der. OFF", "Third Der. ON"}},
      {"second by the pointer", pickSecond, {"First Der. OFF", "Second Der. ON", "Third Der. OFF"}},
      {"second on and off", pickSecond + "ret ", {"First Der. OFF", "Second Der. OFF", "Third Der. OFF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pointer moves off the menu before the end, so that it hides no caption.
    const Outcome o = RunScenario(Program(c.script + "'4444444444444444' alt:q"));
    EXPECT_EQ(o.status, 0);
    const int colours[3] = {4, 2, 14};
    for (int d = 0; d < 3; ++d) EXPECT_EQ(Only(o.screen, c.captions[d]).color, colours[d]) << c.captions[d];
  }
}

// The edited line emptied, `text` typed (no blanks in it), Return.
std::string Enter(const std::string& text) { return "esc '" + text + "' ret "; }

// The scale lines of the graph window as they stand at the end.
std::string ScaleLines(const Screen& screen) {
  std::string lines;
  for (const char* name : {"Xmin", "Xmax", "Ymax"}) {
    for (const TextHit& h : FindText(screen, std::string(name) + " =")) {
      if (h.x < screen.width / 2) lines += ReadTextAt(screen, h.x, h.y, 17) + "\n";
    }
  }
  return lines;
}

TEST(MainMenu, GetFunctionShowsTheNewCurveOnAResetScaleThatTheNextRedrawFits) {
  // With automatic scale; the curves keep clear of the scale lines.
  const struct {
    const char* name;
    std::string entry;
    const char* afterDialog;
    const char* afterRedraw;
  } cases[] = {
      {"parametric: X and Y from -1 to 1", "'x' " + Enter("2+t") + Enter("t/2") + Enter("0") + Enter("1"),
       "Xmin =  -1.000000\nXmax =   1.000000\nYmax =   1.000000\n",
       "Xmin =   1.000000\nXmax =   3.000000\nYmax =   0.500000\n"},
      {"explicit: Y from -1 to 1 over its own interval", "'y' " + Enter("x/4") + Enter("2") + Enter("3"),
       "Xmin =   2.000000\nXmax =   3.000000\nYmax =   1.000000\n",
       "Xmin =   2.000000\nXmax =   3.000000\nYmax =   0.750000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = "'g' " + c.entry + "'e' ";
    const Outcome o = RunScenario(Program(script));
    ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
    EXPECT_EQ(ScaleLines(o.screen), c.afterDialog);
    EXPECT_FALSE(FindText(o.screen, "Function Drawing").empty());
    const Outcome redrawn = RunScenario(Program(script + "'r'"));
    ASSERT_EQ(redrawn.status, HeadlessScriptExhausted) << redrawn.err;
    EXPECT_EQ(ScaleLines(redrawn.screen), c.afterRedraw);
  }
}

// Keys that pick "Set Scale" in the main menu.
std::string PickSetScale() {
  const Outcome first = RunScenario(Program("alt:q"));
  const TextHit row = Only(first.screen, "Set Scale");
  return PointerTo(first.screen, row.x + 20, row.y + 4);
}

// Keys that pick "Set Scale", set its row "Set Ymax" (the row above "Set
// Scale"'s place in the main menu) to `value` and leave the dialog.
std::string SetYmax(const std::string& pickSetScale, const std::string& value) {
  std::string keys = pickSetScale;
  for (int i = 0; i < 23; ++i) keys += "up ";
  return keys + "ret " + Enter(value) + "'e' ";
}

TEST(MainMenu, SetScaleNeedsAFunctionAndItsValuesHoldUnderAutomaticScale) {
  const std::string pick = PickSetScale();
  const Outcome none = RunScenario(Program(pick));
  ASSERT_EQ(none.status, HeadlessScriptExhausted) << none.err;
  // The message runs past the window's edge, which cuts its last word.
  EXPECT_EQ(Only(none.screen, "No Function defined").color, 4);
  EXPECT_TRUE(FindText(none.screen, "Set Ymax=").empty()) << "no dialog without a function";

  const std::string script = "'g' 'y' " + Enter("x/4") + Enter("-1") + Enter("1") + "'e' " + SetYmax(pick, "4");
  const Outcome o = RunScenario(Program(script));
  ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
  EXPECT_EQ(ScaleLines(o.screen), "Xmin =  -1.000000\nXmax =   1.000000\nYmax =   4.000000\n");
  EXPECT_FALSE(FindText(o.screen, "Function Drawing").empty());
}

TEST(MainMenu, YmaxTypedAsTheLargestPowerOfTenIsDrawn) {
  // Twice 1e308 lies beyond the double range; the mapping halves the value
  // before it divides, so y = 5e307 * x is drawn from corner to corner at
  // half the height.
  const std::string script =
      "'g' 'y' " + Enter("x*10^307*5") + Enter("-1") + Enter("1") + "'e' " + SetYmax(PickSetScale(), "1e308");
  const Outcome o = RunScenario(Program(script));
  ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
  EXPECT_TRUE(FindText(o.screen, "Math Error:").empty());
  EXPECT_EQ(Only(o.screen, "Y(x)    =").color, 5);
  // The scale line holds the 309 digits of 1e308 and more: the window shows the start.
  EXPECT_EQ(Only(o.screen, "Ymax = 1000000000000000").color, 1);
  // World (0.95, 0.475) and (-0.95, -0.475).
  EXPECT_EQ(o.screen.At(408, 91), 5);
  EXPECT_EQ(o.screen.At(10, 256), 5);
}

TEST(MainMenu, MathErrorWhileTheDerivativesAreFormedIsShownInTheGraphWindow) {
  // The fault comes while a derivative is simplified, back to Get Function's
  // own recovery point: the report goes to the graph window in red, not to the
  // menu window in the background colour its last text was erased with.
  struct Case {
    const char* typed;
    const char* message;
    const char* legend;  // after Exit, in the main menu's picture; null: none
  };
  const Case cases[] = {
      {"sqrt(0*x)", "SING err, func. pow", "SQRT(0*X)"},
      {"exp(1000)", "O.F. err, func. exp", nullptr},  // the curve overflows too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string entry = "'g' 'y' " + Enter(c.typed) + "ret ret ";
    const Outcome o = RunScenario(Program(entry));
    ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
    for (const char* text : {"Math Error:", c.message}) {
      const TextHit hit = Only(o.screen, text);
      EXPECT_EQ(hit.color, 4) << text;
      EXPECT_LT(hit.x, o.screen.width / 2) << text << " not in the graph window";
    }
    EXPECT_EQ(Only(o.screen, "Get Function").color, 14) << "the dialog goes on";

    // The derivatives are left out: the first one, switched on, draws nothing.
    const Outcome after = RunScenario(Program(entry + "'e' 'f' "));
    ASSERT_EQ(after.status, HeadlessScriptExhausted) << after.err;
    EXPECT_TRUE(FindText(after.screen, "Y'(x)").empty());
    // The legend keeps the text as it was read, not its printed form.
    if (c.legend != nullptr) {
      EXPECT_EQ(Only(after.screen, c.legend).color, 5);
    }
  }
}

TEST(MainMenu, DerivativeDrawnOnItsOwnOverThePictureThenWithTheOthers) {
  const std::string entry = "'g' 'y' " + Enter("x*x") + Enter("-1") + Enter("1") + "'e' ";
  const struct {
    const char* name;
    std::string keys;
    bool ownLabel;   // "Y'(x)    =": drawn by the toggle, its "=" under the text's first character
    bool fullLabel;  // "Y'(x)   =": drawn by a full redraw
  } cases[] = {
      {"switched on", "'f' ", true, false},
      {"then redrawn", "'f' 'r' ", false, true},
      {"switched off again", "'f' 'f' ", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunScenario(Program(entry + c.keys));
    ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
    EXPECT_EQ(Only(o.screen, "Y(x)    =").color, 5) << "the function stays";
    EXPECT_EQ(FindText(o.screen, "Y'(x)    ").size(), c.ownLabel ? 1u : 0u);
    EXPECT_EQ(FindText(o.screen, "Y'(x)   =").size(), c.fullLabel ? 1u : 0u);
    EXPECT_EQ(FindText(o.screen, "*2").size(), c.ownLabel || c.fullLabel ? 1u : 0u);
    for (const char* label : {"Y'(x)    ", "Y'(x)   =", "*2"})
      for (const TextHit& h : FindText(o.screen, label)) EXPECT_EQ(h.color, 4) << label;
  }
}

// A parametric X(t) that reaches +-1e308: a range between its extents is
// wider than any double.
const std::string WideCurve = "'g' 'x' " + Enter("t*10^308") + Enter("t") + Enter("-1") + Enter("1");

TEST(MainMenu, RedrawKeepsTheRangeOfACurveTooWideToMap) {
  const Outcome before = RunScenario(Program(WideCurve + "'e' "));
  ASSERT_EQ(before.status, HeadlessScriptExhausted) << before.err;
  EXPECT_EQ(Only(before.screen, "X(t)    =").color, 5);

  // The automatic scale would end the program in the axes; it keeps -1..1.
  const Outcome o = RunScenario(Program(WideCurve + "'e' 'r' "));
  ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
  EXPECT_TRUE(o.graphicsOpen);
  EXPECT_EQ(Only(o.screen, "X(t)    =").color, 5);
  EXPECT_TRUE(FindText(o.screen, "Math Error:").empty());
  EXPECT_EQ(ScaleLines(o.screen), "Xmin =  -1.000000\nXmax =   1.000000\nYmax =   1.000000\n");
}

// Pixels of `color` in the curve area's upper left and upper right quarter,
// clear of the scale lines (VGA: world x 0 is column 209, y 0 row 174).
int UpperLeftInk(const Screen& screen, int color) { return CountInRect(screen, color, 20, 52, 199, 165); }
int UpperRightInk(const Screen& screen, int color) { return CountInRect(screen, color, 220, 52, 398, 165); }

TEST(MainMenu, CurveAfterAFunctionIsFirstDrawnMirrored) {
  // A Y(x) picture records no x: the curve's first picture, drawn inside Get
  // Function, takes the reset extents 1 and -1 as its X range, so (t/2, t/2)
  // runs from the middle up to the left.
  const std::string entry = "'g' 'y' " + Enter("x") + Enter("-1") + Enter("1") + "'x' " + Enter("t/2") +
                            Enter("t/2") + Enter("0") + Enter("1");
  const Outcome o = RunScenario(Program(entry));
  ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
  EXPECT_EQ(ScaleLines(o.screen), "Xmin =   1.000000\nXmax =  -1.000000\nYmax =   1.000000\n");
  EXPECT_EQ(Only(o.screen, "X(t)    =").color, 5);
  EXPECT_GT(UpperLeftInk(o.screen, 5), 50);
  EXPECT_EQ(UpperRightInk(o.screen, 5), 0);
}

TEST(MainMenu, RedrawAfterACurveThatFailedEverywhereIsMirrored) {
  // Every sample of Y(t) fails in sqrt, so the picture records no extents: the
  // next Redraw takes 1..-1 and the least Ymax. The first derivative, switched
  // on over that picture, is (t, 5e-07): it runs from the middle to the left.
  const std::string entry =
      "'g' 'x' " + Enter("t*t/2") + Enter("0.0000005*t+0*sqrt(t-5)") + Enter("0") + Enter("1") + "'e' ";
  const Outcome failed = RunScenario(Program(entry));
  ASSERT_EQ(failed.status, HeadlessScriptExhausted) << failed.err;
  EXPECT_EQ(ScaleLines(failed.screen), "Xmin =  -1.000000\nXmax =   1.000000\nYmax =   1.000000\n");
  EXPECT_EQ(Only(failed.screen, "DOMAIN err, func. sqrt").color, 5);

  const Outcome o = RunScenario(Program(entry + "'r' 'f' "));
  ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
  EXPECT_EQ(ScaleLines(o.screen), "Xmin =   1.000000\nXmax =  -1.000000\nYmax =   0.000001\n");
  // The toggle's label ends under the formula's first character.
  EXPECT_EQ(Only(o.screen, "Y'(t)    ").color, 4);
  EXPECT_EQ(Only(o.screen, "e-07").color, 4);
  EXPECT_GT(UpperLeftInk(o.screen, 4), 100);
  EXPECT_EQ(UpperRightInk(o.screen, 4), 0);
  // The Y axis stands where data 0 falls, in the middle.
  EXPECT_EQ(o.screen.At(209, 100), 1);
}

TEST(MainMenu, CurveOfHugeValuesFitsTheNextRedraw) {
  // The automatic Ymax of the redraw is 1e308, above half the largest double:
  // the curve still maps, at every later redraw too.
  const std::string entry = "'g' 'y' " + Enter("x*10^308") + Enter("-1") + Enter("1") + "'e' ";
  for (const char* redraws : {"'r' ", "'r' 'r' 'r' "}) {
    SCOPED_TRACE(redraws);
    const Outcome o = RunScenario(Program(entry + redraws));
    ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
    EXPECT_TRUE(FindText(o.screen, "Math Error:").empty());
    EXPECT_EQ(Only(o.screen, "Y(x)    =").color, 5);
    // The line from corner to corner of the curve area, not along the X axis.
    EXPECT_GT(CountInRect(o.screen, 5, 300, 10, 439, 79), 0);
    EXPECT_GT(CountInRect(o.screen, 5, 10, 200, 149, 279), 0);
  }
}

TEST(MainMenu, HelpShowsTheMainMenuSectionAndTheMenuComesBack) {
  Scenario s = Program("'h'");
  s.files["Lumaplot.hlp"] = "MAINMENU\nmain menu help\n$\nGETFUNCTION\nfunction help\n$\n";
  const Outcome page = RunScenario(s);
  ASSERT_EQ(page.status, HeadlessScriptExhausted) << page.err;
  EXPECT_EQ(FindText(page.screen, "main menu help").size(), 1u);
  EXPECT_TRUE(FindText(page.screen, "function help").empty());
  s.host.script = "'h' ret";
  const Outcome after = RunScenario(s);
  ASSERT_EQ(after.status, HeadlessScriptExhausted) << after.err;
  EXPECT_TRUE(FindText(after.screen, "main menu help").empty());
  EXPECT_FALSE(FindText(after.screen, "Function Drawing").empty());
}

TEST(MainMenu, AmbiguousHotKeyBeepsTwiceAndChoosesNothing) {
  const Outcome o = RunScenario(Program("'s' alt:q"));
  EXPECT_EQ(o.status, 0);
  ASSERT_EQ(o.tones.size(), 2u);
  EXPECT_EQ(o.tones[0].hz, 2000);
  EXPECT_EQ(o.tones[0].durationMs, 100u);
  EXPECT_EQ(o.tones[1].hz, 500);
  EXPECT_EQ(o.tones[1].durationMs, 100u);
  EXPECT_EQ(o.tones[1].startMs, o.tones[0].startMs + 100);
  EXPECT_EQ(Only(o.screen, "Second Der. OFF").color, 2);
  EXPECT_FALSE(FindText(o.screen, "Set Scale").empty());
}

TEST(MainMenu, ExitAsksFirst) {
  struct Case {
    const char* name;
    std::string script;
    int status;
    bool menuAtEnd;
  };
  const Case cases[] = {
      {"confirmed", "'e' 'y'", 0, false},
      {"confirmed in capitals", "'E' 'Y'", 0, false},
      {"declined: the menu is back and the program waits", "'e' 'n'", HeadlessScriptExhausted, true},
      {"Alt-Q at the question", "'e' alt:q", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunScenario(Program(c.script));
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(!FindText(o.screen, "Function Drawing").empty(), c.menuAtEnd);
    EXPECT_EQ(o.graphicsOpen, c.status != 0);
  }
  // The question itself, as it stands before the answer.
  const Outcome asked = RunScenario(Program("'e'"));
  EXPECT_EQ(asked.status, HeadlessScriptExhausted);
  EXPECT_FALSE(FindText(asked.screen, "Exit Program").empty());
  EXPECT_FALSE(FindText(asked.screen, "Yes").empty());
  EXPECT_FALSE(FindText(asked.screen, "No").empty());

  const Outcome declined = RunScenario(Program("'f' 'e' 'n'"));
  EXPECT_FALSE(FindText(declined.screen, "First Der. ON").empty());
}

TEST(MainMenu, EndsAtOnceOnAltQAndOnClosingTheWindow) {
  for (const char* script : {"alt:q", "alt:Q", "'66' close"}) {
    SCOPED_TRACE(script);
    Scenario s = Program(script);
    s.files = {{"start/lumaplot.CFG", ""}};
    s.cwd = "start";
    const Outcome o = RunScenario(s);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(o.graphicsOpen);
    EXPECT_EQ(o.finalCwd, o.dir + "/start");
  }
}

TEST(StartUp, MouseThatCannotBeInstalledIsReportedAndLeftOut) {
  // A left click on "Exit" would ask "Exit Program" if the mouse were in use.
  const TextHit exitRow = MainMenuRow("Exit");
  ASSERT_GE(exitRow.x, 0);
  const std::string click = "mouse:" + std::to_string(exitRow.x + 8) + "," + std::to_string(exitRow.y + 4) + ",1 ";

  struct Case {
    const char* name;
    std::vector<int> occupied;
    bool driver;
    std::string config;
    std::string err;
    bool mouseUsed;
  };
  const Case cases[] = {
      {"a free vector: the mouse works", {}, true, "", "", true},
      {"only 66h free", {0x60, 0x61, 0x62, 0x63, 0x64, 0x65}, true, "", "", true},
      {"all vectors in use",
       {0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66},
       true,
       "",
       "\nMouse Install: All interrupts in use (0x60..0x66)\n\n\n\tPress any key to continue:",
       false},
      {"configured on without a driver", {}, false, "Mouse True\n",
       "\nMouse Install: No mouse driver present\n\n\n\tPress any key to continue:", false},
      {"no driver, not configured", {}, false, "", "", false},
      {"configured off", {}, true, "Mouse False\n", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s = Program((c.err.empty() ? "" : "sp ") + click + "alt:q");
    s.files["lumaplot.CFG"] = c.config;
    s.host.machine.occupiedVectors = c.occupied;
    s.host.machine.mouseDriver = c.driver;
    const Outcome o = RunScenario(s);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(!FindText(o.screen, "Exit Program").empty(), c.mouseUsed);
    if (!c.mouseUsed) {
      EXPECT_FALSE(FindText(o.screen, "Function Drawing").empty());
    }
  }
}

// Standard output written before graphics start is kept; nothing written while
// graphics is open reaches it.
int PrintThenRun(int argc, char** argv) {
  std::printf("before graphics\n");
  return LumaplotMain(argc, argv);
}

// ExitProgram's own work: the start directory back, graphics closed, the code.
int LeaveFromElsewhere(int, char**) {
  StartDirectory = DosGetCurrentDirectory();
  GraphicsInit();
  std::printf("while diverted\n");
  std::fflush(stdout);
  DosSetCurrentDirectory("..");
  ExitProgram(7);
}

TEST(ExitProgram, GivesBackStandardOutputAndTheStartDirectory) {
  Scenario s = Program("'e' 'y'");
  s.files = {{"start/lumaplot.CFG", ""}};
  s.cwd = "start";
  s.entry = PrintThenRun;
  const Outcome o = RunScenario(s);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "before graphics\n");
  EXPECT_EQ(o.finalCwd, o.dir + "/start");
}

TEST(ExitProgram, RestoresTheStartDirectoryOfAnyLength) {
  std::string deep;
  for (int i = 0; i < 12; ++i) deep += (i ? "/" : "") + std::string(30, static_cast<char>('a' + i));
  for (const std::string& start : {std::string("start"), deep}) {
    SCOPED_TRACE(start.size());
    Scenario s = Program("");
    s.files[start + "/.keep"] = "";
    s.cwd = start;
    s.entry = LeaveFromElsewhere;
    const Outcome o = RunScenario(s);
    EXPECT_EQ(o.status, 7);
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(o.graphicsOpen);
    EXPECT_EQ(o.finalCwd, o.dir + "/" + start);
  }
}

}  // namespace

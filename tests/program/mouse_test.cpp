// The mouse interface: detection, the set-up of the driver and of a free
// vector, the refusals, the pointer driven by the mouse, and the event ring
// with its overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "machine/mousedrv/mousedrv.h"
#include "mouse/mouse.h"

namespace {

void OpenWithMouse() {
  GraphicsInit();
  ClearMenuWindow();
  ClearGraphWindow();
  if (const char* message = MouseInit()) {
    std::fprintf(stderr, "MouseInit: %s", message);
    ExitProgram(3);
  }
}

// The vector among 60h..66h that holds the event routine, or 0.
int HandlerVector() {
  for (int n = 0x60; n <= 0x66; ++n)
    if (DosGetVect(n).isr == MouseEventHandler) return n;
  return 0;
}

TEST(Mouse, DetectTellsWhetherADriverAnswers) {
  const struct {
    bool driver, iret;
    const char* result;  // MouseDetect, then what MouseInit says and the vector it took
  } cases[] = {
      {true, false, "65535 ok 0x60\n"},
      {false, false, "0 Mouse Install: No mouse driver present\n 0\n"},
      {false, true, "0 Mouse Install: No mouse driver present\n 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    Scenario sc = GuiScenario(9, true, "", [] {
      std::fprintf(stderr, "%u ", MouseDetect());
      GraphicsInit();
      const char* message = MouseInit();
      std::fprintf(stderr, "%s %#x\n", message != nullptr ? message : "ok", HandlerVector());
      return 0;
    });
    sc.host.machine.mouseDriver = c.driver;
    sc.host.machine.mouseVectorIret = c.iret;
    const Outcome o = RunScenario(sc);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, c.result);
  }
}

TEST(Mouse, InitSetsTheDriverUpForTheAdapterAndCloseUndoesIt) {
  const struct {
    int adapter;
    int range, mickeyX, mickeyY;
  } cases[] = {{9, 1000, 16, 8}, {1, 1000, 16, 8}, {7, 8000, 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adapter);
    const Outcome o = RunScenario(GuiScenario(c.adapter, true, "", [] {
      MouseClose();  // nothing installed yet: nothing happens
      OpenWithMouse();
      MouseDrvStateView m = MouseDrvState();
      std::fprintf(stderr, "%d..%d %d..%d %d %d %#x %#x|", m.minX, m.maxX, m.minY, m.maxY, m.mickeyX, m.mickeyY,
                   m.mask, HandlerVector());
      // Installed already: a second call changes nothing and takes no other vector.
      const char* again = MouseInit();
      std::fprintf(stderr, "%s %d|", again == nullptr ? "none" : again, DosVectorIsNull(DosGetVect(0x61)));
      MouseClose();
      MouseClose();
      m = MouseDrvState();
      std::fprintf(stderr, "%#x %d", m.mask, DosVectorIsNull(DosGetVect(0x60)));
      return 0;
    }));
    EXPECT_EQ(o.status, 0);
    char want[128];
    std::snprintf(want, sizeof want, "0..%d 0..%d %d %d 0xb 0x60|none 1|0 1", c.range, c.range, c.mickeyX,
                  c.mickeyY);
    EXPECT_EQ(o.err, want);
  }
}

TEST(Mouse, InitTakesTheFirstFreeVectorOfSixtyToSixtySix) {
  const struct {
    std::vector<int> occupied;
    const char* result;
  } cases[] = {
      {{0x61, 0x67}, "ok 0x60 0xb"},
      {{0x60}, "ok 0x61 0xb"},
      {{0x60, 0x61, 0x62, 0x63, 0x64, 0x65}, "ok 0x66 0xb"},
      {{0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66}, "Mouse Install: All interrupts in use (0x60..0x66)\n 0 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    Scenario sc = GuiScenario(9, true, "", [] {
      GraphicsInit();
      const char* message = MouseInit();
      std::fprintf(stderr, "%s %#x %#x", message != nullptr ? message : "ok", HandlerVector(), MouseDrvState().mask);
      return 0;
    });
    sc.host.machine.occupiedVectors = c.occupied;
    const Outcome o = RunScenario(sc);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, c.result);
  }
}

TEST(Mouse, InitWithoutRangesEndsTheProgram) {
  const Outcome o = RunScenario(GuiScenario(9, false, "", [] {
    GraphicsInit();  // with the mouse off, no ranges are set
    Mouse = TrueInit;
    MouseInit();
    std::fputs("went on\n", stderr);
    return 0;
  }));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "MouseInit: Mouse range was not initialized by graphic driver\n");
  EXPECT_FALSE(o.graphicsOpen);
}

// Picks one after another, each reported with the pointer's position, the key
// that ended it (1 when the mouse did) and where the driver's cursor stands.
Scenario MousePicks(const std::string& script, int picks) {
  return GuiScenario(9, true, script, [picks] {
    OpenWithMouse();
    for (int i = 0; i < picks; ++i) {
      double x = 0, y = 0;
      PickPoint(&x, &y);
      const MouseDrvStateView m = MouseDrvState();
      std::fprintf(stderr, "%d %d %d %d %d\n", PointerX, PointerY, LastKey, m.x, m.y);
    }
    return 0;
  });
}

struct Pick {
  int x, y, key;
};

std::vector<Pick> ReadPicks(const std::string& err) {
  std::vector<Pick> picks;
  const char* p = err.c_str();
  Pick k{};
  int mx = 0, my = 0, used = 0;
  while (std::sscanf(p, "%d %d %d %d %d\n%n", &k.x, &k.y, &k.key, &mx, &my, &used) == 5) {
    picks.push_back(k);
    p += used;
  }
  return picks;
}

TEST(Mouse, PointerFollowsTheMouseAndOnlyTheLeftButtonPicks) {
  const struct {
    const char* what;
    std::string script;
    std::vector<Pick> picks;
  } cases[] = {
      {"moves, then the left button", "mouse:100,50 mouse:200,60,1", {{200, 60, 1}}},
      {"the right button only moves", "mouse:300,100,2 ret", {{300, 100, 13}}},
      {"held to the screen's limits", "mouse:639,349,1", {{615, 337, 1}}},
      {"keys move on from where the mouse left it", "mouse:300,100 '6' '2' ret mouse:400,200,1",
       {{310, 110, 13}, {400, 200, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = RunScenario(MousePicks(c.script, static_cast<int>(c.picks.size())));
    EXPECT_EQ(o.status, 0) << o.err;
    const std::vector<Pick> got = ReadPicks(o.err);
    ASSERT_EQ(got.size(), c.picks.size()) << o.err;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // A screen pixel reaches the program through the driver's 0..1000 units.
      EXPECT_NEAR(got[i].x, c.picks[i].x, 1) << i;
      EXPECT_NEAR(got[i].y, c.picks[i].y, 1) << i;
      EXPECT_EQ(got[i].key, c.picks[i].key) << i;
    }
  }
}

// The arrow is drawn where a movement put it before the next input is taken:
// the program checks the keyboard between taking the movement and drawing the
// arrow, and that check is no wait for the next item.
TEST(Mouse, TheArrowFollowsAMovementBeforeTheNextInput) {
  const auto pickThenQuit = [](const std::string& script) {
    return RunScenario(GuiScenario(9, true, script, [] {
      OpenWithMouse();
      double x = 0, y = 0;
      PickPoint(&x, &y);
      return 0;
    }));
  };
  const Outcome still = pickThenQuit("alt:q");
  const Outcome moved = pickThenQuit("mouse:100,200 alt:q");
  const Outcome movedAndWaited = pickThenQuit("mouse:100,200 wait:0 alt:q");
  for (const Outcome* o : {&still, &moved, &movedAndWaited}) ASSERT_EQ(o->status, 0) << o->err;
  EXPECT_NE(moved.screen.pixels, still.screen.pixels) << "the arrow stayed where it was";
  EXPECT_EQ(moved.screen.pixels, movedAndWaited.screen.pixels);
}

TEST(Mouse, DriverCursorIsPlacedAtThePointer) {
  // After a pick by keys the driver's cursor stands where the pointer is, in its units.
  const Outcome o = RunScenario(MousePicks("ret '66' ret", 2));
  EXPECT_EQ(o.status, 0) << o.err;
  const int x1 = static_cast<int>(319 / 0.639), y = static_cast<int>(174 / 0.349);
  const int x2 = static_cast<int>(339 / 0.639);
  EXPECT_EQ(o.err, "319 174 13 " + std::to_string(x1) + " " + std::to_string(y) + "\n339 174 13 " +
                       std::to_string(x2) + " " + std::to_string(y) + "\n");
}

TEST(Mouse, MenuSelectChoosesWithTheLeftButton) {
  const struct {
    std::string script;
    int status;
  } cases[] = {
      {"mouse:500,80,1", 2},
      {"mouse:500,80,2 mouse:500,58,1", 1},  // the right click on entry 2 chose nothing
      {"mouse:100,80,1 mouse:500,150,1", 5},  // outside the frame first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome o = RunScenario(GuiScenario(9, true, c.script, [] {
      OpenWithMouse();
      DrawMenu(TestMenuCount, TestMenu, true);
      return MenuSelect();
    }));
    EXPECT_EQ(o.status, c.status) << o.err;
  }
}

TEST(Mouse, RingHoldsTwoHundredFiftySixEventsAndDropsTheNext) {
  // 257 moves along the top row, two pixels apart from (0, 0), then a key,
  // then one more move.
  std::string script;
  for (int i = 0; i <= 256; ++i) script += "mouse:" + std::to_string(2 * i) + ",0 ";
  script += "ret mouse:600,5";
  const Outcome o = RunScenario(GuiScenario(9, true, script, [] {
    OpenWithMouse();
    while (!ConKeyWaiting()) {
    }
    std::fprintf(stderr, "pending %u\n", MouseEventPending());
    for (int i = 0; i < 256; ++i) {
      std::int16_t x = 0, y = 0, buttons = 0;
      const std::uint16_t lost = MouseGetEvent(&x, &y, &buttons);
      std::fprintf(stderr, "%d %d %d %#x\n", static_cast<int>(x * MouseScaleX), y, buttons, lost);
    }
    std::fprintf(stderr, "pending %u\n", MouseEventPending());
    ConReadKey();
    MouseFlushEvents();
    while (MouseEventPending() == 0) ConKeyWaiting();
    std::int16_t x = 0, y = 0, buttons = 0;
    const std::uint16_t lost = MouseGetEvent(&x, &y, &buttons);
    std::fprintf(stderr, "fresh %d %#x\n", static_cast<int>(x * MouseScaleX), lost);
    return 0;
  }));
  ASSERT_EQ(o.status, 0) << o.err;
  const char* p = o.err.c_str();
  int used = 0, pending = -1;
  ASSERT_EQ(std::sscanf(p, "pending %d\n%n", &pending, &used), 1) << o.err;
  EXPECT_EQ(pending, 1);
  p += used;
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    int x = -1, y = -1, buttons = -1;
    unsigned lost = 0;
    ASSERT_EQ(std::sscanf(p, "%d %d %d %x\n%n", &x, &y, &buttons, &lost, &used), 4);
    p += used;
    // Events come in order, the first at position 0 with no button down; every
    // one tells that events were lost.
    EXPECT_NEAR(x, 2 * i, 1);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(lost, 0xffffu);
  }
  int fresh = 0;
  unsigned lost = 1;
  ASSERT_EQ(std::sscanf(p, "pending %d\nfresh %d %x", &pending, &fresh, &lost), 3) << p;
  EXPECT_EQ(pending, 0) << "the 257th event was dropped";
  EXPECT_NEAR(fresh, 600, 1);
  EXPECT_EQ(lost, 0u) << "the flush cleared the overflow";
}

}  // namespace

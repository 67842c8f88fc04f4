// The mouse driver on interrupt 33h: presence, its functions, and events that
// reach a program's routine through an INT n / RETF stub and the vector table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "harness/harness.h"
#include "machine/bgi/graphics.h"
#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "machine/mousedrv/mousedrv.h"

namespace {

DosRegs Mouse(std::uint16_t fn, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  DosRegs r;
  r.ax = fn;
  r.cx = cx;
  r.dx = dx;
  DosSRegs s;
  DosSegRead(s);
  DosInt86x(0x33, r, s);
  return r;
}

// The program's event routine on vector 60h: prints what the driver passed.
void OnMouse(DosRegs& r, DosSRegs&) { std::printf("[%u %u %u %u]", r.ax, r.bx, r.cx, r.dx); }

std::uint8_t Stub[3];

// Installs OnMouse behind a stub of these bytes, with this mask, on limits 0..1000.
void Install(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint16_t mask) {
  Mouse(0);
  Mouse(7, 0, 1000);
  Mouse(8, 0, 1000);
  DosSetVect(0x60, DosVector{nullptr, OnMouse});
  Stub[0] = b0;
  Stub[1] = b1;
  Stub[2] = b2;
  DosRegs r;
  r.ax = 0x0c;
  r.cx = mask;
  DosSRegs s;
  DosSegRead(s);
  DosFarAddress(Stub, sizeof Stub, s.es, r.dx);
  DosInt86x(0x33, r, s);
}

int WaitForQ() {
  while (ConReadKey() != 'q') {
  }
  return 0;
}

TEST(MouseDrv, PresenceIsSeenThroughVector33h) {
  struct Case {
    bool driver, iret;
    const char* want;
  };
  for (const Case c : {Case{true, false, "entry=1 first=other ax=65535 bx=2"},
                       Case{false, false, "entry=0 first=none ax=0 bx=0"},
                       Case{false, true, "entry=1 first=cf ax=0 bx=0"}}) {
    Scenario sc;
    sc.host.machine.mouseDriver = c.driver;
    sc.host.machine.mouseVectorIret = c.iret;
    sc.entry = [](int, char**) {
      const DosVector v = DosGetVect(0x33);
      const DosRegs r = Mouse(0);
      std::printf("entry=%d first=%s ax=%u bx=%u", v.entry != nullptr ? 1 : 0,
                  v.entry == nullptr ? "none" : (v.entry[0] == 0xcf ? "cf" : "other"), r.ax, r.bx);
      return 0;
    };
    EXPECT_EQ(RunScenario(sc).out, c.want);
  }
}

TEST(MouseDrv, EventsReachTheRoutineForMaskedConditionsOnly) {
  Scenario sc;
  // On the 640x350 screen: a move, left down, left up (not in mask 0Bh), right
  // down, a move with the right button held, both released (not in the mask).
  sc.host.script =
      "mouse:320,175 mouse:320,175,1 mouse:320,175,0 mouse:320,175,2 mouse:639,349,2 mouse:0,0,0 'q'";
  sc.entry = [](int, char**) {
    registerbgidriver(BgiEgaVgaDriver);
    int driver = VGA, mode = VGAMED;
    initgraph(&driver, &mode, "");
    Install(0xcd, 0x60, 0xcb, 0x0b);
    return WaitForQ();
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "[1 0 501 501][2 1 501 501][8 2 501 501][1 2 1000 1000][1 0 0 0]");
}

TEST(MouseDrv, AnyOtherRoutineIsNeverEntered) {
  struct Case {
    std::uint8_t b0, b1, b2;
  };
  for (const Case c : {Case{0xcd, 0x60, 0xcc}, Case{0xcc, 0x60, 0xcb}, Case{0x90, 0x90, 0x90},
                       Case{0xcd, 0x61, 0xcb} /* vector 61h is null */}) {
    Scenario sc;
    sc.host.script = "mouse:5,5,1 'q'";
    static Case current;
    current = c;
    sc.entry = [](int, char**) {
      Install(current.b0, current.b1, current.b2, 0x1f);
      return WaitForQ();
    };
    const Outcome o = RunScenario(sc);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "") << int(c.b0) << " " << int(c.b1) << " " << int(c.b2);
  }
}

TEST(MouseDrv, ARoutineOutsideTheProgramsMemoryIsNeverEntered) {
  Scenario sc;
  sc.host.script = "mouse:5,5,1 'q'";
  sc.entry = [](int, char**) {
    Install(0xcd, 0x60, 0xcb, 0x1f);
    DosRegs r;
    r.ax = 0x0c;
    r.cx = 0x1f;
    r.dx = 0x1234;
    DosSRegs s;
    s.es = 0x0042;  // no block of the program is there
    DosInt86x(0x33, r, s);
    return WaitForQ();
  };
  EXPECT_EQ(RunScenario(sc).out, "");
}

TEST(MouseDrv, EventsWaitForTheInterruptFlagAndKeepTheirOrder) {
  Scenario sc;
  sc.host.script = "mouse:10,10 mouse:20,20,1 mouse:30,30,1 'a' 'q'";
  sc.entry = [](int, char**) {
    Install(0xcd, 0x60, 0xcb, 0x0b);
    DosDisable();
    ConReadKey();  // the three events arrive while the flag is clear
    std::printf("held=%d ", MouseDrvState().heldEvents);
    DosEnable();
    std::printf(" held=%d", MouseDrvState().heldEvents);
    return WaitForQ();
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 0) << o.err;
  // Without a screen, pixels are driver units.
  EXPECT_EQ(o.out, "held=3 [1 0 10 10][3 1 20 20][1 1 30 30] held=0");
}

TEST(MouseDrv, AFloodWhileInterruptsAreOffEndsInTheLatestState) {
  std::string script;
  for (int i = 0; i < 1500; ++i) script += "mouse:" + std::to_string(i % 900) + ",7 ";
  script += "mouse:901,9,2 'a' 'q'";
  Scenario sc;
  sc.host.script = script;
  sc.entry = [](int, char**) {
    Mouse(0);
    Mouse(7, 0, 1000);
    DosDisable();
    ConReadKey();
    std::printf("held=%d;", MouseDrvState().heldEvents);
    DosEnable();
    const DosRegs r = Mouse(3);
    std::printf("%u %u %u", r.bx, r.cx, r.dx);
    return WaitForQ();
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "held=1024;2 901 9");
}

TEST(MouseDrv, MaskZeroStopsTheEvents) {
  Scenario sc;
  sc.host.script = "mouse:10,10 'a' mouse:20,20 'q'";
  sc.entry = [](int, char**) {
    Install(0xcd, 0x60, 0xcb, 0x0b);
    ConReadKey();
    Install(0xcd, 0x60, 0xcb, 0x00);
    return WaitForQ();
  };
  EXPECT_EQ(RunScenario(sc).out, "[1 0 10 10]");
}

TEST(MouseDrv, PositionLimitsAndRatio) {
  Scenario sc;
  sc.host.script = "mouse:700,20 'a' mouse:700,20,1 'b' touch:700,20 'c' 'q'";
  sc.entry = [](int, char**) {
    Mouse(0);
    Mouse(7, 600, 100);                         // given in either order
    Mouse(8, static_cast<std::uint16_t>(-5), 50);  // signed
    Mouse(0x0f, 16, 8);
    Mouse(4, 2000, 0);                          // clamped to the limits
    DosRegs r = Mouse(3);
    std::printf("%u %u %u;", r.bx, r.cx, r.dx);
    const MouseDrvStateView v = MouseDrvState();
    std::printf("%d..%d %d..%d %d/%d;", v.minX, v.maxX, v.minY, v.maxY, v.mickeyX, v.mickeyY);
    ConReadKey();  // the pointer moved: limits of 100..600 shown over 501 units
    r = Mouse(3);
    std::printf("%u %u %u;", r.bx, r.cx, r.dx);
    Mouse(4, 300, 40);
    ConReadKey();  // a press where the pointer stands keeps the set position
    r = Mouse(3);
    std::printf("%u %u %u;", r.bx, r.cx, r.dx);
    ConReadKey();  // a finger there puts the position where it touches
    r = Mouse(3);
    std::printf("%u %u %u", r.bx, r.cx, r.dx);
    return WaitForQ();
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "0 600 0;100..600 -5..50 16/8;0 600 20;1 300 40;0 600 20");
}

}  // namespace

// The mouse driver on interrupt 33h: position, buttons, limits, mickey ratio and
// the event routine, fed by the host's hardware events.
#include "machine/mousedrv/mousedrv.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>

#include "machine/dos/dos.h"
#include "machine/host/host.h"
#include "machine/host/keys.h"

namespace {

constexpr int DefaultMaxX = 639, DefaultMaxY = 199;  // the text screen in driver units
constexpr int DefaultMickeyX = 8, DefaultMickeyY = 16;
constexpr int Buttons = 2;
// Hardware events held while interrupts are off (or while the program's routine
// runs); past this many the last one held is replaced, so the driver still ends
// in the pointer's latest state.
constexpr std::size_t HeldLimit = 1024;

struct HardwareEvent {
  double fx, fy;
  int buttons;
  bool absolute;
};

struct DriverState {
  bool present = false;
  int x = 0, y = 0, buttons = 0;
  int minX = 0, maxX = DefaultMaxX, minY = 0, maxY = DefaultMaxY;
  int mickeyX = DefaultMickeyX, mickeyY = DefaultMickeyY;
  std::uint16_t mask = 0;
  std::uint16_t routineSeg = 0, routineOff = 0;
  bool routineSet = false;
  std::deque<HardwareEvent> held;
  double lastFx = -1, lastFy = -1;  // the host pointer at the last event (none yet)
  bool inRoutine = false;
};
DriverState Driver;  // the driver's position, limits, mask and routine

// The driver's code as the vector table shows it (a near jump into its body).
const std::uint8_t DriverEntry[] = {0xEB, 0x10, 0x90};
const std::uint8_t BareIret[] = {0xCF};

void ClampPosition() {
  Driver.x = std::clamp(Driver.x, Driver.minX, Driver.maxX);
  Driver.y = std::clamp(Driver.y, Driver.minY, Driver.maxY);
}

void Reset() {
  Driver.minX = 0;
  Driver.maxX = DefaultMaxX;
  Driver.minY = 0;
  Driver.maxY = DefaultMaxY;
  Driver.x = (Driver.minX + Driver.maxX + 1) / 2;
  Driver.y = (Driver.minY + Driver.maxY + 1) / 2;
  Driver.mickeyX = DefaultMickeyX;
  Driver.mickeyY = DefaultMickeyY;
  Driver.mask = 0;
  Driver.routineSet = false;
  Driver.routineSeg = Driver.routineOff = 0;
}

// A coordinate from a fraction of the screen: 0 is the low limit, 1 the high one.
int MapFraction(double f, int lo, int hi) {
  if (!(f >= 0.0)) f = 0.0;  // also NaN
  if (f > 1.0) f = 1.0;
  const double span = static_cast<double>(hi) - static_cast<double>(lo);
  return lo + static_cast<int>(std::lround(f * span));
}

// The inverse of MapFraction: where v lies between the limits, 0..1, as a
// host gives a pixel's place among the picture's pixels.
double Fraction(int v, int lo, int hi) { return HostPixelFraction(v - lo, hi - lo + 1); }

// Runs the program's event routine: CDh n CBh raises interrupt n.
void CallRoutine(std::uint16_t conditions) {
  if (!Driver.routineSet) return;
  const std::uint8_t* code = DosFarBytes(Driver.routineSeg, Driver.routineOff, 3);
  if (code == nullptr || code[0] != 0xCD || code[2] != 0xCB) return;
  DosRegs regs;
  regs.ax = conditions;
  regs.bx = DosWord(Driver.buttons);
  regs.cx = DosWord(Driver.x);
  regs.dx = DosWord(Driver.y);
  DosSRegs sregs;
  DosSegRead(sregs);
  Driver.inRoutine = true;
  DosInt86x(code[1], regs, sregs);
  Driver.inRoutine = false;
}

// What the interrupt handler does with one packet from the mouse.
void Process(const HardwareEvent& e) {
  const int oldX = Driver.x, oldY = Driver.y, oldButtons = Driver.buttons;
  // A press where the pointer stands keeps the position the program may have set
  // (function 4); a finger or a pen is where it touches.
  if (e.absolute || e.fx != Driver.lastFx || e.fy != Driver.lastFy) {
    Driver.x = MapFraction(e.fx, Driver.minX, Driver.maxX);
    Driver.y = MapFraction(e.fy, Driver.minY, Driver.maxY);
    Driver.lastFx = e.fx;
    Driver.lastFy = e.fy;
  }
  Driver.buttons = e.buttons & 3;
  std::uint16_t cond = 0;
  if (Driver.x != oldX || Driver.y != oldY) cond |= MouseDrvMoved;
  const int pressed = Driver.buttons & ~oldButtons, released = oldButtons & ~Driver.buttons;
  if (pressed & 1) cond |= MouseDrvLeftDown;
  if (released & 1) cond |= MouseDrvLeftUp;
  if (pressed & 2) cond |= MouseDrvRightDown;
  if (released & 2) cond |= MouseDrvRightUp;
  cond &= Driver.mask;
  if (cond != 0) CallRoutine(cond);
}

void DeliverHeld() {
  while (!Driver.held.empty() && DosInterruptsEnabled() && !Driver.inRoutine) {
    const HardwareEvent e = Driver.held.front();
    Driver.held.pop_front();
    Process(e);
  }
}

void Isr(DosRegs& r, DosSRegs& s) {
  switch (r.ax) {
    case 0x00:
      Reset();
      r.ax = 0xffff;
      r.bx = Buttons;
      break;
    case 0x03:
      r.bx = DosWord(Driver.buttons);
      r.cx = DosWord(Driver.x);
      r.dx = DosWord(Driver.y);
      break;
    case 0x04:
      Driver.x = DosInt16(r.cx);
      Driver.y = DosInt16(r.dx);
      ClampPosition();
      HostPointerSet(Fraction(Driver.x, Driver.minX, Driver.maxX), Fraction(Driver.y, Driver.minY, Driver.maxY));
      break;
    case 0x07:
      Driver.minX = std::min(DosInt16(r.cx), DosInt16(r.dx));
      Driver.maxX = std::max(DosInt16(r.cx), DosInt16(r.dx));
      ClampPosition();
      break;
    case 0x08:
      Driver.minY = std::min(DosInt16(r.cx), DosInt16(r.dx));
      Driver.maxY = std::max(DosInt16(r.cx), DosInt16(r.dx));
      ClampPosition();
      break;
    case 0x0c:
      Driver.mask = r.cx;
      Driver.routineSeg = s.es;
      Driver.routineOff = r.dx;
      Driver.routineSet = true;
      break;
    case 0x0f:
      Driver.mickeyX = std::max(1, static_cast<int>(r.cx));
      Driver.mickeyY = std::max(1, static_cast<int>(r.dx));
      break;
    default:
      break;
  }
}

}  // namespace

void MouseDrvInstall(bool present, bool iretWhenAbsent) {
  Driver = DriverState{};
  Driver.present = present;
  Reset();
  if (present) {
    DosSetVect(0x33, DosVector{DriverEntry, Isr});
    DosSetHeldDelivery(DeliverHeld);
  } else {
    DosSetVect(0x33, iretWhenAbsent ? DosVector{BareIret, nullptr} : DosVector{});
    DosSetHeldDelivery(nullptr);
  }
}

void MouseDrvHardwareEvent(double fx, double fy, int buttons, bool absolute) {
  if (!Driver.present) return;
  HostNoteInput();
  const HardwareEvent e{fx, fy, buttons, absolute};
  if (Driver.held.size() < HeldLimit) {
    Driver.held.push_back(e);
  } else {
    Driver.held.back() = e;  // the newest state wins over one more step
  }
  DeliverHeld();
}

MouseDrvStateView MouseDrvState() {
  return MouseDrvStateView{Driver.x,    Driver.y,       Driver.buttons, Driver.minX,
                           Driver.maxX, Driver.minY,    Driver.maxY,    Driver.mickeyX,
                           Driver.mickeyY, Driver.mask, static_cast<int>(Driver.held.size())};
}

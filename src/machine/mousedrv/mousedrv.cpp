// The mouse driver on interrupt 33h: position, buttons, limits, mickey ratio and
// the event routine, fed by the host's hardware events.
#include "machine/mousedrv/mousedrv.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>

#include "machine/dos/dos.h"
#include "machine/host/host.h"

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

struct Driver {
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
Driver Mouse;

// The driver's code as the vector table shows it (a near jump into its body).
const std::uint8_t DriverEntry[] = {0xEB, 0x10, 0x90};
const std::uint8_t BareIret[] = {0xCF};

void ClampPosition() {
  Mouse.x = std::clamp(Mouse.x, Mouse.minX, Mouse.maxX);
  Mouse.y = std::clamp(Mouse.y, Mouse.minY, Mouse.maxY);
}

void Reset() {
  Mouse.minX = 0;
  Mouse.maxX = DefaultMaxX;
  Mouse.minY = 0;
  Mouse.maxY = DefaultMaxY;
  Mouse.x = (Mouse.minX + Mouse.maxX + 1) / 2;
  Mouse.y = (Mouse.minY + Mouse.maxY + 1) / 2;
  Mouse.mickeyX = DefaultMickeyX;
  Mouse.mickeyY = DefaultMickeyY;
  Mouse.mask = 0;
  Mouse.routineSet = false;
  Mouse.routineSeg = Mouse.routineOff = 0;
}

// A coordinate from a fraction of the screen: 0 is the low limit, 1 the high one.
int MapFraction(double f, int lo, int hi) {
  if (!(f >= 0.0)) f = 0.0;  // also NaN
  if (f > 1.0) f = 1.0;
  const double span = static_cast<double>(hi) - static_cast<double>(lo);
  return lo + static_cast<int>(std::lround(f * span));
}

// The inverse of MapFraction: where v lies between the limits, 0..1.
double Fraction(int v, int lo, int hi) {
  return hi > lo ? (static_cast<double>(v) - lo) / (static_cast<double>(hi) - lo) : 0.0;
}

// Runs the program's event routine: CDh n CBh raises interrupt n.
void CallRoutine(std::uint16_t conditions) {
  if (!Mouse.routineSet) return;
  const std::uint8_t* code = DosFarBytes(Mouse.routineSeg, Mouse.routineOff, 3);
  if (code == nullptr || code[0] != 0xCD || code[2] != 0xCB) return;
  DosRegs regs;
  regs.ax = conditions;
  regs.bx = DosWord(Mouse.buttons);
  regs.cx = DosWord(Mouse.x);
  regs.dx = DosWord(Mouse.y);
  DosSRegs sregs;
  DosSegRead(sregs);
  Mouse.inRoutine = true;
  DosInt86x(code[1], regs, sregs);
  Mouse.inRoutine = false;
}

// What the interrupt handler does with one packet from the mouse.
void Process(const HardwareEvent& e) {
  const int oldX = Mouse.x, oldY = Mouse.y, oldButtons = Mouse.buttons;
  // A press where the pointer stands keeps the position the program may have set
  // (function 4); a finger or a pen is where it touches.
  if (e.absolute || e.fx != Mouse.lastFx || e.fy != Mouse.lastFy) {
    Mouse.x = MapFraction(e.fx, Mouse.minX, Mouse.maxX);
    Mouse.y = MapFraction(e.fy, Mouse.minY, Mouse.maxY);
    Mouse.lastFx = e.fx;
    Mouse.lastFy = e.fy;
  }
  Mouse.buttons = e.buttons & 3;
  std::uint16_t cond = 0;
  if (Mouse.x != oldX || Mouse.y != oldY) cond |= MouseDrvMoved;
  const int pressed = Mouse.buttons & ~oldButtons, released = oldButtons & ~Mouse.buttons;
  if (pressed & 1) cond |= MouseDrvLeftDown;
  if (released & 1) cond |= MouseDrvLeftUp;
  if (pressed & 2) cond |= MouseDrvRightDown;
  if (released & 2) cond |= MouseDrvRightUp;
  cond &= Mouse.mask;
  if (cond != 0) CallRoutine(cond);
}

void DeliverHeld() {
  while (!Mouse.held.empty() && DosInterruptsEnabled() && !Mouse.inRoutine) {
    const HardwareEvent e = Mouse.held.front();
    Mouse.held.pop_front();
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
      r.bx = DosWord(Mouse.buttons);
      r.cx = DosWord(Mouse.x);
      r.dx = DosWord(Mouse.y);
      break;
    case 0x04:
      Mouse.x = DosInt16(r.cx);
      Mouse.y = DosInt16(r.dx);
      ClampPosition();
      HostPointerSet(Fraction(Mouse.x, Mouse.minX, Mouse.maxX), Fraction(Mouse.y, Mouse.minY, Mouse.maxY));
      break;
    case 0x07:
      Mouse.minX = std::min(DosInt16(r.cx), DosInt16(r.dx));
      Mouse.maxX = std::max(DosInt16(r.cx), DosInt16(r.dx));
      ClampPosition();
      break;
    case 0x08:
      Mouse.minY = std::min(DosInt16(r.cx), DosInt16(r.dx));
      Mouse.maxY = std::max(DosInt16(r.cx), DosInt16(r.dx));
      ClampPosition();
      break;
    case 0x0c:
      Mouse.mask = r.cx;
      Mouse.routineSeg = s.es;
      Mouse.routineOff = r.dx;
      Mouse.routineSet = true;
      break;
    case 0x0f:
      Mouse.mickeyX = std::max(1, static_cast<int>(r.cx));
      Mouse.mickeyY = std::max(1, static_cast<int>(r.dx));
      break;
    default:
      break;
  }
}

}  // namespace

void MouseDrvInstall(bool present, bool iretWhenAbsent) {
  Mouse = Driver{};
  Mouse.present = present;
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
  if (!Mouse.present) return;
  HostNoteInput();
  const HardwareEvent e{fx, fy, buttons, absolute};
  if (Mouse.held.size() < HeldLimit) {
    Mouse.held.push_back(e);
  } else {
    Mouse.held.back() = e;  // the newest state wins over one more step
  }
  DeliverHeld();
}

MouseDrvStateView MouseDrvState() {
  return MouseDrvStateView{Mouse.x,    Mouse.y,       Mouse.buttons, Mouse.minX,
                           Mouse.maxX, Mouse.minY,    Mouse.maxY,    Mouse.mickeyX,
                           Mouse.mickeyY, Mouse.mask, static_cast<int>(Mouse.held.size())};
}

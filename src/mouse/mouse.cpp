// The mouse interface: detection of the driver on interrupt 33h, its set-up
// for the graphics mode, the event routine reached through a stub on a free
// vector 60h..66h, and the ring of events that routine fills.
#include "mouse/mouse.h"

#include <cstdlib>

#include "machine/base/check.h"
#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "shell/shell.h"

std::int16_t MouseRangeX = 0, MouseRangeY = 0;

namespace {

constexpr int MouseInterrupt = 0x33;
constexpr int FirstVector = 0x60;
constexpr int VectorCount = 7;  // 60h..66h
constexpr std::uint8_t BareIret = 0xCF;
constexpr std::uint16_t EventMask = 0x0B;  // moved, left pressed, right pressed
constexpr std::uint16_t DriverPresent = 0xFFFF;  // the reset's answer where a driver is installed

// The driver makes a far call; each stub turns it into the software interrupt
// of its vector: INT n, RETF.
const std::uint8_t MouseHandlerStub[VectorCount][3] = {
    {0xCD, 0x60, 0xCB}, {0xCD, 0x61, 0xCB}, {0xCD, 0x62, 0xCB}, {0xCD, 0x63, 0xCB},
    {0xCD, 0x64, 0xCB}, {0xCD, 0x65, 0xCB}, {0xCD, 0x66, 0xCB},
};

// One slot: position + 1, positive while the button of its axis (left for x,
// right for y) is down, negative while it is up.
struct MouseEvent {
  std::int16_t X, Y;
};

constexpr std::uint16_t QueueSize = 256;
MouseEvent MouseEventQueue[QueueSize];
// The event routine moves the head and sets the full and overflow flags; the
// reader moves the tail and clears the full flag. Two more empty the queue and
// clear both flags: MouseFlushEvents moves the head to the tail with
// interrupts disabled, and MouseInit starts both at 0 before the driver has the
// routine.
std::uint16_t QueueHead = 0, QueueTail = 0;
Bool16 QueueFull = 0, QueueOverflow = 0;

std::uint16_t MouseVector = 0;
std::uint16_t MouseInstalled = 0;
DosSRegs MouseSRegs;

std::uint16_t NextSlot(std::uint16_t i) { return static_cast<std::uint16_t>((i + 1) % QueueSize); }

bool QueueHasEvent() { return QueueFull != 0 || QueueHead != QueueTail; }

std::int16_t EncodeAxis(std::uint16_t position, bool down) {
  const int p = position > 32766 ? 32767 : position + 1;
  return static_cast<std::int16_t>(down ? p : -p);
}

// A vector whose routine is no more than a bare interrupt return leads nowhere.
bool DriverVectorSet() {
  const DosVector v = DosGetVect(MouseInterrupt);
  if (DosVectorIsNull(v)) return false;
  return v.entry == nullptr || v.entry[0] != BareIret;
}

std::uint16_t DriverReset() {
  DosRegs regs;
  regs.ax = 0;
  DosInt86x(MouseInterrupt, regs, MouseSRegs);
  return regs.ax;
}

void CallDriver(int function, int cx, int dx) {
  std::uint16_t bx = 0, c = DosWord(cx), d = DosWord(dx);
  MouseCall(function, &bx, &c, &d);
}

}  // namespace

void MouseEventHandler(DosRegs& regs, DosSRegs&) {
  MachineCheck(QueueHead < QueueSize && QueueTail < QueueSize);
  if (QueueFull != 0) {
    QueueOverflow = TrueInit;
    return;
  }
  MouseEvent& slot = MouseEventQueue[QueueHead];
  slot.X = EncodeAxis(regs.cx, (regs.bx & 1) != 0);
  slot.Y = EncodeAxis(regs.dx, (regs.bx & 2) != 0);
  QueueHead = NextSlot(QueueHead);
  if (QueueHead == QueueTail) QueueFull = TrueInit;
}

std::uint16_t MouseDetect() {
  if (!DriverVectorSet()) return 0;
  return DriverReset();
}

const char* MouseInit() {
  if (MouseInstalled != 0) return nullptr;
  DosSegRead(MouseSRegs);
  // The configuration can ask for the mouse where no driver answers; the
  // driver is then left alone and the caller told.
  if (!DriverVectorSet()) return "Mouse Install: No mouse driver present\n";

  int vector = -1;
  for (int i = 0; i < VectorCount && vector < 0; ++i)
    if (DosVectorIsNull(DosGetVect(FirstVector + i))) vector = FirstVector + i;
  if (vector < 0) return "Mouse Install: All interrupts in use (0x60..0x66)\n";

  MouseVector = DosWord(vector);
  QueueHead = QueueTail = 0;
  QueueOverflow = QueueFull = 0;

  if (DriverReset() != DriverPresent) return "Mouse Install: No mouse driver present\n";
  if (MouseRangeX == 0 || MouseRangeY == 0) {
    ExitWithMessage(1, "MouseInit: Mouse range was not initialized by graphic driver\n");
  }
  CallDriver(7, 0, MouseRangeX);
  CallDriver(8, 0, MouseRangeY);
  const int thousandsX = MouseRangeX / 1000 > 0 ? MouseRangeX / 1000 : 1;
  const int thousandsY = MouseRangeY / 1000 > 0 ? MouseRangeY / 1000 : 1;
  CallDriver(15, 16 / thousandsX, 8 / thousandsY);

  DosVector handler;
  handler.isr = MouseEventHandler;
  DosSetVect(vector, handler);

  const std::uint8_t* stub = MouseHandlerStub[vector - FirstVector];
  std::uint16_t segment = 0, offset = 0;
  DosFarAddress(stub, sizeof MouseHandlerStub[0], segment, offset);
  MouseSRegs.es = segment;
  CallDriver(12, EventMask, offset);

  MouseInstalled = 1;
  return nullptr;
}

void MouseClose() {
  if (MouseInstalled == 0) return;
  CallDriver(12, 0, 0);
  DosSetVect(MouseVector, DosVector{});
  MouseInstalled = 0;
}

std::uint16_t MouseEventPending() { return QueueHasEvent() ? 1 : 0; }

std::uint16_t MouseGetEvent(std::int16_t* x, std::int16_t* y, std::int16_t* buttons) {
  // Events arrive only while the machine is polled for input.
  while (!QueueHasEvent()) ConKeyWaiting();
  MachineCheck(QueueHead < QueueSize && QueueTail < QueueSize);
  const MouseEvent event = MouseEventQueue[QueueTail];
  *x = static_cast<std::int16_t>(std::abs(event.X) - 1);
  *y = static_cast<std::int16_t>(std::abs(event.Y) - 1);
  *buttons = static_cast<std::int16_t>((event.X > 0 ? 1 : 0) | (event.Y > 0 ? 2 : 0));
  DosDisable();
  if (QueueHead == QueueTail) QueueFull = 0;
  QueueTail = NextSlot(QueueTail);
  DosEnable();
  return DosWord(QueueOverflow);
}

void MouseFlushEvents() {
  DosDisable();
  QueueHead = QueueTail;
  QueueOverflow = 0;
  QueueFull = 0;
  DosEnable();
}

void MouseSetPosition(int x, int y) {
  if (MouseInstalled != 0) CallDriver(4, x, y);
}

std::uint16_t MouseCall(int function, std::uint16_t* bx, std::uint16_t* cx, std::uint16_t* dx) {
  DosRegs regs;
  regs.ax = DosWord(function);
  regs.bx = *bx;
  regs.cx = *cx;
  regs.dx = *dx;
  DosInt86x(MouseInterrupt, regs, MouseSRegs);
  *bx = regs.bx;
  *cx = regs.cx;
  *dx = regs.dx;
  return regs.dx;
}

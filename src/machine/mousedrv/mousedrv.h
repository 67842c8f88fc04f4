// The mouse driver of the emulated PC, answering on interrupt 33h.
//
// Functions (AX in): 0 reset and status (AX = FFFFh, BX = buttons when present),
// 3 position and buttons (BX buttons, CX x, DX y), 4 set position (CX x, DX y),
// 7 horizontal limits (CX min, DX max), 8 vertical limits (CX min, DX max),
// 12 (0Ch) event routine (CX condition mask, ES:DX far address of the routine),
// 15 (0Fh) mickey-to-pixel ratio (CX horizontal, DX vertical).
//
// The event routine of function 12 is a far routine in the program's memory; the
// driver reads its bytes through DosFarBytes and understands the one routine a
// program can hand it here: INT n (CDh n) followed by RETF (CBh). On an event it
// raises interrupt n with AX = condition bits, BX = buttons (bit 0 left, bit 1
// right), CX = x and DX = y in driver units, for the conditions of the event
// that are in the mask (AX holds only those; an event with none of them calls
// nothing). Any other bytes, or an address outside the memory the program named
// with DosFarAddress, and the routine is never entered.
//
// Events are the mouse's hardware interrupt: while interrupts are disabled
// (DosDisable), and while the program's routine runs, they are held, with the
// position and buttons the driver reports unchanged, and processed in order on
// DosEnable. They arrive only while the machine is polled (console calls, DosIdle).
//
// Reset (function 0) restores the limits 0..639 and 0..199, the ratio 8/16, the
// position to the middle, and removes the event routine. Function 4 clamps to
// the limits and tells the host where the position now lies (HostPointerSet);
// functions 7 and 8 take their two numbers in either order, signed.
//
// Offers: MouseDrvInstall, MouseDrvHardwareEvent, and for tests MouseDrvState.
#pragma once

#include <cstdint>

// Condition bits of function 12's mask and of AX at an event.
enum MouseDrvCondition : std::uint16_t {
  MouseDrvMoved = 0x01,
  MouseDrvLeftDown = 0x02,
  MouseDrvLeftUp = 0x04,
  MouseDrvRightDown = 0x08,
  MouseDrvRightUp = 0x10,
};

// Called by MachineStart: puts the driver on vector 33h, or leaves 33h null
// (or pointing at a bare IRET) when the machine has no driver.
void MouseDrvInstall(bool present, bool iretWhenAbsent);

// For hosts: the pointer is over the screen at (fx, fy), with these buttons down
// (bit 0 left, bit 1 right). fx is the pixel column divided by (width - 1), fy
// the row divided by (height - 1): 0 the first pixel, 1 the last; the driver
// spreads them over its limits (functions 7 and 8), rounding to the nearest
// unit, and clamps what lies outside 0..1. An event whose fraction is the one
// before (a press where the pointer stands) keeps the driver's position, which
// function 4 may have moved since; unless `absolute`: a device that points at a
// place of the screen (a finger, a pen) puts the position there every time.
void MouseDrvHardwareEvent(double fx, double fy, int buttons, bool absolute = false);

// What the driver holds, for tests.
struct MouseDrvStateView {
  int x, y, buttons;
  int minX, maxX, minY, maxY;
  int mickeyX, mickeyY;
  std::uint16_t mask;
  int heldEvents;  // events waiting for the interrupt flag
};
MouseDrvStateView MouseDrvState();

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
// right), CX = x and DX = y in driver units. While interrupts are disabled
// (DosDisable) events are held and delivered, in order, on DosEnable.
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

// For hosts: the pointer is at (fx, fy) as a fraction 0..1 of the screen's width
// and height, with these buttons down (bit 0 left, bit 1 right).
void MouseDrvHardwareEvent(double fx, double fy, int buttons);

// What the driver holds, for tests.
struct MouseDrvStateView {
  int x, y, buttons;
  int minX, maxX, minY, maxY;
  int mickeyX, mickeyY;
  std::uint16_t mask;
  int heldEvents;  // events waiting for the interrupt flag
};
MouseDrvStateView MouseDrvState();

// The mouse interface: the driver on interrupt 33h, its set-up for the graphics
// mode, and the queue of events its interrupt routine fills.
//
// Offers: MouseDetect, MouseInit, MouseClose, MouseEventPending, MouseGetEvent,
// MouseFlushEvents, MouseSetPosition, MouseCall, MouseEventHandler,
// MouseRangeX, MouseRangeY.
//
// Positions are in mouse units, 0 .. the range; buttons are bit 0 left, bit 1
// right.
#pragma once

#include <cstdint>

#include "machine/dos/dos.h"

extern std::int16_t MouseRangeX, MouseRangeY;

std::uint16_t MouseDetect();
// nullptr on success, else the message. Where no driver answers it calls none
// and says so.
const char* MouseInit();
void MouseClose();  // harmless when nothing is installed
std::uint16_t MouseEventPending();
// Waits for an event and takes it; the result is non-zero when events were
// lost since the last flush.
std::uint16_t MouseGetEvent(std::int16_t* x, std::int16_t* y, std::int16_t* buttons);
void MouseFlushEvents();
void MouseSetPosition(int x, int y);  // only while installed
// One call of interrupt 33h with AX = function; gives back BX, CX and DX as
// the driver left them, and returns DX.
std::uint16_t MouseCall(int function, std::uint16_t* bx, std::uint16_t* cx, std::uint16_t* dx);

// The event routine the driver reaches through the stub: BX buttons, CX x,
// DX y. It only appends to the queue.
void MouseEventHandler(DosRegs& regs, DosSRegs& sregs);

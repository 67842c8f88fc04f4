// The mouse interface: the driver on interrupt 33h, its set-up for the graphics
// mode, and the queue of events its interrupt routine fills.
//
// Offers: MouseDetect, MouseInit, MouseClose, MouseEventPending, MouseGetEvent,
// MouseFlushEvents, MouseSetPosition, MouseCall, MouseRangeX, MouseRangeY.
#pragma once

#include <cstdint>

extern std::int16_t MouseRangeX, MouseRangeY;

std::uint16_t MouseDetect();
const char* MouseInit();  // nullptr on success, else the message
void MouseClose();
std::uint16_t MouseEventPending();
std::uint16_t MouseGetEvent(std::int16_t* x, std::int16_t* y, std::int16_t* buttons);
void MouseFlushEvents();
void MouseSetPosition(int x, int y);
std::uint16_t MouseCall(int function, std::uint16_t* bx, std::uint16_t* cx, std::uint16_t* dx);

// The window host: the emulated PC shown in an SDL2 window with the title and
// icon its configuration gives.
//
// Until graphics opens
// (and after it closes) the console's keyboard is the terminal; while it is open,
// the window: its keys, its mouse, and its close button, which is a break
// (DosRequestBreak). F12 saves the picture as NAME-NNN.png in the current
// directory; Alt-Return switches to full screen and back; Shift-Insert and
// Ctrl-V type the clipboard's text; Ctrl-Insert puts the text the executable
// gave (SdlHostSetCopyText) on the clipboard. When the program sets the mouse driver's
// position, the system pointer is moved to that place of the picture. The speaker plays through SDL audio where there is a device.
//
// Offers: SdlHostStart, SdlHostSetCopyText, and for tests SdlWindow and SdlReadBack.
#pragma once

#include <string>
#include <vector>

#include "machine/host/host.h"
#include "machine/start/start.h"

struct SDL_Window;

// Builds the machine of the configuration on the window host (the terminal as
// the console until graphics opens). Call once, first thing in main.
void SdlHostStart(const MachineConfig& config);

// The text Ctrl-Insert copies from now on (nothing while it is empty).
void SdlHostSetCopyText(std::string text);

// The open window, or null.
SDL_Window* SdlWindow();
// Reads back what the window shows, row after row; false when no window is open
// or its pixels cannot be read.
bool SdlReadBack(std::vector<HostRgb>& pixels, int& width, int& height);

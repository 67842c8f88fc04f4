// The window host: the emulated PC shown in an SDL2 window titled "Lumaplot".
//
// Offers: SdlHostStart.
#pragma once

// Builds the machine on the window host (a VGA adapter, the mouse driver, the
// terminal as the console until graphics opens). Call once, first thing in main.
void SdlHostStart();

// The program's entry, as the machine starts it, and the main menu it loops on.
//
// Offers: LumaplotMain, LumaplotLeastStack, MainMenu, UpdateDerivativeCaptions, VersionBanner.
#pragma once

#include <cstddef>

#include "gui/menu.h"
#include "shell/shell.h"

extern const char* const VersionBanner;
extern MenuEntry MainMenu[10];

// Runs Lumaplot with its command line; ends the process through ExitProgram.
int LumaplotMain(int argc, char** argv);

// The stack the program needs at least, as a plain build takes it: the longest
// text the line editor takes, with its three derivatives, was measured to take
// up to 1.7 MB (a product of 512 factors; a sum takes less than 1 MB).
constexpr std::size_t LumaplotLeastStack = std::size_t{4} << 20;

// The captions of the derivative rows (entries 2 to 4) from ShowCurve flags 1 to 3.
void UpdateDerivativeCaptions(MenuEntry* menu, const Bool16* flags);

// The program's entry, as the machine starts it, and the main menu it loops on.
//
// Offers: LumaplotMain, MainMenu, UpdateDerivativeCaptions, VersionBanner.
#pragma once

#include "gui/menu.h"
#include "shell/shell.h"

extern const char* const VersionBanner;
extern MenuEntry MainMenu[10];

// Runs Lumaplot with its command line; ends the process through ExitProgram.
int LumaplotMain(int argc, char** argv);

// The captions of the derivative rows (entries 2 to 4) from ShowCurve flags 1 to 3.
void UpdateDerivativeCaptions(MenuEntry* menu, const Bool16* flags);

// The program's entry, as the machine starts it.
//
// Offers: LumaplotMain.
#pragma once

// Runs Lumaplot with its command line; ends the process through ExitProgram.
int LumaplotMain(int argc, char** argv);

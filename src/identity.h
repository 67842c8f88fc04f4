// Lumaplot's identity as the hosts show it, for the executables to give the
// machine: the window's title and icon, the names of saved pictures, the
// prefix of the hosts' own messages, the variable that turns on the frame log.
//
// Offers: LumaplotMachine, LumaplotIcon.
#pragma once

#include "machine/start/start.h"

// The default PC (VGA, a mouse driver, DOS 5) with Lumaplot's identity.
MachineConfig LumaplotMachine();

// A small plot with axes and a curve, 32 x 32 pixels in colour numbers of the
// 16-colour palette; its pixels live as long as the program.
HostScreen LumaplotIcon();

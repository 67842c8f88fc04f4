// The icon a host shows for the machine's window (and the desktop shows for
// the installed program): a small plot with axes and a curve, drawn in colour
// numbers of the 16-colour palette.
//
// Offers: HostIconSize, HostIcon.
#pragma once

#include "machine/host/host.h"

constexpr int HostIconSize = 32;

// The icon as a picture of HostIconSize x HostIconSize pixels with the
// 16-colour palette; its pixels live as long as the program.
HostScreen HostIcon();

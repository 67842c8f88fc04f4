// Writing the adapter's picture as a PNG file (8-bit palette, through libpng).
//
// Offers: PngWrite.
#pragma once

#include <string>

#include "machine/host/host.h"

// Colour numbers go through the screen's palette (a number past its end, or no
// palette at all, writes as a grey of that number). False when the file cannot
// be written.
bool PngWrite(const HostScreen& screen, const std::string& path);

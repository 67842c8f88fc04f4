// Writing the adapter's picture as a PNG file (8-bit palette, through libpng).
//
// A picture never leaves a half-written file in the place of another: a file
// named by the path is written beside it under a temporary name and renamed into
// place once complete, and a failure removes only that temporary file.
//
// Offers: PngEncode, PngWrite, PngWriteBytes, PngWriteStream, PngWriteNumbered.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "machine/host/host.h"

// The picture as the bytes of a PNG file; false for a picture without pixels.
// Colour numbers go through the screen's palette (a number past its end, or no
// palette at all, writes as a grey of that number).
bool PngEncode(const HostScreen& screen, std::vector<std::uint8_t>& png);

// Writes the picture to path; false when it is not written whole. A symbolic
// link is followed: the file it names is written, the link stays. A path that
// names something other than a regular file (a device, a FIFO, a directory) is
// written directly and never removed; a regular file, or a new one, is replaced
// only by a complete picture, keeping the old file's permissions.
bool PngWrite(const HostScreen& screen, const std::string& path);

// Writes any file's bytes (the icon tool's .ico) to path by the same rules.
bool PngWriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Writes the picture to an open stream (standard output) and flushes it; false
// when any of it is lost. The stream stays open.
bool PngWriteStream(const HostScreen& screen, std::FILE* stream);

// Writes the picture under the first free name prefix + NNN + suffix (three
// digits or more, 1 to `most`), created exclusively so that no existing file, link
// or name taken meanwhile is overwritten. The name written, or empty.
std::string PngWriteNumbered(const HostScreen& screen, const std::string& prefix, const std::string& suffix, int most);

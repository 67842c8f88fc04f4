// Lumaplot as the hosts show it. The icon is written out as a picture, one
// character per pixel: "." is colour 0, a hex digit the colour number (3 cyan
// frame, 9 light blue axes with their scale lines, d light magenta curve),
// turned into colour numbers once.
#include "identity.h"

#include <array>
#include <cstdint>

#include "machine/bgi/graphics.h"

namespace {

// Turns the drawn rows into colour numbers at compile time and wraps them, with the graphics
// library's 16-colour palette, in the screen description LumaplotIcon returns. LumaplotMachine
// puts that icon and the program's names into a default configuration. Both functions only read
// constants, so they can be called in any order.
constexpr int IconSize = 32;

// Keep 32 rows of 32 characters: IconPixels reads exactly that many, so anything beyond the 32nd
// character of a row is silently dropped.
constexpr const char* IconPicture[IconSize] = {
    "33333333333333333333333333333333",
    "3..............................3",
    "3..............................3",
    "3.....9........................3",
    "3....99.....d..................3",
    "3.....9...dddd.................3",
    "3.....9..dddddd................3",
    "3.....9..dd..dd................3",
    "3....99.ddd...dd...............3",
    "3.....9.dd....dd...............3",
    "3.....9.d......d...............3",
    "3.....9dd......dd..............3",
    "3....99dd......dd..............3",
    "3.....9d........d..............3",
    "3.....dd........dd.............3",
    "3.....dd........dd.............3",
    "3..999d9999999999d9999999999d..3",
    "3.....9...9...9..dd...9...9dd..3",
    "3.....9..........dd........dd..3",
    "3.....9...........d........d...3",
    "3....99...........dd......dd...3",
    "3.....9...........dd......dd...3",
    "3.....9............d......d....3",
    "3.....9............dd....dd....3",
    "3....99............dd....dd....3",
    "3.....9.............dd..dd.....3",
    "3.....9.............dddddd.....3",
    "3.....9..............dddd......3",
    "3....99...............d........3",
    "3..............................3",
    "3..............................3",
    "33333333333333333333333333333333",
};

// Only lower-case hex counts: 'd' gives 100 - 97 + 10 = 13, while 'D' or a mistyped character
// silently becomes colour 0.
constexpr int IconColor(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

constexpr std::array<std::uint8_t, IconSize * IconSize> IconPixels() {
  std::array<std::uint8_t, IconSize * IconSize> pixels{};
  // Row by row from the top left: the 9 at x 6, y 3 lands at index 3 * 32 + 6 = 102.
  for (int y = 0; y < IconSize; ++y)
    for (int x = 0; x < IconSize; ++x)
      pixels[static_cast<std::size_t>(y * IconSize + x)] = static_cast<std::uint8_t>(IconColor(IconPicture[y][x]));
  return pixels;
}

// Static storage keeps the pointer LumaplotIcon hands out valid after it returns.
constexpr auto Pixels = IconPixels();

}  // namespace

HostScreen LumaplotIcon() {
  constexpr int colors = 16;
  return HostScreen{IconSize, IconSize, Pixels.data(), BgiPaletteFor(colors), colors};
}

MachineConfig LumaplotMachine() {
  MachineConfig config;
  config.title = "Lumaplot";
  config.messagePrefix = "Lumaplot: ";
  config.pictureName = "lumaplot";
  config.frameLogVariable = "LUMAPLOT_FRAME_LOG";
  config.icon = LumaplotIcon();
  return config;
}

// lumaplot-icon: writes the program's icon as a PNG, each pixel enlarged to a
// square block (the build makes the desktop's icon sizes with it).
//
//   lumaplot-icon FILE SCALE
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "identity.h"
#include "machine/host/png.h"

int main(int argc, char** argv) {
  constexpr long MostScale = 16;
  char* end = nullptr;
  const long scale = argc == 3 ? std::strtol(argv[2], &end, 10) : 0;
  if (argc != 3 || end == argv[2] || *end != '\0' || scale < 1 || scale > MostScale) {
    std::fprintf(stderr, "Usage: lumaplot-icon FILE SCALE   (SCALE 1..%ld)\n", MostScale);
    return 2;
  }
  const HostScreen icon = LumaplotIcon();
  const int side = icon.width * static_cast<int>(scale);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)] =
          icon.pixels[(y / scale) * icon.width + x / scale];
  const HostScreen big{side, side, pixels.data(), icon.palette, icon.colors};
  if (!PngWrite(big, argv[1])) {
    std::fprintf(stderr, "lumaplot-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

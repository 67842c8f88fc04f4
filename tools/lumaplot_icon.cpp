// lumaplot-icon: writes the program's icon as a PNG, each pixel enlarged to a
// square block (the build makes the desktop's icon sizes with it), or as a
// Windows icon file holding it at 32, 64, 128 and 256 pixels.
//
//   lumaplot-icon FILE SCALE
//   lumaplot-icon FILE ico
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "identity.h"
#include "machine/host/png.h"

namespace {

constexpr long MostScale = 16;

// The icon's colour numbers, each pixel a square of scale x scale.
std::vector<std::uint8_t> Enlarged(const HostScreen& icon, int scale) {
  const int side = icon.width * scale;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)] =
          icon.pixels[(y / scale) * icon.width + x / scale];
  return pixels;
}

void PutLittle(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One image of an icon file: a 32-bit bitmap, rows from the bottom up, then its
// mask of one bit a pixel (all clear: the icon is opaque), rows padded to 4 bytes.
std::vector<std::uint8_t> IcoImage(const HostScreen& icon, int scale) {
  const int side = icon.width * scale;
  const std::vector<std::uint8_t> pixels = Enlarged(icon, scale);
  std::vector<std::uint8_t> out;
  PutLittle(out, 40, 4);  // BITMAPINFOHEADER
  PutLittle(out, static_cast<std::uint32_t>(side), 4);
  PutLittle(out, static_cast<std::uint32_t>(2 * side), 4);  // the colours and the mask
  PutLittle(out, 1, 2);
  PutLittle(out, 32, 2);
  for (int i = 0; i < 6; ++i) PutLittle(out, 0, 4);
  for (int y = side - 1; y >= 0; --y) {
    for (int x = 0; x < side; ++x) {
      const HostRgb c = HostColour(icon, pixels[static_cast<std::size_t>(y * side + x)]);
      out.insert(out.end(), {c.b, c.g, c.r, 0xff});
    }
  }
  const std::size_t maskRow = static_cast<std::size_t>((side + 31) / 32 * 4);
  out.insert(out.end(), maskRow * static_cast<std::size_t>(side), 0);
  return out;
}

bool WriteIco(const HostScreen& icon, const char* path) {
  constexpr int Scales[] = {1, 2, 4, 8};
  constexpr std::uint32_t Count = std::size(Scales);
  std::vector<std::vector<std::uint8_t>> images;
  for (int scale : Scales) images.push_back(IcoImage(icon, scale));
  std::vector<std::uint8_t> file;
  PutLittle(file, 0, 2);  // ICONDIR: reserved, type 1 (icon), count
  PutLittle(file, 1, 2);
  PutLittle(file, Count, 2);
  std::uint32_t offset = 6 + 16 * Count;
  for (std::uint32_t i = 0; i < Count; ++i) {
    const int side = icon.width * Scales[i];
    file.push_back(static_cast<std::uint8_t>(side & 0xff));  // 256 is written as 0
    file.push_back(static_cast<std::uint8_t>(side & 0xff));
    PutLittle(file, 0, 2);   // no palette, reserved
    PutLittle(file, 1, 2);   // planes
    PutLittle(file, 32, 2);  // bits a pixel
    PutLittle(file, static_cast<std::uint32_t>(images[i].size()), 4);
    PutLittle(file, offset, 4);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  return PngWriteBytes(path, file);
}

}  // namespace

int main(int argc, char** argv) {
  const HostScreen icon = LumaplotIcon();
  if (argc == 3 && std::strcmp(argv[2], "ico") == 0) {
    if (WriteIco(icon, argv[1])) return 0;
    std::fprintf(stderr, "lumaplot-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  char* end = nullptr;
  const long scale = argc == 3 ? std::strtol(argv[2], &end, 10) : 0;
  if (argc != 3 || end == argv[2] || *end != '\0' || scale < 1 || scale > MostScale) {
    std::fprintf(stderr, "Usage: lumaplot-icon FILE SCALE   (SCALE 1..%ld)\n       lumaplot-icon FILE ico\n",
                 MostScale);
    return 2;
  }
  const std::vector<std::uint8_t> pixels = Enlarged(icon, static_cast<int>(scale));
  const int side = icon.width * static_cast<int>(scale);
  const HostScreen big{side, side, pixels.data(), icon.palette, icon.colors};
  if (!PngWrite(big, argv[1])) {
    std::fprintf(stderr, "lumaplot-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

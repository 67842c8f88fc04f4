// PNG output through libpng: the colour numbers as they are, with the palette.
#include "machine/host/png.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// libpng reports errors by longjmp; nothing with a destructor lives in this frame.
bool Encode(std::FILE* file, int width, int height, const png_color* palette, int colors, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, colors);
  // Palette pictures of few colours in long runs: no filter, the fastest
  // compression; the size stays within a few kilobytes.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool PngWrite(const HostScreen& screen, const std::string& path) {
  if (screen.width <= 0 || screen.height <= 0 || screen.pixels == nullptr) return false;
  const auto w = static_cast<std::size_t>(screen.width), h = static_cast<std::size_t>(screen.height);
  // The palette reaches the highest colour number in the picture.
  const std::uint8_t highest = *std::max_element(screen.pixels, screen.pixels + w * h);
  std::vector<png_color> palette(std::size_t{highest} + 1);
  for (std::size_t n = 0; n < palette.size(); ++n) {
    const HostRgb c = HostColour(screen, static_cast<std::uint8_t>(n));
    palette[n] = png_color{c.r, c.g, c.b};
  }
  // libpng copies each row before filtering it, so the picture's rows go in as they are.
  std::vector<png_bytep> rows(h);
  for (std::size_t y = 0; y < h; ++y) rows[y] = const_cast<png_bytep>(screen.pixels + y * w);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool encoded = Encode(file, screen.width, screen.height, palette.data(), static_cast<int>(palette.size()),
                              rows.data());
  const bool closed = std::fclose(file) == 0;
  if (!(encoded && closed)) std::remove(path.c_str());
  return encoded && closed;
}

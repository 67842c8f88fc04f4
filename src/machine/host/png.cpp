// PNG output through libpng.
#include "machine/host/png.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

HostRgb ColourOf(const HostScreen& s, std::uint8_t n) {
  if (s.palette != nullptr && n < s.colors) return s.palette[n];
  const int grey = s.colors > 1 ? std::min(255, n * 255 / (s.colors - 1)) : (n != 0 ? 255 : 0);
  const auto g = static_cast<std::uint8_t>(grey);
  return HostRgb{g, g, g};
}

// libpng reports errors by longjmp; nothing with a destructor lives in this frame.
bool Encode(std::FILE* file, int width, int height, png_bytep* rows) {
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
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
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
  std::vector<png_byte> rgb(w * h * 3);
  for (std::size_t i = 0; i < w * h; ++i) {
    const HostRgb c = ColourOf(screen, screen.pixels[i]);
    rgb[i * 3] = c.r;
    rgb[i * 3 + 1] = c.g;
    rgb[i * 3 + 2] = c.b;
  }
  std::vector<png_bytep> rows(h);
  for (std::size_t y = 0; y < h; ++y) rows[y] = rgb.data() + y * w * 3;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool encoded = Encode(file, screen.width, screen.height, rows.data());
  const bool closed = std::fclose(file) == 0;
  if (!(encoded && closed)) std::remove(path.c_str());
  return encoded && closed;
}

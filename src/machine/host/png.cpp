// PNG output through libpng: the colour numbers as they are, with the palette,
// encoded in memory and then written to its file as a whole.
#include "machine/host/png.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// libpng reports errors by longjmp; nothing with a destructor lives in this frame.
bool Encode(std::vector<std::uint8_t>* out, int width, int height, const png_color* palette, int colors,
            png_bytep* rows) {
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
  png_set_write_fn(png, out, AppendBytes, NoFlush);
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

// Writes all the bytes and closes the file; false when any of it failed.
bool WriteAndClose(std::FILE* file, const std::vector<std::uint8_t>& bytes) {
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

// The path a chain of symbolic links ends at (the path itself when it is no
// link); false for a loop or a link that cannot be read.
bool FollowLinks(fs::path& path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return true;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) return false;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return false;
}

// Creates a file of a fresh name beside target, exclusively; null when none can be made.
std::FILE* CreateTemporary(const fs::path& target, fs::path& name) {
  std::random_device seed;
  std::minstd_rand next(seed());
  for (int tries = 0; tries < 100; ++tries) {
    name = target;
    // A name of at most 255 bytes, however long the target's is.
    const std::string base = target.filename().string().substr(0, 200);
    name.replace_filename("." + base + "." + std::to_string(next() % 1000000) + ".tmp");
    if (std::FILE* file = std::fopen(name.string().c_str(), "wbx")) return file;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// The bytes written whole under a temporary name beside target, then renamed
// over it; a failure removes the temporary file and leaves target as it was.
bool ReplaceFile(const fs::path& target, const std::vector<std::uint8_t>& bytes) {
  fs::path temporary;
  std::FILE* file = CreateTemporary(target, temporary);
  if (file == nullptr) return false;
  bool ok = WriteAndClose(file, bytes);
  std::error_code ec;
  const fs::file_status old = fs::status(target, ec);
  if (ok && fs::is_regular_file(old)) fs::permissions(temporary, old.permissions(), ec);
  if (ok) {
    fs::rename(temporary, target, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(temporary, ec);
  return ok;
}

// Writes the bytes to path, by the rules of PngWrite.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  fs::path target = path;
  if (path.empty() || !FollowLinks(target)) return false;
  std::error_code ec;
  const fs::file_status st = fs::status(target, ec);
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    std::FILE* file = std::fopen(target.string().c_str(), "wb");
    return file != nullptr && WriteAndClose(file, bytes);
  }
  return ReplaceFile(target, bytes);
}

// Claims path by creating it exclusively, then fills it as ReplaceFile does; a
// failure removes the claim. `taken`: the name already named something.
bool WriteNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes, bool& taken) {
  std::FILE* claim = std::fopen(path.c_str(), "wbx");
  taken = claim == nullptr && errno == EEXIST;
  if (claim == nullptr) return false;
  const bool claimed = std::fclose(claim) == 0;
  if (claimed && ReplaceFile(path, bytes)) return true;
  std::error_code ec;
  fs::remove(path, ec);
  return false;
}

}  // namespace

bool PngEncode(const HostScreen& screen, std::vector<std::uint8_t>& png) {
  png.clear();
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
  if (Encode(&png, screen.width, screen.height, palette.data(), static_cast<int>(palette.size()), rows.data()))
    return true;
  png.clear();
  return false;
}

bool PngWrite(const HostScreen& screen, const std::string& path) {
  std::vector<std::uint8_t> png;
  return PngEncode(screen, png) && WriteFile(path, png);
}

bool PngWriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) { return WriteFile(path, bytes); }

bool PngWriteStream(const HostScreen& screen, std::FILE* stream) {
  std::vector<std::uint8_t> png;
  if (!PngEncode(screen, png)) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), stream) == png.size();
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

std::string PngWriteNumbered(const HostScreen& screen, const std::string& prefix, const std::string& suffix,
                             int most) {
  std::vector<std::uint8_t> png;
  if (!PngEncode(screen, png)) return {};
  for (int n = 1; n <= most; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", n);
    const std::string name = prefix + number + suffix;
    bool taken = false;
    if (WriteNewFile(name, png, taken)) return name;
    if (!taken) return {};
  }
  return {};
}

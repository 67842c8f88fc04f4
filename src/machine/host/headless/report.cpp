// The report's byte form: a text header line per section, raw bytes where a
// section has them.
//   HEADLESS-REPORT 1
//   cwd <length>\n<bytes>\n
//   tones <count>\n  then per tone: <hz> <start ms> <duration ms>\n
//   screen <open 0|1> <width> <height> <colours>\n<colours × 3 bytes rgb><width × height bytes>\n
#include "machine/host/headless/report.h"

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// Turns a run's report into one byte string and back. The writer builds the whole string in memory
// before WriteAll sends it; the parser moves a Reader through the same sections in the same order.
// Lengths and counts precede the raw bytes, so a directory name or pixel data may itself contain
// newlines. A change to one side's layout needs the same change in the other.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // At most 1 GB at a time: Windows' write takes an unsigned int.
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(size, std::size_t{1} << 30));
    const auto n = ::write(fd, data, chunk);
    if (n < 0) {
      // An interrupted write took nothing, so the same chunk is tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the chunk; the loop goes on from the first byte not taken.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A cursor over the report's bytes.
struct Reader {
  // A reference, not a copy: the string must outlive the Reader.
  const std::string& s;
  std::size_t at = 0;

  bool Line(std::string& out) {
    const std::size_t nl = s.find('\n', at);
    if (nl == std::string::npos) return false;
    out = s.substr(at, nl - at);
    at = nl + 1;
    return true;
  }
  bool Bytes(std::size_t n, std::string& out) {
    // Compared with what is left, because at + n could wrap for a huge n; at never passes the
    // size, so the subtraction cannot.
    if (n > s.size() - at) return false;
    out = s.substr(at, n);
    at += n;
    return true;
  }
};

}  // namespace

bool HeadlessReportWrite(int fd, const HeadlessReport& r) {
  std::string out = "HEADLESS-REPORT 1\n";
  out += "cwd " + std::to_string(r.cwd.size()) + "\n" + r.cwd + "\n";
  out += "tones " + std::to_string(r.tones.size()) + "\n";
  for (const HeadlessTone& t : r.tones) {
    out += std::to_string(t.hz) + " " + std::to_string(t.startMs) + " " + std::to_string(t.durationMs) + "\n";
  }
  out += "screen " + std::to_string(r.graphicsOpen ? 1 : 0) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height) + " " + std::to_string(r.palette.size()) + "\n";
  for (const HostRgb& c : r.palette) {
    out += static_cast<char>(c.r);
    out += static_cast<char>(c.g);
    out += static_cast<char>(c.b);
  }
  // The parser expects width × height bytes here, so pixels must hold exactly that many.
  out.append(reinterpret_cast<const char*>(r.pixels.data()), r.pixels.size());
  out += "\n";
  return WriteAll(fd, out.data(), out.size());
}

// Fields are filled as they are read, so after a false return r may be partly overwritten.
bool HeadlessReportParse(const std::string& bytes, HeadlessReport& r) {
  Reader in{bytes};
  std::string line, raw;
  if (!in.Line(line) || line != "HEADLESS-REPORT 1") return false;
  std::size_t n = 0;
  if (!in.Line(line) || std::sscanf(line.c_str(), "cwd %zu", &n) != 1) return false;
  // The empty line proves that the length ended just where the writer put its newline.
  if (!in.Bytes(n, r.cwd) || !in.Line(line) || !line.empty()) return false;
  if (!in.Line(line) || std::sscanf(line.c_str(), "tones %zu", &n) != 1) return false;
  r.tones.clear();
  // Nothing is reserved from n, so an overlarge count fails at the first missing or malformed
  // line.
  for (std::size_t i = 0; i < n; ++i) {
    HeadlessTone t{};
    if (!in.Line(line) ||
        std::sscanf(line.c_str(), "%d %" SCNu64 " %" SCNu64, &t.hz, &t.startMs, &t.durationMs) != 3) {
      return false;
    }
    r.tones.push_back(t);
  }
  int open = 0, colors = 0;
  if (!in.Line(line) || std::sscanf(line.c_str(), "screen %d %d %d %d", &open, &r.width, &r.height, &colors) != 4) {
    return false;
  }
  // Checked before the casts to size_t, where a negative number would become huge; the limits keep
  // the picture to 8192 × 8192 = 67108864 bytes.
  if (r.width < 0 || r.height < 0 || colors < 0 || colors > 256 || r.width > 8192 || r.height > 8192) return false;
  r.graphicsOpen = open != 0;
  if (!in.Bytes(static_cast<std::size_t>(colors) * 3, raw)) return false;
  r.palette.clear();
  for (int i = 0; i < colors; ++i) {
    const auto at = static_cast<std::size_t>(i) * 3;
    // char may be signed: a stored 200 can read as -56, and the cast restores it.
    r.palette.push_back(HostRgb{static_cast<std::uint8_t>(raw[at]), static_cast<std::uint8_t>(raw[at + 1]),
                                static_cast<std::uint8_t>(raw[at + 2])});
  }
  if (!in.Bytes(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height), raw)) return false;
  r.pixels.assign(raw.begin(), raw.end());
  return in.Line(line) && line.empty();
}

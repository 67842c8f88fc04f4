// The host front: the installed back end and the poll that moves input from the
// back end into the machine.
#include "machine/host/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "machine/base/check.h"

namespace {
const HostBackend* Backend = nullptr;
bool (*KeyWaiting)() = nullptr;
const HostScreen* Screen = nullptr;
HostRows Written;  // since the last present
std::uint64_t InputCount = 0;  // every key or mouse event a host delivered
// The last poll delivered input: the program is still answering it.
bool Answering = false;
}  // namespace

void HostInstall(const HostBackend& backend, bool (*keyWaiting)()) {
  Backend = &backend;
  KeyWaiting = keyWaiting;
  Answering = false;
}

const HostBackend& Host() {
  if (Backend == nullptr) {
    std::fputs("machine: no host installed\n", stderr);
    std::abort();
  }
  return *Backend;
}

void HostNoteInput() { ++InputCount; }

// A poll waits (presents the picture, then pumps as idle, where a host may sleep
// or feed its script) only when nothing arrived in it nor in the poll before:
// a program polls once more between taking an event and drawing its answer (the
// menu checks the keyboard after taking a mouse movement), and that poll must
// neither show the picture without the answer nor sleep before drawing it.
void HostPoll() {
  const std::uint64_t before = InputCount;
  Host().pump(false);
  if (!Answering && InputCount == before && !KeyWaiting()) {
    if (Written.end > Written.first && Screen != nullptr) {
      const HostRows rows = std::exchange(Written, HostRows{});
      Host().present(*Screen, rows);
    }
    Host().pump(true);
  }
  Answering = InputCount != before;
}

void HostSetScreen(const HostScreen* screen) {
  Screen = screen;
  Written = screen != nullptr ? HostRows{0, screen->height} : HostRows{};
}

const HostScreen* HostCurrentScreen() { return Screen; }

void HostMarkWritten(int first, int end) {
  if (end <= first) return;
  Written = Written.end > Written.first ? HostRows{std::min(Written.first, first), std::max(Written.end, end)}
                                        : HostRows{first, end};
}

HostRgb HostColour(const HostScreen& s, std::uint8_t n) {
  if (s.palette != nullptr && n < s.colors) return s.palette[n];
  const int grey = s.colors > 1 ? std::min(255, n * 255 / (s.colors - 1)) : (n != 0 ? 255 : 0);
  const auto g = static_cast<std::uint8_t>(grey);
  return HostRgb{g, g, g};
}

bool HostSameFrame(const HostKeptPicture& kept, const HostScreen& s) {
  if (s.width != kept.width || s.height != kept.height) return false;
  const int colors = s.palette != nullptr ? std::max(s.colors, 0) : 0;
  return static_cast<std::size_t>(colors) == kept.palette.size() &&
         std::equal(kept.palette.begin(), kept.palette.end(), s.palette);
}

void HostKeepPicture(HostKeptPicture& kept, const HostScreen& s) {
  if (s.width <= 0 || s.height <= 0 || s.pixels == nullptr) return;
  kept.width = s.width;
  kept.height = s.height;
  kept.pixels.assign(s.pixels, s.pixels + static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height));
  kept.palette.assign(s.palette, s.palette + (s.palette != nullptr ? std::max(s.colors, 0) : 0));
}

bool HostKeepChangedRows(HostKeptPicture& kept, const HostScreen& s, HostRows rows, int& first, int& end) {
  // The rows are compared in place: the kept picture is of the same frame.
  MachineCheck(HostSameFrame(kept, s) &&
               kept.pixels.size() == static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height));
  const auto row = static_cast<std::size_t>(s.width);
  // By blocks of 64 pixels, each a fixed run of word compares with no branch
  // inside: some C libraries' memcmp (the web page's) goes byte by byte.
  auto same = [&](int y) {
    const std::uint8_t* a = s.pixels + static_cast<std::size_t>(y) * row;
    const std::uint8_t* b = kept.pixels.data() + static_cast<std::size_t>(y) * row;
    constexpr std::size_t Block = 64;
    std::size_t x = 0;
    for (; x + Block <= row; x += Block) {
      std::uint64_t differ = 0;
      for (std::size_t k = 0; k < Block; k += 8) {
        std::uint64_t wa = 0, wb = 0;
        std::memcpy(&wa, a + x + k, 8);
        std::memcpy(&wb, b + x + k, 8);
        differ |= wa ^ wb;
      }
      if (differ != 0) return false;
    }
    return std::memcmp(a + x, b + x, row - x) == 0;
  };
  first = std::max(rows.first, 0);
  end = std::min(rows.end, s.height);
  while (first < end && same(first)) ++first;
  while (end > first && same(end - 1)) --end;
  if (first >= end) return false;
  const std::size_t from = static_cast<std::size_t>(first) * row;
  std::memcpy(kept.pixels.data() + from, s.pixels + from, static_cast<std::size_t>(end - first) * row);
  return true;
}

void HostPointerSet(double fx, double fy) {
  if (Backend != nullptr && Backend->pointerSet != nullptr) Backend->pointerSet(fx, fy);
}

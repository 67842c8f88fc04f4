// The decoding of terminal key sequences into PC keys (the terminal itself is
// terminal_posix.cpp, the Windows console terminal_windows.cpp).
#include "machine/host/sdl/terminal.h"

#include "machine/console/console.h"
#include "machine/base/ascii.h"

// ---- decoding

namespace {

constexpr unsigned char Esc = 27;
// An unfinished sequence this long is no key of ours; it is dropped, not waited for.
constexpr std::size_t LongestSequence = 16;

// The scan code of a finished sequence: `final` its last byte, `param` the first
// number in it (0 when none). 0 for a sequence that is no PC key.
std::uint8_t SequenceScan(unsigned char final, int param) {
  switch (final) {
    case 'A': return ScanUp;
    case 'B': return ScanDown;
    case 'C': return ScanRight;
    case 'D': return ScanLeft;
    case 'H': return ScanHome;
    case 'F': return ScanEnd;
    case 'P': return HostFunctionScan(1);
    case 'Q': return HostFunctionScan(2);
    case 'R': return HostFunctionScan(3);
    case 'S': return HostFunctionScan(4);
    case '~': break;
    default: return 0;
  }
  switch (param) {
    case 1: case 7: return ScanHome;
    case 2: return ScanIns;
    case 3: return ScanDel;
    case 4: case 8: return ScanEnd;
    case 5: return ScanPgUp;
    case 6: return ScanPgDn;
    default: break;
  }
  if (param >= 11 && param <= 15) return HostFunctionScan(param - 10);  // F1..F5
  if (param >= 17 && param <= 21) return HostFunctionScan(param - 11);  // F6..F10
  return 0;
}

void PushExtended(std::vector<HostPcKey>& keys, std::uint8_t scan) {
  if (scan != 0) keys.push_back(HostPcKey{0, scan});
}

// The length of the escape sequence at bytes[0] (an Esc), with its key added;
// 0 when the bytes end inside it.
std::size_t DecodeEscape(const unsigned char* bytes, std::size_t count, std::vector<HostPcKey>& keys) {
  if (count < 2) return 0;
  const unsigned char second = bytes[1];
  if (second == '[' && count >= 3 && bytes[2] == '[') {
    // The Linux console's F1..F5: Esc [ [ A..E.
    if (count < 4) return 0;
    if (bytes[3] >= 'A' && bytes[3] <= 'E') PushExtended(keys, HostFunctionScan(bytes[3] - 'A' + 1));
    return 4;
  }
  if (second == '[') {
    int param = 0;
    bool first = true;
    for (std::size_t i = 2; i < count; ++i) {
      const unsigned char c = bytes[i];
      if (c >= 0x40 && c <= 0x7e) {
        PushExtended(keys, SequenceScan(c, param));
        return i + 1;
      }
      if (c < 0x20 || c > 0x7e) return i;  // broken off: the sequence is dropped, the byte is read
      if (c == ';') first = false;
      if (first && c >= '0' && c <= '9' && param < 1000) param = param * 10 + (c - '0');
    }
    return count >= LongestSequence ? count : 0;  // a sequence this long is none of ours
  }
  if (second == 'O') {
    if (count < 3) return 0;
    PushExtended(keys, SequenceScan(bytes[2], 0));
    return 3;
  }
  if (AsciiIsLetter(second)) {
    keys.push_back(HostPcKey{0, HostLetterScan(static_cast<char>(second))});
    return 2;
  }
  if (second == Esc || second < 0x20) {
    keys.push_back(HostCharKey(Esc));
    return 1;
  }
  return 2;  // Alt with some other key: nothing on a PC keyboard we read
}

}  // namespace

std::size_t TermDecode(const unsigned char* bytes, std::size_t count, bool final, std::vector<HostPcKey>& keys) {
  std::size_t i = 0;
  while (i < count) {
    const unsigned char c = bytes[i];
    if (c == Esc) {
      const std::size_t used = DecodeEscape(bytes + i, count - i, keys);
      if (used > 0) {
        i += used;
        continue;
      }
      if (!final) return i;
      keys.push_back(HostCharKey(Esc));  // a lone Esc, or the start of a sequence that never finished
      ++i;
      continue;
    }
    if (c == 127) {
      keys.push_back(HostCharKey(8));
    } else if (c != 0 && c < 128) {
      keys.push_back(HostCharKey(c));
    }
    ++i;
  }
  return i;
}

// The PC's keys, the keys of a typed text and the pointer's fraction, for every host.
#include "machine/host/keys.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "machine/base/ascii.h"

namespace {
// The letter rows of the PC keyboard and the scan code of each row's first key.
constexpr const char* LetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr std::uint8_t RowFirsts[] = {16, 30, 44};
}  // namespace

std::uint8_t HostLetterScan(char letter) {
  const char upper = AsciiUpper(letter);
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; LetterRows[r][i] != '\0'; ++i) {
      if (LetterRows[r][i] == upper) return static_cast<std::uint8_t>(RowFirsts[r] + i);
    }
  }
  return 0;
}

char HostScanLetter(std::uint8_t scan) {
  for (int r = 0; r < 3; ++r) {
    const std::string_view row = LetterRows[r];
    if (scan >= RowFirsts[r] && scan - RowFirsts[r] < static_cast<int>(row.size())) return row[scan - RowFirsts[r]];
  }
  return 0;
}

std::uint8_t HostFunctionScan(int n) { return n >= 1 && n <= 10 ? static_cast<std::uint8_t>(ScanF1 + n - 1) : 0; }

HostPcKey HostCharKey(std::uint8_t c) {
  switch (c) {
    case 13: return HostPcKey{c, ScanReturn};
    case 27: return HostPcKey{c, ScanEsc};
    case 9: return HostPcKey{c, ScanTab};
    case 8: return HostPcKey{c, ScanBackspace};
    case ' ': return HostPcKey{c, ScanSpace};
    default: return HostPcKey{c, HostLetterScan(static_cast<char>(c))};
  }
}

bool HostCharacterKey(char32_t c, HostPcKey& key) {
  const char typed = AsciiTyped(c);
  if (typed != 0) key = HostCharKey(static_cast<std::uint8_t>(typed));
  return typed != 0;
}

void HostTypedKeys(const char* text, std::size_t most, std::vector<HostPcKey>& out) {
  if (out.size() >= most) return;
  for (const char c : AsciiTypedText(text, most - out.size())) out.push_back(HostCharKey(static_cast<std::uint8_t>(c)));
}

namespace {

// Alt as the PC knows it; AltGr (or Ctrl with Alt, as some systems report it)
// is for typing characters and is left to the text input.
bool AltHeld(const HostKeyPress& k) { return k.alt && !k.ctrl && !k.altGr; }

std::uint8_t ExtendedScan(const HostKeyPress& k) {
  switch (k.key) {
    case HostKey::Home: return ScanHome;
    case HostKey::Up: return ScanUp;
    case HostKey::PageUp: return ScanPgUp;
    case HostKey::Left: return ScanLeft;
    case HostKey::Right: return ScanRight;
    case HostKey::End: return ScanEnd;
    case HostKey::Down: return ScanDown;
    case HostKey::PageDown: return ScanPgDn;
    case HostKey::Insert: return ScanIns;
    case HostKey::Delete: return ScanDel;
    case HostKey::Function: return HostFunctionScan(k.number);
    default: return 0;
  }
}

// The control characters that have keys of their own; 0 for other keys.
std::uint8_t ControlChar(HostKey key) {
  switch (key) {
    case HostKey::Return: return 13;
    case HostKey::Backspace: return 8;
    case HostKey::Escape: return 27;
    case HostKey::Tab: return 9;
    default: return 0;
  }
}

// Shift-Insert, and Ctrl-V (with Shift too, as terminals have it).
bool PasteKey(const HostKeyPress& k) {
  if (k.alt || k.altGr || k.meta) return false;
  if (k.key == HostKey::Insert) return k.shift && !k.ctrl;
  return k.ctrl && (k.letter == 'v' || k.letter == 'V');
}

// Ctrl-Insert, the copy key beside Shift-Insert.
bool CopyKey(const HostKeyPress& k) {
  return k.key == HostKey::Insert && k.ctrl && !k.shift && !k.alt && !k.altGr && !k.meta;
}

}  // namespace

void HostTranslateKeyDown(const HostKeyPress& k, HostKeyResult& out) {
  switch (k.key) {
    case HostKey::KeypadDigit:
      if (k.number >= 0 && k.number <= 9) out.keys.push_back(HostCharKey(static_cast<std::uint8_t>('0' + k.number)));
      out.swallowText = true;
      return;
    case HostKey::KeypadEnter: out.keys.push_back(HostCharKey(13)); return;
    case HostKey::KeypadOther: return;
    case HostKey::Function:
      if (k.number == 12) {
        out.screenshot = !k.repeat;  // one picture however long the key is held
        return;
      }
      break;
    default: break;
  }
  if (PasteKey(k)) {
    out.paste = !k.repeat;
    return;
  }
  if (CopyKey(k)) {
    out.copy = !k.repeat;
    return;
  }
  if (k.key == HostKey::Return && AltHeld(k)) {  // the host's, never the program's
    out.fullScreen = !k.repeat;
    out.swallowText = true;
    return;
  }
  if (const std::uint8_t scan = ExtendedScan(k); scan != 0) {
    out.keys.push_back(HostPcKey{0, scan});
    return;
  }
  if (k.key == HostKey::Function) return;  // F11: none of the PC's
  if (AltHeld(k)) {
    // Alt combinations never type a character; Alt with a letter is 0 and the
    // letter key's scan code: the layout's letter, or the letter at the key's place.
    out.swallowText = true;
    const char letter = AsciiIsLetter(k.letter) ? k.letter : k.place;
    if (const std::uint8_t scan = HostLetterScan(letter); scan != 0) out.keys.push_back(HostPcKey{0, scan});
    return;
  }
  if (const std::uint8_t c = ControlChar(k.key); c != 0) {
    out.keys.push_back(HostCharKey(c));
    return;
  }
  if ((k.ctrl || k.meta) && !k.altGr) out.hostKey = true;
}

double HostPixelFraction(double pixel, int pixels) { return pixels > 1 ? pixel / (pixels - 1) : 0.0; }

double HostPointerFraction(double p, double length, int pixels) {
  if (!(length > 0) || pixels <= 1) return 0.0;
  const double pixel = std::floor(p * pixels / length);
  return HostPixelFraction(std::clamp(pixel, 0.0, static_cast<double>(pixels - 1)), pixels);
}

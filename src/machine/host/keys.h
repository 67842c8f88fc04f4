// The PC's keyboard as every host gives it to the console: the scan codes by
// name, the PC key of each character, the keys a typed or pasted text gives, the
// PC keys of a key press (described in terms every host can fill in from its own
// events), and the place of the pointer as the fraction of the picture the mouse
// driver takes. Each host turns its own events into these and nothing else, so
// the window, the terminal, the headless script and the web page type alike.
//
// Offers: ScanCode, HostPcKey, HostLetterScan, HostScanLetter, HostFunctionScan,
// HostCharKey, HostCharacterKey, HostTypedKeys, HostPasteLimit, HostKey,
// HostKeyPress, HostKeyResult, HostTranslateKeyDown, HostPixelFraction,
// HostPointerFraction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The scan codes of the PC keyboard's keys the program and the hosts name.
enum ScanCode : std::uint8_t {
  ScanEsc = 1,
  ScanBackspace = 14,
  ScanTab = 15,
  ScanAltQ = 16,  // the Q key: with Alt, the program's way out
  ScanReturn = 28,
  ScanSpace = 57,
  ScanF1 = 59,
  ScanF10 = 68,
  ScanHome = 71,
  ScanUp = 72,
  ScanPgUp = 73,
  ScanLeft = 75,
  ScanRight = 77,
  ScanEnd = 79,
  ScanDown = 80,
  ScanPgDn = 81,
  ScanIns = 82,
  ScanDel = 83,
};

// A key as the console's buffer takes it: the character, and the key's scan code
// (character 0: an extended key, which the program reads by its scan code).
struct HostPcKey {
  std::uint8_t ascii = 0, scan = 0;
  bool operator==(const HostPcKey&) const = default;
};

// The scan code of a letter's key (either case), 0 for any other character. The
// letter rows of a PC keyboard: QWERTYUIOP from 16, ASDFGHJKL from 30, ZXCVBNM from 44.
std::uint8_t HostLetterScan(char letter);
// The letter ('A' .. 'Z') of the key with this scan code, 0 for a key that is no letter's.
char HostScanLetter(std::uint8_t scan);
// The scan code of function key n (1 .. 10), 0 for any other n: the PC has no F11 or F12.
std::uint8_t HostFunctionScan(int n);
// The key that types a character the PC has (its key's scan code for the letters,
// Return, Esc, Tab, Backspace and the space bar; 0 for the others).
HostPcKey HostCharKey(std::uint8_t c);

// The key typing a character gives, the character as AsciiTyped (base/ascii.h)
// has it; false for a control character, which types nothing.
bool HostCharacterKey(char32_t c, HostPcKey& key);

// Adds the keys that typing the UTF-8 `text` gives, the characters as
// AsciiTypedText has them, until `out` holds `most` keys.
void HostTypedKeys(const char* text, std::size_t most, std::vector<HostPcKey>& out);

// The most keys one paste types: past this many a long text copied by mistake
// would keep the program busy refusing characters.
constexpr std::size_t HostPasteLimit = 1024;

// A key pressed, by what it is, whatever the host's names for it.
enum class HostKey : std::uint8_t {
  Other,  // a key that types a character (its text follows), or one the PC lacks
  Return, Backspace, Escape, Tab,
  Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete,
  Function,     // F`number`
  KeypadDigit,  // the keypad's digit `number`, whatever the num lock says
  KeypadEnter,
  KeypadOther,  // the keypad's other keys: their text follows
};

struct HostKeyPress {
  HostKey key = HostKey::Other;
  int number = 0;
  char letter = 0;  // the letter printed on the key in the user's layout, if any
  char place = 0;   // the letter of a US keyboard's key at this place, 'A' .. 'Z', if any
  bool shift = false, ctrl = false, alt = false, altGr = false, meta = false;
  bool repeat = false;  // the key is held down
};

struct HostKeyResult {
  std::vector<HostPcKey> keys;
  bool screenshot = false;   // F12
  bool paste = false;        // Shift-Insert, Ctrl-V: the host types its clipboard's text
  bool copy = false;         // Ctrl-Insert: the host puts the text it was given to copy on its clipboard
  bool fullScreen = false;   // Alt-Return: full screen, or back
  bool hostKey = false;      // Ctrl or Meta with a key: the host's own (a browser's Ctrl-R), no PC key
  bool swallowText = false;  // a text that the key may send after it is no second key
};

// What a key going down gives. A key that types a character gives nothing here:
// its character comes from the host's text input (shifted keys and layouts give
// what is printed on them), through HostTypedKeys.
void HostTranslateKeyDown(const HostKeyPress& press, HostKeyResult& out);

// A screen pixel (0 .. pixels - 1) as the fraction the mouse driver takes: 0 the
// first pixel, 1 the last; 0 when there are not two pixels.
double HostPixelFraction(double pixel, int pixels);
// A point at distance p from the start of a picture `length` long showing
// `pixels` pixels (the middle of a host's own pixel i lies at i + 0.5): the
// fraction of the screen pixel under it; outside the picture the nearest edge.
double HostPointerFraction(double p, double length, int pixels);

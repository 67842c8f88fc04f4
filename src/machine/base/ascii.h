// The PC's character set where it is ASCII: the letter and digit tests and the
// change of case, as C's functions do them in the "C" locale (nothing outside
// ASCII is a letter or a digit, and nothing depends on a locale); and what
// typing a character or a text gives on the PC's keyboard, which types ASCII
// only.
//
// Offers: AsciiIsUpper, AsciiIsLower, AsciiIsLetter, AsciiIsDigit, AsciiUpper,
// AsciiLower, AsciiTyped, AsciiTypedText.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr bool AsciiIsUpper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool AsciiIsLower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool AsciiIsLetter(int c) { return AsciiIsUpper(c) || AsciiIsLower(c); }
constexpr bool AsciiIsDigit(int c) { return c >= '0' && c <= '9'; }
constexpr char AsciiUpper(char c) { return AsciiIsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return AsciiIsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// The character typing the character `c` (a code point) gives: printable ASCII
// as it is, any character beyond ASCII as '?' (so that a text the PC cannot type
// is refused as it stands rather than read as another function: x\u00b2+1 is
// never x+1); 0 for a control character (line ends, tabs, DEL, U+0080 ..
// U+009F), which types nothing.
constexpr char AsciiTyped(char32_t c) {
  if (c < 32 || c == 127 || (c >= 0x80 && c <= 0x9F)) return 0;
  return c <= 126 ? static_cast<char>(c) : '?';
}

// The characters typing the UTF-8 `text` gives, one for each of its characters
// as AsciiTyped has it, at most `most` of them. A byte that starts no character
// (a stray continuation byte) gives nothing; a sequence cut short or overlong
// still stands for one character, never for a control that would be left out.
std::string AsciiTypedText(std::string_view text, std::size_t most);

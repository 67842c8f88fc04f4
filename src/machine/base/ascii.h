// The PC's character set where it is ASCII: the letter and digit tests and the
// change of case, as C's functions do them in the "C" locale (nothing outside
// ASCII is a letter or a digit, and nothing depends on a locale).
//
// Offers: AsciiIsUpper, AsciiIsLower, AsciiIsLetter, AsciiIsDigit, AsciiUpper,
// AsciiLower.
#pragma once

constexpr bool AsciiIsUpper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool AsciiIsLower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool AsciiIsLetter(int c) { return AsciiIsUpper(c) || AsciiIsLower(c); }
constexpr bool AsciiIsDigit(int c) { return c >= '0' && c <= '9'; }
constexpr char AsciiUpper(char c) { return AsciiIsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return AsciiIsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

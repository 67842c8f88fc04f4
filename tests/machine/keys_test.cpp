// The PC's keys as every host gives them: letters, typed text, the pointer's fraction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/key_cases.h"
#include "machine/host/keys.h"

namespace {

TEST(HostKeys, LetterScanCodes) {
  EXPECT_EQ(HostLetterScan('Q'), 16);
  EXPECT_EQ(HostLetterScan('p'), 25);
  EXPECT_EQ(HostLetterScan('A'), 30);
  EXPECT_EQ(HostLetterScan('l'), 38);
  EXPECT_EQ(HostLetterScan('Z'), 44);
  EXPECT_EQ(HostLetterScan('m'), 50);
  EXPECT_EQ(HostLetterScan('1'), 0);
  EXPECT_EQ(HostLetterScan('\0'), 0);
  // And back: every scan code from 0 to 255, the letter keys' and no others.
  std::string letters;
  for (int scan = 0; scan <= 255; ++scan) {
    if (const char letter = HostScanLetter(static_cast<std::uint8_t>(scan)); letter != '\0') {
      letters += letter;
      EXPECT_EQ(HostLetterScan(letter), scan) << letter;
    }
  }
  EXPECT_EQ(letters, "QWERTYUIOPASDFGHJKLZXCVBNM");
  EXPECT_EQ(HostFunctionScan(1), 59);
  EXPECT_EQ(HostFunctionScan(10), 68);
  EXPECT_EQ(HostFunctionScan(0), 0);
  EXPECT_EQ(HostFunctionScan(11), 0);
}

std::string Typed(const std::string& text, std::size_t most = HostPasteLimit) {
  std::vector<HostPcKey> keys;
  HostTypedKeys(text.c_str(), most, keys);
  return KeyCaseTyped(keys);
}

TEST(HostKeys, ATypedTextGivesTheKeysOfItsCharacters) {
  // The characters are AsciiTypedText's (tests/machine/ascii_test.cpp); each
  // comes with its key's scan code.
  EXPECT_EQ(Typed("Qa \u00e9\r\n1"), "Qa ?1");
  std::vector<HostPcKey> keys;
  HostTypedKeys("q 1", 8, keys);
  EXPECT_EQ(keys, (std::vector<HostPcKey>{{'q', 16}, {' ', ScanSpace}, {'1', 0}}));
}

TEST(HostKeys, TypingStopsAtTheLimit) {
  const std::string text = "\x01" + std::string(3 * HostPasteLimit, 'x');
  EXPECT_EQ(Typed(text).size(), HostPasteLimit);
  std::vector<HostPcKey> keys(5);  // the limit counts what `out` already holds
  HostTypedKeys("abcdef", 8, keys);
  EXPECT_EQ(keys.size(), 8u);
}

TEST(HostKeys, ThePointerIsThePixelUnderItAsAFraction) {
  struct Case {
    double p, length;
    int pixels;
    double want;
  };
  const Case cases[] = {
      {0, 800, 640, 0.0},            // the first pixel
      {799.9, 800, 640, 1.0},        // the last
      {400.5, 800, 640, 320.0 / 639},  // 400.5 * 0.8 = 320.4
      {1.2, 800, 640, 0.0},          // 0.96
      {1.25, 800, 640, 1.0 / 639},   // 1.0: a point counts as it lies, between a host's pixels too
      {306.7, 360, 640, 545.0 / 639},  // a phone, 1.78 pixels to a CSS pixel: 545.24
      {306.5, 360, 640, 544.0 / 639},  // 544.89: a finger between CSS pixels is not rounded to one
      {-30, 800, 640, 0.0},          // before the picture: its edge
      {4000, 800, 640, 1.0},         // after it
      {10, 0, 640, 0.0},             // no picture
      {10, 800, 1, 0.0},             // one pixel
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(HostPointerFraction(c.p, c.length, c.pixels), c.want) << c.p;
  EXPECT_DOUBLE_EQ(HostPixelFraction(175, 350), 175.0 / 349);
}

}  // namespace

// What typing a text gives on the PC's keyboard: the one rule the hosts' keys
// and a link's texts follow, over the table every host's tests share.
#include <gtest/gtest.h>

#include <string>

#include "keys/key_cases.h"
#include "machine/base/ascii.h"

namespace {

std::string Typed(const std::string& text, std::size_t most = 4096) { return AsciiTypedText(text, most); }

TEST(AsciiTyped, TextsOfTheTable) {
  for (const TypedTextCase& c : ReadKeyCases().texts) EXPECT_EQ(Typed(c.text), c.typed) << c.what;
}

TEST(AsciiTyped, BrokenUtf8StandsForOneCharacterOrNone) {
  EXPECT_EQ(Typed("\x80\xbfx"), "x");        // stray continuation bytes stand for nothing
  EXPECT_EQ(Typed("x\xc3+1"), "x?+1");       // a sequence cut off is still a character
  EXPECT_EQ(Typed("x\xe2\x88"), "x?");       // also at the end
  EXPECT_EQ(Typed("x\xf0\x9d"), "x?");
  EXPECT_EQ(Typed("x\xc0\x80+1"), "x?+1");   // an overlong NUL is no control to leave out
  EXPECT_EQ(Typed("x\xc1\x8d+1"), "x?+1");   // nor an overlong line end
  EXPECT_EQ(Typed("\xff\xfe" "a"), "??a");
  EXPECT_EQ(Typed(std::string("x\0*2", 4)), "x*2");  // a NUL inside the text is a control
}

TEST(AsciiTyped, AtMostTheCharactersAsked) {
  EXPECT_EQ(Typed("\x01\n" "abcdef", 4), "abcd");  // controls count for nothing
  EXPECT_EQ(Typed("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "??");
  EXPECT_EQ(Typed("abc", 0), "");
}

}  // namespace

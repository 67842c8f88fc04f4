// Numbers edited as text: read back as "%lf" reads them, written so that they
// read back the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "dialogs/dialogs.h"

namespace {

TEST(DialogNumbers, ReadTakesTheLongestDecimalPrefix) {
  const struct {
    const char* text;
    bool read;
    double value;
  } cases[] = {
      {"2.5abc", true, 2.5},   {"  -3", true, -3.0},     {"\t+7", true, 7.0},    {"7abc", true, 7.0},
      {".5", true, 0.5},       {"5.", true, 5.0},        {"-.5e-1", true, -0.05}, {"1e5x", true, 1e5},
      {"1e", true, 1.0},       {"1e+", true, 1.0},       {"2E3", true, 2000.0},  {"0x10", true, 0.0},
      {"1 2", true, 1.0},      {"1e-400", true, 0.0},    {"", false, 0},         {"abc", false, 0},
      {".", false, 0},         {"-", false, 0},          {"+.e5", false, 0},     {"   ", false, 0},
      // Beyond the double range, or not a decimal number at all.
      {"1e999", false, 0},     {"-1e400", false, 0},     {"inf", false, 0},      {"nan", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double v = 42.0;
    EXPECT_EQ(ReadNumberText(c.text, &v), c.read);
    EXPECT_DOUBLE_EQ(v, c.read ? c.value : 42.0);
  }
}

TEST(DialogNumbers, FormatWritesSixDecimalsOrAFormThatReadsBackTheSame) {
  const struct {
    double value;
    const char* text;  // nullptr: too long for "%lf", checked by reading back
  } cases[] = {
      {-1.0, "-1.000000"}, {0.5, "0.500000"}, {1e-7, "0.000000"}, {123456789.0, "123456789.000000"},
      {1e300, nullptr},    {-1.7976931348623157e308, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    char text[80];
    FormatNumberText(c.value, text, sizeof text);
    if (c.text != nullptr) {
      EXPECT_STREQ(text, c.text);
    } else {
      double back = 0.0;
      ASSERT_TRUE(ReadNumberText(text, &back)) << text;
      EXPECT_EQ(back, c.value) << text;
    }
  }
}

}  // namespace

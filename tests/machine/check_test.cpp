// The checks of invariants: where the build checks (LUMAPLOT_CHECKS), a broken
// one ends the process with its condition, and one of them guards the host
// front's row compare; where it does not (a Release build), they cost nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/base/check.h"
#include "machine/host/host.h"

namespace {

#if defined(LUMAPLOT_CHECKS)

TEST(MachineCheckDeathTest, ABrokenInvariantEndsTheProcessWithItsCondition) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int rows = 3;
  MachineCheck(rows == 3);  // a condition that holds lets the program go on
  EXPECT_DEATH(MachineCheck(rows == 4), "Invariant broken: rows == 4 \\(.*check_test.cpp:[0-9]+\\)");
}

// A kept picture of another frame would have the rows compared past its end.
TEST(MachineCheckDeathTest, TheChangedRowsAreOnlyComparedWithinOneFrame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::uint8_t> pixels(8 * 4, 1);
  const HostRgb palette[2] = {{0, 0, 0}, {255, 255, 255}};
  const HostScreen screen{8, 4, pixels.data(), palette, 2};
  HostKeptPicture kept;
  HostKeepPicture(kept, HostScreen{8, 2, pixels.data(), palette, 2});
  int first = -1, end = -1;
  EXPECT_DEATH(HostKeepChangedRows(kept, screen, HostRows{0, 4}, first, end), "Invariant broken: HostSameFrame");
  HostKeepPicture(kept, screen);
  EXPECT_FALSE(HostKeepChangedRows(kept, screen, HostRows{0, 4}, first, end));
}

#else

TEST(MachineCheck, IsNoCodeWhereTheBuildDoesNotCheck) {
  int evaluated = 0;
  MachineCheck(++evaluated == 0);
  EXPECT_EQ(evaluated, 0);
}

#endif

}  // namespace

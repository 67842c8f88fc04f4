// The engine's tests run on a stack of the size the programs give the engine
// (HostRunOnStack), so that the deepest trees they build meet the limits the
// programs have, whatever stack the test process was given.
#include <gtest/gtest.h>

#include "machine/host/stack.h"

namespace {

int RunTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace

int main(int argc, char** argv) {
  // The tests run on a thread of their own: a death test starts afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  return HostRunOnStack(HostDefaultStackBytes, HostDefaultStackBytes / 4, RunTests, argc, argv);
}

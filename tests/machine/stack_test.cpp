// The program's own stack: the room the entry is told of, and only while it runs.
#include <gtest/gtest.h>

#include "machine/host/stack.h"

namespace {

std::size_t roomSeen = 0;

int Entry(int argc, char**) {
  roomSeen = HostStackRoom();
  return argc + 40;
}

TEST(HostStack, TheEntryIsToldItsRoomWhileItRuns) {
  EXPECT_EQ(HostStackRoom(), 0u);
  EXPECT_EQ(HostRunOnStack(std::size_t{16} << 20, std::size_t{1} << 20, Entry, 2, nullptr), 42);
  EXPECT_GE(roomSeen, std::size_t{15} << 20);
  EXPECT_LT(roomSeen, std::size_t{16} << 20);
  EXPECT_EQ(HostStackRoom(), 0u);
  // More than any stack can give: the entry does not run.
  roomSeen = 1;
  EXPECT_EQ(HostRunOnStack(std::size_t{1} << 20, std::size_t{1} << 50, Entry, 2, nullptr), HostNoMemory);
  EXPECT_EQ(roomSeen, 1u);
}

}  // namespace

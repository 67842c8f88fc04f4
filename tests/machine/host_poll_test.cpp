// The host front's poll: when it presents the picture and lets the back end wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>

#include "machine/console/console.h"
#include "machine/host/host.h"
#include "machine/start/start.h"

namespace {

// A back end that logs what the front asks of it and delivers one queued key
// per idle pump, as a host does whose input arrives while it waits.
struct PollLog {
  std::deque<char> keys;
  std::string log;
};
PollLog Poll;

const std::uint8_t Pixel[1] = {0};
const HostScreen Picture{1, 1, Pixel, nullptr, 0};

const HostBackend& LoggingBackend() {
  static const HostBackend backend{
      [](int, int) { return true; },
      [] {},
      [](const HostScreen&) { Poll.log += "present "; },
      [](bool idle) {
        if (!idle) return;
        Poll.log += "wait ";
        if (Poll.keys.empty()) return;
        ConPushKey(static_cast<std::uint8_t>(Poll.keys.front()), 0);
        Poll.keys.pop_front();
      },
      [](int) {},
      [](int) {},
      [](int) {},
  };
  return backend;
}

class HostPollTest : public testing::Test {
 protected:
  void SetUp() override {
    MachineStart(LoggingBackend(), MachineConfig{});
    Poll = PollLog{};
    HostSetScreen(&Picture);
  }
  void TearDown() override { HostSetScreen(nullptr); }
};

// The menu's round: it takes an event, checks the keyboard once more, then draws
// its answer. That check must not show the picture without the answer, nor wait
// (where a window sleeps and the headless host feeds its next item); the poll
// after the drawing does both.
TEST_F(HostPollTest, ThePollBetweenTakingInputAndDrawingTheAnswerNeitherPresentsNorWaits) {
  Poll.keys = {'a', 'b'};
  while (!ConKeyWaiting()) {
  }
  EXPECT_EQ(ConReadKey(), 'a');
  Poll.log += "taken ";
  EXPECT_FALSE(ConKeyWaiting());
  HostMarkDirty();
  Poll.log += "drawn ";
  EXPECT_TRUE(ConKeyWaiting());
  EXPECT_EQ(ConReadKey(), 'b');
  EXPECT_EQ(Poll.log, "present wait taken drawn present wait ");
}

// Without input the program is waiting at every poll: each one waits, and a
// changed picture is presented once.
TEST_F(HostPollTest, EveryPollWithoutInputWaits) {
  EXPECT_FALSE(ConKeyWaiting());
  EXPECT_FALSE(ConKeyWaiting());
  HostMarkDirty();
  EXPECT_FALSE(ConKeyWaiting());
  EXPECT_EQ(Poll.log, "present wait wait present wait ");
}

}  // namespace

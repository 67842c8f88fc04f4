// The host front's poll: when it presents the picture and lets the back end
// wait; and the band of rows that changed since the picture a host kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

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
      [](const HostScreen&, HostRows) { Poll.log += "present "; },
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
  HostMarkWritten(0, 1);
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
  HostMarkWritten(0, 1);
  EXPECT_FALSE(ConKeyWaiting());
  EXPECT_EQ(Poll.log, "present wait wait present wait ");
}

// One pixel changed anywhere in a row (at either end of a row, of a block of
// the compare, or in the part of a row after its last whole block) gives that
// row alone, once: the kept picture takes the change.
TEST(HostChangedRows, OnePixelChangedAnywhereGivesItsRowOnce) {
  const HostRgb palette[2] = {{0, 0, 0}, {255, 255, 255}};
  for (const int width : {5, 64, 640, 720}) {
    for (const int column : {0, 7, 8, 63, 64, 130, width - 1}) {
      if (column >= width) continue;
      SCOPED_TRACE("width " + std::to_string(width) + ", column " + std::to_string(column));
      std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * 4, 1);
      const HostScreen screen{width, 4, pixels.data(), palette, 2};
      HostKeptPicture kept;
      HostKeepPicture(kept, screen);
      pixels[static_cast<std::size_t>(2 * width + column)] = 0;
      int first = -1, end = -1;
      ASSERT_TRUE(HostKeepChangedRows(kept, screen, HostRows{0, 4}, first, end));
      EXPECT_EQ(first, 2);
      EXPECT_EQ(end, 3);
      EXPECT_FALSE(HostKeepChangedRows(kept, screen, HostRows{0, 4}, first, end));
    }
  }
}

TEST(HostChangedRows, TheBandReachesFromTheFirstChangedRowToTheLast) {
  std::vector<std::uint8_t> pixels(640 * 5, 3);
  const HostScreen screen{640, 5, pixels.data(), nullptr, 16};
  HostKeptPicture kept;
  HostKeepPicture(kept, screen);
  pixels[640 + 639] = 4;
  pixels[3 * 640] = 4;
  int first = -1, end = -1;
  ASSERT_TRUE(HostKeepChangedRows(kept, screen, HostRows{0, 5}, first, end));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(end, 4);
}

// Only the rows written are compared (the others are known to be as they
// were), and a band reaching past the picture is taken within it.
TEST(HostChangedRows, OnlyTheRowsWrittenAreSought) {
  std::vector<std::uint8_t> pixels(640 * 6, 3);
  const HostScreen screen{640, 6, pixels.data(), nullptr, 16};
  HostKeptPicture kept;
  HostKeepPicture(kept, screen);
  pixels[1 * 640 + 5] = 4;
  pixels[4 * 640 + 5] = 4;
  int first = -1, end = -1;
  ASSERT_TRUE(HostKeepChangedRows(kept, screen, HostRows{3, 99}, first, end));
  EXPECT_EQ(first, 4);
  EXPECT_EQ(end, 5);
  EXPECT_FALSE(HostKeepChangedRows(kept, screen, HostRows{2, 3}, first, end));
  EXPECT_FALSE(HostKeepChangedRows(kept, screen, HostRows{5, 2}, first, end));
  ASSERT_TRUE(HostKeepChangedRows(kept, screen, HostRows{-4, 2}, first, end));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(end, 2);
}

// The rows written since the last present reach it as one band: all of a new
// screen, then the union of what was marked, nothing marked nothing presented.
TEST(HostPresent, IsToldTheRowsWrittenSinceTheLast) {
  static std::vector<HostRows> told;
  told.clear();
  static const HostBackend backend{
      [](int, int) { return true; }, [] {}, [](const HostScreen&, HostRows rows) { told.push_back(rows); },
      [](bool) {}, [](int) {}, [](int) {}, [](int) {},
  };
  MachineStart(backend, MachineConfig{});
  static const std::uint8_t tall[8] = {};
  static const HostScreen screen{1, 8, tall, nullptr, 0};
  HostSetScreen(&screen);
  ConKeyWaiting();
  HostMarkWritten(5, 6);
  HostMarkWritten(2, 3);
  HostMarkWritten(4, 4);  // no row
  ConKeyWaiting();
  ConKeyWaiting();
  HostMarkWritten(7, 8);
  ConKeyWaiting();
  EXPECT_EQ(told, (std::vector<HostRows>{{0, 8}, {2, 6}, {7, 8}}));
  HostSetScreen(nullptr);
}

}  // namespace

// Keys from the headless script through the console, the virtual clock, the
// break, and the end of the script.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "harness/harness.h"
#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "machine/host/host.h"

namespace {

// Reads keys until the script runs out and prints each as a number.
int PrintKeys(int, char**) {
  for (;;) {
    std::printf("%d ", ConReadKey());
    std::fflush(stdout);
  }
}

TEST(Console, ScriptItemsBecomeKeys) {
  struct Case {
    const char* item;
    const char* keys;
  };
  const Case cases[] = {
      {"ret", "13 "},       {"esc", "27 "},       {"tab", "9 "},         {"bs", "8 "},
      {"sp", "32 "},        {"home", "0 71 "},    {"up", "0 72 "},       {"pgup", "0 73 "},
      {"left", "0 75 "},    {"right", "0 77 "},   {"end", "0 79 "},      {"down", "0 80 "},
      {"pgdn", "0 81 "},    {"ins", "0 82 "},     {"del", "0 83 "},      {"f1", "0 59 "},
      {"f5", "0 63 "},      {"f10", "0 68 "},     {"alt:q", "0 16 "},    {"alt:A", "0 30 "},
      {"alt:m", "0 50 "},   {"ext:72", "0 72 "},  {"key:200", "200 "},   {"'Ab1+'", "65 98 49 43 "},
      {"'''", "39 "},       {"wait:10", ""},      {"mouse:1,1", ""},
  };
  std::string script, want;
  for (const Case& c : cases) {
    script += std::string(c.item) + "\n";
    want += c.keys;
  }
  Scenario sc;
  sc.host.script = script;
  sc.entry = PrintKeys;
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.out, want);
  EXPECT_EQ(o.status, HeadlessScriptExhausted);
}

TEST(Console, AnExhaustedScriptEndsTheRunClearly) {
  Scenario sc;
  sc.host.script = "'x'";
  sc.entry = [](int, char**) {
    ConSound(300);
    ConDelay(20);
    ConNoSound();
    std::printf("%c", ConReadKey());
    ConReadKey();  // nothing more will come
    return 0;
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, HeadlessScriptExhausted);
  EXPECT_EQ(o.out, "x");
  EXPECT_NE(o.err.find("script is exhausted"), std::string::npos) << o.err;
  EXPECT_EQ(o.tones.size(), 1u);  // the report is written as at any exit
  EXPECT_EQ(o.finalCwd, o.dir);
}

TEST(Console, BadScriptItemsAreNamed) {
  for (const char* item : {"key:0", "key:256", "ext:x", "alt:1", "alt:", "mouse:1", "mouse:1,2,4", "mouse:a,b",
                           "wait:-1", "wait:", "bogus", "''", "'open", "F1"}) {
    Scenario sc;
    sc.host.script = std::string("ret ") + item;
    sc.entry = [](int, char**) { return 0; };
    const Outcome o = RunScenario(sc);
    EXPECT_EQ(o.status, 2) << item;
    EXPECT_NE(o.err.find(std::string("\"") + item + "\""), std::string::npos) << item << ": " << o.err;
  }
}

// The clock as the recorded tones show it: the waits of the script, then a
// delay of the program, pass at once and in full.
TEST(Console, OneItemPerPollAndAVirtualClock) {
  Scenario sc;
  sc.host.script = "wait:1500 wait:500 'k'";
  sc.entry = [](int, char**) {
    int polls = 0;
    while (!ConKeyWaiting()) ++polls;
    ConSound(440);
    ConDelay(60000);
    ConSound(880);
    ConDelay(5);
    ConNoSound();
    std::printf("%d %c", polls, ConReadKey());
    return 0;
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "2 k");
  ASSERT_EQ(o.tones.size(), 2u);
  EXPECT_EQ(o.tones[0].hz, 440);
  EXPECT_EQ(o.tones[0].startMs, 2000u);
  EXPECT_EQ(o.tones[0].durationMs, 60000u);
  EXPECT_EQ(o.tones[1].hz, 880);
  EXPECT_EQ(o.tones[1].startMs, 62000u);
  EXPECT_EQ(o.tones[1].durationMs, 5u);
}

TEST(Console, AnExtendedKeyIsWaitingUntilItsScanCodeIsRead) {
  Scenario sc;
  sc.host.script = "f2";
  sc.entry = [](int, char**) {
    const int first = ConReadKey();
    const bool waiting = ConKeyWaiting();
    const int second = ConReadKey();
    std::printf("%d %d %d", first, waiting ? 1 : 0, second);
    return 0;
  };
  EXPECT_EQ(RunScenario(sc).out, "0 1 60");
}

TEST(Console, EndedInputReturnsAtOnce) {
  Scenario sc;
  sc.host.script = "'z'";
  sc.entry = [](int, char**) {
    ConSetInputEnded(true);
    const int ended = ConReadKey();  // no key, and none may be waited for
    ConSetInputEnded(false);
    std::printf("%d %c", ended, ConReadKey());
    return 0;
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "0 z");
}

void OnBreak() {
  std::printf("break handled");
  DosExit(0);
}

TEST(Console, ClosingTheWindowRunsTheBreakHandler) {
  Scenario sc;
  sc.host.script = "'a' close 'b'";
  sc.entry = [](int, char**) {
    DosSetBreakHandler(OnBreak);
    for (;;) std::printf("%c,", ConReadKey());
    return 5;
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "a,break handled");
}

TEST(Console, ClosingWithoutAHandlerEndsWithStatusZero) {
  Scenario sc;
  sc.host.script = "close";
  sc.entry = [](int, char**) {
    for (;;) ConKeyWaiting();
    return 5;
  };
  EXPECT_EQ(RunScenario(sc).status, 0);
}

}  // namespace

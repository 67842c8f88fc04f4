// The scenario runner end to end: a tiny program's status, output streams,
// tones, picture and final directory come back from its own process.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

#include "harness/harness.h"
#include "machine/bgi/graphics.h"
#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "machine/host/host.h"

namespace {

// Opens VGA 640x350 graphics from the registered driver; false when it cannot.
bool OpenVga() {
  registerbgidriver(BgiEgaVgaDriver);
  int driver = VGA, mode = VGAMED;
  initgraph(&driver, &mode, "");
  return graphresult() == grOk;
}

TEST(Scenario, StatusStreamsToneAndPixelComeBack) {
  Scenario sc;
  sc.args = {"prog", "one", "two"};
  sc.entry = [](int argc, char** argv) {
    std::fprintf(stderr, "argc=%d last=%s\n", argc, argv[argc - 1]);
    std::printf("to stdout");
    ConDelay(100);
    ConSound(440);
    ConDelay(250);
    ConNoSound();
    if (!OpenVga()) return 9;
    putpixel(10, 20, YELLOW);
    return 7;
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 7);
  EXPECT_EQ(o.err, "argc=3 last=two\n");
  EXPECT_EQ(o.out, "to stdout");
  ASSERT_EQ(o.tones.size(), 1u);
  EXPECT_EQ(o.tones[0].hz, 440);
  EXPECT_EQ(o.tones[0].startMs, 100u);
  EXPECT_EQ(o.tones[0].durationMs, 250u);
  ASSERT_EQ(o.screen.width, 640);
  ASSERT_EQ(o.screen.height, 350);
  EXPECT_TRUE(o.graphicsOpen);
  EXPECT_EQ(o.screen.At(10, 20), YELLOW);
  EXPECT_EQ(o.screen.At(11, 20), BLACK);
  EXPECT_EQ(o.screen.palette.size(), 16u);
}

TEST(Scenario, ANewFrequencyOrTheExitEndsATone) {
  Scenario sc;
  sc.entry = [](int, char**) -> int {
    ConSound(880);
    ConDelay(30);
    ConSound(220);  // a new frequency ends the first tone
    ConDelay(70);
    DosExit(0);
  };
  const Outcome o = RunScenario(sc);
  ASSERT_EQ(o.tones.size(), 2u);
  EXPECT_EQ(o.tones[0].hz, 880);
  EXPECT_EQ(o.tones[0].durationMs, 30u);
  EXPECT_EQ(o.tones[1].hz, 220);
  EXPECT_EQ(o.tones[1].startMs, 30u);
  EXPECT_EQ(o.tones[1].durationMs, 70u);
}

TEST(Scenario, ThePictureSurvivesClosingGraphics) {
  Scenario sc;
  sc.entry = [](int, char**) {
    if (!OpenVga()) return 9;
    putpixel(639, 349, WHITE);
    closegraph();
    return 0;
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 0);
  EXPECT_FALSE(o.graphicsOpen);
  ASSERT_EQ(o.screen.width, 640);
  EXPECT_EQ(o.screen.At(639, 349), WHITE);
}

TEST(Scenario, ACrashIsReportedAsSignal) {
  Scenario sc;
  sc.entry = [](int, char**) -> int {
    std::fputs("about to fail\n", stderr);
    std::abort();
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 128 + SIGABRT);
  EXPECT_EQ(o.err.rfind("about to fail\n", 0), 0u) << o.err;
}

TEST(Scenario, AnExceptionEndsTheRunNotTheTests) {
  Scenario sc;
  sc.entry = [](int, char**) -> int { throw std::runtime_error("boom"); };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 128 + SIGABRT);
  EXPECT_NE(o.err.find("boom"), std::string::npos) << o.err;
}

TEST(Scenario, ExitWithoutDosExitStillReports) {
  Scenario sc;
  sc.entry = [](int, char**) -> int {
    ConSound(100);
    ConDelay(5);
    ConNoSound();
    std::printf("flushed");
    std::exit(3);
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.out, "flushed");
  EXPECT_EQ(o.tones.size(), 1u);
}

TEST(Scenario, FixturesWorkingDirectoryAndFinalDirectory) {
  Scenario sc;
  sc.files = {{"data/in.txt", "hello"}, {"top.txt", "x"}};
  sc.cwd = "data";
  sc.entry = [](int, char**) {
    std::FILE* f = std::fopen("in.txt", "r");
    if (f == nullptr) return 1;
    char buf[16] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    std::printf("%.*s", static_cast<int>(n), buf);
    return DosSetCurrentDirectory("..") ? 0 : 2;
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "hello");
  EXPECT_EQ(o.finalCwd, o.dir);  // the program left data/ for its parent
}

TEST(Scenario, FixturesOutsideTheRunDirectoryAreRefused) {
  Scenario sc;
  sc.files = {{"../escape.txt", "x"}};
  sc.entry = [](int, char**) { return 0; };
  Outcome o;
  EXPECT_NONFATAL_FAILURE(o = RunScenario(sc), "fixture");
  EXPECT_EQ(o.status, -1);
}

TEST(Scenario, ARunThatNeverEndsIsKilled) {
  Scenario sc;
  sc.entry = [](int, char**) {
    for (;;) ConDelay(1);  // the virtual clock never sleeps, so this spins
    return 0;
  };
  Outcome o;
  EXPECT_NONFATAL_FAILURE(o = RunScenario(sc, 1), "was killed");
  EXPECT_TRUE(o.timedOut);
  EXPECT_EQ(o.status, 128 + SIGKILL);
}

// The run's environment is the scenario's alone: what the test process has on
// its PATH (an installed help file, say) is not searched.
TEST(Scenario, TheEnvironmentIsTheScenarios) {
  const std::string installed = ::testing::TempDir() + "lumaplot-installed-" + std::to_string(::getpid());
  std::filesystem::create_directories(installed);
  std::ofstream(installed + "/Lumaplot.hlp") << "$\n";
  const char* const oldPath = std::getenv("PATH");
  const std::string keptPath = oldPath != nullptr ? oldPath : "";
  ::setenv("PATH", (installed + ":" + keptPath).c_str(), 1);
  ::setenv("LUMAPLOT_TEST_LEAKED", "1", 1);

  auto environment = [](int, char**) {
    for (char** e = environ; *e != nullptr; ++e) std::printf("%s;", *e);
    std::printf("found=%s", DosSearchPath("Lumaplot.hlp").c_str());
    return 0;
  };
  struct Case {
    std::optional<std::string> path;
    std::map<std::string, std::string> env;
    const char* want;
  };
  const Case cases[] = {
      {std::nullopt, {}, "PATH=;found="},
      {"../bin", {{"LANG", "C"}}, "PATH=../bin;LANG=C;found="},
  };
  for (const Case& c : cases) {
    Scenario sc;
    sc.path = c.path;
    sc.env = c.env;
    sc.entry = environment;
    const Outcome o = RunScenario(sc);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, c.want);
  }
  // Given on the scenario's PATH, the file is found.
  Scenario sc;
  sc.path = installed;
  sc.entry = environment;
  EXPECT_EQ(RunScenario(sc).out, "PATH=" + installed + ";found=" + installed + "/Lumaplot.hlp");

  ::setenv("PATH", keptPath.c_str(), 1);
  ::unsetenv("LUMAPLOT_TEST_LEAKED");
  std::filesystem::remove_all(installed);
}

#if LUMAPLOT_LEAK_CHECK
// Memory no longer reachable, as a leak of ours would leave it.
[[gnu::noinline]] void Leak() {
  auto* block = static_cast<volatile char*>(::operator new(4096));
  block[0] = 1;
}

// The headless host ends the process with _exit, past the sanitizer's check at
// exit: it runs the leak check itself, so a leak fails the run. (Only a
// sanitizer build has the leak checker.)
TEST(Scenario, ALeakFailsTheRun) {
  Scenario sc;
  sc.entry = [](int, char**) {
    Leak();
    return 0;
  };
  const Outcome o = RunScenario(sc);
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.err.find("LeakSanitizer"), std::string::npos) << o.err;
  sc.entry = [](int, char**) { return 0; };
  EXPECT_EQ(RunScenario(sc).status, 0);
}
#endif

}  // namespace

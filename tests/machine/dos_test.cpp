// DOS services: version, handles and the null device, the current directory,
// the vector table, far addresses, the PATH search and the program's path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "machine/dos/dos.h"

namespace {

// Runs small programs against the DOS layer and compares what comes out. A test fills a Scenario
// with files, machine settings and an entry function, and RunScenario returns an Outcome with the
// printed text, error text, status and directories. The entries capture nothing, so they report by
// printing compact results or returning a distinct status, and the test asserts afterwards. Two
// tests go without a Scenario: the one on directory parts calls the functions directly, and the
// one on closed standard handles forks its own child.
TEST(Dos, VersionComesFromTheMachine) {
  struct Case {
    int major, minor;
    const char* want;
  };
  for (const Case c : {Case{5, 0, "5.0"}, Case{2, 11, "2.11"}, Case{3, 30, "3.30"}}) {
    Scenario sc;
    sc.host.machine.dosMajor = c.major;
    sc.host.machine.dosMinor = c.minor;
    sc.entry = [](int, char**) {
      std::printf("%d.%d", DosVersionMajor(), DosVersionMinor());
      return 0;
    };
    EXPECT_EQ(RunScenario(sc).out, c.want);
  }
}

TEST(Dos, StandardOutputIsDivertedToNulAndGivenBack) {
  Scenario sc;
  sc.entry = [](int, char**) {
    std::printf("before ");  // still buffered when the handles change
    const int nul = DosOpen("NUL", DosWrite);
    // The duplicate must be taken before handle 1 is replaced, since it is the only way back to
    // the original output.
    const int saved = DosDup(1);
    // Once handle 1 refers to the null device, the handle that opened it is no longer needed.
    // Status 1 marks a failure while diverting, 2 one while restoring.
    if (nul < 0 || saved < 0 || DosDup2(nul, 1) != 0 || DosClose(nul) != 0) return 1;
    std::printf("hidden ");
    std::fprintf(stderr, "stderr stays\n");
    // "hidden " may still sit in the stdio buffer here. The expected "before after" holds only if
    // buffered text goes to the handle that was in place when it was printed, at both switches.
    if (DosDup2(saved, 1) != 0 || DosClose(saved) != 0) return 2;
    std::printf("after");
    return 0;
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "before after");
  EXPECT_EQ(o.err, "stderr stays\n");
}

TEST(Dos, TheNullDeviceInAnyCase) {
  Scenario sc;
  sc.files = {{"real.txt", "abc"}};
  sc.entry = [](int, char**) {
    // An extension does not matter, so nul.txt is still the device, while nulx and null are
    // ordinary names of files that do not exist.
    for (const char* name : {"nul", "Nul", "NUL", "nul.txt", "nulx", "null", "real.txt", "missing.txt"}) {
      const int h = DosOpen(name, DosRead);
      char c = 0;
      // Three results are told apart: -1 for a refused open, 0 for the immediate end of file on
      // the null device, and 1 for a byte read from real.txt.
      const long n = h < 0 ? -1 : static_cast<long>(::read(h, &c, 1));
      std::printf("%s:%ld ", name, n);
      if (h >= 0) DosClose(h);
    }
    return 0;
  };
  EXPECT_EQ(RunScenario(sc).out, "nul:0 Nul:0 NUL:0 nul.txt:0 nulx:-1 null:-1 real.txt:1 missing.txt:-1 ");
}

TEST(Dos, TheCurrentDirectoryOfAnyLengthIsKeptAndRestored) {
  std::string deep;
  // Twelve names of 40 letters, each with its slash, make 12 * 41 = 492 characters.
  for (int i = 0; i < 12; ++i) deep += std::string(40, static_cast<char>('a' + i)) + "/";
  Scenario sc;
  sc.files = {{deep + "marker", "m"}};
  // Static, so that the entry can reach it without a capture.
  static std::string target;
  target = deep;
  sc.entry = [](int, char**) {
    const std::string start = DosGetCurrentDirectory();
    if (!DosSetCurrentDirectory(target)) return 1;
    const std::string inside = DosGetCurrentDirectory();
    // Opening by bare name shows that the process really moved, not just that the reported
    // directory changed.
    std::FILE* f = std::fopen("marker", "r");
    if (f == nullptr) return 2;
    std::fclose(f);
    // The second call is tried only when the first was refused. Both a missing directory and an
    // empty name must leave the current directory as it was.
    const bool refused = !DosSetCurrentDirectory("no/such/dir") && !DosSetCurrentDirectory("");
    const bool unchanged = DosGetCurrentDirectory() == inside;
    if (!DosSetCurrentDirectory(start)) return 3;
    std::printf("%zu %d %d %s", inside.size() - start.size(), refused ? 1 : 0, unchanged ? 1 : 0,
                DosGetCurrentDirectory() == start ? "back" : "lost");
    return 0;
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, std::to_string(deep.size()) + " 1 1 back");  // "/" + the path less its last "/"
  EXPECT_EQ(o.finalCwd, o.dir);
}

TEST(Dos, VectorsSixtyToSixtySixAreFreeUnlessOccupied) {
  // Returns one digit for each vector from 0x60 to 0x66, 1 for occupied. With 0x62 and 0x66 taken,
  // the third and seventh digits are set: 0010001.
  auto run = [](std::vector<int> occupied) {
    Scenario sc;
    sc.host.machine.occupiedVectors = std::move(occupied);
    sc.entry = [](int, char**) {
      for (int n = 0x60; n <= 0x66; ++n) std::printf("%d", DosVectorIsNull(DosGetVect(n)) ? 0 : 1);
      return 0;
    };
    return RunScenario(sc).out;
  };
  EXPECT_EQ(run({}), "0000000");
  EXPECT_EQ(run({0x60, 0x61, 0x62, 0x63, 0x64, 0x65}), "1111110");
  EXPECT_EQ(run({0x62, 0x66}), "0010001");
}

int Calls = 0;
// Changes a general register, the carry flag and a segment register, so the caller can see that
// all three come back through the references.
void Doubler(DosRegs& r, DosSRegs& s) {
  ++Calls;
  r.ax = static_cast<std::uint16_t>(r.ax * 2);
  r.cflag = 1;
  s.es = 0x1234;
}

TEST(Dos, SoftwareInterruptsRunThroughTheTable) {
  Scenario sc;
  sc.entry = [](int, char**) {
    DosSetVect(0x64, DosVector{nullptr, Doubler});
    DosRegs r;
    r.ax = 21;
    DosSRegs s;
    DosInt86x(0x64, r, s);
    std::printf("%u %u %x %d;", r.ax, r.cflag, s.es, Calls);
    DosSetVect(0x64, DosVector{});
    DosInt86x(0x64, r, s);  // null: nothing runs
    // Numbers outside the table are ignored when set, so the call through 300 below finds nothing
    // to run and reading it back gives a null vector.
    DosSetVect(300, DosVector{nullptr, Doubler});
    DosSetVect(-1, DosVector{nullptr, Doubler});
    DosInt86x(300, r, s);  // outside the table: nothing either
    // Still 42 and one call: had Doubler run again, ax would be 84 and the count 2.
    std::printf("%u %d %d", r.ax, Calls, DosVectorIsNull(DosGetVect(300)) ? 1 : 0);
    return 0;
  };
  EXPECT_EQ(RunScenario(sc).out, "42 1 1234 1;42 1 1");
}

TEST(Dos, FarAddressesResolveInsideNamedBlocksOnly) {
  Scenario sc;
  sc.entry = [](int, char**) {
    static std::uint8_t a[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    static std::uint8_t b[4] = {0xcd, 0x60, 0xcb, 0};
    std::uint16_t sa = 0, oa = 0, sb = 0, ob = 0, si = 0, oi = 0;
    DosFarAddress(a, sizeof a, sa, oa);
    DosFarAddress(b, sizeof b, sb, ob);
    // An address inside a block already named gets that block's segment and its distance from the
    // start, here 5, rather than a segment of its own.
    DosFarAddress(a + 5, 4, si, oi);  // inside a
    // Offset 12 and length 4 end exactly at the block's 16 bytes, so this resolves. Offset 13
    // would need a 17th byte and gives null.
    const std::uint8_t* p = DosFarBytes(sa, 12, 4);
    std::printf("%d %d %d %d %d %d %d %d", sa != sb ? 1 : 0, oa, si == sa ? 1 : 0, oi, p == a + 12 ? 1 : 0,
                DosFarBytes(sa, 13, 4) == nullptr ? 1 : 0, DosFarBytes(sb, 0, 3)[1],
                DosFarBytes(static_cast<std::uint16_t>(sb + 1), 0, 1) == nullptr ? 1 : 0);
    return 0;
  };
  EXPECT_EQ(RunScenario(sc).out, "1 0 1 5 1 1 96 1");
}

TEST(Dos, SearchTakesTheCurrentDirectoryThenPathInOrder) {
  struct Case {
    std::map<std::string, std::string> files;  // the program runs in work/
    const char* path;
    const char* want;  // "CWD" for work/'s own file; "" when found nowhere
  };
  // The rows also fix that an empty PATH element is skipped, that a trailing slash is not doubled
  // in the result, and that a directory bearing the file's name is passed over.
  const Case cases[] = {
      {{{"work/f.cfg", "w"}, {"a/f.cfg", "a"}, {"b/f.cfg", "b"}}, "../a:../b", "CWD"},
      {{{"a/f.cfg", "a"}, {"b/f.cfg", "b"}}, "../a:../b", "../a/f.cfg"},
      {{{"a/f.cfg", "a"}, {"b/f.cfg", "b"}}, "../b:../a", "../b/f.cfg"},
      {{{"b/f.cfg", "b"}}, "../a::../b", "../b/f.cfg"},
      {{{"a/f.cfg/inner", "a directory is no match"}, {"b/f.cfg", "b"}}, "../a:../b/", "../b/f.cfg"},
      {{{"a/f.cfg", "a"}}, "", ""},
      {{{"c/f.cfg", "c"}}, "../a:../b", ""},
  };
  for (const Case& c : cases) {
    Scenario sc;
    sc.files = c.files;
    sc.cwd = "work";
    sc.path = c.path;
    sc.entry = [](int, char**) {
      // The second name has a directory part, so it is taken as it stands and PATH plays no role.
      std::printf("%s|%s", DosSearchPath("f.cfg").c_str(), DosSearchPath("../b/f.cfg").c_str());
      return 0;
    };
    const Outcome o = RunScenario(sc);
    // A match in the current directory comes back as a full path, one from PATH as the element
    // joined to the name.
    const std::string want = std::string(c.want) == "CWD" ? o.dir + "/work/f.cfg" : c.want;
    const std::string direct = c.files.count("b/f.cfg") != 0 ? "../b/f.cfg" : "";
    EXPECT_EQ(o.out, want + "|" + direct) << "PATH=" << c.path;
  }
}

// Here only "/" separates directories: a backslash or a colon is a character
// of a name (the Windows build's names: tests/windows).
TEST(Dos, NamesWithADirectoryPart) {
  struct Case {
    const char* name;
    bool hasDirectory;
    // Counts the last slash too: "data/" is 5 and a file in the root has 1. Without a slash it is
    // 0.
    std::size_t directoryLength;
  } const cases[] = {
      {"lumaplot.CFG", false, 0},          {"data/lumaplot.CFG", true, 5},
      {"/usr/bin/lumaplot", true, 9},      {"/lumaplot", true, 1},
      {"data\\lumaplot.CFG", false, 0},    {"C:lumaplot.CFG", false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosNameHasDirectory(c.name), c.hasDirectory) << c.name;
    EXPECT_EQ(DosDirectoryLength(c.name), c.directoryLength) << c.name;
  }
}

TEST(Dos, ProgramPathIsTheRunningExecutableFromDos3On) {
  // On Linux this link names the running binary, which is what the DOS layer must report when no
  // path is configured.
  const std::string running = std::filesystem::read_symlink("/proc/self/exe").string();
  struct Case {
    const char* configured;
    int major;
    std::string want;
  };
  const Case cases[] = {
      {"", 5, running},
      {"", 3, running},
      {"/opt/lp/bin/lumaplot", 5, "/opt/lp/bin/lumaplot"},
      {"/opt/lp/bin/lumaplot", 2, ""},  // DOS 2 gives a program no path
      {"", 2, ""},
  };
  for (const Case& c : cases) {
    Scenario sc;
    sc.host.machine.programPath = c.configured;
    sc.host.machine.dosMajor = c.major;
    sc.entry = [](int, char**) {
      std::printf("%s", DosProgramPath().c_str());
      return 0;
    };
    EXPECT_EQ(RunScenario(sc).out, c.want) << c.configured << " DOS " << c.major;
  }
}

TEST(Dos, ExitFlushesAndEndsWithTheStatus) {
  Scenario sc;
  // The return type is spelled out because the body has no return statement; DosExit does not come
  // back.
  sc.entry = [](int, char**) -> int {
    std::printf("unflushed");
    DosExit(42);
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, 42);
  EXPECT_EQ(o.out, "unflushed");
}

// A standard handle closed at start stays one that fails to write, and no file
// opened later takes its number (its output would land in that file).
TEST(Dos, AClosedStandardHandleIsHeldAndStillFails) {
  // The process id keeps parallel runs apart. The name is built before the fork so that parent and
  // child agree on it.
  const std::string path = "/tmp/lumaplot-dos-held-" + std::to_string(::getpid());
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(1);
    ::close(2);
    // Must come after the two closes, since it is the start that has to find the handles closed
    // and hold their numbers.
    DosMachineStart(5, 0, {}, "/lumaplot");
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // open takes the lowest free number, so without a placeholder on 1 and 2 the new file could
    // land there.
    if (file == 1 || file == 2) ::_exit(10);
    if (::write(1, "x", 1) >= 0 || ::write(2, "x", 1) >= 0) ::_exit(11);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: a file took a standard handle's number, 11: a write succeeded";
  std::remove(path.c_str());
}

// Output that does not arrive changes the status of any exit.
TEST(Dos, ExitAfterLostOutputEndsWithItsOwnStatus) {
  Scenario sc;
  sc.entry = [](int, char**) -> int {
    std::fflush(stdout);
    // On Linux each write to this device fails for lack of space, which gives the error text
    // expected below.
    const int full = DosOpen("/dev/full", DosWrite);
    DosDup2(full, 1);
    // The text is short enough to stay in the buffer, so the failure shows only when DosExit
    // flushes, and the requested 99 gives way to DosOutputLost.
    std::printf("lost");
    DosExit(99);
  };
  const Outcome o = RunScenario(sc);
  EXPECT_EQ(o.status, DosOutputLost);
  EXPECT_EQ(o.err, "Output lost: the standard output could not be written: No space left on device\n");
}

}  // namespace

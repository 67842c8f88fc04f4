// The DOS services' names on Windows: backslashes and drives, PATH's ";", the
// null device and the program's own path (the tests of tests/machine run
// programs in a child made by fork, which Windows has not).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/dos/dos.h"

namespace {

namespace fs = std::filesystem;

// The length covers everything up to and including the last separator, or the drive's colon when
// no separator follows. For "C:\Lumaplot\lumaplot.exe" that is 3 for "C:\" plus 9 for "Lumaplot\",
// so 12.
TEST(WindowsDos, NamesWithADirectoryPart) {
  struct Case {
    const char* name;
    bool hasDirectory;
    std::size_t directoryLength;
  } const cases[] = {
      {"lumaplot.CFG", false, 0},
      {"data\\lumaplot.CFG", true, 5},
      {"data/lumaplot.CFG", true, 5},
      {"C:lumaplot.CFG", true, 2},
      {"C:\\Lumaplot\\lumaplot.exe", true, 12},
      {"C:\\lumaplot.exe", true, 3},
      {"\\\\server\\share\\lumaplot.exe", true, 15},
      {"1:x", false, 0},  // no drive: a drive is a letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosNameHasDirectory(c.name), c.hasDirectory) << c.name;
    EXPECT_EQ(DosDirectoryLength(c.name), c.directoryLength) << c.name;
  }
}

// PATH and the current directory belong to the whole process, so each test's changes must be
// undone before another test runs.
class WindowsSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("lumaplot-dos-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // The seed can repeat between runs, so a tree left under the same name is cleared first.
    fs::remove_all(root_);
    fs::create_directories(root_ / "first");
    fs::create_directories(root_ / "second");
    fs::create_directories(root_ / "here");
    std::ofstream(root_ / "second" / "found.txt") << "x";
    std::ofstream(root_ / "here" / "local.txt") << "x";
    const char* path = std::getenv("PATH");
    // Copied at once, since a later _putenv_s may invalidate the pointer getenv returned.
    savedPath_ = path != nullptr ? path : "";
    savedCwd_ = fs::current_path();
    fs::current_path(root_ / "here");
  }
  void TearDown() override {
    // Must come before remove_all: Windows does not delete a directory that is a process's current
    // one.
    fs::current_path(savedCwd_);
    _putenv_s("PATH", savedPath_.c_str());
    fs::remove_all(root_);
  }
  std::string Dir(const char* name) const { return (root_ / name).string(); }

  fs::path root_, savedCwd_;
  std::string savedPath_;
};

TEST_F(WindowsSearch, PathIsSplitAtSemicolonsAndJoinedWithBackslashes) {
  // Only the second entry ends in a backslash and only it holds found.txt, so the search has to
  // pass "first" and add no second backslash.
  const std::string list = Dir("first") + ";" + Dir("second") + "\\";
  _putenv_s("PATH", list.c_str());
  EXPECT_EQ(DosSearchPath("found.txt"), Dir("second") + "\\found.txt");
  EXPECT_EQ(DosSearchPath("missing.txt"), "");
  // A name with a directory part is looked for only where it points.
  EXPECT_EQ(DosSearchPath("second\\found.txt"), "");
  EXPECT_EQ(DosSearchPath(Dir("second") + "\\found.txt"), Dir("second") + "\\found.txt");
}

TEST_F(WindowsSearch, TheCurrentDirectoryIsADriveAndAPath) {
  const std::string cwd = DosGetCurrentDirectory();
  // Stops the test before the indexing below could run past a short result.
  ASSERT_GE(cwd.size(), 3u);
  EXPECT_EQ(cwd[1], ':') << cwd;
  EXPECT_EQ(cwd[2], '\\') << cwd;
  EXPECT_EQ(DosSearchPath("local.txt"), cwd + "\\local.txt");
  ASSERT_TRUE(DosSetCurrentDirectory(Dir("first")));
  // Asked of the standard library, so the change is seen to reach the process's real directory.
  EXPECT_EQ(fs::current_path(), root_ / "first");
  ASSERT_TRUE(DosSetCurrentDirectory(cwd));
  EXPECT_EQ(DosGetCurrentDirectory(), cwd);
}

TEST(WindowsDos, TheNullDeviceTakesWrites) {
  const int nul = DosOpen("NUL", DosWrite);
  ASSERT_GE(nul, 0);
  EXPECT_EQ(DosClose(nul), 0);
  EXPECT_LT(DosOpen("no-such-file.txt", DosRead), 0);
}

TEST(WindowsDos, TheProgramsPathIsTheRunningExecutable) {
  DosMachineStart(5, 0, {}, "");
  const std::string path = DosProgramPath();
  ASSERT_GE(path.size(), 3u);
  EXPECT_EQ(path[1], ':') << path;
  // The name is fixed here, so renaming the test executable means changing this line too.
  EXPECT_EQ(fs::path(path).filename(), "windows_tests.exe") << path;
  EXPECT_TRUE(fs::is_regular_file(path)) << path;
}

}  // namespace

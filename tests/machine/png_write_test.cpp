// Where a PNG goes: new files, files replaced, links, devices, FIFOs, and what
// is left when the picture cannot be written.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "machine/host/png.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    char name[] = "/tmp/lumaplot-png-XXXXXX";
    if (::mkdtemp(name) == nullptr) ADD_FAILURE() << "mkdtemp";
    path = name;
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, ec);
    for (const auto& entry : fs::recursive_directory_iterator(path, ec))
      if (entry.is_directory(ec)) fs::permissions(entry.path(), fs::perms::owner_all, ec);
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
  // The names in the directory, for finding what a write left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A picture of many colours, so that its PNG runs to several kilobytes.
struct Picture {
  std::vector<std::uint8_t> pixels;
  HostRgb palette[16];
  HostScreen screen;
  Picture() : pixels(200 * 150) {
    std::uint32_t v = 12345;
    for (std::uint8_t& p : pixels) {
      v = v * 1103515245u + 12345u;
      p = static_cast<std::uint8_t>((v >> 16) & 15);
    }
    for (int i = 0; i < 16; ++i)
      palette[i] = HostRgb{static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i), 7};
    screen = HostScreen{200, 150, pixels.data(), palette, 16};
  }
  std::string Png() const {
    std::vector<std::uint8_t> png;
    EXPECT_TRUE(PngEncode(screen, png));
    return std::string(png.begin(), png.end());
  }
};

// Runs f in a child process and returns its status: for limits and users that
// must not touch the test's own process.
int InChild(const std::function<int()>& f) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(f());
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In a child: makes the process one that cannot write into a directory it does
// not own (root writes anywhere, so a root test runs as nobody).
bool BecomeUnprivileged() { return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0); }

TEST(PngWrite, ANewFileHoldsThePictureAndNothingElseIsLeft) {
  const Picture p;
  TempDir dir;
  ASSERT_TRUE(PngWrite(p.screen, dir / "new.png"));
  EXPECT_EQ(ReadAll(dir / "new.png"), p.Png());
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"new.png"});
}

// The temporary file's name stays within a file name's length.
TEST(PngWrite, ANameOfTheLongestLength) {
  const Picture p;
  TempDir dir;
  const std::string name = std::string(251, 'n') + ".png";
  ASSERT_TRUE(PngWrite(p.screen, dir / name));
  EXPECT_EQ(ReadAll(dir / name), p.Png());
  EXPECT_EQ(dir.Names(), std::vector<std::string>{name});
}

TEST(PngWrite, AnExistingFileIsReplacedWithItsPermissions) {
  const Picture p;
  TempDir dir;
  WriteText(dir / "old.png", "an older picture, longer than nothing");
  ASSERT_EQ(::chmod((dir / "old.png").c_str(), 0640), 0);
  ASSERT_TRUE(PngWrite(p.screen, dir / "old.png"));
  EXPECT_EQ(ReadAll(dir / "old.png"), p.Png());
  struct stat st {};
  ASSERT_EQ(::stat((dir / "old.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"old.png"});
}

// A picture that cannot be completed (here: the file size limit stops it half
// way) leaves the file it was to replace as it was, and no temporary file.
TEST(PngWrite, AnExistingFileIsKeptWhenThePictureCannotBeCompleted) {
  const Picture p;
  ASSERT_GT(p.Png().size(), 4096u);
  TempDir dir;
  const std::string old = "the user's own file";
  WriteText(dir / "keep.png", old);
  const int status = InChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    return PngWrite(p.screen, dir / "keep.png") ? 11 : 0;
  });
  EXPECT_EQ(status, 0) << "10: no limit, 11: written under the limit";
  EXPECT_EQ(ReadAll(dir / "keep.png"), old);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"keep.png"});
}

TEST(PngWrite, ADirectoryThatCannotBeWrittenKeepsItsFiles) {
  const Picture p;
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
  const std::string locked = dir / "locked";
  ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
  WriteText(locked + "/old.png", "old");
  ASSERT_EQ(::chmod((locked + "/old.png").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  const int status = InChild([&] {
    if (!BecomeUnprivileged()) return 10;
    if (PngWrite(p.screen, locked + "/old.png")) return 11;
    if (PngWrite(p.screen, locked + "/new.png")) return 12;
    return 0;
  });
  EXPECT_EQ(status, 0) << "10: no unprivileged user, 11: replaced, 12: created";
  EXPECT_EQ(ReadAll(locked + "/old.png"), "old");
  EXPECT_FALSE(fs::exists(locked + "/new.png"));
  EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
  // A path through a file, or naming a directory, is no picture either.
  WriteText(dir / "file", "x");
  EXPECT_FALSE(PngWrite(p.screen, dir / "file/x.png"));
  EXPECT_FALSE(PngWrite(p.screen, locked));
  EXPECT_TRUE(fs::is_directory(locked));
  EXPECT_EQ(ReadAll(dir / "file"), "x");
}

// A device that fails is written directly and stays: /dev/full, only read as a
// target that cannot take the picture.
TEST(PngWrite, AFullDeviceFailsAndStays) {
  const Picture p;
  ASSERT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_FALSE(PngWrite(p.screen, "/dev/full"));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(PngWrite, AFifoIsWrittenDirectlyAndStays) {
  const Picture p;
  TempDir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = ReadAll(fifo); });
  const bool written = PngWrite(p.screen, fifo);
  reader.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(got, p.Png());
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"pipe"});
}

// A link is followed: the file it names gets the picture, the link stays a link,
// relative links count from their own directory, and a loop is no picture.
TEST(PngWrite, ALinkIsFollowedAndStays) {
  const Picture p;
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);
  WriteText(dir / "real.png", "old");
  struct Case {
    const char* link;
    const char* target;  // as the link holds it
    const char* written;  // the file that gets the picture
  };
  const Case cases[] = {
      {"to-real.png", "real.png", "real.png"},
      {"sub/up.png", "../real.png", "real.png"},
      {"dangling.png", "sub/made.png", "sub/made.png"},
      {"chain.png", "sub/up.png", "real.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    fs::remove(dir / "real.png");
    WriteText(dir / "real.png", "old");
    fs::create_symlink(c.target, dir / c.link);
    ASSERT_TRUE(PngWrite(p.screen, dir / c.link));
    EXPECT_TRUE(fs::is_symlink(dir / c.link));
    EXPECT_EQ(fs::read_symlink(dir / c.link).string(), c.target);
    EXPECT_EQ(ReadAll(dir / c.written), p.Png());
  }
  fs::create_symlink("loop-b.png", dir / "loop-a.png");
  fs::create_symlink("loop-a.png", dir / "loop-b.png");
  EXPECT_FALSE(PngWrite(p.screen, dir / "loop-a.png"));
  EXPECT_TRUE(fs::is_symlink(dir / "loop-a.png"));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"chain.png", "dangling.png", "loop-a.png", "loop-b.png",
                                                   "real.png", "sub", "to-real.png"}));
}

TEST(PngWrite, AStreamGetsThePictureAndAFailedOneIsAFailure) {
  const Picture p;
  TempDir dir;
  std::FILE* out = std::fopen((dir / "out").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(PngWriteStream(p.screen, out));
  std::fclose(out);
  EXPECT_EQ(ReadAll(dir / "out"), p.Png());
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(PngWriteStream(p.screen, full));
  std::fclose(full);
}

// F12's names: a name that names anything (a file, a link, even one that leads
// nowhere) is passed by, and what it names stays as it was.
TEST(PngWriteNumbered, TakesTheNextFreeNumber) {
  const Picture p;
  TempDir dir;
  const std::string prefix = dir / "lumaplot-";
  WriteText(prefix + "001.png", "mine");
  fs::create_symlink(dir / "elsewhere.png", prefix + "002.png");
  EXPECT_EQ(PngWriteNumbered(p.screen, prefix, ".png", 99999), prefix + "003.png");
  EXPECT_EQ(PngWriteNumbered(p.screen, prefix, ".png", 99999), prefix + "004.png");
  EXPECT_EQ(ReadAll(prefix + "001.png"), "mine");
  EXPECT_TRUE(fs::is_symlink(prefix + "002.png"));
  EXPECT_FALSE(fs::exists(dir / "elsewhere.png"));
  EXPECT_EQ(ReadAll(prefix + "003.png"), p.Png());
  EXPECT_EQ(ReadAll(prefix + "004.png"), p.Png());
  // Every number taken: nothing written.
  EXPECT_EQ(PngWriteNumbered(p.screen, prefix, ".png", 4), "");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"lumaplot-001.png", "lumaplot-002.png", "lumaplot-003.png",
                                                   "lumaplot-004.png"}));
}

TEST(PngWriteNumbered, AFailureLeavesNoClaimBehind) {
  const Picture p;
  TempDir dir;
  const std::string prefix = dir / "lumaplot-";
  const int status = InChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    return PngWriteNumbered(p.screen, prefix, ".png", 99999).empty() ? 0 : 11;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(dir.Names().empty());
  EXPECT_EQ(PngWriteNumbered(p.screen, dir / "missing/lumaplot-", ".png", 99999), "");
}

}  // namespace

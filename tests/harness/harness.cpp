// The scenario runner: a fresh process per run on the headless host, with its
// output, its report and a wall-clock limit; and reading text back from a picture.
#include "harness/harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "machine/bgi/graphics.h"
#include "machine/dos/dos.h"
#include "machine/host/headless/report.h"
#include "machine/host/png.h"

namespace fs = std::filesystem;

namespace {

// Run directories live until the test process ends; only the process that made
// them removes them (a scenario's child never does).
struct RunDirs {
  // Taken on the first call of Dirs(). A forked child inherits this value but has a process number
  // of its own, so the exit handler finds a mismatch there and leaves the directories to the
  // parent.
  pid_t owner = ::getpid();
  std::vector<fs::path> dirs;
};
RunDirs& Dirs() {
  // Allocated once and never deleted: the exit handler registered here still reads the list when
  // the process ends, whatever static objects are destroyed by then.
  static RunDirs* dirs = [] {
    auto* d = new RunDirs;
    std::atexit([] {
      RunDirs& r = Dirs();
      if (::getpid() != r.owner) return;
      std::error_code ec;
      for (const fs::path& p : r.dirs) fs::remove_all(p, ec);
    });
    return d;
  }();
  return *dirs;
}

std::string MakeRunDir() {
  // mkdtemp writes the unique name over the six X's in place, so tmpl is the real path afterwards.
  // An empty result tells the caller that no directory was made.
  std::string tmpl = (fs::temp_directory_path() / "lumaplot-run-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) return std::string();
  Dirs().dirs.emplace_back(tmpl);
  return tmpl;
}

// A relative path that stays inside the run directory.
bool Inside(const std::string& rel) {
  // The test goes by path component: "a/../b" is refused although it would end up inside, while
  // "a..b" is an ordinary name and passes.
  const fs::path p(rel);
  if (rel.empty() || p.is_absolute()) return false;
  for (const fs::path& part : p) {
    if (part == "..") return false;
  }
  return true;
}

bool WriteFixture(const fs::path& dir, const std::string& rel, const std::string& contents) {
  if (!Inside(rel)) return false;
  const fs::path file = dir / rel;
  // An error from making the directories is not looked at here; it shows when the file cannot be
  // opened, which makes the flush below fail.
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary);
  out << contents;
  // Flushing before the test brings out write errors that would otherwise stay in the buffer until
  // the destructor, where nobody sees them.
  return static_cast<bool>(out.flush());
}

// The child's side: never returns.
[[noreturn]] void RunChild(const Scenario& sc, const std::string& cwd, int outFd, int errFd, int reportFd) {
  const int nul = ::open("/dev/null", O_RDONLY);
  if (nul >= 0) {
    ::dup2(nul, 0);
    ::close(nul);
  }
  ::dup2(outFd, 1);
  ::dup2(errFd, 2);
  ::close(outFd);
  ::close(errFd);
  if (::chdir(cwd.c_str()) != 0) {
    std::fprintf(stderr, "harness: cannot enter %s\n", cwd.c_str());
    ::_exit(126);
  }
  // The environment is the scenario's alone, so that nothing installed on this
  // machine (a help file along the real PATH) changes what the program finds.
  ::clearenv();
  ::setenv("PATH", sc.path.value_or("").c_str(), 1);
  // Set after PATH and with overwriting on, so an entry named PATH in the scenario's env wins over
  // sc.path.
  for (const auto& [name, value] : sc.env) ::setenv(name.c_str(), value.c_str(), 1);
  if (!sc.entry) {
    std::fputs("harness: the scenario has no entry\n", stderr);
    ::_exit(127);
  }
  try {
    HeadlessConfig config = sc.host;
    config.reportFd = reportFd;
    HeadlessStart(config);
    // The entry takes writable char pointers, so it gets a copy of the arguments; the scenario is
    // const. The closing null pointer is what a C main expects at argv[argc], and is not counted
    // in argc.
    std::vector<std::string> args = sc.args;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status = sc.entry(static_cast<int>(args.size()), argv.data());
    DosExit(status);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "harness: the program threw: %s\n", e.what());
  } catch (...) {
    std::fputs("harness: the program threw\n", stderr);
  }
  std::fflush(stderr);
  // Ending by a signal keeps a thrown exception apart from an ordinary exit status: the parent
  // sees SIGABRT and reports 128 + 6 = 134.
  std::abort();
}

// Reads the three pipes to their ends, or until the deadline.
bool Collect(int outFd, int errFd, int reportFd, std::string& out, std::string& err, std::string& report,
             std::chrono::steady_clock::time_point deadline) {
  // All three pipes are watched together. Reading them one after another could deadlock: the child
  // would block on a full pipe while the parent waited for the end of a different one.
  struct pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {reportFd, POLLIN, 0}};
  std::string* sinks[3] = {&out, &err, &report};
  int open = 3;
  char buf[65536];
  while (open > 0) {
    // Recomputed on each turn, so output that keeps arriving cannot push the deadline back. A
    // remainder under one millisecond rounds down to 0 and counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int ready = ::poll(fds, 3, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) return false;
    for (int i = 0; i < 3; ++i) {
      // A pipe whose writer has gone may report POLLHUP without POLLIN; it must still be read so
      // that the end of file is noticed and the pipe is counted as finished.
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips negative descriptors, so a finished pipe drops out of the set while the
        // others keep their places beside their sinks. The caller still closes the real
        // descriptor.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

// The cell at (x, y) shows glyph c: its ink pixels, as `isInk` tells them, are exactly the glyph's.
template <typename InkTest>
bool CellIsGlyph(const Screen& s, int x, int y, unsigned char c, InkTest isInk) {
  const std::uint8_t* g = BgiGlyph(c);
  if (g == nullptr) return false;
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      // Each glyph row is one byte with the leftmost pixel in the high bit: column 0 tests 0x80,
      // column 7 tests 0x01. Pixels that should be blank are compared too, so a glyph with extra
      // ink does not match.
      const bool want = (g[row] & (0x80 >> col)) != 0;
      if (isInk(s.At(x + col, y + row)) != want) return false;
    }
  }
  return true;
}

// Where glyph c has its first ink pixel; false for a blank glyph.
bool FirstInk(unsigned char c, int& row, int& col) {
  const std::uint8_t* g = BgiGlyph(c);
  if (g == nullptr) return false;
  // The search runs along rows from the top, and row and col are the caller's variables: they hold
  // the position on success and are both 8 after a blank glyph.
  for (row = 0; row < 8; ++row) {
    for (col = 0; col < 8; ++col) {
      if ((g[row] & (0x80 >> col)) != 0) return true;
    }
  }
  return false;
}

}  // namespace

// Prepares the directory and files, forks the program, gathers its output and report, then reaps
// it. A failure in the harness is recorded as a test failure and returns the outcome as filled in
// so far, so callers get no exception.
Outcome RunScenario(const Scenario& sc, int limitSeconds) {
  Outcome o;
  // The program also looks in the system's directory, which no scenario can
  // give or take: one there (an installed package) would change what it reads.
  std::error_code exists;
  if (fs::exists("/etc/lumaplot", exists)) {
    ADD_FAILURE() << "harness: /etc/lumaplot exists (an installed Lumaplot; apt purge lumaplot removes it): "
                     "the program would read its files there instead of the scenario's";
    return o;
  }
  o.dir = MakeRunDir();
  if (o.dir.empty()) {
    ADD_FAILURE() << "harness: cannot make a run directory";
    return o;
  }
  for (const auto& [rel, contents] : sc.files) {
    if (!WriteFixture(o.dir, rel, contents)) {
      ADD_FAILURE() << "harness: cannot write the fixture file " << rel;
      return o;
    }
  }
  if (!sc.cwd.empty() && !Inside(sc.cwd)) {
    ADD_FAILURE() << "harness: the working directory " << sc.cwd << " is outside the run directory";
    return o;
  }
  const std::string cwd = sc.cwd.empty() ? o.dir : (fs::path(o.dir) / sc.cwd).string();
  std::error_code ec;
  fs::create_directories(cwd, ec);

  int outPipe[2], errPipe[2], reportPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0 || ::pipe2(reportPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "harness: cannot make pipes";
    return o;
  }
  // Anything still buffered in stdio would be copied by the fork and could be written twice, once
  // by each process.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "harness: cannot fork";
    return o;
  }
  if (pid == 0) {
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    ::close(reportPipe[0]);
    RunChild(sc, cwd, outPipe[1], errPipe[1], reportPipe[1]);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  ::close(reportPipe[1]);

  std::string report;
  // The parent has closed its write ends by now; with one still open, the pipe would never reach
  // its end and Collect would run to the deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  if (!Collect(outPipe[0], errPipe[0], reportPipe[0], o.out, o.err, report, deadline)) {
    ::kill(pid, SIGKILL);
    o.timedOut = true;
    ADD_FAILURE() << "harness: the scenario ran longer than " << limitSeconds << " s and was killed\n"
                  << "standard error so far:\n" << o.err;
  }
  ::close(outPipe[0]);
  ::close(errPipe[0]);
  ::close(reportPipe[0]);
  int wstatus = 0;
  // Also reached after a kill, so that no zombie process is left; a wait interrupted by a signal
  // is repeated.
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // An exit code is kept as it is, and a signal becomes 128 plus its number, as in a shell: a
  // killed scenario gives 128 + 9 = 137.
  if (WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) o.status = 128 + WTERMSIG(wstatus);

  HeadlessReport r;
  // A program that died before reporting leaves this empty; the screen, tones and directory then
  // keep their initial values, while status and output are still filled in.
  if (!report.empty() && HeadlessReportParse(report, r)) {
    o.tones = r.tones;
    o.finalCwd = r.cwd;
    o.graphicsOpen = r.graphicsOpen;
    o.screen.width = r.width;
    o.screen.height = r.height;
    o.screen.pixels = std::move(r.pixels);
    o.screen.palette = std::move(r.palette);
  }
  return o;
}

std::string ReadTextAt(const Screen& s, int x, int y, int n, int background) {
  std::string text;
  if (y < 0 || x < 0 || y + 8 > s.height) return text;
  // Stops at the last cell that fits whole: from x = 0 on a screen 20 wide, cells end at 8 and 16,
  // and the third would end at 24, so at most two characters are read.
  for (int i = 0; i < n && x + 8 * i + 8 <= s.width; ++i) {
    // Stays when no printable glyph matches, so a question mark in the result may also stand for
    // an unreadable cell.
    char found = '?';
    for (int c = 32; c <= 126; ++c) {
      if (CellIsGlyph(s, x + 8 * i, y, static_cast<unsigned char>(c), [&](int p) { return p != background; })) {
        found = static_cast<char>(c);
        break;
      }
    }
    text += found;
  }
  return text;
}

int CountInRect(const Screen& s, int color, int left, int top, int right, int bottom) {
  // Both edges are included: left 2 and right 4 cover three columns.
  int n = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) n += s.At(x, y) == color;
  return n;
}

std::vector<TextHit> FindText(const Screen& s, const std::string& text) {
  std::vector<TextHit> hits;
  if (text.empty()) return hits;
  // The first character with ink gives the colour to look for.
  std::size_t key = 0;
  int inkRow = 0, inkCol = 0;
  while (key < text.size() && !FirstInk(static_cast<unsigned char>(text[key]), inkRow, inkCol)) ++key;
  if (key == text.size()) return hits;
  const int span = 8 * static_cast<int>(text.size());
  // Leading blank characters give no colour, so the probe is shifted past them: for " A" the key
  // is 1 and the probe lies 8 pixels further right.
  const int keyX = 8 * static_cast<int>(key);
  for (int y = 0; y + 8 <= s.height; ++y) {
    for (int x = 0; x + span <= s.width; ++x) {
      // If the text starts at (x, y), this pixel must be ink, so its colour is the only candidate
      // and most positions are dismissed after one look. Colour 0 is taken as background, so text
      // drawn in it is not found.
      const int color = s.At(x + keyX + inkCol, y + inkRow);
      if (color == 0) continue;
      bool whole = true;
      for (std::size_t i = 0; i < text.size() && whole; ++i) {
        // Ink here is exactly the probed colour, and other colours count as background. Text is
        // therefore found on a coloured ground too, but not if its characters differ in colour.
        whole = CellIsGlyph(s, x + 8 * static_cast<int>(i), y, static_cast<unsigned char>(text[i]),
                            [&](int p) { return p == color; });
      }
      if (whole) hits.push_back(TextHit{x, y, color});
    }
  }
  return hits;
}

bool WritePng(const Screen& s, const std::string& path) {
  if (s.width <= 0 || s.height <= 0 || s.pixels.size() < static_cast<std::size_t>(s.width) * s.height) return false;
  HostScreen view;
  view.width = s.width;
  view.height = s.height;
  // The view only borrows the pixels and palette, so s must stay unchanged until PngWrite returns.
  view.pixels = s.pixels.data();
  view.palette = s.palette.empty() ? nullptr : s.palette.data();
  view.colors = static_cast<int>(s.palette.size());
  return PngWrite(view, path);
}

namespace {

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// libpng reports errors by longjmp; the frame that calls setjmp holds nothing
// with a destructor.
bool DecodePalette(std::FILE* file, PngReader& r, Screen& s, std::vector<png_bytep>& rows) {
  // setjmp gives 0 on the direct call and nonzero when libpng jumps back after an error, which
  // turns any later failure in this function into false. The rows vector belongs to the caller for
  // that reason.
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_init_io(r.png, file);
  png_read_info(r.png, r.info);
  // With 8-bit palette indices and no interlacing, a row is exactly width bytes, which the buffer
  // sizes and row pointers below depend on.
  if (png_get_color_type(r.png, r.info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(r.png, r.info) != 8 ||
      png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE)
    return false;
  png_colorp palette = nullptr;
  int colors = 0;
  if (png_get_PLTE(r.png, r.info, &palette, &colors) == 0) return false;
  s.width = static_cast<int>(png_get_image_width(r.png, r.info));
  s.height = static_cast<int>(png_get_image_height(r.png, r.info));
  s.palette.clear();
  for (int i = 0; i < colors; ++i) s.palette.push_back(HostRgb{palette[i].red, palette[i].green, palette[i].blue});
  s.pixels.assign(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height), 0);
  rows.resize(static_cast<std::size_t>(s.height));
  // The row pointers lead into s.pixels, so libpng decodes straight into the screen; the vector
  // must not be resized between here and the end of reading.
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = s.pixels.data() + y * static_cast<std::size_t>(s.width);
  png_read_image(r.png, rows.data());
  png_read_end(r.png, nullptr);
  return true;
}

}  // namespace

bool ReadPalettePng(const std::string& path, Screen& s) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return false;
  // Declared after the file, so it is destroyed first and libpng lets go before the file is
  // closed. It also cleans up on the early returns below. After a false result s may be partly
  // overwritten.
  PngReader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (r.png == nullptr) return false;
  r.info = png_create_info_struct(r.png);
  if (r.info == nullptr) return false;
  std::vector<png_bytep> rows;
  return DecodePalette(file.get(), r, s, rows);
}

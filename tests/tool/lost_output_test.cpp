// Output that does not arrive fails the run: the tools and the plotter with their
// standard output or standard error on a full device, closed, or a pipe whose
// reader has gone (SIGPIPE ignored, so the writes fail instead of killing).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/dos/dos.h"

namespace {

// Where a handle of the child goes.
enum class Sink { File, Full, Closed };

struct LostRun {
  int status = -1;
  std::string err;    // standard error, when it went to a file
  off_t inputRead = 0;  // how far the child read its standard input
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int OpenSink(Sink sink, const std::string& file) {
  if (sink == Sink::Full) return ::open("/dev/full", O_WRONLY);
  return ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

// Runs program with args in a fresh directory, its input from a file holding
// `input` (the offset is shared, so the parent sees how far the child read).
// With pipeReadBytes >= 0, standard output is a pipe of which the parent reads
// that many bytes and then closes it.
LostRun RunLosing(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                  Sink out, Sink err, int pipeReadBytes = -1) {
  char dir[] = "/tmp/lumaplot-lost-XXXXXX";
  if (::mkdtemp(dir) == nullptr) ADD_FAILURE() << "mkdtemp";
  const std::string base = dir, inPath = base + "/in", errPath = base + "/err", outPath = base + "/out";
  std::ofstream(inPath, std::ios::binary) << input;
  std::ofstream(base + "/lumaplot.CFG") << "NumOfSamples 100\n";  // the plotter's, found here
  const int in = ::open(inPath.c_str(), O_RDONLY);
  int pipeFds[2] = {-1, -1};
  if (pipeReadBytes >= 0 && ::pipe(pipeFds) != 0) ADD_FAILURE() << "pipe";
  std::vector<std::string> argvText = {program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_IGN);  // kept across exec
    // No display: the window program ends failing with its standard error no
    // terminal, and would show its message in a box to be answered.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const int o = pipeReadBytes >= 0 ? pipeFds[1] : OpenSink(out, outPath);
    const int e = OpenSink(err, errPath);
    if (in < 0 || o < 0 || e < 0 || ::chdir(dir) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    if (pipeFds[0] >= 0) ::close(pipeFds[0]);
    if (out == Sink::Closed) ::close(1);
    if (err == Sink::Closed) ::close(2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  LostRun run;
  if (pipeReadBytes >= 0) {
    ::close(pipeFds[1]);
    std::vector<char> got(static_cast<std::size_t>(pipeReadBytes) + 1);
    std::size_t have = 0;
    while (have < static_cast<std::size_t>(pipeReadBytes)) {
      const ssize_t n = ::read(pipeFds[0], got.data() + have, static_cast<std::size_t>(pipeReadBytes) - have);
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
    }
    ::close(pipeFds[0]);
  }
  int wstatus = 0;
  if (pid < 0 || ::waitpid(pid, &wstatus, 0) != pid) ADD_FAILURE() << "could not run " << program;
  else run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.inputRead = ::lseek(in, 0, SEEK_CUR);
  ::close(in);
  run.err = ReadFile(errPath);
  std::remove(inPath.c_str());
  std::remove(errPath.c_str());
  std::remove(outPath.c_str());
  std::remove((base + "/lumaplot.CFG").c_str());
  ::rmdir(dir);
  return run;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct LostCase {
  const char* program;
  std::vector<std::string> args;
  Sink out, err;
  int status;
  const char* told;  // on standard error, once; empty: nothing to look for
};

TEST(LostOutput, IsAFailureOfItsOwn) {
  ASSERT_EQ(DosOutputLost, 74);
  const char* const expr = LUMAPLOT_EXPR_TOOL;
  const char* const headless = LUMAPLOT_HEADLESS_TOOL;
  const char* const full = "Output lost: the standard output could not be written: No space left on device\n";
  const char* const closed = "Output lost: the standard output could not be written: Bad file descriptor\n";
  const std::vector<LostCase> cases = {
      {expr, {"print", "x+1"}, Sink::Full, Sink::File, 74, full},
      {expr, {"print", "x+1"}, Sink::Closed, Sink::File, 74, closed},
      {expr, {"derive", "x^3"}, Sink::Full, Sink::File, 74, full},
      {expr, {"--help"}, Sink::Full, Sink::File, 74, full},
      {expr, {"--version"}, Sink::Closed, Sink::File, 74, closed},
      {expr, {"print", "x+"}, Sink::File, Sink::Full, 74, ""},  // the message itself is lost
      {expr, {"print", "x+"}, Sink::File, Sink::File, 2, "One operand only\n"},
      {expr, {"eval", "1/0"}, Sink::File, Sink::Closed, 74, ""},  // the warning is lost
      {headless, {"--version"}, Sink::Full, Sink::File, 74, full},
      {headless, {"--help"}, Sink::Closed, Sink::File, 74, closed},
      {headless, {"--", "--version"}, Sink::Full, Sink::File, 74, full},
      {headless, {"--", "--version"}, Sink::Closed, Sink::File, 74, closed},
      {headless, {"--", "-z"}, Sink::File, Sink::Full, 74, ""},
      {headless, {"--", "-z"}, Sink::File, Sink::Closed, 74, ""},
      // Nothing written, nothing lost: a run of the plotter that shows only graphics.
      {headless, {"--script", "alt:q"}, Sink::Full, Sink::File, 0, ""},
      {headless, {"--script", "alt:q"}, Sink::Closed, Sink::File, 0, ""},
      {headless, {"--script", "'ey'"}, Sink::Closed, Sink::File, 0, ""},
#ifdef LUMAPLOT_WINDOW_TOOL
      {LUMAPLOT_WINDOW_TOOL, {"-z"}, Sink::File, Sink::Full, 74, ""},
      {LUMAPLOT_WINDOW_TOOL, {"--version"}, Sink::Full, Sink::File, 74, full},
      {LUMAPLOT_WINDOW_TOOL, {"--version"}, Sink::Closed, Sink::File, 74, closed},
#endif
  };
  for (const LostCase& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args[0] + " out " + std::to_string(static_cast<int>(c.out)) +
                 " err " + std::to_string(static_cast<int>(c.err)));
    const LostRun r = RunLosing(c.program, c.args, "", c.out, c.err);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (*c.told != '\0') {
      EXPECT_EQ(Count(r.err, c.told), 1u) << r.err;
    }
    if (c.status == 0) {
      EXPECT_EQ(r.err, "");
    }
  }
}

// Line by line, the first answer that does not arrive ends the reading: the
// rest of the input is left unread, and the loss is told once.
TEST(LostOutput, StopsReadingInput) {
  std::string input;
  for (int i = 0; i < 200000; ++i) input += "sin(x)\n";
  const off_t size = static_cast<off_t>(input.size());
  const LostRun full = RunLosing(LUMAPLOT_EXPR_TOOL, {"eval", "x=1"}, input, Sink::Full, Sink::File);
  EXPECT_EQ(full.status, 74);
  EXPECT_EQ(Count(full.err, "Output lost"), 1u) << full.err;
  EXPECT_LT(full.inputRead, size / 10);
  const LostRun closed = RunLosing(LUMAPLOT_EXPR_TOOL, {"derive"}, input, Sink::Closed, Sink::File);
  EXPECT_EQ(closed.status, 74);
  EXPECT_LT(closed.inputRead, size / 10);
  // A pipe whose reader takes one byte and goes: the answers after it are refused.
  const LostRun piped = RunLosing(LUMAPLOT_EXPR_TOOL, {"eval", "x=1"}, input, Sink::File, Sink::File, 1);
  EXPECT_EQ(piped.status, 74);
  EXPECT_EQ(Count(piped.err, "Output lost: the standard output could not be written: Broken pipe\n"), 1u)
      << piped.err;
  EXPECT_LT(piped.inputRead, size / 10);
  // The messages' stream lost: that stops the reading too.
  std::string bad;
  for (int i = 0; i < 200000; ++i) bad += "x+\n";
  const LostRun messages = RunLosing(LUMAPLOT_EXPR_TOOL, {"print"}, bad, Sink::File, Sink::Full);
  EXPECT_EQ(messages.status, 74);
  EXPECT_LT(messages.inputRead, static_cast<off_t>(bad.size()) / 10);
}

}  // namespace

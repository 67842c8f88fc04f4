// The terminal as the keyboard before graphics opens, on a pseudo-terminal: raw
// keys, the terminal given back on every way out, and no wait where no key can
// come. Each test runs in a fresh process of its own (a death test), which forks
// the program's process with the terminal as its controlling terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "identity.h"
#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "machine/host/sdl/sdl_host.h"

namespace {

// Ends the test process with a message when a check fails.
void Require(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "failed: %s\n", what.c_str());
  std::_Exit(1);
}

struct Pty {
  int master = -1, slave = -1;
  Pty() { Require(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0, "openpty"); }
};

// Runs `program` in a child whose standard input and controlling terminal is the
// pseudo-terminal's slave; returns its pid.
pid_t StartOnTerminal(const Pty& pty, const std::function<void()>& program) {
  const pid_t pid = fork();
  Require(pid >= 0, "fork");
  if (pid == 0) {
    close(pty.master);
    setsid();
    ioctl(pty.slave, TIOCSCTTY, 0);
    dup2(pty.slave, STDIN_FILENO);
    program();
    std::_Exit(120);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  alarm(20);  // a child that hangs fails the test instead of holding it
  Require(waitpid(pid, &status, 0) == pid, "waitpid");
  alarm(0);
  return status;
}

// Reads exactly n bytes from fd within a few seconds.
std::string ReadBytes(int fd, std::size_t n) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
    struct pollfd p {fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[64];
    const ssize_t r = read(fd, buf, std::min(sizeof buf, n - got.size()));
    if (r <= 0) break;
    got.append(buf, static_cast<std::size_t>(r));
  }
  return got;
}

bool SameMode(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string Codes(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) s += std::to_string(c) + " ";
  return s;
}

// The program's side: the host started, a note of the terminal's mode and then
// `count` keys read through the console, sent back on `out`.
void ReadKeys(int ready, int out, std::size_t count) {
  SdlHostStart(LumaplotMachine());
  struct termios t {};
  tcgetattr(STDIN_FILENO, &t);
  const char raw = (t.c_lflag & (ECHO | ICANON)) == 0 && (t.c_iflag & ICRNL) == 0 ? 'r' : 'c';
  Require(write(ready, &raw, 1) == 1, "ready");
  for (std::size_t i = 0; i < count; ++i) {
    const auto k = static_cast<char>(ConReadKey());
    Require(write(out, &k, 1) == 1, "key");
  }
}

void KeysArriveRawAndTheTerminalComesBackOnExit() {
  Pty pty;
  struct termios before {};
  tcgetattr(pty.slave, &before);
  int ready[2], keys[2];
  Require(pipe(ready) == 0 && pipe(keys) == 0, "pipe");
  const std::string typed = "a\x1b[A\x1bq\r\x7f\x1b[3~\x1bOPx\x1b";
  const std::string want = {'a', 0, 72, 0, 16, 13, 8, 0, 83, 0, 59, 'x', 27};
  const pid_t pid = StartOnTerminal(pty, [&] {
    ReadKeys(ready[1], keys[1], want.size());
    DosExit(0);
  });
  Require(ReadBytes(ready[0], 1) == "r", "the terminal is raw without echo while the program runs");
  Require(write(pty.master, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size()), "typing");
  const std::string got = ReadBytes(keys[0], want.size());
  Require(got == want, "keys: got " + Codes(got) + "want " + Codes(want));
  const int status = Wait(pid);
  Require(WIFEXITED(status) && WEXITSTATUS(status) == 0, "exit status " + std::to_string(status));
  struct termios after {};
  tcgetattr(pty.slave, &after);
  Require(SameMode(before, after), "the terminal's mode is back after the exit");
  std::_Exit(0);
}

TEST(TerminalDeathTest, KeysArriveRawAndTheTerminalComesBackOnExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(KeysArriveRawAndTheTerminalComesBackOnExit(), ::testing::ExitedWithCode(0), "");
}

void TheTerminalComesBackWhenASignalEndsTheProgram(int sig) {
  Pty pty;
  struct termios before {};
  tcgetattr(pty.slave, &before);
  int ready[2], keys[2];
  Require(pipe(ready) == 0 && pipe(keys) == 0, "pipe");
  const pid_t pid = StartOnTerminal(pty, [&] { ReadKeys(ready[1], keys[1], 1000); });
  Require(ReadBytes(ready[0], 1) == "r", "raw");
  kill(pid, sig);
  const int status = Wait(pid);
  Require(WIFSIGNALED(status) && WTERMSIG(status) == sig, "ended by the signal: " + std::to_string(status));
  struct termios after {};
  tcgetattr(pty.slave, &after);
  Require(SameMode(before, after), "the terminal's mode is back after signal " + std::to_string(sig));
  std::_Exit(0);
}

TEST(TerminalDeathTest, TheTerminalComesBackWhenASignalEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    EXPECT_EXIT(TheTerminalComesBackWhenASignalEndsTheProgram(sig), ::testing::ExitedWithCode(0), "") << sig;
  }
}

// Standard input that is no terminal: a key read returns 0 at once, even with
// bytes waiting in a pipe, and the program never waits.
void NoTerminalNoWait(bool withBytes) {
  int p[2];
  Require(pipe(p) == 0, "pipe");
  if (withBytes) Require(write(p[1], "abc", 3) == 3, "write");
  dup2(p[0], STDIN_FILENO);
  alarm(5);
  SdlHostStart(LumaplotMachine());
  const auto start = std::chrono::steady_clock::now();
  Require(!ConKeyWaiting(), "no key waiting");
  Require(ConReadKey() == 0, "a key read gives 0");
  Require(ConReadKey() == 0, "and again");
  Require(std::chrono::steady_clock::now() - start < std::chrono::seconds(1), "at once");
  std::_Exit(0);
}

TEST(TerminalDeathTest, WithoutATerminalAKeyReadReturnsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(NoTerminalNoWait(false), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(NoTerminalNoWait(true), ::testing::ExitedWithCode(0), "");
}

// Started in the background of its terminal: the terminal is left alone (setting
// or reading it would stop the process) and no key is waited for.
void InTheBackgroundTheTerminalIsLeftAlone() {
  Pty pty;
  struct termios before {};
  tcgetattr(pty.slave, &before);
  const pid_t pid = StartOnTerminal(pty, [&] {
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);  // a job of its own, not the terminal's foreground
      alarm(5);
      SdlHostStart(LumaplotMachine());
      std::_Exit(ConReadKey() == 0 && !ConKeyWaiting() ? 0 : 1);
    }
    int status = 0;
    waitpid(job, &status, WUNTRACED);
    std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSTOPPED(status) ? WSTOPSIG(status) : 0));
  });
  const int status = Wait(pid);
  Require(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the background job ran through: " + std::to_string(status));
  struct termios after {};
  tcgetattr(pty.slave, &after);
  Require(SameMode(before, after), "the terminal is untouched");
  std::_Exit(0);
}

TEST(TerminalDeathTest, InTheBackgroundTheTerminalIsLeftAlone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(InTheBackgroundTheTerminalIsLeftAlone(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

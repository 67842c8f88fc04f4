// The terminal as the console's keyboard: raw input, restored on every way out.
#include "machine/host/sdl/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "machine/console/console.h"

namespace {

constexpr int IdleWaitMs = 50;
// How long the rest of an escape sequence may take to follow its Esc.
constexpr int SequenceWaitMs = 30;

struct termios Saved;
volatile sig_atomic_t Raw = 0;  // the terminal is in our mode and Saved holds its own
bool Reading = false;            // standard input is our terminal and has not ended
bool HandlersInstalled = false;

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

// The terminal's own mode, from anywhere, a signal handler included.
void RestoreSaved() {
  if (Raw) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &Saved);
    Raw = 0;
  }
}

void ApplyRaw() {
  struct termios raw = Saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);  // signals (Ctrl-C) still work
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);  // Return reads as 13
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) Raw = 1;
}

// Started in the background (`program &`): reading or setting the terminal would stop us.
bool InBackground() {
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground != -1 && foreground != getpgrp();
}

void OnEndingSignal(int sig) {
  RestoreSaved();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnStop(int sig) {
  // Stop with the terminal as the shell expects it; take it back on continuing.
  const bool wasRaw = Raw != 0;
  RestoreSaved();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  // Continued.
  signal(sig, OnStop);
  if (wasRaw && !InBackground()) ApplyRaw();
}

// Our handler, unless somebody else already handles the signal.
void Catch(int sig, void (*handler)(int)) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return;
  struct sigaction act {};
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  sigaction(sig, &act, nullptr);
}

void EndInput() {
  Reading = false;
  ConSetInputEnded(true);
}

bool WaitReadable(int ms) {
  struct pollfd p {};
  p.fd = STDIN_FILENO;
  p.events = POLLIN;
  return poll(&p, 1, ms) > 0;
}

// Appends what one read gives; false when the input has ended.
bool ReadInto(unsigned char* buffer, std::size_t capacity, std::size_t& count) {
  const ssize_t n = read(STDIN_FILENO, buffer + count, capacity - count);
  if (n > 0) {
    count += static_cast<std::size_t>(n);
    return true;
  }
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

void Deliver(const std::vector<HostPcKey>& keys) {
  for (const HostPcKey& k : keys) ConPushKey(k.ascii, k.scan);
}

}  // namespace

void TermStart() {
  if (Raw) return;  // started already: Saved holds the terminal's own mode
  Reading = isatty(STDIN_FILENO) == 1 && !InBackground() && tcgetattr(STDIN_FILENO, &Saved) == 0;
  ConSetInputEnded(!Reading);
  if (!Reading) return;
  ApplyRaw();
  if (!HandlersInstalled) {
    HandlersInstalled = true;
    std::atexit(TermRestore);
    for (int sig : EndingSignals) Catch(sig, OnEndingSignal);
    Catch(SIGTSTP, OnStop);
  }
}

void TermPump(bool idle) {
  if (!Reading || !WaitReadable(idle ? IdleWaitMs : 0)) return;
  unsigned char buffer[256];
  std::size_t count = 0;
  bool open = ReadInto(buffer, sizeof buffer, count);
  std::vector<HostPcKey> keys;
  std::size_t used = TermDecode(buffer, count, false, keys);
  if (used < count && open && WaitReadable(SequenceWaitMs)) {
    // The rest of a cut-off sequence is on its way: move the start to the front, read on.
    std::size_t rest = 0;
    for (std::size_t i = used; i < count; ++i) buffer[rest++] = buffer[i];
    count = rest;
    open = ReadInto(buffer, sizeof buffer, count);
    used = TermDecode(buffer, count, false, keys);
  }
  TermDecode(buffer + used, count - used, true, keys);
  Deliver(keys);
  if (!open) EndInput();
}

bool TermInputEnded() { return !Reading; }

void TermRestore() { RestoreSaved(); }

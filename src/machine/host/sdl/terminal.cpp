// The terminal as the console's keyboard: raw input, restored on every way out,
// and the decoding of terminal key sequences into PC keys.
#include "machine/host/sdl/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "machine/console/console.h"
#include "machine/base/ascii.h"

// ---- decoding

namespace {

constexpr unsigned char Esc = 27;
// An unfinished sequence this long is no key of ours; it is dropped, not waited for.
constexpr std::size_t LongestSequence = 16;

// The scan code of a finished sequence: `final` its last byte, `param` the first
// number in it (0 when none). 0 for a sequence that is no PC key.
std::uint8_t SequenceScan(unsigned char final, int param) {
  switch (final) {
    case 'A': return ScanUp;
    case 'B': return ScanDown;
    case 'C': return ScanRight;
    case 'D': return ScanLeft;
    case 'H': return ScanHome;
    case 'F': return ScanEnd;
    case 'P': return HostFunctionScan(1);
    case 'Q': return HostFunctionScan(2);
    case 'R': return HostFunctionScan(3);
    case 'S': return HostFunctionScan(4);
    case '~': break;
    default: return 0;
  }
  switch (param) {
    case 1: case 7: return ScanHome;
    case 2: return ScanIns;
    case 3: return ScanDel;
    case 4: case 8: return ScanEnd;
    case 5: return ScanPgUp;
    case 6: return ScanPgDn;
    default: break;
  }
  if (param >= 11 && param <= 15) return HostFunctionScan(param - 10);  // F1..F5
  if (param >= 17 && param <= 21) return HostFunctionScan(param - 11);  // F6..F10
  return 0;
}

void PushExtended(std::vector<HostPcKey>& keys, std::uint8_t scan) {
  if (scan != 0) keys.push_back(HostPcKey{0, scan});
}

// The length of the escape sequence at bytes[0] (an Esc), with its key added;
// 0 when the bytes end inside it.
std::size_t DecodeEscape(const unsigned char* bytes, std::size_t count, std::vector<HostPcKey>& keys) {
  if (count < 2) return 0;
  const unsigned char second = bytes[1];
  if (second == '[' && count >= 3 && bytes[2] == '[') {
    // The Linux console's F1..F5: Esc [ [ A..E.
    if (count < 4) return 0;
    if (bytes[3] >= 'A' && bytes[3] <= 'E') PushExtended(keys, HostFunctionScan(bytes[3] - 'A' + 1));
    return 4;
  }
  if (second == '[') {
    int param = 0;
    bool first = true;
    for (std::size_t i = 2; i < count; ++i) {
      const unsigned char c = bytes[i];
      if (c >= 0x40 && c <= 0x7e) {
        PushExtended(keys, SequenceScan(c, param));
        return i + 1;
      }
      if (c < 0x20 || c > 0x7e) return i;  // broken off: the sequence is dropped, the byte is read
      if (c == ';') first = false;
      if (first && c >= '0' && c <= '9' && param < 1000) param = param * 10 + (c - '0');
    }
    return count >= LongestSequence ? count : 0;  // a sequence this long is none of ours
  }
  if (second == 'O') {
    if (count < 3) return 0;
    PushExtended(keys, SequenceScan(bytes[2], 0));
    return 3;
  }
  if (AsciiIsLetter(second)) {
    keys.push_back(HostPcKey{0, HostLetterScan(static_cast<char>(second))});
    return 2;
  }
  if (second == Esc || second < 0x20) {
    keys.push_back(HostCharKey(Esc));
    return 1;
  }
  return 2;  // Alt with some other key: nothing on a PC keyboard we read
}

}  // namespace

std::size_t TermDecode(const unsigned char* bytes, std::size_t count, bool final, std::vector<HostPcKey>& keys) {
  std::size_t i = 0;
  while (i < count) {
    const unsigned char c = bytes[i];
    if (c == Esc) {
      const std::size_t used = DecodeEscape(bytes + i, count - i, keys);
      if (used > 0) {
        i += used;
        continue;
      }
      if (!final) return i;
      keys.push_back(HostCharKey(Esc));  // a lone Esc, or the start of a sequence that never finished
      ++i;
      continue;
    }
    if (c == 127) {
      keys.push_back(HostCharKey(8));
    } else if (c != 0 && c < 128) {
      keys.push_back(HostCharKey(c));
    }
    ++i;
  }
  return i;
}

// ---- the terminal itself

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

// The console: the type-ahead buffer of BIOS key words, the speaker and the clock.
#include "machine/console/console.h"

#include <cstddef>
#include <deque>

#include "machine/dos/dos.h"
#include "machine/host/host.h"

namespace {

// Room for far more than anyone types ahead; a host that floods it loses the surplus.
constexpr std::size_t TypeAheadLimit = 4096;

std::deque<std::uint16_t> TypeAhead;  // scan << 8 | ascii
int PendingScan = -1;                 // the scan code owed after an extended key's 0
bool InputEnded = false;

}  // namespace

bool ConKeyPending() { return PendingScan >= 0 || !TypeAhead.empty(); }

bool ConKeyWaiting() {
  if (ConKeyPending()) return true;
  DosIdle();
  return ConKeyPending();
}

int ConReadKey() {
  for (;;) {
    if (PendingScan >= 0) {
      const int scan = PendingScan;
      PendingScan = -1;
      return scan;
    }
    if (!TypeAhead.empty()) {
      const std::uint16_t word = TypeAhead.front();
      TypeAhead.pop_front();
      const int ascii = word & 0xff;
      if (ascii == 0) PendingScan = word >> 8;
      return ascii;
    }
    if (InputEnded) return 0;
    DosIdle();
  }
}

void ConSound(int hz) { Host().tone(hz > 0 ? hz : 0); }

void ConNoSound() { Host().tone(0); }

void ConDelay(int ms) {
  if (ms > 0) Host().delay(ms);
}

void ConPushKey(std::uint8_t ascii, std::uint8_t scan) {
  if (TypeAhead.size() < TypeAheadLimit) TypeAhead.push_back(static_cast<std::uint16_t>(scan << 8 | ascii));
  HostNoteInput();
}

void ConSetInputEnded(bool ended) { InputEnded = ended; }

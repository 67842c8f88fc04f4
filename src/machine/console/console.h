// The console: keyboard, PC speaker and the millisecond clock.
//
// Keys are kept as BIOS key words (scan code << 8 | character) in a type-ahead
// buffer. ConReadKey returns the character, or 0 for an extended key, whose scan
// code the next ConReadKey returns. Before graphics opens the keys come from the
// terminal (raw, no echo); while graphics is open from the window. When no key
// can ever come (standard input is no terminal or has ended, before graphics),
// ConReadKey returns 0 at once instead of waiting.
//
// Offers: ConKeyWaiting, ConReadKey, ConSound, ConNoSound, ConDelay, ConPushKey.
#pragma once

#include <cstdint>

#include "machine/host/keys.h"  // the scan codes by name (ScanHome, ...)

bool ConKeyWaiting();   // a key is waiting (kbhit)
int ConReadKey();       // one key without echo (getch)

void ConSound(int hz);  // speaker tone on
void ConNoSound();      // speaker off
void ConDelay(int ms);

// For hosts: a key press arrives. ascii 0 with a scan code is an extended key.
void ConPushKey(std::uint8_t ascii, std::uint8_t scan);
bool ConKeyPending();   // the buffer holds a key (no polling of the host)
// For hosts: no key can come now (a terminal that is no terminal, or has ended).
// While set, ConReadKey with an empty buffer returns 0 at once.
void ConSetInputEnded(bool ended);

// The console: keyboard, PC speaker and the millisecond delay.
//
// Keys are kept as BIOS key words (scan code << 8 | character) in a type-ahead
// buffer. ConReadKey returns the character, or 0 for an extended key, whose scan
// code the next ConReadKey returns. The host puts the keys in (ConPushKey): the
// window host from the terminal (raw, no echo) before graphics opens and from
// the window while it is open, the headless host from its script, the web host
// from the page. When the host says no key can ever come (ConSetInputEnded: a
// standard input that is no terminal or has ended), ConReadKey returns 0 at once
// instead of waiting.
//
// Offers: ConKeyWaiting, ConReadKey, ConSound, ConNoSound, ConDelay, and for
// hosts ConPushKey, ConKeyPending, ConSetInputEnded.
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

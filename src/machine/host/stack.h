// Running a program on a stack of a known size.
//
// The expression engine recurses once per level of a tree, so how long a text
// it can take depends on the stack. The main thread's stack is whatever the
// process was given (ulimit -s); a thread of our own has the size asked for,
// where the address space (ulimit -v) leaves room for it.
//
// Offers: HostFrameScale, HostDefaultStackBytes, HostNoMemory, HostRunOnStack, HostStackRoom.
#pragma once

#include <cstddef>

// How many times larger than a plain build's a sanitizer build's frames may be:
// stack needs measured in a plain build are multiplied by this.
#if LUMAPLOT_SANITIZED
constexpr std::size_t HostFrameScale = 8;
#else
constexpr std::size_t HostFrameScale = 1;
#endif

// Room for the engine's deepest walks over the longest texts the programs take,
// with the larger frames of a sanitizer build.
constexpr std::size_t HostDefaultStackBytes = std::size_t{256} << 20;

// The status of a run that could not have the memory it needs: the least stack
// it asked for, or the memory a std::bad_alloc found lacking.
constexpr int HostNoMemory = 71;

// Runs entry(argc, argv) on a thread whose stack holds `bytes` and returns its
// result; the calling thread waits. Where the address space cannot hold that
// much and as much again for the work's memory, the largest of bytes / 2,
// bytes / 4, ... that it holds so, or the calling thread when that has more left. Where no stack of `least` bytes can be had, the entry does
// not run: the result is HostNoMemory, after a message on standard error; so
// too when a std::bad_alloc leaves the entry. The entry may end the process itself.
int HostRunOnStack(std::size_t bytes, std::size_t least, int (*entry)(int, char**), int argc, char** argv);

// The stack the running entry had when it started, less a reserve for the
// runtime's own calls: what the work may take. 0 outside HostRunOnStack (before
// the entry starts and after it returns).
std::size_t HostStackRoom();

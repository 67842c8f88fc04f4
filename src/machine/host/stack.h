// Running a program on a stack of a known size.
//
// The expression engine recurses once per level of a tree, so how long a text
// it can take depends on the stack. The main thread's stack is whatever the
// process was given (ulimit -s); a thread of our own has the size asked for.
//
// Offers: HostDefaultStackBytes, HostRunOnStack.
#pragma once

#include <cstddef>

// Room for the engine's deepest walks over the longest texts the programs take,
// with the larger frames of a sanitizer build.
constexpr std::size_t HostDefaultStackBytes = std::size_t{256} << 20;

// Runs entry(argc, argv) on a thread whose stack holds `bytes` and returns its
// result; the calling thread waits. Where no such thread can be made, the entry
// runs on the calling thread. The entry may end the process itself.
int HostRunOnStack(std::size_t bytes, int (*entry)(int, char**), int argc, char** argv);

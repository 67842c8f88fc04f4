// build/lumaplot: the plotter on the window host.
#include "machine/host/sdl/sdl_host.h"
#include "machine/host/stack.h"
#include "shell/lumaplot.h"

int main(int argc, char** argv) {
  SdlHostStart();
  // The program runs on a stack of known size, whatever the process was given.
  return HostRunOnStack(HostDefaultStackBytes, LumaplotMain, argc, argv);
}

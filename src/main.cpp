// build/lumaplot: the plotter on the window host.
#include "machine/host/sdl/sdl_host.h"
#include "shell/lumaplot.h"

int main(int argc, char** argv) {
  SdlHostStart();
  return LumaplotMain(argc, argv);
}

// lumaplot.js and lumaplot.wasm: the plotter on the web host.
#include "machine/host/web/web_host.h"
#include "shell/lumaplot.h"

int main(int argc, char** argv) {
  WebHostStart();
  return LumaplotMain(argc, argv);
}

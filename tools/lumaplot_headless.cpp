// lumaplot-headless: the plotter on the headless host, driven by a script of
// keys and mouse moves, with its final screen written as a PNG. For trying the
// program where there is no display, and for looking at what a test sees.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/host/headless/headless.h"
#include "shell/lumaplot.h"

namespace {

const char* const Usage =
    "Usage: lumaplot-headless [OPTIONS] [-- PROGRAM ARGUMENTS]\n"
    "\n"
    "Runs Lumaplot on the headless machine: no window, input from a script.\n"
    "\n"
    "  --script ITEMS      the input, e.g. \"2 2 ret 'e' 'y'\" (items: 'text', ret, esc,\n"
    "                      tab, bs, sp, key:N, ext:N, up, down, left, right, home, end,\n"
    "                      pgup, pgdn, ins, del, f1..f10, alt:L, mouse:X,Y[,B], wait:MS,\n"
    "                      close)\n"
    "  --script-file FILE  the input script read from FILE\n"
    "  --png FILE          write the screen at the end as a PNG picture\n"
    "  --adapter N         the graphics adapter found (1 CGA, 3 EGA, 4 EGA64,\n"
    "                      7 Hercules, 9 VGA; default 9; negative: none)\n"
    "  --no-mouse          the machine has no mouse driver\n"
    "  --dos N             the DOS major version (default 5)\n"
    "  --occupy V          interrupt vector V (e.g. 0x60) is held by another program\n"
    "  --no-display        the machine cannot show graphics\n"
    "\n"
    "When the script runs out while the program waits for input, the run ends\n"
    "with status 125. The program's own exit status is passed on otherwise.\n";

bool ReadNumber(const char* text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 0);
  if (end == text || *end != '\0' || v < -32768 || v > 65535) return false;
  out = static_cast<int>(v);
  return true;
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "lumaplot-headless: %s\n%s", message.c_str(), Usage);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  HeadlessConfig config;
  std::vector<std::string> programArgs = {"lumaplot"};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Fail(a + " needs a value");
      return argv[++i];
    };
    int n = 0;
    if (a == "--help" || a == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (a == "--script") {
      config.script = value();
    } else if (a == "--script-file") {
      const char* path = value();
      std::ifstream in(path);
      if (!in) Fail(std::string("cannot read ") + path);
      std::ostringstream text;
      text << in.rdbuf();
      config.script = text.str();
    } else if (a == "--png") {
      config.pngPath = value();
    } else if (a == "--adapter") {
      if (!ReadNumber(value(), n)) Fail("--adapter takes a number");
      config.machine.adapter = n;
    } else if (a == "--no-mouse") {
      config.machine.mouseDriver = false;
    } else if (a == "--dos") {
      if (!ReadNumber(value(), n) || n < 1) Fail("--dos takes a version number");
      config.machine.dosMajor = n;
    } else if (a == "--occupy") {
      if (!ReadNumber(value(), n) || n < 0 || n > 255) Fail("--occupy takes a vector number 0..255");
      config.machine.occupiedVectors.push_back(n);
    } else if (a == "--no-display") {
      config.display = false;
    } else if (a == "--") {
      for (++i; i < argc; ++i) programArgs.emplace_back(argv[i]);
    } else {
      Fail("unknown option " + a);
    }
  }

  std::vector<char*> args;
  for (std::string& s : programArgs) args.push_back(s.data());
  args.push_back(nullptr);
  HeadlessStart(config);
  return LumaplotMain(static_cast<int>(programArgs.size()), args.data());
}

// lumaplot-headless: the plotter on the headless host, driven by a script of
// keys and mouse moves, with its final screen written as a PNG. For trying the
// program where there is no display, and for looking at what a test sees.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/host/headless/headless.h"
#include "machine/host/stack.h"
#include "shell/lumaplot.h"

namespace {

const char* const Usage =
    "Usage: lumaplot-headless [OPTIONS] [-- PROGRAM ARGUMENTS]\n"
    "\n"
    "Runs Lumaplot on the headless machine: no window, input from a script.\n"
    "Options take their value as the next argument or after \"=\" (--png=FILE).\n"
    "\n"
    "  --script ITEMS      the input, e.g. \"2 2 ret 'e' 'y'\" (items: 'text', ret, esc,\n"
    "                      tab, bs, sp, key:N, ext:N, up, down, left, right, home, end,\n"
    "                      pgup, pgdn, ins, del, f1..f10, alt:L, mouse:X,Y[,B],\n"
    "                      touch:X,Y[,B], wait:MS, close)\n"
    "  --script-file FILE  the input script read from FILE\n"
    "                      (a script is at most 131072 bytes, either way)\n"
    "  --png FILE          write the screen at the end as a PNG picture (\"-\": to the\n"
    "                      standard output); a file is replaced only by a whole picture\n"
    "  --adapter N         the graphics adapter found (1 CGA, 3 EGA, 4 EGA64,\n"
    "                      7 Hercules, 9 VGA; default 9; negative: none)\n"
    "  --no-mouse          the machine has no mouse driver\n"
    "  --dos N             the DOS major version (default 5)\n"
    "  --occupy V          interrupt vector V (e.g. 0x60) is held by another program\n"
    "  --no-display        the machine cannot show graphics\n"
    "  -h, --help          this text\n"
    "  --version           the version\n"
    "\n"
    "When the script runs out while the program waits for input, the run ends\n"
    "with status 125. A wrong command line or script item ends it with status 2,\n"
    "as does a picture asked for with --png that cannot be written (or that the\n"
    "program never drew) when the run would have ended with 0. Output that cannot\n"
    "be written to the standard output or the standard error stream (a full disk,\n"
    "a closed handle, a pipe whose reader has gone) ends it with status 74; a\n"
    "machine that cannot give the plotter the memory it needs (ulimit -s, ulimit -v)\n"
    "with status 71. The program's own exit status is passed on otherwise.\n";

bool ReadNumber(const char* text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 0);
  if (end == text || *end != '\0' || v < -32768 || v > 65535) return false;
  out = static_cast<int>(v);
  return true;
}

// A wrong command line: the reason and the usage. A file that cannot be used: the reason alone.
[[noreturn]] void Fail(const std::string& message, bool usage = true) {
  std::fprintf(stderr, "lumaplot-headless: %s\n%s", message.c_str(), usage ? Usage : "");
  std::exit(HeadlessBadRun);
}

// The longest script, given or read: the longest argument a Linux command line
// passes, so a script file holds what --script can.
constexpr std::size_t MostScript = std::size_t{128} << 10;

// The script in a file, read only up to one byte past the limit (a file
// without end, /dev/zero, costs nothing); a longer one, or a file that cannot be
// read, ends the run.
std::string ReadScriptFile(const char* path) {
  std::FILE* in = std::fopen(path, "rb");
  if (in == nullptr) Fail(std::string("cannot read ") + path, false);
  std::string text(MostScript + 1, '\0');
  std::size_t have = 0;
  while (have < text.size()) {
    const std::size_t n = std::fread(text.data() + have, 1, text.size() - have, in);
    if (n == 0) break;
    have += n;
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) Fail(std::string("cannot read ") + path, false);
  if (have > MostScript)
    Fail(std::string("the script in ") + path + " is longer than " + std::to_string(MostScript) + " bytes", false);
  text.resize(have);
  return text;
}

enum { OptScript = 1, OptScriptFile, OptPng, OptAdapter, OptNoMouse, OptDos, OptOccupy, OptNoDisplay, OptVersion };

// One option of the machine or the run, with its value (optarg), into config;
// a wrong one ends the run.
void HeadlessApplyOption(int c, const std::string& name, HeadlessConfig& config) {
  int n = 0;
  switch (c) {
    case OptScript:
      config.script = optarg;
      if (config.script.size() > MostScript) Fail("--script is longer than " + std::to_string(MostScript) + " bytes");
      break;
    case OptScriptFile:
      config.script = ReadScriptFile(optarg);
      break;
    case OptPng:
      if (*optarg == '\0') Fail("--png needs a file name (or - for the standard output)");
      config.pngPath = optarg;
      break;
    case OptAdapter:
      if (!ReadNumber(optarg, n)) Fail("--adapter takes a number");
      config.machine.adapter = n;
      break;
    case OptNoMouse:
      config.machine.mouseDriver = false;
      break;
    case OptDos:
      if (!ReadNumber(optarg, n) || n < 1) Fail("--dos takes a version number");
      config.machine.dosMajor = n;
      break;
    case OptOccupy:
      if (!ReadNumber(optarg, n) || n < 0 || n > 255) Fail("--occupy takes a vector number 0..255");
      config.machine.occupiedVectors.push_back(n);
      break;
    case OptNoDisplay:
      config.display = false;
      break;
    case ':':
      Fail(name.substr(0, name.find('=')) + " needs a value");
    default:
      Fail("unknown option " + name);
  }
}

// The options into config, up to "--" and the program's own arguments (from
// optind on). True when the run ends here: --help or --version answered.
bool HeadlessReadOptions(int argc, char** argv, HeadlessConfig& config) {
  const option options[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, OptVersion},
      {"script", required_argument, nullptr, OptScript},
      {"script-file", required_argument, nullptr, OptScriptFile},
      {"png", required_argument, nullptr, OptPng},
      {"adapter", required_argument, nullptr, OptAdapter},
      {"no-mouse", no_argument, nullptr, OptNoMouse},
      {"dos", required_argument, nullptr, OptDos},
      {"occupy", required_argument, nullptr, OptOccupy},
      {"no-display", no_argument, nullptr, OptNoDisplay},
      {nullptr, 0, nullptr, 0},
  };
  opterr = 0;
  int c = 0;
  int at = optind;
  // "+": the options end at the first other argument; ":": a missing value is told apart.
  while ((c = getopt_long(argc, argv, "+:h", options, nullptr)) != -1) {
    if (c == 'h') {
      std::fputs(Usage, stdout);
      return true;
    }
    if (c == OptVersion) {
      std::printf("lumaplot-headless (Lumaplot) %s\n", LUMAPLOT_VERSION);
      return true;
    }
    HeadlessApplyOption(c, argv[at], config);
    at = optind;
  }
  // After "--", the program's own arguments; nothing else may follow the options.
  if (optind < argc && std::strcmp(argv[optind - 1], "--") != 0) Fail(std::string("unknown option ") + argv[optind]);
  return false;
}

int HeadlessToolMain(int argc, char** argv) {
  HeadlessConfig config;
  config.machine.messagePrefix = "lumaplot-headless: ";  // the host's lines as the tool's own
  if (HeadlessReadOptions(argc, argv, config)) return 0;
  std::vector<std::string> programArgs = {"lumaplot"};
  for (int i = optind; i < argc; ++i) programArgs.emplace_back(argv[i]);
  std::vector<char*> args;
  for (std::string& s : programArgs) args.push_back(s.data());
  args.push_back(nullptr);
  HeadlessStart(config);
  return LumaplotMain(static_cast<int>(programArgs.size()), args.data());
}

}  // namespace

// The program runs on a stack of known size, as in the window.
// The program ends the process itself (checking its output); what returns here
// is the tool's own --help or --version.
int main(int argc, char** argv) {
  const int status =
      HostRunOnStack(HostDefaultStackBytes, LumaplotLeastStack * HostFrameScale, HeadlessToolMain, argc, argv);
  return DosOutputKept() ? status : DosOutputLost;
}

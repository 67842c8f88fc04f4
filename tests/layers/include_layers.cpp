// The layer table of the source tree and the check of its #include lines.
#include "include_layers.h"

#include <algorithm>
#include <fstream>

namespace {

enum Side { Program, Machine, Entry };

// A module: the files whose path starts with prefix. A file may include the
// headers of its own module and of modules of a lower rank on its side.
struct Module {
  const char* prefix;
  const char* name;
  Side side;
  int rank;
};

constexpr Module Modules[] = {
    // The program, from the engine up to the main menu.
    {"expr/", "expr", Program, 1},
    {"shell/shell.", "shell base", Program, 2},  // settings, FunctionSet, the way out
    {"config/", "config", Program, 3},
    {"mouse/", "mouse", Program, 3},
    {"gui/", "gui", Program, 4},
    {"matherr/", "matherr", Program, 5},
    {"shell/plot.", "plot", Program, 6},
    {"shell/axes.", "plot", Program, 6},
    {"dialogs/", "dialogs", Program, 7},
    {"shell/", "main menu", Program, 8},
    // The executables: a host started with the program.
    {"main.cpp", "entry", Entry, 1},
    {"web_main.cpp", "entry", Entry, 1},
    {"identity.", "entry", Entry, 1},
    // The machine, from the host front up to the hosts.
    {"machine/base/", "base", Machine, 0},  // the character set and the checks, for everyone
    {"machine/host/", "host front", Machine, 1},
    {"machine/dos/", "dos", Machine, 2},
    {"machine/bgi/", "bgi", Machine, 3},
    {"machine/console/", "console", Machine, 3},
    {"machine/mousedrv/", "mousedrv", Machine, 3},
    {"machine/fpu/", "fpu", Machine, 3},
    {"machine/start/", "start", Machine, 4},
    {"machine/host/sdl/", "sdl host", Machine, 5},
    {"machine/host/headless/", "headless host", Machine, 5},
    {"machine/host/web/", "web host", Machine, 5},
};

// The modules of the machine the program may call: the emulated PC's own.
constexpr const char* PcModules[] = {"base", "dos", "bgi", "console", "mousedrv", "fpu"};

// The one call upwards: the way out closes the graphics and the mouse.
struct Exception {
  const char* file;
  const char* module;
};
constexpr Exception Exceptions[] = {
    {"shell/shell.cpp", "gui"},
    {"shell/shell.cpp", "mouse"},
};

const Module* ModuleOf(const std::string& path) {
  const Module* best = nullptr;
  for (const Module& m : Modules) {
    const std::string prefix = m.prefix;
    if (path.compare(0, prefix.size(), prefix) == 0 &&
        (best == nullptr || prefix.size() > std::string(best->prefix).size()))
      best = &m;
  }
  return best;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Headers of the system's own libraries: by kind, or empty for a header of
// the C and C++ standard libraries and the compiler's own.
std::string SystemKind(const std::string& name) {
  if (StartsWith(name, "SDL")) return "SDL";
  if (StartsWith(name, "emscripten")) return "emscripten";
  if (StartsWith(name, "sanitizer/")) return "";
  static const char* const StandardC[] = {"assert.h", "ctype.h",  "errno.h",  "float.h",  "limits.h",
                                          "math.h",   "signal.h", "stdarg.h", "stddef.h", "stdint.h",
                                          "stdio.h",  "stdlib.h", "string.h", "time.h",   "inttypes.h"};
  for (const char* c : StandardC)
    if (name == c) return "";
  if (name.find('.') == std::string::npos && name.find('/') == std::string::npos) return "";  // <vector>
  static const char* const Posix[] = {"unistd.h", "fcntl.h", "poll.h",  "termios.h", "dirent.h",  "pthread.h",
                                      "dlfcn.h",  "sched.h", "spawn.h", "pwd.h",     "strings.h", "libgen.h"};
  for (const char* p : Posix)
    if (name == p) return "POSIX";
  if (StartsWith(name, "sys/") || StartsWith(name, "netinet/") || StartsWith(name, "arpa/")) return "POSIX";
  return "library";
}

// The header of an #include line, <name> or "name"; empty for any other line.
std::string IncludedHeader(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) return "";
  const std::size_t end = line.find(line[i] == '<' ? '>' : '"', i + 1);
  return end == std::string::npos ? "" : line.substr(i, end - i + 1);
}

bool IsPcModule(const Module& m) {
  return std::any_of(std::begin(PcModules), std::end(PcModules),
                     [&](const char* name) { return std::string(m.name) == name; });
}

}  // namespace

std::string IncludeRuleViolation(const std::string& file, const std::string& include) {
  const Module* from = ModuleOf(file);
  if (from == nullptr) return "the file belongs to no module";
  if (include.size() < 2) return "unreadable include";
  const std::string name = include.substr(1, include.size() - 2);

  if (include.front() == '<' || StartsWith(name, "SDL") || StartsWith(name, "emscripten")) {
    const std::string kind = SystemKind(name);
    if (kind.empty()) return "";
    if (from->side != Machine) return "the program includes a " + kind + " header";
    if (kind == "SDL" && std::string(from->name) != "sdl host") return "SDL outside the window host";
    if (kind == "emscripten" && std::string(from->name) != "web host") return "emscripten outside the web host";
    return "";
  }

  const Module* to = ModuleOf(name);
  if (to == nullptr) return "the header belongs to no module";
  if (from == to || std::string(from->name) == to->name) return "";
  for (const Exception& e : Exceptions)
    if (file == e.file && std::string(to->name) == e.module) return "";
  if (from->side == Machine && to->side != Machine) return "the machine includes the program";
  if (to->side == Entry) return "an executable's entry is included";
  if (from->side == Entry) return "";
  if (from->side == Program && to->side == Machine)
    return IsPcModule(*to) ? "" : "the program reaches past the emulated PC into the " + std::string(to->name);
  if (to->rank < from->rank) return "";
  if (to->rank == from->rank) return std::string("a module includes another of its own layer (") + to->name + ")";
  return std::string("a lower module includes a higher one (") + from->name + " includes " + to->name + ")";
}

std::vector<LayerViolation> IncludeLayerViolations(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".cc" || ext == ".hpp"))
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  std::vector<LayerViolation> found;
  for (const auto& path : files) {
    const std::string file = path.lexically_relative(root).generic_string();
    if (ModuleOf(file) == nullptr) {
      found.push_back({file, "", "the file belongs to no module"});
      continue;
    }
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      const std::string include = IncludedHeader(line);
      if (include.empty()) continue;
      const std::string reason = IncludeRuleViolation(file, include);
      if (!reason.empty()) found.push_back({file, include, reason});
    }
  }
  return found;
}

// The layer table of the source tree and the check of its #include lines.
#include "include_layers.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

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

// The files under root with one of these extensions, in order.
std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& root, const std::set<std::string>& extensions) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && extensions.count(entry.path().extension().string()) != 0) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Relative(const std::filesystem::path& path, const std::filesystem::path& root) {
  return path.lexically_relative(root).generic_string();
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text without its comments (// and /* */, in C++ and in JavaScript) and,
// with `strings` false, without the contents of its string and character
// literals; a line keeps its end.
std::string CodeOf(const std::string& text, bool strings) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      out += '\n';
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
      out += ' ';
    } else if (c == '"' || c == '\'' || c == '`') {
      out += c;
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
          if (strings) out += text[i];
          ++i;
        }
        if (strings) out += text[i];
      }
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> Identifiers(const std::string& code) {
  std::vector<std::string> names;
  static const std::regex Name("[A-Za-z_$][A-Za-z0-9_$]*");
  for (std::sregex_iterator m(code.begin(), code.end(), Name), end; m != end; ++m) names.push_back(m->str());
  return names;
}

// The names the program's headers declare (mixed-case names with a capital
// first, as the program names its functions, types and settings), less those
// the machine's headers use too.
std::set<std::string> ProgramNames(const std::filesystem::path& root) {
  std::set<std::string> program, machine;
  for (const auto& path : FilesUnder(root, {".h"})) {
    const Module* m = ModuleOf(Relative(path, root));
    if (m == nullptr || m->side == Entry) continue;
    for (const std::string& name : Identifiers(CodeOf(ReadAll(path), false))) {
      if (name[0] >= 'A' && name[0] <= 'Z') (m->side == Program ? program : machine).insert(name);
    }
  }
  std::set<std::string> names;
  std::set_difference(program.begin(), program.end(), machine.begin(), machine.end(),
                      std::inserter(names, names.end()));
  return names;
}

// The texts src/identity.cpp gives the machine's configuration (its title, its
// pictures' name, ...), without the blanks and colons around them.
std::set<std::string> IdentityTexts(const std::filesystem::path& root) {
  std::set<std::string> texts;
  const std::string source = ReadAll(root / "identity.cpp");
  static const std::regex Given(R"re(config\.\w+\s*=\s*"([^"]*)")re");
  for (std::sregex_iterator m(source.begin(), source.end(), Given), end; m != end; ++m) {
    std::string text = (*m)[1].str();
    const std::size_t first = text.find_first_not_of(" :"), last = text.find_last_not_of(" :");
    if (first != std::string::npos) texts.insert(text.substr(first, last - first + 1));
  }
  return texts;
}

// The functions a module's C++ files export to JavaScript (EMSCRIPTEN_KEEPALIVE).
std::set<std::string> ExportsOf(const std::filesystem::path& root, const Module& module) {
  std::set<std::string> names;
  static const std::regex Exported(R"(EMSCRIPTEN_KEEPALIVE[^(;{]*?\b(\w+)\s*\()");
  for (const auto& path : FilesUnder(root, {".cpp"})) {
    if (ModuleOf(Relative(path, root)) != &module) continue;
    const std::string code = CodeOf(ReadAll(path), false);
    for (std::sregex_iterator m(code.begin(), code.end(), Exported), end; m != end; ++m) names.insert((*m)[1].str());
  }
  return names;
}

// The compiled functions a script calls: Module._Name, _Name, Module['_Name'],
// ccall('Name', ...), cwrap('Name', ...).
std::set<std::string> CalledExports(const std::string& code) {
  std::set<std::string> names;
  const std::vector<std::string> ids = Identifiers(code);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string& id = ids[i];
    if (id.size() > 1 && id[0] == '_' && id[1] >= 'A' && id[1] <= 'Z') names.insert(id.substr(1));
    if ((id == "ccall" || id == "cwrap") && i + 1 < ids.size()) names.insert(ids[i + 1]);
  }
  return names;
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
  std::vector<LayerViolation> found;
  for (const auto& path : FilesUnder(root, {".cpp", ".h", ".cc", ".hpp"})) {
    const std::string file = Relative(path, root);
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

std::vector<LayerViolation> ScriptViolations(const std::filesystem::path& root) {
  std::vector<LayerViolation> found;
  const std::vector<std::filesystem::path> scripts = FilesUnder(root, {".js"});
  if (scripts.empty()) return found;
  const std::set<std::string> programNames = ProgramNames(root);
  const std::set<std::string> identity = IdentityTexts(root);
  for (const auto& path : scripts) {
    const std::string file = Relative(path, root);
    const Module* m = ModuleOf(file);
    if (m == nullptr || std::string(m->name) != "web host") {
      found.push_back({file, "", "a script outside the web host (the program never talks to the browser)"});
      continue;
    }
    const std::string code = CodeOf(ReadAll(path), true);
    std::set<std::string> named;
    for (const std::string& name : Identifiers(code)) {
      if (programNames.count(name) != 0 && named.insert(name).second)
        found.push_back({file, name, "the machine names the program"});
    }
    for (const std::string& text : identity) {
      if (code.find(text) != std::string::npos)
        found.push_back({file, text, "the machine names whose machine it is (src/identity.cpp gives it)"});
    }
    const std::set<std::string> exports = ExportsOf(root, *m);
    for (const std::string& called : CalledExports(code)) {
      if (exports.count(called) == 0) found.push_back({file, called, "a compiled function the web host does not export"});
    }
  }
  return found;
}

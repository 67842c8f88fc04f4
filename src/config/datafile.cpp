// The data files: the search of the current directory and PATH, then the
// user's, the system's and the installation's directories.
#include "config/datafile.h"

#include <string_view>

#include "machine/dos/dos.h"

// From the build (the layout it installs): LUMAPLOT_DATA_FROM_BIN, the
// installation's data directory seen from the program's directory, and
// LUMAPLOT_DESKTOP_DIRS, whether the user's and the system's directories of a
// Linux desktop are looked in (0 for Windows).

namespace {

// The directory `relative` names from the directory of `program`, with a
// trailing separator; each leading "../" takes a name off the program's
// directory ("/opt/lp/bin/lumaplot" and "../share/lumaplot" give
// "/opt/lp/share/lumaplot/"); an empty `relative` is the program's directory
// itself (Windows: "C:\Lumaplot\lumaplot.exe" gives "C:\Lumaplot\"). The path
// DOS gives has its links resolved, so going up by name is going up in the file
// tree. Empty when the path names no directory.
std::string InstalledDirectory(const std::string& program, std::string_view relative) {
  const std::size_t length = DosDirectoryLength(program);
  if (length == 0) return std::string();
  std::string dir = program.substr(0, length);
  while (relative.substr(0, 3) == "../") {
    const std::size_t up = DosDirectoryLength(dir.substr(0, dir.size() - 1));
    const std::string_view last = std::string_view(dir).substr(up, dir.size() - 1 - up);
    if (up == 0 || last == ".." || last == ".") break;
    dir.erase(up);
    relative.remove_prefix(3);
  }
  return relative.empty() ? dir : dir + std::string(relative) + "/";
}

}  // namespace

std::vector<std::string> ConfigDirectories() {
  std::vector<std::string> dirs;
  if (LUMAPLOT_DESKTOP_DIRS) {
    const std::string config = DosGetEnv("XDG_CONFIG_HOME");
    const std::string home = DosGetEnv("HOME");
    if (!config.empty() && config.front() == '/') {
      dirs.push_back(config + "/lumaplot/");
    } else if (!home.empty()) {
      dirs.push_back(home + "/.config/lumaplot/");
    }
    dirs.push_back("/etc/lumaplot/");
  }
  const std::string installed = InstalledDirectory(DosProgramPath(), LUMAPLOT_DATA_FROM_BIN);
  if (!installed.empty()) dirs.push_back(installed);
  return dirs;
}

std::string ConfigSearchFile(const std::string& name) {
  const std::string found = DosSearchPath(name);
  if (!found.empty() || name.empty() || DosNameHasDirectory(name)) return found;
  for (const std::string& dir : ConfigDirectories()) {
    const std::string there = DosSearchPath(dir + name);
    if (!there.empty()) return there;
  }
  return std::string();
}

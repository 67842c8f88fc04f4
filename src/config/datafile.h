// Where the program's data files (the configuration file, the help file) are
// found.
//
// Offers: ConfigSearchFile, ConfigDirectories.
#pragma once

#include <string>
#include <vector>

// The bare name in the current directory, then along PATH (DosSearchPath); when
// it is in neither, in each of ConfigDirectories in turn. Returns the path
// found, or empty. A name with a directory part is looked for only where it
// points.
std::string ConfigSearchFile(const std::string& name);

// The directories looked in after PATH, each with a trailing separator, in
// order: the user's ($XDG_CONFIG_HOME/lumaplot/, or ~/.config/lumaplot/ when
// that variable is not set to an absolute path), the system's (/etc/lumaplot/),
// and the installation's (share/lumaplot beside the directory the program was
// started from: P/bin/lumaplot keeps its files in P/share/lumaplot). Those that
// cannot be named (no home, no program path under DOS 2) are left out. A
// Windows build, whose one folder holds the programs and their files, has only
// the installation's: the program's own folder.
std::vector<std::string> ConfigDirectories();

// Where the program's data files (the configuration file, the help file) are
// found.
//
// Offers: ConfigSearchFile.
#pragma once

#include <string>

// The bare name in the current directory, then along PATH (DosSearchPath); when
// it is in neither, in share/lumaplot beside the directory the program was
// started from (an installation: P/bin/lumaplot keeps its files in
// P/share/lumaplot; on Windows the program's own folder). Returns the path found,
// or empty. A name with a directory part is looked for only where it points.
std::string ConfigSearchFile(const std::string& name);

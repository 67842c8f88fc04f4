// The layers of the source tree as its #include lines show them.
//
// Every file under the source root belongs to a module of the program, of the
// machine, or to an executable's entry; a file may include its own module's
// headers and those of the modules below its own. The machine includes
// nothing of the program; the program includes no SDL, emscripten or POSIX
// header and, of the machine, only the emulated PC's own modules.
//
// The page's JavaScript glue is part of the web host: every script under the
// source root belongs to it and, as the machine, knows nothing of the program
// (none of the names its headers declare, none of the names src/identity.cpp
// gives the machine) and reaches the program's WebAssembly only through the
// functions the web host exports.
//
// Offers: LayerViolation, IncludeLayerViolations, IncludeRuleViolation,
// ScriptViolations.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct LayerViolation {
  std::string file;     // relative to the source root
  std::string include;  // as written: <name> or "name"
  std::string reason;
};

// The violations of one include line of `file` (a path relative to the source
// root, in '/' form); empty when the line may stand.
std::string IncludeRuleViolation(const std::string& file, const std::string& include);

// Every #include of every C++ file under root, checked; also each file that
// belongs to no module.
std::vector<LayerViolation> IncludeLayerViolations(const std::filesystem::path& root);

// Every script (.js) under root checked: its module, the program's names, the
// exports it calls.
std::vector<LayerViolation> ScriptViolations(const std::filesystem::path& root);

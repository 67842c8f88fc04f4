// The include layers: the source tree keeps them, and the check finds each
// kind of forbidden include in a small tree planted with them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "include_layers.h"

namespace {

std::string Describe(const std::vector<LayerViolation>& found) {
  std::string text;
  for (const LayerViolation& v : found) text += v.file + ": " + v.include + ": " + v.reason + "\n";
  return text;
}

TEST(IncludeLayers, TheSourceTreeKeepsThem) {
  const std::vector<LayerViolation> found = IncludeLayerViolations(LUMAPLOT_SOURCE_ROOT);
  EXPECT_TRUE(found.empty()) << Describe(found);
}

TEST(ScriptLayers, ThePagesGlueKnowsNothingOfTheProgram) {
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(LUMAPLOT_SOURCE_ROOT) / "machine/host/web/web_host.js"))
      << "the glue this test reads has moved";
  const std::vector<LayerViolation> found = ScriptViolations(LUMAPLOT_SOURCE_ROOT);
  EXPECT_TRUE(found.empty()) << Describe(found);
}

// A source tree of a few planted files, removed with it.
struct PlantedTree {
  explicit PlantedTree(const std::string& name)
      : root(std::filesystem::temp_directory_path() / ("lumaplot-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(root);
  }
  ~PlantedTree() { std::filesystem::remove_all(root); }
  void Plant(const std::string& file, const std::string& text) const {
    std::filesystem::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  }
  std::filesystem::path root;
};

struct IncludeCase {
  const char* file;
  const char* include;
  bool allowed;
};

const IncludeCase Cases[] = {
    // The machine knows nothing of the program.
    {"machine/dos/dos.cpp", "\"shell/shell.h\"", false},
    {"machine/host/headless/headless.cpp", "\"expr/expr.h\"", false},
    {"machine/host/sdl/sdl_host.cpp", "\"machine/host/png.h\"", true},
    // Within the machine: the front and the emulated PC below the hosts.
    {"machine/host/host.cpp", "\"machine/bgi/graphics.h\"", false},
    {"machine/dos/dos.cpp", "\"machine/console/console.h\"", false},
    {"machine/fpu/fpmath.cpp", "\"machine/dos/dos.h\"", true},
    {"machine/host/host.cpp", "\"machine/base/ascii.h\"", true},
    {"machine/host/keys.cpp", "\"machine/dos/dos.h\"", false},
    {"machine/base/ascii.h", "\"machine/dos/dos.h\"", false},
    {"machine/base/check.h", "\"machine/dos/dos.h\"", false},
    {"machine/base/check.cpp", "\"machine/host/host.h\"", false},
    {"mouse/mouse.cpp", "\"machine/base/check.h\"", true},
    {"expr/expr_parse.cpp", "\"machine/base/ascii.h\"", true},
    {"machine/console/console.cpp", "\"machine/mousedrv/mousedrv.h\"", false},
    {"machine/start/start.cpp", "\"machine/host/sdl/sdl_host.h\"", false},
    {"machine/host/web/web_host.cpp", "\"machine/host/headless/headless.h\"", false},
    // The system's libraries: SDL in the window host, emscripten in the web
    // host, POSIX in the machine; none of them in the program.
    {"machine/host/sdl/sdl_input.cpp", "<SDL.h>", true},
    {"machine/bgi/graphics.cpp", "<SDL.h>", false},
    {"machine/host/web/web_host.cpp", "<emscripten.h>", true},
    {"machine/host/sdl/sdl_host.cpp", "<emscripten.h>", false},
    {"machine/dos/dos.cpp", "<unistd.h>", true},
    {"gui/screen.cpp", "<SDL.h>", false},
    {"gui/screen.cpp", "\"SDL.h\"", false},
    {"dialogs/prompt.cpp", "<SDL2/SDL_keyboard.h>", false},
    {"expr/expr_eval.cpp", "<emscripten.h>", false},
    {"shell/plot.cpp", "<unistd.h>", false},
    {"config/datafile.cpp", "<sys/stat.h>", false},
    {"mouse/mouse.cpp", "<png.h>", false},
    {"main.cpp", "<SDL.h>", false},
    {"shell/plot.cpp", "<vector>", true},
    {"shell/plot.cpp", "<cstdio>", true},
    {"expr/expr_tree.cpp", "<sanitizer/asan_interface.h>", true},
    // The program calls the emulated PC, not the hosts nor the assembly.
    {"gui/screen.cpp", "\"machine/bgi/graphics.h\"", true},
    {"gui/screen.cpp", "\"machine/host/host.h\"", false},
    {"shell/lumaplot.cpp", "\"machine/start/start.h\"", false},
    {"main.cpp", "\"machine/host/sdl/sdl_host.h\"", true},
    {"main.cpp", "\"shell/lumaplot.h\"", true},
    {"identity.cpp", "\"machine/bgi/graphics.h\"", true},
    {"identity.h", "\"machine/start/start.h\"", true},
    // The program's modules, lower ones below higher ones.
    {"gui/menu.cpp", "\"shell/shell.h\"", true},
    {"gui/menu.cpp", "\"dialogs/dialogs.h\"", false},
    {"gui/text.cpp", "\"shell/lumaplot.h\"", false},
    {"gui/text.cpp", "\"shell/plot.h\"", false},
    {"mouse/mouse.cpp", "\"gui/screen.h\"", false},
    {"mouse/mouse.cpp", "\"config/config.h\"", false},
    {"expr/expr_eval.cpp", "\"shell/shell.h\"", false},
    {"matherr/trap.cpp", "\"gui/screen.h\"", true},
    {"dialogs/getfunction.cpp", "\"shell/plot.h\"", true},
    {"shell/plot.cpp", "\"dialogs/dialogs.h\"", false},
    {"shell/lumaplot.cpp", "\"dialogs/dialogs.h\"", true},
    {"shell/shell.h", "\"gui/menu.h\"", false},
    {"shell/lumaplot.cpp", "\"main.cpp\"", false},
    // The way out is the one call upwards.
    {"shell/shell.cpp", "\"gui/screen.h\"", true},
    {"shell/shell.cpp", "\"mouse/mouse.h\"", true},
    {"shell/shell.cpp", "\"dialogs/dialogs.h\"", false},
    // Every file and header in a module.
    {"newmodule/thing.cpp", "<vector>", false},
    {"gui/menu.cpp", "\"newmodule/thing.h\"", false},
};

TEST(IncludeLayers, EachRuleHolds) {
  for (const IncludeCase& c : Cases) {
    const std::string reason = IncludeRuleViolation(c.file, c.include);
    EXPECT_EQ(reason.empty(), c.allowed) << c.file << " includes " << c.include << ": " << reason;
  }
}

// A tree planted with forbidden includes among allowed ones: the walk finds
// exactly the forbidden ones, each with its line's include.
TEST(IncludeLayers, FindsThePlantedIncludesInATree) {
  const PlantedTree tree("layers");
  tree.Plant("machine/dos/dos.cpp", "#include \"machine/dos/dos.h\"\n#include \"gui/screen.h\"\n");
  tree.Plant("machine/dos/dos.h", "#pragma once\n#include <cstdint>\n");
  tree.Plant("gui/screen.cpp", "#include \"gui/screen.h\"\n  #  include <SDL.h>\n#include \"shell/shell.h\"\n");
  tree.Plant("gui/screen.h", "#pragma once\n// #include \"dialogs/dialogs.h\" in a comment is no include\n");
  tree.Plant("shell/shell.h", "#pragma once\n#include \"expr/expr.h\"\n");
  tree.Plant("expr/expr.h", "#pragma once\n#include \"dialogs/dialogs.h\"\n");
  tree.Plant("data/notes.txt", "#include <SDL.h>\n");

  const std::vector<LayerViolation> found = IncludeLayerViolations(tree.root);
  ASSERT_EQ(found.size(), 3u) << Describe(found);
  EXPECT_EQ(found[0].file, "expr/expr.h");
  EXPECT_EQ(found[0].include, "\"dialogs/dialogs.h\"");
  EXPECT_EQ(found[1].file, "gui/screen.cpp");
  EXPECT_EQ(found[1].include, "<SDL.h>");
  EXPECT_EQ(found[2].file, "machine/dos/dos.cpp");
  EXPECT_EQ(found[2].include, "\"gui/screen.h\"");
}

// Scripts planted beside a small program and web host: each name of the
// program, the machine's identity and a call past the host's exports is found,
// in code and in its strings but not in its comments, and so is a script of the program.
TEST(ScriptLayers, FindsThePlantedNamesAndCallsInScripts) {
  const PlantedTree tree("scripts");
  tree.Plant("shell/shell.h", "#pragma once\nstruct FunctionSet { int Kind; };\nvoid ShareLink(); // HostScreen\n");
  tree.Plant("machine/host/host.h", "#pragma once\nstruct HostScreen { int Kind; };\n");
  tree.Plant("identity.cpp", "void F(MachineConfig& config) {\n  config.title = \"Plotter\";\n  config.messagePrefix = \"Plotter: \";\n}\n");
  tree.Plant("machine/host/web/web_host.cpp", "extern \"C\" {\nEMSCRIPTEN_KEEPALIVE int WebKeyDown(int m) { return m; }\n}\n");
  tree.Plant("machine/host/web/web_host.js",
        "// FunctionSet and ShareLink in a comment name nothing; Plotter neither\n"
        "var s = new HostScreen(); s.Kind = 1;\n"          // the machine's own names
        "Module._WebKeyDown(0);\n"                          // an export of the host
        "var f = FunctionSet;\n"                            // the program's type
        "Module.ccall('ShareLink', null, [], []);\n"        // the program's function, by name
        "Module['_RedrawAll']();\n"                         // no export of the host's
        "document.title = 'Plotter';\n");                   // the identity
  tree.Plant("gui/menu.js", "var x = 1;\n");

  const std::vector<LayerViolation> found = ScriptViolations(tree.root);
  ASSERT_EQ(found.size(), 6u) << Describe(found);
  EXPECT_EQ(found[0].file, "gui/menu.js");
  EXPECT_EQ(found[1].include, "FunctionSet");
  EXPECT_EQ(found[2].include, "ShareLink");
  EXPECT_EQ(found[3].include, "Plotter");
  EXPECT_EQ(found[4].include, "RedrawAll");
  EXPECT_EQ(found[5].include, "ShareLink");  // named, and called past the exports
  for (std::size_t i = 1; i < found.size(); ++i) EXPECT_EQ(found[i].file, "machine/host/web/web_host.js") << i;
}

}  // namespace

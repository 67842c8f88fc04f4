// The configuration file and the "-z" listing, through the real program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/config.h"
#include "config/datafile.h"
#include "harness/harness.h"
#include "shell/lumaplot.h"
#include "shell/shell.h"

namespace {

// The warning ends in a newline, so the expected error stream of a run that warns and then lists
// is simply this string followed by ZOutput. It fits runs started as "lumaplot"; the DOS 2 cases
// spell out their own, since the file name there starts with a capital.
const std::string NoFileWarning =
    "Warning: No config. file (lumaplot.CFG) found, press anything to continue:\n";

// Values come in as text and are compared literally, so "-32768" or "TRUE" must be written just as
// the program prints it. Option names are padded to 21 columns before the "=", which the listing
// of the "Scale" option further down follows too.
std::string Listing(const std::string& samples, const std::string& driver, const std::string& mouse) {
  return "\nCurrent defaults:\n\n"
         "\tNumOfSamples         = " + samples + "\n"
         "\tGraphDriver          = " + driver + "\n"
         "\tMouse                = " + mouse + "\n";
}

// The banner is taken from the program because it holds the build time; a literal here would match
// one build only. Its form is checked separately, by matching it against a pattern.
std::string ZOutput(const std::string& listing) {
  return "\n" + std::string(VersionBanner) + "\n\nUsage: lumaplot [-z]\n" + listing;
}

// The real program in a fresh directory, with PATH pointing nowhere useful.
Scenario Program(std::vector<std::string> args, std::map<std::string, std::string> files,
                 const std::string& script = "") {
  Scenario s;
  s.args = std::move(args);
  s.files = std::move(files);
  s.path = "";
  // The default script is empty, so a test whose run waits for a key, as it does after the missing
  // file warning, has to pass one.
  s.host.script = script;
  s.entry = LumaplotMain;
  return s;
}

// Each case runs the whole program and compares the complete error stream, so an extra message
// fails as surely as a wrong value.
TEST(ConfigListing, ListsTheSettingsInForceAndEndsWithoutGraphics) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> files;
    // Without a file the Mouse line follows this flag: the first two cases differ in nothing else.
    // In the third a driver is present and the file's "false" still wins, so the file is applied
    // after detection.
    bool mouseDriver;
    std::string expectedErr;
  };
  const Case cases[] = {
      {"built-in defaults, no file", {"lumaplot", "-z"}, {}, true, NoFileWarning + ZOutput(Listing("100", "0", "TRUE"))},
      {"no mouse driver", {"lumaplot", "-z"}, {}, false, NoFileWarning + ZOutput(Listing("100", "0", "FALSE"))},
      {"values from the file",
       {"lumaplot", "-z"},
       {{"lumaplot.CFG", "NumOfSamples 250\nGraphDriver 9 ; VGA\nMouse false\n"}},
       true,
       ZOutput(Listing("250", "9", "FALSE"))},
      {"-z after other arguments",
       {"lumaplot", "foo", "-Z", "-z", "bar"},
       {{"lumaplot.CFG", "NumOfSamples 7\n"}},
       true,
       ZOutput(Listing("7", "0", "TRUE"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The blank answers the missing file warning. Cases that bring a file do not ask for a key and
    // leave it unread.
    Scenario s = Program(c.args, c.files, "sp");
    s.host.machine.mouseDriver = c.mouseDriver;
    const Outcome o = RunScenario(s);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, c.expectedErr);
    EXPECT_EQ(o.screen.width, 0) << "graphics were started";
  }
}

// The match covers the whole banner, so text added at either end fails too. The first digit of the
// day may be a blank, as in "Jan  5 2024", which is why the pattern has [ 0-3] there.
TEST(ConfigListing, BannerNamesProgramVersionAndBuildTime) {
  EXPECT_TRUE(testing::internal::RE::FullMatch(
      VersionBanner, testing::internal::RE("Lumaplot\tIBMPC version 0\\.2,\t[A-Z][a-z][a-z] [ 0-3][0-9] "
                                           "[0-9][0-9][0-9][0-9],   [0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
      << VersionBanner;
}

// The empty file keeps the warning out, so the error stream must stay empty. Reaching the main
// menu, which Alt-Q then leaves with status 0, shows that "-Z" did not start a listing.
TEST(ConfigListing, CapitalZIsIgnoredLikeAnyArgument) {
  const Outcome o = RunScenario(Program({"lumaplot", "-Z", "x"}, {{"lumaplot.CFG", ""}}, "alt:q"));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_FALSE(FindText(o.screen, "Function Drawing").empty()) << "the main menu was not shown";
}

// The settings are read back through "-z", so reading and listing are tested together; an option
// the file leaves out must show its built-in default.
TEST(ConfigFile, ValuesAreApplied) {
  struct Case {
    const char* name;
    std::string contents;
    std::string listing;
  };
  // Only the start of a value counts: "12abc" gives 12, and "42 samples please" gives 42. In the
  // last case 0xA0 and 0xFF both act as blanks, leaving "Mouse", "False" and an ignored "junk".
  // Its literal is split after \xA0 because a hex escape takes in all hex digits that follow and
  // would swallow the "Fa" of "False".
  const Case cases[] = {
      {"empty file", "", Listing("100", "0", "TRUE")},
      {"comments and blank lines only", "; a comment\n\n   \t\n;NumOfSamples 5\n", Listing("100", "0", "TRUE")},
      {"boolean in any case, last line wins", "Mouse False\nMouse tRuE\n", Listing("100", "0", "TRUE")},
      {"leading digits are enough", "NumOfSamples 12abc\n", Listing("12", "0", "TRUE")},
      {"16-bit limits", "NumOfSamples -32768\nGraphDriver 32767\n", Listing("-32768", "32767", "TRUE")},
      {"outside the dialog's range, stored unchanged", "NumOfSamples 5000\n", Listing("5000", "0", "TRUE")},
      {"last line without newline", "GraphDriver 3\nNumOfSamples 5", Listing("5", "3", "TRUE")},
      {"tab, trailing words and CR", "NumOfSamples\t42 samples please\r\nMouse FALSE ; off\r\n",
       Listing("42", "0", "FALSE")},
      {"codes from 128 separate", "Mouse\xA0" "False\xFFjunk\n", Listing("100", "0", "FALSE")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No script is passed: the file exists, so nothing waits for a key, even when the file is
    // empty.
    const Outcome o = RunScenario(Program({"lumaplot", "-z"}, {{"lumaplot.CFG", c.contents}}));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, ZOutput(c.listing));
  }
}

TEST(ConfigFile, ShippedFileHoldsTheDefaults) {
  // The path leads into the source tree, so the test reads the file that is shipped and not a copy
  // that could drift from it.
  const std::filesystem::path shipped = std::filesystem::path(LUMAPLOT_SOURCE_DIR) / "data/lumaplot.CFG";
  // Binary mode hands the program the same bytes, line ends included, as the file holds.
  std::ifstream in(shipped, std::ios::binary);
  ASSERT_TRUE(in) << shipped;
  std::ostringstream contents;
  contents << in.rdbuf();
  // The mouse stays as detection found it, and a start shows no message either way.
  for (const bool driver : {true, false}) {
    // Both machines are needed: a Mouse line in the shipped file would force one value and fail on
    // the machine where detection says otherwise.
    SCOPED_TRACE(driver ? "with a mouse driver" : "without a mouse driver");
    Scenario listing = Program({"lumaplot", "-z"}, {{"lumaplot.CFG", contents.str()}});
    listing.host.machine.mouseDriver = driver;
    const Outcome z = RunScenario(listing);
    EXPECT_EQ(z.status, 0);
    EXPECT_EQ(z.err, ZOutput(Listing("100", "0", driver ? "TRUE" : "FALSE")));

    // The same file in an ordinary start. An empty error stream rules out both the missing file
    // warning and a complaint about the contents.
    Scenario start = Program({"lumaplot"}, {{"lumaplot.CFG", contents.str()}}, "alt:q");
    start.host.machine.mouseDriver = driver;
    const Outcome o = RunScenario(start);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(FindText(o.screen, "Function Drawing").empty());
  }
}

// The expected text is the whole error stream: the first error ends the run, with no listing after
// it and no newline at the end.
TEST(ConfigFile, ErrorsNameFileAndLineAndEndWith99) {
  struct Case {
    const char* name;
    std::string contents;
    int line;
    std::string message;
  };
  const std::string longComment = "; " + std::string(125, 'x') + "Mouse\n";  // the 128th character starts a line
  // The order of the checks shows here: "Colour" alone gives "Only Name found", so a missing value
  // is noticed before an unknown name. Names are compared with their case and from the first
  // column, while boolean values are accepted in any case.
  const Case cases[] = {
      {"key without value", "Mouse\n", 1, "Only Name found"},
      {"unknown key without value", "Colour\n", 1, "Only Name found"},
      {"not a boolean", "Mouse yes\n", 1, "Boolean type expected"},
      {"not an integer", "NumOfSamples abc\n", 1, "Integer type expected"},
      {"integer above 16 bits", "NumOfSamples 32768\n", 1, "Integer type expected"},
      {"integer below 16 bits", "GraphDriver -32769\n", 1, "Integer type expected"},
      {"integer far out of range", "GraphDriver 99999999999999999999\n", 1, "Integer type expected"},
      {"sign without digits", "GraphDriver -\n", 1, "Integer type expected"},
      {"lower-case key", "mouse True\n", 1, "No such set up option"},
      {"key after a blank", "NumOfSamples 5\n Mouse True\n", 2, "No such set up option"},
      {"comments count as lines", "; one\n; two\n;three\nSamples 5\n", 4, "No such set up option"},
      {"last line without newline", "Mouse True\n\nGraphDriver x", 3, "Integer type expected"},
      {"a long line is read in pieces", longComment, 2, "Only Name found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunScenario(Program({"lumaplot", "-z"}, {{"lumaplot.CFG", c.contents}}));
    EXPECT_EQ(o.status, 99);
    // A file found in the current directory is reported with its full path, which is known only
    // once the run has had its directory; hence finalCwd.
    EXPECT_EQ(o.err, "Config. file error [" + o.finalCwd + "/lumaplot.CFG line " + std::to_string(c.line) +
                         "]: " + c.message);
  }
}

// A driver number that reads as a valid integer is not checked while the file is read. The 2 goes
// on to the graphics start, which refuses it by number and ends with status 1 instead of 99.
TEST(ConfigFile, ChangesReachTheGraphicsStart) {
  const Outcome o = RunScenario(Program({"lumaplot"}, {{"lumaplot.CFG", "GraphDriver 2\n"}}));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "Requested graphic device (2 - see .CFG file) is not supported\n");
}

// The name is what follows the last slash, backslash or drive colon, cut at its first dot:
// "averyveryverylongprogramname.bin.x" loses ".bin.x" and not just ".x". The file exists only
// under the expected name, so a wrong derivation would bring the warning and the default of 100
// instead of 33.
TEST(ConfigFile, NameComesFromTheProgramPath) {
  struct Case {
    const char* name;
    std::string program;
    std::string file;
  };
  const Case cases[] = {
      {"DOS path with extension", "C:\\TOOLS\\GRAPH.EXE", "GRAPH.CFG"},
      {"drive only", "C:PLOT", "PLOT.CFG"},
      {"name longer than 8.3 kept whole", "/opt/bin/averyveryverylongprogramname.bin.x", "averyveryverylongprogramname.CFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunScenario(Program({c.program, "-z"}, {{c.file, "NumOfSamples 33\n"}}));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, ZOutput(Listing("33", "0", "TRUE")));
  }
}

// "other.CFG" is a trap: it holds a name without a value, so reading it would end the run with 99.
TEST(ConfigFile, UnderDos2TheNameIsFixed) {
  // The program's path is not available: "Lumaplot.CFG" is read whatever argv[0] says.
  Scenario s = Program({"build/other", "-z"}, {{"Lumaplot.CFG", "NumOfSamples 21\n"}, {"other.CFG", "Mouse\n"}});
  s.host.machine.dosMajor = 2;
  Outcome o = RunScenario(s);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, ZOutput(Listing("21", "0", "TRUE")));

  // The scenario is reused and still says DOS 2. Now only the lower-case spelling exists, which
  // must not be taken for "Lumaplot.CFG", so the run warns and needs a key.
  s.files = {{"lumaplot.CFG", "NumOfSamples 21\n"}};
  s.host.script = "sp";
  o = RunScenario(s);
  // Takes the first line with its newline. Were there no newline, npos + 1 would wrap to 0 and the
  // empty string would fail the comparison.
  EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1),
            "Warning: No config. file (Lumaplot.CFG) found, press anything to continue:\n");
}

// Each file holds a different number, so the listed value tells which one was read. The file names
// are relative to the scenario's root, the PATH entries to "run", where the program starts; hence
// the "../". The first entry, "../empty", has no file and must simply be passed over.
TEST(ConfigFile, SearchesCurrentDirectoryThenPath) {
  Scenario s = Program({"lumaplot", "-z"},
                       {{"run/lumaplot.CFG", "NumOfSamples 1\n"},
                        {"first/lumaplot.CFG", "NumOfSamples 2\n"},
                        {"second/lumaplot.CFG", "NumOfSamples 3\n"},
                        {"bad/lumaplot.CFG", "Oops 1\n"}});
  s.cwd = "run";
  s.path = "../empty:../first:../second";
  Outcome o = RunScenario(s);
  EXPECT_EQ(o.err, ZOutput(Listing("1", "0", "TRUE")));

  // With the current directory's file gone, "first" must win over "second", so 2 is listed and not
  // 3.
  s.files.erase("run/lumaplot.CFG");
  o = RunScenario(s);
  EXPECT_EQ(o.err, ZOutput(Listing("2", "0", "TRUE")));

  // An error names the file as the search found it.
  s.path = "../bad";
  o = RunScenario(s);
  EXPECT_EQ(o.status, 99);
  // A relative PATH entry stays relative in the message, unlike the full path shown for a file in
  // the current directory.
  EXPECT_EQ(o.err, "Config. file error [../bad/lumaplot.CFG line 1]: No such set up option");

  // The program's own directory is not searched.
  s = Program({"../first/lumaplot", "-z"}, {{"first/lumaplot.CFG", "NumOfSamples 2\n"}, {"run/.keep", ""}}, "sp");
  // Only argv[0] points at "first", where a file waits; the warning and the default of 100 show
  // that it was not used. "run/.keep" gives the run a directory to start in.
  s.cwd = "run";
  o = RunScenario(s);
  EXPECT_EQ(o.err, NoFileWarning + ZOutput(Listing("100", "0", "TRUE")));
}

TEST(ConfigFile, AnInstallationsShareDirectoryIsTheLastResort) {
  // The program runs as inst/bin/lumaplot; its files are in inst/share/lumaplot.
  const std::map<std::string, std::string> installed = {
      {"inst/share/lumaplot/lumaplot.CFG", "NumOfSamples 4\n"},
      {"inst/share/lumaplot/Lumaplot.CFG", "NumOfSamples 5\n"},
      {"run/.keep", ""}};
  struct Case {
    const char* name;
    // Files added to the installed ones; their names must differ from those, because insert keeps
    // an entry that is already there.
    std::map<std::string, std::string> more;
    int dosMajor;
    std::string err;
  };
  // Under DOS 2 the program looks for the capital spelling. The installation has such a file with
  // 5 in it, so the expected 100 proves that its directory was left out and not merely that the
  // name was missing.
  const Case cases[] = {
      {"only there", {}, 5, ZOutput(Listing("4", "0", "TRUE"))},
      {"PATH first", {{"first/lumaplot.CFG", "NumOfSamples 2\n"}}, 5, ZOutput(Listing("2", "0", "TRUE"))},
      {"here first", {{"run/lumaplot.CFG", "NumOfSamples 1\n"}}, 5, ZOutput(Listing("1", "0", "TRUE"))},
      {"DOS 2 names no program directory", {}, 2,
       "Warning: No config. file (Lumaplot.CFG) found, press anything to continue:\n" +
           ZOutput(Listing("100", "0", "TRUE"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s = Program({"lumaplot", "-z"}, installed, "sp");
    s.files.insert(c.more.begin(), c.more.end());
    s.cwd = "run";
    s.path = "../first";
    // The installation is found from this path, not from argv[0], which is a bare "lumaplot" here:
    // "../inst/bin/lumaplot" leads to "../inst/share/lumaplot/".
    s.host.machine.programPath = "../inst/bin/lumaplot";
    s.host.machine.dosMajor = c.dosMajor;
    const Outcome o = RunScenario(s);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, c.err);
  }

  // An error there names the file where it was found.
  Scenario s = Program({"lumaplot", "-z"}, {{"inst/share/lumaplot/lumaplot.CFG", "Oops 1\n"}, {"run/.keep", ""}});
  s.cwd = "run";
  s.host.machine.programPath = "../inst/bin/lumaplot";
  const Outcome o = RunScenario(s);
  EXPECT_EQ(o.status, 99);
  EXPECT_EQ(o.err, "Config. file error [../inst/share/lumaplot/lumaplot.CFG line 1]: No such set up option");
}

// The first half prints the list of directories itself, the second runs the program to see that
// the search follows it.
TEST(ConfigFile, AfterPathTheUsersThenTheSystemsThenTheInstallationsDirectory) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    int dosMajor;
    std::string dirs;  // ConfigDirectories, one a line
  };
  const std::string installed = "../inst/share/lumaplot/\n";
  // Without a usable XDG_CONFIG_HOME the list falls back to .config under HOME, and with an empty
  // HOME the user's entry drops out. DOS 2 removes only the installation's directory; the user's
  // and the system's stay.
  const Case cases[] = {
      {"XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", "/x/conf"}, {"HOME", "/home/u"}}, 5,
       "/x/conf/lumaplot/\n/etc/lumaplot/\n" + installed},
      {"the home's .config", {{"HOME", "/home/u"}}, 5, "/home/u/.config/lumaplot/\n/etc/lumaplot/\n" + installed},
      {"a relative XDG_CONFIG_HOME is no such place", {{"XDG_CONFIG_HOME", "conf"}, {"HOME", "/home/u"}}, 5,
       "/home/u/.config/lumaplot/\n/etc/lumaplot/\n" + installed},
      {"an empty one neither", {{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, 5,
       "/home/u/.config/lumaplot/\n/etc/lumaplot/\n" + installed},
      {"no home", {{"HOME", ""}}, 5, "/etc/lumaplot/\n" + installed},
      {"DOS 2 names no program directory", {{"XDG_CONFIG_HOME", "/x/conf"}}, 2, "/x/conf/lumaplot/\n/etc/lumaplot/\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    s.env = c.env;
    s.host.machine.programPath = "../inst/bin/lumaplot";
    s.host.machine.dosMajor = c.dosMajor;
    // The entry replaces the whole program: it reads no configuration file and writes just the
    // list, one directory a line.
    s.entry = [](int, char**) {
      for (const std::string& dir : ConfigDirectories()) std::fprintf(stderr, "%s\n", dir.c_str());
      return 0;
    };
    const Outcome o = RunScenario(s);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, c.dirs);
  }

  // The search through them, with the user's directory named by XDG_CONFIG_HOME
  // (an absolute path, made from the run's own directory) or by HOME.
  struct Search {
    const char* name;
    std::map<std::string, std::string> files;
    // Names the variable that will hold the absolute path of "conf". Under HOME the file must
    // therefore lie in "conf/.config/lumaplot", under XDG_CONFIG_HOME in "conf/lumaplot".
    const char* variable;
    std::string samples;
  };
  const Search searches[] = {
      {"the user's before the installation's",
       {{"conf/lumaplot/lumaplot.CFG", "NumOfSamples 3\n"}, {"inst/share/lumaplot/lumaplot.CFG", "NumOfSamples 4\n"}},
       "XDG_CONFIG_HOME", "3"},
      {"in the home's .config",
       {{"conf/.config/lumaplot/lumaplot.CFG", "NumOfSamples 6\n"}, {"inst/share/lumaplot/lumaplot.CFG", "NumOfSamples 4\n"}},
       "HOME", "6"},
      {"PATH before the user's",
       {{"first/lumaplot.CFG", "NumOfSamples 2\n"}, {"conf/lumaplot/lumaplot.CFG", "NumOfSamples 3\n"}},
       "XDG_CONFIG_HOME", "2"},
      {"here before all", {{"run/lumaplot.CFG", "NumOfSamples 1\n"}, {"conf/lumaplot/lumaplot.CFG", "NumOfSamples 3\n"}},
       "XDG_CONFIG_HOME", "1"},
      {"the installation's when the user has none", {{"inst/share/lumaplot/lumaplot.CFG", "NumOfSamples 4\n"}},
       "XDG_CONFIG_HOME", "4"},
  };
  for (const Search& c : searches) {
    SCOPED_TRACE(c.name);
    Scenario s = Program({"lumaplot", "-z"}, c.files);
    // The placeholders make sure that "run" and "conf" exist even in cases that put no file of
    // their own there.
    s.files["run/.keep"] = "";
    s.files["conf/.keep"] = "";
    s.cwd = "run";
    s.path = "../first";
    s.host.machine.programPath = "../inst/bin/lumaplot";
    // Hands the variable's name to the entry, which reads it back inside the run.
    s.env["LUMAPLOT_TEST_VARIABLE"] = c.variable;
    s.entry = [](int argc, char** argv) {
      // The path can be made only inside the run, whose directory is not known before, and it has
      // to be absolute because a relative XDG_CONFIG_HOME is ignored. Normalizing turns
      // ".../run/../conf" into ".../conf". The variable must be set before LumaplotMain starts its
      // search.
      const std::string conf = std::filesystem::absolute("../conf").lexically_normal().string();
      ::setenv(std::getenv("LUMAPLOT_TEST_VARIABLE"), conf.c_str(), 1);
      return LumaplotMain(argc, argv);
    };
    const Outcome o = RunScenario(s);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, ZOutput(Listing(c.samples, "0", "TRUE")));
  }
}

// Help wins over the "-z" that follows it. Its text goes to standard output, so that the error
// stream stays empty.
TEST(CommandLine, HelpPrintsTheUsageFilesAndKeysAndEndsWithoutGraphicsOrSettings) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    // A configuration file with an error: --help reads no settings.
    const Outcome o = RunScenario(Program({"lumaplot", "foo", option, "-z"}, {{"lumaplot.CFG", "Oops 1\n"}}));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(o.graphicsOpen);
    EXPECT_EQ(o.screen.width, 0);
    // A search backwards from position 0 can match only there, so this tests that the output
    // begins with the usage line.
    EXPECT_EQ(o.out.rfind("Usage: lumaplot [-z]\n", 0), 0u) << o.out;
    // The search in its order, the window's own keys, the statuses.
    const char* said[] = {"-z", "lumaplot.CFG", "Lumaplot.hlp", "current\ndirectory; each directory on PATH; ~/.config/lumaplot/",
                          "$XDG_CONFIG_HOME/lumaplot/); /etc/lumaplot/; and share/lumaplot/", "F12", "Alt-Return",
                          "Shift-Insert or\nCtrl-V", "Ctrl-Insert", "99 after an error in the configuration file"};
    // Some of these phrases contain a newline, so wrapping the help text differently breaks the
    // test even when the words stay the same.
    for (const char* text : said) EXPECT_NE(o.out.find(text), std::string::npos) << text << " in\n" << o.out;
  }
  // Only the exact spellings: others are ignored as before, and -z lists.
  const Outcome o = RunScenario(Program({"lumaplot", "-help", "--HELP", "-H", "-z"}, {}, "sp"));
  // The three near misses count as ordinary arguments: "-z" still lists, the blank answers the
  // warning, and nothing goes to standard output.
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, NoFileWarning + ZOutput(Listing("100", "0", "TRUE")));
}

// After the extended key, Alt-Q must still reach the main menu and end the run with status 0.
TEST(ConfigFile, MissingFileWarningTakesOneWholeKey) {
  // Scan code 69 would read as the letter "E", the hot key of "Exit", if the
  // second half of the extended key were left behind.
  const Outcome o = RunScenario(Program({"lumaplot"}, {}, "ext:69 alt:q"));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, NoFileWarning);
  EXPECT_TRUE(FindText(o.screen, "Exit Program").empty());
  EXPECT_FALSE(FindText(o.screen, "Function Drawing").empty());
}

// A table of one real option, read and listed by the module itself.
double RealValue = 1.5;
// The program's own table has no real option, so this one exercises that type. The count is passed
// separately as 1 and must grow with the table.
const ConfigOption RealOptions[] = {{"Scale", &RealValue, ConfigReal}};

int ReadRealOption(int, char** argv) {
  ReadConfigFile(argv[0], RealOptions, 1);
  ListConfigDefaults(RealOptions, 1);
  return 0;
}

// As with integers, a leading number is enough: "2.25e3x" gives 2250. "e5" has an exponent but no
// digits before it and is refused.
TEST(ConfigFile, RealOptions) {
  struct Case {
    std::string contents;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"", 0, "\nCurrent defaults:\n\n\tScale                = 1.5\n"},
      {"Scale 2.25e3x\n", 0, "\nCurrent defaults:\n\n\tScale                = 2250\n"},
      {"Scale -0.125\n", 0, "\nCurrent defaults:\n\n\tScale                = -0.125\n"},
      {"Scale e5\n", 99, "Config. file error [@/lumaplot.CFG line 1]: Real type expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    Scenario s = Program({"lumaplot"}, {{"lumaplot.CFG", c.contents}});
    s.entry = ReadRealOption;
    const Outcome o = RunScenario(s);
    std::string expected = c.err;
    // The "@" stands for the run's directory, which the table cannot know; only the error case
    // contains one.
    if (const auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, o.finalCwd);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.err, expected);
  }
}

}  // namespace

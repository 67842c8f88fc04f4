// The help viewer: the section found by its whole line, headings and body
// text in their colours, wrapping at blanks, paging, the file looked for along
// PATH, the messages for no file and no section, and the help file we ship.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gui/help.h"
#include "gui_fixture.h"
#include "machine/bgi/graphics.h"

namespace {

// Line i of a page sits at world height 0.93 - 0.08 * i, so the 22 positions run from 0.93 down to
// -0.75. RunHelp prints and reads back exactly this many pairs, and both loops must keep the same
// count.
constexpr int LinesPerPage = 22;

// One run leaves one final picture, so a test that wants to see several pages makes one run per
// page, each with one key more.
struct HelpRun {
  Outcome outcome;
  int column = 0;                 // the left edge of the help lines
  std::vector<int> rows;          // the row of each line position
  std::string after;              // what the entry reported once ShowHelp returned
};

// ShowHelp(file, section) with these files, answering `keys` of its waits; a
// run whose keys are used up ends in the wait it is in, with its page shown.
HelpRun RunHelp(const std::map<std::string, std::string>& files, const std::string& section, int keys,
                const std::string& file = "Lumaplot.hlp", int adapter = 9) {
  // Each "ret" answers one wait. With 0 keys the first page stays on the screen. With 1 key the
  // second page does, or ShowHelp returns if there was only one page.
  std::string script;
  for (int i = 0; i < keys; ++i) script += "ret ";
  Scenario sc = GuiScenario(adapter, false, script, [section, file] {
    GraphicsInit();
    ClearMenuWindow();
    ClearGraphWindow();
    int column = 0, row = 0;
    // The positions are reported before ShowHelp is called, because a run that ends inside a wait
    // never reaches the code after it. Taking them from WorldToPixel lets the same checks work on
    // every adapter. On adapter 9 the column is 466 and the first row is 12, since 0.07 * 174 =
    // 12.18 is truncated.
    for (int i = 0; i < LinesPerPage; ++i) {
      WorldToPixel(1.225, 0.93 - 0.08 * i, &column, &row);
      std::fprintf(stderr, "%d %d\n", column, row);
    }
    // A font, direction and size unlike those of the help text are set here, so that the report "0
    // 1 3" after the call proves that ShowHelp puts the caller's text style back.
    settextstyle(DEFAULT_FONT, VERT_DIR, 3);
    ShowHelp(file.c_str(), section.c_str());
    textsettingstype t{};
    gettextsettings(&t);
    std::fprintf(stderr, "returned, text %d %d %d\n", t.font, t.direction, t.charsize);
    return 0;
  });
  sc.files = files;
  HelpRun r;
  r.outcome = RunScenario(sc);
  std::istringstream err(r.outcome.err);
  // All 22 entries are pushed even if the run failed before printing them, so indexing rows by a
  // position from 0 to 21 stays in range. A failed extraction leaves 0.
  for (int i = 0; i < LinesPerPage; ++i) {
    int row = 0;
    err >> r.column >> row;
    r.rows.push_back(row);
  }
  // The last number was read without its line end. The first getline takes that remainder, and the
  // second takes the report line if ShowHelp returned.
  std::getline(err, r.after);
  std::getline(err, r.after);
  return r;
}

// Text expected at the left edge of the help lines. The position counts screen lines after
// wrapping, including the empty ones, not lines of the file.
struct Shown {
  std::string text;
  int position;  // line position on the page, 0 at the top
  int color;
};

// The whole screen is searched, but only a hit at the exact row and left edge counts, so the same
// words elsewhere cannot satisfy the check. The ASSERT returns from this helper only, and the
// calling test goes on.
void ExpectShown(const HelpRun& r, const Shown& s) {
  SCOPED_TRACE(s.text);
  const int row = r.rows[static_cast<std::size_t>(s.position)];
  std::vector<TextHit> hits;
  for (const TextHit& h : FindText(r.outcome.screen, s.text))
    if (h.y == row && h.x == r.column) hits.push_back(h);
  ASSERT_EQ(hits.size(), 1u) << "not at line " << s.position;
  EXPECT_EQ(hits[0].color, s.color);
  // Nothing follows it in its row (the window holds 19 characters).
  if (s.text.size() < 19) {
    // Characters are 8 pixels wide, so this is the cell just after the text. For "uvw" at column
    // 466 it starts at 466 + 24 = 490. A longer line that merely begins with the expected text
    // fails here unless its next character is a blank.
    EXPECT_EQ(ReadTextAt(r.outcome.screen, r.column + 8 * static_cast<int>(s.text.size()), row, 1), " ");
  }
}

// Nothing but the window borders is left in the menu window.
void ExpectMenuWindowEmpty(const Screen& s, int column, int top) {
  // The area is measured from the first help line and stays clear of the borders. On adapter 9 it
  // covers columns 469 to 615 and rows 12 to 311. The ASSERT leaves the function at the first lit
  // pixel, so a failure gives one message rather than thousands.
  for (int y = top; y < top + 300; ++y)
    for (int x = column + 3; x < column + 150; ++x) ASSERT_EQ(s.At(x, y), 0) << x << "," << y;
}

// Builds a section in the form the viewer reads: the name alone on a line, the body, then a line
// starting with "$". The name is written unchanged, so a test can pass a near miss such as one
// with a trailing blank.
std::string Section(const std::string& name, const std::vector<std::string>& lines) {
  std::string s = name + "\n";
  for (const std::string& l : lines) s += l + "\n";
  return s + "$\n";
}

// A piece ends at the last blank at offset 20 or less, and that blank is dropped. In "one two
// three four five six seven" the blanks are at 3, 7, 13, 18, 23 and 27, so the cut falls at 18 and
// "five six seven" goes to the next line. Without a blank in reach, exactly 20 characters are
// taken and the rest carries on below.
TEST(HelpView, WrapsLongLinesAtTheLastBlankWithinTwenty) {
  const std::string file = Section("SEC", {
                                              "Nineteen characters",      // 19: whole
                                              "abcdefghij klmnopqrs",     // 20: whole
                                              "abcdefghij klmnopqrst",    // 21: at the blank
                                              "one two three four five six seven",
                                              "ABCDEFGHIJKLMNOPQRSTUVWXY end",  // a word too long: cut at 20
                                              "abcdefghijklmnopqrst uvw",  // the blank at offset 20 is in reach
                                              "",
                                              "after the empty line",
                                          });
  const HelpRun r = RunHelp({{"Lumaplot.hlp", file}}, "SEC", 0);
  ASSERT_EQ(r.outcome.status, HeadlessScriptExhausted) << r.outcome.err;
  // The empty line of the file takes position 10 and shows nothing, which is why the last text is
  // expected at 11 and not at 10.
  const Shown lines[] = {
      {"Nineteen characters", 0, 3}, {"abcdefghij klmnopqrs", 1, 3}, {"abcdefghij", 2, 3},
      {"klmnopqrst", 3, 3},          {"one two three four", 4, 3},   {"five six seven", 5, 3},
      {"ABCDEFGHIJKLMNOPQRST", 6, 3}, {"UVWXY end", 7, 3},          {"abcdefghijklmnopqrst", 8, 3},
      {"uvw", 9, 3},                  {"after the empty line", 11, 3},
  };
  for (const Shown& s : lines) ExpectShown(r, s);
  EXPECT_EQ(FindText(r.outcome.screen, "Press Return:").size(), 1u);
}

// Each heading uses two positions, an empty one and its own. The four file lines therefore land at
// 1, 2, 4 and 5, with 0 and 3 left empty, even though the first heading opens the section.
TEST(HelpView, HeadingsFollowAnEmptyLineInYellow) {
  const std::string file = Section("SEC", {"*First Heading", "body text", "*Second", "more"});
  const HelpRun r = RunHelp({{"Lumaplot.hlp", file}}, "SEC", 0);
  ASSERT_EQ(r.outcome.status, HeadlessScriptExhausted) << r.outcome.err;
  // The "*" shows as a blank: the heading's text starts one character in.
  const std::vector<TextHit> first = FindText(r.outcome.screen, " First Heading");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].color, 14);
  EXPECT_EQ(first[0].y, r.rows[1]);
  // Searched for without its leading blank, so that the hit's own x shows the shift of one
  // character, 8 pixels, from the left edge.
  const std::vector<TextHit> second = FindText(r.outcome.screen, "Second");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].x, r.column + 8);
  EXPECT_EQ(second[0].y, r.rows[4]);
  EXPECT_EQ(second[0].color, 14);
  ExpectShown(r, {"body text", 2, 3});
  ExpectShown(r, {"more", 5, 3});
  EXPECT_TRUE(FindText(r.outcome.screen, "*").empty());
}

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("Line " + std::string(i < 10 ? "0" : "") + std::to_string(i));
  return lines;
}

TEST(HelpView, TwentyTwoLinesFillAPageAndTheNextGoesOverAfterAKey) {
  const std::string file = Section("SEC", Numbered(23));
  const HelpRun first = RunHelp({{"Lumaplot.hlp", file}}, "SEC", 0);
  ASSERT_EQ(first.outcome.status, HeadlessScriptExhausted) << first.outcome.err;
  ExpectShown(first, {"Line 01", 0, 3});
  ExpectShown(first, {"Line 22", 21, 3});
  EXPECT_TRUE(FindText(first.outcome.screen, "Line 23").empty());
  EXPECT_EQ(FindText(first.outcome.screen, "Press Return:").size(), 1u);

  const HelpRun second = RunHelp({{"Lumaplot.hlp", file}}, "SEC", 1);
  ASSERT_EQ(second.outcome.status, HeadlessScriptExhausted) << second.outcome.err;
  ExpectShown(second, {"Line 23", 0, 3});
  EXPECT_TRUE(FindText(second.outcome.screen, "Line 22").empty());

  const HelpRun done = RunHelp({{"Lumaplot.hlp", file}}, "SEC", 2);
  ASSERT_EQ(done.outcome.status, 0) << done.outcome.err;
  EXPECT_EQ(done.after, "returned, text 0 1 3");
  ExpectMenuWindowEmpty(done.outcome.screen, done.column, done.rows[0]);
}

// The 21 numbered lines take positions 0 to 20, and the empty line before the heading takes 21.
// The page is then full, so the wait falls between that empty line and the heading, which must
// still come out in colour 14 at the top of the next page.
TEST(HelpView, HeadingAtThePageEndStaysYellowOnTheNextPage) {
  std::vector<std::string> lines = Numbered(21);
  lines.push_back("*Heading");
  lines.push_back("Under it");
  const HelpRun r = RunHelp({{"Lumaplot.hlp", Section("SEC", lines)}}, "SEC", 1);
  ASSERT_EQ(r.outcome.status, HeadlessScriptExhausted) << r.outcome.err;
  ExpectShown(r, {" Heading", 0, 14});
  ExpectShown(r, {"Under it", 1, 3});
}

// The near misses stand before the right section, so a comparison that ignored case, trailing
// blanks or a prefix would stop at one of them and show its "wrong" text. The last lines check
// that "$" at the start of a line ends the section whatever follows it.
TEST(HelpView, SectionStartsOnlyAtItsWholeNameInTheSameCase) {
  const std::string clean = "; comments and other sections are passed over\n" + Section("OTHER", {"wrong: other"}) +
                            Section("MAINMENU ", {"wrong: a blank"}) + Section("mainmenu", {"wrong: lower case"}) +
                            Section("XMAINMENU", {"wrong: longer"}) +
                            "MAINMENU\nthe right one\n$ end of it\nwrong: after the dollar\n";
  const HelpRun c = RunHelp({{"Lumaplot.hlp", clean}}, "MAINMENU", 0);
  ASSERT_EQ(c.outcome.status, HeadlessScriptExhausted) << c.outcome.err;
  ExpectShown(c, {"the right one", 0, 3});
  for (const char* wrong :
       {"wrong: other", "wrong: a blank", "wrong: lower case", "wrong: longer", "wrong: after the dollar", "end of it"})
    EXPECT_TRUE(FindText(c.outcome.screen, wrong).empty()) << wrong;
}

// With CR LF line ends the name line reads "SEC\r", which matches only if the CR is dropped. In
// the second case the end of the file closes the section in place of a "$" line, and the
// unfinished last line still counts. In both, the heading is at position 2 after its empty line.
TEST(HelpView, ReadsCrLfFilesAndALastLineWithoutLineEnd) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"CR LF", "SEC\r\nfirst line\r\n*Head\r\n$\r\n"},
      {"no line end at the end", "SEC\nfirst line\n*Head"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HelpRun r = RunHelp({{"Lumaplot.hlp", c.file}}, "SEC", 0);
    ASSERT_EQ(r.outcome.status, HeadlessScriptExhausted) << r.outcome.err;
    ExpectShown(r, {"first line", 0, 3});
    ExpectShown(r, {" Head", 2, 14});
  }
}

TEST(HelpView, VeryLongLinesAreShownWhole) {
  // 300 characters in words of four: each piece holds four words (19 characters).
  std::string line;
  // Every word is 4 characters plus a blank, so the blanks fall at 4, 9, 14, 19 and 24, and the
  // cut is at 19. The 60 words make 15 pieces at positions 0 to 14, and "next" follows at 15.
  for (int i = 1; i <= 60; ++i) {
    char word[8];
    std::snprintf(word, sizeof word, "w%03d", i);
    line += std::string(i > 1 ? " " : "") + word;
  }
  const HelpRun r = RunHelp({{"Lumaplot.hlp", Section("SEC", {line, "next"})}}, "SEC", 0);
  ASSERT_EQ(r.outcome.status, HeadlessScriptExhausted) << r.outcome.err;
  ExpectShown(r, {"w001 w002 w003 w004", 0, 3});
  ExpectShown(r, {"w057 w058 w059 w060", 14, 3});
  ExpectShown(r, {"next", 15, 3});
}

// The directory case matters because fopen can succeed on a directory opened for reading, so a
// successful open alone does not prove there is a help file. An empty file, by contrast, does
// count as found and gives the message about the section.
TEST(HelpView, MessagesForNoFileAndNoSection) {
  const struct {
    const char* name;
    std::map<std::string, std::string> files;
    const char* message;
  } cases[] = {
      // The message is wider than the menu window, which cuts it.
      {"no file", {}, "No Help File Av"},
      {"a directory of that name", {{"Lumaplot.hlp/x", "SEC\n"}}, "No Help File Av"},
      {"no section", {{"Lumaplot.hlp", Section("OTHER", {"text"})}}, "No Such Menu in file"},
      {"empty file", {{"Lumaplot.hlp", ""}}, "No Such Menu in file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HelpRun waiting = RunHelp(c.files, "SEC", 0);
    ASSERT_EQ(waiting.outcome.status, HeadlessScriptExhausted) << waiting.outcome.err;
    EXPECT_EQ(FindText(waiting.outcome.screen, c.message).size(), 1u);
    EXPECT_EQ(FindText(waiting.outcome.screen, "Press Return:").size(), 1u);
    // The body of the section OTHER is "text", so this makes sure that a failed search shows
    // nothing of the sections it passed over.
    EXPECT_TRUE(FindText(waiting.outcome.screen, "text").empty());

    // A message waits for one key like a page does, then clears the window and restores the text
    // style in the same way.
    const HelpRun done = RunHelp(c.files, "SEC", 1);
    ASSERT_EQ(done.outcome.status, 0) << done.outcome.err;
    EXPECT_EQ(done.after, "returned, text 0 1 3");
    ExpectMenuWindowEmpty(done.outcome.screen, done.column, done.rows[0]);
  }
}

TEST(HelpView, FileIsLookedForHereThenAlongPathThenTheUsersThenTheInstallation) {
  // Each copy of the file names its own place in its body, so the text on the screen tells which
  // copy was opened.
  const std::string installed = Section("SEC", {"from share"});
  const struct {
    const char* name;
    std::map<std::string, std::string> files;
    const char* shown;
  } cases[] = {
      {"along PATH", {{"run/keep", ""}, {"lib/Lumaplot.hlp", Section("SEC", {"from lib"})}}, "from lib"},
      {"here first",
       {{"run/Lumaplot.hlp", Section("SEC", {"from here"})}, {"lib/Lumaplot.hlp", Section("SEC", {"from lib"})}},
       "from here"},
      // The program runs as inst/bin/lumaplot: its installation's share directory comes last.
      {"PATH before the installation",
       {{"run/keep", ""}, {"lib/Lumaplot.hlp", Section("SEC", {"from lib"})},
        {"inst/share/lumaplot/Lumaplot.hlp", installed}},
       "from lib"},
      {"the installation last", {{"run/keep", ""}, {"inst/share/lumaplot/Lumaplot.hlp", installed}}, "from share"},
      // The user's directory ($XDG_CONFIG_HOME/lumaplot) after PATH, before the installation.
      {"the user's before the installation",
       {{"run/keep", ""}, {"conf/lumaplot/Lumaplot.hlp", Section("SEC", {"from conf"})},
        {"inst/share/lumaplot/Lumaplot.hlp", installed}},
       "from conf"},
      {"PATH before the user's",
       {{"run/keep", ""}, {"lib/Lumaplot.hlp", Section("SEC", {"from lib"})},
        {"conf/lumaplot/Lumaplot.hlp", Section("SEC", {"from conf"})}},
       "from lib"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The variable is made absolute from within the run, where "../conf" is the directory beside
    // "run". It has to be set before ShowHelp makes its search.
    Scenario sc = GuiScenario(9, false, "", [] {
      ::setenv("XDG_CONFIG_HOME", std::filesystem::absolute("../conf").lexically_normal().c_str(), 1);
      GraphicsInit();
      ClearMenuWindow();
      ShowHelp("Lumaplot.hlp", "SEC");
      return 0;
    });
    sc.files = c.files;
    // The run starts in a subdirectory so that lib, conf and inst lie beside the current directory
    // and not in it. The empty file run/keep is there to make that directory exist when no help
    // file is put into it.
    sc.cwd = "run";
    // The first entry does not exist, so the search must go on past a directory it cannot use. The
    // second is relative and counts from "run".
    sc.path = "/nonexistent-dir:../lib";
    sc.host.machine.programPath = "../inst/bin/lumaplot";
    const Outcome o = RunScenario(sc);
    ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
    EXPECT_EQ(FindText(o.screen, c.shown).size(), 1u);
  }
}

// The script holds a single key, meant for the message about the missing file. If opening the
// existing file also waited, the key would be used up there and the status would not be 0.
TEST(HelpView, OpenHelpFileGivesTheFileOrNothingAfterTheMessage) {
  Scenario sc = GuiScenario(9, false, "ret", [] {
    GraphicsInit();
    ClearMenuWindow();
    std::FILE* found = OpenHelpFile("here.hlp", "r");
    char first[16] = {};
    if (found != nullptr) {
      // After a read error the content of the buffer is not defined, so it is made empty before it
      // is printed. On success fgets keeps the line end, which is why the expected output has it
      // before the "|".
      if (std::fgets(first, sizeof first, found) == nullptr) first[0] = '\0';
      std::fclose(found);
    }
    std::FILE* missing = OpenHelpFile("missing.hlp", "r");
    std::fprintf(stderr, "%s|%s", first, missing == nullptr ? "none" : "file");
    return 0;
  });
  sc.files = {{"here.hlp", "contents\n"}};
  const Outcome o = RunScenario(sc);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "contents\n|none");
}

// ---- the help file we ship

std::filesystem::path ShippedHelpFile() {
  return std::filesystem::path(LUMAPLOT_SOURCE_DIR) / "data" / "Lumaplot.hlp";
}

// An empty `current` means the reader is between sections, where only the three names have a
// meaning and other lines are passed over. Inside a section a name would be ordinary body text
// until a "$" line closes it.
TEST(HelpFile, HasTheThreeSectionsEachEndedAndWrappingAtBlanks) {
  std::ifstream in(ShippedHelpFile());
  ASSERT_TRUE(in) << ShippedHelpFile();
  std::map<std::string, int> bodyLines;
  std::string current, line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    SCOPED_TRACE(number);
    EXPECT_LE(line.size(), 253u);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    if (current.empty()) {
      if (line == "MAINMENU" || line == "GETFUNCTION" || line == "SETSCALE") {
        // A second section of the same name is reported as an error, since the name lines are the
        // only way to tell sections apart. The count then starts again from 0.
        EXPECT_EQ(bodyLines.count(line), 0u) << "twice: " << line;
        current = line;
        bodyLines[current] = 0;
      }
      continue;
    }
    if (!line.empty() && line[0] == '$') {
      current.clear();
      continue;
    }
    ++bodyLines[current];
    std::istringstream words(line);
    // A word of more than 20 characters has no blank in reach and would be cut in the middle by
    // the viewer. This also lets the word comparison in EverySectionIsShownWholeOnEveryAdapter
    // work.
    for (std::string w; words >> w;) EXPECT_LE(w.size(), 20u) << w;
  }
  EXPECT_TRUE(current.empty()) << current << " has no $ line";
  for (const char* name : {"MAINMENU", "GETFUNCTION", "SETSCALE"}) {
    // The ASSERT comes first because operator[] on the next line would quietly add a missing name
    // with a count of 0.
    ASSERT_EQ(bodyLines.count(name), 1u) << name;
    EXPECT_GT(bodyLines[name], 10) << name;
  }
}

TEST(HelpFile, EverySectionPagesThroughToTheEnd) {
  std::ifstream in(ShippedHelpFile());
  std::stringstream contents;
  contents << in.rdbuf();
  for (const char* name : {"MAINMENU", "GETFUNCTION", "SETSCALE"}) {
    SCOPED_TRACE(name);
    // 40 keys are more than any section needs. Keys left over do no harm, because the run ends
    // when the entry returns.
    const HelpRun r = RunHelp({{"Lumaplot.hlp", contents.str()}}, name, 40);
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.err;
    EXPECT_EQ(r.after, "returned, text 0 1 3");
  }
}

// The words of a section as the file has them, headings without their star.
std::vector<std::string> SectionWords(const std::string& contents, const std::string& name) {
  std::istringstream in(contents);
  std::vector<std::string> words;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside) {
      // The flag takes effect from the next line on, so the name itself does not become one of the
      // words.
      inside = line == name;
      continue;
    }
    if (!line.empty() && line[0] == '$') break;
    // The star becomes a blank, as on the screen. Otherwise "*First" would be expected as one word
    // while the screen gives "First".
    if (!line.empty() && line[0] == '*') line[0] = ' ';
    std::istringstream w(line);
    for (std::string word; w >> word;) words.push_back(word);
  }
  return words;
}

TEST(HelpFile, EverySectionIsShownWholeOnEveryAdapter) {
  // Page after page, every line position read back from the screen: the words
  // shown are the section's words, none cut at the window's edge, lost
  // between pages or garbled, and no page left empty. CGA is left out: its line positions lie 7.92
  // pixels apart, so a descender of one line touches the top of the next and
  // no cell there can be read back exactly.
  std::ifstream in(ShippedHelpFile());
  std::stringstream contents;
  contents << in.rdbuf();
  // This bound ends the loop with a failure if ShowHelp never returns, for example if it kept
  // showing the same page.
  constexpr int MaxPages = 12;
  const struct {
    const char* name;
    int driver;
  } adapters[] = {{"EGA", 3}, {"EGA64", 4}, {"Hercules", 7}, {"VGA", 9}};
  for (const auto& adapter : adapters) {
    for (const char* name : {"MAINMENU", "GETFUNCTION", "SETSCALE"}) {
      SCOPED_TRACE(std::string(adapter.name) + " " + name);
      const std::vector<std::string> want = SectionWords(contents.str(), name);
      ASSERT_FALSE(want.empty());
      std::vector<std::string> shown;
      int pages = 0;
      // Each round starts the viewer afresh with `pages` keys, so round 0 shows page 1, round 1
      // shows page 2, and so on. The first round in which ShowHelp returns ends the loop, and
      // `pages` is then the number of pages shown.
      for (;; ++pages) {
        ASSERT_LT(pages, MaxPages) << "the section does not end";
        const HelpRun r = RunHelp({{"Lumaplot.hlp", contents.str()}}, name, pages, "Lumaplot.hlp", adapter.driver);
        // This must come before the status check, because a run that has returned does not end
        // with HeadlessScriptExhausted.
        if (r.after == "returned, text 0 1 3") break;
        ASSERT_EQ(r.outcome.status, HeadlessScriptExhausted) << r.outcome.err;
        const std::size_t before = shown.size();
        // Rows are read from top to bottom and split at blanks, so the empty lines, the heading's
        // indent and the places where lines were wrapped drop out, and only the order of the words
        // remains to compare.
        for (const int row : r.rows) {
          std::istringstream w(ReadTextAt(r.outcome.screen, r.column, row, 20));
          for (std::string word; w >> word;) shown.push_back(word);
        }
        EXPECT_GT(shown.size(), before) << "page " << pages + 1 << " is empty";
      }
      EXPECT_GT(pages, 0);
      EXPECT_EQ(shown, want);
    }
  }
}

}  // namespace

// The Set Scale dialog: the rows as formatted, each row's rule for a new
// value, the shared rows of an explicit function, the mode toggle and help.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "dialogs_fixture.h"

namespace {

// Checks the Set Scale dialog at two levels. Rows calls FormatScaleMenu directly and compares the
// menu texts, while RunSetScale plays a script of keys through SetScaleDialog in a whole program
// run. A script that ends with 'e' leaves the dialog with status 0, and the values are then read
// from the report in stderr; a script that stops earlier ends in HeadlessScriptExhausted, with the
// screen as the dialog last drew it. A PointerPath carries the pointer position from one pick to
// the next, so its To calls must be made in script order, with one path for each script.
struct ScaleValues {
  double xmin = -1, xmax = 1, ymax = 1;
  int samples = 100;
  int autoScale = -1;
  double dmin = -1, dmax = 1;
};

std::vector<std::string> Rows(const ScaleValues& v) {
  MenuEntry menu[10];
  // Filled with non-zero bytes so that a row the formatter fails to terminate cannot pass by
  // running into a zero that was already there.
  std::memset(menu, 'x', sizeof menu);
  FormatScaleMenu(menu, v.xmin, v.xmax, v.ymax, v.samples, v.autoScale, v.dmin, v.dmax);
  std::vector<std::string> rows;
  // Entry 0 is skipped, so index 0 of the result is menu entry 1, the mode row.
  for (int i = 1; i <= 7; ++i) {
    // The search is bounded by the field, so an unterminated row yields a marker instead of a read
    // past its end.
    const void* end = std::memchr(menu[i].Text, '\0', sizeof menu[i].Text);
    rows.push_back(end != nullptr ? std::string(menu[i].Text) : std::string("<unterminated>"));
  }
  return rows;
}

TEST(DialogSetScale, RowsShowTheValuesInTheirFormats) {
  ScaleValues v;
  EXPECT_EQ(Rows(v), (std::vector<std::string>{"Auto Scale Mode", "Set Xmin=     -1", "Set Xmax=      1",
                                                "Set Ymax=      1", "Set Samples= 100", "Set Dmin=     -1",
                                                "Set Dmax=      1"}));
  // Numbers are padded to seven columns and grow past them when needed. Xmax keeps five
  // significant digits, so 1234567 turns into 1.2346e+06, while Dmax keeps six and 123456.7 still
  // fits as 123457.
  v = {0.000125, 1234567.0, 2.5, 2, 0, -1e-5, 123456.7};
  EXPECT_EQ(Rows(v), (std::vector<std::string>{"Fixed Scale Mode", "Set Xmin=0.000125", "Set Xmax=1.2346e+06",
                                                "Set Ymax=    2.5", "Set Samples=   2", "Set Dmin= -1e-05",
                                                "Set Dmax= 123457"}));
  // Both -1 and 1 count as auto; 0 gives the fixed mode.
  v.autoScale = 1;
  EXPECT_EQ(Rows(v)[0], "Auto Scale Mode");
}

// "Set Xmin=" takes 9 of the 19 characters, which leaves 10 for the number. At five digits
// -1234567 would be -1.2346e+06, 11 characters, so one digit goes; 1.5e-300 is short enough to
// stay whole.
TEST(DialogSetScale, LongNumbersLoseDigitsToStayInTheRow) {
  const struct {
    double value;
    const char* row;
  } cases[] = {
      {-1234567.0, "Set Xmin=-1.235e+06"},
      {-1.23456789e-300, "Set Xmin=-1.23e-300"},
      {-1.7976931348623157e308, "Set Xmin=-1.8e+308"},
      {1.5e-300, "Set Xmin=1.5e-300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ScaleValues v;
    v.xmin = c.value;
    const std::vector<std::string> rows = Rows(v);
    EXPECT_EQ(rows[1], c.row);
    for (const std::string& r : rows) EXPECT_LE(r.size(), 19u) << r;
  }
}

// The dialog on its own values: a parametric function's separate domain, or
// an explicit one's Xmin and Xmax twice.
void RunParametric(FunctionSet& f) {
  SetScaleDialog(&f.Xmin, &f.Xmax, &f.Ymax, &NumOfSamples, &AutoScale, &f.Tmin, &f.Tmax);
  std::fprintf(stderr, "samples %d\nauto %d\n", NumOfSamples, AutoScale);
}
void RunExplicit(FunctionSet& f) {
  // The same two addresses are passed twice, so a store through a domain row is also a store to
  // the x range.
  SetScaleDialog(&f.Xmin, &f.Xmax, &f.Ymax, &NumOfSamples, &AutoScale, &f.Xmin, &f.Xmax);
  std::fprintf(stderr, "samples %d\nauto %d\n", NumOfSamples, AutoScale);
}

Outcome RunSetScale(const std::string& script, void (*run)(FunctionSet&) = RunParametric) {
  return RunScenario(DialogScenario(script, run));
}

// Limits are strict: Xmin may not equal Xmax, and Ymax must be above 0. The sample count is tested
// before its fraction is cut off, so 1000.9 is refused although it would truncate to 1000, while
// 2.9 is stored as 2.
TEST(DialogSetScale, EachRowStoresOnlyWhatPassesItsRule) {
  const struct {
    int row;
    std::string typed;
    bool accepted;
    const char* key;
    const char* value;  // the report line afterwards
  } cases[] = {
      {2, "1", false, "x", "-1 1"},        {2, "0.5", true, "x", "0.5 1"},     {2, "2", false, "x", "-1 1"},
      {3, "-1", false, "x", "-1 1"},       {3, "3", true, "x", "-1 3"},        {4, "0", false, "ymax", "1"},
      {4, "-2", false, "ymax", "1"},       {4, "0.25", true, "ymax", "0.25"},  {5, "1000", true, "samples", "1000"},
      {5, "1001", false, "samples", "100"}, {5, "1000.9", false, "samples", "100"}, {5, "1", false, "samples", "100"},
      {5, "2", true, "samples", "2"},      {5, "2.9", true, "samples", "2"},   {5, "7abc", true, "samples", "7"},
      {5, "abc", false, "samples", "100"}, {5, "", false, "samples", "100"},  {6, "1", false, "t", "-1 1"},
      {6, "-3", true, "t", "-3 1"},        {7, "-1", false, "t", "-1 1"},      {7, "1e999", false, "t", "-1 1"},
      {7, "9", true, "t", "-1 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " " + c.typed);
    PointerPath pointer;
    const std::string pick = pointer.To(c.row) + Enter(c.typed);
    // A refused entry needs a run of its own that stops at the message, because the full run below
    // goes on past it.
    if (!c.accepted) {
      const Outcome shown = RunSetScale(pick);
      ASSERT_EQ(shown.status, HeadlessScriptExhausted) << shown.err;
      EXPECT_TRUE(TextAt(shown.screen, "Wrong Format/Range", 4, 1.25, -0.8));
    }
    // The extra Return dismisses the message; after an accepted entry there is none to dismiss.
    const Outcome o = RunSetScale(pick + (c.accepted ? "" : "ret ") + "'e'");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReportLine(o.err, c.key), c.value);
    // Joins the four report values and expects the starting ones everywhere but under the key
    // being tested, so a store to the wrong variable shows up.
    EXPECT_EQ(ReportLine(o.err, "x") + " " + ReportLine(o.err, "t") + " " + ReportLine(o.err, "ymax") + " " +
                  ReportLine(o.err, "samples"),
              std::string(c.key == std::string("x") ? c.value : "-1 1") + " " +
                  (c.key == std::string("t") ? c.value : "-1 1") + " " +
                  (c.key == std::string("ymax") ? c.value : "1") + " " +
                  (c.key == std::string("samples") ? c.value : "100"))
        << "no other value changes";
  }
}

// A range is refused when its width overflows a double: 1e308 - (-1e308) is 2e308, above the
// largest double of about 1.798e308. With 7.9e307 as Xmax the width is 1.79e308, which still fits.
TEST(DialogSetScale, RangesTooWideToMapAreRefused) {
  struct Step {
    int row;
    const char* typed;
    bool accepted;
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
    const char* key;
    const char* value;
  } cases[] = {
      {"Xmin far below a far Xmax", {{3, "1e308", true}, {2, "-1e308", false}}, "x", "-1 1e+308"},
      {"Xmax far above a far Xmin", {{2, "-1e308", true}, {3, "1e308", false}}, "x", "-1e+308 1"},
      {"Dmin far below a far Dmax", {{7, "1e308", true}, {6, "-1e308", false}}, "t", "-1 1e+308"},
      {"Dmax far above a far Dmin", {{6, "-1e308", true}, {7, "1e308", false}}, "t", "-1e+308 1"},
      {"the widest width that fits", {{3, "7.9e307", true}, {2, "-1e308", true}}, "x", "-1e+308 7.9e+307"},
      {"the largest double as Xmin", {{2, "1.7976931348623157e308", false}}, "x", "-1 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointerPath pointer;
    // Grows step by step and is replayed from the start in each run, so the earlier accepted
    // values are in place when a refused one is typed.
    std::string script;
    for (const Step& s : c.steps) {
      script += pointer.To(s.row) + Enter(s.typed);
      if (s.accepted) continue;
      const Outcome shown = RunSetScale(script);
      ASSERT_EQ(shown.status, HeadlessScriptExhausted) << shown.err;
      EXPECT_TRUE(TextAt(shown.screen, "Wrong Format/Range", 4, 1.25, -0.8)) << s.typed;
      script += "ret ";
    }
    const Outcome o = RunSetScale(script + "'e'");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReportLine(o.err, c.key), c.value);
  }
}

TEST(DialogSetScale, PromptsShowTheLabelAndTheCurrentValue) {
  const struct {
    int row;
    const char* label;
    const char* text;
  } cases[] = {
      {2, "Enter New Xmin:", "-1.000000"},    {3, "Enter New Xmax:", "1.000000"},
      {4, "Enter New Ymax:", "1.000000"},     {5, "New NumOfSamples:", "100"},
      {6, "Enter Domain Min.:", "-1.000000"}, {7, "Enter Domain Max.:", "1.000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PointerPath pointer;
    // The script stops right after the pick, which leaves the prompt open with the current value
    // already in it: six decimals for the reals, a plain integer for the samples.
    const Outcome o = RunSetScale(pointer.To(c.row));
    ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
    EXPECT_TRUE(TextAt(o.screen, c.label, 3, 1.25, -0.65));
    EXPECT_TRUE(TextAt(o.screen, c.text, 2, 1.25, -0.9));
  }
}

TEST(DialogSetScale, ExplicitFunctionSharesTheDomainWithTheXRange) {
  PointerPath pointer;
  // One after the other: the path goes on from where the last pick left the pointer.
  std::string script = pointer.To(6) + Enter("-5");
  script += pointer.To(7) + Enter("4");
  // Xmax was just set to 4 through the Dmax row; storing 3 here must change both rows again.
  script += pointer.To(3) + Enter("3");
  const Outcome shown = RunSetScale(script, RunExplicit);
  ASSERT_EQ(shown.status, HeadlessScriptExhausted) << shown.err;
  for (const char* row : {"Set Xmin=     -5", "Set Dmin=     -5", "Set Xmax=      3", "Set Dmax=      3"})
    EXPECT_EQ(FindText(shown.screen, row).size(), 1u) << row;
  const Outcome o = RunSetScale(script + "'e'", RunExplicit);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReportLine(o.err, "x"), "-5 3");
  // RunExplicit never hands Tmin and Tmax to the dialog, so they keep their starting values.
  EXPECT_EQ(ReportLine(o.err, "t"), "-1 1");
}

// The hot key follows the caption: once 'a' has switched to "Fixed Scale Mode", the same row
// answers to F. Switching back stores 1.
TEST(DialogSetScale, ModeRowTogglesTheFlag) {
  const struct {
    const char* script;
    const char* shown;
    const char* flag;
  } cases[] = {
      {"'a'", "Fixed Scale Mode", "0"},
      {"'a' 'F'", "Auto Scale Mode", "1"},
      {"'a' 'f' 'a'", "Fixed Scale Mode", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome shown = RunSetScale(c.script);
    EXPECT_EQ(FindText(shown.screen, c.shown).size(), 1u);
    const Outcome o = RunSetScale(std::string(c.script) + " 'e'");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReportLine(o.err, "auto"), c.flag);
  }
}

TEST(DialogSetScale, HelpShowsItsSectionAndDrawsTheMenuAgain) {
  Scenario sc = DialogScenario("'h'", RunParametric);
  // The wanted section comes second, so showing simply the top of the file would fail.
  sc.files["Lumaplot.hlp"] = "GETFUNCTION\nfunction help\n$\nSETSCALE\nscale help\n$\n";
  const Outcome page = RunScenario(sc);
  EXPECT_EQ(FindText(page.screen, "scale help").size(), 1u);
  // Return leaves the help page, and the script then runs out with the menu on the screen again.
  sc.host.script = "'h' ret";
  const Outcome after = RunScenario(sc);
  ASSERT_EQ(after.status, HeadlessScriptExhausted);
  EXPECT_EQ(FindText(after.screen, "Set Scale").size(), 1u);
  EXPECT_EQ(FindText(after.screen, "Set Samples= 100").size(), 1u);
}

}  // namespace

// The Get Function dialog: entering explicit and parametric functions with
// their intervals, refused texts and numbers, the derivatives and their
// failures, "Deriv -> Func.", help, and math faults that come back to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "dialogs_fixture.h"
#include "machine/fpu/fpmath.h"

namespace {

// Gives the dialog the shape that DialogScenario expects of a body, so that it can be run alone
// or, as in the test of the trap, followed by further steps.
void RunDialog(FunctionSet& f) { GetFunctionDialog(f); }

// A script that ends in 'e' leaves the dialog and yields the report of the function set. One that
// stops earlier ends with HeadlessScriptExhausted and the screen as the last key left it, so tests
// of the display leave out the 'e'.
Outcome RunGetFunction(const std::string& script) { return RunScenario(DialogScenario(script, RunDialog)); }

// The lines of the report for the levels given, "Y0 X^3" etc.
std::string Levels(const Outcome& o, const std::vector<std::string>& keys) {
  // Builds one "key text" line for each level asked for. An absent level reads "-", and a key
  // missing from the report reads "?", so a run without a report cannot pass by accident.
  std::string out;
  for (const std::string& k : keys) out += k + " " + ReportLine(o.err, k) + "\n";
  return out;
}
// The expected strings in the tests list the levels in just this order; changing it breaks them
// all.
const std::vector<std::string> YLevels = {"Y0", "Y1", "Y2", "Y3"};
const std::vector<std::string> XLevels = {"X0", "X1", "X2", "X3"};
const std::vector<std::string> AllLevels = {"X0", "X1", "X2", "X3", "Y0", "Y1", "Y2", "Y3"};

// The keys are the whole path: 'y' asks for an explicit function, then come its text, the minimum
// and the maximum, and 'e' leaves. An explicit function has kind 2, leaves the X levels absent and
// does not touch the T interval, which keeps its -1 to 1.
TEST(DialogGetFunction, ExplicitFunctionIsStoredPrintedWithItsDerivativesAndInterval) {
  const struct {
    const char* typed;
    const char* levels;
  } cases[] = {
      {"x^3", "Y0 X^3\nY1 X^2*3\nY2 X*6\nY3 6\n"},
      {"sin(x)", "Y0 sin(X)\nY1 cos(X)\nY2 (-sin(X))\nY3 (-cos(X))\n"},
      {"2*x+1", "Y0 (2*X+1)\nY1 2\nY2 0\nY3 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const Outcome o = RunGetFunction("'y' " + Enter(c.typed) + Enter("-2") + Enter("3.5") + "'e'");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Levels(o, YLevels), c.levels);
    EXPECT_EQ(Levels(o, XLevels), "X0 -\nX1 -\nX2 -\nX3 -\n");
    EXPECT_EQ(ReportLine(o.err, "kind"), "2");
    EXPECT_EQ(ReportLine(o.err, "x"), "-2 3.5");
    EXPECT_EQ(ReportLine(o.err, "t"), "-1 1");
    // The report counts after releasing the eight trees of the set, so anything above 0 is a node
    // that the dialog built and lost.
    EXPECT_EQ(ReportLine(o.err, "live"), "0");
  }
}

// A curve is asked for in the order X text, Y text, T minimum, T maximum. The emptied X text is
// not an error as it is for Y: it becomes T, with the derivatives 1, 0 and 0.
TEST(DialogGetFunction, ParametricCurveTakesTForAnEmptyXText) {
  const Outcome o = RunGetFunction("'x' " + Enter("") + Enter("sqr(t)") + Enter("0") + Enter("2") + "'e'");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Levels(o, AllLevels), "X0 T\nX1 1\nX2 0\nX3 0\nY0 sqr(T)\nY1 2*T\nY2 2\nY3 0\n");
  EXPECT_EQ(ReportLine(o.err, "kind"), "1");
  EXPECT_EQ(ReportLine(o.err, "t"), "0 2");
  EXPECT_EQ(ReportLine(o.err, "live"), "0");
}

// The bare "ret" after 'x' accepts the offered text, and "ret ret" accepts the interval as it
// stands. The second entry replaces only the Y trees; no live nodes at the end show that the
// former ones were released.
TEST(DialogGetFunction, ExplicitEntryKeepsTheXLevelsOfAFormerCurve) {
  const Outcome o = RunGetFunction("'x' ret " + Enter("t") + "ret ret 'y' " + Enter("x") + Enter("-1") + Enter("1") + "'e'");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Levels(o, AllLevels), "X0 T\nX1 1\nX2 0\nX3 0\nY0 X\nY1 1\nY2 0\nY3 0\n");
  EXPECT_EQ(ReportLine(o.err, "live"), "0");
}

// Each script stops at one step of the dialog. A prompt must stand in its place and the one it
// replaced must be gone, since both use the same lines of the window.
TEST(DialogGetFunction, PromptsShowTheirLabelsAndTheCurrentTexts) {
  struct Shown {
    const char* text;
    int color;
    double x, y;
  };
  const double labelY = -0.49999999999954525;
  // Labels are drawn in color 3 and the texts offered for editing in color 2, so the color tells a
  // prompt from a value.
  const struct {
    std::string script;
    std::vector<Shown> shown;
    std::vector<const char*> gone;
  } cases[] = {
      {"'y'",
       {{"Enter Function:", 3, 1.25, -0.4}, {"Enter Y(x):", 3, 1.25, labelY}, {"Function =", 3, 1.25, -0.65}},
       {}},
      {"'x'", {{"Enter X(t):", 3, 1.25, labelY}, {"t", 2, 1.25, -0.9}}, {}},
      {"'x' ret", {{"Enter Y(t):", 3, 1.25, labelY}, {"Function =", 3, 1.25, -0.65}}, {"Enter X(t):"}},
      {"'x' ret " + Enter("t"),
       {{"Enter Function:", 3, 1.25, -0.4},
        {"Set T interval :", 3, 1.25, labelY},
        {"T mimimum :", 3, 1.25, -0.65},
        {"-1.000000", 2, 1.25, -0.9}},
       {"Enter Y(t):", "Function ="}},
      {"'x' ret " + Enter("t") + "ret", {{"T maximum :", 3, 1.25, -0.65}, {"1.000000", 2, 1.25, -0.9}}, {"T mimimum :"}},
      {"'y' " + Enter("x"), {{"Set X interval :", 3, 1.25, labelY}, {"X minimum :", 3, 1.25, -0.65}}, {}},
      {"'y' " + Enter("x") + "ret", {{"X maximum :", 3, 1.25, -0.65}}, {"X minimum :"}},
      {"'y' " + Enter("x") + "ret ret",
       {{"Get Function", 14, 1.5, 0.8}},
       {"Enter Function:", "Set X interval :", "X maximum :"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome o = RunGetFunction(c.script);
    ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
    for (const Shown& t : c.shown) {
      // The menu title, the only entry in color 14, is looked for anywhere on the screen and must
      // occur exactly once; its coordinates in the table are not used.
      if (t.color == 14) {
        EXPECT_EQ(FindText(o.screen, t.text).size(), 1u) << t.text;
      } else {
        EXPECT_TRUE(TextAt(o.screen, t.text, t.color, t.x, t.y)) << t.text;
      }
    }
    for (const char* t : c.gone) EXPECT_TRUE(FindText(o.screen, t).empty()) << t;
  }
}

TEST(DialogGetFunction, ParserErrorsShowTheRefusedTextAndTheMessage) {
  const struct {
    std::string typed;
    // A null pointer or an empty string skips this check: the 98 parentheses are not compared, and
    // the empty text leaves nothing to find.
    const char* refused;  // as the parser left it: upper case
    const char* message;
  } cases[] = {
      {"", "", "Wrong syntax"},
      {"sin", "SIN", "Param. expected"},
      {"2*", "2*", "One operand only"},
      {"2(3", "2(3", "Two operand only"},
      {std::string(98, '(') + "x", nullptr, "Stack O.F."},
      {"abs(x", "ABS(X", "Mismatch paran."},
      {"x$1", "X$1", "Undefined token"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome o = RunGetFunction("'y' " + Enter(c.typed));
    ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
    EXPECT_TRUE(TextAt(o.screen, c.message, 4, 1.25, -0.8));
    EXPECT_TRUE(TextAt(o.screen, "Press Return:", 4, 1.25, -0.9));
    if (c.refused != nullptr && c.refused[0] != '\0') {
      EXPECT_TRUE(TextAt(o.screen, c.refused, 4, 1.25, -0.65));
    }
    // The message takes the place of the input prompt, which returns only after Return.
    EXPECT_TRUE(FindText(o.screen, "Function =").empty());
  }
}

// After the refusal, "ret" closes the message, End moves behind "(X" and ")" makes it "(X)"; the
// next "ret" enters it and two more accept the interval. The text comes back as "X" because
// redundant parentheses are not printed.
TEST(DialogGetFunction, ARefusedTextIsEditedAgainAsTheParserLeftIt) {
  // "(x" becomes "(X"; End and ")" complete it.
  const Outcome o = RunGetFunction("'y' " + Enter("(x") + "ret end ')' ret ret ret 'e'");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Levels(o, {"Y0", "Y1"}), "Y0 X\nY1 1\n");
  EXPECT_EQ(ReportLine(o.err, "live"), "0");
}

// Explicit functions accept only x and curves only t; another letter such as the "a" of "a*x" is
// refused in the same way.
TEST(DialogGetFunction, AnotherParameterIsRefusedOnceAndAskedAgain) {
  const struct {
    std::string script;
    const char* levels;
  } cases[] = {
      {"'y' " + Enter("sin(t)") + "ret " + Enter("sin(x)") + "ret ret 'e'", "Y0 sin(X)\n"},
      {"'y' " + Enter("a*x") + "ret " + Enter("x") + "ret ret 'e'", "Y0 X\n"},
      {"'x' " + Enter("sin(x)") + "ret " + Enter("sin(t)") + Enter("t") + "ret ret 'e'", "X0 sin(T)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Cuts the script right after the first Return, the one that enters the refused text: "'y' esc
    // 'sin(t)' ret ". That run stops with the message still showing, while the full script goes on
    // to close it and enter a valid text.
    const std::string untilMessage = c.script.substr(0, c.script.find(" ret ") + 5);
    const Outcome shown = RunGetFunction(untilMessage);
    EXPECT_TRUE(TextAt(shown.screen, "Invalid Parameters", 4, 1.25, -0.8));
    const Outcome o = RunGetFunction(c.script);
    ASSERT_EQ(o.status, 0) << o.err;
    // The first two characters name the level to compare, "X0" for the curve and "Y0" for the
    // others.
    const std::string key = std::string(c.levels).substr(0, 2);
    EXPECT_EQ(key + " " + ReportLine(o.err, key) + "\n", c.levels);
    EXPECT_EQ(ReportLine(o.err, "live"), "0");
  }
}

// The typed text matters where the printed one differs: 0.00001*x is printed as 1e-05*X, and
// blanks vanish from "x ^ 2". "Deriv -> Func." clears both typed texts until a new function is
// entered.
TEST(DialogGetFunction, TheFunctionKeepsItsTextAsTypedBesideThePrintedOne) {
  // The text that was accepted, before the parser upper-cased it; a function
  // made by "Deriv -> Func." was typed by no one.
  const struct {
    std::string script;
    const char* levels;
  } cases[] = {
      {"'y' " + Enter("sin(x)") + "ret ret 'e'", "Y0 sin(X)\nXT \nYT sin(x)\n"},
      {"'y' " + Enter("0.00001*x") + "ret ret 'e'", "Y0 1e-05*X\nXT \nYT 0.00001*x\n"},
      {"'y' esc 'x' sp '^' sp '2' ret ret ret 'e'", "Y0 X^2\nXT \nYT x ^ 2\n"},
      {"'y' " + Enter("sin(t)") + "ret " + Enter("cos(x)") + "ret ret 'e'", "Y0 cos(X)\nXT \nYT cos(x)\n"},
      {"'y' " + Enter("sin(") + "ret " + Enter("x/2") + "ret ret 'e'", "Y0 X/2\nXT \nYT x/2\n"},
      {"'x' " + Enter("") + Enter("Sqr(t)") + "ret ret 'e'", "Y0 sqr(T)\nXT t\nYT Sqr(t)\n"},
      // A fault while the derivatives are built leaves the function as typed.
      {"'y' " + Enter("x*sqrt(0-1)") + "ret ret 'e'", "Y0 X*SQRT(0-1)\nXT \nYT x*sqrt(0-1)\n"},
      {"'y' " + Enter("x^3") + "ret ret 'd' 'e'", "Y0 X^2*3\nXT \nYT \n"},
      {"'x' " + Enter("t*t") + Enter("t") + "ret ret 'd' 'e'", "Y0 1\nXT \nYT \n"},
      {"'y' " + Enter("x^3") + "ret ret 'd' 'y' " + Enter("x^4") + "ret ret 'e'", "Y0 X^4\nXT \nYT x^4\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome o = RunGetFunction(c.script);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Levels(o, {"Y0", "XT", "YT"}), c.levels);
  }
}

// A refused number uses up one entry, so the script holds one per attempt: two for the minimum,
// three for the maximum. If the dialog refused more or fewer, the later keys would land in the
// wrong prompt.
TEST(DialogGetFunction, IntervalIsAskedAgainUntilItIsValid) {
  // Minimum: nothing readable, then "  2.5abc". Maximum: equal, below, then 7.
  const Outcome o = RunGetFunction("'y' " + Enter("x") + Enter("abc") + "esc sp sp '2.5abc' ret " + Enter("2.5") +
                                   Enter("1") + Enter("7") + "'e'");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReportLine(o.err, "x"), "2.5 7");
  EXPECT_EQ(ReportLine(o.err, "live"), "0");
}

// From -1e308 to 1e308 the width is 2e308, beyond the largest double of about 1.798e308, so that
// maximum is refused. With 7.9e307 the width is 1.79e308, which still fits.
TEST(DialogGetFunction, IntervalMustBeMappable) {
  // The largest double as minimum is asked again: no finite maximum exceeds it.
  // A maximum whose width from the minimum overflows is asked again; the widest
  // width within the double range is taken.
  const std::string interval =
      Enter("1.7976931348623157e308") + Enter("-1e308") + Enter("1e308") + Enter("7.9e307") + "'e'";
  const struct {
    const char* kind;
    std::string script;
    const char* key;
  } cases[] = {
      {"explicit", "'y' " + Enter("x") + interval, "x"},
      {"parametric", "'x' " + Enter("t") + Enter("t") + interval, "t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const Outcome o = RunGetFunction(c.script);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReportLine(o.err, c.key), "-1e+308 7.9e+307");
    EXPECT_EQ(ReportLine(o.err, "live"), "0");
  }
}

// A text of the line editor's length whose second derivative is too complex:
// letter*(letter+1)*(letter+2)*...
std::string ShiftedProduct(char letter) {
  // For 'x' this gives x*(x+1)*... up to (x+141): 1 + 9*6 + 90*7 + 42*8 = 1021 characters.
  std::string s(1, letter);
  for (int i = 1;; ++i) {
    const std::string factor = std::string("*(") + letter + "+" + std::to_string(i) + ")";
    // Testing before appending keeps the factors whole; a product cut in the middle would be a
    // syntax error instead of a derivative that is too complex.
    if (s.size() + factor.size() > 1023) return s;
    s += factor;
  }
}

TEST(DialogGetFunction, DerivativeFailuresOfYAreShownUnderTheHeader) {
  const std::string product = ShiftedProduct('x');
  const struct {
    // The text goes between quotes in the script, where blanks are not allowed. "x' sp 'min' sp
    // '1" closes and reopens the quotes around each blank and so types "x min 1".
    std::string typed;
    const char* message;
    // Levels from this one on must be absent. The long product still has its first derivative and
    // fails at the second, while the others fail at once.
    int failing;  // the first absent level
  } cases[] = {
      {"abs(x)", "ABS function.", 1}, {"x^x", "Const. Exp. only", 1}, {"x^(1/2)", "Const. Exp. only", 1},
      {"x' sp 'min' sp '1", "MIN operator.", 1}, {"x' sp 'max' sp '1", "MAX operator.", 1}, {"x%2", "MOD operator.", 1},
      {product, "Too complex.", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string entry = "'y' " + Enter(c.typed) + "ret ret ";
    // The first run stops on the message to look at it; the second closes it with one more Return
    // and leaves, to get the report.
    const Outcome shown = RunGetFunction(entry);
    ASSERT_EQ(shown.status, HeadlessScriptExhausted) << shown.err;
    EXPECT_TRUE(TextAt(shown.screen, "No Derivative for:", 4, 1.25, -0.7));
    EXPECT_TRUE(TextAt(shown.screen, c.message, 4, 1.25, -0.8));

    const Outcome o = RunGetFunction(entry + "ret 'e'");
    ASSERT_EQ(o.status, 0) << o.err;
    for (int i = 1; i <= 3; ++i) {
      const std::string level = ReportLine(o.err, "Y" + std::to_string(i));
      if (i < c.failing) {
        // A present level cannot be mistaken for an absent one, because a negated result is
        // printed in parentheses, as "(-sin(X))".
        EXPECT_NE(level[0], '-') << i;
      } else {
        EXPECT_EQ(level, "-") << i;
      }
    }
    EXPECT_EQ(ReportLine(o.err, "live"), "0");
  }
}

// For X the messages are worded differently, come without the header, and are missing altogether
// for MIN, MAX and MOD; the levels are absent all the same.
TEST(DialogGetFunction, DerivativeFailuresOfXAreShownWithoutHeaderOrNotAtAll) {
  const std::string product = ShiftedProduct('t');
  const struct {
    std::string typed;
    const char* message;  // nullptr: none
    int failing;
  } cases[] = {
      {"abs(t)", "No deriv - ABS", 1},   {"t^t", "Const. Exp. only", 1},      {"t' sp 'min' sp '1", nullptr, 1},
      {"t' sp 'max' sp '1", nullptr, 1}, {"t%2", nullptr, 1},               {product, "No deriv - Complex", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 20));
    const std::string entry = "'x' " + Enter(c.typed) + Enter("t") + "ret ret ";
    if (c.message != nullptr) {
      const Outcome shown = RunGetFunction(entry);
      ASSERT_EQ(shown.status, HeadlessScriptExhausted) << shown.err;
      EXPECT_TRUE(TextAt(shown.screen, c.message, 4, 1.25, -0.8));
      EXPECT_TRUE(FindText(shown.screen, "No Derivative for:").empty());
    }
    // The extra Return is sent only when there is a message to close; otherwise the menu would
    // receive it.
    const Outcome o = RunGetFunction(entry + (c.message != nullptr ? "ret " : "") + "'e'");
    ASSERT_EQ(o.status, 0) << o.err;
    for (int i = 1; i <= 3; ++i) {
      const std::string level = ReportLine(o.err, "X" + std::to_string(i));
      if (i < c.failing) {
        EXPECT_NE(level[0], '-') << i;
      } else {
        EXPECT_EQ(level, "-") << i;
      }
    }
    // A failure in X leaves Y alone: its text is "t", so its derivatives are still 1 and 0.
    EXPECT_EQ(Levels(o, {"Y1", "Y2"}), "Y1 1\nY2 0\n");
    EXPECT_EQ(ReportLine(o.err, "live"), "0");
  }
}

// Each level takes the one above it and the third is derived anew: x^3 becomes X^2*3, X*6 and 6,
// with a new 0 on top. The kind stays as it was. For abs(x) the third "ret" closes the message
// about the missing derivative.
TEST(DialogGetFunction, DerivToFuncMovesTheFirstDerivativeDown) {
  const struct {
    std::string script;
    const char* levels;
    const char* kind;
  } cases[] = {
      {"'y' " + Enter("x^3") + "ret ret 'd' 'e'",
       "X0 -\nX1 -\nX2 -\nX3 -\nY0 X^2*3\nY1 X*6\nY2 6\nY3 0\n", "2"},
      {"'x' " + Enter("sqr(t)") + Enter("sin(t)") + "ret ret 'd' 'e'",
       "X0 2*T\nX1 2\nX2 0\nX3 0\nY0 cos(T)\nY1 (-sin(T))\nY2 (-cos(T))\nY3 sin(T)\n", "1"},
      // No first derivative: everything absent.
      {"'y' " + Enter("abs(x)") + "ret ret ret 'd' 'e'",
       "X0 -\nX1 -\nX2 -\nX3 -\nY0 -\nY1 -\nY2 -\nY3 -\n", "2"},
      {"'d' 'e'", "X0 -\nX1 -\nX2 -\nX3 -\nY0 -\nY1 -\nY2 -\nY3 -\n", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome o = RunGetFunction(c.script);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Levels(o, AllLevels), c.levels);
    EXPECT_EQ(ReportLine(o.err, "kind"), c.kind);
    EXPECT_EQ(ReportLine(o.err, "live"), "0");
  }
}

TEST(DialogGetFunction, MathFaultWhileDerivingComesBackToTheDialog) {
  // sqrt(0-1) is folded while the derivative is simplified. The curve of
  // sqrt(x) faults first while it is drawn, which leaves the trap fatal
  // until the dialog arms it again.
  const std::string script = "'y' " + Enter("x^3") + "ret ret 'y' " + Enter("sqrt(x)") + "ret ret 'y' " +
                             Enter("x*sqrt(0-1)") + "ret ret ";
  // The steps build on one another: x^3 fills all four levels, sqrt(x) uses up the armed trap, and
  // only then comes the fault inside the derivative.
  const Outcome shown = RunGetFunction(script);
  ASSERT_EQ(shown.status, HeadlessScriptExhausted) << shown.err;
  EXPECT_TRUE(TextAt(shown.screen, "Math Error:", 4, -0.9, -0.8));
  EXPECT_TRUE(TextAt(shown.screen, "DOMAIN err, func. sqrt", 4, -0.9, -0.9));
  EXPECT_EQ(FindText(shown.screen, "Get Function").size(), 1u) << "the menu is drawn again";

  // The capitals of SQRT are those of the parser's text: the fault came before the function was
  // printed anew, which would have given lower case as in "sin(X)".
  const Outcome o = RunGetFunction(script + "'e'");
  ASSERT_EQ(o.status, 0) << o.err;
  // The levels the fault left unbuilt are absent, not those of x^3.
  EXPECT_EQ(Levels(o, YLevels), "Y0 X*SQRT(0-1)\nY1 -\nY2 -\nY3 -\n");
  EXPECT_EQ(ReportLine(o.err, "live"), "0");

  // After the fault the dialog must be fully usable: a new function gets all its levels, and
  // nothing built before the fault is left allocated.
  const Outcome again = RunGetFunction(script + "'y' " + Enter("x") + "ret ret 'e'");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Levels(again, YLevels), "Y0 X\nY1 1\nY2 0\nY3 0\n");
  EXPECT_EQ(ReportLine(again.err, "live"), "0");
}

// Y1 is the derivative of the new "t", so it is 1. The former Y, t^3, had a second and a third
// derivative; neither may remain beside the new function.
TEST(DialogGetFunction, MathFaultInTheXDerivativeKeepsWhatWasBuiltBeforeIt) {
  // Level 1 of Y is built before the fault while X'(t) is simplified; the levels
  // of the former curve that were not rebuilt go.
  const std::string script = "'x' " + Enter("t") + Enter("t^3") + "ret ret 'x' " + Enter("t*sqrt(0-1)") +
                             Enter("t") + "ret ret ";
  const Outcome o = RunGetFunction(script + "'e'");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Levels(o, AllLevels), "X0 T*SQRT(0-1)\nX1 -\nX2 -\nX3 -\nY0 T\nY1 1\nY2 -\nY3 -\n");
  EXPECT_EQ(ReportLine(o.err, "live"), "0");
}

// The dialog has returned when the square root is taken, so the fault can no longer come back to
// it and ends the program with status 1.
TEST(DialogGetFunction, ExitLeavesTheTrapFatal) {
  const Outcome o = RunScenario(DialogScenario("'e'", [](FunctionSet& f) {
    RunDialog(f);
    // Volatile keeps the compiler from working out the root beforehand, so the fault happens while
    // the program runs.
    volatile double minusOne = -1.0;
    std::fprintf(stderr, "%g\n", FpSqrt(minusOne));
  }));
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("Fatal Math Error - DOMAIN err, func. sqrt"), std::string::npos) << o.err;
}

TEST(DialogGetFunction, HelpShowsItsSectionAndDrawsTheMenuAgain) {
  Scenario sc = DialogScenario("'h'", RunDialog);
  // The help file has two sections, each from its name to a "$". The dialog's is the second, so
  // showing simply the start of the file would fail.
  sc.files["Lumaplot.hlp"] = "MAINMENU\nmain text\n$\nGETFUNCTION\nfunction help\n$\n";
  const Outcome page = RunScenario(sc);
  EXPECT_EQ(FindText(page.screen, "function help").size(), 1u);
  EXPECT_TRUE(FindText(page.screen, "Get Function").empty());
  // The scenario keeps its files and only the script changes: Return closes the page, and the menu
  // must be back once, with no help text left.
  sc.host.script = "'h' ret";
  const Outcome after = RunScenario(sc);
  ASSERT_EQ(after.status, HeadlessScriptExhausted);
  EXPECT_EQ(FindText(after.screen, "Get Function").size(), 1u);
  EXPECT_TRUE(FindText(after.screen, "function help").empty());
}

}  // namespace

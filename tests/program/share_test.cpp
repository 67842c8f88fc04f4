// The function given out as text and the picture as a link: a link written after
// a session, read back into keys and typed into a fresh program, draws the same
// screen pixel for pixel; a link that cannot be opened types nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "gui/screen.h"
#include "harness/harness.h"
#include "shell/lumaplot.h"
#include "shell/share.h"
#include "shell/shell.h"

namespace {

Scenario Program(const std::string& script) {
  Scenario s;
  s.files = {{"lumaplot.CFG", "; defaults\n"}};
  s.path = "";
  s.host.machine.adapter = 9;  // VGA
  s.host.script = script;
  s.entry = LumaplotMain;
  return s;
}

// After each picture the link and the formulas go to the standard error stream.
void Report() {
  std::fprintf(stderr, "link:%s\n", ShareLink().c_str());
  std::fprintf(stderr, "missing:%s\n", ShareMissingDerivatives().c_str());
  std::fprintf(stderr, "formulas:%s", ShareFormulas().c_str());
  std::fprintf(stderr, "end\n");
}

Scenario Reporting(const std::string& script) {
  Scenario s = Program(script);
  s.entry = [](int argc, char** argv) {
    ShellSetChangeHook(Report);
    return LumaplotMain(argc, argv);
  };
  return s;
}

// What the last report said: the text after `tag` up to "end".
std::string Last(const std::string& err, const std::string& tag) {
  const std::size_t at = err.rfind(tag);
  if (at == std::string::npos) return "(none)";
  const std::size_t from = at + tag.size();
  std::string text = err.substr(from, err.find(tag == "formulas:" ? "end\n" : "\n", from) - from);
  return text;
}

// The keys of a link's steps, one after another; the message of a refusal.
std::string LinkKeys(const std::string& link, std::vector<ShareKey>& keys) {
  std::vector<ShareStep> steps;
  const std::string message = ShareLinkSteps(link, steps);
  for (const ShareStep& s : steps) keys.insert(keys.end(), s.keys.begin(), s.keys.end());
  return message;
}

// The keys a link gives in a program that has just opened graphics, as script items.
std::string LinkScript(const std::string& link) {
  Scenario s = Program("");
  s.entry = [link](int, char**) {
    // As the program stands when it first waits: graphics open, the main menu drawn.
    GraphicsInit();
    UpdateDerivativeCaptions(MainMenu, ShowCurve);
    std::vector<ShareKey> keys;
    const std::string message = LinkKeys(link, keys);
    if (!message.empty()) std::fprintf(stderr, "refused:%s\n", message.c_str());
    for (const ShareKey& k : keys) std::fprintf(stderr, "%s:%d ", k.ascii != 0 ? "key" : "ext", k.ascii != 0 ? k.ascii : k.scan);
    std::fprintf(stderr, "\n");
    GraphicsClose();
    return 0;
  };
  const Outcome o = RunScenario(s);
  EXPECT_EQ(o.err.find("refused:"), std::string::npos) << o.err;
  return o.err;
}

std::string Keys(const std::vector<ShareKey>& keys) {
  std::string text;
  for (const ShareKey& k : keys) text += k.ascii != 0 ? std::string(1, static_cast<char>(k.ascii)) : "<" + std::to_string(k.scan) + ">";
  return text;
}

void ExpectSameScreen(const Screen& a, const Screen& b) {
  ASSERT_GT(a.width, 0);
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.At(x, y) != b.At(x, y) && differing++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  }
  EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
}

struct Session {
  const char* what;
  std::string script;  // a user's keys, ending in the main menu after a full picture
  const char* link;    // the link written after it, or how it begins
};

const std::string Esc = "esc ";
std::string Enter(const std::string& text) { return "esc '" + text + "' ret "; }

const Session Sessions[] = {
    {"function fitted by a redraw", "'g' 'y' " + Enter("x^2-4") + Enter("-3") + Enter("3") + "'e' 'r' ",
     "f=x%5E2-4&a=-3&b=3&scale=auto&ymax=5.000000000000023&n=100"},
    // Texts whose printed form reads back as another function: the link carries
    // them as typed.
    {"a small number", "'g' 'y' " + Enter("0.00001*x") + "ret ret 'e' 'f' 'r' ", "f=0.00001*x&"},
    {"digits beyond six", "'g' 'y' " + Enter("1.23456789*x^2") + "ret ret 'e' 't' 'r' ", "f=1.23456789*x%5E2&"},
    {"a large number", "'g' 'y' " + Enter("x*1000000-3") + "ret ret 'e' 'r' ", "f=x*1000000-3&"},
    {"blanks and small letters",
     "'g' 'y' esc 'sin(x)' sp '+' sp '0.1234567*cos(3*x)' ret ret ret 'e' 'f' 'r' ",
     "f=sin(x)%20+%200.1234567*cos(3*x)&"},
    {"a curve of such numbers", "'g' 'x' " + Enter("cos(t)*1.0000001") + Enter("sin(t)/3.14159265") +
     Enter("0") + Enter("6.2831853") + "'e' 'f' 'r' ", "x=cos(t)*1.0000001&y=sin(t)/3.14159265&a=0&b=6.2831853&"},
    {"a math fault while the derivatives are built", "'g' 'y' " + Enter("x*sqrt(0-1)") + "ret ret ret 'e' ",
     "f=x*sqrt(0-1)&"},
    // A function made from a derivative, whose printed form reads back exactly.
    {"the first derivative made the function", "'g' 'y' " + Enter("x^3-x") + "ret ret 'd' 'e' 't' 'r' ",
     "f=(X%5E2*3-1)&"},
    {"a curve's derivative made the curve", "'g' 'x' " + Enter("t*t") + Enter("sin(t)") + "ret ret 'd' 'e' 'f' 'r' ",
     "x=T*2&y=cos(T)&"},
    {"derivatives drawn on their own, then a redraw", "'g' 'y' " + Enter("sin(3*x)*x") + "ret ret 'e' 'f' 't' 'r' ",
     nullptr},
    {"curve fitted by a redraw",
     "'g' 'x' " + Enter("3*cos(3*t)") + Enter("sin(2*t)") + Enter("0") + Enter("6.5") + "'e' 'r' ", nullptr},
    {"fixed scale, a curve of the second derivative and 500 samples", "", "f=SIN(3*X)*X&d=2&n=500&scale=fixed&ymax=2"},
    {"a curve on a fixed X range right of 1", "", "x=T%2B5&y=T&xmin=4&xmax=6.25&scale=fixed&ymax=0.5"},
    {"a curve on a fixed X range", "", "x=cos(3*t)&y=sin(2*t)&a=0&b=6.5&scale=fixed&ymax=1.5&xmin=-2&xmax=2&d=1"},
    {"fit after the link's own values", "", "f=x%5E2-4&fit"},
    {"a plain link", "", "f=sin(3*x)*x"},
    {"a plain link of a curve", "", "x=cos(3*t)&y=sin(2*t)"},
};

TEST(Share, ALinkOfAPictureOpensTheSamePictureAgain) {
  for (const Session& s : Sessions) {
    SCOPED_TRACE(s.what);
    // The source: a user's session, or a link typed.
    const std::string source = !s.script.empty() ? s.script : LinkScript(s.link).substr(0, LinkScript(s.link).find('\n'));
    const Outcome a = RunScenario(Reporting(source));
    ASSERT_EQ(a.status, HeadlessScriptExhausted) << a.err;
    const std::string link = Last(a.err, "link:");
    if (!s.script.empty() && s.link != nullptr) {
      EXPECT_EQ(link.substr(0, std::strlen(s.link)), s.link);
    }
    // The link opened in a fresh program.
    const std::string keys = LinkScript(link);
    const Outcome b = RunScenario(Reporting(keys.substr(0, keys.find('\n'))));
    ASSERT_EQ(b.status, HeadlessScriptExhausted) << b.err;
    EXPECT_EQ(Last(b.err, "link:"), link);
    EXPECT_EQ(Last(b.err, "formulas:"), Last(a.err, "formulas:"));
    ExpectSameScreen(a.screen, b.screen);
  }
}

// After each picture: "+" where ShareChanged says the formulas or the link can
// have changed, "=" where it says not and they have not, "STALE" where it says
// not and they have.
void ReportChanges() {
  static std::string link, formulas;  // each scenario runs in a process of its own
  const bool changed = ShareChanged();
  std::string nowLink = ShareLink(), nowFormulas = ShareFormulas();
  std::fputs(changed ? "+" : nowLink != link || nowFormulas != formulas ? "STALE" : "=", stderr);
  link = std::move(nowLink);
  formulas = std::move(nowFormulas);
}

TEST(Share, TheFormulasAndTheLinkAreMadeAgainOnlyWhenWhatTheyAreMadeOfChanged) {
  Scenario s = Program(
      // A function drawn, then fitted by a redraw (its Ymax changes), then redrawn as it is.
      "'g' 'y' " + Enter("x^2-4") + Enter("-3") + Enter("3") + "'e' 'r' 'r' 'r' "
      // A function of the same length over the same interval: its trees may take the
      // memory of the former ones, and only the texts tell them apart.
      "'g' 'y' " + Enter("x^2-5") + Enter("-3") + Enter("3") + "'e' 'r' "
      // Redraw in Get Function, the first derivative made the function, a
      // derivative shown, and the fitted picture redrawn as it is.
      "'g' 'r' 'd' 'e' 'f' 'r' 'r' ");
  s.entry = [](int argc, char** argv) {
    ShellSetChangeHook(ReportChanges);
    return LumaplotMain(argc, argv);
  };
  const Outcome o = RunScenario(s);
  ASSERT_EQ(o.status, HeadlessScriptExhausted) << o.err;
  // Drawn and redrawn once fitted; the other function drawn, then drawn in Get
  // Function's Ymax of 1 and fitted; the same in Get Function; Deriv -> Func.
  // and the picture on leaving (Ymax 1 again), the derivative, the fit, the same.
  EXPECT_EQ(o.err.substr(0, o.err.find_first_not_of("+=STALE")), "+=+==+++=++++=");
}

// Each thing the formulas or the link are made of, changed, is a change; a
// byte past a text's terminator is not.
TEST(Share, EveryPartOfWhatTheFormulasAndTheLinkAreMadeOfIsAChange) {
  static FunctionSet f;
  FunctionSetInit(f);
  const Bool16 autoScale = AutoScale;
  const std::int16_t samples = NumOfSamples;
  Bool16 shown[4];
  std::copy(std::begin(ShowCurve), std::end(ShowCurve), shown);
  char text[] = "x*x";
  const ExprTree tree = ExprOwn(ExprParse(text));
  ASSERT_TRUE(tree);
  static ExprNode* const Tree = tree.get();
  const struct {
    const char* what;
    void (*change)();
  } changes[] = {
      {"a tree", [] { f.YTrees[2] = Tree; }},
      {"another tree", [] { f.XTrees[0] = Tree; }},
      {"a text", [] { std::strcpy(f.YTexts[3], "X"); }},
      {"a text far along", [] { std::memset(f.XTexts[1], 'x', 900); f.XTexts[1][899] = 'y'; }},
      {"a typed text", [] { std::strcpy(f.XTyped, "t"); }},
      {"the other typed text", [] { std::strcpy(f.YTyped, "x"); }},
      {"the kind", [] { f.Kind = KindExplicit; }},
      {"Xmin", [] { f.Xmin = 2; }},
      {"Xmax", [] { f.Xmax = 3; }},
      {"Ymax", [] { f.Ymax = 4; }},
      {"Tmin", [] { f.Tmin = 5; }},
      {"Tmax", [] { f.Tmax = 6; }},
      {"a range of 0", [] { f.Tmin = 0.0; }},
      {"a range of -0 for 0", [] { f.Tmin = -0.0; }},
      {"the scale", [] { AutoScale = AutoScale ? 0 : TrueInit; }},
      {"the samples", [] { NumOfSamples = static_cast<std::int16_t>(NumOfSamples + 1); }},
      {"a derivative shown", [] { ShowCurve[3] = ShowCurve[3] ? 0 : 1; }},
  };
  ShareWatch(&f);
  EXPECT_TRUE(ShareChanged()) << "the first call";
  EXPECT_FALSE(ShareChanged());
  for (const auto& c : changes) {
    c.change();
    EXPECT_TRUE(ShareChanged()) << c.what;
    EXPECT_FALSE(ShareChanged()) << c.what;
  }
  f.YTexts[3][5] = 'z';  // past its terminator
  EXPECT_FALSE(ShareChanged());
  ShareWatch(nullptr);
  EXPECT_TRUE(ShareChanged()) << "another function set";
  AutoScale = autoScale;
  NumOfSamples = samples;
  std::copy(std::begin(shown), std::end(shown), ShowCurve);
}

TEST(Share, TheFormulasAreTheLinesOfTheFunctionAndEachDerivativeFormed) {
  struct Case {
    std::string script;
    const char* formulas;
  };
  const Case cases[] = {
      {"'g' 'y' " + Enter("x^3-x") + "ret ret 'e' ",
       "Y(x) = (X^3-X)\nY'(x) = (X^2*3-1)\nY''(x) = X*6\nY'''(x) = 6\n"},
      {"'g' 'y' " + Enter("abs(x)") + "ret ret ret 'e' ", "Y(x) = abs(X)\n"},  // no derivative, after its message
      {"'g' 'x' " + Enter("t*t") + Enter("3*t") + "ret ret 'e' ",
       "X(t) = T*T\nY(t) = 3*T\nX'(t) = T*2\nY'(t) = 3\nX''(t) = 2\nY''(t) = 0\nX'''(t) = 0\nY'''(t) = 0\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = RunScenario(Reporting(c.script));
    EXPECT_EQ(Last(o.err, "formulas:"), c.formulas) << o.err;
  }
  const Outcome none = RunScenario(Reporting("'r' "));  // a picture without a function
  EXPECT_EQ(Last(none.err, "link:"), "");
  EXPECT_EQ(Last(none.err, "formulas:"), "");
  EXPECT_EQ(Last(none.err, "missing:"), "");
}

// The derivatives not formed, by the legends' names, for what a link tells.
TEST(Share, TheDerivativesNotFormedAreNamedAsTheLegendsNameThem) {
  // Square roots of x+1, x+2, ... as long as the line: the third derivative too complex.
  std::string factors = "sqrt(x+1)";
  for (int i = 2;; ++i) {
    const std::string factor = "*sqrt(x+" + std::to_string(i) + ")";
    if (factors.size() + factor.size() > 1023) break;
    factors += factor;
  }
  struct Case {
    std::string script;
    const char* missing;
  };
  const Case cases[] = {
      {"'g' 'y' " + Enter("x^3-x") + "ret ret 'e' ", ""},
      {"'g' 'y' " + Enter("abs(x)") + "ret ret ret 'e' ", "Y'(x), Y''(x), Y'''(x)"},
      {"'g' 'y' " + Enter("x*abs(x)") + "ret ret ret 'e' ", "Y'(x), Y''(x), Y'''(x)"},
      {"'g' 'x' " + Enter("abs(t)") + Enter("t") + "ret ret ret 'e' ", "X'(t), X''(t), X'''(t)"},
      {"'g' 'y' " + Enter(factors) + "ret ret ret 'e' ", "Y'''(x)"},  // the third too complex
      // Not formed without a message that waits: a math fault abandoned them
      // (0^-0.5 folded), or a curve's X side refused without a word.
      {"'g' 'y' " + Enter("sqrt(0*x)") + "ret ret 'e' ", "Y'(x), Y''(x), Y'''(x)"},
      {"'g' 'x' esc 't' sp 'min' sp '1' ret " + Enter("t") + "ret ret 'e' ", "X'(t), X''(t), X'''(t)"},
  };
  for (const Case& c : cases) {
    const Outcome o = RunScenario(Reporting(c.script));
    EXPECT_EQ(Last(o.err, "missing:"), c.missing) << c.script << "\n" << o.err;
  }
}

TEST(Share, AFunctionMadeFromADerivativeWhosePrintedFormReadsBackAsAnotherHasNoLink) {
  // The printer writes six digits and small or large numbers with an exponent,
  // which the parser does not read: a function typed by no one and printed so
  // gets no link rather than one to another function; its formulas are given
  // all the same.
  for (const char* text : {"0.00001*x^2", "1.23456789*x^2", "x^2*1000000"}) {
    const Outcome o = RunScenario(Reporting("'g' 'y' " + Enter(text) + "ret ret 'd' 'e' "));
    EXPECT_EQ(Last(o.err, "link:"), "") << text;
    EXPECT_NE(Last(o.err, "formulas:"), "") << text;
  }
  // A curve, one of whose texts reads back as another.
  const Outcome curve = RunScenario(Reporting("'g' 'x' " + Enter("t*t") + Enter("t*0.00001") + "ret ret 'd' 'e' "));
  EXPECT_EQ(Last(curve.err, "link:"), "");
}

TEST(Share, TheFormulasAreWholeBeyondTheLegendsText) {
  const Outcome o = RunScenario(Reporting("'g' 'y' " + Enter("sin(x)*cos(x)*exp(x)*ln(x)*tan(x)") + "ret ret 'e' "));
  const std::string formulas = Last(o.err, "formulas:");
  const std::size_t third = formulas.find("Y'''(x) = ");
  ASSERT_NE(third, std::string::npos) << formulas;
  const std::string line = formulas.substr(third + 10, formulas.find('\n', third) - third - 10);
  EXPECT_EQ(line.size(), 3373u);  // as lumaplot-expr derive prints it; the legend holds 1023
  EXPECT_EQ(line.find("...>"), std::string::npos);
}

TEST(Share, ALinkTypesTheFunctionAndEndsInTheMainMenu) {
  const struct {
    const char* link;
    const char* keys;
  } cases[] = {
      {"#f=sin(3*x)*x", "gy\x1bsin(3*x)*x\r\r\re"},
      {"f=x%5E2%2B1", "gy\x1bx^2+1\r\r\re"},
      {"#x=cos(3*t)&y=sin(2*t)", "gx\x1b" "cos(3*t)\r\x1bsin(2*t)\r\r\re"},
      {"#x=&y=t*t", "gx\x1bt\r\x1bt*t\r\r\re"},  // an empty X(t) is t
      {"", ""},
      {"#&", ""},
      {"#f=x%0A%09*2", "gy\x1bx*2\r\r\re"},  // controls left out as a paste leaves them
      {"#f=x&a=-2.5&b=1e3", "gy\x1bx\r\x1b-2.5\r\x1b" "1000\re"},
      {"#F=x&A=-2&Fit", "gy\x1bx\r\x1b-2\r\x1b" "1\rer"},  // names in any case
  };
  for (const auto& c : cases) {
    std::vector<ShareKey> keys;
    EXPECT_EQ(LinkKeys(c.link, keys), "") << c.link;
    EXPECT_EQ(Keys(keys), c.keys) << c.link;
  }
}

TEST(Share, EachStepOfALinkBeginsWithAChoiceInTheMenuItExpects) {
  // Only while the program offers that menu is the step typed: a derivative
  // refused, say, leaves it at a message instead, and the link stops there.
  const Outcome o = RunScenario([] {
    Scenario s = Program("");
    s.entry = [](int, char**) {
      GraphicsInit();
      UpdateDerivativeCaptions(MainMenu, ShowCurve);
      std::vector<ShareStep> steps;
      const std::string message = ShareLinkSteps("f=x&d=12&n=50", steps);
      for (const ShareStep& step : steps) {
        std::fprintf(stderr, "%s:", step.menu[0].Text);
        for (const ShareKey& k : step.keys) std::fprintf(stderr, "%c", k.ascii >= 32 ? k.ascii : '.');
        std::fprintf(stderr, "|");
      }
      std::fprintf(stderr, "%s\n", message.c_str());
      GraphicsClose();
      return 0;
    };
    return s;
  }());
  // Get Function, Y=F(x) with the text and the interval, Exit, First Der.,
  // Second Der. and Set Scale picked with the pointer, the samples, Exit, and
  // the pointer back.
  // Pointer moves are digits and cursor keys (shown as '.').
  const std::regex want(
      "Function Drawing:g\\|Get Function:y\\.x\\.\\.\\.\\|Get Function:e\\|Function Drawing:f\\|"
      "Function Drawing:[0-9.]+\\|Function Drawing:[0-9.]+\\|Set Scale:[0-9.]*\\.50\\.\\|Set Scale:e\\|"
      "Function Drawing:[0-9.]+\\|\n");
  EXPECT_TRUE(std::regex_search(o.err, want)) << o.err;
}

TEST(Share, ALinkThatCannotBeOpenedTypesNothingAndSaysWhy) {
  const std::string longText(1024, 'x');
  const std::string Parts = "f=, x=, y=, a=, b=, scale=, ymax=, xmin=, xmax=, n=, d=, fit";
  const struct {
    std::string link;
    std::string message;
  } cases[] = {
      {"x=cos(&y=sin(t)", "X(t): Param. expected"},
      {"x=*t&y=2", "X(t): One operand only"},
      {"f=sin(t)", "Y(x): Invalid Parameters"},
      {"f=%C3%A9x", "Y(x): Undefined token"},
      {"f=", "Y(x): Wrong syntax"},
      {"f=" + longText, "Y(x) is longer than 1023 characters"},
      {"f=x%2", "f= is not properly percent-encoded"},
      {"f=x%zz&a=2", "f= is not properly percent-encoded"},
      {"f=x&a=%C3", "a= is not properly percent-encoded"},
      {"f=%FFx", "f= is not properly percent-encoded"},
      {"f=x&a=2&b=1", "the interval a= to b= is empty or too wide"},
      {"f=x&a=2", "the interval a= to b= is empty or too wide"},
      {"f=x&a=1e308&b=-1e308", "the interval a= to b= is empty or too wide"},
      {"f=x&a=-1e308&b=1e308", "the interval a= to b= is empty or too wide"},
      {"f=x&b=two", "b= is not a number"},
      {"f=x&b=2x", "b= is not a number"},
      {"f=x&b=", "b= is not a number"},
      {"f=x&b=inf", "b= is not a number"},
      {"f=x&ymax=0", "ymax= is not above 0"},
      {"f=x&ymax=nan", "ymax= is not a number"},
      {"f=x&n=1001", "n= is not a whole number from 2 to 1000"},
      {"f=x&n=2.5", "n= is not a whole number from 2 to 1000"},
      {"f=x&d=4", "d= is not made of the digits 1, 2 and 3"},
      {"f=x&scale=big", "scale= is neither auto nor fixed"},
      {"x=t&y=t&xmin=3&xmax=3", "the interval xmin= to xmax= is empty or too wide"},
      {"x=t", "the link has no f=, or x= and y="},
      {"a=1&b=2", "the link has no f=, or x= and y="},
      {"g=x", "its part g= is none of " + Parts},
      {"f=x&top", "its part top is none of " + Parts},
      {"f=x&Scale=Auto", "scale= is neither auto nor fixed"},
      {"f=x&F=y", "its part f= is given twice"},
      {"f=x&fit&fit", "its part fit is given twice"},
      {"f=x&x=t", "the link has f= and also x= or y=: a function or a curve, not both"},
      {"x=t&y=t&f=x", "the link has f= and also x= or y=: a function or a curve, not both"},
  };
  for (const auto& c : cases) {
    std::vector<ShareKey> keys = {{'k', 0}};
    EXPECT_EQ(LinkKeys(c.link, keys), c.message) << c.link;
    EXPECT_EQ(keys.size(), 1u) << c.link;
  }
  // The longest text the entry line holds is taken.
  std::vector<ShareKey> keys;
  EXPECT_EQ(LinkKeys("f=" + std::string(1021, '1') + "*x", keys), "");
}

// A link's numbers are the shortest texts that read back as the same double;
// the expected texts are printf's %g with the fewest digits that read back,
// found digit by digit. At powers of two some numbers of digits read back
// and a larger one does not (2^149: 14 and 15 do, 16 does not). Asked again,
// after more numbers than it keeps, each gives the same text (0 and -0 too).
TEST(Share, ALinkWritesEachNumberInItsShortestTextThatReadsBack) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1.0 / 3, "0.3333333333333333"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-5, "1e-05"},
      {123456.789, "123456.789"},
      {0.0, "0"},
      {-0.0, "-0"},
      {1e15, "1e+15"},
      {999999999999999.0, "999999999999999"},
      {0x1p-30, "9.313225746154785e-10"},
      {0x1p149, "7.1362384635298e+44"},
      {0x1p956, "6.090821257125e+287"},
      {0x1p-645, "6.84940421565126e-195"},
      {0x1p-1074, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& c : cases) EXPECT_EQ(ShareNumber(c.value), c.text) << c.text << ", pass " << pass;
}

}  // namespace

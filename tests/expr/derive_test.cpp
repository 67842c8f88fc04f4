// Differentiation: the printed derivatives, the codes of constructs without a
// rule, the bound on size, and release of everything on every way out.

#include <cmath>
#include <cstring>
#include <span>

#include "engine_cases.h"
#include "expr_test_util.h"

namespace {

using DeriveTest = ExprTest;

// The printed derivatives of text by X, up to three levels; a level that
// cannot be formed ends the list.
std::vector<std::string> Derivatives(const char* text, int levels = 3, int n = ParamX) {
  std::vector<std::string> printed;
  ExprTree tree = Parse(text);
  EXPECT_NE(tree, nullptr) << text;
  for (int level = 0; level < levels && tree; ++level) {
    tree = ExprOwn(ExprDerive(tree.get(), n));
    if (tree) printed.push_back(Print(tree.get()));
  }
  return printed;
}

struct DerivCase {
  const char* text;
  std::vector<std::string> printed;
};

// Each text's derivatives, as many levels as given, printed as given, with no error.
void ExpectPrintedDerivatives(std::span<const DerivCase> cases) {
  for (const DerivCase& c : cases) {
    EXPECT_EQ(Derivatives(c.text, static_cast<int>(c.printed.size())), c.printed) << c.text;
    EXPECT_EQ(ExprTakeDerivError(), 0) << c.text;
  }
}

TEST_F(DeriveTest, DerivativesPrintAsExpected) {
  for (const PrintedDerivative& c : PrintedDerivatives) {
    std::vector<std::string> levels;
    for (const char* level : c.levels) {
      if (level == nullptr) break;
      levels.push_back(level);
    }
    EXPECT_EQ(Print(Parse(c.text).get()), c.printed) << c.text;
    EXPECT_EQ(Derivatives(c.text, static_cast<int>(levels.size())), levels) << c.text;
    EXPECT_EQ(ExprTakeDerivError(), 0) << c.text;
  }
  EXPECT_EQ(Derivatives("x*t", 1, ParamT), std::vector<std::string>{"X"});
}

// Texts that take every rewrite, folding, the reordering and the passes after
// the last rewrite, with other letters as constants: their printed
// derivatives pinned, so that any change to the rules, their order or the
// passes shows here.
TEST_F(DeriveTest, MixedTextsKeepTheirPrintedDerivatives) {
  const DerivCase cases[] = {
      {"(sin(x)*x)",
       {"(sin(X)+X*cos(X))", "(X*(-sin(X))+cos(X)*2)", "(X*(-cos(X))+(2*(-sin(X))-sin(X)))"}},
      {"((((-a)+(0.5/3))*x))^3",
       {"((0.166667-A)*3)*((0.166667-A)*X)^2", "(sqr((0.166667-A))*6)*((0.166667-A)*X)", "(sqr((0.166667-A))*6)*(0.166667-A)"}},
      {"((((x/x))^2)^0.5/(((0-x)+(-3)))^1)",
       {"1/sqr(((-X)-3))", "(--2*((-X)-3))/sqr(sqr(((-X)-3)))", "(-2*sqr(sqr(((-X)-3)))-(-2*(--2*((-X)-3)))*((2*sqr(((-X)-3)))*((-X)-3)))/sqr(sqr(sqr(((-X)-3))))"}},
      {"(cos(x))^2",
       {"(2*cos(X))*(-sin(X))", "(((-cos(X))*2)*cos(X)+sqr((-sin(X)))*2)", "((-sin(X))*((-cos(X))*4)+((cos(X)*sin(X))*2+(2*(-sin(X)))*(-cos(X))))"}},
      {"((1.5/(x+(x)^0))*(-(-sin(0.5))))",
       {"(-1.5/sqr((X+1)))*0.479426", "((--3*(X+1))/sqr(sqr((X+1))))*0.479426", "((3*sqr(sqr((X+1)))-(X+1)*((--3*(X+1))*(4*sqr((X+1)))))/sqr(sqr(sqr((X+1)))))*0.479426"}},
      {"arctan((x-(-(x)^1)))",
       {"(1+sqr(X*2))^-1*2", "-16*(X*(1+sqr(X*2))^-2)", "-16*((X*4)*((-4*X)*(1+sqr(X*2))^-3)+(1+sqr(X*2))^-2)"}},
      {"(-(((t)^1.5/x)-((x+0)-a)))",
       {"(-((-(T^1.5))/sqr(X)-1))", "(-(-(X*2)*(-(T^1.5)))/sqr(sqr(X)))", "(-((-2*(-(T^1.5)))*sqr(sqr(X))-(sqr(X)*(-(2*(-(T^1.5)))*X))*(X*4))/sqr(sqr(sqr(X))))"}},
      {"((((-1)/sqrt(1))-(x)^1.5)*((t+x)-(3)^0))",
       {"((-1-X^1.5)+(-(X^0.5*1.5))*((T+X)-1))", "(((-(X^-0.5*0.75))*((T+X)-1)-X^0.5*1.5)-X^0.5*1.5)", "((((-(X^-1.5*-0.375))*((T+X)-1)-X^-0.5*0.75)-X^-0.5*0.75)-X^-0.5*0.75)"}},
      {"ln((x)^2)",
       {"(X*2)/X^2", "(2*X^2-4*sqr(X))/sqr(X^2)", "((X*4-8*X)*sqr(X^2)-(X*2)*((2*X^2-4*sqr(X))*(2*X^2)))/sqr(sqr(X^2))"}},
      {"((((-x)+exp(1)))^0.5/3)",
       {"((2.71828-X)^-0.5*-1.5)/9", "(-6.75*(2.71828-X)^-1.5)/81", "((2.71828-X)^-2.5*-820.125)/6561"}},
      {"(t/((2*(2*2))*x))",
       {"(-T*8)/sqr(X*8)", "(-X*(128*(-T*8)))/sqr(sqr(X*8))", "((-(-T*8)*128)*sqr(sqr(X*8))-(sqr(X*8)*X)*((-X*(128*(-T*8)))*256))/sqr(sqr(sqr(X*8)))"}},
      {"((log((0.5*x))-(-(1+a)))*x)",
       {"(((A+(X*(0.5/(0.5*X)))*0.434294)+1)+log(0.5*X))", "((X*(-0.25/sqr(0.5*X))+0.5/(0.5*X))*0.434294+(0.5/(0.5*X))*0.434294)", "((-0.25/sqr(0.5*X))*0.434294+((-0.25/sqr(0.5*X))*2+X*((-X*-0.125)/sqr(sqr(0.5*X))))*0.434294)"}},
      {"(-(1.5/((x-x)+x)))",
       {"(--1.5/sqr(X))", "(-(--3*X)/sqr(sqr(X)))", "(-(3*sqr(sqr(X))-X*((--3*X)*(4*sqr(X))))/sqr(sqr(sqr(X))))"}},
      {"tan(x)",
       {"1/sqr(cos(X))", "(-(2*(-sin(X)))*cos(X))/sqr(sqr(cos(X)))", "((-(sqr((-sin(X)))*2+(cos(X)*2)*(-cos(X))))*sqr(sqr(cos(X)))-(2*(((-sin(X))*sqr(cos(X)))*(2*(-((-sin(X))*cos(X))*2))))*cos(X))/sqr(sqr(sqr(cos(X))))"}},
      {"arctan(x)/sqrt(x+1)",
       {"(sqrt((X+1))*(1+sqr(X))^-1-(arctan(X)*(X+1)^-0.5)*0.5)/sqr(sqrt((X+1)))", "((((-2*X)*((1+sqr(X))^-2*sqrt((X+1)))+(X+1)^-0.5*((1+sqr(X))^-1*0.5))-(((X+1)^-1.5*-0.5)*arctan(X)+(X+1)^-0.5*(1+sqr(X))^-1)*0.5)*sqr(sqrt((X+1)))-((sqrt((X+1))*(1+sqr(X))^-1-(0.5*arctan(X))*(X+1)^-0.5)*(0.5*(sqrt((X+1))*(X+1)^-0.5)))*2)/sqr(sqr(sqrt((X+1))))"}},
  };
  ExpectPrintedDerivatives(cases);
}

TEST_F(DeriveTest, TheDecimalLogarithmRuleUsesTheFullConstant) {
  ExprTree tree = Parse("log(x)");
  ExprTree d = ExprOwn(ExprDerive(tree.get(), ParamX));
  EXPECT_EQ(EvalAt(d.get(), 1).value, std::log10(std::exp(1.0)));
}

TEST_F(DeriveTest, TheArccosDerivativeReadsBackAsItself) {
  ExprTree tree = Parse("arccos(x)");
  ExprTree d = ExprOwn(ExprDerive(tree.get(), ParamX));
  ExprTree back = Parse(Print(d.get()));
  for (double x : {-0.9, -0.3, 0.0, 0.5, 0.8}) {
    const EvalOutcome expected = EvalAt(d.get(), x);
    EXPECT_EQ(expected.mathType, 0) << x;
    EXPECT_TRUE(SameOutcome(EvalAt(back.get(), x), expected)) << x;
  }
}

TEST_F(DeriveTest, TheInputIsLeftAsItWas) {
  ExprTree tree = Parse("x+(y+z)*x*(x*2)");
  const std::string before = Dump(tree.get());
  ExprTree d = ExprOwn(ExprDerive(tree.get(), ParamX));
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(Dump(tree.get()), before);
}

TEST_F(DeriveTest, ConstructsWithoutARuleFailWithTheirCode) {
  for (const UnderivableText& c : UnderivableTexts) {
    ExprTree tree = Parse(c.text);
    ASSERT_NE(tree, nullptr) << c.text;
    EXPECT_EQ(ExprDerive(tree.get(), ParamX), nullptr) << c.text;
    EXPECT_EQ(ExprTakeDerivError(), c.code) << c.text;
    EXPECT_EQ(ExprTakeDerivError(), 0) << c.text;
  }
}

TEST_F(DeriveTest, HigherDerivativesOfPowersWork) {
  EXPECT_EQ(Derivatives("x^0.5", 3).size(), 3u);
  EXPECT_EQ(ExprTakeDerivError(), 0);
}

TEST_F(DeriveTest, AbsentInputGivesAbsentResultAndNoCode) {
  EXPECT_EQ(ExprDerive(nullptr, ParamX), nullptr);
  EXPECT_EQ(ExprTakeDerivError(), 0);
}

TEST_F(DeriveTest, AStaleCodeDoesNotFailTheNextDerivative) {
  ExprTree bad = Parse("abs(x)");
  EXPECT_EQ(ExprDerive(bad.get(), ParamX), nullptr);
  ExprTree good = Parse("x^2");
  ExprTree d = ExprOwn(ExprDerive(good.get(), ParamX));
  EXPECT_EQ(Print(d.get()), "X*2");
  EXPECT_EQ(ExprTakeDerivError(), DerivAbs);
}

// Folding during the simplification of a derivative evaluates constant
// subtrees; a math error or fault there leaves ExprDerive by a throw.
TEST_F(DeriveTest, AFailingFoldReleasesEverythingBuilt) {
  struct ThrowCase {
    std::string text;
    const char* name;
    int fault;
  };
  const ThrowCase cases[] = {
      {"arcsin(2+0*x)", "pow", 0},  // (1-sqr(2))^-0.5 once 0*X is gone
      {"x*ln(0-1)", "log", 0},
      {"sin(x)*arccos(2)", "acos", 0},
      {"x*sqr(1" + std::string(200, '0') + ")", "", FpFaultOverflow},
  };
  for (const ThrowCase& c : cases) {
    ExprTree tree = Parse(c.text);
    ASSERT_NE(tree, nullptr) << c.text;
    const std::size_t live = ExprLiveNodes();
    InstallThrowingHandlers();
    try {
      ExprTree d = ExprOwn(ExprDerive(tree.get(), ParamX));
      ADD_FAILURE() << c.text << " gave " << Print(d.get());
    } catch (const MathLibFailure& e) {
      EXPECT_EQ(e.name, c.name) << c.text;
    } catch (const FpuFailure& e) {
      EXPECT_EQ(e.code, c.fault) << c.text;
    }
    EXPECT_EQ(ExprLiveNodes(), live) << c.text;
    EXPECT_EQ(ExprBound, nullptr) << c.text << ": the bound of the derivative left behind";
  }
}

std::string Repeat(const std::string& piece, const std::string& glue, int count) {
  std::string text = piece;
  for (int i = 1; i < count; ++i) text += glue + piece;
  return text;
}

// The bound on the nodes a derivative makes, lowered here so that a short
// text meets it.
TEST_F(DeriveTest, ADerivativeTooLargeFailsWithItsOwnCode) {
  ExprTree tree = Parse(Repeat("x", "*", 40));
  ASSERT_NE(tree, nullptr);
  ExprSetWorkLimit(500);
  ExprNode* d = ExprDerive(tree.get(), ParamX);
  ExprSetWorkLimit(DerivWorkLimit);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(ExprTakeDerivError(), DerivTooComplex);
  // The bound holds for one derivative at a time.
  ExprTree first = ExprOwn(ExprDerive(tree.get(), ParamX));
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(ExprTakeDerivError(), 0);
}

// The edge of the bound on work: a derivative given exactly the work it takes
// is formed as without the bound, given one unit less it is refused, and the
// refusal leaves nothing alive and nothing changed for the next derivative.
TEST_F(DeriveTest, ADerivativeIsFormedAtItsWorkAndRefusedOneUnitBelow) {
  const std::string texts[] = {Repeat("x", "*", 40), "x*(x+1)*(x+2)*sin(x)*(x+3)",
                               Repeat("sqrt(", "", 6) + "x+1" + std::string(6, ')')};
  for (const std::string& text : texts) {
    ExprTree tree = Parse(text);
    ASSERT_NE(tree, nullptr) << text;
    const std::size_t live = ExprLiveNodes();
    std::string printed;
    std::size_t work = 0;
    for (int run = 0; run < 2; ++run) {  // the same work each time
      ExprTree d = ExprOwn(ExprDerive(tree.get(), ParamX));
      ASSERT_NE(d, nullptr) << text;
      if (run == 1) {
        EXPECT_EQ(ExprLastDeriveWork, work) << text;
        EXPECT_EQ(Print(d.get()), printed) << text;
      }
      work = ExprLastDeriveWork;
      printed = Print(d.get());
    }
    ASSERT_GT(work, 100u) << text;
    ExprSetWorkLimit(work);
    ExprTree at = ExprOwn(ExprDerive(tree.get(), ParamX));
    ExprSetWorkLimit(DerivWorkLimit);
    ASSERT_NE(at, nullptr) << text;
    EXPECT_EQ(ExprTakeDerivError(), 0) << text;
    EXPECT_EQ(Print(at.get()), printed) << text;
    at.reset();
    ExprSetWorkLimit(work - 1);
    EXPECT_EQ(ExprDerive(tree.get(), ParamX), nullptr) << text;
    ExprSetWorkLimit(DerivWorkLimit);
    EXPECT_EQ(ExprTakeDerivError(), DerivTooComplex) << text;
    EXPECT_EQ(ExprLiveNodes(), live) << text;
    ExprTree after = ExprOwn(ExprDerive(tree.get(), ParamX));
    ASSERT_NE(after, nullptr) << text;
    EXPECT_EQ(Print(after.get()), printed) << text;
    EXPECT_EQ(ExprLastDeriveWork, work) << text;
  }
}

// The bound on the nodes a derivative holds at once: past it the derivative is
// refused as too complex whatever work is left, with nothing left alive; the
// next derivative is formed as before.
TEST_F(DeriveTest, ADerivativeHoldingTooManyNodesAtOnceIsTooComplex) {
  ExprTree tree = Parse(Repeat("x", "*", 40));
  ASSERT_NE(tree, nullptr);
  const std::string printed = Print(ExprOwn(ExprDerive(tree.get(), ParamX)).get());
  const std::size_t live = ExprLiveNodes();
  ExprDeriveLiveLimit = 50;
  EXPECT_EQ(ExprDerive(tree.get(), ParamX), nullptr);
  ExprDeriveLiveLimit = 0;
  EXPECT_EQ(ExprTakeDerivError(), DerivTooComplex);
  EXPECT_EQ(ExprLiveNodes(), live);
  EXPECT_EQ(Print(ExprOwn(ExprDerive(tree.get(), ParamX)).get()), printed);
  EXPECT_EQ(ExprTakeDerivError(), 0);
}

// The bound is on the work: every slot a derivative takes (its nodes and the
// links of its reorderings) counts toward it, so a refused text costs no more
// than the bound's number of slots.
TEST_F(DeriveTest, EverySlotADerivativeTakesCountsTowardTheBound) {
  const std::string texts[] = {Repeat("x", "*", 12), "x*(x+1)*(x+2)*sin(x)*(x+3)",
                               "(x+1)*(x+2)+(x+3)*(x+4)+x*x*x", Repeat("sqrt(", "", 5) + "x+1" + std::string(5, ')')};
  for (const std::string& text : texts) {
    ExprTree tree = Parse(text);
    ASSERT_NE(tree, nullptr) << text;
    for (int level = 1; level <= 3; ++level) {
      const std::size_t made = ExprNodesMade(), taken = ExprSlotsTaken();
      tree = ExprOwn(ExprDerive(tree.get(), ParamX));
      ASSERT_NE(tree, nullptr) << text << " level " << level;
      EXPECT_EQ(ExprSlotsTaken() - taken, ExprNodesMade() - made) << text << " level " << level;
    }
  }
  // A refusal stops at the bound.
  ExprTree tree = Parse(Repeat("x", "*", 40));
  ExprSetWorkLimit(500);
  const std::size_t taken = ExprSlotsTaken();
  EXPECT_EQ(ExprDerive(tree.get(), ParamX), nullptr);
  ExprSetWorkLimit(DerivWorkLimit);
  EXPECT_EQ(ExprTakeDerivError(), DerivTooComplex);
  EXPECT_LE(ExprSlotsTaken() - taken, 500u);
}

// When memory ends at any node allocation of three derivatives of a heavy
// text, the derivative being formed fails as too complex, nothing it built is
// left behind, and the levels formed before stay as they were. (How many
// nodes a run makes depends a little on where its nodes lie, through the
// order of canonical forms: the count is found by running until one ends.)
TEST_F(DeriveTest, AnAllocationThatFailsAnywhereLeavesNothingBehind) {
  const std::string text = "arctan(x)/sqrt(x+1)*" + Repeat("(x+1)", "*", 6);
  ExprTree function = Parse(text);
  ASSERT_NE(function, nullptr);
  // The printed levels when nothing fails.
  std::vector<std::string> printed;
  {
    ExprTree level = ExprCopyOwned(function.get());
    for (int i = 1; i <= 3; ++i) {
      level = ExprOwn(ExprDerive(level.get(), ParamX));
      ASSERT_NE(level, nullptr);
      printed.push_back(Print(level.get()));
    }
  }
  std::size_t n = 1;
  for (bool failed = true; failed; ++n) {
    const std::size_t live = ExprLiveNodes();
    {
      ExprTree levels[4];
      levels[0] = ExprCopyOwned(function.get());
      ExprFailNodeAllocation(n);
      failed = false;
      for (int i = 1; i <= 3 && !failed; ++i) {
        levels[i] = ExprOwn(ExprDerive(levels[i - 1].get(), ParamX));
        const std::int16_t code = ExprTakeDerivError();
        failed = levels[i] == nullptr;
        ASSERT_EQ(code, failed ? DerivTooComplex : 0) << "allocation " << n << " level " << i;
        if (!failed) {
          ASSERT_EQ(Print(levels[i].get()), printed[static_cast<std::size_t>(i - 1)]) << "allocation " << n;
        }
      }
      ExprFailNodeAllocation(0);
    }
    ASSERT_EQ(ExprLiveNodes(), live) << "allocation " << n;
  }
  EXPECT_GT(n, 5000u) << "the three derivatives made too few nodes to mean much";
}

// Texts the line editor accepts (up to 1023 characters) built to make
// derivatives grow: each yields its three derivatives or fails as too complex,
// and what it yields has at most the bound's number of distinct nodes.
TEST_F(DeriveTest, AdversarialTextsStayBounded) {
  const std::string nested = [] {
    std::string t = "x";
    for (int i = 0; i < 48; ++i) t = (i % 2 ? "sin(" : "exp(") + t + ")";
    return t;
  }();
  const std::string texts[] = {
      Repeat("x", "*", 511),
      Repeat("x", "*", 40),
      Repeat("x", "+", 511),
      Repeat("sin(x)", "*", 146),
      Repeat("sin(x)", "/", 146),
      Repeat("x", "/", 511),
      Repeat("x^3", "*", 255),
      "x" + Repeat("^3", "", 510),
      nested,
      Repeat("arctan(x)/sqrt(x+1)", "*", 50),
      Repeat("tan(x)", "^3*", 113),
  };
  for (const std::string& text : texts) {
    ASSERT_LE(text.size(), 1023u);
    ExprTree tree = Parse(text);
    ASSERT_NE(tree, nullptr) << text.substr(0, 40);
    int level = 0;
    for (; level < 3 && tree; ++level) {
      tree = ExprOwn(ExprDerive(tree.get(), ParamX));
      if (tree) {
        EXPECT_LE(ExprDistinctNodes(tree.get()), DerivLiveLimit);
      }
    }
    const std::int16_t code = ExprTakeDerivError();
    if (tree == nullptr) {
      EXPECT_EQ(code, DerivTooComplex) << text.substr(0, 40) << " at level " << level;
    } else {
      EXPECT_EQ(code, 0);
    }
  }
}

// What the limit of fifty thousand nodes of plain trees refused, and the
// product of the line's length that a bound on the nodes made refused: three
// derivatives now.
TEST_F(DeriveTest, LongProductsAndSumsGetTheirThreeDerivatives) {
  const std::string texts[] = {
      Repeat("x", "*", 512),
      Repeat("x", "*", 28),
      Repeat("x", "*", 12),
      "x*sin(x)*cos(x)*exp(x)*ln(x)*sqrt(x)*tan(x)*arctan(x)*(x+1)*(x+2)*(x+3)*(x+4)",
      Repeat("x^3", "+", 255),
      Repeat("x*sin(x)", "+", 113),
  };
  for (const std::string& text : texts) {
    ExprTree tree = Parse(text);
    for (int level = 1; level <= 3; ++level) {
      tree = ExprOwn(ExprDerive(tree.get(), ParamX));
      ASSERT_NE(tree, nullptr) << text.substr(0, 40) << " level " << level;
    }
    EXPECT_EQ(ExprTakeDerivError(), 0);
  }
}

}  // namespace

namespace {

// The depth limit for the length of one test.
struct DepthLimitScope {
  explicit DepthLimitScope(std::size_t levels) { ExprSetDepthLimit(levels); }
  DepthLimitScope(const DepthLimitScope&) = delete;
  DepthLimitScope& operator=(const DepthLimitScope&) = delete;
  ~DepthLimitScope() { ExprSetDepthLimit(0); }
};

// Under the depth limit a derivative is the one formed without it; past it,
// the differentiator's or the simplifier's walk is refused as too complex, and
// the next derivative under a wider limit is formed as before (no level is
// left counted by the refused walk).
TEST_F(DeriveTest, ADerivativeDeeperThanTheDepthLimitIsTooComplex) {
  const struct {
    std::string text;
    std::size_t tight;  // a limit its first derivative passes
  } cases[] = {
      {Repeat("x", "*", 20), 10},
      {std::string(60, '-') + "x", 30},
      {Repeat("sin(", "", 30) + "x" + std::string(30, ')'), 20},
      {Repeat("x", "-", 30), 15},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> free = Derivatives(c.text.c_str());
    const std::int16_t freeCode = ExprTakeDerivError();
    ASSERT_FALSE(free.empty()) << c.text;
    {
      const DepthLimitScope wide(100000);
      EXPECT_EQ(Derivatives(c.text.c_str()), free) << c.text;
      EXPECT_EQ(ExprTakeDerivError(), freeCode) << c.text;
    }
    {
      const DepthLimitScope tight(c.tight);
      ExprTree tree = Parse(c.text.c_str());
      EXPECT_EQ(ExprDerive(tree.get(), ParamX), nullptr) << c.text;
      EXPECT_EQ(ExprTakeDerivError(), DerivTooComplex) << c.text;
      ExprSetDepthLimit(100000);
      EXPECT_EQ(Derivatives(c.text.c_str()), free) << c.text;
      EXPECT_EQ(ExprTakeDerivError(), freeCode) << c.text;
    }
  }
}

// The printer stops past the depth limit: the text is cut and its length
// SIZE_MAX; the simplifier gives nullptr and leaves the tree to its caller.
TEST_F(DeriveTest, ThePrinterAndTheSimplifierStopPastTheDepthLimit) {
  ExprTree tree = Parse(Repeat("x", "+", 30));
  ASSERT_NE(tree, nullptr);
  const std::string full = Print(tree.get());
  char text[4096];
  std::memset(text, 'Z', sizeof text);  // a cut text ends where its mark does, not at the buffer's end
  {
    const DepthLimitScope wide(31);
    EXPECT_EQ(ExprPrint(tree.get(), text, sizeof text), full.size());
    EXPECT_EQ(std::string(text), full);
  }
  {
    const DepthLimitScope tight(10);
    EXPECT_EQ(ExprPrint(tree.get(), text, sizeof text), SIZE_MAX);
    EXPECT_TRUE(std::string(text).ends_with("...>")) << text;
    EXPECT_LT(std::string(text).size(), full.size());
    bool changed = false;
    EXPECT_EQ(ExprSimplify(tree.get(), &changed), nullptr);
  }
  // Its sums reordered in place, as a pass does, the tree is whole: one more pass gives a result.
  ExprTree simplified = ExprOwn(ExprSimplify(tree.get(), nullptr));
  EXPECT_NE(simplified, nullptr);
}

}  // namespace

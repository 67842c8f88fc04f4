// The parser: tree shapes, the seven failure codes, numbers and letters.
#include <cmath>
#include <cstdlib>

#include "expr_test_util.h"

namespace {

using ParseTest = ExprTest;

// Runs texts through the parser and holds the result against expected tree shapes, failure codes
// and numbers. A text goes through Parse, which hands the engine a writable copy and returns an
// owning tree. A good tree is compared by its Dump, and a failed one must be null with its code
// waiting in ExprTakeParseError. That code is shared engine state and taking it clears it, so each
// expected failure is followed by a take.
struct ShapeCase {
  const char* text;
  const char* shape;
};

TEST_F(ParseTest, TextsGiveTheTreesOfThePrecedenceTables) {
  // Negation binds tighter than the power, so -x^2 is (-x)^2, and powers group from the left:
  // 2^3^2 is (2^3)^2 = 64, not 512. MIN and MAX bind tighter than a product, so x min 2*3
  // multiplies the minimum by 3.
  const ShapeCase cases[] = {
      {"x", "X"},
      {"sin(x)", "SIN(X)"},
      {"Sin(X)", "SIN(X)"},
      {"SIN(x)", "SIN(X)"},
      {"-x^2", "POW(NEG(X),2)"},
      {"2^-1", "POW(2,NEG(1))"},
      {"2^3^2", "POW(POW(2,3),2)"},
      {"x-1", "MINUS(X,1)"},
      {"1-2-3", "MINUS(MINUS(1,2),3)"},
      {"x*-1", "MULT(X,NEG(1))"},
      {"(-x)", "NEG(X)"},
      {"--x", "NEG(NEG(X))"},
      {"sin(x)-1", "MINUS(SIN(X),1)"},
      {"x - -1", "MINUS(X,NEG(1))"},
      {"1+2*3", "PLUS(1,MULT(2,3))"},
      {"(1+2)*3", "MULT(PLUS(1,2),3)"},
      {"2*3^x", "MULT(2,POW(3,X))"},
      {"8/4/2", "DIV(DIV(8,4),2)"},
      {"x%3*2", "MULT(MOD(X,3),2)"},
      {"x min 2", "MIN(X,2)"},
      {"x min 2*3", "MULT(MIN(X,2),3)"},
      {"1+x max 2", "PLUS(1,MAX(X,2))"},
      {"arc cos(x)", "ARCCOS(X)"},
      {"ARCCOS(X)", "ARCCOS(X)"},
      {"arcsin(x)+arctan(x)", "PLUS(ARCSIN(X),ARCTAN(X))"},
      {"sqrt(x)", "SQRT(X)"},
      {"sqr(x)", "SQR(X)"},
      {"abs(x)*cos(x)", "MULT(ABS(X),COS(X))"},
      {"exp(ln(log(tan(x))))", "EXP(LN(LOG(TAN(X))))"},
      {"\t x \t+ 1 ", "PLUS(X,1)"},
      {"((x))", "X"},
      {"1.5.2", "1.5"},
      {".5", "0.5"},
      {".", "0"},
      {"..", "0"},
      {"5.", "5"},
      {"007.25", "7.25"},
      {"a+z", "PLUS(A,Z)"},
  };
  for (const ShapeCase& c : cases) {
    ExprTree tree = Parse(c.text);
    EXPECT_EQ(ExprTakeParseError(), 0) << c.text;
    EXPECT_EQ(Dump(tree.get()), c.shape) << c.text;
  }
}

struct FailureCase {
  // A std::string and not a char pointer, since the nesting cases are built at run time by
  // repeating a character.
  std::string text;
  int code;
};

TEST_F(ParseTest, EachFailureGivesItsCodeAndLeavesNoTree) {
  // A function name needs no space after it, so sinx fails just as sin x does, while xy and xmin
  // are undefined tokens. Numbers have no exponent form: 2e5 fails like 2x.
  const FailureCase cases[] = {
      {"", ParseWrongSyntax},
      {"   ", ParseWrongSyntax},
      {"2(3)", ParseWrongSyntax},
      {"1+2(3)", ParseWrongSyntax},
      {"sin", ParseParamExpected},
      {"-", ParseParamExpected},
      {"2+*", ParseParamExpected},
      {"2*(", ParseParamExpected},
      {"(", ParseParamExpected},
      {"+2", ParseOneOperand},
      {"2*", ParseOneOperand},
      {"sin x", ParseOneOperand},
      {"sinx", ParseOneOperand},
      {"2 3", ParseOneOperand},
      {"2x", ParseOneOperand},
      {"sqrtx", ParseOneOperand},
      {"2e5", ParseOneOperand},
      {"2 sin 3", ParseTwoOperands},
      {"2(3", ParseTwoOperands},
      {"2)", ParseParenMismatch},
      {"()", ParseParenMismatch},
      {"((2)(3))", ParseParenMismatch},
      {"(2", ParseParenMismatch},
      {"abs(x", ParseParenMismatch},
      {std::string(97, '(') + "x", ParseParenMismatch},
      {std::string(98, '(') + "x", ParseStackOverflow},
      {std::string(200, '-') + "x", ParseStackOverflow},
      {"xy", ParseUndefinedToken},
      {"pi", ParseUndefinedToken},
      {"arcsqr(x)", ParseUndefinedToken},
      {"arc x", ParseUndefinedToken},
      {"TX", ParseUndefinedToken},
      {"x=1", ParseUndefinedToken},
      {"xmin 2", ParseUndefinedToken},
      {"x+2+", ParseOneOperand},
      {"si(x)", ParseUndefinedToken},
      {"lox", ParseUndefinedToken},
      {"1+\xe9", ParseUndefinedToken},
  };
  for (const FailureCase& c : cases) {
    // Counted before the parse, so that nodes built before the failure, such as the 2 in 2*, show
    // up below if they were not freed.
    const std::size_t live = ExprLiveNodes();
    ExprTree tree = Parse(c.text);
    EXPECT_EQ(tree, nullptr) << c.text;
    EXPECT_EQ(ExprLiveNodes(), live) << c.text;
    EXPECT_EQ(ExprTakeParseError(), c.code) << c.text;
    // A second take must give 0, or one case's code would pass for the next one's.
    EXPECT_EQ(ExprTakeParseError(), 0) << c.text;
  }
}

TEST_F(ParseTest, TheDeepestNestingThatFitsParses) {
  // 97 is the last depth that fits; the failure table has 98 parentheses overflowing.
  const std::string text = std::string(97, '(') + "x" + std::string(97, ')');
  ExprTree tree = Parse(text);
  EXPECT_EQ(Dump(tree.get()), "X");
  const std::string functions = [] {
    std::string t;
    // Each sin( weighs as two levels in these limits: 48 of them make 96 and fit, and the 49th
    // added below makes 98 and overflows.
    for (int i = 0; i < 48; ++i) t += "sin(";
    t += "x";
    return t + std::string(48, ')');
  }();
  EXPECT_NE(Parse(functions), nullptr);
  EXPECT_EQ(Parse("sin(" + functions + ")"), nullptr);
  EXPECT_EQ(ExprTakeParseError(), ParseStackOverflow);
}

TEST_F(ParseTest, TextIsUpperCasedInPlaceEvenWhenItFails) {
  std::string upper;
  Parse("Sin(x)+arc tan(y)", &upper);
  EXPECT_EQ(upper, "SIN(X)+ARC TAN(Y)");
  // The parse fails on PI, yet the R after it must be upper-cased too.
  Parse("pi*r", &upper);
  EXPECT_EQ(upper, "PI*R");
  // Clears the code that pi*r left pending.
  ExprTakeParseError();
}

TEST_F(ParseTest, LettersAreParametersByNumber) {
  for (char c = 'a'; c <= 'z'; ++c) {
    ExprTree tree = Parse(std::string(1, c));
    ASSERT_NE(tree, nullptr) << c;
    EXPECT_EQ(tree->Code, OpParameter);
    // The number counts from A = 0 to Z = 25, so x is 23.
    EXPECT_EQ(tree->Value, c - 'a');
  }
}

TEST_F(ParseTest, LongNumberRunsAreReadWhole) {
  // Longer than any fixed reading buffer: the value must still be that of the
  // whole decimal number.
  const std::string digits(300, '1');
  // 300 ones are about 1.1e299, still a finite double. The +x puts the number in the left operand
  // and shows that reading stops at its end.
  ExprTree tree = Parse(digits + "+x");
  ASSERT_NE(tree, nullptr);
  EXPECT_DOUBLE_EQ(tree->Left->Value, std::strtod(digits.c_str(), nullptr));
  // This is 1e-401, below the smallest double, so it must come out as exactly 0.
  const std::string small = "0." + std::string(400, '0') + "1";
  ExprTree tiny = Parse(small);
  ASSERT_NE(tiny, nullptr);
  EXPECT_EQ(tiny->Value, 0.0);
  ExprTree dots = Parse(std::string(1000, '.'));
  ASSERT_NE(dots, nullptr);
  EXPECT_EQ(dots->Value, 0.0);
  ExprTree huge = Parse(std::string(1000, '9'));
  ASSERT_NE(huge, nullptr);
  EXPECT_TRUE(std::isinf(huge->Value));
}

TEST_F(ParseTest, NullTextFailsAsTheEmptyText) {
  // Calls ExprParse directly because a std::string, which Parse takes, cannot be made from a null
  // pointer.
  EXPECT_EQ(ExprParse(nullptr), nullptr);
  EXPECT_EQ(ExprTakeParseError(), ParseWrongSyntax);
}

}  // namespace

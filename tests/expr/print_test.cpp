// The printer: canonical forms, numbers, negations that read back, and the
// bounded buffer.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "expr_test_util.h"
#include "printed_forms.h"

namespace {

using PrintTest = ExprTest;

struct PrintCase {
  const char* text;
  const char* printed;
};

TEST_F(PrintTest, TreesPrintInCanonicalForm) {
  for (const PrintedForm& c : PrintedForms) {
    ExprTree tree = Parse(c.text);
    ASSERT_NE(tree, nullptr) << c.text;
    EXPECT_EQ(Print(tree.get()), c.printed) << c.text;
  }
  EXPECT_EQ(Print(nullptr), "");
}

// A negation whose operand's text begins with a power, or whose operand is a
// MIN or MAX, encloses the operand: "(-X^2)" would read back as (-X)^2.
TEST_F(PrintTest, NegationsPrintSoThatTheyReadBackAsTheSameFunction) {
  const PrintCase cases[] = {
      {"-(x^2)", "(-(X^2))"},
      {"-(x^2*3)", "(-(X^2*3))"},
      {"-(x^2/3)", "(-(X^2/3))"},
      {"-(x^2%3)", "(-(X^2%3))"},
      {"-(x min 2)", "(-(X min 2))"},
      {"-(x max 2)", "(-(X max 2))"},
      {"-((x min 2)*3)", "(-(X min 2)*3)"},
      {"-(2*x^2)", "(-2*X^2)"},
  };
  for (const PrintCase& c : cases) {
    ExprTree tree = Parse(c.text);
    ASSERT_NE(tree, nullptr) << c.text;
    const std::string printed = Print(tree.get());
    EXPECT_EQ(printed, c.printed) << c.text;
    ExprTree back = Parse(printed);
    for (double x : {-3.0, -0.5, 1.5, 2.0}) {
      EXPECT_TRUE(SameOutcome(EvalAt(back.get(), x), EvalAt(tree.get(), x))) << printed << " at " << x;
    }
  }
}

TEST_F(PrintTest, BuiltNumbersPrintWithLgFormat) {
  struct NumberCase {
    double value;
    const char* printed;
  };
  const NumberCase cases[] = {
      {-1, "-1"},          {-0.25, "-0.25"},        {1e10, "1e+10"},  {0.4342944819032518, "0.434294"},
      {1.5e-7, "1.5e-07"}, {-123456789, "-1.23457e+08"}, {1.0 / 3, "0.333333"},
      // short numbers, written without the formatter, and their neighbours
      {0, "0"},              {-0.0, "-0"},            {7, "7"},           {-30, "-30"},
      {999999, "999999"},    {-999999, "-999999"},    {1e6, "1e+06"},     {-1e6, "-1e+06"},
      {123456.5, "123456"},  {999999.5, "1e+06"},     {2e15, "2e+15"},    {123.456, "123.456"},
      {0.0001234, "0.0001234"}, {-0.0001, "-0.0001"}, {0.1 + 0.2, "0.3"}, {1.0000005, "1"},
      {-2.5, "-2.5"},        {0.75, "0.75"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(Print(ExprMakeNumber(c.value).get()), c.printed);
  // -1 over sqr(X): a bare minus sign, read back as a negation of the same value.
  ExprTree quotient =
      ExprMakeBinary(OpDiv, ExprMakeNumber(-1), ExprMakeUnary(OpSqr, ExprMakeLeaf(OpParameter, ParamX)));
  EXPECT_EQ(Print(quotient.get()), "-1/sqr(X)");
  ExprTree back = Parse("-1/sqr(X)");
  EXPECT_TRUE(SameOutcome(EvalAt(back.get(), 3), EvalAt(quotient.get(), 3)));
}

// Short numbers skip the formatter: whatever the value, the text is still the
// formatter's "%g". Short decimals (digits over a power of ten), their
// neighbours one step away, and random doubles of every magnitude.
TEST_F(PrintTest, EveryNumberPrintsAsTheFormatterWritesIt) {
  std::mt19937_64 rng(2026);
  std::uniform_int_distribution<long> digits(0, 1200000);
  std::uniform_int_distribution<int> scale(0, 12);
  std::uniform_int_distribution<std::uint64_t> bits;
  auto check = [](double v) {
    char want[40];
    std::snprintf(want, sizeof want, "%g", v);
    EXPECT_EQ(Print(ExprMakeNumber(v).get()), want) << std::hexfloat << v;
  };
  for (int i = 0; i < 20000; ++i) {
    const double decimal = static_cast<double>(digits(rng)) / std::pow(10.0, scale(rng));
    for (const double v : {decimal, -decimal, std::nextafter(decimal, 0.0), std::nextafter(decimal, 1e300)}) check(v);
    double any = 0;
    const std::uint64_t b = bits(rng);
    std::memcpy(&any, &b, sizeof any);
    if (std::isfinite(any)) check(any);
  }
}

// Prints into a buffer of the given capacity inside a larger one filled with a
// sentinel, and returns what stands in the buffer; fails if a byte past the
// capacity changed.
std::string PrintInto(const ExprNode* tree, std::size_t capacity, std::size_t* length) {
  char area[64];
  std::memset(area, '#', sizeof area);
  *length = ExprPrint(tree, area, capacity);
  for (std::size_t i = capacity; i < sizeof area; ++i) {
    EXPECT_EQ(area[i], '#') << "written at " << i << " with capacity " << capacity;
  }
  return capacity == 0 ? std::string("<untouched>") : std::string(area, strnlen(area, capacity));
}

TEST_F(PrintTest, APrintNeverPassesItsCapacityAndACutTextIsMarked) {
  ExprTree tree = Parse("x^2+1");  // (X^2+1): 7 characters
  const struct {
    std::size_t capacity;
    const char* shown;
  } cases[] = {
      {64, "(X^2+1)"}, {8, "(X^2+1)"}, {7, "(X...>"}, {6, "(...>"}, {5, "...>"},
      {4, ""},         {1, ""},        {0, "<untouched>"},
  };
  for (const auto& c : cases) {
    std::size_t length = 0;
    EXPECT_EQ(PrintInto(tree.get(), c.capacity, &length), c.shown) << c.capacity;
    EXPECT_EQ(length, 7u) << c.capacity;
  }
  EXPECT_EQ(ExprPrint(tree.get(), nullptr, 0), 7u);
}

TEST_F(PrintTest, ACutTextDoesNotReadBackAsAFunction) {
  // A derivative text longer than a line: every cut of it must fail to parse.
  ExprTree tree = Parse("x^2*3.25+x^4-sin(x)*2^-1.5");
  const std::string whole = Print(tree.get());
  for (std::size_t capacity = 5; capacity <= whole.size(); ++capacity) {
    std::vector<char> buffer(capacity);
    ExprPrint(tree.get(), buffer.data(), capacity);
    ASSERT_EQ(std::strlen(buffer.data()), capacity - 1);
    EXPECT_EQ(Parse(buffer.data()), nullptr) << buffer.data();
    EXPECT_NE(ExprTakeParseError(), 0);
  }
}

}  // namespace

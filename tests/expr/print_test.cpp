// The printer: canonical forms, numbers, negations that read back, and the
// bounded buffer.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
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

// Prints into a buffer of the given capacity (at most 64) inside a larger one
// filled with a sentinel, and returns what stands in the buffer; fails if a
// byte before the buffer or past its capacity changed.
std::string PrintInto(const ExprNode* tree, std::size_t capacity, std::size_t* length) {
  constexpr std::size_t Before = 8;
  char area[Before + 64 + 8];
  std::memset(area, '#', sizeof area);
  char* const buffer = area + Before;
  *length = ExprPrint(tree, buffer, capacity);
  for (std::size_t i = 0; i < sizeof area; ++i) {
    if (i >= Before && i < Before + capacity) continue;
    EXPECT_EQ(area[i], '#') << "written at " << static_cast<long>(i) - static_cast<long>(Before)
                            << " with capacity " << capacity;
  }
  return capacity == 0 ? std::string("<untouched>") : std::string(buffer, strnlen(buffer, capacity));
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

// A shared tree whose text is longer than any count: each level the sum of
// the level below with itself, so its length doubles level by level and
// passes SIZE_MAX (on a 32-bit machine at some 30 levels, which a derivative
// of a 200-term quotient reaches). The count stops at SIZE_MAX, and the
// buffer is still written within its capacity, with or without a cut by the
// depth limit after the count has stopped.
TEST_F(PrintTest, ALengthPastAnyCountStopsAtItsLargestAndWritesWithinTheBuffer) {
  ExprTree doubled = ExprShare(OpParameter, ParamX, nullptr, nullptr);
  for (int level = 0; level < 70; ++level) {
    ExprTree same = ExprHold(doubled.get());
    doubled = ExprShare(OpPlus, 0.0, std::move(same), std::move(doubled));
  }
  ExprTree negations = ExprShare(OpParameter, ParamX, nullptr, nullptr);
  for (int level = 0; level < 200; ++level) negations = ExprShare(OpNegate, 0.0, nullptr, std::move(negations));
  ExprTree deep = ExprShare(OpMult, 0.0, ExprHold(doubled.get()), std::move(negations));
  struct DepthLimitScope {
    DepthLimitScope() { ExprSetDepthLimit(100); }
    ~DepthLimitScope() { ExprSetDepthLimit(0); }
  };
  for (const ExprNode* tree : {doubled.get(), deep.get()}) {
    const bool cut = tree == deep.get();
    std::optional<DepthLimitScope> limit;
    if (cut) limit.emplace();
    EXPECT_EQ(ExprPrint(tree, nullptr, 0), SIZE_MAX) << cut;
    for (const std::size_t capacity : {1, 5, 6, 16, 63}) {
      std::size_t length = 0;
      const std::string shown = PrintInto(tree, capacity, &length);
      EXPECT_EQ(length, SIZE_MAX) << cut << " " << capacity;
      EXPECT_EQ(shown.size(), capacity - 1) << cut << " " << capacity;
      if (capacity > 5) {
        EXPECT_EQ(shown.substr(shown.size() - 4), "...>") << cut << " " << capacity;
      }
    }
  }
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

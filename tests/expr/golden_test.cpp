// The differentiator and the simplifier held against what they gave before
// equal subtrees were shared: tests/expr/golden/*.txt were written by the
// engine that built every derivative as a plain tree, from the texts and trees
// below. Each level's printed form and a hash of its exact structure (every
// number to its last bit), the errors of folding and the pending division by
// zero must come out as they were recorded.
//
// LUMAPLOT_WRITE_GOLDEN=1 expr_tests --gtest_filter='Golden*' writes the files
// anew into the source tree instead of reading them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "expr_test_util.h"

#ifndef LUMAPLOT_GOLDEN_DIR
#error "LUMAPLOT_GOLDEN_DIR names the directory of the golden files"
#endif

namespace {

using GoldenTest = ExprTest;

bool Writing() { return std::getenv("LUMAPLOT_WRITE_GOLDEN") != nullptr; }

std::string GoldenPath(const char* name) { return std::string(LUMAPLOT_GOLDEN_DIR) + "/" + name; }

// FNV-1a over the exact structure.
std::string StructureHash(const ExprNode* tree) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : Dump(tree)) h = (h ^ c) * 0x100000001b3ull;
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// A tree as one field: its printed form and its structure's hash.
std::string Field(const ExprNode* tree) { return Print(tree) + " #" + StructureHash(tree); }

// What a step did to the engine's pending state, and how it ended.
template <class Step>
std::string Recorded(Step step) {
  std::string result;
  InstallThrowingHandlers();
  try {
    result = step();
  } catch (const MathLibFailure& e) {
    result = "math error " + std::to_string(e.type) + " in " + e.name;
  } catch (const FpuFailure& e) {
    result = "fault " + std::to_string(e.code);
  }
  if (ExprTakeEvalError() == EvalDivByZero) result += " ; div by zero";
  return result;
}

// Texts with a rule for every construct, rich in what the rewrites and folds
// look for, with other letters as constants, a few outside a function's domain
// and a few dividing by zero.
std::string RandomText(std::mt19937& rng, int depth) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  if (depth == 0 || pick(10) < 3) {
    static const char* leaves[] = {"x", "x", "x", "a", "0", "1", "2", "3", "0.5", "1.5", "t"};
    return leaves[pick(11)];
  }
  static const char* functions[] = {"sin", "cos", "exp", "ln", "log", "sqrt", "sqr", "tan", "arctan", "arcsin", "arccos"};
  static const char* exponents[] = {"0", "1", "2", "3", "0.5", "1.5", "-1"};
  static const char* operators[] = {"+", "-", "*", "/", "+", "*"};
  switch (pick(5)) {
    case 0: {
      const char* f = functions[pick(11)];
      return std::string(f) + "(" + RandomText(rng, depth - 1) + ")";
    }
    case 1: {
      std::string base = RandomText(rng, depth - 1);
      return "(" + base + ")^" + exponents[pick(6)];
    }
    case 2: return "(-" + RandomText(rng, depth - 1) + ")";
    default: {
      std::string left = RandomText(rng, depth - 1);
      const char* op = operators[pick(6)];
      std::string right = pick(5) == 0 ? left : RandomText(rng, depth - 1);
      return "(" + left + op + right + ")";
    }
  }
}

std::string Repeat(const std::string& piece, const std::string& glue, int count) {
  std::string text = piece;
  for (int i = 1; i < count; ++i) text += glue + piece;
  return text;
}

std::vector<std::string> DerivedTexts() {
  std::vector<std::string> texts = {
      Repeat("x", "*", 12),
      Repeat("x", "*", 20),
      "x*sin(x)*cos(x)*exp(x)*ln(x)*sqrt(x)*tan(x)*arctan(x)*(x+1)*(x+2)*(x+3)*(x+4)",
      Repeat("x^3", "+", 40),
      Repeat("sin(x)", "+", 60),
      "sqrt(sqrt(sqrt(sqrt(sqrt(sqrt(x+1))))))",
      "arctan(x)/sqrt(x+1)",
      "tan(x)",
      "(x^3-2*x)/(x^2+1)",
      "exp(-(x^2))*sin(3*x)",
      "ln(x^2+1)*cos(x)^2",
  };
  std::mt19937 rng(20261225);
  for (int i = 0; i < 600; ++i) texts.push_back(RandomText(rng, 1 + i % 5));
  return texts;
}

// One line per text: the text, then each level's field, or the error that
// ended it, tab-separated.
std::string DeriveLine(const std::string& text) {
  std::string line = text;
  ExprTree tree = Parse(text);
  for (int level = 1; level <= 3 && tree; ++level) {
    line += '\t';
    line += Recorded([&] {
      tree = ExprOwn(ExprDerive(tree.get(), ParamX));
      const std::int16_t code = ExprTakeDerivError();
      return code != 0 ? "code " + std::to_string(code) : Field(tree.get());
    });
    if (line.find("math error") != std::string::npos || line.find("fault") != std::string::npos) tree.reset();
  }
  return line;
}

// One line per tree: its start, then per pass the result, the flag and the
// input as the pass left it (reordered in place), each by its structure's hash,
// up to a pass that changed nothing. Each pass is given a plain tree, the
// caller's own, which it reorders.
std::string PassLine(ExprTree tree) {
  std::string line = StructureHash(tree.get());
  for (int pass = 0; pass < 12 && tree; ++pass) {
    tree = PlainCopy(tree.get());
    bool failed = false, still = false;
    line += '\t';
    line += Recorded([&] {
      failed = true;
      const std::string before = Dump(tree.get());
      bool changed = false;
      ExprTree once = ExprOwn(ExprSimplify(tree.get(), &changed));
      failed = false;
      std::string field = StructureHash(once.get());
      field += changed ? " up from " : " down from ";
      field += StructureHash(tree.get());
      still = !changed && Dump(once.get()) == before;
      tree = std::move(once);
      return field;
    });
    if (failed || still) break;  // every further pass would give the same
  }
  return line;
}

std::vector<std::string> PassLines() {
  std::vector<std::string> lines;
  std::mt19937 rng(424242);
  ExprSetParam(0.75, ParamX);
  for (int round = 0; round < 600; ++round) lines.push_back(PassLine(RandomSimplifiable(rng, 6)));
  ExprSetParam(0, ParamX);
  return lines;
}

void Compare(const char* name, const std::vector<std::string>& lines) {
  const std::string path = GoldenPath(name);
  if (Writing()) {
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << "\n";
    ASSERT_TRUE(out.good()) << path;
    return;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << "cannot read " << path;
  std::vector<std::string> expected;
  for (std::string line; std::getline(in, line);) expected.push_back(line);
  ASSERT_EQ(expected.size(), lines.size()) << path;
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << path << " line " << i + 1;
}

TEST_F(GoldenTest, DerivativesAreThoseRecorded) {
  ExprSetParam(0.7, 0);
  ExprSetParam(1.3, ParamT);
  std::vector<std::string> lines;
  for (const std::string& text : DerivedTexts()) lines.push_back(DeriveLine(text));
  Compare("derivatives.txt", lines);
}

// The passes fold constants with the C library's functions, and the record
// holds glibc's correctly rounded values; another library need not give them
// to the last bit (Windows' exp(4) is 54.598150033144243, one ulp above).
TEST_F(GoldenTest, SimplifierPassesAreThoseRecorded) {
  volatile double four = 4;  // computed at run time, by the library
  if (!Writing() && std::exp(four) != 0x1.b4c902e273a58p+5)
    GTEST_SKIP() << "this C library's exp is not the one the record was made with";
  Compare("passes.txt", PassLines());
}

}  // namespace

// Writes the evaluation bench's reference: C++ for each text of eval_texts.h
// and each of its derivatives as the program forms them, written as a person
// would write it by hand: each distinct subtree computed once into a local,
// x^2 as a product, square roots for the halves. The bench compiles the output
// and inlines each function into its sample loop.
//
//   lumaplot_native_gen > natives.inc
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "eval_texts.h"
#include "expr/expr.h"

namespace {

// Turns one expression tree into the body of a C++ function, which main prints with its signature
// and lists in a table for the bench. Name walks the tree operands first, appends one local per
// distinct operation to body and returns the text that stands for the node. The two maps and the
// counter belong to one tree, so main makes a new Writer for each level.
struct Writer {
  std::string body;
  // Holds each node already written, so a subtree shared by several parents is walked once rather
  // than once per path to it.
  std::map<const ExprNode*, std::string> named;                              // by node
  // Merges equal subtrees at different addresses. Operands enter the key by their names, which are
  // already merged, so comparing one level is enough.
  std::map<std::tuple<int, double, std::string, std::string>, std::string> equal;  // by what it computes
  int next = 0;

  static std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    std::string s = text;
    // A bare 2 becomes 2.0, since two integer literals would divide as integers; 1e+20 is already
    // a double.
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    // The parentheses keep a negation of -2 from reading as --2.0, a decrement.
    return v < 0 ? "(" + s + ")" : s;
  }

  // x^e as a person would write it for the exponents that have a plain form.
  static std::string Power(const std::string& a, double e) {
    const std::string sq = "std::sqrt(" + a + ")";
    std::string p;
    // The form is chosen by magnitude and a negative exponent takes its reciprocal: -1.5 gives 1.0
    // / (a * std::sqrt(a)).
    const double m = std::fabs(e);
    if (m == 1) p = a;
    else if (m == 2) p = a + " * " + a;
    else if (m == 3) p = a + " * " + a + " * " + a;
    else if (m == 0.5) p = sq;
    else if (m == 1.5) p = a + " * " + sq;
    else if (m == 2.5) p = a + " * " + a + " * " + sq;
    else return "std::pow(" + a + ", " + Number(e) + ")";
    return e < 0 ? "1.0 / (" + p + ")" : p;
  }

  std::string Name(const ExprNode* t) {
    if (t == nullptr) return "0.0";
    if (t->Code == OpNumber) return Number(t->Value);
    if (t->Code == OpParameter) return t->Value == ParamX ? "x" : "0.0";
    if (auto it = named.find(t); it != named.end()) return it->second;
    const std::string b = Name(t->Right);
    // Unary operations keep their operand in Right, so Left is left unread.
    const std::string a = ExprIsFunction(t->Code) || t->Code == OpNegate ? "" : Name(t->Left);
    const auto key = std::make_tuple(static_cast<int>(t->Code), t->Value, a, b);
    if (auto it = equal.find(key); it != equal.end()) return named[t] = it->second;
    std::string e;
    switch (t->Code) {
      case OpAbs: e = "std::fabs(" + b + ")"; break;
      case OpArcCos: e = "std::acos(" + b + ")"; break;
      case OpArcSin: e = "std::asin(" + b + ")"; break;
      case OpArcTan: e = "std::atan(" + b + ")"; break;
      case OpCos: e = "std::cos(" + b + ")"; break;
      case OpExp: e = "std::exp(" + b + ")"; break;
      case OpLn: e = "std::log(" + b + ")"; break;
      case OpLog: e = "std::log10(" + b + ")"; break;
      case OpSin: e = "std::sin(" + b + ")"; break;
      case OpSqr: e = b + " * " + b; break;
      case OpSqrt: e = "std::sqrt(" + b + ")"; break;
      case OpTan: e = "std::tan(" + b + ")"; break;
      case OpNegate: e = "-" + b; break;
      case OpPlus: e = a + " + " + b; break;
      case OpMinus: e = a + " - " + b; break;
      case OpMult: e = a + " * " + b; break;
      case OpDiv: e = a + " / " + b; break;
      case OpMod: e = "std::fmod(" + a + ", " + b + ")"; break;
      case OpMin: e = "std::min(" + a + ", " + b + ")"; break;
      case OpMax: e = "std::max(" + a + ", " + b + ")"; break;
      case OpPower:
        e = t->Right != nullptr && t->Right->Code == OpNumber ? Power(a, t->Right->Value)
                                                               : "std::pow(" + a + ", " + b + ")";
        break;
      default: e = "0.0"; break;
    }
    // Numbered only after the operands are written, so every local is defined before its use:
    // sin(x)*cos(x) gives t0 = std::cos(x), t1 = std::sin(x), t2 = t1 * t0.
    const std::string name = "t" + std::to_string(next++);
    body += "  const double " + name + " = " + e + ";\n";
    equal.emplace(key, name);
    return named[t] = name;
  }
};

}  // namespace

int main() {
  std::printf("// Written by lumaplot_native_gen (bench/native_gen.cpp) from bench/eval_texts.h.\n");
  // Rows are gathered here and printed last, because they name functions that must be declared
  // first.
  std::string table;
  const std::vector<BenchText> texts = EvalTexts();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // ExprParse takes a writable, null-terminated buffer, hence the copy.
    std::vector<char> text(texts[i].text.begin(), texts[i].text.end());
    text.push_back('\0');
    ExprTree tree = ExprOwn(ExprParse(text.data()));
    if (ExprTakeParseError() != 0 || tree == nullptr) {
      std::fprintf(stderr, "lumaplot_native_gen: %s does not parse\n", texts[i].text.c_str());
      return 1;
    }
    for (int level = 0; level < EvalLevels && tree != nullptr; ++level) {
      Writer w;
      const std::string result = w.Name(tree.get());
      std::printf("inline double Native%zu_%d([[maybe_unused]] double x) {\n%s  return %s;\n}\n", i, level,
                  w.body.c_str(), result.c_str());
      table += "    {" + std::to_string(i) + ", " + std::to_string(level) + ", NativeSweep<Native" + std::to_string(i) +
               "_" + std::to_string(level) + ">},\n";
      // The new tree is derived from the current one before replacing it; a null result ends this
      // text's levels early.
      tree = ExprOwn(ExprDerive(tree.get(), ParamX));
      ExprTakeDerivError();
    }
  }
  std::printf("const NativeCode nativeCodes[] = {\n%s};\n", table.c_str());
  return 0;
}

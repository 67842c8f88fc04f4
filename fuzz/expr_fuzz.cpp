// Random texts through the whole engine: parse, print (into a roomy and a tight
// buffer), evaluate at a few points by the walk and by the compiled program
// (one sample at a time and many in a pass),
// simplify and differentiate three times, with throwing math handlers as the
// program installs them. Besides the sanitizers' checks it traps on results
// outside the engine's contract.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "expr/expr.h"
#include "expr/expr_compile.h"
#include "machine/fpu/fpmath.h"

namespace {

struct FuzzMathError {};
int FuzzMathHook(FpException*) { throw FuzzMathError{}; }
void FuzzFaultHandler(int) { throw FuzzMathError{}; }

void FuzzArm() {
  FpSetMathErrHook(FuzzMathHook);
  FpSetFaultHandler(FuzzFaultHandler);
}

void FuzzCheck(bool ok) {
  if (!ok) __builtin_trap();
}

// The text the line editor can hold, and a little more.
constexpr std::size_t FuzzMaxText = 1100;

void FuzzPrint(const ExprNode* tree) {
  std::vector<char> whole(256);
  std::size_t length = ExprPrint(tree, whole.data(), whole.size());
  if (length >= whole.size()) {
    whole.assign(length + 1, '\0');
    FuzzCheck(ExprPrint(tree, whole.data(), whole.size()) == length);
  }
  FuzzCheck(std::strlen(whole.data()) == length);
  // A tight buffer on the heap, so that the address sanitizer sees every byte past it.
  for (std::size_t capacity : {std::size_t{1}, std::size_t{7}}) {
    std::unique_ptr<char[]> tight(new char[capacity]);
    FuzzCheck(ExprPrint(tree, tight.get(), capacity) == length);
    FuzzCheck(std::memchr(tight.get(), '\0', capacity) != nullptr);
  }
}

// The value at the current parameters, or that a math error ended it, and
// whether a division by zero was met.
struct FuzzOutcome {
  bool failed = false;
  double value = 0;
  std::int16_t divByZero = 0;
};

template <class Evaluate>
FuzzOutcome FuzzOutcomeOf(Evaluate evaluate) {
  FuzzOutcome o;
  ExprTakeEvalError();
  FuzzArm();
  try {
    o.value = evaluate();
  } catch (const FuzzMathError&) {
    o.failed = true;
  }
  o.divByZero = ExprTakeEvalError();
  return o;
}

// The same bits, a NaN's apart.
bool FuzzSameValue(double a, double b) {
  if (a != a) return b != b;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The compiled program gives the walk's outcome.
void FuzzEval(const ExprNode* tree) {
  ExprProgram program;
  ExprCompile(&program, &tree, 1);
  for (double x : {0.0, 1.5, -2.25, 1e6}) {
    for (int n = 0; n < 26; ++n) ExprSetParam(x + n, n);
    const FuzzOutcome walk = FuzzOutcomeOf([tree] { return ExprEval(tree); });
    const FuzzOutcome run = FuzzOutcomeOf([&program] { return ExprRun(program, nullptr); });
    FuzzCheck(walk.failed == run.failed && walk.divByZero == run.divByZero);
    if (walk.failed) continue;
    FuzzCheck(FuzzSameValue(walk.value, run.value));
  }
  // Many samples in one pass: a lane done gives the walk's bits where the walk reports nothing.
  const double xs[] = {0.0, 1.5, -2.25, 1e6, -0.0, 1e300, 65536.5};
  const int count = static_cast<int>(sizeof xs / sizeof xs[0]);
  for (int k = 0; k < count;) {
    const int n = ExprRunLanes(program, ParamX, xs + k, count - k);
    for (int lane = 0; lane < n; ++lane) {
      const double value = ExprResultAt(program, 0, lane);
      ExprSetParam(xs[k + lane], ParamX);
      const FuzzOutcome walk = FuzzOutcomeOf([tree] { return ExprEval(tree); });
      FuzzCheck(!walk.failed && walk.divByZero == 0 && FuzzSameValue(walk.value, value));
    }
    k += n + (k + n < count ? 1 : 0);
  }
}

void FuzzSimplify(ExprNode* tree) {
  FuzzArm();
  try {
    bool changed = false;
    ExprTree once(ExprSimplify(tree, &changed));
    FuzzCheck(once != nullptr);
  } catch (const FuzzMathError&) {
  }
  ExprTakeEvalError();
}

void FuzzDerive(const ExprNode* tree, int n) {
  FuzzArm();
  ExprTakeDerivError();
  try {
    ExprTree levels[3];
    const ExprNode* below = tree;
    for (ExprTree& level : levels) {
      level.reset(ExprDerive(below, n));
      const std::int16_t code = ExprTakeDerivError();
      FuzzCheck(code >= 0 && code <= DerivTooComplex);
      FuzzCheck((code == 0) == (level != nullptr));
      if (!level) break;
      FuzzPrint(level.get());
      below = level.get();
    }
  } catch (const FuzzMathError&) {
  }
  ExprTakeDerivError();
  ExprTakeEvalError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the letter to differentiate by, the rest is the text.
  const int letter = data[0] % 26;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.substr(0, std::min(text.find('\0'), FuzzMaxText));

  ExprTakeParseError();
  ExprTree tree(ExprParse(text.data()));
  const std::int16_t parseError = ExprTakeParseError();
  if (!tree) {
    FuzzCheck(parseError >= ParseWrongSyntax && parseError <= ParseUndefinedToken);
    return 0;
  }
  FuzzCheck(parseError == 0);

  FuzzPrint(tree.get());
  FuzzEval(tree.get());
  FuzzDerive(tree.get(), letter);
  FuzzSimplify(tree.get());
  return 0;
}

// The compiled evaluator (see expr_compile.h): a tree is compiled in the order
// ExprEval walks it into steps over slots. Each distinct subtree gets one slot
// and one step, made where the walk first meets it; numbers sit in slots of
// their own from the start, and steps read parameters from ParamValues. A
// shared node (a derivative's) is compiled once and its slot taken wherever
// it stands again.
#include "expr/expr_compile.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "expr/expr_ops.h"
#include "expr/expr_owned.h"
#include "machine/fpu/fpmath.h"

namespace {

// A double's bits and back (std::bit_cast is missing from the web build's library).
std::uint64_t Bits(double v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
double FromBits(std::uint64_t b) {
  double v = 0;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

enum StepOp : std::uint8_t {
  StepAbs,
  StepArcCos,
  StepArcSin,
  StepArcTan,
  StepCos,
  StepExp,
  StepLn,
  StepLog,
  StepSin,
  StepSqr,
  StepSqrt,
  StepTan,
  StepNegate,
  StepPlus,
  StepMinus,
  StepMult,
  StepDiv,
  StepToInt16,  // Dst := ExprToInt16(A), the divisor of a remainder
  StepMod,      // Dst := A % B, B the slot of a StepToInt16
  StepPower,
  StepExactPower,  // A ^ (n / 2), n = ExactHalves[0]; the next codes the others in turn
  StepExactPowerLast = StepExactPower + 10,
  StepMin,
  StepMax,
  StepNumber,  // not a step: the key of a number's slot
};

// While compiling, operands are numbers: a slot, or ParamValues entry n as
// ParamOperand + n; they become addresses when the slots stand still.
constexpr std::uint32_t ParamOperand = 0x80000000u;

struct Operation {
  StepOp op;
  std::uint32_t dst, a, b;
};

// Twice the exponents whose powers are computed exactly where that gives pow's bits.
constexpr int ExactHalves[] = {-6, -5, -4, -3, -2, -1, 1, 3, 4, 5, 6};
constexpr int ExactCount = 11;
static_assert(StepExactPower + ExactCount - 1 == StepExactPowerLast);

// The place of exponent y among them, or -1.
int ExactIndex(double y) {
  if (!FpPowIsBounded) return -1;  // the proof needs pow's bound: every power goes to pow, as the walk's
  for (int i = 0; i < ExactCount; ++i)
    if (y == ExactHalves[i] * 0.5) return i;
  return -1;
}

StepOp FunctionStep(std::int16_t code) {
  static constexpr StepOp steps[] = {StepAbs, StepArcCos, StepArcSin, StepArcTan, StepCos, StepExp,
                                     StepLn,  StepLog,    StepSin,    StepSqr,    StepSqrt, StepTan};
  return steps[code - OpAbs];
}

// What makes a slot: a step and the slots it reads, or a number's bits.
struct SlotKey {
  std::uint8_t op;
  std::uint32_t a, b;
  std::uint64_t bits;
  bool operator==(const SlotKey&) const = default;
};

struct SlotKeyHash {
  std::size_t operator()(const SlotKey& k) const {
    std::uint64_t h = k.bits * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<std::uint64_t>(k.a) << 32 | k.b) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= k.op + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};

struct Compiler {
  ExprProgram* program;
  std::unordered_map<SlotKey, std::uint32_t, SlotKeyHash> slots;
  std::unordered_map<const ExprNode*, std::uint32_t> sharedSlots;  // of the shared nodes compiled
  std::vector<Operation> operations;

  std::uint32_t NewSlot(double initial) {
    program->Slots.push_back(initial);
    return static_cast<std::uint32_t>(program->Slots.size() - 1);
  }

  std::uint32_t Number(double value) {
    const SlotKey key{StepNumber, 0, 0, Bits(value)};
    auto [it, fresh] = slots.try_emplace(key, 0);
    if (fresh) it->second = NewSlot(value);
    return it->second;
  }

  // The slot of op over a and b: the one made before, or a new step now.
  std::uint32_t Step(StepOp op, std::uint32_t a, std::uint32_t b) {
    auto [it, fresh] = slots.try_emplace(SlotKey{op, a, b, 0}, 0);
    if (fresh) {
      it->second = NewSlot(0.0);
      operations.push_back(Operation{op, it->second, a, b});
    }
    return it->second;
  }

  // The slot that holds the tree's value, its steps made in the walk's order.
  std::uint32_t Tree(const ExprNode* t) {
    if (!ExprIsShared(t)) return Node(t);
    if (auto it = sharedSlots.find(t); it != sharedSlots.end()) return it->second;
    const std::uint32_t slot = Node(t);
    sharedSlots.emplace(t, slot);
    return slot;
  }

  std::uint32_t Node(const ExprNode* t) {
    if (t == nullptr) return Number(0.0);
    const std::int16_t code = t->Code;
    if (ExprIsFunction(code)) {
      const std::uint32_t v = Tree(t->Right);
      return Step(FunctionStep(code), v, v);
    }
    switch (code) {
      case OpNegate: {
        const std::uint32_t v = Tree(t->Right);
        return Step(StepNegate, v, v);
      }
      case OpNumber: return Number(t->Value);
      case OpParameter: {
        const double n = t->Value;
        if (!(n >= 0 && n <= 25)) return Number(0.0);
        return ParamOperand + static_cast<std::uint32_t>(n);
      }
      case OpDiv: {
        const std::uint32_t b = Tree(t->Right);
        return Step(StepDiv, Tree(t->Left), b);
      }
      case OpMod: {
        const std::uint32_t b = Tree(t->Right);
        const std::uint32_t q = Step(StepToInt16, b, b);
        return Step(StepMod, Tree(t->Left), q);
      }
      case OpPower: {
        const ExprNode* exponent = t->Right;
        const std::uint32_t b = Tree(exponent);
        const std::uint32_t a = Tree(t->Left);
        if (exponent != nullptr && exponent->Code == OpNumber) {
          const int i = ExactIndex(exponent->Value);
          if (i >= 0) return Step(static_cast<StepOp>(StepExactPower + i), a, a);
        }
        return Step(StepPower, a, b);
      }
      case OpPlus:
      case OpMinus:
      case OpMult:
      case OpMin:
      case OpMax: {
        const std::uint32_t a = Tree(t->Left);
        const std::uint32_t b = Tree(t->Right);
        const StepOp op = code == OpPlus    ? StepPlus
                          : code == OpMinus ? StepMinus
                          : code == OpMult  ? StepMult
                          : code == OpMin   ? StepMin
                                            : StepMax;
        return Step(op, a, b);
      }
      default: return Number(0.0);  // the walk gives 0 without looking further
    }
  }
};

// ---- exact powers
//
// x^y for y = -3, -2.5, -2, -1.5, -1, -0.5, 0.5, 1.5, 2, 2.5 and 3 is computed
// as a candidate r together with the distance d of the true power from r.
// x^|y| is first carried in two doubles h + l: the whole part of |y| from the
// exact errors of products (a fused multiply-add, or Dekker's splitting), a
// half from the square root s, rounded as IEEE requires, and its residual
// x - s^2 (exact: it is a double), as s + (x - s^2) / 2s to within 2^-104 s.
// For y < 0, r0 = 1/h rounded, and 1/(h + l) = r0 (1 + rho - l r0) to within
// 2^-101, where rho = 1 - h r0 is exact. r is the rounding of h + l (or of r0
// and its correction) and d what that rounding left, exactly; all that is
// neglected stays below 2^-99 |r|, counted in the test as 2^-96. This holds
// while nothing overflows or leaves the normal range (|x| in 2^-250..2^250,
// and x > 0 for the halves: pow reports the others, or treats -0 apart).
//
// When |d| <= 0.45 of the spacing of the doubles at r, every other double lies
// at least 0.55 of it away from the true power, so a pow whose error stays
// below 0.55 ulp must return r. The C library's pow is within 0.54 ulp: the
// bound documented in the source of the pow that glibc (2.28 on) and musl
// (1.1.22 on, so emscripten's too) share. The same comment gives the bound as
// ulperr_exp + 1024 ln2 relerr_log 2^53, where 1024 ln2 stands for the largest
// |y ln x|, the exp's error ulperr_exp is at most 0.511 ulp and the log's
// relative error relerr_log at most 1.5 * 2^-68 (without fma, the larger of
// each). For |x| in 2^-7..2^7 and |y| <= 3, |y ln x| < 14.6, so pow is within
// 0.511 + 14.6 * 1.5 * 2^-15 < 0.512 ulp; there |d| <= 0.47 of the spacing
// suffices, leaving 0.018 ulp to spare. Against exact cubes pow disagreed with
// r only where the true cube lay within 0.008 ulp of a midpoint. Anything else
// goes to pow.
//
// The exact error terms need every product and sum rounded on its own: this
// file is built with -ffp-contract=off (CMakeLists.txt), so that no compiler
// fuses a product into a sum that Dekker's splitting or an exact residual
// reads.

constexpr double Splitter = 134217729.0;  // 2^27 + 1

void Split(double a, double& hi, double& lo) {
  const double c = Splitter * a;
  hi = c - (c - a);
  lo = a - hi;
}

// a * b - p exactly, p the rounded product: by a fused multiply-add, or by
// Dekker's splitting where the processor has none (the two agree).
template <bool Fused>
[[gnu::always_inline]] inline double ProductError(double a, double b, double p) {
  if constexpr (Fused) {
    return std::fma(a, b, -p);
  } else {
    double ah = 0, al = 0, bh = 0, bl = 0;
    Split(a, ah, al);
    Split(b, bh, bl);
    return ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  }
}

// The spacing of the doubles around a normal number r, which is then also the
// ulp of the true power (within half of it from r); 0 where r is a power of
// two, where the spacing changes and pow's error would be counted in the
// larger one: those go to pow.
[[gnu::always_inline]] inline double PowSpacing(double r) {
  const std::uint64_t bits = Bits(r);
  if ((bits & 0x000FFFFFFFFFFFFFull) == 0) return 0;
  return FromBits(bits & 0x7FF0000000000000ull) * 0x1p-52;
}

// The part of that spacing |d| may reach at x (see above): 0.47 for |x| in
// 2^-7..2^7, else 0.45.
[[gnu::always_inline]] inline double PowMarginPart(double x) {
  const std::uint64_t exponent = Bits(x) >> 52 & 0x7FF;
  return exponent - (1023 - 7) < 14 ? 0.47 : 0.45;
}

// Whether x^(Halves / 2) is proven to round to r (Halves one of ExactHalves).
template <bool Fused, int Halves>
[[gnu::always_inline]] inline bool PowCertain(double x, double& r) {
  constexpr int k = Halves < 0 ? -Halves : Halves;
  constexpr bool half = k % 2 != 0;
  const double m = half ? x : std::fabs(x);
  if (!(m >= 0x1p-250 && m <= 0x1p250)) return false;
  constexpr int whole = k / 2;
  double h = x, l = 0.0;  // x^whole = h + l, to within 2^-103
  if constexpr (whole >= 2) {
    h = x * x;
    l = ProductError<Fused>(x, x, h);
  }
  if constexpr (whole == 3) {
    const double e = l;  // x^2 = p + e
    const double p = h;
    h = p * x;
    l = ProductError<Fused>(p, x, h) + e * x;
  }
  if constexpr (half) {
    const double s = std::sqrt(x);
    const double halfInverse = 0.5 / s;  // within 2^-53 of 1/2s, computed beside the residual
    const double ss = s * s;
    const double residual = (x - ss) - ProductError<Fused>(s, s, ss);  // x - s^2, exact: ss is near x
    const double sl = residual * halfInverse;                          // sqrt(x) = s + sl, to within 2^-104
    if constexpr (whole == 0) {
      h = s;
      l = sl;
    } else {
      const double wh = h, wl = l;  // (wh + wl)(s + sl), wl sl left out (below 2^-105)
      h = wh * s;
      l = ProductError<Fused>(wh, s, h) + (wh * sl + wl * s);
    }
  }
  if constexpr (Halves == 4) {
    r = h;  // h + l is x^2 exactly, and h its rounding
    return std::fabs(l) < PowSpacing(h) * PowMarginPart(x);
  }
  double base = h, correction = l;
  if constexpr (Halves < 0) {
    base = 1.0 / h;
    const double hr = h * base;
    const double rho = (1.0 - hr) - ProductError<Fused>(h, base, hr);  // 1 - hr exact: hr is near 1
    correction = base * (rho - l * base);
  }
  r = base + correction;
  const double d = correction - (r - base);  // base + correction - r exactly: |correction| is far below |base|
  return std::fabs(d) + std::fabs(r) * 0x1p-96 <= PowSpacing(r) * PowMarginPart(x);
}

template <bool Fused, int Halves>
[[gnu::always_inline]] inline double PowExact(double x) {
  double r = 0;
  if (PowCertain<Fused, Halves>(x, r)) [[likely]]
    return r;
  return FpPow(x, Halves * 0.5);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LUMAPLOT_FUSED_TARGET [[gnu::target("fma")]]
constexpr bool FusedBuild = true;
bool HasFma() {
  __builtin_cpu_init();  // this may run among the static constructors
  return __builtin_cpu_supports("fma");
}
#else
#define LUMAPLOT_FUSED_TARGET
constexpr bool FusedBuild = false;
bool HasFma() { return false; }
#endif

// PowCertain for ExactHalves[i].
template <bool Fused, std::size_t... I>
[[gnu::always_inline]] inline bool PowCertainAt(int i, double x, double& r, std::index_sequence<I...>) {
  bool certain = false;
  static_cast<void>(((i == static_cast<int>(I) && (certain = PowCertain<Fused, ExactHalves[I]>(x, r), true)) || ...));
  return certain;
}
bool SplitCertainAt(int i, double x, double& r) {
  return PowCertainAt<false>(i, x, r, std::make_index_sequence<ExactCount>());
}
LUMAPLOT_FUSED_TARGET bool FusedCertainAt(int i, double x, double& r) {
  return PowCertainAt<FusedBuild>(i, x, r, std::make_index_sequence<ExactCount>());
}

// ---- running
//
// Where an operation's arguments are in the range where the runtime's
// function is plainly the C library's, or the result shows that none of its
// checks can fire, the step computes it here; otherwise it calls the runtime,
// which computes the same value again and reports.

template <bool Fused>
[[gnu::always_inline]] inline double RunSteps(const ExprProgram& program, double* results) {
  const ExprStep* step = program.Steps.data();
  const ExprStep* const end = step + program.Steps.size();
  for (; step != end; ++step) {
    const double a = *step->A;
    double& out = *step->Dst;
    switch (step->Op) {
      case StepAbs: out = ExprAbs(a); break;
      case StepArcCos: out = std::fabs(a) <= 1 ? std::acos(a) : FpAcos(a); break;
      case StepArcSin: out = std::fabs(a) <= 1 ? std::asin(a) : FpAsin(a); break;
      case StepArcTan: out = std::atan(a); break;
      case StepCos: out = std::fabs(a) < 0x1p63 ? std::cos(a) : FpCos(a); break;
      case StepExp: {
        const double r = std::exp(a);
        out = std::isinf(r) ? FpExp(a) : r;
        break;
      }
      case StepLn: out = a > 0 ? std::log(a) : FpLog(a); break;
      case StepLog: out = a > 0 ? std::log10(a) : FpLog10(a); break;
      case StepSin: out = std::fabs(a) < 0x1p63 ? std::sin(a) : FpSin(a); break;
      case StepSqr: out = FpSqr(a); break;
      case StepSqrt: out = a >= 0 ? std::sqrt(a) : FpSqrt(a); break;
      case StepTan: out = std::fabs(a) < 0x1p63 ? std::tan(a) : FpTan(a); break;
      case StepNegate: out = -a; break;
      case StepPlus: {
        const double b = *step->B;
        const double r = a + b;
        out = std::isfinite(r) ? r : FpAdd(a, b);
        break;
      }
      case StepMinus: {
        const double b = *step->B;
        const double r = a - b;
        out = std::isfinite(r) ? r : FpSub(a, b);
        break;
      }
      case StepMult: {
        const double b = *step->B;
        const double r = a * b;
        out = std::isfinite(r) ? r : FpMul(a, b);
        break;
      }
      case StepDiv: {
        const double b = *step->B;
        const double r = a / b;
        out = std::isfinite(r) && b != 0 ? r : ExprDivide(a, b);
        break;
      }
      case StepToInt16: out = ExprToInt16(a); break;
      case StepMod: out = ExprRemainder(a, static_cast<int>(*step->B)); break;
      case StepPower: out = FpPow(a, *step->B); break;
      case StepExactPower: out = PowExact<Fused, ExactHalves[0]>(a); break;
      case StepExactPower + 1: out = PowExact<Fused, ExactHalves[1]>(a); break;
      case StepExactPower + 2: out = PowExact<Fused, ExactHalves[2]>(a); break;
      case StepExactPower + 3: out = PowExact<Fused, ExactHalves[3]>(a); break;
      case StepExactPower + 4: out = PowExact<Fused, ExactHalves[4]>(a); break;
      case StepExactPower + 5: out = PowExact<Fused, ExactHalves[5]>(a); break;
      case StepExactPower + 6: out = PowExact<Fused, ExactHalves[6]>(a); break;
      case StepExactPower + 7: out = PowExact<Fused, ExactHalves[7]>(a); break;
      case StepExactPower + 8: out = PowExact<Fused, ExactHalves[8]>(a); break;
      case StepExactPower + 9: out = PowExact<Fused, ExactHalves[9]>(a); break;
      case StepExactPowerLast: out = PowExact<Fused, ExactHalves[10]>(a); break;
      case StepMin: out = ExprMin(a, *step->B); break;
      case StepMax: out = ExprMax(a, *step->B); break;
      default: break;
    }
  }
  const std::size_t n = program.Results.size();
  if (results != nullptr)
    for (std::size_t i = 0; i < n; ++i) results[i] = *program.Results[i];
  return n > 0 ? *program.Results[0] : 0.0;
}

double RunSplit(const ExprProgram& program, double* results) { return RunSteps<false>(program, results); }
LUMAPLOT_FUSED_TARGET double RunFused(const ExprProgram& program, double* results) {
  return RunSteps<FusedBuild>(program, results);
}

using RunFunction = double (*)(const ExprProgram&, double*);

const bool fmaHere = HasFma();
bool useFused = fmaHere;
RunFunction runSteps = fmaHere ? RunFused : RunSplit;

}  // namespace

bool ExprPowIsExact(double x, double y, double* r) {
  const int i = ExactIndex(y);
  double value = 0;
  const bool certain = i >= 0 && (useFused ? FusedCertainAt(i, x, value) : SplitCertainAt(i, x, value));
  if (certain && r != nullptr) *r = value;
  return certain;
}

double ExprPowExact(double x, double y) {
  double r = 0;
  return ExprPowIsExact(x, y, &r) ? r : FpPow(x, y);
}

bool ExprPowersUseFma(bool wanted) {
  useFused = wanted && fmaHere;
  runSteps = useFused ? RunFused : RunSplit;
  return useFused;
}

void ExprCompile(ExprProgram* program, const ExprNode* const* trees, int count) {
  program->Steps.clear();
  program->Slots.clear();
  program->Results.clear();
  Compiler c{program, {}, {}, {}};
  std::vector<std::uint32_t> results;
  for (int i = 0; i < count; ++i) results.push_back(c.Tree(trees[i]));
  double* slots = program->Slots.data();
  auto address = [slots](std::uint32_t operand) -> double* {
    return operand >= ParamOperand ? &ParamValues[operand - ParamOperand] : slots + operand;
  };
  program->Steps.reserve(c.operations.size());
  for (const Operation& o : c.operations) program->Steps.push_back(ExprStep{o.op, address(o.dst), address(o.a), address(o.b)});
  for (std::uint32_t r : results) program->Results.push_back(address(r));
}

double ExprRun(const ExprProgram& program, double* results) { return runSteps(program, results); }

int ExprRunLanes(const ExprProgram&, int, const double*, int) { return 0; }

double ExprResultAt(const ExprProgram& program, int tree, int) { return *program.Results[static_cast<std::size_t>(tree)]; }

int ExprSweepValues(double* values, int count, bool first, double* last, double step) {
  int n = 0;
  if (first && count > 0) values[n++] = *last;
  for (; n < count; ++n) {
    double next = *last + step;
    if (!std::isfinite(next)) {
      if (n > 0) break;
      next = FpAdd(*last, step);
    }
    values[n] = *last = next;
  }
  return n;
}

// The compiled evaluator (see expr_compile.h): trees are compiled in the order
// ExprEval walks them into steps over registers. Each distinct subtree gets one
// step, made where the walk first meets it, and a register that is given to
// another step once its last reader has run; a number that a step takes as
// its constant operand needs none, the parameters and the other numbers have
// registers of their own for the whole run. A shared node (a derivative's) is compiled once
// and its register taken wherever it stands again; among plain nodes, equal
// subtrees are found by what they compute.
//
// Every register holds one value per lane, so that one pass over the steps
// computes many samples: quietly (ExprRunLanes), every step checking that its
// lanes meet nothing the runtime would report, or one sample at lane 0
// reporting as the walk does (ExprRun).
#include "expr/expr_compile.h"

#include <cmath>
#include <cstring>
#include <limits>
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
  StepMod,      // Dst := A % B, B the register of a StepToInt16
  StepPower,
  StepMin,
  StepMax,
  StepExactPower,  // A ^ (n / 2), n = ExactHalves[0]; the next codes the others in turn
  StepExactPowerLast = StepExactPower + 10,
  // One operand the step's constant C: the same operation, the same bits
  // (a sum or product of two doubles does not depend on their order).
  StepPlusC,   // A + C, C + A
  StepMinusC,  // A - C
  StepCMinus,  // C - A
  StepMultC,   // A * C, C * A
  StepDivC,    // A / C
  StepCDiv,    // C / A
  StepPowerC,  // A ^ C
  StepCPower,  // C ^ A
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

// ---- compiling
//
// While compiling, a value is a number: the kind in the top two bits, then
// the index of its operation, parameter or constant.
constexpr std::uint32_t KindShift = 30;
constexpr std::uint32_t KindOperation = 0, KindParam = 1, KindConstant = 2;
constexpr std::uint32_t IndexMask = (1u << KindShift) - 1;
constexpr std::uint32_t None = 0xFFFFFFFFu;

constexpr std::uint32_t KindOf(std::uint32_t value) { return value >> KindShift; }
constexpr std::uint32_t IndexOf(std::uint32_t value) { return value & IndexMask; }
constexpr std::uint32_t ValueOf(std::uint32_t kind, std::uint32_t index) { return kind << KindShift | index; }

// A step before registers are given: its operands are values.
struct Operation {
  StepOp op;
  std::uint32_t a, b;
  double c;
};

// An open-addressing table from two words to a value, which the compiler
// keeps between runs: the steps made (by operation and operands), the numbers
// (by their bits) and the shared nodes compiled (by address). An entry is in
// use when it carries the current round: clearing starts a new round.
class KeyTable {
 public:
  void Clear() {
    // A table grown for a large program is not kept for the small ones after it.
    if (entries_.size() > 4096 && used_ * 16 < entries_.size()) entries_.clear();
    if (entries_.empty() || ++round_ == 0) {
      entries_.assign(std::max<std::size_t>(entries_.size(), 64), Entry{});
      round_ = 1;
    }
    used_ = 0;
  }
  // Entries stay where they are while this stays the same.
  std::size_t Capacity() const { return entries_.size(); }
  // The entry of the key, made (with *fresh set) if there was none.
  std::uint32_t& Find(std::uint64_t k1, std::uint64_t k2, bool* fresh) {
    if (2 * (used_ + 1) > entries_.size()) Grow();
    Entry* e = Probe(k1, k2);
    *fresh = e->round != round_;
    if (*fresh) {
      *e = Entry{k1, k2, 0, round_};
      ++used_;
    }
    return e->value;
  }

 private:
  struct Entry {
    std::uint64_t k1 = 0, k2 = 0;
    std::uint32_t value = 0;
    std::uint32_t round = 0;
  };
  Entry* Probe(std::uint64_t k1, std::uint64_t k2) {
    const std::size_t mask = entries_.size() - 1;
    std::uint64_t h = (k1 ^ (k2 * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
    std::size_t i = static_cast<std::size_t>(h ^ h >> 31) & mask;
    while (entries_[i].round == round_ && (entries_[i].k1 != k1 || entries_[i].k2 != k2)) i = (i + 1) & mask;
    return &entries_[i];
  }
  void Grow() {
    std::vector<Entry> old(entries_.size() * 2);
    old.swap(entries_);
    for (const Entry& e : old)
      if (e.round == round_) *Probe(e.k1, e.k2) = e;
  }
  std::vector<Entry> entries_;
  std::size_t used_ = 0;
  std::uint32_t round_ = 0;
};

// The keys' second words: what kind of thing the first one names.
constexpr std::uint64_t KeyNumber = 1ull << 40, KeyShared = 2ull << 40, KeyStep = 3ull << 40;

// What a compile works with; kept between compiles for its storage.
struct Compiler {
  KeyTable table;
  std::vector<Operation> operations;
  std::vector<double> constants;
  std::vector<std::uint32_t> results;
  std::vector<std::uint32_t> lastUse;    // per operation: the last operation that reads it
  std::vector<std::uint32_t> registers;  // per operation, then per constant, then per parameter
  std::vector<std::uint32_t> freeRegisters;
  std::vector<std::size_t> constantRegisters;  // the places in registers of the constants that have one

  void Start() {
    table.Clear();
    operations.clear();
    constants.clear();
    results.clear();
  }

  std::uint32_t Number(double value) {
    bool fresh = false;
    std::uint32_t& v = table.Find(Bits(value), KeyNumber, &fresh);
    if (fresh) {
      v = ValueOf(KindConstant, static_cast<std::uint32_t>(constants.size()));
      constants.push_back(value);
    }
    return v;
  }

  bool IsConstant(std::uint32_t v) const { return KindOf(v) == KindConstant; }
  double ConstantOf(std::uint32_t v) const { return constants[IndexOf(v)]; }

  // The value of op over a and b: the one made before, or a new operation now,
  // made with its constant operand where it has one. A shared node's operation
  // is looked for by the node, not by what it computes (keyed false): equal
  // shared subtrees are one node.
  std::uint32_t Step(StepOp op, std::uint32_t a, std::uint32_t b, bool keyed) {
    const std::uint32_t made = ValueOf(KindOperation, static_cast<std::uint32_t>(operations.size()));
    if (keyed) {
      bool fresh = false;
      std::uint32_t& v = table.Find(static_cast<std::uint64_t>(a) << 32 | b, KeyStep | op, &fresh);
      if (!fresh) return v;
      v = made;
    }
    operations.push_back(Made(op, a, b));
    return made;
  }

  Operation Made(StepOp op, std::uint32_t a, std::uint32_t b) const {
    const bool ca = IsConstant(a), cb = IsConstant(b);
    switch (op) {
      case StepPlus:
      case StepMult:
        if (cb) return {op == StepPlus ? StepPlusC : StepMultC, a, a, ConstantOf(b)};
        if (ca) return {op == StepPlus ? StepPlusC : StepMultC, b, b, ConstantOf(a)};
        break;
      case StepMinus:
        if (cb) return {StepMinusC, a, a, ConstantOf(b)};
        if (ca) return {StepCMinus, b, b, ConstantOf(a)};
        break;
      case StepDiv:
        if (cb) return {StepDivC, a, a, ConstantOf(b)};
        if (ca) return {StepCDiv, b, b, ConstantOf(a)};
        break;
      case StepPower:
        if (cb) {
          const int i = ExactIndex(ConstantOf(b));
          if (i >= 0) return {static_cast<StepOp>(StepExactPower + i), a, a, ConstantOf(b)};
          return {StepPowerC, a, a, ConstantOf(b)};
        }
        if (ca) return {StepCPower, b, b, ConstantOf(a)};
        break;
      default: break;
    }
    return {op, a, b, 0.0};
  }

  // The value of the tree, its operations made in the walk's order.
  std::uint32_t Tree(const ExprNode* t) {
    if (!ExprIsShared(t)) return Node(t, true);
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(t);
    bool fresh = false;
    std::uint32_t* v = &table.Find(key, KeyShared, &fresh);
    if (!fresh) return *v;
    const std::size_t capacity = table.Capacity();
    const std::uint32_t value = Node(t, false);
    if (table.Capacity() != capacity) v = &table.Find(key, KeyShared, &fresh);  // the table has grown
    *v = value;
    return value;
  }

  std::uint32_t Node(const ExprNode* t, bool keyed) {
    if (t == nullptr) return Number(0.0);
    const std::int16_t code = t->Code;
    if (ExprIsFunction(code) || code == OpNegate) {
      const std::uint32_t v = Tree(t->Right);
      return Step(code == OpNegate ? StepNegate : FunctionStep(code), v, v, keyed);
    }
    switch (code) {
      case OpNumber: return Number(t->Value);
      case OpParameter: {
        const double n = t->Value;
        if (!(n >= 0 && n <= 25)) return Number(0.0);
        return ValueOf(KindParam, static_cast<std::uint32_t>(n));
      }
      case OpDiv:
      case OpPower: {
        // The right operand first, as the walk takes it.
        const std::uint32_t b = Tree(t->Right);
        return Step(code == OpDiv ? StepDiv : StepPower, Tree(t->Left), b, keyed);
      }
      case OpMod: {
        const std::uint32_t b = Tree(t->Right);
        const std::uint32_t q = Step(StepToInt16, b, b, keyed);
        return Step(StepMod, Tree(t->Left), q, keyed);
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
        return Step(op, a, b, keyed);
      }
      default: return Number(0.0);  // the walk gives 0 without looking further
    }
  }

  // Registers for the operations, the constants and the parameters that need
  // them, and the program's steps over them.
  void Emit(ExprProgram* program) {
    const std::size_t n = operations.size();
    constexpr std::uint32_t Forever = None;
    lastUse.assign(n, 0);
    for (std::size_t j = 0; j < n; ++j) {
      lastUse[j] = static_cast<std::uint32_t>(j);  // read by none: free at once
      for (std::uint32_t v : {operations[j].a, operations[j].b})
        if (KindOf(v) == KindOperation) lastUse[IndexOf(v)] = static_cast<std::uint32_t>(j);
    }
    for (std::uint32_t v : results)
      if (KindOf(v) == KindOperation) lastUse[IndexOf(v)] = Forever;
    const std::size_t constantBase = n, paramBase = n + constants.size();
    registers.assign(paramBase + 26, None);
    freeRegisters.clear();
    constantRegisters.clear();
    std::uint32_t count = 0;
    auto registerOf = [&](std::uint32_t v) {
      const std::size_t at = KindOf(v) == KindOperation ? IndexOf(v)
                             : KindOf(v) == KindConstant ? constantBase + IndexOf(v)
                                                         : paramBase + IndexOf(v);
      if (registers[at] == None) {  // a constant's or a parameter's: its own for the run
        registers[at] = count++;
        if (KindOf(v) == KindParam)
          program->Params.push_back(ExprParamRegister{registers[at], static_cast<int>(IndexOf(v))});
        else
          constantRegisters.push_back(at);
      }
      return registers[at];
    };
    program->Steps.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
      const Operation& o = operations[j];
      const std::uint32_t a = registerOf(o.a), b = registerOf(o.b);
      std::uint32_t dst = 0;
      if (freeRegisters.empty()) {
        dst = count++;
      } else {
        dst = freeRegisters.back();
        freeRegisters.pop_back();
      }
      registers[j] = dst;
      program->Steps.push_back(ExprStep{o.op, dst, a, b, o.c});
      for (std::uint32_t v : {o.a, o.b})
        if (KindOf(v) == KindOperation && lastUse[IndexOf(v)] == j && (v != o.b || o.a != o.b))
          freeRegisters.push_back(registers[IndexOf(v)]);
      if (lastUse[j] == j) freeRegisters.push_back(dst);
    }
    for (std::uint32_t v : results) program->Results.push_back(registerOf(v));
    // As many lanes as keep the registers within 256 KB, from 8 to 64.
    int lanes = 64;
    while (lanes > 8 && static_cast<std::size_t>(count) * static_cast<std::size_t>(lanes) > 32768) lanes /= 2;
    program->Lanes = lanes;
    // Only the constants need a value before a run.
    program->Values.resize(static_cast<std::size_t>(count == 0 ? 1 : count) * static_cast<std::size_t>(lanes));
    for (std::size_t at : constantRegisters) {
      double* lane = program->Values.data() + static_cast<std::size_t>(registers[at]) * static_cast<std::size_t>(lanes);
      std::fill(lane, lane + lanes, constants[at - constantBase]);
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
  const std::uint64_t keep = 0 - static_cast<std::uint64_t>((bits & 0x000FFFFFFFFFFFFFull) != 0);  // no branch
  return FromBits(bits & 0x7FF0000000000000ull & keep) * 0x1p-52;
}

// The part of that spacing |d| may reach at x (see above): 0.47 for |x| in
// 2^-7..2^7, else 0.45.
[[gnu::always_inline]] inline double PowMarginPart(double x) {
  const std::uint64_t exponent = Bits(x) >> 52 & 0x7FF;
  return exponent - (1023 - 7) < 14 ? 0.47 : 0.45;
}

// Whether x^(Halves / 2) is proven to round to r (Halves one of ExactHalves).
// Outside the range of the proof the computation runs all the same, its
// result unused (nothing traps): without a branch, a loop over lanes is
// vectorized.
template <bool Fused, int Halves>
[[gnu::always_inline]] inline bool PowCertain(double x, double& r) {
  constexpr int k = Halves < 0 ? -Halves : Halves;
  constexpr bool half = k % 2 != 0;
  const double m = half ? x : std::fabs(x);
  const bool inRange = (m >= 0x1p-250) & (m <= 0x1p250);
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
    return inRange & (std::fabs(l) < PowSpacing(h) * PowMarginPart(x));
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
  return inRange & (std::fabs(d) + std::fabs(r) * 0x1p-96 <= PowSpacing(r) * PowMarginPart(x));
}

template <bool Fused, int Halves>
[[gnu::always_inline]] inline double PowExact(double x) {
  double r = 0;
  if (PowCertain<Fused, Halves>(x, r)) [[likely]]
    return r;
  return FpPow(x, Halves * 0.5);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LUMAPLOT_FUSED_TARGET [[gnu::target("avx2,fma")]]
constexpr bool FusedBuild = true;
bool HasFma() {
  __builtin_cpu_init();  // this may run among the static constructors
  return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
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
// checks can fire, a step computes it here. Otherwise a quiet pass stops, and
// a reporting run calls the runtime, which computes the same value again and
// reports.

constexpr double Largest = std::numeric_limits<double>::max();
constexpr double TLossLimit = 0x1p63;  // from here on sin, cos and tan report a total loss

[[gnu::always_inline]] inline bool Finite(double r) { return std::fabs(r) <= Largest; }

// out := r, and whether the runtime's checks let r pass.
[[gnu::always_inline]] inline bool Put(double& out, double r) {
  out = r;
  return Finite(r);
}

// Whether f(i) holds for every lane lo..hi-1 (each computed). An int, not a
// bool, gathers the answers: GCC vectorizes the loop only so.
template <class F>
[[gnu::always_inline]] inline bool Each(int lo, int hi, F f) {
  int ok = 1;
  for (int i = lo; i < hi; ++i) ok &= f(i) ? 1 : 0;
  return ok != 0;
}

// out := pow(x, y), and whether FpPow would report nothing: where the result is
// finite, unless a negative x (an infinite one) has a y that is not whole.
[[gnu::always_inline]] inline bool PowPut(double& out, double x, double y) {
  return Put(out, std::pow(x, y)) && !(x < 0 && y != std::trunc(y));
}

// The lanes of an exact power: first the proofs, then pow for the lanes whose
// proof fails. The exponent
// y (Halves / 2) comes from the step: with the constant in sight a compiler
// may put x * x in the place of pow(x, 2), which is not always pow's result.
// A lane left to pow holds a NaN meanwhile, which a proven power never is.
template <bool Fused, int Halves>
[[gnu::always_inline]] inline bool PowLanes(double* __restrict d, const double* a, double y, int lo, int hi) {
  int certain = 1;
  for (int i = lo; i < hi; ++i) {
    double r = 0;
    const bool proven = PowCertain<Fused, Halves>(a[i], r);
    certain &= proven ? 1 : 0;
    d[i] = proven ? r : std::numeric_limits<double>::quiet_NaN();
  }
  if (certain != 0) [[likely]]
    return true;
  return Each(lo, hi, [=](int i) { return !std::isnan(d[i]) || PowPut(d[i], a[i], y); });
}

template <bool Fused, std::size_t... I>
[[gnu::always_inline]] inline bool ExactQuiet(int k, double* __restrict d, const double* a, double y, int lo, int hi,
                                              std::index_sequence<I...>) {
  bool ok = true;
  static_cast<void>(
      ((k == static_cast<int>(I) && (ok = PowLanes<Fused, ExactHalves[I]>(d, a, y, lo, hi), true)) || ...));
  return ok;
}

// One pass over lanes lo..hi-1, quietly: whether every step let every lane pass.
template <bool Fused>
[[gnu::always_inline]] inline bool QuietSteps(const ExprProgram& program, int lo, int hi) {
  double* const v = program.Values.data();
  const std::size_t lanes = static_cast<std::size_t>(program.Lanes);
  for (const ExprStep& s : program.Steps) {
    double* __restrict d = v + s.Dst * lanes;
    const double* a = v + s.A * lanes;
    const double* b = v + s.B * lanes;
    const double c = s.C;
    bool ok = true;
    switch (s.Op) {
      case StepAbs: ok = Each(lo, hi, [=](int i) { return d[i] = ExprAbs(a[i]), true; }); break;
      case StepArcCos:
        ok = Each(lo, hi, [=](int i) { return std::fabs(a[i]) <= 1 && (d[i] = std::acos(a[i]), true); });
        break;
      case StepArcSin:
        ok = Each(lo, hi, [=](int i) { return std::fabs(a[i]) <= 1 && (d[i] = std::asin(a[i]), true); });
        break;
      case StepArcTan: ok = Each(lo, hi, [=](int i) { return d[i] = std::atan(a[i]), true; }); break;
      case StepCos:
        ok = Each(lo, hi, [=](int i) { return std::fabs(a[i]) < TLossLimit && (d[i] = std::cos(a[i]), true); });
        break;
      case StepExp: ok = Each(lo, hi, [=](int i) { return !std::isinf(d[i] = std::exp(a[i])); }); break;
      case StepLn: ok = Each(lo, hi, [=](int i) { return a[i] > 0 && (d[i] = std::log(a[i]), true); }); break;
      case StepLog: ok = Each(lo, hi, [=](int i) { return a[i] > 0 && (d[i] = std::log10(a[i]), true); }); break;
      case StepSin:
        ok = Each(lo, hi, [=](int i) { return std::fabs(a[i]) < TLossLimit && (d[i] = std::sin(a[i]), true); });
        break;
      case StepSqr: ok = Each(lo, hi, [=](int i) { return Put(d[i], a[i] * a[i]); }); break;
      case StepSqrt: ok = Each(lo, hi, [=](int i) { return a[i] >= 0 && (d[i] = std::sqrt(a[i]), true); }); break;
      case StepTan:
        ok = Each(lo, hi, [=](int i) { return std::fabs(a[i]) < TLossLimit && (d[i] = std::tan(a[i]), true); });
        break;
      case StepNegate: ok = Each(lo, hi, [=](int i) { return d[i] = -a[i], true; }); break;
      case StepPlus: ok = Each(lo, hi, [=](int i) { return Put(d[i], a[i] + b[i]); }); break;
      case StepMinus: ok = Each(lo, hi, [=](int i) { return Put(d[i], a[i] - b[i]); }); break;
      case StepMult: ok = Each(lo, hi, [=](int i) { return Put(d[i], a[i] * b[i]); }); break;
      case StepDiv: ok = Each(lo, hi, [=](int i) { return Put(d[i], a[i] / b[i]); }); break;  // never finite by 0
      case StepToInt16:
        ok = Each(lo, hi, [=](int i) { return Finite(a[i]) && (d[i] = ExprToInt16(a[i]), true); });
        break;
      case StepMod:
        ok = Each(lo, hi, [=](int i) {
          const int q = static_cast<int>(b[i]);
          return q != 0 && Finite(a[i]) && (d[i] = ExprToInt16(a[i]) % q, true);
        });
        break;
      case StepPower: ok = Each(lo, hi, [=](int i) { return PowPut(d[i], a[i], b[i]); }); break;
      case StepMin: ok = Each(lo, hi, [=](int i) { return d[i] = ExprMin(a[i], b[i]), true; }); break;
      case StepMax: ok = Each(lo, hi, [=](int i) { return d[i] = ExprMax(a[i], b[i]), true; }); break;
      case StepPlusC: ok = Each(lo, hi, [=](int i) { return Put(d[i], a[i] + c); }); break;
      case StepMinusC: ok = Each(lo, hi, [=](int i) { return Put(d[i], a[i] - c); }); break;
      case StepCMinus: ok = Each(lo, hi, [=](int i) { return Put(d[i], c - a[i]); }); break;
      case StepMultC: ok = Each(lo, hi, [=](int i) { return Put(d[i], a[i] * c); }); break;
      case StepDivC: ok = Each(lo, hi, [=](int i) { return Put(d[i], a[i] / c); }); break;
      case StepCDiv: ok = Each(lo, hi, [=](int i) { return Put(d[i], c / a[i]); }); break;
      case StepPowerC: ok = Each(lo, hi, [=](int i) { return PowPut(d[i], a[i], c); }); break;
      case StepCPower: ok = Each(lo, hi, [=](int i) { return PowPut(d[i], c, a[i]); }); break;
      default:
        ok = ExactQuiet<Fused>(s.Op - StepExactPower, d, a, c, lo, hi, std::make_index_sequence<ExactCount>());
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// One run at lane 0, reporting as the walk does.
template <bool Fused>
[[gnu::always_inline]] inline void ReportingSteps(const ExprProgram& program) {
  double* const v = program.Values.data();
  const std::size_t lanes = static_cast<std::size_t>(program.Lanes);
  for (const ExprStep& s : program.Steps) {
    const double a = v[s.A * lanes];
    const double b = v[s.B * lanes];
    const double c = s.C;
    double& out = v[s.Dst * lanes];
    switch (s.Op) {
      case StepAbs: out = ExprAbs(a); break;
      case StepArcCos: out = std::fabs(a) <= 1 ? std::acos(a) : FpAcos(a); break;
      case StepArcSin: out = std::fabs(a) <= 1 ? std::asin(a) : FpAsin(a); break;
      case StepArcTan: out = std::atan(a); break;
      case StepCos: out = std::fabs(a) < TLossLimit ? std::cos(a) : FpCos(a); break;
      case StepExp: {
        const double r = std::exp(a);
        out = std::isinf(r) ? FpExp(a) : r;
        break;
      }
      case StepLn: out = a > 0 ? std::log(a) : FpLog(a); break;
      case StepLog: out = a > 0 ? std::log10(a) : FpLog10(a); break;
      case StepSin: out = std::fabs(a) < TLossLimit ? std::sin(a) : FpSin(a); break;
      case StepSqr: out = FpSqr(a); break;
      case StepSqrt: out = a >= 0 ? std::sqrt(a) : FpSqrt(a); break;
      case StepTan: out = std::fabs(a) < TLossLimit ? std::tan(a) : FpTan(a); break;
      case StepNegate: out = -a; break;
      case StepPlus: out = FpAdd(a, b); break;
      case StepMinus: out = FpSub(a, b); break;
      case StepMult: out = FpMul(a, b); break;
      case StepDiv: out = ExprDivide(a, b); break;
      case StepToInt16: out = ExprToInt16(a); break;
      case StepMod: out = ExprRemainder(a, static_cast<int>(b)); break;
      case StepPower: out = FpPow(a, b); break;
      case StepMin: out = ExprMin(a, b); break;
      case StepMax: out = ExprMax(a, b); break;
      case StepPlusC: out = FpAdd(a, c); break;
      case StepMinusC: out = FpSub(a, c); break;
      case StepCMinus: out = FpSub(c, a); break;
      case StepMultC: out = FpMul(a, c); break;
      case StepDivC: out = ExprDivide(a, c); break;
      case StepCDiv: out = ExprDivide(c, a); break;
      case StepPowerC: out = FpPow(a, c); break;
      case StepCPower: out = FpPow(c, a); break;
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
      default: break;
    }
  }
}

bool QuietSplit(const ExprProgram& program, int lo, int hi) { return QuietSteps<false>(program, lo, hi); }
LUMAPLOT_FUSED_TARGET bool QuietFused(const ExprProgram& program, int lo, int hi) {
  return QuietSteps<FusedBuild>(program, lo, hi);
}
void ReportingSplit(const ExprProgram& program) { ReportingSteps<false>(program); }
LUMAPLOT_FUSED_TARGET void ReportingFused(const ExprProgram& program) { ReportingSteps<FusedBuild>(program); }

const bool fmaHere = HasFma();
bool useFused = fmaHere;
bool (*runQuiet)(const ExprProgram&, int, int) = fmaHere ? QuietFused : QuietSplit;
void (*runReporting)(const ExprProgram&) = fmaHere ? ReportingFused : ReportingSplit;

thread_local Compiler compiler;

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
  runQuiet = useFused ? QuietFused : QuietSplit;
  runReporting = useFused ? ReportingFused : ReportingSplit;
  return useFused;
}

void ExprCompile(ExprProgram* program, const ExprNode* const* trees, int count) {
  program->Steps.clear();
  program->Results.clear();
  program->Params.clear();
  Compiler& c = compiler;
  c.Start();
  for (int i = 0; i < count; ++i) c.results.push_back(c.Tree(trees[i]));
  c.Emit(program);
}

double ExprRun(const ExprProgram& program, double* results) {
  double* const v = program.Values.data();
  const std::size_t lanes = static_cast<std::size_t>(program.Lanes);
  for (const ExprParamRegister& p : program.Params) v[p.Register * lanes] = ParamValues[p.Param];
  runReporting(program);
  const std::size_t n = program.Results.size();
  if (results != nullptr)
    for (std::size_t i = 0; i < n; ++i) results[i] = v[program.Results[i] * lanes];
  return n > 0 ? v[program.Results[0] * lanes] : 0.0;
}

int ExprRunLanes(const ExprProgram& program, int param, const double* values, int count) {
  const int n = std::min(count, program.Lanes);
  if (n <= 0) return 0;
  double* const v = program.Values.data();
  const std::size_t lanes = static_cast<std::size_t>(program.Lanes);
  for (const ExprParamRegister& p : program.Params) {
    double* lane = v + p.Register * lanes;
    if (p.Param == param)
      std::copy(values, values + n, lane);
    else
      std::fill(lane, lane + n, ParamValues[p.Param]);
  }
  if (runQuiet(program, 0, n)) return n;
  // Some lane fails: the lanes before the first that fails alone are done.
  for (int k = 0; k < n; ++k)
    if (!runQuiet(program, k, k + 1)) return k;
  return n;
}

int ExprSweepValues(double* values, int count, bool first, double* last, double step) {
  int n = 0;
  double value = *last;
  if (first && count > 0) values[n++] = value;
  for (; n < count; ++n) {
    double next = value + step;
    if (!Finite(next)) {
      if (n > 0) break;
      next = FpAdd(value, step);
    }
    values[n] = value = next;
  }
  *last = value;
  return n;
}

// Symbolic differentiation: the textbook rule of each operator with the chain
// rule, then simplification until nothing changes and ten passes more.
// Five constructs have no rule; a derivative that would take more work than
// the work limit on its way (what its passes leave behind included), or hold
// more than DerivLiveLimit nodes at once, or need more memory than there is,
// or more levels of recursion than the depth limit allows, is refused as too
// complex.
//
// The derivative is built of shared nodes (expr_owned.h): an operand that a
// rule repeats is one node, and each distinct node is differentiated and
// simplified once, the results kept in its slot for the length of one call.
//
// Offers: ExprDerive, ExprTakeDerivError.
#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <utility>

#include "expr/expr.h"
#include "expr/expr_owned.h"

#ifdef LUMAPLOT_EXPR_TEST_HOOKS
std::size_t ExprDeriveLiveLimit = 0;
std::size_t ExprLastDeriveWork = 0;
#endif

namespace {

constexpr int ExtraPasses = 10;

std::int16_t derivError = 0;
std::size_t deriveDepth = 0;  // of the walk of Derive (ExprDepthGuard)

using FailureMemo = std::unordered_map<const ExprNode*, std::int16_t>;

// The construct without a rule met last, walking the operands in the order
// in which the rules build their derivatives; 0 when every construct has one.
std::int16_t Failure(const ExprNode* node, FailureMemo& memo);

std::int16_t FailureOf(const ExprNode* node, FailureMemo& memo) {
  switch (node->Code) {
    case OpAbs: return DerivAbs;
    case OpMin: return DerivMin;
    case OpMax: return DerivMax;
    case OpMod: return DerivMod;
    case OpPower:
      if (node->Right == nullptr || node->Right->Code != OpNumber) return DerivConstExponent;
      return Failure(node->Left, memo);
    case OpPlus:
    case OpMinus: {
      const std::int16_t first = Failure(node->Left, memo);
      const std::int16_t last = Failure(node->Right, memo);
      return last != 0 ? last : first;
    }
    case OpMult:
    case OpDiv: {
      const std::int16_t first = Failure(node->Right, memo);
      const std::int16_t last = Failure(node->Left, memo);
      return last != 0 ? last : first;
    }
    default: return Failure(node->Right, memo);
  }
}

std::int16_t Failure(const ExprNode* node, FailureMemo& memo) {
  if (node == nullptr) return 0;
  if (!ExprIsShared(node)) return FailureOf(node, memo);
  if (auto it = memo.find(node); it != memo.end()) return it->second;
  const std::int16_t failure = FailureOf(node, memo);
  memo.emplace(node, failure);
  return failure;
}

ExprTree Copy(const ExprNode* tree) { return ExprHold(tree); }
ExprTree Number(double value) { return ExprShareNumber(value); }
ExprTree Unary(std::int16_t code, ExprTree right) { return ExprShare(code, 0.0, nullptr, std::move(right)); }
ExprTree Binary(std::int16_t code, ExprTree left, ExprTree right) {
  return ExprShare(code, 0.0, std::move(left), std::move(right));
}

// What one call differentiates by, and where it keeps what it found.
struct DeriveCall {
  int n;
  ExprMemo& memo;
};

ExprTree Derive(const ExprNode* node, DeriveCall& call);

// (1 - sqr(u)) ^ -0.5, the common factor of arccos and arcsin.
ExprTree InverseRoot(const ExprNode* u) {
  return Binary(OpPower, Binary(OpMinus, Number(1), Unary(OpSqr, Copy(u))), Number(-0.5));
}

// outer * u', the outer factor built first.
ExprTree Chain(ExprTree outer, const ExprNode* u, DeriveCall& call) {
  ExprTree du = Derive(u, call);
  return Binary(OpMult, std::move(outer), std::move(du));
}

// The raw derivative of the node by its rule, its operands shared.
ExprTree Rule(const ExprNode* node, DeriveCall& call) {
  const ExprNode* u = node->Right;
  const ExprNode* a = node->Left;
  const ExprNode* b = node->Right;
  switch (node->Code) {
    case OpArcCos: return Chain(Unary(OpNegate, InverseRoot(u)), u, call);
    case OpArcSin: return Chain(InverseRoot(u), u, call);
    case OpArcTan:
      return Chain(Binary(OpPower, Binary(OpPlus, Number(1), Unary(OpSqr, Copy(u))), Number(-1)), u, call);
    case OpCos: return Chain(Unary(OpNegate, Unary(OpSin, Copy(u))), u, call);
    case OpExp: return Chain(Unary(OpExp, Copy(u)), u, call);
    case OpLn: {
      ExprTree du = Derive(u, call);
      return Binary(OpDiv, std::move(du), Copy(u));
    }
    case OpLog: {
      ExprTree du = Derive(u, call);
      ExprTree quotient = Binary(OpDiv, std::move(du), Copy(u));
      return Binary(OpMult, std::move(quotient), Number(std::log10(std::exp(1.0))));
    }
    case OpSin: return Chain(Unary(OpCos, Copy(u)), u, call);
    case OpSqr: {
      ExprTree du = Derive(u, call);
      ExprTree product = Binary(OpMult, Copy(u), std::move(du));
      return Binary(OpMult, Number(2), std::move(product));
    }
    case OpSqrt: return Chain(Binary(OpMult, Number(0.5), Binary(OpPower, Copy(u), Number(-0.5))), u, call);
    case OpTan: {
      ExprTree du = Derive(u, call);
      return Binary(OpDiv, std::move(du), Unary(OpSqr, Unary(OpCos, Copy(u))));
    }
    case OpPlus:
    case OpMinus: {
      ExprTree da = Derive(a, call);
      ExprTree db = Derive(b, call);
      return Binary(node->Code, std::move(da), std::move(db));
    }
    case OpMult: {
      ExprTree db = Derive(b, call);
      ExprTree da = Derive(a, call);
      ExprTree first = Binary(OpMult, Copy(a), std::move(db));
      ExprTree second = Binary(OpMult, std::move(da), Copy(b));
      return Binary(OpPlus, std::move(first), std::move(second));
    }
    case OpDiv: {
      ExprTree db = Derive(b, call);
      ExprTree da = Derive(a, call);
      ExprTree first = Binary(OpMult, std::move(da), Copy(b));
      ExprTree second = Binary(OpMult, Copy(a), std::move(db));
      ExprTree numerator = Binary(OpMinus, std::move(first), std::move(second));
      return Binary(OpDiv, std::move(numerator), Unary(OpSqr, Copy(b)));
    }
    case OpPower: {
      const double c = b->Value;
      return Chain(Binary(OpMult, Number(c), Binary(OpPower, Copy(a), Number(c - 1))), a, call);
    }
    case OpNegate: return Unary(OpNegate, Derive(u, call));
    case OpParameter: return Number(node->Value == call.n ? 1 : 0);
    default: return Number(0);  // OpNumber
  }
}

// The raw derivative of a shared tree in which every construct has a rule,
// once per distinct node.
ExprTree Derive(const ExprNode* node, DeriveCall& call) {
  if (node == nullptr) return nullptr;
  if (const ExprNode* known = ExprSlotOf(node).Memo) return ExprHold(known);
  const ExprDepthGuard level(deriveDepth);
  ExprTree d = Rule(node, call);
  call.memo.Store(const_cast<ExprNode*>(node), ExprHold(d.get()));
  return d;
}

// The bound on the work of one derivative, set for its length.
struct BoundScope {
  ExprWorkBound bound;
  ExprWorkBound* saved = ExprBound;
  BoundScope(std::size_t workLimit, std::size_t liveLimit) {
    const std::size_t before = ExprLiveNodes();
    const std::size_t ceiling = before + liveLimit;
    const std::size_t work = std::min(workLimit, SIZE_MAX / ExprWorkBound::WorkScale) * ExprWorkBound::WorkScale;
    bound = {0, work, std::min(before + DerivWorkLiveFree, ceiling - 1), ceiling};
    ExprBound = &bound;
  }
  BoundScope(const BoundScope&) = delete;
  BoundScope& operator=(const BoundScope&) = delete;
  ~BoundScope() {
    ExprBound = saved;
#ifdef LUMAPLOT_EXPR_TEST_HOOKS
    ExprLastDeriveWork = (bound.Work + ExprWorkBound::WorkScale - 1) / ExprWorkBound::WorkScale;
#endif
  }
};

// Simplified until nothing changes, then ten passes more, as long as a pass
// still makes a difference: the tree a pass gives back unchanged is one that
// every further pass gives back too.
// Each pass has a memo of its own, so that what a pass leaves behind goes.
// Returns whether the pass gave the tree back as it was.
bool Pass(ExprTree& d, bool& changed) {
  ExprMemo memo;
  ExprTree next = ExprSimplifyShared(d.get(), memo, changed);
  const bool still = next == d;
  d = std::move(next);
  return still;
}

ExprTree SimplifyFully(ExprTree d) {
  bool changed = true;
  bool still = false;
  while (changed && !still) {
    changed = false;
    still = Pass(d, changed);
  }
  for (int pass = 0; pass < ExtraPasses && !still; ++pass) {
    bool ignored = false;
    still = Pass(d, ignored);
  }
  return d;
}

}  // namespace

ExprNode* ExprDerive(const ExprNode* tree, int n) {
  if (tree == nullptr) return nullptr;
  FailureMemo failures;
  if (const std::int16_t failure = Failure(tree, failures); failure != 0) {
    derivError = failure;
    return nullptr;
  }
  std::size_t liveLimit = DerivLiveLimit;
#ifdef LUMAPLOT_EXPR_TEST_HOOKS
  if (ExprDeriveLiveLimit != 0) liveLimit = ExprDeriveLiveLimit;
#endif
  BoundScope bound(ExprWorkLimit(), liveLimit);
  ExprTree d;
  try {
    {
      ExprMemo memo;
      ExprTree input = ExprShareTree(tree);
      DeriveCall call{n, memo};
      d = Derive(input.get(), call);
    }
    d = SimplifyFully(std::move(d));
  } catch (const ExprTooManyNodes&) {
    derivError = DerivTooComplex;
  } catch (const ExprTooDeep&) {
    derivError = DerivTooComplex;
  } catch (const std::bad_alloc&) {
    derivError = DerivTooComplex;
  }
  return d.release();
}

std::int16_t ExprTakeDerivError() {
  const std::int16_t code = derivError;
  derivError = 0;
  return code;
}

// Symbolic differentiation: the textbook rule of each operator with the chain
// rule, then simplification until nothing changes and ten passes more.
// Five constructs have no rule; a derivative that grows past DerivNodeLimit
// nodes is refused as too complex.
//
// Offers: ExprDerive, ExprTakeDerivError.
#include <cmath>
#include <utility>

#include "expr/expr.h"
#include "expr/expr_owned.h"

namespace {

constexpr int ExtraPasses = 10;

std::int16_t derivError = 0;

// Nodes alive when the current derivative began: what it builds is the excess.
std::size_t deriveBase = 0;

struct DeriveTooLarge {};

// The construct without a rule met last, walking the operands in the order
// in which the rules build their derivatives; 0 when every construct has one.
void FindFailure(const ExprNode* node, std::int16_t& failure) {
  if (node == nullptr) return;
  switch (node->Code) {
    case OpAbs: failure = DerivAbs; return;
    case OpMin: failure = DerivMin; return;
    case OpMax: failure = DerivMax; return;
    case OpMod: failure = DerivMod; return;
    case OpPower:
      if (node->Right == nullptr || node->Right->Code != OpNumber) {
        failure = DerivConstExponent;
        return;
      }
      FindFailure(node->Left, failure);
      return;
    case OpPlus:
    case OpMinus:
      FindFailure(node->Left, failure);
      FindFailure(node->Right, failure);
      return;
    case OpMult:
    case OpDiv:
      FindFailure(node->Right, failure);
      FindFailure(node->Left, failure);
      return;
    default:
      FindFailure(node->Right, failure);
      return;
  }
}

ExprTree Copy(const ExprNode* tree) { return ExprCopyOwned(tree); }
ExprTree Number(double value) { return ExprMakeNumber(value); }
ExprTree Unary(std::int16_t code, ExprTree right) { return ExprMakeUnary(code, std::move(right)); }
ExprTree Binary(std::int16_t code, ExprTree left, ExprTree right) {
  return ExprMakeBinary(code, std::move(left), std::move(right));
}

// (1 - sqr(u)) ^ -0.5, the common factor of arccos and arcsin.
ExprTree InverseRoot(const ExprNode* u) {
  return Binary(OpPower, Binary(OpMinus, Number(1), Unary(OpSqr, Copy(u))), Number(-0.5));
}

ExprTree ExprDeriveNode(const ExprNode* node, int n);

// outer * u', the outer factor built first.
ExprTree Chain(ExprTree outer, const ExprNode* u, int n) {
  ExprTree du = ExprDeriveNode(u, n);
  return Binary(OpMult, std::move(outer), std::move(du));
}

ExprTree Rule(const ExprNode* node, int n) {
  const ExprNode* u = node->Right;
  const ExprNode* a = node->Left;
  const ExprNode* b = node->Right;
  switch (node->Code) {
    case OpArcCos: return Chain(Unary(OpNegate, InverseRoot(u)), u, n);
    case OpArcSin: return Chain(InverseRoot(u), u, n);
    case OpArcTan:
      return Chain(Binary(OpPower, Binary(OpPlus, Number(1), Unary(OpSqr, Copy(u))), Number(-1)), u, n);
    case OpCos: return Chain(Unary(OpNegate, Unary(OpSin, Copy(u))), u, n);
    case OpExp: return Chain(Unary(OpExp, Copy(u)), u, n);
    case OpLn: {
      ExprTree du = ExprDeriveNode(u, n);
      return Binary(OpDiv, std::move(du), Copy(u));
    }
    case OpLog: {
      ExprTree du = ExprDeriveNode(u, n);
      ExprTree quotient = Binary(OpDiv, std::move(du), Copy(u));
      return Binary(OpMult, std::move(quotient), Number(std::log10(std::exp(1.0))));
    }
    case OpSin: return Chain(Unary(OpCos, Copy(u)), u, n);
    case OpSqr: {
      ExprTree du = ExprDeriveNode(u, n);
      ExprTree product = Binary(OpMult, Copy(u), std::move(du));
      return Binary(OpMult, Number(2), std::move(product));
    }
    case OpSqrt: return Chain(Binary(OpMult, Number(0.5), Binary(OpPower, Copy(u), Number(-0.5))), u, n);
    case OpTan: {
      ExprTree du = ExprDeriveNode(u, n);
      return Binary(OpDiv, std::move(du), Unary(OpSqr, Unary(OpCos, Copy(u))));
    }
    case OpPlus:
    case OpMinus: {
      ExprTree da = ExprDeriveNode(a, n);
      ExprTree db = ExprDeriveNode(b, n);
      return Binary(node->Code, std::move(da), std::move(db));
    }
    case OpMult: {
      ExprTree db = ExprDeriveNode(b, n);
      ExprTree da = ExprDeriveNode(a, n);
      ExprTree first = Binary(OpMult, Copy(a), std::move(db));
      ExprTree second = Binary(OpMult, std::move(da), Copy(b));
      return Binary(OpPlus, std::move(first), std::move(second));
    }
    case OpDiv: {
      ExprTree db = ExprDeriveNode(b, n);
      ExprTree da = ExprDeriveNode(a, n);
      ExprTree first = Binary(OpMult, std::move(da), Copy(b));
      ExprTree second = Binary(OpMult, Copy(a), std::move(db));
      ExprTree numerator = Binary(OpMinus, std::move(first), std::move(second));
      return Binary(OpDiv, std::move(numerator), Unary(OpSqr, Copy(b)));
    }
    case OpPower: {
      const double c = b->Value;
      return Chain(Binary(OpMult, Number(c), Binary(OpPower, Copy(a), Number(c - 1))), a, n);
    }
    case OpNegate: return Unary(OpNegate, ExprDeriveNode(u, n));
    case OpParameter: return Number(node->Value == n ? 1 : 0);
    default: return Number(0);  // OpNumber
  }
}

// The raw derivative of a tree in which every construct has a rule.
ExprTree ExprDeriveNode(const ExprNode* node, int n) {
  if (node == nullptr) return nullptr;
  ExprTree d = Rule(node, n);
  if (ExprLiveNodes() > deriveBase + DerivNodeLimit) throw DeriveTooLarge{};
  return d;
}

// One pass over the tree, in place; returns whether a later pass can still
// change it.
bool SimplifyPass(ExprTree& tree, bool& changed) {
  bool moved = false;
  ExprSimplifyPass(tree, changed, moved);
  return changed || moved;
}

}  // namespace

ExprNode* ExprDerive(const ExprNode* tree, int n) {
  if (tree == nullptr) return nullptr;
  std::int16_t failure = 0;
  FindFailure(tree, failure);
  if (failure != 0) {
    derivError = failure;
    return nullptr;
  }
  ExprTree d;
  deriveBase = ExprLiveNodes();
  try {
    d = ExprDeriveNode(tree, n);
  } catch (const DeriveTooLarge&) {
    derivError = DerivTooComplex;
    return nullptr;
  }
  // Until nothing changes, then ten passes more, as long as a pass can still
  // make a difference: one that neither rewrote nor reordered reached a tree
  // that every further pass only copies.
  bool changed = true;
  bool moving = true;
  while (changed) {
    changed = false;
    moving = SimplifyPass(d, changed);
  }
  for (int pass = 0; pass < ExtraPasses && moving; ++pass) {
    changed = false;
    moving = SimplifyPass(d, changed);
  }
  return d.release();
}

std::int16_t ExprTakeDerivError() {
  const std::int16_t code = derivError;
  derivError = 0;
  return code;
}

// Owned trees inside the engine: a tree held by an ExprTree is released on
// every way out of the scope that holds it, a throw from a math error hook or
// fault handler included. The public interface hands out the raw pointer.
//
// Offers: ExprTree, ExprOwn, ExprMakeLeaf, ExprMakeNumber, ExprMakeUnary,
// ExprMakeBinary, ExprCopyOwned, ExprNodeCount.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "expr/expr.h"

struct ExprTreeRelease {
  void operator()(ExprNode* tree) const { ExprFree(tree); }
};
using ExprTree = std::unique_ptr<ExprNode, ExprTreeRelease>;

inline ExprTree ExprOwn(ExprNode* tree) { return ExprTree(tree); }

ExprTree ExprMakeLeaf(std::int16_t code, double value);
ExprTree ExprMakeNumber(double value);
// A function or negation over its operand.
ExprTree ExprMakeUnary(std::int16_t code, ExprTree right);
// left op right.
ExprTree ExprMakeBinary(std::int16_t code, ExprTree left, ExprTree right);
ExprTree ExprCopyOwned(const ExprNode* tree);

// The number of nodes of a tree.
std::size_t ExprNodeCount(const ExprNode* tree);

// The expression engine: trees of function texts, their parser, printer,
// evaluator, simplifier and symbolic differentiation.
//
// Failures inside the engine leave an absent result (nullptr) and a pending code
// that one take operation reads and clears. Math library errors and FPU faults
// during evaluation (and so during constant folding) go to the handlers of the
// floating-point runtime (machine/fpu/fpmath.h); the program's handlers throw,
// and every operation here leaks nothing when that happens.
//
// Offers: ExprNode, ExprOp, the error codes, ParamValues, ExprTree, ExprOwn and
// the operations below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct ExprNode {
  ExprNode* Right;
  ExprNode* Left;
  std::int16_t Code;
  double Value;
};

enum ExprOp : std::int16_t {
  OpAbs = 10,
  OpArcCos = 11,
  OpArcSin = 12,
  OpArcTan = 13,
  OpCos = 14,
  OpExp = 15,
  OpLn = 16,
  OpLog = 17,
  OpSin = 18,
  OpSqr = 19,
  OpSqrt = 20,
  OpTan = 21,
  OpPlus = 30,
  OpMinus = 31,
  OpMult = 32,
  OpDiv = 33,
  OpMod = 34,
  OpPower = 35,
  OpNegate = 36,
  OpMin = 37,
  OpMax = 38,
  OpOpenParen = 40,
  OpCloseParen = 41,
  OpNumber = 50,
  OpParameter = 51,
  OpStart = 60,
  OpEnd = 61,
};

// The twelve functions, OpAbs .. OpTan: one operand, in Right.
constexpr bool ExprIsFunction(int code) { return code >= OpAbs && code <= OpTan; }

constexpr std::int16_t OperandMark = 1000;

enum ParseErrorCode : std::int16_t {
  ParseWrongSyntax = 1,
  ParseParamExpected = 2,
  ParseOneOperand = 3,
  ParseTwoOperands = 4,
  ParseStackOverflow = 5,
  ParseParenMismatch = 6,
  ParseUndefinedToken = 7,
};

enum EvalErrorCode : std::int16_t { EvalDivByZero = 1 };

enum DerivErrorCode : std::int16_t {
  DerivConstExponent = 1,
  DerivAbs = 2,
  DerivMin = 3,
  DerivMax = 4,
  DerivMod = 5,
  DerivTooComplex = 6,
};

constexpr int ParamX = 23;
constexpr int ParamT = 19;

extern double ParamValues[26];

// ---- trees
ExprNode* ExprNewNode();
void ExprFreeNode(ExprNode* node);
void ExprFree(ExprNode* tree);
ExprNode* ExprCopy(const ExprNode* tree);
bool ExprEqual(const ExprNode* a, const ExprNode* b);
bool ExprUsesParam(const ExprNode* tree, int n);
// Inline: the plotter sets X or T once per sample.
inline void ExprSetParam(double value, int n) {
  if (n >= 0 && n <= 25) ParamValues[n] = value;
}
// Nodes allocated by ExprNewNode and not yet released: a hook for leak checks.
std::size_t ExprLiveNodes();

// An owned tree: released with ExprFree on every way out of the scope that
// holds it, a throw from a math error hook or fault handler included. The
// operations below take and give the raw pointer.
struct ExprTreeRelease {
  void operator()(ExprNode* tree) const { ExprFree(tree); }
};
using ExprTree = std::unique_ptr<ExprNode, ExprTreeRelease>;

inline ExprTree ExprOwn(ExprNode* tree) { return ExprTree(tree); }

// ---- parser: upper-cases text in place
ExprNode* ExprParse(char* text);
std::int16_t ExprTakeParseError();

// ---- printer: writes at most capacity bytes, the terminating zero included.
// Returns the length of the whole text (without the zero), as if it had fitted,
// so a caller can size a buffer for it: at most SIZE_MAX, which also stands for
// a length that memory did not suffice to count.
std::size_t ExprPrint(const ExprNode* tree, char* buffer, std::size_t capacity);

// ---- evaluator
double ExprEval(const ExprNode* tree);
std::int16_t ExprTakeEvalError();

// ---- simplifier: one pass; sets *changed when a rewrite fired. Past the
// depth limit (below) it gives nullptr and leaves the tree to its caller.
ExprNode* ExprSimplify(ExprNode* tree, bool* changed);

// ---- differentiation by parameter n. A derivative fails with DerivTooComplex
// when forming it would take more work than the work limit (below), or hold more than
// DerivLiveLimit nodes at once, or take more memory than there is. Equal
// subtrees are one node; the passes of the simplifier make new nodes as they
// go, and drop most, and the links of their reorderings are nodes too. The
// work counts every node made: as one while the derivative holds at most
// DerivWorkLiveFree nodes, and one more for every DerivWorkLiveStep it holds
// above that, as a node costs more time once the walks run over more memory
// than a processor's cache keeps near. So the bound follows the time a
// derivative takes to within two or three times: the three levels of
// x*x*...*x with 512 factors take about a second, those of the slowest texts
// found three to four, a refusal included; the nodes held at once stay within
// some 100 MB.
// A derivative is refused with DerivTooComplex, too, when forming it would take
// the differentiator or the simplifier more levels of recursion than the depth
// limit allows (below).
// DerivWorkLimit is the work limit at the start.
constexpr std::size_t DerivWorkLimit = 15000000;
constexpr std::size_t DerivWorkLiveFree = 131072;
constexpr std::size_t DerivWorkLiveStep = 32768;
constexpr std::size_t DerivLiveLimit = 1000000;
ExprNode* ExprDerive(const ExprNode* tree, int n);
std::int16_t ExprTakeDerivError();

// ---- the depth limit: the levels of recursion that the differentiator, the
// simplifier and the printer may take, one level per level of a tree, so that
// an executable whose stack is small (a browser's) sets what its stack holds;
// 0, the start, bounds nothing. Past it a derivative is refused (above),
// ExprSimplify gives nullptr, and ExprPrint stops writing and gives SIZE_MAX,
// its text cut.
void ExprSetDepthLimit(std::size_t levels);
std::size_t ExprDepthLimit();

// ---- the work limit: the work a derivative may take, in the units above;
// DerivWorkLimit at the start. An executable whose machine runs the engine
// slower (a browser's) sets less, so that a refusal comes as soon there.
void ExprSetWorkLimit(std::size_t units);
std::size_t ExprWorkLimit();

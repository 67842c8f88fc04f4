// The printer: a tree as canonical text in the parser's syntax, with
// parentheses by precedence and every sum and difference enclosed.
//
// A shared tree can stand for a text far longer than its nodes: once the
// buffer is full, the rest is only counted, each shared node at each level
// once (in memory of its own: where that ends, the length is SIZE_MAX). A tree
// deeper than the depth limit is cut where it passes it, its length SIZE_MAX.
//
// Offers: ExprPrint.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "expr/expr.h"
#include "expr/expr_owned.h"

namespace {

// A cut text ends with this, so that it reads as cut and never parses back.
constexpr char CutMark[] = "...>";
constexpr std::size_t CutMarkLength = sizeof CutMark - 1;

struct PrintOut {
  char* buffer;
  std::size_t capacity;
  std::size_t length;  // of the whole text, written or not (at most SIZE_MAX)
  // Once the buffer is full: the length of each shared node's text by the level it stands at.
  std::unordered_map<const ExprNode*, std::size_t> counted[3];
  std::size_t depth = 0;  // of the walk (ExprDepthGuard)
};

// No room for one more character beside the terminator. The length can stand at
// SIZE_MAX (a count that passed it), so nothing is added to it here.
bool Full(const PrintOut& out) { return out.capacity == 0 || out.length >= out.capacity - 1; }

void Count(PrintOut& out, std::size_t n) { out.length = n > SIZE_MAX - out.length ? SIZE_MAX : out.length + n; }

void Put(PrintOut& out, const char* text) {
  const std::size_t n = std::strlen(text);
  if (!Full(out)) {
    const std::size_t room = out.capacity - 1 - out.length;
    std::memcpy(out.buffer + out.length, text, n < room ? n : room);
  }
  Count(out, n);
}

const char* FunctionName(std::int16_t code) {
  switch (code) {
    case OpAbs: return "abs(";
    case OpArcCos: return "arccos(";
    case OpArcSin: return "arcsin(";
    case OpArcTan: return "arctan(";
    case OpCos: return "cos(";
    case OpExp: return "exp(";
    case OpLn: return "ln(";
    case OpLog: return "log(";
    case OpSin: return "sin(";
    case OpSqr: return "sqr(";
    case OpSqrt: return "sqrt(";
    case OpTan: return "tan(";
    default: return nullptr;
  }
}

const char* ProductSign(std::int16_t code) {
  switch (code) {
    case OpMult: return "*";
    case OpDiv: return "/";
    case OpMod: return "%";
    case OpMin: return " min ";
    case OpMax: return " max ";
    default: return nullptr;
  }
}

// Whether "(-" followed by the operand's text would read back as another
// function: the text begins with a power (negation binds tighter than "^"),
// or the operand is a MIN or MAX (negation binds tighter than they do).
bool NegationNeedsParens(const ExprNode* operand) {
  if (operand == nullptr) return false;
  switch (operand->Code) {
    case OpPower:
    case OpMin:
    case OpMax:
      return true;
    case OpMult:
    case OpDiv:
    case OpMod:
      return operand->Left != nullptr && operand->Left->Code == OpPower;
    default:
      return false;
  }
}

// The "%g" text of a number of at most six significant digits, from 0.0001 up
// to a million in magnitude: those digits, with the point where it belongs and
// no trailing zeros. Most numbers of a derivative are such (2, -0.5, 1.5), and
// this spares them the formatter. False for every other value.
//
// The digits m and the scale 10^k are the first for which m / 10^k gives the
// value back: the value is then the double nearest to that decimal, and
// rounding it to six significant digits, as "%g" does, gives the decimal.
bool ShortNumberText(double value, char (&text)[40]) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e6) || (magnitude < 1e-4 && value != 0) || std::signbit(value) != (value < 0)) return false;
  double scale = 1;
  for (int k = 0; k <= 10; ++k, scale *= 10) {
    const double m = std::nearbyint(magnitude * scale);
    if (m >= 1e6) return false;
    if (m / scale != magnitude) continue;
    char digits[8];
    int count = 0;
    for (long n = static_cast<long>(m); count == 0 || n != 0; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
    std::size_t at = 0;
    if (value < 0) text[at++] = '-';
    if (count <= k) {  // 0.0…digits
      text[at++] = '0';
      text[at++] = '.';
      for (int zeros = k - count; zeros > 0; --zeros) text[at++] = '0';
    }
    while (count > 0) {
      if (count == k && at > 0 && text[at - 1] != '.') text[at++] = '.';
      text[at++] = digits[--count];
    }
    text[at] = 0;
    return true;
  }
  return false;
}

void PrintText(PrintOut& out, const ExprNode* node, int level);

void PrintNode(PrintOut& out, const ExprNode* node, int level) {
  if (node == nullptr) return;
  const ExprDepthGuard guard(out.depth);
  if (!Full(out) || !ExprIsShared(node)) {
    PrintText(out, node, level);
    return;
  }
  auto& counted = out.counted[level];
  if (auto it = counted.find(node); it != counted.end()) {
    Count(out, it->second);
    return;
  }
  const std::size_t before = out.length;
  PrintText(out, node, level);
  counted.emplace(node, out.length - before);  // a saturated length stays saturated
}

void PrintText(PrintOut& out, const ExprNode* node, int level) {
  if (const char* name = FunctionName(node->Code)) {
    Put(out, name);
    PrintNode(out, node->Right, 0);
    Put(out, ")");
    return;
  }
  if (const char* sign = ProductSign(node->Code)) {
    if (level >= 1) Put(out, "(");
    PrintNode(out, node->Left, 1);
    Put(out, sign);
    PrintNode(out, node->Right, 1);
    if (level >= 1) Put(out, ")");
    return;
  }
  switch (node->Code) {
    case OpPlus:
    case OpMinus:
      Put(out, "(");
      PrintNode(out, node->Left, 0);
      Put(out, node->Code == OpPlus ? "+" : "-");
      PrintNode(out, node->Right, 0);
      Put(out, ")");
      return;
    case OpPower: {
      // "^" groups from the left, so a power as the exponent needs its own
      // parentheses: X^(2^3), where X^2^3 would read back as (X^2)^3.
      const bool enclose = node->Right != nullptr && node->Right->Code == OpPower;
      PrintNode(out, node->Left, 2);
      Put(out, enclose ? "^(" : "^");
      PrintNode(out, node->Right, 2);
      if (enclose) Put(out, ")");
      return;
    }
    case OpNegate: {
      const bool enclose = NegationNeedsParens(node->Right);
      Put(out, enclose ? "(-(" : "(-");
      PrintNode(out, node->Right, 0);
      Put(out, enclose ? "))" : ")");
      return;
    }
    case OpNumber: {
      char number[40];
      if (!ShortNumberText(node->Value, number)) std::snprintf(number, sizeof number, "%g", node->Value);
      Put(out, number);
      return;
    }
    case OpParameter: {
      const double v = node->Value;
      const char letter[2] = {v >= 0 && v <= 25 ? static_cast<char>('A' + static_cast<int>(v)) : '?', 0};
      Put(out, letter);
      return;
    }
    default:
      return;
  }
}

}  // namespace

std::size_t ExprPrint(const ExprNode* tree, char* buffer, std::size_t capacity) {
  if (buffer == nullptr) capacity = 0;
  PrintOut out{buffer, capacity, 0, {}};
  std::size_t cutAt = capacity;  // where the text ends when the depth limit cut it
  try {
    PrintNode(out, tree, 0);
  } catch (const std::bad_alloc&) {
    // Only counting past a full buffer takes memory: what fits is written.
    out.length = SIZE_MAX;
  } catch (const ExprTooDeep&) {
    // Past the depth limit: what was written stands, cut there.
    cutAt = out.length < capacity && capacity - out.length > 1 + CutMarkLength ? out.length + 1 + CutMarkLength : capacity;
    out.length = SIZE_MAX;
  }
  if (capacity == 0) return out.length;
  if (out.length < capacity) {
    buffer[out.length] = 0;
  } else if (capacity > CutMarkLength) {
    std::memcpy(buffer + cutAt - 1 - CutMarkLength, CutMark, CutMarkLength + 1);
  } else {
    buffer[0] = 0;
  }
  return out.length;
}

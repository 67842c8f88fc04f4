// The parser: function texts to trees, by an operator-precedence loop over a
// fixed stack, with seven failure codes.
//
// Offers: ExprParse, ExprTakeParseError (and, inside, ExprGetToken and
// ParseStack).
#include <cstdio>
#include <string>

#include "expr/expr.h"
#include "machine/base/ascii.h"

namespace {

// Turns a text into an expression tree by pushing and reducing on one stack. ExprParse fetches a
// token, reduces while the topmost terminal on the stack outranks it, then pushes the token or
// lets a ")" use up its "(". A reduced operand stays on the stack as a tree whose code carries
// OperandMark, and the search for the topmost terminal passes over it. Stack, last token and error
// code are shared by the whole file, so one parse must end before another starts. The stack owns
// its nodes until the finished tree goes to the caller.
constexpr int ParseStackSize = 100;

ExprNode* ParseStack[ParseStackSize] = {};
int parseTop = -1;  // index of the top entry, -1 while no parse holds the stack
std::int16_t parseError = 0;
std::int16_t lastToken = 0;

bool IsBinary(int code) { return (code >= OpPlus && code <= OpPower) || code == OpMin || code == OpMax; }
bool IsMarked(const ExprNode* entry) { return entry->Code >= OperandMark; }

// A terminal is reduced when its value here exceeds InputPrecedence of the coming token. Binary
// operators stand 10 higher here, so equal ones group from the left: in A-B-C, 20 meets 10 and
// gives (A-B)-C. Negation is the reverse, 65 against 70, so a second sign is pushed before the
// first is reduced. Against "^" it has 65 to 50, hence -A^2 is (-A)^2.
int StackPrecedence(int code) {
  if (ExprIsFunction(code)) return 100;
  switch (code) {
    case OpPlus: case OpMinus: return 20;
    case OpMult: case OpDiv: case OpMod: case OpMin: case OpMax: return 40;
    case OpPower: return 60;
    case OpNegate: return 65;
    case OpOpenParen: return 5;
    case OpCloseParen: return 120;
    case OpNumber: case OpParameter: return 120;
    default: return 5;  // OpStart, OpEnd
  }
}

int InputPrecedence(int code) {
  if (ExprIsFunction(code)) return 90;
  switch (code) {
    case OpPlus: case OpMinus: return 10;
    case OpMult: case OpDiv: case OpMod: case OpMin: case OpMax: return 30;
    case OpPower: return 50;
    case OpNegate: return 70;
    // Above a function's 100, so the "(" is stacked directly on the function, where CloseParen can
    // join the two.
    case OpOpenParen: return 110;
    case OpCloseParen: return 0;
    case OpNumber: case OpParameter: return 110;
    default: return 0;  // OpStart, OpEnd
  }
}

// Whether the characters at text[pos], text[pos + 1], ... are those of word.
bool Follows(const char* text, std::size_t pos, const char* word) {
  for (; *word != 0; ++word, ++pos)
    if (text[pos] != *word) return false;
  return true;
}

std::int16_t Undefined() {
  parseError = ParseUndefinedToken;
  return -1;
}

// A run of digits and points: its longest leading decimal number, read as the
// standard formatted reading does; a run without one (a lone ".") reads as 0.
// The run is read whole, whatever its length.
double ReadNumber(const char* run, std::size_t length) {
  // The copy ends with the run, so sscanf cannot read on into the text: "2E3" gives 2 here, not
  // 2000, and "1.2.3" gives 1.2.
  std::string copy(run, length);
  double value = 0.0;
  if (std::sscanf(copy.c_str(), "%lf", &value) != 1) value = 0.0;
  return value;
}

std::int16_t ReadToken(const char* text, std::size_t& pos, double& value);

// A word of two or more letters, starting at text[pos].
std::int16_t ReadWord(const char* text, std::size_t& pos, double& value) {
  const char first = text[pos++];
  switch (first) {
    case 'A':
      if (Follows(text, pos, "RC")) {
        pos += 2;
        // Skips blanks, so "ARC SIN" is accepted. Going around ExprGetToken leaves lastToken alone
        // until the whole word is read.
        switch (ReadToken(text, pos, value)) {
          case OpCos: return OpArcCos;
          case OpSin: return OpArcSin;
          case OpTan: return OpArcTan;
          default: return Undefined();
        }
      }
      if (Follows(text, pos, "BS")) { pos += 2; return OpAbs; }
      return Undefined();
    case 'C':
      if (Follows(text, pos, "OS")) { pos += 2; return OpCos; }
      return Undefined();
    case 'E':
      if (Follows(text, pos, "XP")) { pos += 2; return OpExp; }
      return Undefined();
    case 'L':
      if (Follows(text, pos, "OG")) { pos += 2; return OpLog; }
      if (Follows(text, pos, "N")) { pos += 1; return OpLn; }
      return Undefined();
    case 'M':
      if (Follows(text, pos, "IN")) { pos += 2; return OpMin; }
      if (Follows(text, pos, "AX")) { pos += 2; return OpMax; }
      return Undefined();
    case 'S':
      if (Follows(text, pos, "IN")) { pos += 2; return OpSin; }
      if (Follows(text, pos, "QR")) {
        pos += 2;
        // The longer name wins, and no name needs a break after it: SINX is SIN and X, but SQRTAN
        // is SQRT and an undefined AN.
        if (text[pos] != 'T') return OpSqr;
        pos += 1;
        return OpSqrt;
      }
      return Undefined();
    case 'T':
      if (Follows(text, pos, "AN")) { pos += 2; return OpTan; }
      return Undefined();
    default:
      return Undefined();
  }
}

std::int16_t ReadToken(const char* text, std::size_t& pos, double& value) {
  while (text[pos] == ' ' || text[pos] == '\t') ++pos;
  const char c = text[pos];
  if (c == 0) return OpEnd;
  // A capital is a parameter only when no other capital follows: "X" gives 23, while "XY" goes to
  // ReadWord and fails.
  if (AsciiIsUpper(c) && !AsciiIsUpper(text[pos + 1])) {
    value = c - 'A';
    ++pos;
    return OpParameter;
  }
  if (AsciiIsDigit(c) || c == '.') {
    const std::size_t start = pos;
    while (AsciiIsDigit(text[pos]) || text[pos] == '.') ++pos;
    value = ReadNumber(text + start, pos - start);
    return OpNumber;
  }
  if (AsciiIsUpper(c)) return ReadWord(text, pos, value);
  ++pos;
  switch (c) {
    case '+': return OpPlus;
    case '*': return OpMult;
    case '/': return OpDiv;
    case '%': return OpMod;
    case '^': return OpPower;
    case '(': return OpOpenParen;
    case ')': return OpCloseParen;
    case '-':
      // The sign is a negation where an operand has yet to begin: A--B gives OpMinus, then
      // OpNegate.
      if (lastToken == 0 || IsBinary(lastToken) || lastToken == OpNegate || lastToken == OpOpenParen) return OpNegate;
      return OpMinus;
    default:
      return Undefined();
  }
}

std::int16_t ExprGetToken(const char* text, std::size_t& pos, double& value) {
  lastToken = ReadToken(text, pos, value);
  return lastToken;
}

// Releases everything the stack holds and leaves code pending.
ExprNode* ParseFail(std::int16_t code) {
  parseError = code;
  for (; parseTop >= 0; --parseTop) {
    ExprFree(ParseStack[parseTop]);
    ParseStack[parseTop] = nullptr;
  }
  return nullptr;
}

// Releases the stack on any way out that did not hand its tree over,
// an allocation failure included.
struct ParseStackGuard {
  ~ParseStackGuard() {
    // True when an exception leaves ExprParse with entries on the stack; success and ParseFail
    // both leave parseTop at -1.
    if (parseTop >= 0) {
      const std::int16_t code = parseError;
      ParseFail(code);
    }
  }
};

void Push(std::int16_t code, double value) {
  // Made before parseTop moves, so an allocation that throws leaves no half-made entry for the
  // guard to release.
  ExprNode* node = ExprNewNode();
  node->Code = code;
  node->Value = (code == OpNumber || code == OpParameter) ? value : 0.0;
  ParseStack[++parseTop] = node;
}

void Pop() { ParseStack[parseTop--] = nullptr; }

void Unmark(ExprNode* entry) { entry->Code = static_cast<std::int16_t>(entry->Code - OperandMark); }
void Mark(ExprNode* entry) { entry->Code = static_cast<std::int16_t>(entry->Code + OperandMark); }

// The handle ending at the top: from one above the highest terminal below d.
// Returns 0 on success, or the failure code.
std::int16_t Reduce(int d) {
  // d is at least 1, as ExprParse handles OpStart itself; the unmarked OpStart in slot 0 ends the
  // walk down.
  int m = d - 1;
  while (IsMarked(ParseStack[m])) --m;
  ++m;
  const int t = parseTop;
  const int n = t - m + 1;
  if (n == 1) {
    ExprNode* entry = ParseStack[t];
    if (entry->Code != OpNumber && entry->Code != OpParameter) return ParseParamExpected;
    Mark(entry);
    return 0;
  }
  if (n == 2) {
    ExprNode* op = ParseStack[t - 1];
    if (op->Code == OpNegate) {
      ExprNode* operand = ParseStack[t];
      Unmark(operand);
      op->Right = operand;
      Mark(op);
      Pop();
      return 0;
    }
    if (op->Code == OpOpenParen) return ParseParenMismatch;
    // Reached by "*A", by "A+" and by a function without parentheses, such as "SIN X".
    return ParseOneOperand;
  }
  if (n == 3) {
    ExprNode* op = ParseStack[t - 1];
    // An unmarked entry here is the terminal in slot d itself, so both its neighbours are marked
    // and may be unmarked below. "*A B" has the marked A in the middle and fails.
    if (IsMarked(op) || !IsBinary(op->Code)) return ParseTwoOperands;
    ExprNode* right = ParseStack[t];
    ExprNode* left = ParseStack[t - 2];
    Unmark(right);
    Unmark(left);
    op->Right = right;
    op->Left = left;
    Mark(op);
    Pop();
    Pop();
    ParseStack[parseTop] = op;
    return 0;
  }
  return ParseWrongSyntax;
}

// ")" meeting the "(" in slot d.
std::int16_t CloseParen(int d) {
  // Exactly one operand must lie above the "(": "()" has none and "(A B)" has two.
  if (parseTop - d != 1) return ParseParenMismatch;
  ExprNode* operand = ParseStack[parseTop];
  ExprNode* open = ParseStack[d];
  ExprNode* below = ParseStack[d - 1];
  // In SIN(X) the function takes the operand and becomes an operand itself; otherwise the operand
  // moves down into the slot of the "(".
  if (!IsMarked(below) && ExprIsFunction(below->Code)) {
    Unmark(operand);
    below->Right = operand;
    Mark(below);
    Pop();
    Pop();
  } else {
    ParseStack[d] = operand;
    Pop();
  }
  ExprFreeNode(open);
  return 0;
}

}  // namespace

ExprNode* ExprParse(char* text) {
  static char empty[] = "";
  if (text == nullptr) text = empty;
  // Changes the caller's text in place, so it must be writable; the token reader knows only
  // capitals.
  for (char* c = text; *c != 0; ++c)
    *c = AsciiUpper(*c);
  lastToken = 0;
  parseError = 0;
  std::size_t pos = 0;

  ParseStackGuard guard;
  Push(OpStart, 0.0);
  for (;;) {
    double value = 0.0;
    const std::int16_t token = ExprGetToken(text, pos, value);
    if (parseError != 0) return ParseFail(parseError);
    for (;;) {
      int d = parseTop;
      while (IsMarked(ParseStack[d])) --d;
      const std::int16_t top = ParseStack[d]->Code;
      // In A+B*C the "*" is pushed over "+" (20 against 30); the end token then reduces C, the
      // product and the sum in turn.
      if (StackPrecedence(top) - InputPrecedence(token) <= 0) {
        // Slot 98 is the last one used: above OpStart, 98 nested "(" fit and the next fails.
        if (parseTop + 1 == ParseStackSize - 1) return ParseFail(ParseStackOverflow);
        Push(token, value);
        break;
      }
      std::int16_t failure = 0;
      if (token == OpCloseParen && top == OpOpenParen) {
        failure = CloseParen(d);
        if (failure != 0) return ParseFail(failure);
        break;  // the ")" is used up
      }
      // Both OpStart cases must be settled before Reduce, which would start its walk at slot -1.
      if (token == OpCloseParen && top == OpStart) return ParseFail(ParseParenMismatch);
      if (token == OpEnd && top == OpStart) {
        // Slot 1 must hold the only operand: "A B" leaves parseTop at 2, a text of blanks at 0.
        if (parseTop != 1) return ParseFail(ParseWrongSyntax);
        ExprNode* tree = ParseStack[1];
        Unmark(tree);
        // Emptying the stack hands the tree to the caller, since the guard then finds nothing to
        // release.
        Pop();
        ExprFreeNode(ParseStack[0]);
        Pop();
        return tree;
      }
      failure = Reduce(d);
      if (failure != 0) return ParseFail(failure);
    }
  }
}

std::int16_t ExprTakeParseError() {
  const std::int16_t code = parseError;
  // A failure is reported once; ExprParse also clears the code on entry, dropping one that was
  // never taken.
  parseError = 0;
  return code;
}

// lumaplot-expr: the expression engine from a shell. Prints a function text's
// tree, evaluates it, prints its first three derivatives or the result of
// simplifier passes; with no text on the command line it answers every line of
// standard input in turn.
//
// Exit status: 0 every text answered, 1 a wrong command line, 2 a text that does
// not parse, 3 a math library error or FPU fault (the first failure decides).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/messages.h"
#include "expr/expr.h"
#include "machine/fpu/fpmath.h"
#include "matherr/matherr.h"

namespace {

enum ToolStatus { ToolOk = 0, ToolUsage = 1, ToolParseFailed = 2, ToolMathFailed = 3 };

const char* const HelpText =
    "Usage: lumaplot-expr print [TEXT]\n"
    "       lumaplot-expr eval [TEXT] [LETTER=VALUE ...]\n"
    "       lumaplot-expr derive [-p LETTER] [TEXT]\n"
    "       lumaplot-expr simplify [-n PASSES] [TEXT]\n"
    "       lumaplot-expr --help\n"
    "\n"
    "Lumaplot's expression engine from the shell. TEXT is a function text as the\n"
    "plotter reads it, in any case: numbers, the letters A to Z, + - * / % ^,\n"
    "infix min and max, abs arccos arcsin arctan cos exp ln log sin sqr sqrt tan,\n"
    "parentheses. Quote it for the shell.\n"
    "\n"
    "  print    the printed (canonical) form of TEXT.\n"
    "  eval     the value of TEXT with 17 significant digits. Each LETTER=VALUE\n"
    "           sets a parameter (x=2, T=-0.5); all others are 0. A division by\n"
    "           zero gives the plotter's substitute value and the warning\n"
    "           \"Div by zero\" on the standard error stream.\n"
    "  derive   four lines: the printed form of TEXT and its first, second and\n"
    "           third derivative by LETTER (X when -p is not given). A level that\n"
    "           cannot be formed reads \"No derivative: \" and the reason; the\n"
    "           levels above it stay empty.\n"
    "  simplify the printed form of TEXT after PASSES passes of the simplifier\n"
    "           that cleans up derivatives (1 when -n is not given).\n"
    "\n"
    "Without TEXT, each line of standard input is a text, answered in turn with\n"
    "the same number of lines (4 for derive, 1 for the others); a text that fails\n"
    "answers with empty lines, so the answers stay in step. Messages then go to\n"
    "the standard error stream as \"line N: message\". A TEXT on the command line\n"
    "that fails prints nothing on the standard output.\n"
    "\n"
    "Errors, on the standard error stream: a text that does not parse gives the\n"
    "plotter's message (\"Wrong syntax\", \"Undefined token\", ...) and status 2, as\n"
    "does a text of more than 32768 characters (4096 for derive and simplify); a\n"
    "math library error or floating-point fault gives \"Math Error: \" and its\n"
    "message (\"DOMAIN err, func. sqrt\", \"numeric overflow\", ...) and status 3.\n"
    "A wrong command line gives status 1. The status of the first failure is the\n"
    "exit status; 0 when every text was answered.\n";

enum ToolCommand { CmdPrint, CmdEval, CmdDerive, CmdSimplify };

struct ToolOptions {
  ToolCommand command = CmdPrint;
  int param = ParamX;                          // derive: the letter to differentiate by
  long passes = 1;                             // simplify: how many passes
  std::vector<std::pair<int, double>> values;  // eval: LETTER=VALUE
  bool haveText = false;
  std::string text;
};

// Where a text came from, for its messages: line 0 is the command line.
long toolLine = 0;

void ToolMessage(const std::string& message) {
  if (toolLine > 0) std::fprintf(stderr, "line %ld: %s\n", toolLine, message.c_str());
  else std::fprintf(stderr, "%s\n", message.c_str());
}

// ---- the math trap: a library error or a fault abandons the text in hand
struct ToolMathError {
  std::string message;
};

int ToolMathHook(FpException* e) { throw ToolMathError{MathLibMessage(*e)}; }

void ToolFaultHandler(int faultCode) {
  const char* message = MathFaultMessage(faultCode);
  throw ToolMathError{message != nullptr ? message : "floating-point fault " + std::to_string(faultCode)};
}

void ToolArmTrap() {
  FpSetMathErrHook(ToolMathHook);
  FpSetFaultHandler(ToolFaultHandler);  // a delivery uninstalls it
}

struct ToolTreeFree {
  void operator()(ExprNode* tree) const { ExprFree(tree); }
};
using ToolTree = std::unique_ptr<ExprNode, ToolTreeFree>;

// The printed form, whole however long.
std::string ToolPrintTree(const ExprNode* tree) {
  std::string text(256, '\0');
  std::size_t length = ExprPrint(tree, text.data(), text.size() + 1);
  if (length > text.size()) {
    text.assign(length, '\0');
    ExprPrint(tree, text.data(), text.size() + 1);
  }
  text.resize(length);
  return text;
}

// Longer texts are refused: the engine's walks recurse once per level of the
// tree, so a text of a hundred thousand characters would exhaust the stack
// (simplification, with its larger frames, sooner), and a derivative's raw tree
// can grow with the square of the text's length before it is found too
// complex. Both limits are far above the line editor's 1023 characters; the
// first leaves room to read back long derivatives.
constexpr std::size_t ToolMaxText = 32768;
constexpr std::size_t ToolMaxRebuildText = 4096;  // derive, simplify

// The tree of text, or null after its message.
ToolTree ToolParse(std::string text, std::size_t maxLength) {
  if (text.size() > maxLength) {
    ToolMessage("Text too long (more than " + std::to_string(maxLength) + " characters)");
    return nullptr;
  }
  ExprTakeParseError();
  ToolTree tree(ExprParse(text.data()));
  if (!tree) ToolMessage(ParseErrorMessage(ExprTakeParseError()));
  return tree;
}

void ToolWarnDivByZero() {
  if (ExprTakeEvalError() == EvalDivByZero) ToolMessage("Warning: Div by zero");
}

// Answers one text and returns the status. In step (reading standard input) it
// writes exactly the command's number of lines on standard output; otherwise a
// text that failed writes nothing.
int ToolAnswer(const ToolOptions& options, const std::string& text, bool inStep) {
  const int lineCount = options.command == CmdDerive ? 4 : 1;
  std::vector<std::string> lines(lineCount);
  int status = ToolOk;
  ToolArmTrap();
  try {
    const bool rebuilds = options.command == CmdDerive || options.command == CmdSimplify;
    ToolTree tree = ToolParse(text, rebuilds ? ToolMaxRebuildText : ToolMaxText);
    if (!tree) {
      status = ToolParseFailed;
    } else if (options.command == CmdPrint) {
      lines[0] = ToolPrintTree(tree.get());
    } else if (options.command == CmdEval) {
      for (double& v : ParamValues) v = 0;
      for (const auto& [n, value] : options.values) ExprSetParam(value, n);
      double value = ExprEval(tree.get());
      char number[64];
      std::snprintf(number, sizeof number, "%.17g", value);
      lines[0] = number;
    } else if (options.command == CmdSimplify) {
      for (long pass = 0; pass < options.passes; ++pass) {
        bool changed = false;
        tree.reset(ExprSimplify(tree.get(), &changed));
      }
      lines[0] = ToolPrintTree(tree.get());
    } else {
      lines[0] = ToolPrintTree(tree.get());
      ExprTakeDerivError();
      ToolTree level = std::move(tree);
      for (int i = 1; i <= 3; ++i) {
        ToolTree d(ExprDerive(level.get(), options.param));
        if (int code = ExprTakeDerivError(); code != 0) {
          lines[static_cast<std::size_t>(i)] = std::string("No derivative: ") + DerivErrorMessage(code);
          break;
        }
        lines[static_cast<std::size_t>(i)] = ToolPrintTree(d.get());
        level = std::move(d);
      }
    }
  } catch (const ToolMathError& e) {
    ToolMessage("Math Error: " + e.message);
    status = ToolMathFailed;
  }
  ToolWarnDivByZero();
  if (status != ToolOk && !inStep) return status;
  for (const std::string& line : lines) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
  return status;
}

// ---- the command line
// A letter A to Z in either case, as its parameter number.
bool ToolLetter(char c, int& n) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z') return false;
  n = c - 'A';
  return true;
}

// A letter and "=": an assignment (no function text holds "=").
bool ToolLooksLikeAssignment(const char* arg) {
  int n = 0;
  return ToolLetter(arg[0], n) && arg[1] == '=';
}

// LETTER=VALUE of the assignment shape: the letter, and a value that is a
// whole number text.
bool ToolAssignment(const char* arg, int& n, double& value) {
  ToolLetter(arg[0], n);
  char* end = nullptr;
  value = std::strtod(arg + 2, &end);
  return end != arg + 2 && *end == '\0';
}

bool ToolCount(const char* s, long& n) {
  char* end = nullptr;
  n = std::strtol(s, &end, 10);
  return end != s && *end == '\0' && n >= 0 && n <= 1000;
}

int ToolUsageError(const std::string& message) {
  std::fprintf(stderr, "lumaplot-expr: %s\nTry 'lumaplot-expr --help'.\n", message.c_str());
  return ToolUsage;
}

int ToolMain(int argc, char** argv) {
  if (argc < 2) return ToolUsageError("no command given");
  for (int i = 1; i < argc; ++i) {  // "-h" only first: elsewhere it is the text -H
    if (std::strcmp(argv[i], "--help") == 0 || (i == 1 && std::strcmp(argv[i], "-h") == 0)) {
      std::fputs(HelpText, stdout);
      return ToolOk;
    }
  }
  ToolOptions options;
  const std::string command = argv[1];
  if (command == "print") options.command = CmdPrint;
  else if (command == "eval") options.command = CmdEval;
  else if (command == "derive") options.command = CmdDerive;
  else if (command == "simplify") options.command = CmdSimplify;
  else return ToolUsageError("unknown command '" + command + "'");

  bool optionsDone = false;
  for (int i = 2; i < argc; ++i) {
    const char* arg = argv[i];
    if ((options.command == CmdDerive || options.command == CmdSimplify) && !optionsDone) {
      if (std::strcmp(arg, "--") == 0) {
        optionsDone = true;
        continue;
      }
      if (options.command == CmdDerive && std::strcmp(arg, "-p") == 0) {
        if (i + 1 >= argc || argv[i + 1][0] == '\0' || argv[i + 1][1] != '\0' ||
            !ToolLetter(argv[i + 1][0], options.param))
          return ToolUsageError("-p needs a letter A to Z");
        ++i;
        continue;
      }
      if (options.command == CmdSimplify && std::strcmp(arg, "-n") == 0) {
        if (i + 1 >= argc || !ToolCount(argv[i + 1], options.passes))
          return ToolUsageError("-n needs a number of passes, 0 to 1000");
        ++i;
        continue;
      }
    }
    if (options.command == CmdEval && ToolLooksLikeAssignment(arg)) {
      int n = 0;
      double value = 0;
      if (!ToolAssignment(arg, n, value)) return ToolUsageError(std::string("not a LETTER=VALUE: '") + arg + "'");
      options.values.emplace_back(n, value);
      continue;
    }
    if (options.haveText) return ToolUsageError(std::string("more than one TEXT: '") + arg + "'");
    options.haveText = true;
    options.text = arg;
  }

  if (options.haveText) return ToolAnswer(options, options.text, false);

  int status = ToolOk;
  std::string line;
  while (std::getline(std::cin, line)) {
    ++toolLine;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int s = ToolAnswer(options, line, true);
    if (status == ToolOk) status = s;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) { return ToolMain(argc, argv); }

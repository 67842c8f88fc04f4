// lumaplot-expr: the expression engine from a shell. Prints a function text's
// tree, evaluates it, prints its first three derivatives or the result of
// simplifier passes; with no text on the command line it answers every line of
// standard input in turn.
//
// Exit status: 0 every text answered, 1 a wrong command line, 2 a text that does
// not parse, 3 a math library error or FPU fault (the first failure decides);
// 71 not enough memory; 74 output lost (the reading stops there, and this
// status holds over the others).
#include <getopt.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "expr/expr.h"
#include "expr/expr_messages.h"
#include "machine/base/ascii.h"
#include "machine/dos/dos.h"
#include "machine/fpu/fpmath.h"
#include "machine/host/stack.h"

namespace {

enum ToolStatus {
  ToolOk = 0,
  ToolUsage = 1,
  ToolParseFailed = 2,
  ToolMathFailed = 3,
  ToolNoMemory = HostNoMemory,
  ToolOutputLost = DosOutputLost,
};
constexpr int ToolGoOn = -1;  // no status yet: the tool goes on

const char* const HelpText =
    "Usage: lumaplot-expr print [TEXT]\n"
    "       lumaplot-expr eval [TEXT] [LETTER=VALUE ...]\n"
    "       lumaplot-expr derive [-p LETTER | --param=LETTER] [TEXT]\n"
    "       lumaplot-expr simplify [-n PASSES | --passes=PASSES] [TEXT]\n"
    "       lumaplot-expr --help | --version\n"
    "\n"
    "Lumaplot's expression engine from the shell: it reads function texts as the\n"
    "plotter does and answers with their printed (canonical) forms, values,\n"
    "derivatives or simplified forms. TEXT is a function text in any case:\n"
    "numbers, the letters A to Z, + - * / % ^, infix min and max, abs arccos\n"
    "arcsin arctan cos exp ln log sin sqr sqrt tan, parentheses. Quote it for the\n"
    "shell; put -- before a TEXT that reads like an option (-- -p).\n"
    "\n"
    "  print    the printed form of TEXT.\n"
    "  eval     the value of TEXT with 17 significant digits. Each LETTER=VALUE\n"
    "           sets a parameter (x=2, T=-0.5); all others are 0. A division by\n"
    "           zero gives the plotter's substitute value and the warning\n"
    "           \"Div by zero\" on the standard error stream.\n"
    "  derive   four lines: the printed form of TEXT and its first, second and\n"
    "           third derivative by LETTER (X when no letter is given). A level\n"
    "           that cannot be formed reads \"No derivative: \" and the reason; the\n"
    "           levels above it stay empty. A math error while a level is formed\n"
    "           leaves that level and the ones above it empty. A printed form\n"
    "           longer than 1000000 characters is cut there and ends in \"...>\".\n"
    "  simplify the printed form of TEXT after PASSES passes of the simplifier\n"
    "           that cleans up derivatives (1 when no number is given).\n"
    "\n"
    "Without TEXT, each line of standard input is a text, answered in turn with\n"
    "the same number of lines (4 for derive, 1 for the others); a text that fails\n"
    "answers with empty lines in their place, so the answers stay in step.\n"
    "Messages then go to the standard error stream as \"line N: message\".\n"
    "A TEXT on the command line answers the same way, except that a text that\n"
    "fails prints nothing on the standard output; but derive, after a math error,\n"
    "prints its four lines all the same: the printed form, the levels formed\n"
    "before the error, and empty lines for the rest.\n"
    "\n"
    "Errors, on the standard error stream: a text that does not parse gives the\n"
    "plotter's message (\"Wrong syntax\", \"Undefined token\", ...) and status 2,\n"
    "as does a text of more than 32768 characters (4096 for derive and simplify;\n"
    "fewer where the machine gives a smaller stack, ulimit -s and -v) with \"Text\n"
    "too long\" and a line holding a NUL byte; a math library error or\n"
    "floating-point fault gives \"Math Error: \" and its message (\"DOMAIN err,\n"
    "func. sqrt\", \"numeric overflow\", ...) and status 3. A wrong command line\n"
    "gives status 1. The status of the first failure is the exit status; 0 when\n"
    "every text was answered. Output that cannot be written (a full disk, a closed\n"
    "standard output, a pipe whose reader has gone) is told on the standard error\n"
    "stream, ends the reading of standard input and gives status 74, over any other.\n"
    "Status 71: the machine cannot give the memory the engine needs: its least\n"
    "stack, or the memory for a text (\"Not enough memory for the text\").\n";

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

int ToolMathHook(FpException* e) { throw ToolMathError{FpErrorMessage(*e)}; }

void ToolFaultHandler(int faultCode) {
  const char* message = FpFaultMessage(faultCode);
  throw ToolMathError{message != nullptr ? message : "floating-point fault " + std::to_string(faultCode)};
}

void ToolArmTrap() {
  FpSetMathErrHook(ToolMathHook);
  FpSetFaultHandler(ToolFaultHandler);  // a delivery uninstalls it
}

// The printed form, whole up to ToolMaxPrinted characters; a longer one (a
// third derivative of a long product can run to billions) is cut there, and
// ends in the printer's mark of a cut text.
constexpr std::size_t ToolMaxPrinted = 1000000;

std::string ToolPrintTree(const ExprNode* tree) {
  std::string text(256, '\0');
  std::size_t length = ExprPrint(tree, text.data(), text.size() + 1);
  if (length > text.size()) {
    text.assign(length < ToolMaxPrinted ? length : ToolMaxPrinted, '\0');
    ExprPrint(tree, text.data(), text.size() + 1);
  }
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Longer texts are refused: the engine's walks recurse once per level of the
// tree, so a text of a hundred thousand characters would exhaust the stack
// (simplification, with its larger frames, sooner), and a derivative's passes
// make nodes with the square of the text's length and more before it is found
// too complex. Both limits are far above the line editor's 1023 characters; the
// first leaves room to read back long derivatives.
constexpr std::size_t ToolMaxText = 32768;
constexpr std::size_t ToolMaxRebuildText = 4096;  // derive, simplify
// The stack the walks take per character of a text, about twice what a plain
// build was measured to take (print 74 bytes, simplify 80; derive 770, on a
// product of 2048 factors, whose derivatives are deeper than the text), so
// that on a smaller stack than HostRunOnStack asks for the limits shrink to
// what fits.
constexpr std::size_t ToolStackPerChar = 160 * HostFrameScale;
constexpr std::size_t ToolRebuildStackPerChar = 1600 * HostFrameScale;  // derive, simplify
constexpr std::size_t ToolLeastStack = (std::size_t{64} << 10) * HostFrameScale;

std::string ToolTooLong(std::size_t maxLength) {
  return "Text too long (more than " + std::to_string(maxLength) + " characters)";
}

// The tree of text, or null after its message.
ExprTree ToolParse(std::string text, std::size_t maxLength) {
  if (text.size() > maxLength) {
    ToolMessage(ToolTooLong(maxLength));
    return nullptr;
  }
  ExprTakeParseError();
  ExprTree tree(ExprParse(text.data()));
  if (!tree) ToolMessage(ParseErrorMessage(ExprTakeParseError()));
  return tree;
}

void ToolWarnDivByZero() {
  if (ExprTakeEvalError() == EvalDivByZero) ToolMessage("Warning: Div by zero");
}

std::size_t ToolLineCount(const ToolOptions& options) { return options.command == CmdDerive ? 4 : 1; }

std::size_t ToolMaxTextOf(const ToolOptions& options) {
  const bool rebuilds = options.command == CmdDerive || options.command == CmdSimplify;
  const std::size_t fits = HostStackRoom() / (rebuilds ? ToolRebuildStackPerChar : ToolStackPerChar);
  return std::min(rebuilds ? ToolMaxRebuildText : ToolMaxText, fits);
}

// The lines written and flushed; ToolOutputLost when any output did not arrive.
int ToolWriteLines(const std::vector<std::string>& lines, int status) {
  for (const std::string& line : lines) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  return DosOutputKept() ? status : ToolOutputLost;
}

// Answers one text and returns the status. In step (reading standard input) it
// writes exactly the command's number of lines on standard output; otherwise a
// text that failed writes nothing, but for a derivative's math error, which
// leaves the levels formed before it.
int ToolAnswer(const ToolOptions& options, const std::string& text, bool inStep) {
  std::vector<std::string> lines(ToolLineCount(options));
  int status = ToolOk;
  ToolArmTrap();
  try {
    ExprTree tree = ToolParse(text, ToolMaxTextOf(options));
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
      ExprTree level = std::move(tree);
      for (int i = 1; i <= 3; ++i) {
        ExprTree d(ExprDerive(level.get(), options.param));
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
  } catch (const std::bad_alloc&) {  // the text's trees let go as the throw passed them
    ToolMessage("Not enough memory for the text");
    status = ToolNoMemory;
  }
  ToolWarnDivByZero();
  const bool deriveAnswered = options.command == CmdDerive && status == ToolMathFailed;
  if (inStep || status == ToolOk || deriveAnswered) return ToolWriteLines(lines, status);
  return status;
}

// A line of standard input refused before it is parsed: its message, and empty
// lines in place of its answer.
int ToolRefuse(const ToolOptions& options, const std::string& message) {
  ToolMessage(message);
  return ToolWriteLines(std::vector<std::string>(ToolLineCount(options)), ToolParseFailed);
}

// ---- the command line
// A letter A to Z in either case, as its parameter number.
bool ToolLetter(char c, int& n) {
  c = AsciiUpper(c);
  if (!AsciiIsUpper(c)) return false;
  n = c - 'A';
  return true;
}

// A letter and "=": an assignment (no function text holds "=").
bool ToolLooksLikeAssignment(const char* arg) {
  int n = 0;
  return ToolLetter(arg[0], n) && arg[1] == '=';
}

// LETTER=VALUE of the assignment shape: the letter, and a value that is a
// finite number to the end of the argument (2, -0.5, 1e3; not inf, nan or 1e999,
// which no plotter's sample can be).
bool ToolAssignment(const char* arg, int& n, double& value) {
  ToolLetter(arg[0], n);
  char* end = nullptr;
  value = std::strtod(arg + 2, &end);
  return end != arg + 2 && *end == '\0' && std::isfinite(value);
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

// "--" and a name of two letters or more, with or without "=VALUE".
bool ToolLooksLikeLongOption(const char* arg) {
  if (std::strncmp(arg, "--", 2) != 0) return false;
  std::size_t letters = 0;
  const char* p = arg + 2;
  for (; AsciiIsLetter(*p) || (*p == '-' && letters > 0); ++p) ++letters;
  return letters >= 2 && (*p == '\0' || *p == '=');
}

// ---- standard input, one line at a time
enum class ToolLineState { Text, TooLong, HasNul, End };

// Reads the next line of standard input into line (without its end). A line is
// stored only up to `keep` characters: past them, the rest of the line is
// skipped, so that a line without end (/dev/zero) costs no memory.
ToolLineState ToolReadLine(std::string& line, std::size_t keep) {
  line.clear();
  bool nul = false, tooLong = false, any = false;
  int c = 0;
  while ((c = std::getchar()) != EOF && c != '\n') {
    any = true;
    if (tooLong) continue;
    if (line.size() == keep) {
      tooLong = true;
      line.clear();
      continue;
    }
    if (c == '\0') nul = true;
    line.push_back(static_cast<char>(c));
  }
  if (c == EOF && !any) return ToolLineState::End;
  if (tooLong) return ToolLineState::TooLong;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return nul ? ToolLineState::HasNul : ToolLineState::Text;
}

int ToolAnswerLines(const ToolOptions& options) {
  const std::size_t maxLength = ToolMaxTextOf(options);
  int status = ToolOk;
  std::string line;
  for (;;) {
    // One more character than the limit: a line of the limit's length ended by "\r\n".
    const ToolLineState state = ToolReadLine(line, maxLength + 1);
    if (state == ToolLineState::End) break;
    ++toolLine;
    int s = ToolOk;
    if (state == ToolLineState::TooLong) s = ToolRefuse(options, ToolTooLong(maxLength));
    else if (state == ToolLineState::HasNul) s = ToolRefuse(options, "Text refused: it holds a NUL byte");
    else s = ToolAnswer(options, line, true);
    if (s == ToolOutputLost) return s;
    if (status == ToolOk) status = s;
  }
  return status;
}

// ---- the command line
void ToolVersion() { std::printf("lumaplot-expr (Lumaplot) %s\n", LUMAPLOT_VERSION); }

// Options come before and between the operands (TEXT, LETTER=VALUE), up to "--".
// An argument that starts with "-" but is no option of the command is an operand:
// a text such as -x or -1+x.
// The command the first argument names; false when it names none.
bool ToolCommandNamed(const std::string& name, ToolCommand& command) {
  if (name == "print") command = CmdPrint;
  else if (name == "eval") command = CmdEval;
  else if (name == "derive") command = CmdDerive;
  else if (name == "simplify") command = CmdSimplify;
  else return false;
  return true;
}

// The options of options.command from the arguments after the command, into
// options, and its operands in their order. ToolGoOn, or the status to end with
// (after --help, --version or a usage error).
int ToolScanArguments(int argc, char** argv, ToolOptions& options, std::vector<std::string>& operands) {
  enum { OptHelp = 'h', OptVersion = 'V', OptParam = 'p', OptPasses = 'n' };
  const option commonOptions[] = {{"help", no_argument, nullptr, OptHelp},
                                  {"version", no_argument, nullptr, OptVersion},
                                  {nullptr, 0, nullptr, 0}};
  const option deriveOptions[] = {commonOptions[0], commonOptions[1],
                                  {"param", required_argument, nullptr, OptParam}, {nullptr, 0, nullptr, 0}};
  const option simplifyOptions[] = {commonOptions[0], commonOptions[1],
                                    {"passes", required_argument, nullptr, OptPasses}, {nullptr, 0, nullptr, 0}};
  // "+": no reordering, so the scan stops at an operand; ":": a missing value is told apart.
  const option* longOptions = commonOptions;
  const char* shortOptions = "+:";
  if (options.command == CmdDerive) {
    longOptions = deriveOptions;
    shortOptions = "+:p:";
  } else if (options.command == CmdSimplify) {
    longOptions = simplifyOptions;
    shortOptions = "+:n:";
  }

  opterr = 0;
  // Each scan runs over args[base + 1 ...], args[base] standing for the program's
  // name: first the command, then the operand last taken.
  char** args = argv + 1;
  const int count = argc - 1;
  for (int base = 0; base + 1 < count;) {
    char** scan = args + base;
    const int scanCount = count - base;
    optind = 0;  // a fresh scan
    int at = 1, c = 0;
    while ((c = getopt_long(scanCount, scan, shortOptions, longOptions, nullptr)) != -1) {
      if (c == '?' || c == ':') break;
      if (c == OptHelp) {
        std::fputs(HelpText, stdout);
        return ToolOk;
      }
      if (c == OptVersion) {
        ToolVersion();
        return ToolOk;
      }
      if (c == OptParam && (optarg[0] == '\0' || optarg[1] != '\0' || !ToolLetter(optarg[0], options.param)))
        return ToolUsageError("-p needs a letter A to Z");
      if (c == OptPasses && !ToolCount(optarg, options.passes))
        return ToolUsageError("-n needs a number of passes, 0 to 1000");
      at = optind;
    }
    if (c == ':') return ToolUsageError(std::string(scan[at]) + " needs a value");
    if (at >= scanCount) break;
    if (c == -1 && optind > at) {  // "--": all the rest are operands
      for (int i = optind; i < scanCount; ++i) operands.emplace_back(scan[i]);
      break;
    }
    // An operand, or an argument that is no option of this command: a text such
    // as -x or --x, unless it is named like a long option (no text holds two
    // adjacent letters).
    if (c == '?' && ToolLooksLikeLongOption(scan[at]))
      return ToolUsageError(std::string("unknown option '") + scan[at] + "'");
    operands.emplace_back(scan[at]);
    base += at;
  }
  return ToolGoOn;
}

// The operands into options: eval's LETTER=VALUE assignments and the one TEXT.
// ToolGoOn, or the status of a usage error.
int ToolTakeOperands(const std::vector<std::string>& operands, ToolOptions& options) {
  for (const std::string& operand : operands) {
    const char* arg = operand.c_str();
    if (options.command == CmdEval && ToolLooksLikeAssignment(arg)) {
      int n = 0;
      double value = 0;
      if (!ToolAssignment(arg, n, value)) return ToolUsageError(std::string("not a LETTER=VALUE: '") + arg + "'");
      options.values.emplace_back(n, value);
      continue;
    }
    if (options.haveText) return ToolUsageError(std::string("more than one TEXT: '") + arg + "'");
    options.haveText = true;
    options.text = operand;
  }
  return ToolGoOn;
}

int ToolMain(int argc, char** argv) {
  if (argc < 2) return ToolUsageError("no command given");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    std::fputs(HelpText, stdout);
    return ToolOk;
  }
  if (command == "--version") {
    ToolVersion();
    return ToolOk;
  }
  ToolOptions options;
  if (!ToolCommandNamed(command, options.command)) return ToolUsageError("unknown command '" + command + "'");
  std::vector<std::string> operands;
  if (const int status = ToolScanArguments(argc, argv, options, operands); status != ToolGoOn) return status;
  if (const int status = ToolTakeOperands(operands, options); status != ToolGoOn) return status;
  if (options.haveText) return ToolAnswer(options, options.text, false);
  return ToolAnswerLines(options);
}

}  // namespace

// The engine recurses per level of a tree: its work runs on a stack of known
// size, so the text limits hold whatever stack the process was given.
// Output lost anywhere, the help and the messages included, decides the status.
int main(int argc, char** argv) {
  const int status = HostRunOnStack(HostDefaultStackBytes, ToolLeastStack, ToolMain, argc, argv);
  return DosOutputKept() ? status : ToolOutputLost;
}

// lumaplot-expr from outside: the built binary run as a subprocess, its printed
// forms, values, derivatives, messages, exit codes and the line mode.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../expr/engine_cases.h"
#include "../expr/printed_forms.h"
#include "harness/harness.h"
#include "machine/dos/dos.h"
#include "shell/lumaplot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ToolRun {
  int status = -1;
  std::string out, err;
  long maxRssKb = 0;  // the child's peak resident memory
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program with args in a fresh directory holding the given files,
// feeding input on its standard input; with stackBytes, under that stack limit
// (as ulimit -s sets it); with outTo, standard output goes to that existing file.
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                   const std::vector<std::pair<std::string, std::string>>& files = {}, rlim_t stackBytes = 0,
                   const std::string& outTo = "") {
  char dir[] = "/tmp/lumaplot-tool-XXXXXX";
  if (mkdtemp(dir) == nullptr) ADD_FAILURE() << "mkdtemp";
  const std::string base = dir;
  const std::string inPath = base + "/in", outPath = base + "/out", errPath = base + "/err";
  std::ofstream(inPath, std::ios::binary) << input;
  for (const auto& [name, contents] : files) std::ofstream(base + "/" + name, std::ios::binary) << contents;

  std::vector<std::string> argvText = {program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  ToolRun run;
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(inPath.c_str(), O_RDONLY);
    int out = outTo.empty() ? open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : open(outTo.c_str(), O_WRONLY);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(dir) != 0) _exit(126);
    if (stackBytes != 0) {
      const rlimit limit{stackBytes, stackBytes};
      if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(126);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int wstatus = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &wstatus, 0, &usage) != pid) {
    ADD_FAILURE() << "could not run " << program;
  } else {
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.maxRssKb = usage.ru_maxrss;
  }
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  std::remove(inPath.c_str());
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  for (const auto& file : files) std::remove((base + "/" + file.first).c_str());
  rmdir(dir);
  return run;
}

ToolRun RunTool(const std::vector<std::string>& args, const std::string& input = "", rlim_t stackBytes = 0) {
  return RunProgram(LUMAPLOT_EXPR_TOOL, args, input, {}, stackBytes);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// ---- printed forms

struct PrintCase {
  const char* text;
  const char* printed;
};

TEST(ToolPrint, PrintedForms) {
  for (const PrintedForm& c : PrintedForms) {
    ToolRun r = RunTool({"print", c.text});
    EXPECT_EQ(r.status, 0) << c.text << "\n" << r.err;
    EXPECT_EQ(r.out, std::string(c.printed) + "\n") << c.text;
    EXPECT_EQ(r.err, "") << c.text;
  }
}

// Where the printed form reads back, printing it again changes nothing.
TEST(ToolPrint, PrintedNegationsReadBackAsTheSameFunction) {
  const char* texts[] = {"-(x^2)", "-(x min 2)", "-(x max 2)", "-((1-sqr(x))^-0.5)", "-(x^2)^3", "-(-(x^2))"};
  for (const char* text : texts) {
    ToolRun once = RunTool({"print", text});
    ASSERT_EQ(once.status, 0) << text;
    std::string printed = Lines(once.out).at(0);
    ToolRun twice = RunTool({"print", printed});
    EXPECT_EQ(twice.out, once.out) << text;
    for (const char* x : {"x=0.5", "x=-3", "x=1.25"}) {
      ToolRun a = RunTool({"eval", text, x});
      ToolRun b = RunTool({"eval", printed, x});
      EXPECT_EQ(a.out, b.out) << text << " at " << x;
    }
  }
}

TEST(ToolPrint, LongTextsArePrintedWhole) {
  std::string text = "x";
  for (int i = 0; i < 499; ++i) text += "+x";
  std::string expected = std::string(499, '(') + "X";
  for (int i = 0; i < 499; ++i) expected += "+X)";
  ToolRun r = RunTool({"print", text});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected + "\n");
}

// ---- derivatives

// The text's printed form, then each level's line, as far as the table pins them.
void ExpectDerivativeLines(const std::vector<std::string>& args, const PrintedDerivative& c) {
  std::vector<std::string> command = {"derive"};
  command.insert(command.end(), args.begin(), args.end());
  ToolRun r = RunTool(command);
  SCOPED_TRACE(args.back());
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0], c.printed);
  for (std::size_t i = 0; i < 3 && c.levels[i] != nullptr; ++i) EXPECT_EQ(lines[i + 1], c.levels[i]) << "level " << i + 1;
}

TEST(ToolDerive, PrintedDerivatives) {
  for (const PrintedDerivative& c : PrintedDerivatives) ExpectDerivativeLines({c.text}, c);
  // By another parameter, named either way; a text that looks like an option.
  ExpectDerivativeLines({"-p", "t", "x*t"}, {"x*t", "X*T", {"X", "0", "0"}});
  ExpectDerivativeLines({"-p", "T", "sin(t)"}, {"sin(t)", "sin(T)", {"cos(T)", "(-sin(T))", "(-cos(T))"}});
  ExpectDerivativeLines({"--", "-x"}, {"-x", "(-X)", {"-1", "0", "0"}});
}

TEST(ToolDerive, LevelsWithoutADerivative) {
  for (const UnderivableText& c : UnderivableTexts) {
    ToolRun r = RunTool({"derive", c.text});
    SCOPED_TRACE(c.text);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_FALSE(lines[0].empty());
    EXPECT_EQ(lines[1], std::string("No derivative: ") + c.message);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "");
  }
}

// The third derivative of this one prints past the plotter's 1024 bytes.
TEST(ToolDerive, LongDerivativesArePrintedWhole) {
  ToolRun r = RunTool({"derive", "arctan(x)/sqrt(x+1)"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_GT(lines[3].size(), 1024u);
  // Whole: it parses and evaluates like the others.
  ToolRun e = RunTool({"eval", lines[3], "x=0.5"});
  EXPECT_EQ(e.status, 0) << e.err;
}

// Adversarial texts of the line editor's length answer with their derivatives or
// "Too complex." for a level, and nothing else.
TEST(ToolDerive, HugeTextsEndInDerivativesOrTooComplex) {
  std::string product = "x", nested = "x", sum = "x";
  while (product.size() + 2 <= 1023) product += "*x";
  // Nested as deep as the parser's stack allows, chains of them summed.
  std::string chain = "x";
  for (int depth = 0; depth < 45; ++depth) chain = std::string(depth % 2 == 0 ? "sin(" : "cos(") + chain + ")";
  nested = chain;
  while (nested.size() + 1 + chain.size() <= 1023) nested += "+" + chain;
  while (sum.size() + 6 <= 1023) sum += "+x^3";
  std::string input = product + "\n" + nested + "\n" + sum + "\n";
  ToolRun r = RunTool({"derive"}, input);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 12u);
  for (std::size_t t = 0; t < 3; ++t) {
    bool failed = false;
    for (std::size_t i = 1; i < 4; ++i) {
      const std::string& line = lines[t * 4 + i];
      if (failed) {
        EXPECT_EQ(line, "") << "text " << t << " level " << i;
      } else if (line.rfind("No derivative: ", 0) == 0) {
        EXPECT_EQ(line, "No derivative: Too complex.");
        failed = true;
      } else {
        EXPECT_FALSE(line.empty());
      }
    }
  }
}

// ---- simplification passes

TEST(ToolSimplify, SinglePasses) {
  const PrintCase cases[] = {
      {"0+x", "X"},        {"x-0", "X"},           {"x*1", "X"},
      {"1*x", "X"},        {"x/1", "X"},           {"x^1", "X"},
      {"-(-x)", "X"},      {"x*0", "0"},           {"0*x", "0"},
      {"0/x", "0"},        {"x-x", "0"},           {"x/x", "1"},
      {"x^0", "1"},        {"0-x", "(-X)"},        {"x+x", "X*2"},
      {"sin(x)+sin(x)", "sin(X)*2"},               {"x*x", "sqr(X)"},
      {"(x+1)*(1+x)", "sqr((1+X))"},               {"x+(-y)", "(X-Y)"},
      {"(-y)+x", "(X-Y)"}, {"x-(-y)", "(X+Y)"},    {"2*3+x", "(6+X)"},
      {"2*(3*x)", "X*6"},  {"(x*2)*3", "6*X"},     {"x+(y+z)", "(Z+(X+Y))"},
      {"(x+y)+z", "((Y+Z)+X)"},                    {"(2*x^1)*1", "X*2"},
      {"2+x+3", "((X+3)+2)"},
  };
  for (const PrintCase& c : cases) {
    ToolRun r = RunTool({"simplify", c.text});
    EXPECT_EQ(r.status, 0) << c.text;
    EXPECT_EQ(r.out, std::string(c.printed) + "\n") << c.text;
  }
}

TEST(ToolSimplify, PassCount) {
  EXPECT_EQ(RunTool({"simplify", "-n", "2", "2+x+3"}).out, "(5+X)\n");
  EXPECT_EQ(RunTool({"simplify", "-n", "0", "2+x+3"}).out, "((2+X)+3)\n");
  EXPECT_EQ(RunTool({"simplify", "-n", "x", "2+x+3"}).status, 1);
}

// ---- evaluation

// X's value as an assignment of the command line: every digit it has.
std::string XAssignment(double x) {
  char text[48];
  std::snprintf(text, sizeof text, "x=%.17g", x);
  return text;
}

TEST(ToolEval, Values) {
  for (const TextValue& c : TextValues) {
    ToolRun r = RunTool({"eval", c.text, XAssignment(c.x)});
    SCOPED_TRACE(std::string(c.text) + " at " + XAssignment(c.x));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_DOUBLE_EQ(std::strtod(r.out.c_str(), nullptr), c.value) << r.out;
    EXPECT_EQ(r.err, c.divByZero ? "Warning: Div by zero\n" : "");
  }
}

// The value written with every digit it needs to read back; the letters
// assigned in either case, in any order, and 0 for the others.
TEST(ToolEval, ValuesAsWrittenAndAssignments) {
  const struct {
    std::vector<std::string> args;
    const char* value;
  } cases[] = {
      {{"x^2", "x=2"}, "4\n"},
      {{"abs(-x)", "X=2"}, "2\n"},
      {{"0.1"}, "0.10000000000000001\n"},
      {{"1/3"}, "0.33333333333333331\n"},
      {{"a*x+b", "a=2", "x=3", "B=1"}, "7\n"},
      {{"a+x"}, "0\n"},
      {{"t", "t=-0.5"}, "-0.5\n"},
      {{"x", "x=1e-300"}, "1e-300\n"},
      {{"x", "x=0.3"}, "0.29999999999999999\n"},
      {{"1/x", "x=0"}, "10000000000\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"eval"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(RunTool(args).out, c.value) << c.args[0];
  }
}

TEST(ToolEval, MathErrorsGiveTheTrapMessage) {
  for (const MathReport& c : MathReports) {
    if (!std::isfinite(c.x)) continue;  // the command line takes finite values only
    ToolRun r = RunTool({"eval", c.text, XAssignment(c.x)});
    SCOPED_TRACE(std::string(c.text) + " at " + XAssignment(c.x));
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    // A division by zero met on the way (x/0) is warned about after the error.
    const std::string line = std::string("Math Error: ") + c.message + "\n";
    EXPECT_TRUE(r.err == line || r.err == line + "Warning: Div by zero\n") << r.err;
  }
}

// Constant folding evaluates, so a derivative can meet a math error too. On the
// command line the answer is the batch form's: the printed form, the levels
// formed before the error, empty lines for the rest.
TEST(ToolDerive, MathErrorWhileFolding) {
  const struct {
    std::vector<std::string> args;
    const char* out;
    const char* message;
  } cases[] = {
      {{"x*ln(-1)"}, "X*ln((-1))\n\n\n\n", "DOMAIN err, func. log"},
      {{"(x-x)^0.25"}, "(X-X)^0.25\n\n\n\n", "SING err, func. pow"},
      // The first level forms; folding the second multiplies 1e200 by 1e200.
      {{"x^1" + std::string(200, '0')}, "X^1e+200\nX^1e+200*1e+200\n\n\n", "numeric overflow"},
      {{"-p", "t", "t*ln(t-t)"}, "T*ln((T-T))\n\n\n\n", "SING err, func. log"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"derive"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.back());
    ToolRun r = RunTool(args);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, std::string("Math Error: ") + c.message + "\n");
    // The same text on standard input answers the same lines.
    ToolRun batch = RunTool(std::vector<std::string>(args.begin(), args.end() - 1), c.args.back() + "\n");
    EXPECT_EQ(batch.status, 3);
    EXPECT_EQ(batch.out, r.out);
    EXPECT_EQ(batch.err, "line 1: " + r.err);
    EXPECT_EQ(r.out, c.out);
  }
}

// Only derive keeps its lines after a math error; the others print nothing.
TEST(ToolEval, MathErrorOnTheCommandLinePrintsNothing) {
  for (const char* command : {"eval", "simplify"}) {
    ToolRun r = RunTool({command, "ln(-1)*x"});
    EXPECT_EQ(r.status, 3) << command;
    EXPECT_EQ(r.out, "") << command;
  }
}

// ---- parse errors

TEST(ToolParse, ErrorMessagesAndStatus) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "Wrong syntax"},         {"   ", "Wrong syntax"},          {"2(3)", "Wrong syntax"},
      {"1+2(3)", "Wrong syntax"},   {"sin", "Param. expected"},       {"-", "Param. expected"},
      {"2+*", "Param. expected"},   {"2*(", "Param. expected"},       {"+2", "One operand only"},
      {"2*", "One operand only"},   {"sin x", "One operand only"},    {"2 3", "One operand only"},
      {"2x", "One operand only"},   {"2e5", "One operand only"},      {"sqrtx", "One operand only"},
      {"2 sin 3", "Two operand only"},                                {"2(3", "Two operand only"},
      {"2)", "Mismatch paran."},    {"()", "Mismatch paran."},        {"((2)(3))", "Mismatch paran."},
      {"(2", "Mismatch paran."},    {"abs(x", "Mismatch paran."},     {"xy", "Undefined token"},
      {"pi", "Undefined token"},    {"arcsqr(x)", "Undefined token"}, {"TX", "Undefined token"},
      {"x=1", "Undefined token"},   {"xmin 2", "Undefined token"},
  };
  for (const auto& c : cases) {
    for (const char* command : {"print", "eval", "derive", "simplify"}) {
      if (std::string(command) == "eval" && std::string(c.text) == "x=1") continue;  // an assignment there
      ToolRun r = RunTool({command, c.text});
      SCOPED_TRACE(std::string(command) + " '" + c.text + "'");
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, std::string(c.message) + "\n");
      EXPECT_EQ(r.out, "");
    }
  }
}

// Texts long enough to exhaust the engine's recursion are refused.
TEST(ToolParse, OverlongTexts) {
  std::string sum = "x";
  while (sum.size() < 4096) sum += "+x";  // 4097 characters
  ToolRun derive = RunTool({"derive"}, sum + "\nx\n");
  EXPECT_EQ(derive.status, 2);
  EXPECT_EQ(derive.out, "\n\n\n\nX\n1\n0\n0\n");
  EXPECT_EQ(derive.err, "line 1: Text too long (more than 4096 characters)\n");
  EXPECT_EQ(RunTool({"simplify", sum}).status, 2);
  EXPECT_EQ(RunTool({"print", sum}).status, 0);  // reading back long derivatives
  while (sum.size() <= 32768) sum += "+x";
  ToolRun print = RunTool({"print", sum});
  EXPECT_EQ(print.status, 2);
  EXPECT_EQ(print.err, "Text too long (more than 32768 characters)\n");
  EXPECT_EQ(RunTool({"eval", sum}).status, 2);
}

// A line far past the limit is not kept: the tool's memory stays flat, and the
// line is answered in step like any refused text.
TEST(ToolLines, AnOverlongLineIsSkippedNotStored) {
  // The input is written in pieces and read through a shell, so that no copy of
  // it is in the memory of the process that becomes the tool.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("lumaplot-long-line-" + std::to_string(getpid()))).string();
  {
    std::ofstream in(path, std::ios::binary);
    const std::string piece(1 << 20, 'x');
    in << "x+1\n";
    for (int i = 0; i < 48; ++i) in << piece;
    in << "\nx*2\n";
    for (int i = 0; i < 48; ++i) in << piece;  // the last line has no end
  }
  const std::string command = std::string("exec ") + LUMAPLOT_EXPR_TOOL + " print < " + path;
  ToolRun small = RunProgram("/bin/sh", {"-c", std::string("echo x | exec ") + LUMAPLOT_EXPR_TOOL + " print"}, "");
  ToolRun r = RunProgram("/bin/sh", {"-c", command}, "");
  std::remove(path.c_str());
  EXPECT_EQ(small.out, "X\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "(X+1)\n\nX*2\n\n");
  EXPECT_EQ(r.err,
            "line 2: Text too long (more than 32768 characters)\n"
            "line 4: Text too long (more than 32768 characters)\n");
  EXPECT_LT(r.maxRssKb - small.maxRssKb, 16 * 1024) << "a 48 MB line was kept in memory";
}

// The limit counts the text, not the line end.
TEST(ToolLines, LinesAtTheLimit) {
  std::string sum = "x";
  while (sum.size() < 4095) sum += "+x";  // 4095 characters
  const std::string atLimit = sum + "0";  // 4096: X+...+X0 does not parse, but is read
  ToolRun r = RunTool({"derive"}, atLimit + "\r\n" + atLimit + "0\n");
  EXPECT_EQ(r.out, std::string(8, '\n'));
  EXPECT_EQ(r.err, "line 1: One operand only\nline 2: Text too long (more than 4096 characters)\n");
}

TEST(ToolLines, ANulByteRefusesItsLine) {
  const std::string input = std::string("x\0+1\n", 5) + "x+1\n" + std::string("\0\n", 2);
  ToolRun print = RunTool({"print"}, input);
  EXPECT_EQ(print.status, 2);
  EXPECT_EQ(print.out, "\n(X+1)\n\n");
  EXPECT_EQ(print.err, "line 1: Text refused: it holds a NUL byte\nline 3: Text refused: it holds a NUL byte\n");
  ToolRun derive = RunTool({"derive"}, input);
  EXPECT_EQ(derive.out, "\n\n\n\n(X+1)\n1\n0\n0\n\n\n\n\n");
}

// The engine works on a stack of its own: the longest texts pass under a small
// stack limit for the process.
TEST(ToolLimits, LongestTextsUnderASmallStack) {
  std::string chain = "x";
  while (chain.size() < 32767) chain += "+x";
  std::string rebuilt = "x";
  while (rebuilt.size() < 4095) rebuilt += "*x";
  const rlim_t stack = 1 << 20;
  std::string printed = std::string(16383, '(') + "X";
  for (int i = 0; i < 16383; ++i) printed += "+X)";
  ToolRun print = RunTool({"print", chain}, "", stack);
  EXPECT_EQ(print.status, 0) << print.err;
  EXPECT_EQ(print.out, printed + "\n");
  EXPECT_EQ(RunTool({"eval", chain, "x=1"}, "", stack).out, "16384\n");
  ToolRun lines = RunTool({"print"}, chain + "\n" + chain + "\n", stack);
  EXPECT_EQ(lines.status, 0) << lines.err;
  EXPECT_EQ(Lines(lines.out).size(), 2u);
  ToolRun derive = RunTool({"derive", rebuilt}, "", stack);
  EXPECT_TRUE(derive.status == 0) << derive.status << derive.err;
  EXPECT_EQ(Lines(derive.out).size(), 4u);
  ToolRun simplify = RunTool({"simplify", "-n", "3", rebuilt}, "", stack);
  EXPECT_EQ(simplify.status, 0) << simplify.err;
}

TEST(ToolParse, StackDepth) {
  std::string deep97 = std::string(97, '(') + "x";
  std::string deep98 = std::string(98, '(') + "x";
  EXPECT_EQ(RunTool({"print", deep97}).err, "Mismatch paran.\n");
  EXPECT_EQ(RunTool({"print", deep98}).err, "Stack O.F.\n");
}

// ---- standard input, line by line

TEST(ToolLines, AnswersStayInStep) {
  ToolRun r = RunTool({"print"}, "x+1\n2(3)\nsin(x)\r\n\nx^2");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "(X+1)\n\nsin(X)\n\nX^2\n");
  EXPECT_EQ(r.err, "line 2: Wrong syntax\nline 4: Wrong syntax\n");
}

TEST(ToolLines, EvalKeepsTheGivenParametersForEveryLine) {
  ToolRun r = RunTool({"eval", "x=3"}, "x*2\n1/0\nsqrt(-x)\nx\nxy\n");
  EXPECT_EQ(r.status, 3);  // the first failure decides
  EXPECT_EQ(r.out, "6\n10000000000\n\n3\n\n");
  EXPECT_EQ(r.err, "line 2: Warning: Div by zero\nline 3: Math Error: DOMAIN err, func. sqrt\nline 5: Undefined token\n");
}

TEST(ToolLines, AFaultDoesNotDisarmTheNextLines) {
  ToolRun r = RunTool({"eval"}, "sqr(10^200)\nsqr(10^200)\n1\n");
  EXPECT_EQ(r.out, "\n\n1\n");
  EXPECT_EQ(r.err, "line 1: Math Error: numeric overflow\nline 2: Math Error: numeric overflow\n");
}

TEST(ToolLines, DeriveAnswersFourLinesEach) {
  ToolRun r = RunTool({"derive"}, "x^2\n)\nabs(x)\nx*ln(-1)\nsin(x)\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out,
            "X^2\nX*2\n2\n0\n"
            "\n\n\n\n"
            "abs(X)\nNo derivative: ABS function.\n\n\n"
            "X*ln((-1))\n\n\n\n"
            "sin(X)\ncos(X)\n(-sin(X))\n(-cos(X))\n");
  EXPECT_EQ(r.err, "line 2: Mismatch paran.\nline 4: Math Error: DOMAIN err, func. log\n");
}

TEST(ToolLines, EmptyInputIsNoText) {
  ToolRun r = RunTool({"derive", "-p", "t"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

// ---- the command line

TEST(ToolCommandLine, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"plot", "x"},
      {"print", "x", "y"},
      {"derive", "-p"},
      {"derive", "-p", "xy", "x"},
      {"derive", "-p", "1", "x"},
      {"eval", "x", "x=abc"},
      {"eval", "x", "x="},
      {"eval", "x", "x=1y"},
      {"eval", "x", "x=inf"},
      {"eval", "x", "x=nan"},
      {"eval", "x", "x=1e999"},
  };
  for (const auto& args : cases) {
    ToolRun r = RunTool(args);
    EXPECT_EQ(r.status, 1) << (args.empty() ? "(none)" : args[0]);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("lumaplot-expr --help"), std::string::npos);
  }
}

TEST(ToolCommandLine, Help) {
  for (const char* arg : {"--help", "-h"}) {
    ToolRun r = RunTool({arg});
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"print", "eval", "derive", "simplify", "LETTER=VALUE", "-p LETTER", "--param=LETTER",
                             "--passes=PASSES", "--version", "standard input", "No derivative: ", "NUL",
                             "status 74"})
      EXPECT_NE(r.out.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(RunTool({"derive", "--help"}).status, 0);
  EXPECT_EQ(RunTool({"print", "x", "--help"}).out, RunTool({"--help"}).out);
  EXPECT_EQ(RunTool({"print", "-h"}).out, "(-H)\n");  // a text after the command
}

TEST(ToolCommandLine, Version) {
  const std::string version = std::string("lumaplot-expr (Lumaplot) ") + LUMAPLOT_VERSION + "\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"derive", "--version"}, {"eval", "x", "--version"}}) {
    ToolRun r = RunTool(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, version);
  }
}

// The same command written with short options, long ones, and long ones with "=".
TEST(ToolCommandLine, OptionForms) {
  const std::vector<std::vector<std::string>> forms[] = {
      {{"derive", "-p", "t", "x*t"}, {"derive", "--param", "t", "x*t"}, {"derive", "--param=t", "x*t"},
       {"derive", "-pt", "x*t"}, {"derive", "x*t", "--param=T"}},
      {{"simplify", "-n", "2", "2+x+3"}, {"simplify", "--passes=2", "2+x+3"}, {"simplify", "2+x+3", "--passes", "2"}},
      // Texts that begin with a minus sign, with and without "--".
      {{"derive", "-x"}, {"derive", "--", "-x"}, {"derive", "--param=x", "--", "-x"}},
      {{"print", "-1+x"}, {"print", "--", "-1+x"}},
  };
  for (const auto& group : forms) {
    const ToolRun first = RunTool(group[0]);
    EXPECT_EQ(first.status, 0) << group[0].back() << first.err;
    for (const auto& args : group) {
      ToolRun r = RunTool(args);
      EXPECT_EQ(r.status, 0) << args[1];
      EXPECT_EQ(r.out, first.out) << args[1];
    }
  }
  EXPECT_EQ(RunTool({"derive", "-p", "t", "x*t"}).out, "X*T\nX\n0\n0\n");
  EXPECT_EQ(RunTool({"simplify", "--passes=2", "2+x+3"}).out, "(5+X)\n");
  EXPECT_EQ(Lines(RunTool({"derive", "--", "-p"}).out).at(0), "(-P)");  // a text that reads like an option
}

TEST(ToolCommandLine, LongOptionErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"derive", "--param=xy", "x"}, {"derive", "--param="},          {"derive", "--param"},
      {"simplify", "--passes=-1", "x"}, {"simplify", "--passes=1001", "x"}, {"simplify", "--passes=", "x"},
      {"print", "--param=t", "x"},   {"derive", "--passes=2", "x"},    {"eval", "--foo", "x"},
      {"derive", "x", "--", "-p"},   {"print", "--version-x", "x"},  {"eval", "--x-y=1", "x"},
  };
  for (const auto& args : cases) {
    ToolRun r = RunTool(args);
    EXPECT_EQ(r.status, 1) << args[1];
    EXPECT_EQ(r.out, "") << args[1];
    EXPECT_NE(r.err.find("lumaplot-expr --help"), std::string::npos) << args[1];
  }
}

// ---- lumaplot-headless: the plotter driven by a script, its screen as PNG

// Width and height from a PNG file's header, or 0, 0.
std::pair<unsigned, unsigned> PngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  auto be32 = [&](std::size_t at) {
    unsigned v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

TEST(HeadlessTool, RunsThePlotterFromAScriptAndWritesItsScreen) {
  const std::string png = "/tmp/lumaplot-headless-test-" + std::to_string(getpid()) + ".png";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;  // a part of standard error
    std::pair<unsigned, unsigned> size;
  };
  const Case cases[] = {
      {{"--script", "'22f'", "--png", png}, 125, "lumaplot-headless: the script is exhausted", {640, 350}},
      {{"--adapter", "1", "--script", "'ey'", "--png", png}, 0, "", {640, 200}},
      {{"--adapter", "2"}, 1, "Requested graphic device (2 - see .CFG file) is not supported", {0, 0}},
      {{"--", "-z"}, 0, "Usage: lumaplot [-z]", {0, 0}},
      {{"--script"}, 2, "--script needs a value", {0, 0}},
      {{"--script=", "--png"}, 2, "--png needs a value", {0, 0}},
      // An empty name would write no picture and still succeed.
      {{"--script", "'ey'", "--png="}, 2, "--png needs a file name", {0, 0}},
      {{"--script", "'ey'", "--png", ""}, 2, "--png needs a file name", {0, 0}},
      {{"--adapter=1", "--script='ey'", "--png=" + png}, 0, "", {640, 200}},
      {{"--script='ey'", "--png", png, "extra"}, 2, "unknown option extra", {0, 0}},
      {{"--bogus"}, 2, "unknown option --bogus", {0, 0}},
      // The plotter ignores every argument but -z, -h, --help and --version:
      // others open it as before; --help prints its usage and ends.
      {{"--script", "'ey'", "--png", png, "--", "--Help", "-Z"}, 0, "", {640, 350}},
      {{"--", "--help"}, 0, "", {0, 0}},
      // A picture asked for and not written fails a run that would have succeeded.
      {{"--script", "'ey'", "--png", "/nonexistent-dir/x.png"}, 2, "lumaplot-headless: cannot write the picture", {0, 0}},
      {{"--png", png, "--", "-z"}, 2, "lumaplot-headless: no picture", {0, 0}},
      {{"--script", "'22f'", "--png", "/nonexistent-dir/x.png"}, 125, "cannot write the picture", {0, 0}},
  };
  for (const Case& c : cases) {
    std::remove(png.c_str());
    const ToolRun r = RunProgram(LUMAPLOT_HEADLESS_TOOL, c.args, "", {{"lumaplot.CFG", "NumOfSamples 100\n"}});
    EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(PngSize(ReadFile(png)), c.size) << c.args[0];
  }
  std::remove(png.c_str());
}

// The picture's target as the run finds it: a device that fails stays and fails
// the run, "-" is the standard output the run started with (graphics diverts it
// while open), a link stays a link.
TEST(HeadlessTool, ThePictureGoesWhereItIsAskedAndRemovesNothing) {
  const std::vector<std::pair<std::string, std::string>> config = {{"lumaplot.CFG", "NumOfSamples 100\n"}};
  const ToolRun full = RunProgram(LUMAPLOT_HEADLESS_TOOL, {"--script", "alt:q", "--png", "/dev/full"}, "", config);
  EXPECT_EQ(full.status, 2);
  EXPECT_NE(full.err.find("cannot write the picture to /dev/full"), std::string::npos) << full.err;
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  for (const char* script : {"alt:q", "'22f'"}) {  // ended by the program, or by the script running out
    const ToolRun out = RunProgram(LUMAPLOT_HEADLESS_TOOL, {"--script", script, "--png", "-"}, "", config);
    EXPECT_EQ(PngSize(out.out), (std::pair<unsigned, unsigned>{640, 350})) << script << "\n" << out.err;
  }
  // A picture lost on its way to the standard output is lost output.
  const ToolRun lost = RunProgram(LUMAPLOT_HEADLESS_TOOL, {"--script", "alt:q", "--png", "-"}, "", config, 0,
                                  "/dev/full");
  EXPECT_EQ(lost.status, DosOutputLost);
  EXPECT_NE(lost.err.find("cannot write the picture to the standard output"), std::string::npos) << lost.err;

  const std::string dir = "/tmp/lumaplot-headless-link-" + std::to_string(getpid());
  std::filesystem::create_directory(dir);
  std::filesystem::create_symlink("real.png", dir + "/link.png");
  const ToolRun linked =
      RunProgram(LUMAPLOT_HEADLESS_TOOL, {"--script", "alt:q", "--png", dir + "/link.png"}, "", config);
  EXPECT_EQ(linked.status, 0) << linked.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.png"));
  EXPECT_EQ(PngSize(ReadFile(dir + "/real.png")), (std::pair<unsigned, unsigned>{640, 350}));
  std::filesystem::remove_all(dir);
}

// A script file is bounded as a script on the command line is: a longer one, or
// one without end, is refused before it is read whole.
TEST(HeadlessTool, AScriptFileIsBounded) {
  const std::string config = "NumOfSamples 100\n";
  const std::string fits = std::string(131072 - 5, ' ') + "alt:q";
  const std::string over = std::string(131073 - 5, ' ') + "alt:q";
  const ToolRun ok = RunProgram(LUMAPLOT_HEADLESS_TOOL, {"--script-file", "fits"}, "",
                                {{"lumaplot.CFG", config}, {"fits", fits}});
  EXPECT_EQ(ok.status, 0) << ok.err;
  struct Case {
    const char* file;
    const char* err;
  };
  for (const Case c : {Case{"over", "the script in over is longer than 131072 bytes"},
                       Case{"/dev/zero", "the script in /dev/zero is longer than 131072 bytes"},
                       Case{".", "cannot read ."}, Case{"missing", "cannot read missing"}}) {
    const ToolRun r = RunProgram(LUMAPLOT_HEADLESS_TOOL, {"--script-file", c.file}, "",
                                 {{"lumaplot.CFG", config}, {"over", over}});
    EXPECT_EQ(r.status, 2) << c.file;
    EXPECT_EQ(r.err, std::string("lumaplot-headless: ") + c.err + "\n");  // the reason alone: no usage
  }
}

TEST(HeadlessTool, VersionAndHelp) {
  const ToolRun tool = RunProgram(LUMAPLOT_HEADLESS_TOOL, {"--version"}, "");
  EXPECT_EQ(tool.status, 0);
  EXPECT_EQ(tool.out, std::string("lumaplot-headless (Lumaplot) ") + LUMAPLOT_VERSION + "\n");
  // The plotter's own: --version before anything else, and -z's banner with the same version.
  const ToolRun plotter = RunProgram(LUMAPLOT_HEADLESS_TOOL, {"--", "--version", "-z"}, "");
  EXPECT_EQ(plotter.status, 0);
  EXPECT_EQ(plotter.out, std::string("lumaplot (Lumaplot) ") + LUMAPLOT_VERSION + "\n");
  EXPECT_EQ(plotter.err, "");
  const ToolRun banner =
      RunProgram(LUMAPLOT_HEADLESS_TOOL, {"--", "-z"}, "", {{"lumaplot.CFG", "NumOfSamples 100\n"}});
  EXPECT_NE(banner.err.find(std::string("Lumaplot\tIBMPC version ") + LUMAPLOT_VERSION + ",\t"), std::string::npos)
      << banner.err;
  const ToolRun help = RunProgram(LUMAPLOT_HEADLESS_TOOL, {"--help"}, "");
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"--script", "--png", "--version", "status 125", "status 2", "status 74"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

// The plotter's engine work runs on a stack of its own: the longest texts the
// line editor takes, with their derivatives, under a tiny stack limit.
TEST(HeadlessTool, LongestTextsUnderASmallStack) {
  std::string product = "x", sum = "x";
  while (product.size() < 1023) product += "*x";
  while (sum.size() < 1023) sum += "+x";
  for (const std::string& text : {product, sum}) {
    const std::string script = "'g' 'y' esc '" + text + "' ret esc '-1' ret esc '1' ret 'e' alt:q";
    const ToolRun r = RunProgram(LUMAPLOT_HEADLESS_TOOL, {"--script", script}, "",
                                 {{"lumaplot.CFG", "NumOfSamples 100\n"}}, 64 << 10);
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

// The picture lumaplot-headless writes is the screen the program drew: the same
// script run through the harness gives the framebuffer to compare with.
TEST(HeadlessTool, ThePngIsTheProgramsScreen) {
  const std::string script = "'g' 'y' esc 'sin(3*x)*x' ret esc '-3' ret esc '3' ret 'e' alt:q";
  const std::string config = "NumOfSamples 400\n";
  const std::string png = "/tmp/lumaplot-headless-screen-" + std::to_string(getpid()) + ".png";
  for (int adapter : {1, 7, 9}) {
    SCOPED_TRACE(adapter);
    const ToolRun r = RunProgram(LUMAPLOT_HEADLESS_TOOL,
                                 {"--adapter", std::to_string(adapter), "--script", script, "--png", png}, "",
                                 {{"lumaplot.CFG", config}});
    ASSERT_EQ(r.status, 0) << r.err;
    Scenario sc;
    sc.files = {{"lumaplot.CFG", config}};
    sc.host.machine.adapter = adapter;
    sc.host.script = script;
    sc.entry = LumaplotMain;
    const Outcome o = RunScenario(sc);
    ASSERT_EQ(o.status, 0) << o.err;
    Screen back;
    ASSERT_TRUE(ReadPalettePng(png, back));
    std::remove(png.c_str());
    EXPECT_EQ(back.width, o.screen.width);
    EXPECT_EQ(back.height, o.screen.height);
    EXPECT_TRUE(back.pixels == o.screen.pixels);
    ASSERT_LE(back.palette.size(), o.screen.palette.size());
    for (std::size_t i = 0; i < back.palette.size(); ++i) {
      EXPECT_EQ(back.palette[i].r, o.screen.palette[i].r);
      EXPECT_EQ(back.palette[i].g, o.screen.palette[i].g);
      EXPECT_EQ(back.palette[i].b, o.screen.palette[i].b);
    }
  }
}

}  // namespace

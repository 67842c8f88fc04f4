// The floating-point runtime: which arguments of the math functions reach the
// error hook with which record, which basic operations raise which fault, and
// the messages of both.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "machine/fpu/fpmath.h"
#include "machine/host/headless/headless.h"

namespace {

// Checks two separate error paths. A math function given a bad argument passes a record to the
// installed hook and returns the record's result, while a basic operation passes a fault code to
// the installed handler. The recording hook and handler append to two global lists, which the
// fixture empties before each of its tests. The libErrors table is run three times: with a
// recording hook, with a replacing one and with none. A handler is used up by one delivery, so it
// must be installed again before the next expected fault.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
// 2^63 is the first magnitude at which sin, cos and tan report a total loss; the double just below
// it is still computed.
constexpr double TwoTo63 = 9223372036854775808.0;

struct Recorded {
  int type;
  // A string rather than a pointer, so the recorded name is a copy that does not depend on the
  // hook's argument after the call.
  std::string name;
  double arg1, arg2, retval;
};
std::vector<Recorded> reports;
std::vector<int> faults;

int RecordingHook(FpException* e) {
  reports.push_back({e->type, e->name, e->arg1, e->arg2, e->retval});
  return 1;
}
// Records first, so the list keeps the default result, then overwrites it. 42.5 is exact in a
// double and is no row's default, so finding it proves the replacement.
int ReplacingHook(FpException* e) {
  RecordingHook(e);
  e->retval = 42.5;
  return 1;
}
void RecordingHandler(int code) { faults.push_back(code); }

// The hook and the handler are global, so they are cleared on both sides of a test: one left
// installed would change the tests that follow in the same process.
struct FpTest : testing::Test {
  void SetUp() override {
    reports.clear();
    faults.clear();
    FpSetMathErrHook(nullptr);
    FpSetFaultHandler(nullptr);
  }
  void TearDown() override {
    FpSetMathErrHook(nullptr);
    FpSetFaultHandler(nullptr);
  }
};

// The same double, NaN matching NaN.
void ExpectSame(double expected, double actual) {
  // NaN is unequal to itself, so a plain comparison would fail here. Zeros of either sign count as
  // equal.
  if (std::isnan(expected)) EXPECT_TRUE(std::isnan(actual)) << actual;
  else EXPECT_EQ(expected, actual);
}

using Fn1 = double (*)(double);

struct LibErrorCase {
  const char* call;
  Fn1 f1;  // null: pow
  // Rows for functions of one argument leave y at 0, and it is not compared.
  double x, y;
  int type;
  const char* name;
  double defaultResult;
};

double CallCase(const LibErrorCase& c) { return c.f1 != nullptr ? c.f1(c.x) : FpPow(c.x, c.y); }

// Several rows sit just past a limit: 709.8 is slightly above the logarithm of the largest double,
// about 709.78, and -1.0000001 slightly outside the range of acos. Either zero is a singularity
// for log, not a domain error. An odd exponent keeps the sign, so pow(-10,401) overflows to -Inf,
// while a negative base with a fractional exponent is a domain error.
const LibErrorCase libErrors[] = {
    {"acos(1.5)", FpAcos, 1.5, 0, FpDomain, "acos", Nan},
    {"acos(-1.0000001)", FpAcos, -1.0000001, 0, FpDomain, "acos", Nan},
    {"asin(2)", FpAsin, 2, 0, FpDomain, "asin", Nan},
    {"asin(-inf)", FpAsin, -Inf, 0, FpDomain, "asin", Nan},
    {"sqrt(-1)", FpSqrt, -1, 0, FpDomain, "sqrt", Nan},
    {"sqrt(-tiny)", FpSqrt, -DBL_TRUE_MIN, 0, FpDomain, "sqrt", Nan},
    {"log(-1)", FpLog, -1, 0, FpDomain, "log", Nan},
    {"log(0)", FpLog, 0, 0, FpSing, "log", -Inf},
    {"log(-0)", FpLog, -0.0, 0, FpSing, "log", -Inf},
    {"log10(-2)", FpLog10, -2, 0, FpDomain, "log10", Nan},
    {"log10(0)", FpLog10, 0, 0, FpSing, "log10", -Inf},
    {"exp(1000)", FpExp, 1000, 0, FpOverflow, "exp", Inf},
    {"exp(709.8)", FpExp, 709.8, 0, FpOverflow, "exp", Inf},
    {"pow(10,400)", nullptr, 10, 400, FpOverflow, "pow", Inf},
    {"pow(-10,401)", nullptr, -10, 401, FpOverflow, "pow", -Inf},
    {"pow(-8,1/3)", nullptr, -8, 1.0 / 3, FpDomain, "pow", Nan},
    {"pow(-2,0.5)", nullptr, -2, 0.5, FpDomain, "pow", Nan},
    {"pow(0,-1)", nullptr, 0, -1, FpSing, "pow", Inf},
    {"pow(0,-0.5)", nullptr, 0, -0.5, FpSing, "pow", Inf},
    {"sin(2^63)", FpSin, TwoTo63, 0, FpTLoss, "sin", 0},
    {"sin(-1e300)", FpSin, -1e300, 0, FpTLoss, "sin", 0},
    {"cos(2^63)", FpCos, TwoTo63, 0, FpTLoss, "cos", 0},
    {"cos(inf)", FpCos, Inf, 0, FpTLoss, "cos", 0},
    {"tan(-2^63)", FpTan, -TwoTo63, 0, FpTLoss, "tan", 0},
};

TEST_F(FpTest, EachLibraryErrorReportsItsTypeNameAndArguments) {
  FpSetMathErrHook(RecordingHook);
  for (const LibErrorCase& c : libErrors) {
    SCOPED_TRACE(c.call);
    // Emptied for each row, so that the size below counts this call's reports alone.
    reports.clear();
    double r = CallCase(c);
    // An assertion that stops the test, because the lines below index the first report.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].type, c.type);
    EXPECT_EQ(reports[0].name, c.name);
    ExpectSame(c.x, reports[0].arg1);
    // Only pow has a second argument to compare.
    if (c.f1 == nullptr) ExpectSame(c.y, reports[0].arg2);
    ExpectSame(c.defaultResult, reports[0].retval);
    ExpectSame(c.defaultResult, r);  // a hook that returns: the record's result
  }
}

TEST_F(FpTest, TheHookMayReplaceTheResult) {
  FpSetMathErrHook(ReplacingHook);
  for (const LibErrorCase& c : libErrors) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(CallCase(c), 42.5);
  }
}

TEST_F(FpTest, WithoutAHookTheDefaultResultIsReturned) {
  for (const LibErrorCase& c : libErrors) {
    SCOPED_TRACE(c.call);
    ExpectSame(c.defaultResult, CallCase(c));
  }
}

TEST_F(FpTest, AThrowingHookLeavesTheFunction) {
  // The exception has to pass through the math function to its caller. The return type is written
  // out because a body that only throws would give void.
  FpSetMathErrHook([](FpException*) -> int { throw 7; });
  EXPECT_THROW(FpSqrt(-1), int);
  EXPECT_THROW(FpPow(0, -2), int);
}

TEST_F(FpTest, ValidArgumentsAndUnderflowsAreNotReported) {
  // Must precede the table: its calls run while the array is being initialized, and a report made
  // before the hook was installed would go unnoticed.
  FpSetMathErrHook(RecordingHook);
  struct Case {
    const char* call;
    double result, expected;
  } cases[] = {
      {"acos(1)", FpAcos(1), 0},
      {"acos(-1)", FpAcos(-1), std::acos(-1.0)},
      {"asin(1)", FpAsin(1), std::asin(1.0)},
      {"atan(inf)", FpAtan(Inf), std::atan(Inf)},
      {"sqrt(0)", FpSqrt(0), 0},
      {"sqrt(-0)", FpSqrt(-0.0), -0.0},
      {"sqrt(2)", FpSqrt(2), std::sqrt(2.0)},
      {"log(tiny)", FpLog(DBL_TRUE_MIN), std::log(DBL_TRUE_MIN)},
      {"log10(100)", FpLog10(100), 2},
      {"exp(709)", FpExp(709), std::exp(709.0)},
      {"exp(-1000) underflows to 0", FpExp(-1000), 0},
      {"exp(-740) underflows to a denormal", FpExp(-740), std::exp(-740.0)},
      {"pow(10,-400) underflows", FpPow(10, -400), 0},
      {"pow(-8,3)", FpPow(-8, 3), -512},
      {"pow(-2,-2)", FpPow(-2, -2), 0.25},
      {"pow(0,0)", FpPow(0, 0), 1},
      {"pow(0,2)", FpPow(0, 2), 0},
      {"pow(2,1023)", FpPow(2, 1023), std::ldexp(1.0, 1023)},
      {"pow(inf,2): no overflow from an infinite argument", FpPow(Inf, 2), Inf},
      {"exp(inf)", FpExp(Inf), Inf},
      {"sin below 2^63", FpSin(std::nextafter(TwoTo63, 0)), std::sin(std::nextafter(TwoTo63, 0))},
      {"cos(0)", FpCos(0), 1},
      {"tan(1)", FpTan(1), std::tan(1.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.result, c.expected);
  }
  // One check covers all the rows, since nothing empties the list between them.
  EXPECT_TRUE(reports.empty());
}

TEST_F(FpTest, NanArgumentsGiveNanSilently) {
  FpSetMathErrHook(RecordingHook);
  // Range checks are easily fooled by NaN, for which every ordering comparison is false, so each
  // function is tried for both the result and the silence.
  for (Fn1 f : {FpAcos, FpAsin, FpAtan, FpCos, FpExp, FpLog, FpLog10, FpSin, FpSqrt, FpTan})
    EXPECT_TRUE(std::isnan(f(Nan)));
  EXPECT_TRUE(std::isnan(FpPow(Nan, 2)));
  EXPECT_TRUE(reports.empty());
}

TEST_F(FpTest, BasicOperationsRaiseTheirFaults) {
  struct Case {
    const char* op;
    // A function rather than a ready result, so that the operation runs only after the handler has
    // been installed for its row.
    double (*run)();
    int code;
  } cases[] = {
      {"1e200*1e200", [] { return FpMul(1e200, 1e200); }, FpFaultOverflow},
      {"sqr(1e200)", [] { return FpSqr(1e200); }, FpFaultOverflow},
      {"max+max", [] { return FpAdd(DBL_MAX, DBL_MAX); }, FpFaultOverflow},
      {"-max-max", [] { return FpSub(-DBL_MAX, DBL_MAX); }, FpFaultOverflow},
      {"1e300/1e-300", [] { return FpDiv(1e300, 1e-300); }, FpFaultOverflow},
      {"1/0", [] { return FpDiv(1, 0); }, FpFaultZeroDivide},
      {"-tiny/-0", [] { return FpDiv(-DBL_TRUE_MIN, -0.0); }, FpFaultZeroDivide},
      {"0/0", [] { return FpDiv(0, 0); }, FpFaultInvalid},
      {"inf-inf", [] { return FpSub(Inf, Inf); }, FpFaultInvalid},
      {"inf+-inf", [] { return FpAdd(Inf, -Inf); }, FpFaultInvalid},
      {"0*inf", [] { return FpMul(0, Inf); }, FpFaultInvalid},
      {"inf/inf", [] { return FpDiv(-Inf, Inf); }, FpFaultInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    faults.clear();
    // Installed anew each round, because the previous row's delivery removed it and a fault
    // without a handler ends the process.
    FpSetFaultHandler(RecordingHandler);
    double r = c.run();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], c.code);
    // Overflow and division by zero leave an infinity, an invalid operation a NaN; neither is
    // finite.
    EXPECT_FALSE(std::isfinite(r));  // a handler that returns: the IEEE result
  }
}

TEST_F(FpTest, OrdinaryResultsRaiseNoFault) {
  FpSetFaultHandler(RecordingHandler);
  EXPECT_EQ(FpAdd(1, 2), 3);
  EXPECT_EQ(FpSub(1, 2), -1);
  EXPECT_EQ(FpMul(3, 4), 12);
  EXPECT_EQ(FpDiv(1, 4), 0.25);
  EXPECT_EQ(FpSqr(-3), 9);
  // The true product, 1e-400, is below the smallest denormal and becomes 0 without a fault.
  EXPECT_EQ(FpMul(1e-200, 1e-200), 0);                      // underflow
  EXPECT_EQ(FpAdd(DBL_TRUE_MIN, 0), DBL_TRUE_MIN);          // denormal operand
  // Half the smallest denormal lies midway between it and 0, and rounding to even picks 0.
  EXPECT_EQ(FpDiv(DBL_TRUE_MIN, 2), 0);                     // underflow
  EXPECT_EQ(FpAdd(Inf, 1), Inf);                            // infinite operand
  // Division by zero is a fault only for a finite dividend that is not zero: an infinite one gives
  // infinity, and 0/0 is invalid instead.
  EXPECT_EQ(FpDiv(Inf, 0), Inf);                            // infinite dividend
  EXPECT_EQ(FpDiv(1, Inf), 0);
  EXPECT_TRUE(std::isnan(FpMul(Nan, 0)));                   // NaN operand
  EXPECT_TRUE(std::isnan(FpDiv(Nan, 0)));
  EXPECT_TRUE(faults.empty());
  // The handler was installed once at the top, and a delivery would have removed it, so finding it
  // here confirms that no operation raised a fault.
  EXPECT_EQ(FpGetFaultHandler(), &RecordingHandler);
}

TEST_F(FpTest, ADeliveryUninstallsTheHandler) {
  FpSetFaultHandler(RecordingHandler);
  FpMul(1e300, 1e300);
  EXPECT_EQ(FpGetFaultHandler(), nullptr);
  // Without this second installation the division below would find no handler and end the process.
  FpSetFaultHandler(RecordingHandler);
  FpDiv(2, 0);
  EXPECT_EQ(faults, (std::vector<int>{FpFaultOverflow, FpFaultZeroDivide}));
}

TEST_F(FpTest, AThrowingHandlerLeavesTheOperation) {
  FpSetFaultHandler([](int code) { throw code; });
  // Caught by hand rather than with EXPECT_THROW, so that the thrown code itself can be checked.
  try {
    FpSqr(1e300);
    FAIL() << "no fault";
  } catch (int code) {
    EXPECT_EQ(code, FpFaultOverflow);
  }
  // The handler left by throwing and is still gone, so its removal cannot wait for it to return.
  EXPECT_EQ(FpGetFaultHandler(), nullptr);
}

TEST_F(FpTest, AFaultWithoutAHandlerEndsTheProcess) {
  // The block runs in a child process, so the headless start and the exit do not touch this one.
  // The text is matched against the child's error output.
  EXPECT_EXIT(
      {
        HeadlessStart(HeadlessConfig{});
        FpDiv(1, 0);
      },
      testing::ExitedWithCode(1), "division by zero");
  // The second of two faults, the handler having been used up by the first.
  EXPECT_EXIT(
      {
        HeadlessStart(HeadlessConfig{});
        FpSetFaultHandler(RecordingHandler);
        FpMul(1e300, 1e300);
        FpMul(1e300, 1e300);
      },
      testing::ExitedWithCode(1), "overflow");
}

TEST(FpMessages, FaultCodes) {
  const struct {
    int code;
    const char* message;
  } cases[] = {
      {126, "integer overflow"},  {127, "integer divide by zero"}, {129, "invalid operation"},
      {131, "division by zero"},  {132, "numeric overflow"},       {133, "numeric underflow"},
      {134, "precision lost"},    {140, "explicit signal"},        {130, nullptr},
      {128, nullptr},             {0, nullptr},                    {-1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Codes 128 and 130 lie between known ones yet have no message; like 0 and -1 they give a null
    // pointer, not an empty string.
    const char* m = FpFaultMessage(c.code);
    if (c.message == nullptr) {
      EXPECT_EQ(m, nullptr);
    } else {
      EXPECT_STREQ(m, c.message);
    }
  }
}

TEST(FpMessages, LibraryRecords) {
  const struct {
    int type;
    const char* name;
    const char* message;
  } cases[] = {
      {FpDomain, "sqrt", "DOMAIN err, func. sqrt"}, {FpSing, "log10", "SING err, func. log10"},
      {FpOverflow, "exp", "O.F. err, func. exp"},   {FpUnderflow, "pow", "U.F. err, func. pow"},
      {FpTLoss, "cos", "TLOSS err, func. cos"},     {FpPLoss, "sin", "Undef. err, func. sin"},
      {0, "acos", "Undef. err, func. acos"},        {99, "tan", "Undef. err, func. tan"},
  };
  for (const auto& c : cases) {
    // The message is built from the type and the name, so the numbers can stay 0. A partial loss,
    // 0 and 99 all fall to the "Undef." wording, whichever function is named.
    FpException e{c.type, c.name, 0, 0, 0};
    EXPECT_EQ(FpErrorMessage(e), c.message);
  }
}

}  // namespace

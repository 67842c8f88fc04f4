// The math trap without the screen: its messages, the pending text, the
// throw to the recovery point, the re-installed handler and the fatal line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "machine/fpu/fpmath.h"
#include "machine/host/headless/headless.h"
#include "matherr/matherr.h"

namespace {

struct MathTrapTest : testing::Test {
  void SetUp() override {
    SetMathTrap(TrapRecover);
    TakeMathError();
  }
  void TearDown() override {
    TakeMathError();
    FpSetFaultHandler(nullptr);
    FpSetMathErrHook(nullptr);
  }
};

// Runs f in recover mode and returns the pending message it left ("" when none;
// "no trap" when nothing was thrown).
template <typename F>
std::string Trapped(F f) {
  SetMathTrap(TrapRecover);
  try {
    f();
  } catch (const MathTrapped&) {
    const char* text = TakeMathError();
    return text != nullptr ? text : "";
  }
  return "no trap";
}

TEST(MathMessages, FaultCodes) {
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
    const char* m = MathFaultMessage(c.code);
    if (c.message == nullptr) {
      EXPECT_EQ(m, nullptr);
    } else {
      EXPECT_STREQ(m, c.message);
    }
  }
}

TEST(MathMessages, LibraryRecords) {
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
    FpException e{c.type, c.name, 0, 0, 0};
    EXPECT_EQ(MathLibMessage(e), c.message);
  }
}

TEST_F(MathTrapTest, ArmingInstallsTheHandlerAndTheHook) {
  FpSetFaultHandler(nullptr);
  FpSetMathErrHook(nullptr);
  SetMathTrap(TrapFatal);
  EXPECT_EQ(FpGetFaultHandler(), &FpeTrapHandler);
  EXPECT_EQ(FpGetMathErrHook(), &MathLibErrorHook);
}

TEST_F(MathTrapTest, RecoverModeThrowsWithThePendingText) {
  EXPECT_EQ(Trapped([] { FpSqrt(-1); }), "DOMAIN err, func. sqrt");
  EXPECT_EQ(Trapped([] { FpLog10(0); }), "SING err, func. log10");
  EXPECT_EQ(Trapped([] { FpExp(1000); }), "O.F. err, func. exp");
  EXPECT_EQ(Trapped([] { FpCos(1e19); }), "TLOSS err, func. cos");
  EXPECT_EQ(Trapped([] { FpPow(-2, 0.5); }), "DOMAIN err, func. pow");
  EXPECT_EQ(Trapped([] { FpSqr(1e200); }), "numeric overflow");
  EXPECT_EQ(Trapped([] { FpDiv(1, 0); }), "division by zero");
  EXPECT_EQ(Trapped([] { FpSub(HUGE_VAL, HUGE_VAL); }), "invalid operation");
  EXPECT_EQ(Trapped([] { FpAdd(1, 2); }), "no trap");
}

TEST_F(MathTrapTest, TakingClearsThePendingText) {
  Trapped([] { FpAcos(2); });
  SetMathTrap(TrapRecover);
  EXPECT_THROW(FpAsin(2), MathTrapped);
  EXPECT_STREQ(TakeMathError(), "DOMAIN err, func. asin");  // the last one replaces the earlier
  EXPECT_EQ(TakeMathError(), nullptr);
}

TEST_F(MathTrapTest, AFaultWithoutAMessageKeepsThePendingText) {
  EXPECT_THROW(FpSqrt(-4), MathTrapped);  // pending, not taken
  SetMathTrap(TrapRecover);
  EXPECT_THROW(FpeTrapHandler(FpFaultDenormal), MathTrapped);
  EXPECT_STREQ(TakeMathError(), "DOMAIN err, func. sqrt");
  SetMathTrap(TrapRecover);
  EXPECT_THROW(FpeTrapHandler(FpFaultDenormal), MathTrapped);
  EXPECT_EQ(TakeMathError(), nullptr);
}

TEST_F(MathTrapTest, ADeliveredFaultNeedsTheTrapArmedAgain) {
  EXPECT_THROW(FpMul(1e300, 1e300), MathTrapped);
  EXPECT_EQ(FpGetFaultHandler(), nullptr);
  SetMathTrap(TrapRecover);
  EXPECT_EQ(FpGetFaultHandler(), &FpeTrapHandler);
  EXPECT_THROW(FpMul(1e300, 1e300), MathTrapped);
  EXPECT_STREQ(TakeMathError(), "numeric overflow");
}

TEST_F(MathTrapTest, FatalModeEndsTheProgramWithTheMessage) {
  EXPECT_EXIT(
      {
        HeadlessStart(HeadlessConfig{});
        SetMathTrap(TrapFatal);
        FpSqrt(-1);
      },
      testing::ExitedWithCode(1), "^Fatal Math Error - DOMAIN err, func. sqrt\n");
  EXPECT_EXIT(
      {
        HeadlessStart(HeadlessConfig{});
        SetMathTrap(TrapFatal);
        FpSqr(1e300);
      },
      testing::ExitedWithCode(1), "^Fatal Math Error - numeric overflow\n");
}

}  // namespace

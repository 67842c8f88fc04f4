// The math trap without the screen: the pending text, the throw to the
// recovery point, the re-installed handler and the fatal line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "machine/fpu/fpmath.h"
#include "machine/host/headless/headless.h"
#include "matherr/matherr.h"

namespace {

// Checks how math faults turn into a pending message and then into either a MathTrapped throw or
// the end of the program. Each test starts armed in recover mode with no pending text, and ends
// with the fault handler and the math error hook both null. That state is global, so a test that
// provokes a second fault arms the trap again first. Most tests provoke a fault through an Fp
// function and read the message back with TakeMathError.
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
  // Arms on each call, because a fault delivered by an earlier call leaves no handler installed.
  SetMathTrap(TrapRecover);
  try {
    f();
  } catch (const MathTrapped&) {
    const char* text = TakeMathError();
    // A std::string must not be built from a null pointer, so a missing message becomes "".
    return text != nullptr ? text : "";
  }
  return "no trap";
}

TEST_F(MathTrapTest, ArmingInstallsTheHandlerAndTheHook) {
  // SetUp has already armed the trap, so both are cleared to show that SetMathTrap itself installs
  // them.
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
  // 1e200 squared is 1e400, past the largest double of about 1.8e308.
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
  // The sqrt text was taken just above, so this second fault has nothing to keep and the final
  // take returns null.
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
  // EXPECT_EXIT runs the block in a child process, so the exit and the headless start do not touch
  // this one; the pattern is matched against standard error.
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

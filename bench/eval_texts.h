// The texts of the evaluation bench, shared by the bench and the generator of
// its hand-written reference (native_gen.cpp): each is evaluated as plotted,
// the function and the derivatives the program forms of it.
//
// Offers: EvalTexts, EvalTextCount, EvalLevels.
#pragma once

inline constexpr const char* EvalTexts[] = {
    "x^2+1",
    "sin(x)*cos(x)",
    "exp(-(x^2))",
    "sqrt(abs(x))+ln(x^2+1)",
    "arctan(x)/sqrt(x+1)",
    "(x^3-2*x)/(x^2+1)",
    "sin(3*x) min cos(2*x)",
    "log(x^2+1)*tan(x/4)",
};
inline constexpr int EvalTextCount = static_cast<int>(sizeof EvalTexts / sizeof EvalTexts[0]);
// The function and its three derivatives, where they exist.
inline constexpr int EvalLevels = 4;

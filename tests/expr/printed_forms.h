// Function texts and the printed forms of their trees, checked both inside the
// engine and through lumaplot-expr.
#pragma once

// Pairs function texts with what the printer must give for their parsed trees, as a table that
// tests loop over, parsing the first member and comparing the print with the second.
struct PrintedForm {
  // Case and spacing may vary here; the printed side has function names in lower case and
  // parameters in upper case.
  const char* text;
  const char* printed;
};

// Sums, differences and negations are enclosed even when they stand alone, as in (X-2), while
// products and quotients are enclosed only as operands, as in (X*Y)/Z. Numbers keep six
// significant digits, so 1234567 prints as 1.23457e+06.
inline constexpr PrintedForm PrintedForms[] = {
    {"x^2+1", "(X^2+1)"},
    {"2*x", "2*X"},
    {"-x", "(-X)"},
    {"sin(x)", "sin(X)"},
    {"x min 2", "X min 2"},
    {"x max 2", "X max 2"},
    {"x%2", "X%2"},
    {"(x*2)*3", "(X*2)*3"},
    {"x*(2*3)", "X*(2*3)"},
    {"(x*2)^3", "(X*2)^3"},
    {"x^(2^3)", "X^2^3"},
    {"x^2^3", "X^2^3"},
    {"x^(-1)", "X^(-1)"},
    {"(-x)^2", "(-X)^2"},
    {"1-(2-x)", "(1-(2-X))"},
    {"(x+1)*(x-1)", "(X+1)*(X-1)"},
    {"x/(y*z)", "X/(Y*Z)"},
    {"x*y/z", "(X*Y)/Z"},
    {"(x min 2)*3", "(X min 2)*3"},
    {"x min (2 max y)", "X min (2 max Y)"},
    {"x%(y%2)", "X%(Y%2)"},
    {"sin(x*y)+cos(x^2)", "(sin(X*Y)+cos(X^2))"},
    {"ABS(ARCCOS(ARCSIN(ARCTAN(EXP(LN(LOG(SQR(SQRT(TAN(X))))))))))", "abs(arccos(arcsin(arctan(exp(ln(log(sqr(sqrt(tan(X))))))))))"},
    {"-(x*3)", "(-X*3)"},
    {"-(x/3)", "(-X/3)"},
    {"--x", "(-(-X))"},
    {"2.50", "2.5"},
    {"1000000", "1e+06"},
    {"999999", "999999"},
    {"1234567", "1.23457e+06"},
    {"0.0001", "0.0001"},
    {"0.00001", "1e-05"},
    {"0", "0"},
    {"x-2", "(X-2)"},
    {"(x-2)*(x+1)", "(X-2)*(X+1)"},
    {"x/y%z", "(X/Y)%Z"},
    {"abs(x) min arctan(x)", "abs(X) min arctan(X)"},
    {"ARC COS(x)+Arcsin(X)", "(arccos(X)+arcsin(X))"},
    {"sqrt(x)*sqr(x)*exp(x)*ln(x)*log(x)*tan(x)*cos(x)", "(((((sqrt(X)*sqr(X))*exp(X))*ln(X))*log(X))*tan(X))*cos(X)"},
    {"10000000000", "1e+10"},
    {"1.5.2", "1.5"},
    {".5", "0.5"},
    {".", "0"},
    {"2^-1", "2^(-1)"},
    {"-(x^2)", "(-(X^2))"},
    {"-(x min 2)", "(-(X min 2))"},
    {"-(x max 2)", "(-(X max 2))"},
    {"-(x*2)", "(-X*2)"},
};

// The prompt line of both dialogs, and numbers edited as text.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "dialogs/dialogs.h"
#include "dialogs/layout.h"
#include "gui/screen.h"
#include "gui/text.h"
#include "machine/base/ascii.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The length of the decimal number at the start of text: sign, digits with an
// optional point, and an exponent only when it is complete. 0 when there is none.
std::size_t NumberPrefix(const char* text) {
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  std::size_t digits = 0;
  for (; AsciiIsDigit(text[i]); ++i) ++digits;
  if (text[i] == '.') {
    ++i;
    for (; AsciiIsDigit(text[i]); ++i) ++digits;
  }
  if (digits == 0) return 0;
  if (text[i] == 'e' || text[i] == 'E') {
    std::size_t j = i + 1;
    if (text[j] == '+' || text[j] == '-') ++j;
    if (AsciiIsDigit(text[j])) {
      while (AsciiIsDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace

void PromptLine(const char* label, char* text, std::size_t capacity) {
  SetDrawColor(LabelColor);
  WorldText(label, DialogTextX, PromptLabelY);
  LineEdit(DialogTextX, EditLineY, text, capacity, EditColor);
  SetDrawColor(EraseColor);
  WorldText(label, DialogTextX, PromptLabelY);
}

bool ReadNumberText(const char* text, double* value) {
  while (IsBlank(*text)) ++text;
  const std::size_t n = NumberPrefix(text);
  if (n == 0) return false;
  const std::string number(text, n);
  // A number beyond the double range reads as infinite.
  const double v = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool IntervalIsValid(double minimum, double maximum) {
  // A plain subtraction: an infinite width is an answer here, not a fault.
  return maximum > minimum && std::isfinite(maximum - minimum);
}

bool MinimumCanBeExceeded(double minimum) { return minimum < std::numeric_limits<double>::max(); }

void FormatNumberText(double value, char* text, std::size_t capacity) {
  if (capacity == 0) return;
  const int n = std::snprintf(text, capacity, "%lf", value);
  if (n < 0 || static_cast<std::size_t>(n) >= capacity) std::snprintf(text, capacity, "%.17lg", value);
}

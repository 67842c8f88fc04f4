// The function as lines of text and the picture as a link, and a link read back
// into the keys that open it.
#include "shell/share.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>

#include "dialogs/dialogs.h"
#include "expr/expr_messages.h"
#include "gui/menu.h"
#include "gui/screen.h"
#include "gui/text.h"
#include "machine/base/ascii.h"
#include "machine/console/console.h"
#include "shell/lumaplot.h"

namespace {

const FunctionSet* Watched = nullptr;

constexpr const char* Primes[4] = {"", "'", "''", "'''"};

std::string Text(const char (&text)[FunctionTextSize]) { return std::string(text, strnlen(text, sizeof text)); }

// The longest formula given out whole; a longer one (shared subtrees can make a
// printed derivative millions of characters long) ends with the printer's mark.
constexpr std::size_t MostFormula = 100000;

// The tree's printed form, whole up to MostFormula characters (the texts of the
// function set hold only what the legends show, at most 1023).
std::string Printed(const ExprNode* tree) {
  std::string text(256, '\0');
  std::size_t length = ExprPrint(tree, text.data(), text.size());
  if (length >= text.size()) {
    text.assign(std::min(length, MostFormula) + 1, '\0');
    length = ExprPrint(tree, text.data(), text.size());
  }
  text.resize(strnlen(text.data(), text.size()));
  return text;
}

// A text for a link: the function's text as the user typed it, which types the
// same tree again; for a function the program made, its printed text when that
// reads back as the same tree (the printer writes numbers with six digits,
// 0.00001 as 1e-05, which the parser does not read); else empty.
std::string LinkText(const char (&typed)[FunctionTextSize], const char (&text)[FunctionTextSize],
                     const ExprNode* tree) {
  if (tree == nullptr) return {};
  if (typed[0] != '\0') return Text(typed);
  std::string read = Text(text);
  ExprTakeParseError();
  const ExprTree back = ExprOwn(ExprParse(read.data()));
  ExprTakeParseError();
  return back && ExprEqual(back.get(), tree) ? Text(text) : std::string();
}

// The legend's name of a level: Y(x), Y'(x), X''(t), ...
std::string LevelName(char letter, int level, char variable) {
  return std::string(1, letter) + Primes[level] + '(' + variable + ')';
}

// Each curve of the function set from level `from` on, as the legends order
// and name them: visit(name, tree), the tree null where the level is absent.
// Nothing without a function.
template <typename Visit>
void ForEachCurve(const FunctionSet& f, int from, Visit visit) {
  const bool parametric = f.Kind == KindParametric;
  if (!parametric && f.Kind != KindExplicit) return;
  for (int level = from; level < 4; ++level) {
    if (parametric) visit(LevelName('X', level, 't'), f.XTrees[level]);
    visit(LevelName('Y', level, parametric ? 't' : 'x'), f.YTrees[level]);
  }
}

// ---- writing a link

bool KeptInLink(char c) {
  return AsciiIsLetter(c) || AsciiIsDigit(c) || std::strchr("-._~*()+/,!$'", c) != nullptr;
}

std::string Encoded(const std::string& text) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    if (KeptInLink(c)) {
      out += c;
    } else {
      const auto b = static_cast<unsigned char>(c);
      out += '%';
      out += Hex[b >> 4];
      out += Hex[b & 15];
    }
  }
  return out;
}

// The shortest text that reads back as the same double (whole numbers of up
// to 15 digits without an exponent).
std::string ShortestText(double v) {
  char text[40];
  if (v == std::trunc(v) && std::fabs(v) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
  }
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (std::strtod(text, nullptr) == v) break;
  }
  return text;
}

// The last numbers written and their texts: a link is written after every
// picture, mostly with the numbers of the one before, and where the C
// library's conversions are slow (the web page's, which work in software
// 128-bit arithmetic) each search costs tens of microseconds.
struct WrittenNumber {
  std::uint64_t bits = 0;  // the double's bits: -0 and 0 are two numbers
  std::string text;        // empty: none yet
};
std::array<WrittenNumber, 8> Written;
std::size_t NextWritten = 0;

}  // namespace

std::string ShareNumber(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  for (const WrittenNumber& w : Written)
    if (!w.text.empty() && w.bits == bits) return w.text;
  WrittenNumber& w = Written[NextWritten];
  NextWritten = (NextWritten + 1) % Written.size();
  w = {bits, ShortestText(v)};
  return w.text;
}

namespace {

// ---- reading a link

using Parts = std::map<std::string, std::string, std::less<>>;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A well-formed UTF-8 text: each lead byte followed by its continuation bytes.
bool IsUtf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t more = 0;
    if (c >= 0xC2 && c <= 0xDF) more = 1;
    else if (c >= 0xE0 && c <= 0xEF) more = 2;
    else if (c >= 0xF0 && c <= 0xF4) more = 3;
    else if (c >= 0x80) return false;
    if (more >= bytes.size() - i) return false;
    for (std::size_t k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

// A value with its %XX escapes decoded; none when an escape is not two hex
// digits or the bytes are no UTF-8 text.
std::optional<std::string> Decoded(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    if (value.size() - i < 3) return std::nullopt;
    const int high = HexDigit(value[i + 1]), low = HexDigit(value[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (!IsUtf8(out)) return std::nullopt;
  return out;
}

struct LinkError {
  std::string message;
};

const std::string* Part(const Parts& parts, std::string_view name) {
  const auto it = parts.find(name);
  return it == parts.end() ? nullptr : &it->second;
}

// The text of a function part, checked as the entry line checks it.
std::string CheckedText(const Parts& parts, std::string_view name, const char* label, const char* defaultText,
                        int allowed) {
  std::string text = AsciiTypedText(*Part(parts, name), ShareMostText + 1);  // as the keys would type it
  if (text.size() > ShareMostText)
    throw LinkError{std::string(label) + " is longer than " + std::to_string(ShareMostText) + " characters"};
  if (text.empty()) text = defaultText;
  std::string parsed = text;
  ExprTakeParseError();
  const ExprTree tree = ExprOwn(ExprParse(parsed.data()));
  if (!tree) throw LinkError{std::string(label) + ": " + ParseErrorMessage(ExprTakeParseError())};
  if (UsesOtherParam(tree.get(), allowed)) throw LinkError{std::string(label) + ": Invalid Parameters"};
  return text;
}

// A number part, read whole; `fallback` where the link has none.
double CheckedNumber(const Parts& parts, std::string_view name, double fallback) {
  const std::string* value = Part(parts, name);
  if (value == nullptr) return fallback;
  char* end = nullptr;
  const double v = value->empty() ? 0.0 : std::strtod(value->c_str(), &end);
  if (value->empty() || *end != '\0' || !std::isfinite(v) || value->front() == ' ')
    throw LinkError{std::string(name) + "= is not a number"};
  return v;
}

void CheckInterval(double low, double high, const char* names) {
  if (!IntervalIsValid(low, high)) throw LinkError{std::string("the interval ") + names + " is empty or too wide"};
}

// ---- the keys

// The row of `menu` whose text begins with `prefix`.
int RowOf(const MenuEntry* menu, int count, const char* prefix) {
  for (int row = 1; row <= count; ++row)
    if (std::strncmp(menu[row].Text, prefix, std::strlen(prefix)) == 0) return row;
  return 0;
}

constexpr ShareKey Return{13, 0};
constexpr ShareKey Escape{27, 0};

// The keys, as steps: each begins with a choice in a menu, which the program
// must be offering when the step is typed.
struct Typing {
  std::vector<ShareStep> steps;
  int x = 0, y = 0;  // where the pointer stands after the keys so far

  void Key(ShareKey k) { steps.back().keys.push_back(k); }
  void Chars(const std::string& text) {
    for (const char c : text) Key(ShareKey{static_cast<std::uint8_t>(c), 0});
  }
  // An entry line emptied, the text typed, Return.
  void Line(const std::string& text) {
    Key(Escape);
    Chars(text);
    Key(Return);
  }
  void Step(const MenuEntry* menu) { steps.push_back(ShareStep{menu, {}}); }
  // The row's hot key: its first letter.
  void HotKey(const MenuEntry* menu, int count, const char* prefix) {
    Step(menu);
    Key(ShareKey{static_cast<std::uint8_t>(AsciiLower(menu[RowOf(menu, count, prefix)].Text[0])), 0});
  }
  // The pointer moved to (tx, ty) with the digit keys (10 pixels) and the
  // cursor keys (1 pixel), diagonally first.
  void MoveTo(int tx, int ty) {
    struct Move {
      int dx, dy;
      ShareKey key;
    };
    static constexpr Move Tens[] = {
        {10, 10, {'3', 0}}, {-10, 10, {'1', 0}}, {10, -10, {'9', 0}}, {-10, -10, {'7', 0}},
        {10, 0, {'6', 0}},  {-10, 0, {'4', 0}},  {0, 10, {'2', 0}},   {0, -10, {'8', 0}},
    };
    static constexpr Move Ones[] = {
        {1, 1, {0, ScanPgDn}}, {-1, 1, {0, ScanEnd}},  {1, -1, {0, ScanPgUp}}, {-1, -1, {0, ScanHome}},
        {1, 0, {0, ScanRight}}, {-1, 0, {0, ScanLeft}}, {0, 1, {0, ScanDown}},  {0, -1, {0, ScanUp}},
    };
    for (const auto* moves : {Tens, Ones}) {
      const int size = moves == Tens ? 10 : 1;
      for (int s = 0; s < 8; ++s) {
        const Move& m = moves[s];
        auto fits = [&] {
          const int rx = tx - x, ry = ty - y;
          const bool okX = m.dx == 0 ? true : (m.dx > 0 ? rx >= size : -rx >= size);
          const bool okY = m.dy == 0 ? true : (m.dy > 0 ? ry >= size : -ry >= size);
          return okX && okY;
        };
        while (fits()) {
          Key(m.key);
          x += m.dx;
          y += m.dy;
        }
      }
    }
  }
  // A row picked with the pointer and Return.
  void PickRow(const MenuEntry* menu, int count, const char* prefix) {
    Step(menu);
    int px = 0, py = 0;
    MenuRowPixel(RowOf(menu, count, prefix), &px, &py);
    MoveTo(px, py);
    Key(Return);
  }
};

constexpr int MainMenuCount = static_cast<int>(std::size(MainMenu)) - 1;

// A Set Scale row given a new value.
void ScaleRow(Typing& t, const char* prefix, const std::string& value) {
  t.PickRow(SetScaleMenu, SetScaleCount, prefix);
  t.Line(value);
}

// The parts a link may have.
constexpr const char* Names[] = {"f", "x", "y", "a", "b", "scale", "ymax", "xmin", "xmax", "n", "d", "fit"};

void LinkKeys(const Parts& parts, Typing& t) {
  if (Part(parts, "f") != nullptr && (Part(parts, "x") != nullptr || Part(parts, "y") != nullptr))
    throw LinkError{"the link has f= and also x= or y=: a function or a curve, not both"};
  const bool parametric = Part(parts, "x") != nullptr && Part(parts, "y") != nullptr;
  if (!parametric && Part(parts, "f") == nullptr) {
    // Nothing to type; but a link of other parts is one whose function is missing.
    if (!parts.empty()) throw LinkError{"the link has no f=, or x= and y="};
    return;
  }
  std::string texts[2];
  if (parametric) {
    texts[0] = CheckedText(parts, "x", "X(t)", "t", ParamT);
    texts[1] = CheckedText(parts, "y", "Y(t)", "", ParamT);
  } else {
    texts[1] = CheckedText(parts, "f", "Y(x)", "", ParamX);
  }
  // The fresh program's values, which a link may leave as they are.
  const double low = CheckedNumber(parts, "a", -1.0), high = CheckedNumber(parts, "b", 1.0);
  CheckInterval(low, high, "a= to b=");
  const double ymax = CheckedNumber(parts, "ymax", 1.0);
  if (!(ymax > 0.0)) throw LinkError{"ymax= is not above 0"};
  const double xmin = parametric ? CheckedNumber(parts, "xmin", -1.0) : -1.0;
  const double xmax = parametric ? CheckedNumber(parts, "xmax", 1.0) : 1.0;
  if (parametric) CheckInterval(xmin, xmax, "xmin= to xmax=");
  const double samples = CheckedNumber(parts, "n", NumOfSamples);
  if (!(samples >= ScaleMinSamples && samples <= ScaleMaxSamples) || samples != std::trunc(samples))
    throw LinkError{"n= is not a whole number from 2 to 1000"};
  bool shown[4] = {false, false, false, false};
  if (const std::string* d = Part(parts, "d")) {
    for (const char c : *d) {
      if (c < '1' || c > '3') throw LinkError{"d= is not made of the digits 1, 2 and 3"};
      shown[c - '0'] = true;
    }
  }
  bool fixed = AutoScale == 0;
  if (const std::string* scale = Part(parts, "scale")) {
    if (*scale != "auto" && *scale != "fixed") throw LinkError{"scale= is neither auto nor fixed"};
    fixed = *scale == "fixed";
  }

  // Get Function, the text or texts, the interval, Exit.
  t.HotKey(MainMenu, MainMenuCount, "Get Function");
  t.HotKey(GetFunctionMenu, GetFunctionCount, parametric ? "X=F(t)" : "Y=F(x)");
  if (parametric) t.Line(texts[0]);
  t.Line(texts[1]);
  if (Part(parts, "a") != nullptr || Part(parts, "b") != nullptr) {
    t.Line(ShareNumber(low));
    t.Line(ShareNumber(high));
  } else {
    t.Key(Return);
    t.Key(Return);
  }
  t.HotKey(GetFunctionMenu, GetFunctionCount, "Exit");

  // The derivatives drawn over the picture, then a full redraw from Set Scale,
  // which sets the scale's values as they are.
  const bool shownAny = shown[1] || shown[2] || shown[3];
  for (int d = 1; d <= 3; ++d) {
    if (!shown[d]) continue;
    if (d == 2) t.PickRow(MainMenu, MainMenuCount, "Second Der.");
    else t.HotKey(MainMenu, MainMenuCount, d == 1 ? "First Der." : "Third Der.");
  }
  const bool xRange = parametric && (xmin != -1.0 || xmax != 1.0);
  if (shownAny || fixed != (AutoScale == 0) || ymax != 1.0 || samples != NumOfSamples || xRange) {
    t.PickRow(MainMenu, MainMenuCount, "Set Scale");
    if (fixed != (AutoScale == 0)) t.HotKey(SetScaleMenu, SetScaleCount, SetScaleMenu[1].Text);
    if (xRange) {
      // Each end is accepted only on its side of the other one.
      if (xmin < 1.0) {
        ScaleRow(t, "Set Xmin=", ShareNumber(xmin));
        ScaleRow(t, "Set Xmax=", ShareNumber(xmax));
      } else {
        ScaleRow(t, "Set Xmax=", ShareNumber(xmax));
        ScaleRow(t, "Set Xmin=", ShareNumber(xmin));
      }
    }
    if (ymax != 1.0) ScaleRow(t, "Set Ymax=", ShareNumber(ymax));
    if (samples != NumOfSamples) ScaleRow(t, "Set Samples=", ShareNumber(samples));
    t.HotKey(SetScaleMenu, SetScaleCount, "Exit");
  }
  if (Part(parts, "fit") != nullptr) t.HotKey(MainMenu, MainMenuCount, "Redraw");
}

}  // namespace

void ShareWatch(const FunctionSet* function) { Watched = function; }

namespace {

// What the formulas and the link are made of: the function set's trees, texts
// (as far as their terminators) and kind, its ranges by their bits (a link
// writes -0 and 0 apart), and the settings a link carries.
struct ShareSource {
  const FunctionSet* function = nullptr;
  std::array<const ExprNode*, 8> trees{};
  std::array<std::string, 10> texts;
  std::int16_t kind = KindNone;
  std::array<std::uint64_t, 5> ranges{};
  Bool16 autoScale = 0;
  std::int16_t samples = 0;
  std::array<Bool16, 4> shown{};
  bool operator==(const ShareSource&) const = default;
};

// Fills `now` in place, so that its texts keep their room from call to call.
void SourceNow(ShareSource& now) {
  static const FunctionSet None = [] {
    FunctionSet none;
    FunctionSetInit(none);
    return none;
  }();
  const FunctionSet& f = Watched != nullptr ? *Watched : None;
  const auto take = [](std::string& kept, const char (&text)[FunctionTextSize]) {
    kept.assign(text, strnlen(text, sizeof text));
  };
  now.function = Watched;
  for (std::size_t level = 0; level < 4; ++level) {
    now.trees[2 * level] = f.XTrees[level];
    now.trees[2 * level + 1] = f.YTrees[level];
    take(now.texts[2 * level], f.XTexts[level]);
    take(now.texts[2 * level + 1], f.YTexts[level]);
  }
  take(now.texts[8], f.XTyped);
  take(now.texts[9], f.YTyped);
  now.kind = f.Kind;
  const double ranges[] = {f.Xmin, f.Xmax, f.Ymax, f.Tmin, f.Tmax};
  static_assert(sizeof ranges == sizeof now.ranges);
  std::memcpy(now.ranges.data(), ranges, sizeof ranges);
  now.autoScale = AutoScale;
  now.samples = NumOfSamples;
  std::copy(std::begin(ShowCurve), std::end(ShowCurve), now.shown.begin());
}

ShareSource Told, Now;  // at the last call, and now
bool ToldAny = false;

}  // namespace

bool ShareChanged() {
  SourceNow(Now);
  if (ToldAny && Told == Now) return false;
  std::swap(Told, Now);
  ToldAny = true;
  return true;
}

std::string ShareFormulas() {
  std::string out;
  if (Watched == nullptr) return out;
  ForEachCurve(*Watched, 0, [&](const std::string& name, const ExprNode* tree) {
    if (tree != nullptr) out += name + " = " + Printed(tree) + '\n';
  });
  return out;
}

std::string ShareMissingDerivatives() {
  std::string names;
  if (Watched == nullptr) return names;
  ForEachCurve(*Watched, 1, [&](const std::string& name, const ExprNode* tree) {
    if (tree == nullptr) names += (names.empty() ? "" : ", ") + name;
  });
  return names;
}

std::string ShareLink() {
  if (Watched == nullptr) return {};
  const FunctionSet& f = *Watched;
  const bool parametric = f.Kind == KindParametric;
  if (f.Kind != KindParametric && f.Kind != KindExplicit) return {};
  const std::string y = LinkText(f.YTyped, f.YTexts[0], f.YTrees[0]);
  const std::string x = parametric ? LinkText(f.XTyped, f.XTexts[0], f.XTrees[0]) : "-";
  if (y.empty() || x.empty()) return {};
  std::string link = parametric ? "x=" + Encoded(x) + "&y=" + Encoded(y) : "f=" + Encoded(y);
  link += "&a=" + ShareNumber(parametric ? f.Tmin : f.Xmin) + "&b=" + ShareNumber(parametric ? f.Tmax : f.Xmax);
  link += AutoScale != 0 ? "&scale=auto" : "&scale=fixed";
  link += "&ymax=" + ShareNumber(f.Ymax);
  if (parametric) link += "&xmin=" + ShareNumber(f.Xmin) + "&xmax=" + ShareNumber(f.Xmax);
  if (NumOfSamples >= ScaleMinSamples && NumOfSamples <= ScaleMaxSamples) link += "&n=" + std::to_string(NumOfSamples);
  std::string shown;
  for (int d = 1; d <= 3; ++d)
    if (ShowCurve[d]) shown += static_cast<char>('0' + d);
  if (!shown.empty()) link += "&d=" + shown;
  return link;
}

std::string ShareLinkSteps(std::string_view link, std::vector<ShareStep>& steps) {
  if (!link.empty() && link.front() == '#') link.remove_prefix(1);
  Parts parts;
  while (!link.empty()) {
    const std::size_t amp = link.find('&');
    const std::string_view part = link.substr(0, amp);
    link = amp == std::string_view::npos ? std::string_view() : link.substr(amp + 1);
    const std::size_t eq = part.find('=');
    std::string name(part.substr(0, eq));
    if (name.empty()) continue;
    std::transform(name.begin(), name.end(), name.begin(), AsciiLower);  // F= is f=
    if (std::find(std::begin(Names), std::end(Names), name) == std::end(Names)) {
      std::string list;
      for (const char* known : Names) list += std::string(list.empty() ? "" : ", ") + known + (std::strcmp(known, "fit") == 0 ? "" : "=");
      return "its part " + std::string(part.substr(0, eq)) + (eq == std::string_view::npos ? "" : "=") + " is none of " +
             list;
    }
    const std::optional<std::string> value = Decoded(eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1));
    if (!value) return name + "= is not properly percent-encoded";
    if (!parts.emplace(name, *value).second)
      return "its part " + name + (eq == std::string_view::npos ? "" : "=") + " is given twice";
  }
  Typing typing{{}, PointerX, PointerY};
  const int startX = PointerX, startY = PointerY;
  try {
    LinkKeys(parts, typing);
  } catch (const LinkError& e) {
    return e.message;
  }
  // The arrow back where it started.
  if (!typing.steps.empty()) {
    typing.Step(MainMenu);
    typing.MoveTo(startX, startY);
    if (typing.steps.back().keys.empty()) typing.steps.pop_back();
  }
  steps.insert(steps.end(), typing.steps.begin(), typing.steps.end());
  return {};
}

std::string ShareStepHeld(const ShareStep& step) {
  if (MenuChoosing() == step.menu) return {};
  if (const char* message = WaitingMessage()) return std::string("Lumaplot said \"") + message + "\"";
  const std::string expected = std::string("its menu \"") + step.menu[0].Text + "\"";
  if (const MenuEntry* menu = MenuChoosing()) return std::string("Lumaplot is in its menu \"") + menu[0].Text + "\", not " + expected;
  return "Lumaplot is not in " + expected;
}

const char* ShareDerivativeTold() {
  const char* message = WaitingMessage();
  if (message == nullptr) return nullptr;
  for (int code = DerivConstExponent; code <= DerivTooComplex; ++code)
    for (const char* told : {DerivErrorMessage(code), XDerivErrorMessage(code)})
      if (told != nullptr && std::strcmp(told, message) == 0) return message;
  return nullptr;
}

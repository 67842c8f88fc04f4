// What the user made, given out of the program: the function and its
// derivatives as lines of text, and the picture as a link that opens it again.
//
// A link is the part of a page address after '#': `f=` a function of x, or
// `x=` and `y=` a curve in t, then any of `a=` and `b=` (the interval), `scale=`
// (`auto` or `fixed`), `ymax=`, `xmin=` and `xmax=` (a curve's X range), `n=`
// (samples), `d=` (the derivatives shown, digits 1 to 3) and `fit` (one Redraw
// at the end, so that the automatic scale fits the curve). The values are
// percent-encoded; the names are read in any case (`F=` is `f=`). A link opens
// a whole picture, which ends in the main menu as Redraw draws it, the arrow
// back where it started.
//
// The executables' glue tells the hosts: the program calls ShellChanged after
// every picture, and the glue's hook (ShellSetChangeHook) reads ShareFormulas
// and ShareLink when ShareChanged says they can have changed.
//
// Offers: ShareKey, ShareStep, ShareWatch, ShareChanged, ShareFormulas, ShareLink,
// ShareLinkSteps, ShareStepHeld, ShareDerivativeTold, ShareMissingDerivatives,
// ShareMostText, ShareNumber.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/menu.h"
#include "shell/shell.h"

// A key as the PC's keyboard gives it: ascii 0 for an extended key with its scan code.
struct ShareKey {
  std::uint8_t ascii, scan;
  bool operator==(const ShareKey&) const = default;
};

// Keys a user would type after a choice in `menu`, starting with that choice:
// the program must be offering `menu` when they are typed.
struct ShareStep {
  const MenuEntry* menu;
  std::vector<ShareKey> keys;
};

// The longest text a link may carry: what the entry line holds.
constexpr std::size_t ShareMostText = FunctionTextSize - 1;

// The function set the program works on (the shell's own, for the whole run).
void ShareWatch(const FunctionSet* function);

// Whether the formulas and the link can differ from what they were at the last
// call (true at the first): what they are made of (the function set watched,
// its trees, texts, kind and ranges, and the settings a link carries) against
// what it was then. For the one glue that tells its host after every picture.
bool ShareChanged();

// One line per text of the function and of each derivative formed, as the
// legends name them: "Y(x) = ...", "Y'(x) = ..." or, for a curve, "X(t) = ...",
// "Y(t) = ...", "X'(t) = ...", ...; each line ends with '\n'. Each text is
// whole up to 100000 characters (then cut with the printer's mark). Empty
// without a function.
std::string ShareFormulas();
// The names of the derivatives the function set lacks, as the legends name
// them ("Y''(x), Y'''(x)"); empty when all are formed or there is no function.
std::string ShareMissingDerivatives();
// The link of the picture in force (without '#'); empty without a function. It
// carries the function's texts as the user typed them (or a link typed them);
// a function the program made from a derivative has its printed form, and no
// link where that does not read back as the same function (numbers beyond six
// digits, small or large ones in exponent form): no link is better than one to
// another picture.
std::string ShareLink();

// The keys a user would type to open `link` (with or without its '#') in a
// program that has just started and waits in its main menu, as steps; pointer
// moves come from the pointer's place now, so graphics must be open. Every part
// is checked first: on a fault nothing is added to `steps` and the message says
// why (the program's own message for a text it refuses). Empty when the link is
// good. A step is typed only while ShareStepHeld lets it: a link that meets an
// answer it cannot know before stops there. A derivative the program cannot
// form is no such answer: it tells so and waits for Return (ShareDerivativeTold),
// which a link gives as a user does, and goes on.
std::string ShareLinkSteps(std::string_view link, std::vector<ShareStep>& steps);
// While the program waits for input: empty when it offers the step's menu, else
// why the step cannot be typed (the message it shows, or the menu it is in).
std::string ShareStepHeld(const ShareStep& step);
// While the program tells why it could not form a derivative and waits for
// Return: its message ("Too complex.", "No deriv - ABS", ...); else null.
const char* ShareDerivativeTold();

// The shortest text that reads back as `v` (printf's %g with the fewest
// digits; a whole number of up to 15 digits without an exponent), as a link
// writes its numbers.
std::string ShareNumber(double v);

// lumaplot.js and lumaplot.wasm: the plotter on the web host.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expr/expr.h"
#include "identity.h"
#include "machine/host/keys.h"
#include "machine/host/web/web_host.h"
#include "shell/lumaplot.h"
#include "shell/share.h"

namespace {

// The levels of recursion the expression engine may take on the browser's
// stack. Measured in headless chromium, by links of up to 1023 characters
// (x*x*...*x, x/x/.../x, x+x+...+x) with the bound raised:
// - The build for JSPI runs on a stack of its own (984 KB in V8) with no
//   JavaScript between the engine's calls: 4000 levels held and 5000
//   overflowed it with 512 factors; at 3000 x/x/.../x of 256 terms
//   overflowed the program's own stack in its memory, after three minutes'
//   work (2000 refused it at once). 2000, which derives a product of 150
//   factors (1500 refused it), keeps a margin to both.
// - In the asyncify build every call inside a try goes through JavaScript:
//   700 held and 800 overflowed the stack with 512 factors; 600 lets the sum
//   of 512 terms through (500 refused it).
// Deeper derivatives are refused as too complex.
#ifdef LUMAPLOT_WEB_JSPI
constexpr std::size_t WebDepthLimit = 2000;
#else
constexpr std::size_t WebDepthLimit = 600;
#endif

// The work a derivative may take on the page, where the engine runs two to
// three times slower than natively, so that a refusal comes about as soon as
// there. Measured in headless chromium from a link of x^1*x^2*...*x^43, whose
// third derivative takes the native bound's work and is refused: with the
// native bound, drawn 6.8 s after load in the build for JSPI and more than
// 10 s in the asyncify build; with these, 2.8 s and 4.3 s (about 0.8 s of it
// the start and the link's picks). A product of 128 equal factors keeps its
// three derivatives in the build for JSPI.
#ifdef LUMAPLOT_WEB_JSPI
constexpr std::size_t WebWorkLimit = 4000000;
#else
constexpr std::size_t WebWorkLimit = 2500000;
#endif

// A notice on the page: a sentence with one full stop at its end, also where
// it ends with a message of the program's that has its own ("Mismatch paran.").
void Notice(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  WebHostNotice(text);
}

// After every picture: the page's address opens it again (a picture without a
// link leaves none, not the address the page was opened with), and the formulas
// are the text to copy. They are made again only when what they are made of
// has changed, and only a change is passed on (a redraw of the same picture
// costs the page nothing).
void TellPage() {
  if (!ShareChanged()) return;
  static std::optional<std::string> link;  // none before the first picture
  static std::string formulas;
  static bool noLinkSaid = false;
  if (std::string now = ShareLink(); now != link) {
    WebHostSetAddress(now);
    link = std::move(now);
  }
  if (std::string now = ShareFormulas(); now != formulas) {
    formulas = std::move(now);
    WebHostSetCopyText(formulas);
  }
  if (const bool noLink = link->empty() && !formulas.empty(); noLink != noLinkSaid) {
    noLinkSaid = noLink;
    Notice(noLink ? "This picture has no link: its function was made from a derivative, and its printed form does "
                    "not read back as the same function"
                  : "");
  }
}

// A key handed to the program as a keyboard gives it.
void HandOver(std::uint8_t ascii, std::uint8_t scan) {
  const HostPcKey key = ascii != 0 ? HostCharKey(ascii) : HostPcKey{0, scan};
  WebHostHandOver(key.ascii, key.scan);
}

// The link the page was opened with, typed in once the program waits in its
// main menu, a step each time it waits where the step expects it; a link that
// cannot be opened is refused whole, with its reason, and one the program
// answers otherwise than the steps expect stops there, with what the program
// said. A derivative that cannot be formed is answered with Return, as a user
// answers it, and the page says which reason the program gave once the link
// is typed.
bool OpenLink() {
  static std::vector<ShareStep> steps;
  static std::size_t next = 0;
  static bool read = false;
  static std::string told;  // the reasons given for derivatives not formed
  if (!read) {
    read = true;
    const std::string refused = ShareLinkSteps(WebHostAddress(), steps);
    if (!refused.empty()) Notice("The link was not opened: " + refused);
  }
  if (next < steps.size()) {
    if (const char* reason = ShareDerivativeTold()) {
      const std::string quoted = std::string("\"") + reason + "\"";
      if (told.find(quoted) == std::string::npos) told += (told.empty() ? "" : ", ") + quoted;
      HandOver('\r', 0);
      return true;
    }
  }
  if (next == steps.size()) {
    if (!told.empty())
      Notice("The link was opened, but " + ShareMissingDerivatives() + " could not be formed: Lumaplot said " +
             std::exchange(told, std::string()));
    return false;
  }
  if (const std::string held = ShareStepHeld(steps[next]); !held.empty()) {
    Notice("The link was opened only in part: " + held + ", so the rest of it was not typed");
    next = steps.size();
    return false;
  }
  for (const ShareKey& k : steps[next++].keys) HandOver(k.ascii, k.scan);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ExprSetDepthLimit(WebDepthLimit);
  ExprSetWorkLimit(WebWorkLimit);
  WebHostStart(LumaplotMachine(), OpenLink);
  ShellSetChangeHook(TellPage);
  return LumaplotMain(argc, argv);
}

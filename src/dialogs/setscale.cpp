// The Set Scale dialog: automatic or fixed scale, the X range, Ymax, the
// number of samples and the sampled domain, each entered as text and stored
// only when it passes its row's rule.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dialogs/dialogs.h"
#include "dialogs/layout.h"
#include "gui/help.h"
#include "gui/text.h"

// Each turn of the dialog's loop rewrites the menu texts from the caller's variables, draws them
// and acts on the chosen row, until Exit. The settings live only behind the caller's pointers, so
// an accepted value takes effect at once and shows when the menu is next drawn. A numeric row
// passes through text: formatted, edited in place, parsed, then checked.
MenuEntry SetScaleMenu[10] = {
    {14, "Set Scale"}, {5, "Auto Scale Mode"}, {5, "Set Xmin="}, {5, "Set Xmax="}, {5, "Set Ymax="},
    {2, "Set Samples="}, {5, "Set Dmin="},     {5, "Set Dmax="}, {3, "Help"},      {1, "Exit"},
};

namespace {

// These values index SetScaleMenu, and in SetScaleDialog also labels and values, so moving a row
// means changing all of them together.
enum SetScaleRow {
  RowMode = 1,
  RowXmin = 2,
  RowXmax = 3,
  RowYmax = 4,
  RowSamples = 5,
  RowDmin = 6,
  RowDmax = 7,
  RowHelp = 8,
  RowExit = 9,
};

// "label%7lg" within the row's field: when the six significant digits do not
// fit, fewer are shown.
void FormatValueRow(MenuEntry& row, const char* label, double value) {
  // snprintf returns the length the full text needs, which reveals a cut. For example, 1234567
  // takes 11 characters as 1.23457e+06 but 8 as 1.23e+06. If even one digit does not fit, the cut
  // text stays.
  for (int digits = 6; digits >= 1; --digits) {
    const int n = std::snprintf(row.Text, sizeof row.Text, "%s%7.*lg", label, digits, value);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof row.Text) return;
  }
}

}  // namespace

void FormatScaleMenu(MenuEntry* menu, double Xmin, double Xmax, double Ymax, int samples, int autoScale,
                     double Dmin, double Dmax) {
  std::snprintf(menu[1].Text, sizeof menu[1].Text, "%s", autoScale != 0 ? "Auto Scale Mode" : "Fixed Scale Mode");
  FormatValueRow(menu[2], "Set Xmin=", Xmin);
  FormatValueRow(menu[3], "Set Xmax=", Xmax);
  FormatValueRow(menu[4], "Set Ymax=", Ymax);
  std::snprintf(menu[5].Text, sizeof menu[5].Text, "Set Samples=%4d", samples);
  FormatValueRow(menu[6], "Set Dmin=", Dmin);
  FormatValueRow(menu[7], "Set Dmax=", Dmax);
}

void SetScaleDialog(double* Xmin, double* Xmax, double* Ymax, std::int16_t* samples, Bool16* autoScale,
                    double* Dmin, double* Dmax) {
  static const char* const labels[8] = {
      nullptr,           nullptr,           "Enter New Xmin:",    "Enter New Xmax:",
      "Enter New Ymax:", "New NumOfSamples:", "Enter Domain Min.:", "Enter Domain Max.:",
  };
  for (;;) {
    FormatScaleMenu(SetScaleMenu, *Xmin, *Xmax, *Ymax, *samples, *autoScale, *Dmin, *Dmax);
    DrawMenu(SetScaleCount, SetScaleMenu, true);
    const int row = MenuSelect();
    if (row == RowMode) {
      *autoScale = *autoScale == 0 ? 1 : 0;
    } else if (row >= RowXmin && row <= RowDmax) {
      char text[NumberTextSize];
      // The slot of RowSamples is null because samples is a 16-bit integer; that row must be
      // handled apart wherever values[row] is read or written.
      double* const values[8] = {nullptr, nullptr, Xmin, Xmax, Ymax, nullptr, Dmin, Dmax};
      if (row == RowSamples) std::snprintf(text, sizeof text, "%d", *samples);
      else FormatNumberText(*values[row], text, sizeof text);
      PromptLine(labels[row], text, sizeof text);
      double v = 0.0;
      bool accepted = ReadNumberText(text, &v);
      if (accepted) {
        switch (row) {
          // A new bound is checked against the other one as it stands: to move 0..1 to 5..10, Xmax
          // must be entered first, since 5 is refused while Xmax is 1.
          case RowXmin: accepted = IntervalIsValid(v, *Xmax); break;
          case RowXmax: accepted = IntervalIsValid(*Xmin, v); break;
          case RowYmax: accepted = v > 0.0; break;
          case RowSamples: accepted = v >= ScaleMinSamples && v <= ScaleMaxSamples; break;
          case RowDmin: accepted = IntervalIsValid(v, *Dmax); break;
          default: accepted = IntervalIsValid(*Dmin, v); break;
        }
      }
      // The sample limits were tested before the fraction is dropped, so an accepted 100.7 is
      // stored as 100.
      if (!accepted) PressReturn("Wrong Format/Range");
      else if (row == RowSamples) *samples = static_cast<std::int16_t>(std::trunc(v));
      else *values[row] = v;
    } else if (row == RowHelp) {
      ShowHelp("Lumaplot.hlp", "SETSCALE");
    } else if (row == RowExit) {
      return;
    }
  }
}

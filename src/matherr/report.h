// The report of a curve's math error in the graph window.
//
// Offers: ReportCurveError.
#pragma once

// Shows "Math Error:" and the cause of a pending error (an evaluator division
// by zero first, else a trapped error) in the current colour and window, and
// clears it. Nothing when none is pending.
void ReportCurveError();

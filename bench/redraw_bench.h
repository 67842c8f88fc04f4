// The full redraw on the headless machine (see redraw_bench.cpp).
//
// Offers: PrintRedrawSummary.
#pragma once

// The median CPU time of one redraw per text, against its goal.
void PrintRedrawSummary();

// Where the dialogs write in the menu window, and in which colours: the
// prompt area below the menus, shared with the message area of PressReturn.
//
// Offers: the positions and colours below, NumberTextSize.
#pragma once

#include <cstddef>

constexpr double DialogTextX = 1.25;
constexpr double EnterFunctionY = -0.4;
// The label of the text being entered, then the interval's title: a hair above -0.5.
constexpr double EntryLabelY = -0.49999999999954525;
constexpr double PromptLabelY = -0.65;
constexpr double EditLineY = -0.9;
constexpr double RefusedTextY = -0.65;
constexpr double NoDerivHeaderY = -0.7;

constexpr int LabelColor = 3;
constexpr int EditColor = 2;
constexpr int ErrorColor = 4;
constexpr int EraseColor = 0;

// Numbers are edited as text in a buffer of this size (79 characters).
constexpr std::size_t NumberTextSize = 80;

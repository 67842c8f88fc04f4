// The texts of the engine's failure codes, as the dialogs show them and the
// command-line tool writes them.
//
// Offers: ParseErrorMessage, DerivErrorMessage, XDerivErrorMessage.
#pragma once

// The message for a parser error code ("Wrong syntax", ..., "Undefined token").
const char* ParseErrorMessage(int code);

// Why a derivative of a Y text cannot be formed ("Const. Exp. only", "ABS
// function.", ..., "Too complex.").
const char* DerivErrorMessage(int code);

// Why a derivative of an X(t) text cannot be formed ("Const. Exp. only", "No
// deriv - ABS", "No deriv - Complex"); nullptr for the failures that are
// not shown on the X side (MIN, MAX, MOD).
const char* XDerivErrorMessage(int code);

// The dialogs' texts for the engine's failure codes, shared with the
// command-line tool.
//
// Offers: ParseErrorMessage, DerivErrorMessage.
#pragma once

// The message for a parser error code ("Wrong syntax", ..., "Undefined token").
const char* ParseErrorMessage(int code);

// Why a derivative of a Y text cannot be formed ("Const. Exp. only", "ABS
// function.", ..., "Too complex.").
const char* DerivErrorMessage(int code);

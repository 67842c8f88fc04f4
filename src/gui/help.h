// The help viewer: a section of the plain-text help file, found in the current
// directory or along PATH, shown wrapped and paged in the menu window.
//
// Offers: ShowHelp, OpenHelpFile, HelpNextLine.
#pragma once

#include <cstdio>

void ShowHelp(const char* fileName, const char* section);
std::FILE* OpenHelpFile(const char* name, const char* mode);  // nullptr after "No Help File Available"
void HelpNextLine(double* y);

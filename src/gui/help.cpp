// The help viewer: ShowHelp, OpenHelpFile, HelpNextLine.
#include "gui/help.h"

#include <cstring>
#include <string>

#include "config/datafile.h"
#include "gui/screen.h"
#include "gui/text.h"
#include "machine/bgi/graphics.h"

namespace {

constexpr double HelpX = 1.225;
constexpr double HelpTop = 0.93;
constexpr double HelpStep = 0.08;
constexpr double HelpBottom = -0.75;
constexpr std::size_t HelpWidth = 20;  // characters that fit in the menu window
// Characters kept of one line; the rest of a longer line is skipped.
constexpr std::size_t HelpLineLimit = 4096;
constexpr int HeadingColor = 14;
constexpr int BodyColor = 3;

// The next line without its line end (LF or CR LF); false at the end of the file.
bool ReadHelpLine(std::FILE* file, std::string& line) {
  line.clear();
  int c = std::getc(file);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(file)) {
    if (line.size() < HelpLineLimit) line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void ShowHelpLine(const std::string& text, double* y) {
  WorldText(text.c_str(), HelpX, *y);
  HelpNextLine(y);
}

// Pieces of at most HelpWidth characters, broken at the last blank within
// reach (the blank is dropped); a word longer than that is cut hard.
void ShowWrapped(const std::string& line, double* y) {
  if (line.size() < HelpWidth) {
    ShowHelpLine(line, y);
    return;
  }
  std::size_t start = 0;
  while (line.size() - start > HelpWidth) {
    const std::size_t blank = line.rfind(' ', start + HelpWidth);
    if (blank == std::string::npos || blank < start) {
      ShowHelpLine(line.substr(start, HelpWidth), y);
      start += HelpWidth;
    } else {
      ShowHelpLine(line.substr(start, blank - start), y);
      start = blank + 1;
    }
  }
  if (start < line.size()) ShowHelpLine(line.substr(start), y);
}

void ShowSection(std::FILE* file) {
  std::string line;
  double y = HelpTop;
  while (ReadHelpLine(file, line)) {
    if (!line.empty() && line[0] == '*') {
      HelpNextLine(&y);
      line[0] = ' ';
      SetDrawColor(HeadingColor);
    } else {
      SetDrawColor(BodyColor);
    }
    if (!line.empty() && line[0] == '$') break;
    ShowWrapped(line, &y);
  }
}

}  // namespace

void HelpNextLine(double* y) {
  *y -= HelpStep;
  if (*y < HelpBottom) {
    PressReturn("");
    ClearMenuWindow();
    *y = HelpTop;
    SetDrawColor(BodyColor);
  }
}

std::FILE* OpenHelpFile(const char* name, const char* mode) {
  std::FILE* file = nullptr;
  if (name != nullptr && mode != nullptr && *name != '\0') {
    const std::string found = ConfigSearchFile(name);
    if (!found.empty()) file = std::fopen(found.c_str(), mode);
  }
  if (file == nullptr) PressReturn("No Help File Available");
  return file;
}

void ShowHelp(const char* fileName, const char* section) {
  textsettingstype saved{};
  gettextsettings(&saved);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, TextCharSize);
  ClearMenuWindow();

  if (std::FILE* file = OpenHelpFile(fileName, "r")) {
    const std::string wanted = section != nullptr ? section : "";
    std::string line;
    bool found = false;
    while (!found && ReadHelpLine(file, line)) found = line == wanted;
    if (found) {
      ShowSection(file);
      std::fclose(file);
      PressReturn("");
      ClearMenuWindow();
    } else {
      PressReturn("No Such Menu in file");
      std::fclose(file);
    }
  }

  settextstyle(saved.font, saved.direction, saved.charsize);
  settextjustify(saved.horiz, saved.vert);
}

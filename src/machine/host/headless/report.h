// What a headless run leaves behind, and its byte form on the report pipe.
//
// Offers: HeadlessReport, HeadlessReportWrite, HeadlessReportParse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/host/headless/headless.h"

struct HeadlessReport {
  std::string cwd;                   // the current directory at the end
  std::vector<HeadlessTone> tones;
  bool graphicsOpen = false;         // false: the picture is the one graphics closed on
  int width = 0, height = 0;         // 0 when graphics never opened
  std::vector<std::uint8_t> pixels;
  std::vector<HostRgb> palette;
};

// Writes the whole report to fd; false when the write failed.
bool HeadlessReportWrite(int fd, const HeadlessReport& report);
// Reads a report from its bytes; false when they are not a whole report.
bool HeadlessReportParse(const std::string& bytes, HeadlessReport& report);

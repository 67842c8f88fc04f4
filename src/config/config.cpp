// The configuration file: one "key value" line per setting, ";" comments;
// and the listing of the settings in force.
#include "config/config.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "config/datafile.h"
#include "machine/base/ascii.h"
#include "shell/shell.h"

// Reads settings from a text file into variables owned by other parts of the program, and prints
// their values. ReadConfigFile derives the file name, opens the file, cuts comments and hands each
// line with content to ParseConfigLine, which looks the key up in the option table and stores the
// converted value through the entry's untyped pointer. An entry's Type alone decides how that
// pointer is cast, so it must match the real type of the variable. An error ends the program
// through ConfigFileError, which names the path that OpenConfigFile left in ConfigPath.
const ConfigOption ConfigOptions[ConfigOptionCount] = {
    {"NumOfSamples", &NumOfSamples, ConfigInteger},
    {"GraphDriver", &GraphDriver, ConfigInteger},
    {"Mouse", &Mouse, ConfigBoolean},
};

namespace {

// The values index the message table in ConfigFileError, so the two must keep the same order;
// counting starts at 1 because entry 0 there is empty.
enum ConfigError { ConfigOnlyName = 1, ConfigNotBoolean, ConfigNotInteger, ConfigNotReal, ConfigNoSuchOption };

// Lines are read in pieces of at most this many characters; each piece counts as a line.
constexpr int ConfigLineMax = 127;

std::string ConfigPath;  // the file as the search found it, for messages

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using ConfigFile = std::unique_ptr<std::FILE, FileCloser>;

// Blank, control characters, and every code from 128 up (a signed byte at most 32).
bool ConfigIsSeparator(char c) { return static_cast<signed char>(c) <= 32; }

bool ConfigIsBlank(std::string_view line) {
  for (char c : line)
    if (!ConfigIsSeparator(c)) return false;
  return true;
}

bool ConfigEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// ParseConfigLine relies on this never returning: after reporting a missing value it goes straight
// on to use the value.
[[noreturn]] void ConfigFileError(int code, int lineNumber) {
  static const char* const messages[] = {
      "",
      "Only Name found",
      "Boolean type expected",
      "Integer type expected",
      "Real type expected",
      "No such set up option",
  };
  std::fprintf(stderr, "Config. file error [%s line %d]: %s", ConfigPath.c_str(), lineNumber, messages[code]);
  ExitProgram(99);
}

// A 16-bit integer the way "%d" starts reading one (sign, digits, the rest
// ignored); false when none is there or it does not fit 16 bits.
bool ConfigReadInteger(const std::string& text, std::int16_t* value) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would refuse
  // a good number.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // "12abc" is accepted as 12; "abc" leaves end at the start and is refused.
  if (end == text.c_str() || errno == ERANGE) return false;
  // Where long is wider than 16 bits, 40000 converts without error; unchecked, the cast below
  // would turn it into -25536.
  if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max()) return false;
  *value = static_cast<std::int16_t>(v);
  return true;
}

bool ConfigReadReal(const std::string& text, double* value) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return false;
  *value = v;
  return true;
}

// Splits off the first two words and ignores the rest: "Mouse True extra" sets Mouse to 1. The key
// must start in the first column, since a leading blank makes it empty. The newline kept by fgets
// counts as a separator, so it never becomes part of a value.
void ParseConfigLine(std::string_view line, const ConfigOption* options, int count, int lineNumber) {
  std::size_t keyEnd = 0;
  while (keyEnd < line.size() && !ConfigIsSeparator(line[keyEnd])) ++keyEnd;
  const std::string_view key = line.substr(0, keyEnd);
  std::size_t valueStart = keyEnd;
  while (valueStart < line.size() && ConfigIsSeparator(line[valueStart])) ++valueStart;
  std::size_t valueEnd = valueStart;
  while (valueEnd < line.size() && !ConfigIsSeparator(line[valueEnd])) ++valueEnd;
  if (valueStart == valueEnd) ConfigFileError(ConfigOnlyName, lineNumber);
  const std::string value(line.substr(valueStart, valueEnd - valueStart));

  for (int i = 0; i < count; ++i) {
    const ConfigOption& option = options[i];
    // Keys must match exactly, case included, whereas the boolean words below are compared without
    // case. Each case returns, so the first matching entry is the only one set.
    if (key != option.Name) continue;
    switch (option.Type) {
      case ConfigBoolean: {
        std::int16_t* flag = static_cast<std::int16_t*>(option.Variable);
        if (ConfigEqualNoCase(value, "True"))
          *flag = 1;
        else if (ConfigEqualNoCase(value, "False"))
          *flag = 0;
        else
          ConfigFileError(ConfigNotBoolean, lineNumber);
        return;
      }
      case ConfigInteger:
        if (!ConfigReadInteger(value, static_cast<std::int16_t*>(option.Variable)))
          ConfigFileError(ConfigNotInteger, lineNumber);
        return;
      case ConfigReal:
        if (!ConfigReadReal(value, static_cast<double*>(option.Variable))) ConfigFileError(ConfigNotReal, lineNumber);
        return;
      default:
        return;
    }
  }
  ConfigFileError(ConfigNoSuchOption, lineNumber);
}

// A file that is found but cannot be opened gets the same warning as one that is not found; both
// give a null result, and the settings keep the values they had.
ConfigFile OpenConfigFile(const std::string& name) {
  ConfigPath = ConfigSearchFile(name);
  if (!ConfigPath.empty()) {
    if (std::FILE* f = std::fopen(ConfigPath.c_str(), "r")) return ConfigFile(f);
  }
  std::fprintf(stderr, "Warning: No config. file (%s) found, press anything to continue:", name.c_str());
  std::fflush(stderr);
  ShellWaitKey();
  std::fprintf(stderr, "\n");
  return nullptr;
}

}  // namespace

std::string ConfigFileName(const char* programPath) {
  const std::string_view path(programPath);
  std::size_t start = 0;
  // Stopping at i > 1 leaves the first character untested, so "/plot" keeps its slash. For
  // "C:\LP\plot.exe" the backslash at index 5 sets start to 6, and the result is "plot.CFG".
  for (std::size_t i = path.size(); i > 1; --i) {
    const char c = path[i - 1];
    if (c == '\\' || c == '/' || c == ':') {
      start = i;
      break;
    }
  }
  std::string_view base = path.substr(start);
  base = base.substr(0, base.find('.'));
  return std::string(base) + ".CFG";
}

void ReadConfigFile(const char* programPath, const ConfigOption* options, int count) {
  const ConfigFile file = OpenConfigFile(ConfigFileName(programPath));
  if (!file) return;
  char buffer[ConfigLineMax + 1];
  int lineNumber = 0;
  // fgets leaves room for the terminator, so a 200-character line arrives as 127 characters and
  // then 73, and lineNumber rises by two.
  while (std::fgets(buffer, sizeof buffer, file.get())) {
    ++lineNumber;
    std::string_view line(buffer);
    // With no ";" find gives npos and the whole line stays; a line that starts with ";" becomes
    // empty, which ConfigIsBlank counts as blank.
    line = line.substr(0, line.find(';'));
    if (!ConfigIsBlank(line)) ParseConfigLine(line, options, count, lineNumber);
  }
}

void ListConfigDefaults(const ConfigOption* options, int count) {
  std::fprintf(stderr, "\nCurrent defaults:\n\n");
  for (int i = 0; i < count; ++i) {
    const ConfigOption& option = options[i];
    // The casts must agree with those in ParseConfigLine. Any nonzero boolean is shown as TRUE,
    // and an entry of unknown type is left out.
    switch (option.Type) {
      case ConfigBoolean:
        std::fprintf(stderr, "\t%-20s = %s\n", option.Name,
                     *static_cast<const std::int16_t*>(option.Variable) ? "TRUE" : "FALSE");
        break;
      case ConfigInteger:
        std::fprintf(stderr, "\t%-20s = %d\n", option.Name, *static_cast<const std::int16_t*>(option.Variable));
        break;
      case ConfigReal:
        std::fprintf(stderr, "\t%-20s = %lg\n", option.Name, *static_cast<const double*>(option.Variable));
        break;
      default:
        break;
    }
  }
}

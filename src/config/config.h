// The configuration file (the program's name with ".CFG", found in the current
// directory, along PATH, or in the installation's share directory: see
// datafile.h) and the listing of the settings in force.
//
// Offers: ConfigValueType, ConfigOption, ConfigOptions, ConfigOptionCount,
// ConfigFileName, ReadConfigFile, ListConfigDefaults.
#pragma once

#include <cstdint>
#include <string>

enum ConfigValueType : std::int16_t { ConfigBoolean = 0, ConfigInteger = 1, ConfigReal = 2 };

struct ConfigOption {
  const char* Name;
  void* Variable;  // std::int16_t for boolean and integer, double for real
  std::int16_t Type;
};

// The program's options: NumOfSamples, GraphDriver and Mouse, in this order.
constexpr int ConfigOptionCount = 3;
extern const ConfigOption ConfigOptions[ConfigOptionCount];

// The bare name of the configuration file for a program path: the base name
// (after the last "\", "/" or ":" past the first character) up to its first
// ".", with ".CFG" appended. Any length.
std::string ConfigFileName(const char* programPath);

// Reads the file named after programPath; on an error in it the program ends
// with code 99. A missing file gives a warning and waits for a key.
void ReadConfigFile(const char* programPath, const ConfigOption* options, int count);
void ListConfigDefaults(const ConfigOption* options, int count);

// The configuration file (the program's name with ".CFG", found in the current
// directory or along PATH) and the listing of the settings in force.
//
// Offers: ConfigValueType, ConfigOption, ReadConfigFile, ListConfigDefaults.
#pragma once

#include <cstdint>

enum ConfigValueType : std::int16_t { ConfigBoolean = 0, ConfigInteger = 1, ConfigReal = 2 };

struct ConfigOption {
  const char* Name;
  void* Variable;  // std::int16_t for boolean and integer, double for real
  std::int16_t Type;
};

// Reads the file named after programPath; on an error in it the program ends
// with code 99.
void ReadConfigFile(const char* programPath, const ConfigOption* options, int count);
void ListConfigDefaults(const ConfigOption* options, int count);

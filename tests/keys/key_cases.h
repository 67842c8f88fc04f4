// The table of key presses and typed texts (key_cases.txt), read for the C++ tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/host/keys.h"

// Turns a tab-separated table into key press and typed text cases, and writes host key results in
// the same notation so that a test can compare the two as strings. ReadKeyCases splits each line
// and passes the fields that hold characters through KeyCaseText; the other fields stay as
// written. KeyCaseGives and KeyCaseTyped work from the other side, on the keys the host code
// produced. Problems are reported as non-fatal test failures, so these functions still return what
// they have.
struct KeyPressCase {
  std::string key, code, modifiers, gives, what;
  // Compares whole parts between plus signs, so "Shift" is not found in "RightShift"; an empty
  // list has no modifier.
  bool Has(const std::string& modifier) const {
    std::stringstream in(modifiers);
    for (std::string m; std::getline(in, m, '+');)
      if (m == modifier) return true;
    return false;
  }
  std::string Name() const { return key + " (" + code + ", " + modifiers + ") " + what; }
};

struct TypedTextCase {
  std::string text, typed, what;  // UTF-8
};

struct KeyCases {
  std::vector<KeyPressCase> presses;
  std::vector<TypedTextCase> texts;
};

// The text of a field with its escapes resolved, as UTF-8.
inline std::string KeyCaseText(const std::string& field) {
  std::string out;
  // Appends one code point as one to four UTF-8 bytes: 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the
  // bytes C3 A9.
  auto put = [&out](char32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash that ends the field has nothing to escape and stands for itself.
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char e = field[++i];
    if (e == 't') out += '\t';
    else if (e == 'r') out += '\r';
    else if (e == 'n') out += '\n';
    else if (e == 'u' || e == 'U') {
      const std::size_t digits = e == 'u' ? 4 : 8;
      put(static_cast<char32_t>(std::stoul(field.substr(i + 1, digits), nullptr, 16)));
      // Steps to the last digit; the loop's own increment then passes it.
      i += digits;
    } else {
      out += e;
    }
  }
  return out;
}

inline KeyCases ReadKeyCases() {
  KeyCases cases;
  std::ifstream in(LUMAPLOT_KEY_CASES);
  EXPECT_TRUE(in.good()) << "cannot read " << LUMAPLOT_KEY_CASES;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream fields(line);
    // A trailing empty field yields no string here, so short lines are padded to make f[1] to f[5]
    // valid.
    for (std::string s; std::getline(fields, s, '\t');) f.push_back(s);
    while (f.size() < 6) f.emplace_back();
    if (f[0] == "press") {
      cases.presses.push_back(KeyPressCase{KeyCaseText(f[1]), f[2], f[3], f[4], f[5]});
    } else if (f[0] == "text") {
      cases.texts.push_back(TypedTextCase{KeyCaseText(f[1]), KeyCaseText(f[2]), f[3]});
    } else {
      ADD_FAILURE() << "a line of " << LUMAPLOT_KEY_CASES << " that is no case: " << line;
    }
  }
  // Minimum counts keep a truncated table from passing unnoticed.
  EXPECT_GT(cases.presses.size(), 40u);
  EXPECT_GT(cases.texts.size(), 10u);
  return cases;
}

// What a key press gives, written as the table writes it.
inline std::string KeyCaseGives(const HostKeyResult& r) {
  std::string s;
  // Keys come first as ascii:scan, then the flags in fixed order, separated by blanks: "13:28
  // host".
  for (const HostPcKey& k : r.keys) s += (s.empty() ? "" : " ") + std::to_string(k.ascii) + ":" + std::to_string(k.scan);
  auto flag = [&s](bool on, const char* name) {
    if (on) s += (s.empty() ? "" : " ") + std::string(name);
  };
  flag(r.screenshot, "screenshot");
  flag(r.paste, "paste");
  flag(r.copy, "copy");
  flag(r.fullScreen, "fullscreen");
  flag(r.hostKey, "host");
  return s.empty() ? "-" : s;
}

// The characters of typed keys; a key with no character fails the test.
inline std::string KeyCaseTyped(const std::vector<HostPcKey>& keys) {
  std::string s;
  for (const HostPcKey& k : keys) {
    EXPECT_NE(k.ascii, 0) << "a typed key is a character";
    EXPECT_EQ(k, HostCharKey(k.ascii)) << "a typed character comes with its key's scan code";
    s += static_cast<char>(k.ascii);
  }
  return s;
}

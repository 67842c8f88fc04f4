// What the screen, menu and mouse tests share: a scenario on a chosen adapter,
// graphics opened the way the program opens them, and a small menu of our own.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "gui/menu.h"
#include "gui/screen.h"
#include "harness/harness.h"
#include "shell/shell.h"

// A run of `body` on a machine with this adapter (BGI driver number), with the
// mouse setting given and the script of keys and mouse moves.
inline Scenario GuiScenario(int adapter, bool mouse, const std::string& script, std::function<int()> body) {
  Scenario sc;
  sc.host.machine.adapter = adapter;
  sc.host.script = script;
  sc.entry = [mouse, body](int, char**) {
    Mouse = mouse ? TrueInit : 0;
    GraphDriver = 0;
    return body();
  };
  return sc;
}

// Title, two choices, a spacer, three more choices: the hot keys are A, B
// (twice), G and D.
inline MenuEntry TestMenu[7] = {
    {14, "Test Menu"}, {5, "Alpha"}, {4, "Beta"}, {5, ""}, {2, "Bravo"}, {1, "Gamma"}, {3, "Delta"},
};
constexpr int TestMenuCount = 6;

// A script item of one key pressed `times` times.
inline std::string Repeat(char key, int times) { return "'" + std::string(static_cast<std::size_t>(times), key) + "' "; }

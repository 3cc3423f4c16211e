#pragma once

#include <span>

namespace pixmend {

// One command of the main window's action list.
struct CommandSpec {
  const char* name;
  const char* caption;
  const char* hint;
  // A key sequence in Qt's portable text form; empty for none.
  const char* shortcut;
  // Bare keys are bound when the window is created rather than in the list.
  bool bareKey;
  bool checkable;
};

// Every command in the order of the action list.
std::span<const CommandSpec> commandTable();

// The short text shown on the tool button of a command.
const char* toolButtonText(const char* name);

}  // namespace pixmend

#pragma once

#include <optional>
#include <span>

#include "core/required_field.h"
#include "workspace/command.h"

namespace pixmend {

class MainForm;

// The window's routine that carries out a command, named after it
// (acOpenExecute).
using CommandHandler = void (MainForm::*)();

// One row of the main window's action list: a command, the routine that
// carries it out, and how it shows.
struct CommandRow {
  Command command;
  RequiredField<CommandHandler> handler;
  const char* caption;
  const char* hint;
  // Key sequences in Qt's portable text form, several separated by "; ";
  // empty for none.
  const char* shortcut = "";
  // Bare keys (a letter or digit without a modifier) are bound when the
  // window is created rather than in the list.
  bool bareKey = false;
  bool checkable = false;
  // Keys that lists, tab strips and edits use for themselves (the arrows,
  // page up and down) act only while the image view has the focus.
  bool imageViewKeys = false;
  // The short text on the command's tool button; empty for none.
  const char* toolText = "";
  // The command's image in the icon set (":/icons/<name>.svg") on its tool
  // button and menu items; empty for none.
  const char* icon = "";
  // The action's tag; 0 for none.
  int tag = 0;
};

// Every command in the order of the action list: row i is command i.
std::span<const CommandRow> commandTable();

// An entry of a menu or of the tool bar: a command, or a line between groups.
using CommandSlot = std::optional<Command>;
inline constexpr CommandSlot kSeparator = std::nullopt;

// A menu of the main menu: its caption and its entries from the top.
struct MenuLayout {
  const char* caption;
  std::span<const CommandSlot> entries;
};

// The main menu, from left to right.
std::span<const MenuLayout> mainMenu();
// The pop-up menu of the image view.
std::span<const CommandSlot> imagePopupMenu();
// The tool bar, from left to right. acResample stands for the button with
// the drop-down arrow that opens the resample mode menu; acCrop's button has
// an arrow that opens the menu of the selection's aspects.
std::span<const CommandSlot> toolBar();

}  // namespace pixmend

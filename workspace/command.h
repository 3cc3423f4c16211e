#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <initializer_list>

namespace pixmend {

// The commands of the main window's action list, in the list's order. The
// enumerators keep the actions' names, so that the window, its tests and the
// enabling rules all spell a command the same way and a misspelt one does
// not compile.
enum class Command : int {
  acOpen,
  acFolderOpen,
  acSave,
  acPrint,
  acExit,
  acCut,
  acCopy,
  acPaste,
  acTurnRight,
  acTurnLeft,
  acDeColor,
  acMonotone,
  acResample,
  acHelp,
  acMyWeb,
  acVersionInfo,
  acCloseTab,
  acUserSizeResample,
  acZoomAccept,
  acAddHistory,
  acUndo,
  acSetPreviewSize,
  acFitPreview,
  acFitWidth,
  acFitHeight,
  // The viewer's own additions, after the list it started with.
  acNextImage,
  acPrevImage,
  acFullScreen,
  acImageInfo,
  acCrop,
  acShare,
  acPlayPause,
  acPreviousFrame,
  acNextFrame,
};

inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(Command::acNextFrame) + 1;

// The command's place in the action list, from 0.
constexpr std::size_t commandIndex(Command command) { return static_cast<std::size_t>(command); }

// Every command, in the action list's order.
constexpr std::array<Command, kCommandCount> allCommands() {
  std::array<Command, kCommandCount> commands{};
  for (std::size_t i = 0; i < kCommandCount; ++i) commands[i] = static_cast<Command>(i);
  return commands;
}

// Whether a table keyed by command has exactly one row per command, row i
// for command i: tables of rows with a `command` member check themselves
// with static_assert(rowsFollowTheCommands(table)).
template <typename Row, std::size_t N>
constexpr bool rowsFollowTheCommands(const Row (&rows)[N]) {
  if (N != kCommandCount) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (commandIndex(rows[i].command) != i) return false;
  }
  return true;
}

// The action's name, as the enumerator spells it ("acOpen").
const char* commandName(Command command);

// When a command is enabled. Each command belongs to one class, and the
// workspace has one rule per class (Workspace::enabledCommands).
enum class CommandEnabling {
  Always,
  // The clipboard holds a picture.
  ClipboardImage,
  // A document is open.
  Document,
  // A document is open and the display image is not indexed.
  DisplayNotIndexed,
  // A document is open and the display image is not 1-bit.
  DisplayNotOneBit,
  // A document is open and the history has an entry to go back to: the one
  // picked on the history page, or on the image page one older than shown.
  UndoStep,
  // The current document was read from a file.
  DocumentWithFile,
  // A document's picture is shown on the image page.
  ImageShown,
  // The image page shows an animation, which the window plays.
  AnimationShown,
};

// The class the command belongs to.
CommandEnabling commandEnabling(Command command);

// A set of commands, such as the enabled ones. Every command is either in it
// or not: a command the rules forget is off, never on by default.
class CommandSet {
 public:
  CommandSet() = default;
  CommandSet(std::initializer_list<Command> commands) { insert(commands); }

  bool contains(Command command) const { return bits_.test(commandIndex(command)); }
  void insert(Command command) { bits_.set(commandIndex(command)); }
  void insert(std::initializer_list<Command> commands) {
    for (const Command command : commands) insert(command);
  }

  friend bool operator==(const CommandSet&, const CommandSet&) = default;

 private:
  std::bitset<kCommandCount> bits_;
};

}  // namespace pixmend

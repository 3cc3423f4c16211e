#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pixmend {

inline constexpr std::string_view kMemoryBudgetFlag = "--memory-budget";

// What the program's command line asks for.
struct ProgramArguments {
  // --memory-budget SIZE: the memory budget in bytes, in place of the
  // setting MemoryLimit for this run only; 0 when not given.
  std::size_t memoryBudget = 0;
  // The files to open, in the order given.
  std::vector<std::string> files;
};

// Splits the arguments that follow the program's name. "--memory-budget SIZE"
// and "--memory-budget=SIZE" take a parseMemorySize size (the last one given
// counts); "--" ends the options; every other argument is a file, even one
// that starts with "-". Raises Error, with the text to print, for a flag
// without a size or with one that does not parse.
ProgramArguments parseProgramArguments(std::span<const std::string> arguments);

}  // namespace pixmend

/*
 * Sorts the command line into files and a memory budget in one pass. The budget's text goes
 * through parseMemorySize, and a size it cannot read becomes an Error. When the flag is given
 * twice the later size stays, and an unknown option counts as a file.
 */
#include "settings/program_arguments.h"

#include <optional>
#include <string_view>

#include "core/error.h"
#include "settings/memory_size.h"

namespace pixmend {
namespace {

std::size_t memoryBudgetOf(std::string_view text) {
  const std::optional<std::size_t> size = parseMemorySize(text);
  if (!size) {
    throw Error(std::string(kMemoryBudgetFlag) + ": 「" + std::string(text) +
                "」はメモリの大きさとして読めません (例: 2048, 512M, 4G) / invalid size \"" +
                std::string(text) + "\" (e.g. 2048 for MB, 512M, 4G)");
  }
  return *size;
}

}  // namespace

ProgramArguments parseProgramArguments(std::span<const std::string> arguments) {
  ProgramArguments parsed;
  bool options = true;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (!options) {
      parsed.files.emplace_back(argument);
    } else if (argument == "--") {
      // The "--" itself is dropped; whatever follows is a file, even a second "--" or the flag.
      options = false;
    } else if (argument == kMemoryBudgetFlag) {
      if (i + 1 == arguments.size()) {
        throw Error(std::string(kMemoryBudgetFlag) +
                    ": 大きさを指定してください (例: 2048, 512M, 4G) / a size is required");
      }
      // Moves i past the size so that the next turn does not take it for a file.
      parsed.memoryBudget = memoryBudgetOf(arguments[++i]);
    } else if (argument.starts_with(kMemoryBudgetFlag) &&
               argument[kMemoryBudgetFlag.size()] == '=') {
      // The bare flag was handled above, so argument is longer than the flag here and the
      // character tested for '=' exists.
      parsed.memoryBudget = memoryBudgetOf(argument.substr(kMemoryBudgetFlag.size() + 1));
    } else {
      parsed.files.emplace_back(argument);
    }
  }
  return parsed;
}

}  // namespace pixmend

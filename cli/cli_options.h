#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pixmend::cli {

// A failure in the command line itself: exit status 2.
struct UsageError {
  std::string message;
};

enum class Command { Help, Version, Info, Convert };

struct Options {
  Command command = Command::Help;
  std::vector<std::string> inputs;
  std::optional<std::string> output;     // -o FILE
  std::optional<std::string> directory;  // -d DIR
  std::optional<std::string> format;     // -f png|jpg|bmp|gif
};

// Parses argv; throws UsageError.
Options parseOptions(const std::vector<std::string>& arguments);

extern const char* const kHelpText;

}  // namespace pixmend::cli

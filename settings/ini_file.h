#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pixmend {

// An INI file in memory: sections in bracketed lines, "key=value" lines below
// them. Section and key names compare without regard to ASCII case; the file
// keeps the order in which sections and keys were first written.
class IniFile {
 public:
  IniFile() = default;
  // Reads a file; a missing file reads as empty. An unreadable one raises Error.
  static IniFile load(const std::string& path);
  static IniFile parse(std::string_view text);

  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  std::string readString(std::string_view section, std::string_view key,
                         const std::string& fallback) const;
  // Decimal, or hexadecimal after "0x" or "$"; a value that does not parse,
  // or a missing key, gives the fallback.
  int readInteger(std::string_view section, std::string_view key, int fallback) const;
  // True for any integer other than 0.
  bool readBool(std::string_view section, std::string_view key, bool fallback) const;

  void writeString(std::string_view section, std::string_view key, std::string value);
  void writeInteger(std::string_view section, std::string_view key, int value);
  void writeBool(std::string_view section, std::string_view key, bool value);

  std::string text() const;
  // Writes the whole file through a temporary file; raises Error on failure.
  void save(const std::string& path) const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
  };
  const Section* find(std::string_view section) const;
  Section& obtain(std::string_view section);

  std::vector<Section> sections_;
};

// The integer of an INI value by the reading rules above, if it parses.
std::optional<int> parseIniInteger(std::string_view text);

}  // namespace pixmend

/*
 * Parses INI text into an ordered list of sections and keys, answers lookups from it and turns it
 * back into text. The readers go through value, which treats a missing section like a missing key,
 * and numbers then pass through parseIniInteger. The writers end in writeString, which adds what
 * is missing through obtain. Comments and lines that are neither a header nor a key are not kept
 * in memory, so saving a loaded file leaves them out.
 */
#include "settings/ini_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "core/file_io.h"

namespace pixmend {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal reads as many characters from b as a has. The
  // casts keep bytes above 127 from reaching tolower as negative numbers, which it does not
  // accept.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view text) {
  // The carriage return counts as blank so that lines ending in CR LF parse like those ending in
  // LF.
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int> parseIniInteger(std::string_view text) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // The sign is already removed, so "-$10" reads as -16. A prefix with no digits after it leaves
  // text empty and gives nullopt.
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    const int digit = digitValue(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    // The limit is tested after each digit, so value stays far below the range of 64 bits however
    // long the text is. The decimal limit is one above the largest int to let "-2147483648"
    // through; without the minus, the last check refuses it.
    value = value * base + digit;
    // Hexadecimal values may name all 32 bits (0xFFFFFFFF reads as -1).
    if (value > (base == 16 ? std::int64_t{0xFFFFFFFF} : std::int64_t{0x80000000})) {
      return std::nullopt;
    }
  }
  if (base == 16 && value > std::numeric_limits<int>::max()) {
    value -= std::int64_t{1} << 32;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

IniFile IniFile::load(const std::string& path) {
  if (!std::filesystem::exists(path)) return {};
  const std::vector<std::uint8_t> bytes = readFileBytes(path);
  return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

IniFile IniFile::parse(std::string_view text) {
  IniFile file;
  Section* current = nullptr;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // A header without its closing bracket is skipped and current stays, so keys below it join
      // the section before.
      if (close == std::string_view::npos) continue;
      // A repeated header returns to the section already there, and its keys are merged. Adding a
      // section may move the others in the vector, but current is replaced by the same call and so
      // never points at an old place.
      current = &file.obtain(trimmed(line.substr(1, close - 1)));
      continue;
    }
    // Only the first '=' splits the line: "a=b=c" is key a with the value "b=c".
    const std::size_t equals = line.find('=');
    if (current == nullptr || equals == std::string_view::npos) continue;
    const std::string_view key = trimmed(line.substr(0, equals));
    if (key.empty()) continue;
    const bool known = std::any_of(current->keys.begin(), current->keys.end(),
                                   [&](const auto& entry) { return sameName(entry.first, key); });
    // The first of two equal keys wins, as a reader that stops at the first match sees it.
    if (!known)
      current->keys.emplace_back(std::string(key), std::string(trimmed(line.substr(equals + 1))));
  }
  return file;
}

const IniFile::Section* IniFile::find(std::string_view section) const {
  for (const Section& s : sections_) {
    if (sameName(s.name, section)) return &s;
  }
  return nullptr;
}

IniFile::Section& IniFile::obtain(std::string_view section) {
  for (Section& s : sections_) {
    if (sameName(s.name, section)) return s;
  }
  sections_.push_back(Section{std::string(section), {}});
  return sections_.back();
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
  const Section* s = find(section);
  if (s == nullptr) return std::nullopt;
  for (const auto& [name, stored] : s->keys) {
    if (sameName(name, key)) return stored;
  }
  return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                const std::string& fallback) const {
  return value(section, key).value_or(fallback);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int fallback) const {
  const std::optional<std::string> stored = value(section, key);
  if (!stored) return fallback;
  return parseIniInteger(*stored).value_or(fallback);
}

// Goes through the integer reader, so a word such as "true" does not parse and gives the fallback.
bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) const {
  return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string value) {
  Section& s = obtain(section);
  for (auto& [name, stored] : s.keys) {
    if (sameName(name, key)) {
      // The key keeps its place and the spelling it was first written with; only the value
      // changes.
      stored = std::move(value);
      return;
    }
  }
  s.keys.emplace_back(std::string(key), std::move(value));
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

std::string IniFile::text() const {
  std::string out;
  for (const Section& s : sections_) {
    if (!out.empty()) out += '\n';
    out += '[' + s.name + "]\n";
    for (const auto& [name, stored] : s.keys) out += name + '=' + stored + '\n';
  }
  return out;
}

void IniFile::save(const std::string& path) const {
  // Kept in a local because the span below only points at its bytes.
  const std::string content = text();
  writeFileAtomically(path, [&](const std::string& temporaryPath) {
    writeFileBytes(temporaryPath, std::span(reinterpret_cast<const std::uint8_t*>(content.data()),
                                            content.size()));
  });
}

}  // namespace pixmend

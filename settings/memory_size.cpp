/*
 * Turns a typed memory size into bytes: from_chars reads the leading digits, the rest must match a
 * name in the unit table as a whole, and that unit's factor is applied. "300000k" gives 300000 *
 * 1024 = 307200000.
 */
#include "settings/memory_size.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

namespace pixmend {
namespace {

struct MemoryUnit {
  std::string_view name;  // lower case
  std::size_t bytes;
};

constexpr std::size_t kKibibyte = 1024;
constexpr std::size_t kMebibyte = kKibibyte * 1024;
constexpr std::size_t kGibibyte = kMebibyte * 1024;

// No unit means megabytes, the unit of the setting MemoryLimit.
constexpr MemoryUnit kMemoryUnits[] = {
    {"", kMebibyte},   {"k", kKibibyte},   {"kb", kKibibyte},  {"kib", kKibibyte},
    {"m", kMebibyte},  {"mb", kMebibyte},  {"mib", kMebibyte}, {"g", kGibibyte},
    {"gb", kGibibyte}, {"gib", kGibibyte},
};

bool sameIgnoringCase(std::string_view typed, std::string_view lower) {
  if (typed.size() != lower.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    // Only typed is folded, so a table name with a capital letter would never match.
    if (std::tolower(static_cast<unsigned char>(typed[i])) != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::size_t> parseMemorySize(std::string_view text) {
  // from_chars takes neither a sign nor leading spaces for an unsigned type.
  std::uint64_t number = 0;
  const char* const end = text.data() + text.size();
  const auto [unitStart, error] = std::from_chars(text.data(), end, number);
  if (error != std::errc() || number == 0) return std::nullopt;

  // Everything after the digits is the unit: "512 M" leaves " M" and "1.5G" leaves ".5G", which
  // match nothing.
  const std::string_view unit(unitStart, static_cast<std::size_t>(end - unitStart));
  for (const MemoryUnit& known : kMemoryUnits) {
    if (!sameIgnoringCase(unit, known.name)) continue;
    // Divides because the product itself could wrap. With a 64-bit std::size_t, 17179869183G
    // passes and 17179869184G does not.
    if (number > std::numeric_limits<std::size_t>::max() / known.bytes) return std::nullopt;
    return static_cast<std::size_t>(number) * known.bytes;
  }
  return std::nullopt;
}

}  // namespace pixmend

/*
 * Converts between a setting's number and the text shown for it. Reading tries the minimumText
 * first, then splits the text into number and unit, scales, rounds and checks the range. Writing
 * picks a unit in which three decimals at most show the value exactly, so no digits are lost on
 * the way back.
 */
#include "settings/number_choice.h"

#include <cctype>
#include <cmath>
#include <cstdint>

namespace pixmend {
namespace {

constexpr int kBytesStep = 1000;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// What one unit of a byte count's unit is, in bytes; 0 for no unit known.
double bytesOfUnit(std::string_view unit) {
  const std::string lower = lowerCase(unit);
  if (lower.empty() || lower == "k" || lower == "kb") return 1e3;
  if (lower == "m" || lower == "mb") return 1e6;
  if (lower == "b") return 1;
  return 0;
}

// A count with up to three decimals, the zeros after the point left off.
std::string decimalText(std::int64_t thousandths) {
  std::string text = std::to_string(thousandths / 1000);
  std::int64_t fraction = thousandths % 1000;
  if (fraction == 0) return text;
  // Adding 1000 keeps the leading zeros: for 1050 the fraction 50 becomes "1050", then "050", and
  // the text is "1.05". The fraction is not 0 here, so the loop below stops at a digit.
  std::string digits = std::to_string(1000 + fraction).substr(1);
  while (digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

}  // namespace

std::optional<int> numberChoiceOf(const Setting& setting, std::string_view text) {
  text = trimmed(text);
  if (!setting.minimumText.empty() && text == setting.minimumText) return setting.minimum;
  std::size_t end = 0;
  while (end < text.size() &&
         (std::isdigit(static_cast<unsigned char>(text[end])) != 0 || text[end] == '.')) {
    ++end;
  }
  const std::string_view number = text.substr(0, end);
  // The limit of 15 characters keeps std::stod well inside the range of a double, so it does not
  // throw.
  if (number.empty() || number.front() == '.' || number.find('.') != number.rfind('.') ||
      number.size() > 15) {
    return std::nullopt;
  }
  const bool bytes = setting.step == kBytesStep;
  const std::string_view unit = trimmed(text.substr(end));
  const double scale = bytes ? bytesOfUnit(unit) : (unit.empty() ? 1 : 0);
  if (scale == 0 || (!bytes && number.find('.') != std::string_view::npos)) return std::nullopt;
  // Rounds because a decimal fraction may have no exact double and the product can fall just short
  // of the whole number. The range is checked before the cast, while the value is still a double.
  const double value = std::round(std::stod(std::string(number)) * scale);
  if (value < setting.minimum || value > setting.maximum) return std::nullopt;
  return static_cast<int>(value);
}

std::string numberChoiceText(const Setting& setting, int value) {
  if (value == setting.minimum && !setting.minimumText.empty()) {
    return std::string(setting.minimumText);
  }
  if (setting.step != kBytesStep) return std::to_string(value);
  // MB needs a whole number of thousands: 1500000 shows as "1.5 MB", but 1234567 would take six
  // decimals and shows as "1234.567 KB".
  if (value >= 1'000'000 && value % 1000 == 0) return decimalText(value / 1000) + " MB";
  if (value >= 1000) return decimalText(value) + " KB";
  return std::to_string(value) + " B";
}

}  // namespace pixmend

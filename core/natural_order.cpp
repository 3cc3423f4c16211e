/*
 * Orders file names by their letters and numbers and sorts lists of paths by that order.
 * naturalNameLess walks two names with a cursor in each: where both stand on a digit, digitRun
 * cuts out the two runs and compareNumbers ranks them; otherwise single bytes are compared after
 * lower. sortByNaturalName calls it only for paths whose folder parts are the same bytes.
 */
#include "core/natural_order.h"

#include <algorithm>
#include <cstddef>

namespace pixmend {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares two runs of digits as numbers of any length: leading zeros skipped,
// then the longer run is the larger number, then digit by digit. Returns <0,
// 0 or >0; equal numbers with different leading zeros compare equal here.
int compareNumbers(std::string_view a, std::string_view b) {
  const auto significant = [](std::string_view run) {
    const std::size_t first = run.find_first_not_of('0');
    // A run of zeros alone becomes empty, so "0" and "000" tie and rank below every other number.
    return first == std::string_view::npos ? std::string_view() : run.substr(first);
  };
  const std::string_view x = significant(a);
  const std::string_view y = significant(b);
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return x.compare(y);
}

std::string_view digitRun(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && isDigit(text[end])) ++end;
  return text.substr(from, end - from);
}

}  // namespace

bool naturalNameLess(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      const std::string_view x = digitRun(a, i);
      const std::string_view y = digitRun(b, j);
      if (const int order = compareNumbers(x, y); order != 0) return order < 0;
      // Tied runs may differ in length, as "007" and "7" do, so each cursor moves by its own run.
      i += x.size();
      j += y.size();
      continue;
    }
    const char x = lower(a[i]);
    const char y = lower(b[j]);
    // Compared unsigned, so bytes above 0x7F follow ASCII even where char is signed.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    ++i;
    ++j;
  }
  // What is left is compared, not whole lengths: "a007" leaves 0 bytes and "a7b" leaves 1, so
  // "a007" comes first.
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;
}

void sortByNaturalName(std::vector<std::string>& paths) {
  std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
    const std::size_t slashA = a.find_last_of('/') + 1;  // npos + 1 == 0: no folder
    const std::size_t slashB = b.find_last_of('/') + 1;
    const std::string_view folderA(a.data(), slashA);
    const std::string_view folderB(b.data(), slashB);
    if (folderA != folderB) return folderA < folderB;
    return naturalNameLess(std::string_view(a).substr(slashA), std::string_view(b).substr(slashB));
  });
}

}  // namespace pixmend

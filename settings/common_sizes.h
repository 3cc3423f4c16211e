#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace pixmend {

// The sizes both size dialogs offer in their group ResMode.
struct CommonSize {
  std::string_view text;
  int width;
  int height;
};

inline constexpr CommonSize kCommonSizes[] = {
    {"640x480", 640, 480},   {"800x600", 800, 600},     {"1024x768", 1024, 768},
    {"1280x960", 1280, 960}, {"1280x1024", 1280, 1024}, {"1600x1200", 1600, 1200},
};
inline constexpr int kCommonSizeCount = static_cast<int>(std::size(kCommonSizes));
// The one size of another shape than the rest, chosen only after a question.
inline constexpr int kOddShapedSize = 4;

// The texts of the common sizes, as the group lists them.
inline constexpr auto kCommonSizeItems = [] {
  std::array<std::string_view, std::size(kCommonSizes)> items{};
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = kCommonSizes[i].text;
  return items;
}();

// The index of the common size width x height, -1 when it is none of them.
int commonSizeIndex(int width, int height);

}  // namespace pixmend

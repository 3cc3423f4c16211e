#pragma once

class QWidget;

namespace pixmend {

class RadioGroup;

// The sizes both size dialogs offer in their group ResMode.
struct CommonSize {
  const char* text;
  int width;
  int height;
};

inline constexpr CommonSize kCommonSizes[] = {
    {"640x480", 640, 480},   {"800x600", 800, 600},     {"1024x768", 1024, 768},
    {"1280x960", 1280, 960}, {"1280x1024", 1280, 1024}, {"1600x1200", 1600, 1200},
};
inline constexpr int kCommonSizeCount = 6;
// The one size of another shape than the rest, chosen only after a question.
inline constexpr int kOddShapedSize = 4;

// The group ResMode with the common sizes, none chosen.
RadioGroup* createCommonSizeGroup(QWidget* parent);

// Rounds to the nearest integer, halves to the even neighbour; values beyond
// int (and NaN, to the lowest) are clamped.
int roundHalfEven(double value);

}  // namespace pixmend

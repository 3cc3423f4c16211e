#pragma once

#include <array>

namespace pixmend {

// A filter gives the weight of a tap at a distance in filter units; its
// radius (support) is kept beside it in the table, not inside the function.
using FilterFunction = float (*)(float);

struct FilterEntry {
  FilterFunction filter;
  float support;
};

float mitchellFilter(float x);
float lanczos3Filter(float x);
float bSplineFilter(float x);
float bellFilter(float x);
float hermiteFilter(float x);
float triangleFilter(float x);
float boxFilter(float x);

// sin(v) / v taken at extended precision and rounded to float, as Lanczos3
// uses it; the second form evaluates the extended sine every time and serves
// to check the first, which mostly gets by with a double one.
float sineOverArgument(float v);
float sineOverArgumentExtended(float v);

inline constexpr int kFilterCount = 7;

// Entries 1-7 in order: Mitchell, Lanczos3, B-Spline, Bell, Hermite,
// Triangle, Box. Resample mode m (1-4) takes entry m.
const std::array<FilterEntry, kFilterCount>& filterTable();

// Entry 1-7 of filterTable.
const FilterEntry& filterEntry(int entry);

}  // namespace pixmend

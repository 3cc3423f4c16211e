#pragma once

// libjpeg's headers use size_t and FILE without declaring them, so they must
// follow <cstddef> and <cstdio>; the JPEG code includes them through this file.

#include <cstddef>
#include <cstdio>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

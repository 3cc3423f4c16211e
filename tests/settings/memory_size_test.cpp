/*
 * Checks how parseMemorySize turns a typed size into bytes: the spellings it accepts, those it
 * answers with nullopt, and the largest numbers that still fit a size_t.
 */
#include "settings/memory_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace pixmend {
namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;
constexpr std::size_t kGiB = 1024 * kMiB;

TEST(MemorySize, ReadsANumberWithItsUnit) {
  struct Case {
    const char* text;
    std::size_t bytes;
  };
  // Units are powers of 1024, so the bare 24576 counts megabytes and equals 24 GiB. The leading
  // zero of "0512" does not make it octal.
  const Case cases[] = {
      {"512", 512 * kMiB},  // a bare number is megabytes
      {"1", kMiB},           {"0512", 512 * kMiB},   {"300k", 300 * kKiB},   {"300K", 300 * kKiB},
      {"300KB", 300 * kKiB}, {"300KiB", 300 * kKiB}, {"300kib", 300 * kKiB}, {"768M", 768 * kMiB},
      {"768mb", 768 * kMiB}, {"768MiB", 768 * kMiB}, {"2G", 2 * kGiB},       {"2g", 2 * kGiB},
      {"2GB", 2 * kGiB},     {"2GiB", 2 * kGiB},     {"24576", 24 * kGiB},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseMemorySize(c.text), std::optional<std::size_t>(c.bytes)) << '"' << c.text << '"';
  }
}

TEST(MemorySize, RefusesWhatIsNoSize) {
  // Zero is refused in every spelling listed, with or without a unit, and so are signs, blanks,
  // fractions and units that are incomplete or too long, like 512Mi and 2GBB.
  const char* const refused[] = {
      "",  "0",  "0G",   "000",  "-1",   "-512M", "+512",  " 512", "512 ", "512 M", "1.5G", "1,024",
      "G", "MB", "512B", "512T", "512x", "512Mi", "512iB", "2GBB", "0x10", "abc",   "5 12",
  };
  for (const char* text : refused) {
    EXPECT_EQ(parseMemorySize(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(MemorySize, RefusesASizeBeyondTheAddressSpace) {
  // Integer division gives the largest count that fits. With a 64-bit size_t, kLargest / kGiB is
  // 17179869183; one more would need 2 to the power of 64 bytes.
  constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();
  // The largest number of each unit that still fits, and one more.
  EXPECT_EQ(parseMemorySize(std::to_string(kLargest / kGiB) + "G"), kLargest / kGiB * kGiB);
  EXPECT_EQ(parseMemorySize(std::to_string(kLargest / kGiB + 1) + "G"), std::nullopt);
  EXPECT_EQ(parseMemorySize(std::to_string(kLargest / kMiB)), kLargest / kMiB * kMiB);
  EXPECT_EQ(parseMemorySize(std::to_string(kLargest / kMiB + 1)), std::nullopt);
  EXPECT_EQ(parseMemorySize(std::to_string(kLargest / kKiB + 1) + "K"), std::nullopt);
  // More digits than any integer holds.
  EXPECT_EQ(parseMemorySize("123456789012345678901234567890K"), std::nullopt);
}

}  // namespace
}  // namespace pixmend

/*
 * Checks a wrapper that runs a callable, hands its result back and turns failed allocations into
 * OutOfMemoryError with the program's own message. The tests cover the kinds of result, the
 * exceptions to be translated and those to be left alone.
 */
#include "core/out_of_memory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/error.h"

namespace pixmend {
namespace {

TEST(WithOutOfMemoryError, ReturnsWhatTheCallableReturns) {
  const std::vector<int> values = withOutOfMemoryError([] { return std::vector<int>{1, 2, 3}; });
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));

  // A move-only result is handed on, not copied.
  const std::unique_ptr<int> owned = withOutOfMemoryError([] { return std::make_unique<int>(7); });
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(*owned, 7);

  // A reference stays a reference to the same object.
  int value = 1;
  // The explicit int& matters: without it the lambda would return a copy, and the assignment below
  // could not reach value.
  int& same = withOutOfMemoryError([&]() -> int& { return value; });
  same = 5;
  EXPECT_EQ(value, 5);

  bool ran = false;
  // A callable that returns nothing must work as well.
  withOutOfMemoryError([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(WithOutOfMemoryError, FailedAllocationsBecomeTheProgramsMessage) {
  const struct {
    const char* name;
    // std::function gives the different lambdas one type, so they fit in one table.
    std::function<void()> fail;
  } cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }},
      {"bad_array_new_length", [] { throw std::bad_array_new_length(); }},
      {"length_error", [] { throw std::length_error("vector::reserve"); }},
      {"OutOfMemoryError", [] { throw OutOfMemoryError(); }},
  };
  for (const auto& c : cases) {
    try {
      withOutOfMemoryError(c.fail);
      ADD_FAILURE() << c.name << ": nothing thrown";
    } catch (const OutOfMemoryError& error) {
      // The original text, such as "vector::reserve", must be replaced by the common message.
      EXPECT_STREQ(error.what(), kOutOfMemoryMessage) << c.name;
    } catch (...) {
      ADD_FAILURE() << c.name << ": not an OutOfMemoryError";
    }
  }
}

TEST(WithOutOfMemoryError, OtherExceptionsPassThroughUnchanged) {
  try {
    withOutOfMemoryError([]() -> int { throw Error("ファイルが壊れています"); });
    ADD_FAILURE() << "nothing thrown";
  } catch (const OutOfMemoryError&) {
    // This handler stands before the one for Error, so a wrongly translated exception is reported
    // as such even if the classes are related.
    ADD_FAILURE() << "turned into OutOfMemoryError";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "ファイルが壊れています");
  }
  // std::out_of_range and std::length_error share the base std::logic_error, so only the latter
  // may be translated, not the whole family.
  EXPECT_THROW(withOutOfMemoryError([] { throw std::out_of_range("index"); }), std::out_of_range);
  EXPECT_THROW(withOutOfMemoryError([] { throw 42; }), int);
}

}  // namespace
}  // namespace pixmend

/*
 * Checks that EnvironmentNumber yields a value only when the variable's whole text is a plain
 * decimal number from 0 to 60000, both ends included. Signs, spaces and trailing characters give
 * nullopt.
 */
#include "zentha/EnvironmentNumber.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

constexpr const char* kName = "VELMORA_ENVIRONMENT_NUMBER_TEST";

TEST(EnvironmentNumber, OnlyAWholeNumberWithinItsBoundsIsTaken)
{
  struct Case {
    const char* text; // null: the variable is not set
    std::optional<long> expected;
  } cases[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"0", 0},
      {"500", 500},
      {"60000", 60000},
      {"60001", std::nullopt},
      {"-1", std::nullopt},
      {"5x", std::nullopt},
      {" 5", std::nullopt},
      {"+5", std::nullopt},
      {"1.5", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    // A null text stands for an unset variable and must not reach the trace or setenv as a string.
    SCOPED_TRACE(c.text ? c.text : "(unset)");
    if (c.text)
      ::setenv(kName, c.text, 1);
    else
      ::unsetenv(kName);
    EXPECT_EQ(qelv_util::EnvironmentNumber(kName, 0, 60000), c.expected);
  }
  ::unsetenv(kName);
}

} // namespace

// Checks that need a particular handheld model: the model code, once set, cannot change back, so
// they run in a child process of the test.
#pragma once

#include "zentha/PlatformInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace tstest {

// Runs `check` in a child process whose handheld is `model`; the child ends with 0 when `check`
// found nothing wrong and prints what it found.
inline void OnHandheld(int model, const std::function<std::string()>& check)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        _setHandheldVersion(model);
        const std::string failures = check();
        std::fprintf(stderr, "%s", failures.c_str());
        std::_Exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "")
      << "handheld " << model;
}

} // namespace tstest

// Base of the tests whose child process dies of a processor fault, an abort or terminate (death
// tests). The child is a plain fork of the test process ("fast" style), so what the test made
// before is there; the sanitizer build skips them, as its run-time keeps the fault signals for
// itself.
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

class FaultTest : public ::testing::Test {
protected:
  void SetUp() override
  {
#ifdef VELMORA_SANITIZED // set by the sanitizer build
    GTEST_SKIP() << "the address sanitizer keeps the fault signals for itself";
#endif
    GTEST_FLAG_SET(death_test_style, "fast");
  }
};

} // namespace testsupport

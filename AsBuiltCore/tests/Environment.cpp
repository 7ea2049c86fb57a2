// The as-built core is initialised once for every test, as start-up does.
#include "AsBuiltCore/Initialize.h"

#include <gtest/gtest.h>

namespace {

class CoreEnvironment : public ::testing::Environment {
public:
  void SetUp() override { asbuilt_core::Initialize(); }
  void TearDown() override { asbuilt_core::Uninitialize(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

} // namespace

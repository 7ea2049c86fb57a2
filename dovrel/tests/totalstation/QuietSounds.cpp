// The stations beep on success and failure: the test program plays those sounds into the null
// sink rather than the machine's sound card.
#include "platform/audio/AudioSink.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class QuietSounds : public ::testing::Environment {
public:
  void SetUp() override { platform::audio::UseSink(std::make_unique<platform::audio::NullSink>()); }
};

[[maybe_unused]] const ::testing::Environment* const kQuietSounds =
    ::testing::AddGlobalTestEnvironment(new QuietSounds);

} // namespace

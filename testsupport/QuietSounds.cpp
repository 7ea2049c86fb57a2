// Linked into a test program whose dialogs beep (stations, receivers, radios, hub sensors, blade
// controls, laser transmitters): the program plays those sounds into the null sink rather than
// open the machine's sound device, which costs a tenth of a second where there is none.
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

/*
 * Checks which sounds the beep functions start and whether the window lookups find the right
 * windows. The sound tests swap the program's audio sink for one that records, call a function and
 * read the recorded starts, waits and formats; nothing needs to be heard. The sink is shared by
 * the whole process, so the fixture puts the previous one back after each test. The InputPanel
 * test works on real top-level windows, which it creates with the titles the lookups expect and
 * destroys at the end.
 */
#include "pemrin/FeedbackSounds.h"
#include "pemrin/InputPanel.h"

#include "platform/audio/AudioSink.h"
#include "platform/gui/Input.h"

#include <gtest/gtest.h>

using platform::audio::RecordingSink;

namespace {

class FeedbackSounds : public ::testing::Test {
protected:
  void SetUp() override
  {
    auto owned = std::make_unique<RecordingSink>();
    // Ownership moves to the audio layer in the next statement. The raw pointer is kept to inspect
    // the recording and is valid until TearDown swaps the sink out.
    sink = owned.get();
    previous = platform::audio::UseSink(std::move(owned));
  }
  void TearDown() override { platform::audio::UseSink(std::move(previous)); }

  RecordingSink* sink = nullptr;
  std::unique_ptr<platform::audio::AudioSink> previous;
};

} // namespace

TEST_F(FeedbackSounds, EachFunctionPlaysItsOwnSoundAsynchronously)
{
  struct Case {
    void (*play)();
    WORD channels;
    WORD bits;
    DWORD rate;
    DWORD ms; // the sound's length, give or take a millisecond
  };
  const Case cases[] = {
      {&_successbeep, 1, 16, 22050, 197},
      {&_successbeep2, 1, 8, 11025, 114},
      {&_failurebeep, 1, 16, 22050, 215},
      {&_dingdong, 2, 16, 44100, 1332},
  };
  for (const Case& c : cases) {
    // One sink serves all four cases, so the earlier sound has to be cleared for the count of one
    // to hold.
    sink->Clear();
    c.play();
    const auto started = sink->Started();
    ASSERT_EQ(started.size(), 1u) << c.rate;
    EXPECT_EQ(started[0].channels, c.channels);
    EXPECT_EQ(started[0].bitsPerSample, c.bits);
    EXPECT_EQ(started[0].samplesPerSec, c.rate);
    EXPECT_NEAR(static_cast<double>(started[0].DurationMs()), c.ms, 1.0);
    EXPECT_EQ(sink->Waits(), 0) << "the call returns at once";
  }
}

TEST_F(FeedbackSounds, SecondCallRestartsTheSound)
{
  _successbeep();
  _successbeep();
  const auto events = sink->Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].kind, RecordingSink::Event::Started);
  // Equal samples in both events show that the second call starts the whole sound again instead of
  // continuing the first.
  EXPECT_EQ(events[1].sound.samples, events[0].sound.samples) << "the same sound from its start";
  EXPECT_TRUE(sink->IsPlaying());
}

TEST_F(FeedbackSounds, MissingResourceIsSilent)
{
  _play_sound_resource(L"NO_SUCH_SOUND");
  EXPECT_TRUE(sink->Events().empty());
}

TEST(InputPanel, TaskbarAndPairingWindows)
{
  EXPECT_EQ(CSIP::PopupTimerID, 19ul);
  EXPECT_FALSE(CSIP::ShowTaskbar(true)) << "no task bar window on a desktop";
  EXPECT_FALSE(CSIP::IsPasskeyWindowVisible());

  HWND hidden = ::CreateWindowExW(0, L"STATIC", L"Authentication Request", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
  ASSERT_TRUE(hidden);
  // The window already has the right title, so visibility alone makes the difference between this
  // check and the one after ShowWindow.
  EXPECT_FALSE(CSIP::IsPasskeyWindowVisible()) << "a hidden window does not count";
  HWND shown = ::CreateWindowExW(0, L"STATIC", L"Bluetooth Devices", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                 nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(CSIP::IsBluetoothDeviceWindowVisible());
  ::ShowWindow(hidden, SW_SHOW);
  EXPECT_TRUE(CSIP::IsPasskeyWindowVisible());
  ::DestroyWindow(hidden);
  ::DestroyWindow(shown);
}

TEST_F(FeedbackSounds, MessageBeepSoundsThroughTheSink)
{
  ASSERT_TRUE(platform::audio::InstallMessageBeepSound()) << "the window layer is part of this program";
  ::MessageBeep(MB_OK);
  EXPECT_EQ(sink->Started().size(), 1u);
  // The handler is process-wide like the sink and is removed so that later tests do not inherit
  // it.
  platform::gui::SetBeepHandler(nullptr);
}

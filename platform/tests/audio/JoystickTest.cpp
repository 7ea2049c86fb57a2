// joyGetPosEx: the structure checked, unplugged without a source or a joystick, only the asked
// axes written, and the source's reading handed through.
#include "platform/audio/JoystickSource.h"
#include "platform/audio/MmSystem.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using platform::audio::JoystickReading;
using platform::audio::JoystickSource;
using platform::audio::SetJoystickSource;

namespace {

// Serves only the ids a test puts in sticks. An id that is missing there makes Read return false
// and leaves the reading as it was, which joyGetPosEx reports as JOYERR_UNPLUGGED.
class ScriptedJoysticks : public JoystickSource {
public:
  bool Read(UINT id, JoystickReading& reading) override
  {
    const auto found = sticks.find(id);
    if (found == sticks.end())
      return false;
    reading = found->second;
    return true;
  }
  std::map<UINT, JoystickReading> sticks;
};

// Installs a source for one test and puts back the one before.
class JoystickFixture : public ::testing::Test {
protected:
  // SetJoystickSource hands back the source it replaces, so TearDown can reinstall it. The test
  // keeps its own share of m_source and can add sticks after the source is installed.
  void SetUp() override { m_previous = SetJoystickSource(m_source); }
  void TearDown() override { SetJoystickSource(m_previous); }
  std::shared_ptr<ScriptedJoysticks> m_source = std::make_shared<ScriptedJoysticks>();
  std::shared_ptr<JoystickSource> m_previous;
};

// Fills every axis and the buttons with 7, so a field the call left alone can be told from one it
// wrote, even when the value written is 0.
JOYINFOEX Asking(DWORD flags)
{
  JOYINFOEX info{};
  info.dwSize = sizeof(JOYINFOEX);
  info.dwFlags = flags;
  info.dwXpos = info.dwYpos = info.dwZpos = info.dwRpos = info.dwUpos = info.dwVpos = 7;
  info.dwButtons = 7;
  return info;
}

} // namespace

TEST_F(JoystickFixture, TheStructureIsCheckedAndAMissingJoystickIsUnplugged)
{
  static_assert(sizeof(JOYINFOEX) == 52);
  EXPECT_EQ(joyGetPosEx(JOYSTICKID1, nullptr), JOYERR_PARMS);
  JOYINFOEX info = Asking(JOY_RETURNR);
  // 40 is less than the 52 bytes of the structure, so the call is refused on its size before the
  // missing joystick matters.
  info.dwSize = 40;
  EXPECT_EQ(joyGetPosEx(JOYSTICKID1, &info), JOYERR_PARMS);
  info = Asking(JOY_RETURNR);
  EXPECT_EQ(joyGetPosEx(JOYSTICKID1, &info), JOYERR_UNPLUGGED);
  // The failed call left the 7 in place although R was asked for.
  EXPECT_EQ(info.dwRpos, 7u);
  SetJoystickSource(nullptr);
  EXPECT_EQ(joyGetPosEx(JOYSTICKID1, &info), JOYERR_UNPLUGGED);
}

TEST_F(JoystickFixture, OnlyTheAxesAskedForAreWritten)
{
  JoystickReading reading;
  // r and u take the two ends of the 16-bit range. With u at 0, a written zero shows up against
  // the 7 that Asking left.
  reading.x = 1, reading.y = 2, reading.z = 3, reading.r = 65535, reading.u = 0, reading.v = 6;
  reading.buttons = JOY_BUTTON2;
  m_source->sticks[1] = reading;
  struct Case {
    DWORD flags;
    DWORD x, y, z, r, u, v, buttons;
  };
  // The expected columns hold the reading where a flag asks for it and 7 elsewhere. The last row
  // asks for nothing, and the call still succeeds.
  const Case cases[] = {
      {JOY_RETURNR | JOY_RETURNU, 7, 7, 7, 65535, 0, 7, 7},
      {JOY_RETURNX | JOY_RETURNY | JOY_RETURNZ, 1, 2, 3, 7, 7, 7, 7},
      {JOY_RETURNV | JOY_RETURNBUTTONS, 7, 7, 7, 7, 7, 6, JOY_BUTTON2},
      {0, 7, 7, 7, 7, 7, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    JOYINFOEX info = Asking(c.flags);
    ASSERT_EQ(joyGetPosEx(1, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, c.x);
    EXPECT_EQ(info.dwYpos, c.y);
    EXPECT_EQ(info.dwZpos, c.z);
    EXPECT_EQ(info.dwRpos, c.r);
    EXPECT_EQ(info.dwUpos, c.u);
    EXPECT_EQ(info.dwVpos, c.v);
    EXPECT_EQ(info.dwButtons, c.buttons);
  }
  // Another joystick the source lacks is unplugged.
  JOYINFOEX info = Asking(JOY_RETURNR);
  EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);
}

// A virtual joystick of SDL2 stands for the device: its axes and buttons come through.
TEST(DeviceJoystick, AVirtualJoystickReadsThroughTheDeviceSource)
{
  // Nothing here calls SDL_Init, so the source must be opened before a virtual joystick is
  // attached.
  const std::shared_ptr<JoystickSource> source = platform::audio::OpenDeviceJoystickSource();
  if (!source)
    GTEST_SKIP() << "the joystick subsystem does not start here";
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 4, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_TRUE(stick);
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, 3, -32768), 0);
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, 4, 32767), 0);
  ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, 1, SDL_PRESSED), 0);

  const auto previous = SetJoystickSource(source);
  JOYINFOEX info = Asking(JOY_RETURNX | JOY_RETURNR | JOY_RETURNU | JOY_RETURNBUTTONS);
  EXPECT_EQ(joyGetPosEx(static_cast<UINT>(index), &info), JOYERR_NOERROR);
  // Axis 0 was never moved and its 0 reads as 32767. Likewise 32767 reads as 65534, while -32768
  // reads as 0 and not as -1.
  EXPECT_EQ(info.dwXpos, 32767u);
  EXPECT_EQ(info.dwRpos, 0u);
  EXPECT_EQ(info.dwUpos, 65534u);
  // SDL counts buttons from 0, so its button 1 is JOY_BUTTON2.
  EXPECT_EQ(info.dwButtons, static_cast<DWORD>(JOY_BUTTON2));
  // Beyond the joysticks there are: unplugged.
  info = Asking(JOY_RETURNR);
  EXPECT_EQ(joyGetPosEx(static_cast<UINT>(index) + 1, &info), JOYERR_UNPLUGGED);
  EXPECT_EQ(joyGetPosEx(99, &info), JOYERR_UNPLUGGED);
  // There is no fixture to restore the source. Only EXPECT checks stand between the two
  // SetJoystickSource calls, so a failed one still reaches this line.
  SetJoystickSource(previous);

  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
}

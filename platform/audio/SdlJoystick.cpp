// The device joystick source: SDL2's joystick subsystem, each joystick opened on its first
// reading and kept open while attached. SDL axes run -32768..32767 and come out 0..65535 with the
// centre at 32767; the first six axes are X, Y, Z, R, U and V, the first 32 buttons the bits.
#include "platform/audio/JoystickSource.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace platform::audio {
namespace {

constexpr UINT kMaxJoysticks = 16;
constexpr int kAxes = 6;
constexpr int kButtons = 32;

DWORD Axis(SDL_Joystick* joystick, int axis)
{
  if (axis >= SDL_JoystickNumAxes(joystick))
    return 32767;
  const int value = SDL_JoystickGetAxis(joystick, axis) + 32767;
  return static_cast<DWORD>(std::clamp(value, 0, 65535));
}

class SdlJoystickSource : public JoystickSource {
public:
  ~SdlJoystickSource() override
  {
    for (auto& [id, joystick] : m_open)
      SDL_JoystickClose(joystick);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  bool Read(UINT id, JoystickReading& reading) override
  {
    if (id >= kMaxJoysticks)
      return false;
    std::lock_guard<std::mutex> hold(m_lock);
    SDL_JoystickUpdate();
    SDL_Joystick*& joystick = m_open[id];
    if (joystick && !SDL_JoystickGetAttached(joystick)) {
      SDL_JoystickClose(joystick);
      joystick = nullptr;
    }
    if (!joystick && static_cast<int>(id) < SDL_NumJoysticks())
      joystick = SDL_JoystickOpen(static_cast<int>(id));
    if (!joystick)
      return false;
    DWORD* axes[kAxes] = {&reading.x, &reading.y, &reading.z, &reading.r, &reading.u, &reading.v};
    for (int axis = 0; axis < kAxes; ++axis)
      *axes[axis] = Axis(joystick, axis);
    reading.buttons = 0;
    const int buttons = std::min(SDL_JoystickNumButtons(joystick), kButtons);
    for (int button = 0; button < buttons; ++button)
      if (SDL_JoystickGetButton(joystick, button))
        reading.buttons |= DWORD{1} << button;
    return true;
  }

private:
  std::mutex m_lock;
  std::map<UINT, SDL_Joystick*> m_open; // under m_lock
};

} // namespace

std::shared_ptr<JoystickSource> OpenDeviceJoystickSource()
{
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
    return nullptr;
  return std::make_shared<SdlJoystickSource>();
}

} // namespace platform::audio

// Where joyGetPosEx reads the joysticks from. The process has one source at a time; there is
// none until one is installed, and then every joystick answers unplugged. Tests install a
// scripted source; a source is called on the caller's thread, under no lock of the platform.
#pragma once

#include "platform/base/WinTypes.h"

#include <memory>

namespace platform::audio {

// One reading of a joystick: the six axes (0 to 65535, centre 32767) and the buttons held.
struct JoystickReading {
  DWORD x = 32767, y = 32767, z = 32767, r = 32767, u = 32767, v = 32767;
  DWORD buttons = 0;
};

class JoystickSource {
public:
  virtual ~JoystickSource() = default;
  // False when joystick `id` is not there.
  virtual bool Read(UINT id, JoystickReading& reading) = 0;
};

// Installs `source` (null: none) and returns the one it replaces.
std::shared_ptr<JoystickSource> SetJoystickSource(std::shared_ptr<JoystickSource> source);

// The joysticks of the machine as SDL2 finds them, by device index (at most the first 16); null
// when SDL2's joystick subsystem does not start. The program installs it at start-up.
std::shared_ptr<JoystickSource> OpenDeviceJoystickSource();

} // namespace platform::audio

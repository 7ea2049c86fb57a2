// joyGetPosEx over the process's joystick source.
#include "platform/audio/JoystickSource.h"
#include "platform/audio/MmSystem.h"

#include <mutex>
#include <utility>

namespace platform::audio {
namespace {

std::mutex& SourceLock()
{
  static std::mutex lock;
  return lock;
}

std::shared_ptr<JoystickSource>& Source()
{
  static std::shared_ptr<JoystickSource> source;
  return source;
}

} // namespace

std::shared_ptr<JoystickSource> SetJoystickSource(std::shared_ptr<JoystickSource> source)
{
  // The replaced source goes back to the caller, so if that was its last reference, its destructor
  // runs after the lock is released.
  std::lock_guard<std::mutex> hold(SourceLock());
  return std::exchange(Source(), std::move(source));
}

} // namespace platform::audio

MMRESULT joyGetPosEx(UINT id, LPJOYINFOEX info)
{
  if (!info || info->dwSize != sizeof(JOYINFOEX))
    return JOYERR_PARMS;
  // This copy shares ownership, so the source outlives the reading even if another thread replaces
  // it meanwhile.
  std::shared_ptr<platform::audio::JoystickSource> source;
  {
    std::lock_guard<std::mutex> hold(platform::audio::SourceLock());
    source = platform::audio::Source();
  }
  // Starts centred with no buttons, so an axis the source leaves alone reports 32767.
  platform::audio::JoystickReading reading;
  // Read outside the lock: a source may take its time, and may install another.
  if (!source || !source->Read(id, reading))
    return JOYERR_UNPLUGGED;
  // Fields not asked for keep the caller's values: flags 0x81 write only dwXpos and dwButtons.
  const DWORD flags = info->dwFlags;
  if (flags & JOY_RETURNX)
    info->dwXpos = reading.x;
  if (flags & JOY_RETURNY)
    info->dwYpos = reading.y;
  if (flags & JOY_RETURNZ)
    info->dwZpos = reading.z;
  if (flags & JOY_RETURNR)
    info->dwRpos = reading.r;
  if (flags & JOY_RETURNU)
    info->dwUpos = reading.u;
  if (flags & JOY_RETURNV)
    info->dwVpos = reading.v;
  if (flags & JOY_RETURNBUTTONS)
    info->dwButtons = reading.buttons;
  return JOYERR_NOERROR;
}

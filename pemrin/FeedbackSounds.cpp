#include "pemrin/FeedbackSounds.h"

#include "platform/audio/MmSystem.h"
#include "platform/base/Module.h"

void _play_sound_resource(const wchar_t* name)
{
  // The sounds live in this library's own module.
  HMODULE self = platform::ModuleOfAddress(reinterpret_cast<const void*>(&_play_sound_resource));
  PlaySoundW(name, self, SND_RESOURCE | SND_ASYNC);
}

void _successbeep()
{
  _play_sound_resource(L"SUCCESS");
}

void _successbeep2()
{
  _play_sound_resource(L"SUCCESS2");
}

void _failurebeep()
{
  _play_sound_resource(L"FAILURE");
}

void _dingdong()
{
  _play_sound_resource(L"DOORBELL");
}

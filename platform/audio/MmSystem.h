// Sound output as the code calls it: PlaySound and its flags, and the sink that the sounds go
// to (platform/audio/AudioSink.h).
//
// PlaySoundW plays a RIFF/WAVE sound given as a file name (SND_FILENAME), as a resource of type
// "WAVE" of a module (SND_RESOURCE), or as a whole WAVE file in memory (SND_MEMORY). One sound
// plays at a time in the process: a new sound stops the one still playing. SND_ASYNC returns at
// once; without it the call returns when the sound has played. A null sound, or SND_PURGE,
// stops what is playing. Malformed WAVE data is refused (FALSE) without a sound.
#pragma once

#include "platform/base/WinTypes.h"

constexpr DWORD SND_SYNC = 0x00000000;
constexpr DWORD SND_ASYNC = 0x00000001;
constexpr DWORD SND_NODEFAULT = 0x00000002;
constexpr DWORD SND_MEMORY = 0x00000004;
constexpr DWORD SND_LOOP = 0x00000008;
constexpr DWORD SND_NOSTOP = 0x00000010;
constexpr DWORD SND_PURGE = 0x00000040;
constexpr DWORD SND_APPLICATION = 0x00000080;
constexpr DWORD SND_NOWAIT = 0x00002000;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;
constexpr DWORD SND_RESOURCE = 0x00040004;
constexpr DWORD SND_ALIAS_ID = 0x00110000;

// TRUE when the sound was started (SND_ASYNC) or played; TRUE also for a stop request.
BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);
// The ANSI form: a file or resource name in the process code page (UTF-8 here).
BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);
inline BOOL PlaySound(LPCWSTR sound, HMODULE module, DWORD flags)
{
  return PlaySoundW(sound, module, flags);
}

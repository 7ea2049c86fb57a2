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

// ---------------------------------------------------------------------------------------------
// Wave-out: a PCM stream written block by block (platform/audio/StreamSink.h says where it goes)
// ---------------------------------------------------------------------------------------------
// A device plays the blocks written to it in order. Each written block stays owned by the
// caller until the device hands it back: WHDR_DONE is set and, for CALLBACK_FUNCTION, the
// callback gets WOM_DONE with the header as first parameter. The callback runs on the device's
// own thread (or, for blocks dropped by waveOutReset, on the resetting thread) and must not call
// back into the wave-out functions. waveOutReset hands every queued block back at once;
// waveOutClose refuses while blocks are queued (WAVERR_STILLPLAYING).
using MMRESULT = UINT;
struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
using LPHWAVEOUT = HWAVEOUT*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WAVE_MAPPER = static_cast<UINT>(-1);
constexpr WORD WAVE_FORMAT_PCM = 1;

constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;

constexpr DWORD WHDR_DONE = 0x00000001;
constexpr DWORD WHDR_PREPARED = 0x00000002;
constexpr DWORD WHDR_BEGINLOOP = 0x00000004;
constexpr DWORD WHDR_ENDLOOP = 0x00000008;
constexpr DWORD WHDR_INQUEUE = 0x00000010;

struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

struct WAVEHDR {
  char* lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops; // loops are not supported: every block plays once
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};
using LPWAVEHDR = WAVEHDR*;

// The function a CALLBACK_FUNCTION device calls: (device, WOM_*, instance, parameter 1, 2).
using WAVEOUTPROC = void (*)(HWAVEOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);

// One device (the current stream sink) when it can open, else none.
UINT waveOutGetNumDevs();
// Device 0 or WAVE_MAPPER; 8- or 16-bit PCM, 1 or 2 channels. MMSYSERR_BADDEVICEID when no
// device exists or the sink refuses the stream; WAVERR_BADFORMAT for another format.
MMRESULT waveOutOpen(LPHWAVEOUT device, UINT id, LPCWAVEFORMATEX format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutClose(HWAVEOUT device);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
// WAVERR_STILLPLAYING while the block is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
// WAVERR_UNPREPARED for a header not prepared.
MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size);
MMRESULT waveOutReset(HWAVEOUT device);
// The volume of the process's wave output: left channel in the low word, right in the high
// word, 0xFFFF full. A null device reads and sets it too.
MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);

// ---------------------------------------------------------------------------------------------
// Joystick readings as the joystick functions hand them out: axis positions 0 to 65535 with the
// centre at 32767, and the buttons held as JOY_BUTTONn bits.
// ---------------------------------------------------------------------------------------------
struct JOYINFO {
  UINT wXpos;
  UINT wYpos;
  UINT wZpos;
  UINT wButtons;
};

constexpr UINT JOY_BUTTON1 = 0x0001;
constexpr UINT JOY_BUTTON2 = 0x0002;
constexpr UINT JOY_BUTTON3 = 0x0004;
constexpr UINT JOY_BUTTON4 = 0x0008;

// ---------------------------------------------------------------------------------------------
// Extended joystick readings (joyGetPosEx): the axes a caller asks for by JOY_RETURN* flags,
// each 0 to 65535 with the centre at 32767. The readings come from the process's joystick
// source (platform/audio/JoystickSource.h); without one every joystick answers unplugged.
// ---------------------------------------------------------------------------------------------
struct JOYINFOEX {
  DWORD dwSize; // sizeof(JOYINFOEX), 52
  DWORD dwFlags;
  DWORD dwXpos;
  DWORD dwYpos;
  DWORD dwZpos;
  DWORD dwRpos;
  DWORD dwUpos;
  DWORD dwVpos;
  DWORD dwButtons;
  DWORD dwButtonNumber;
  DWORD dwPOV;
  DWORD dwReserved1;
  DWORD dwReserved2;
};
using LPJOYINFOEX = JOYINFOEX*;

constexpr DWORD JOY_RETURNX = 0x00000001;
constexpr DWORD JOY_RETURNY = 0x00000002;
constexpr DWORD JOY_RETURNZ = 0x00000004;
constexpr DWORD JOY_RETURNR = 0x00000008;
constexpr DWORD JOY_RETURNU = 0x00000010;
constexpr DWORD JOY_RETURNV = 0x00000020;
constexpr DWORD JOY_RETURNBUTTONS = 0x00000080;

constexpr UINT JOYSTICKID1 = 0;
constexpr MMRESULT JOYERR_NOERROR = 0;
constexpr MMRESULT JOYERR_PARMS = 165;
constexpr MMRESULT JOYERR_UNPLUGGED = 167;

// JOYERR_PARMS for a null structure or one of another size; JOYERR_UNPLUGGED when the source has
// no such joystick (or there is no source). Only the fields the flags ask for are written.
MMRESULT joyGetPosEx(UINT id, LPJOYINFOEX info);

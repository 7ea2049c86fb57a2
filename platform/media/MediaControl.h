// The camera window's media control: a child window that shows a camera's Motion-JPEG video and
// answers the camera window's calls by dispatch id, in place of the outside video control the
// Windows program hosted.
//
// Creating it: `RegisterMediaControlClass()` once, then a child window of the class named
// `kMediaControlClassName` (the control's class id text, so a dialog template's control of that
// class makes one too). `MediaControlDispatch(window)` gives its late-bound IDispatch.
//
// Dispatch ids (property put and get unless a method):
//   1   media address, string: "<scheme>://<host>[:<port>]/<path>". The video is asked from the
//       camera CGI at that host and port over HTTP, at that path (any scheme is read as plain HTTP).
//   3, 9, 30 strings; 16, 143 booleans: kept and read back, without further effect here.
//   6   user name, 7 password (string): the login. It is sent only after the camera's 401
//       challenge, Digest preferred to Basic. The password is never read back (get gives "").
//   101 Play (no arguments): (re)starts the video with the current properties.
//   102 Stop (no arguments): ends the video (and a recording).
//   104 StartRecording (path string): records the stream from its next frame on into the file,
//       written through platform::AtomicFile and made the file when the recording ends.
//   105 StopRecording (no arguments): ends the recording; nothing without one.
//   111 SaveCurrentImage (format 32-bit integer, must be 0 = JPEG; path string): writes the last
//       frame's JPEG bytes, unchanged, to the file through platform::AtomicFile.
//   1000 Status (get only): the status bits below.
// GetIDsOfNames answers (case-blind) MediaAddress, Property3, UserName, Password, MediaType,
// Property16, PtzAddress, Property143, Play, Stop, StartRecording, StopRecording,
// SaveCurrentImage and Status with the ids above.
// A media address with port 0 or none asks port 80, as the camera's other HTTP requests do.
// A recording is a Motion-JPEG stream file: each frame the control took (damaged frames are
// passed over, as on screen) as a part of boundary "velmora-recording" with its Content-Length,
// the JPEG bytes unchanged, closed by the final boundary line.
// A failing call returns DISP_E_EXCEPTION with the code in EXCEPINFO::scode: E_INVALIDARG for a
// bad argument, E_ACCESSDENIED when a file cannot be written, E_FAIL for anything else (no
// frame yet, already recording, the window gone).
//
// Events, to every sink given to `AdviseMediaControl` (an IDispatch whose Invoke receives them
// as methods, on the control window's thread, arguments in DISPPARAMS' reversed order as
// automation passes them):
//   8   status change (new status, previous status: 32-bit integers), on each change of the bits.
//   1   error (error code 32-bit integer, error text string): the video is not available (no
//       connection, refused login, not a Motion-JPEG stream, no frame within the frame time-out).
//       It is raised once each time the video goes from available (or starting) to unavailable;
//       the control then paints "Video not available" and tries again after the retry pause.
//
// Threads: the window's thread makes every call; one worker per playing control reads the stream
// (libcurl), decodes each frame (libjpeg) and posts it; the window paints it scaled into its
// client area on its own thread. Stop and the window's destruction stop the worker by a flag that
// wakes it at once and join it.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/gui/WinUser.h"
#include "platform/media/MjpegStream.h"

#include <cstdint>
#include <functional>

namespace platform::media {

inline constexpr wchar_t kMediaControlClassName[] = L"{745395C8-D0E1-4227-8586-624CA9A10A8D}";

namespace dispid {
constexpr DISPID kMediaAddress = 1;
constexpr DISPID kProperty3 = 3;
constexpr DISPID kUserName = 6;
constexpr DISPID kPassword = 7;
constexpr DISPID kMediaType = 9;
constexpr DISPID kProperty16 = 16;
constexpr DISPID kPtzAddress = 30;
constexpr DISPID kProperty143 = 143;
constexpr DISPID kPlay = 101;
constexpr DISPID kStop = 102;
constexpr DISPID kStartRecording = 104;
constexpr DISPID kStopRecording = 105;
constexpr DISPID kSaveCurrentImage = 111;
constexpr DISPID kStatus = 1000;
// Events.
constexpr DISPID kOnError = 1;
constexpr DISPID kOnStatusChange = 8;
} // namespace dispid

// Status bits.
constexpr LONG kStatusPlaying = 1;   // Play called, no Stop since
constexpr LONG kStatusVideo = 2;     // frames arriving
constexpr LONG kStatusRecording = 8; // a recording is running

// Error codes of event 1.
constexpr LONG kErrorNoConnection = 1; // connect failed, or the exchange broke
constexpr LONG kErrorHttpStatus = 2;   // the camera answered other than 200 (401: login refused)
constexpr LONG kErrorNotMjpeg = 3;     // the reply is no multipart/x-mixed-replace stream
constexpr LONG kErrorTimedOut = 4;     // no whole frame within the frame time-out
constexpr LONG kErrorBadAddress = 5;   // the media address names no host

// The seams of one control; defaults are the system's values.
struct MediaControlSettings {
  int connectTimeoutMs = 10000;
  // The video counts as lost when no whole frame arrives for this long.
  int frameTimeoutMs = 15000;
  int retryPauseMs = 5000;
  // The worker's wait in one pass; Stop wakes it at once whatever this is.
  int pollMs = 200;
  MjpegLimits limits;
  // Milliseconds of a monotonic clock (default: the steady clock); tests give their own.
  std::function<std::uint64_t()> clock;
};

// Registers the window class (once a process; later calls return the same). False on failure.
bool RegisterMediaControlClass();

// The control's IDispatch with a reference for the caller; null when `window` is no media control.
IDispatch* MediaControlDispatch(HWND window);
// Replaces the control's seams; takes effect at the next Play.
bool SetMediaControlSettings(HWND window, const MediaControlSettings& settings);
// Subscribes `sink` (the control keeps a reference) to the events; `cookie` names the
// subscription for `UnadviseMediaControl`. E_INVALIDARG for a null sink or a window that is no
// media control.
HRESULT AdviseMediaControl(HWND window, IDispatch* sink, DWORD* cookie);
HRESULT UnadviseMediaControl(HWND window, DWORD cookie);
// Whether the control shows a frame (false while it paints "Video not available").
bool MediaControlShowsVideo(HWND window);

} // namespace platform::media

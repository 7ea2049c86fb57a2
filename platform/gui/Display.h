// The display: the composed screen image and the back end that shows it.
//
// The manager composes the top-level windows in z-order onto one screen surface (32-bit).
// A back end decides where that image goes and where input comes from:
//  - headless (the default): the screen is an image of VELMORA_SCREEN (e.g. "1280x800",
//    default 1024x768) that a test or the program saves as PNG;
//  - SDL2: one real window holding the whole screen, sized to the desktop or to
//    VELMORA_SCREEN; its mouse, wheel, keyboard, text input and resizes reach the manager.
// VELMORA_DISPLAY=sdl picks SDL2, =headless the image; unset, SDL2 is used when a DISPLAY
// (or WAYLAND_DISPLAY) is available and it starts. A display that cannot be opened is reported on
// standard error with SDL's reason; asked for by VELMORA_DISPLAY=sdl, the program then ends with
// kNoDisplayExitStatus instead of running on unseen.
#pragma once

#include "platform/gui/DcInternal.h" // ScreenSurface()
#include "platform/gui/QuietAnswer.h"
#include "platform/gui/WinUser.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform::gui {

class DisplayBackend {
public:
  virtual ~DisplayBackend() = default;
  virtual const char* Name() const = 0;
  virtual SIZE ScreenSize() const = 0;
  // Shows the composed screen (called after composing when something changed).
  virtual void Present(cairo_surface_t* screen) = 0;
  // Delivers pending events to the manager (Inject*); called on the display thread. True when
  // there were any.
  virtual bool Pump() { return false; }
  // Whether the back end has events to pump on the display thread.
  virtual bool NeedsPolling() const { return false; }
  // Whether the back end says when its events wait (SignalDisplayEvents), so that the display
  // thread sleeps until then; otherwise its waits wake now and then to pump.
  virtual bool SignalsEvents() const { return false; }
  // The desktop clipboard, when the back end has one.
  virtual bool SetClipboardText(const std::wstring& /*text*/) { return false; }
  virtual bool GetClipboardText(std::wstring& /*text*/) { return false; }
  virtual bool HasClipboardText() { return false; }
  // A system cursor (IDC_* number) to show.
  virtual void ShowCursorShape(int /*idc*/, bool /*visible*/) {}
  // The caption of the program's active window (empty when none is active), for a back end that
  // tells the desktop which of the program's windows is in front: the SDL window keeps its own
  // title and carries this text in its X window's property "_VELMORA_ACTIVE_CAPTION" (UTF-8),
  // where desktop tools and the program's tests under X read it.
  virtual void ShowActiveCaption(const std::wstring& /*caption*/) {}
  // Whether someone driving the program from the desktop (a test) asked to be told when the
  // program has handled everything the desktop sent before the question and shown the result;
  // the display thread answers with AnswerQuiet once it has nothing left to do.
  virtual bool QuietAsked() const { return false; }
  virtual void AnswerQuiet() {}
};

// Hands the active window's caption to the back end in use (nothing before one is chosen).
void AnnounceActiveCaption();

// The back end in use (chosen at first use).
DisplayBackend& Display();
// Replaces the back end (tests, or a program that chooses itself); the screen is rebuilt at
// the new size and every window repainted.
void UseDisplay(std::unique_ptr<DisplayBackend> backend);
// The exit status of a program asked for a window (VELMORA_DISPLAY=sdl) that could not open it.
inline constexpr int kNoDisplayExitStatus = 3;
// Makes the headless back end of the given size current.
void UseHeadlessDisplay(int width, int height);
// The thread that pumps the back end (the first to use the display).
DWORD DisplayThreadId();
// Called by a back end when the screen size changed.
void OnScreenResized(int width, int height);

// Called by the display thread's waits just before the thread sleeps: when the back end was asked
// whether the program is quiet and the thread has no message waiting, no desktop event left to
// pump and no frame left to show, and no window holds the answer (QuietAnswer.h), the back end
// answers. A request therefore comes back only after every event the desktop sent before it has
// been handled and its drawing shown.
void AnswerQuietWhenIdle();

// Composes the screen now: desktop colour, then the visible top-level windows bottom to
// top (window regions and layered attributes applied), then the caret.
void ComposeScreen();
// Composes and writes the screen as PNG.
bool SaveScreenPng(const char* path);
// Composes and presents when something changed, and pumps the back end (display thread).
void ServiceDisplay();
// The time (NowMs) by which the display thread has display work to do even if no event comes:
// a frame held back to keep the frame rate, or a pump the back end asked for; INT64_MAX when
// there is none.
std::int64_t DisplayDeadline();
// Called by a back end, on any thread, when events wait for the display thread's pump: sets
// the flag the display thread's message waits watch, and wakes it.
void SignalDisplayEvents();
// Whether a back end signalled events that have not been pumped yet.
bool DisplayEventsWaiting();
// The screen is shown again as it is (the back end's window was uncovered).
void RequestPresent();
// Wakes the display thread's message wait so it looks at the display again.
void WakeDisplayThread();

// The back buffer of a top-level window (null for child windows); for tests and printing.
cairo_surface_t* WindowBuffer(HWND topLevel);

// Headless back end.
class HeadlessDisplay : public DisplayBackend {
public:
  HeadlessDisplay(int width, int height) : m_size{width, height} {}
  const char* Name() const override { return "headless"; }
  SIZE ScreenSize() const override { return m_size; }
  void Present(cairo_surface_t*) override {}

private:
  SIZE m_size;
};

// Parses "WIDTHxHEIGHT"; false when malformed or out of 1..16384.
bool ParseScreenSize(const char* text, int& width, int& height);

} // namespace platform::gui

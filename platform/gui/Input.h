// Input into the window manager.
//
// A display back end (or a test) injects pointer and keyboard events here. The manager
// hit-tests (WM_NCHITTEST), routes to the capture or the window under the pointer
// (skipping hidden, disabled and transparent windows and honouring window regions),
// activates on click (WM_MOUSEACTIVATE), sends WM_SETCURSOR and posts the mouse and key
// messages into the target thread's queue. keybd_event, mouse_event and SendInput come
// through the same path.
#pragma once

#include "platform/gui/WinUser.h"

#include <functional>

namespace platform::gui {

enum class MouseEvent {
  Move,
  LeftDown,
  LeftUp,
  RightDown,
  RightUp,
  MiddleDown,
  MiddleUp,
};

// Screen coordinates.
void InjectMouse(int x, int y, MouseEvent event = MouseEvent::Move);
// `delta` in WHEEL_DELTA units (120 per notch; positive away from the user).
void InjectWheel(int x, int y, int delta, bool horizontal = false);
void InjectKey(int vk, bool down);
// A character typed that no key message stands for (text input of the desktop).
void InjectChar(wchar_t ch);

// Conveniences for tests and scripted input.
void InjectClick(int x, int y, MouseEvent down = MouseEvent::LeftDown);
void InjectKeyPress(int vk);

// The character a key gives with the current shift state (TranslateMessage), or 0.
wchar_t CharOfKey(int vk, bool shift, bool capsLock, bool control);

// The sound hook MessageBeep calls (the audio layer fills it); none by default.
void SetBeepHandler(std::function<void(UINT)> handler);

// Resets the key state, the last click (double-click detection), pointer tracking and the
// swapped buttons.
void ResetInputState();

// Whether SwapMouseButton swapped the buttons (what SM_SWAPBUTTON reports).
bool MouseButtonsSwapped();

} // namespace platform::gui

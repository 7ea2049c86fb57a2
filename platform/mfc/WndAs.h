// Typed wrappers of windows: the object of a control class for a window handle.
//
// FromHandle gives a plain CWnd for a window no object owns; code that needs the control's
// own class (a list's header, its label editor) asks here instead, and gets the owner when
// that object is of the class, else the calling thread's temporary object of the class bound
// to the same handle (freed with the other temporaries).
#pragma once

#include "platform/mfc/Wnd.h"

namespace platform::mfc {

// The calling thread's temporary wrapper for hWnd that `accepts`, made by `make` when none does.
CWnd* TemporaryWnd(HWND hWnd, bool (*accepts)(CWnd*), CWnd* (*make)());

template <class T> T* WndAs(HWND hWnd)
{
  if (T* owner = dynamic_cast<T*>(CWnd::FromHandlePermanent(hWnd)))
    return owner;
  return static_cast<T*>(TemporaryWnd(
      hWnd, [](CWnd* w) { return dynamic_cast<T*>(w) != nullptr; }, []() -> CWnd* { return new T; }));
}

} // namespace platform::mfc

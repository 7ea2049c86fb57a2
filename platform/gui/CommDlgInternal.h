// Shared pieces of the standard dialogs: template items and the thread's last error.
#pragma once

#include "platform/gui/CommDlg.h"

#include <string>

namespace platform::gui::commdlg {

inline DialogItemTemplate Item(const wchar_t* cls, const std::wstring& text, int id, DWORD style, RECT r)
{
  DialogItemTemplate item;
  item.className = cls;
  item.text = text;
  item.id = static_cast<DWORD>(id);
  item.style = style | WS_CHILD | WS_VISIBLE;
  item.rect = r;
  return item;
}

// The error CommDlgExtendedError reports on this thread.
void SetError(DWORD code);

// The template's frame: a centred modal pop-up with a caption.
inline DialogTemplate Frame(const std::wstring& caption, int width, int height)
{
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.exStyle = WS_EX_DLGMODALFRAME;
  t.rect = RECT{0, 0, width, height};
  t.caption = caption;
  return t;
}

} // namespace platform::gui::commdlg

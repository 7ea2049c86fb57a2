// HTML Help: the help file opens in the desktop's own viewer, through the shell opener.
//
// HtmlHelpW with HH_DISPLAY_TOPIC or HH_DISPLAY_TOC (the file name may carry "::/topic",
// which is dropped) opens the file with the desktop's opener and returns a window that
// stands for the viewer (the desktop window: the viewer's own window belongs to the
// desktop, not to this window system); null, with the last error set, when the file does
// not exist or no opener could be started. HH_CLOSE_ALL returns null and does nothing.
#pragma once

#include "platform/gui/WinUser.h"

constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
constexpr UINT HH_DISPLAY_TOC = 0x0001;
constexpr UINT HH_CLOSE_ALL = 0x0012;

HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
inline HWND HtmlHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data)
{
  return HtmlHelpW(caller, file, command, data);
}

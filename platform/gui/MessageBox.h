// Message boxes: a modal dialog built in memory with a text, an icon and a row of buttons.
//
// Answered by a click or a key: Enter presses the default button, Escape gives IDCANCEL when
// there is a Cancel button (IDOK for a box with only OK; nothing otherwise), and the '&'
// letters of the buttons (Y, N, A, R, I ...) press them.
#pragma once

#include "platform/gui/Dialog.h"

#ifndef MB_OKCANCEL
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u
#define MB_USERICON 0x00000080u
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_MODEMASK 0x00003000u
#define MB_HELP 0x00004000u
#define MB_NOFOCUS 0x00008000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000u
#define MB_TOPMOST 0x00040000u
#define MB_RIGHT 0x00080000u
#define MB_RTLREADING 0x00100000u
#define MB_SERVICE_NOTIFICATION 0x00200000u
#endif

using MSGBOXCALLBACK = void (*)(struct HELPINFO*);

struct MSGBOXPARAMSW {
  UINT cbSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpszText;
  LPCWSTR lpszCaption;
  DWORD dwStyle;
  LPCWSTR lpszIcon;
  DWORD_PTR dwContextHelpId;
  MSGBOXCALLBACK lpfnMsgBoxCallback;
  DWORD dwLanguageId;
};
using MSGBOXPARAMS = MSGBOXPARAMSW;
using LPMSGBOXPARAMSW = MSGBOXPARAMSW*;
using LPCMSGBOXPARAMSW = const MSGBOXPARAMSW*;

// The button pressed (IDOK, IDCANCEL, IDYES ...), 0 when the box could not be made.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// Texts in the ANSI code page.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD languageId);
int MessageBoxIndirectW(const MSGBOXPARAMSW* params);
inline int MessageBox(HWND o, LPCWSTR t, LPCWSTR c, UINT type)
{
  return MessageBoxW(o, t, c, type);
}
inline int MessageBoxIndirect(const MSGBOXPARAMSW* p)
{
  return MessageBoxIndirectW(p);
}

namespace platform::gui {
// The message box dialog's control ids: the buttons use the result ids (IDOK ...); these
// are the text and the icon.
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kMessageBoxIconId = 0x0014;
} // namespace platform::gui

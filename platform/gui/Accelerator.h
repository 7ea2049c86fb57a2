// Accelerator tables (HACCEL): loaded from RT_ACCELERATOR resources or made from ACCEL
// entries, and TranslateAccelerator, which turns a matching key message into WM_COMMAND.
//
// Behaviour in brief:
// - LoadAccelerators gives the same handle for the same resource of a module; such a table
//   lives as long as the process (DestroyAcceleratorTable leaves it and answers TRUE).
// - TranslateAccelerator matches WM_KEYDOWN / WM_SYSKEYDOWN (virtual keys, with exactly the
//   entry's Shift, Ctrl and Alt state from GetKeyState) and WM_CHAR / WM_SYSCHAR (character
//   codes, case-sensitive, Alt as the entry says). It sends WM_COMMAND with
//   MAKEWPARAM(cmd, 1) and lParam 0, or WM_SYSCOMMAND for a system command (0xF000 and
//   above), and answers nonzero; the key message is then not to be dispatched.
// - When the command is an item of the window's menu, the window first gets WM_INITMENU and
//   WM_INITMENUPOPUP for the pop-up that holds it (unless the window is disabled or the
//   mouse is captured); a disabled or greyed item, or a minimised window, gets no command,
//   but the key still counts as translated.
#pragma once

#include "platform/gui/WinUser.h"

#ifndef ERROR_INVALID_ACCEL_HANDLE
#define ERROR_INVALID_ACCEL_HANDLE 1403
#endif

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
using LPACCEL = ACCEL*;

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
inline HACCEL LoadAccelerators(HINSTANCE instance, LPCWSTR name)
{
  return LoadAcceleratorsW(instance, name);
}
// Null (ERROR_INVALID_PARAMETER) for no entries or flags outside FVIRTKEY ... FALT.
HACCEL CreateAcceleratorTableW(LPACCEL entries, int count);
inline HACCEL CreateAcceleratorTable(LPACCEL entries, int count)
{
  return CreateAcceleratorTableW(entries, count);
}
BOOL DestroyAcceleratorTable(HACCEL table);
// With a null `entries`, the number of entries; else the number copied (at most `count`).
int CopyAcceleratorTableW(HACCEL table, LPACCEL entries, int count);
inline int CopyAcceleratorTable(HACCEL table, LPACCEL entries, int count)
{
  return CopyAcceleratorTableW(table, entries, count);
}
int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg);
inline int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg)
{
  return TranslateAcceleratorW(hwnd, table, msg);
}

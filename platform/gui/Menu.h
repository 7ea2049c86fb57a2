// Menus: menu bars and pop-up menus as handles (HMENU), built by code or from a menu
// resource, shown in a frame's non-client area and tracked modally.
//
// A menu bar is drawn in the menu-bar strip the window manager reserves for a top-level
// window with a menu. Pressing an item (mouse, Alt with the item's mnemonic, or F10) opens its
// pop-up; the owner gets WM_INITMENU, then WM_INITMENUPOPUP for each pop-up before it shows,
// WM_MEASUREITEM/WM_DRAWITEM for owner-drawn items, and WM_COMMAND (posted) for the chosen
// command. Keys while a menu is open: arrows, Enter, Esc and item mnemonics.
#pragma once

#include "platform/gui/Gdi.h"
#include "platform/gui/WinUser.h"

#define MF_INSERT 0x00000000u
#define MF_CHANGE 0x00000080u
#define MF_APPEND 0x00000100u
#define MF_DELETE 0x00000200u
#define MF_REMOVE 0x00001000u
#define MF_BYCOMMAND 0x00000000u
#define MF_BYPOSITION 0x00000400u
#define MF_SEPARATOR 0x00000800u
#define MF_ENABLED 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_UNCHECKED 0x00000000u
#define MF_CHECKED 0x00000008u
#define MF_USECHECKBITMAPS 0x00000200u
#define MF_STRING 0x00000000u
#define MF_BITMAP 0x00000004u
#define MF_OWNERDRAW 0x00000100u
#define MF_POPUP 0x00000010u
#define MF_MENUBARBREAK 0x00000020u
#define MF_MENUBREAK 0x00000040u
#define MF_UNHILITE 0x00000000u
#define MF_HILITE 0x00000080u
#define MF_DEFAULT 0x00001000u
#define MF_RIGHTJUSTIFY 0x00004000u
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200u
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000u
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
#define MFS_GRAYED 0x00000003u
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT
#define MIIM_STATE 0x00000001u
#define MIIM_ID 0x00000002u
#define MIIM_SUBMENU 0x00000004u
#define MIIM_CHECKMARKS 0x00000008u
#define MIIM_TYPE 0x00000010u
#define MIIM_DATA 0x00000020u
#define MIIM_STRING 0x00000040u
#define MIIM_BITMAP 0x00000080u
#define MIIM_FTYPE 0x00000100u
#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

struct MENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};
using MENUITEMINFO = MENUITEMINFOW;
using LPMENUITEMINFOW = MENUITEMINFOW*;
using LPMENUITEMINFO = MENUITEMINFOW*;
using LPCMENUITEMINFOW = const MENUITEMINFOW*;
using LPCMENUITEMINFO = const MENUITEMINFOW*;

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// A menu from a MENU / MENUEX resource of `module` (null: the program).
HMENU LoadMenuW(HINSTANCE module, LPCWSTR name);
inline HMENU LoadMenu(HINSTANCE module, LPCWSTR name)
{
  return LoadMenuW(module, name);
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
// DeleteMenu destroys an item's pop-up, RemoveMenu keeps it for the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
// The command of the item at `pos`; -1 for a pop-up or a position out of range.
UINT GetMenuItemID(HMENU menu, int pos);
HMENU GetSubMenu(HMENU menu, int pos);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int max, UINT flags);
// The state flags of an item (with the item count in the high byte for a pop-up); -1 if absent.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Both return the previous state, or -1 when the item does not exist.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags);
// Shows `menu` at (x, y) (screen) for `owner` and tracks it until a choice or cancel. With
// TPM_RETURNCMD the chosen command is returned (0 for none); else it is posted as WM_COMMAND.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
// Closes the menu being tracked on the calling thread.
BOOL EndMenu();
BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked);
inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR id, LPCWSTR t)
{
  return AppendMenuW(m, f, id, t);
}
inline BOOL InsertMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCWSTR t)
{
  return InsertMenuW(m, p, f, id, t);
}
inline BOOL ModifyMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCWSTR t)
{
  return ModifyMenuW(m, p, f, id, t);
}
inline BOOL InsertMenuItem(HMENU m, UINT i, BOOL b, LPCMENUITEMINFOW info)
{
  return InsertMenuItemW(m, i, b, info);
}
inline BOOL GetMenuItemInfo(HMENU m, UINT i, BOOL b, LPMENUITEMINFOW info)
{
  return GetMenuItemInfoW(m, i, b, info);
}
inline BOOL SetMenuItemInfo(HMENU m, UINT i, BOOL b, LPCMENUITEMINFOW info)
{
  return SetMenuItemInfoW(m, i, b, info);
}
inline int GetMenuString(HMENU m, UINT i, LPWSTR t, int n, UINT f)
{
  return GetMenuStringW(m, i, t, n, f);
}

namespace platform::gui {

// Opens the menu bar of `hwnd` as Alt with `mnemonic` does (0: select the first item, as
// F10 does). False when the window has no menu or no item has that mnemonic.
bool OpenMenuBarByKey(HWND hwnd, wchar_t mnemonic);
// The menu whose owner-drawn item a WM_MEASUREITEM now being sent is about (null otherwise).
HMENU MenuBeingMeasured();
// Whether a menu is being tracked on the calling thread.
bool IsMenuActive();
// The rectangle (screen coordinates) of item `pos` of the menu bar of `hwnd`; empty if none.
RECT MenuBarItemRect(HWND hwnd, int pos);

} // namespace platform::gui

// The window API: windows and classes, messages and queues, timers, focus, capture and
// input, carets, cursors, the clipboard and system metrics.
//
// One process-wide window manager holds every window. Each thread that creates windows
// (or asks for messages) has a message queue. Window procedures are always called on the
// thread that created the window: a SendMessage from another thread waits while that
// thread processes it. WM_PAINT and WM_TIMER are made when a queue has nothing else.
#pragma once

#include "platform/base/Heap.h"
#include "platform/base/Sync.h"
#include "platform/base/WinError.h"
#include "platform/base/WinTypes.h"
#include "platform/gui/GdiTypes.h"

#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif

// Window-manager error codes not in the base list.
#ifndef ERROR_TLW_WITH_WSCHILD
#define ERROR_TLW_WITH_WSCHILD 1406
#endif
#ifndef ERROR_WINDOW_OF_OTHER_THREAD
// The guard lets a definition from the base headers included above stand, instead of clashing with
// a second one here.
#define ERROR_WINDOW_OF_OTHER_THREAD 1408
#endif
#ifndef ERROR_CLASS_HAS_WINDOWS
#define ERROR_CLASS_HAS_WINDOWS 1412
#endif
#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421
#endif
#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418
#endif
#ifndef ERROR_INVALID_THREAD_ID
#define ERROR_INVALID_THREAD_ID 1444
#endif

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
using SENDASYNCPROC = void (*)(HWND, UINT, ULONG_PTR, LRESULT);

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------
#define WM_NULL 0x0000
// These numbers are used as case labels in window procedures, so two messages handled in one
// switch must differ. The FIRST and LAST names are the exception: they repeat a real message's
// value to mark the end of a range.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_COMPAREITEM 0x0039
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
// The ICON_ values are not messages but the wParam of WM_SETICON and WM_GETICON, telling which of
// a window's icons is meant.
#define ICON_SMALL 0
#define ICON_BIG 1
#define ICON_SMALL2 2
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
// Each of these non-client mouse messages lies 0x160 below its client twin: 0x00A1 plus 0x160 is
// 0x0201, WM_LBUTTONDOWN. The non-client ones carry a hit-test code in wParam and screen
// coordinates in lParam, so a handler can't simply be shared.
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
// Lower bound for a keyboard filter in GetMessageW or PeekMessageW, equal to WM_KEYDOWN. With
// WM_KEYLAST it spans 0x0100 to 0x0109, so character messages are inside the range as well as key
// presses.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_UNICHAR 0x0109
#define WM_KEYLAST 0x0109
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
// The colour messages run without a gap from 0x0132 to 0x0138, so one range test catches them all.
// The answer is a brush for the background, returned as the message result.
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
// Equal to WM_MOUSEMOVE. The range up to WM_MOUSELAST also takes in 0x020B to 0x020D, which have
// no name in this list, so a handler for the whole range must expect values it doesn't know.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSEHWHEEL 0x020E
#define WM_MOUSELAST 0x020E
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_DROPFILES 0x0233
#define WM_MDIREFRESHMENU 0x0234
// Hover and leave messages come only after a TrackMouseEvent request, and each request is used up
// by the message it brings; a window that wants the next one has to ask again.
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_APPCOMMAND 0x0319
// From here up to 0x7FFF a number belongs to the window class that handles it. The same value
// means different things to different controls, so such a message must be sent only to a window of
// the class it was written for.
#define WM_USER 0x0400
// From here up to 0xBFFF numbers are the application's own and don't collide with the messages of
// controls, which start at WM_USER.
#define WM_APP 0x8000

// WM_ACTIVATE
#define WA_INACTIVE 0
// The activation state is only the low word of WM_ACTIVATE's wParam; the high word tells whether
// the window is minimized. Comparing the whole wParam with WA_ACTIVE would miss 0x00010001.
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4
// WM_MOUSEACTIVATE results
#define MA_ACTIVATE 1
// The values cross two choices: 1 and 2 activate the window, 3 and 4 don't; 2 and 4 also swallow
// the click, so the window never sees the button message.
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4
// WM_SHOWWINDOW lParam
#define SW_PARENTCLOSING 1
// These share the SW_ prefix and small values with the ShowWindow commands and the ScrollWindowEx
// flags further down. The value 1 is SW_PARENTCLOSING, SW_SHOWNORMAL or SW_SCROLLCHILDREN,
// depending on where it is used.
#define SW_OTHERZOOM 2
#define SW_PARENTOPENING 3
#define SW_OTHERUNZOOM 4

// WM_NCHITTEST results
#define HTERROR (-2)
// Negative, so a hit-test result has to stay signed: cut to a WORD, -1 becomes 0xFFFF and no
// longer compares equal to this.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
// Two names for one value, so they can't both be case labels in the same switch.
#define HTSIZE 4
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
// The resizing borders and corners fill 10 to 17 in one run, from HTLEFT to HTBOTTOMRIGHT, so a
// range test can tell whether a point is on a sizing edge.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20
#define HTHELP 21

// WM_SYSCOMMAND
#define SC_SIZE 0xF000
// All command values leave the low four bits zero, because WM_SYSCOMMAND uses those bits of wParam
// internally. Mask before comparing: 0xF012 & 0xFFF0 is 0xF010, SC_MOVE.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

// Mouse key flags in wParam
#define MK_LBUTTON 0x0001
// Each of these is a single bit and several may be set at once: a left-button drag with Shift held
// gives 0x0005. Test with &, not with ==.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
// One notch of an ordinary wheel. Finer wheels report parts of it, so a handler should add up
// amounts until a full 120 is reached instead of dividing each one, which would round small moves
// to zero.
#define WHEEL_DELTA 120
// The amount is the signed high word, hence the cast: 0xFF88 has to read as -120, a turn towards
// the user, and not as 65416.
#define GET_WHEEL_DELTA_WPARAM(w) (static_cast<short>(HIWORD(w)))
#define GET_KEYSTATE_WPARAM(w) (LOWORD(w))

// WM_GETDLGCODE results
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// The same bit as DLGC_WANTALLKEYS. A control that sets it gets the keys that the dialog would
// otherwise use for navigation.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// ---------------------------------------------------------------------------------------------
// Styles
// ---------------------------------------------------------------------------------------------
#define WS_OVERLAPPED 0x00000000u
// The u suffix keeps the style words unsigned. WS_OVERLAPPED is 0, so it can't be tested with &: a
// window is overlapped when neither WS_POPUP nor WS_CHILD is set.
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
// Two bits together, WS_BORDER and WS_DLGFRAME. A plain & test is also true for a window with just
// a border; for a caption, (style & WS_CAPTION) == WS_CAPTION is needed.
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
// Shares 0x00020000 with WS_GROUP, as WS_MAXIMIZEBOX shares 0x00010000 with WS_TABSTOP. The bits
// mean grouping and tab stops on a control in a dialog, and caption buttons on a window that has a
// caption.
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// Adds up to 0x00CF0000. It contains WS_GROUP and WS_TABSTOP by value, through the two box styles.
#define WS_OVERLAPPEDWINDOW                                                                                  \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW
// Adds up to 0x80880000, which has only the WS_BORDER half of WS_CAPTION; the caller must add
// WS_CAPTION to get a title bar.
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

// Extended styles are a separate word, given as exStyle to CreateWindowExW and read with
// GWL_EXSTYLE. Their bits overlap the ordinary ones in value, so mixing up the two words compiles
// and sets the wrong styles.
#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_NOPARENTNOTIFY 0x00000004u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_ACCEPTFILES 0x00000010u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_MDICHILD 0x00000040u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTEXTHELP 0x00000400u
#define WS_EX_RIGHT 0x00001000u
// Zero, the default that WS_EX_RIGHT departs from, so it can be written for clarity but never
// tested with &.
#define WS_EX_LEFT 0x00000000u
#define WS_EX_RTLREADING 0x00002000u
#define WS_EX_LEFTSCROLLBAR 0x00004000u
#define WS_EX_CONTROLPARENT 0x00010000u
#define WS_EX_STATICEDGE 0x00020000u
#define WS_EX_APPWINDOW 0x00040000u
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
// Gives 0x00000188: raised edge, tool window, and topmost.
#define WS_EX_PALETTEWINDOW (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)
#define WS_EX_LAYERED 0x00080000u
#define WS_EX_NOINHERITLAYOUT 0x00100000u
#define WS_EX_LAYOUTRTL 0x00400000u
#define WS_EX_COMPOSITED 0x02000000u
#define WS_EX_NOACTIVATE 0x08000000u

// Class styles
#define CS_VREDRAW 0x0001u
// Horizontal and vertical redraw are separate bits. A class that lays out its picture from the
// client size, like the up-down control, needs both, or a resize repaints just the newly uncovered
// part.
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u
#define CS_OWNDC 0x0020u
#define CS_CLASSDC 0x0040u
#define CS_PARENTDC 0x0080u
#define CS_NOCLOSE 0x0200u
#define CS_SAVEBITS 0x0800u
#define CS_BYTEALIGNCLIENT 0x1000u
#define CS_BYTEALIGNWINDOW 0x2000u
#define CS_GLOBALCLASS 0x4000u
#define CS_DROPSHADOW 0x00020000u

// The smallest int, -2147483648, which no real coordinate uses. The cast is needed because
// 0x80000000 is unsigned and the position and size parameters are int.
#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

// ---------------------------------------------------------------------------------------------
// Structures
// ---------------------------------------------------------------------------------------------
struct MSG {
  // Null for a message posted to a thread rather than a window. DispatchMessageW has no procedure
  // to call for it, so the message loop must handle it itself before dispatching.
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  // The cursor position in screen coordinates when the message was made, not when it is read;
  // GetCursorPos gives the present one.
  POINT pt;
};
using LPMSG = MSG*;
using PMSG = MSG*;

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  // Bytes kept for each window, reached with offsets from 0 up through GetWindowLongPtrW.
  // cbClsExtra is one block shared by the whole class.
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // Either a brush handle or a system colour number plus one; the one is added so that colour 0
  // isn't taken for null, which means that the window erases its own background.
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};
using WNDCLASS = WNDCLASSW;
using LPWNDCLASSW = WNDCLASSW*;
using LPWNDCLASS = WNDCLASSW*;

// The fields of WNDCLASSW with cbSize in front and hIconSm behind. Because cbSize shifts the
// fields, one structure can't be cast to the other, and cbSize has to be filled in before the
// call.
struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};
using WNDCLASSEX = WNDCLASSEXW;
using LPWNDCLASSEXW = WNDCLASSEXW*;
using LPWNDCLASSEX = WNDCLASSEXW*;

// The members are the parameters of CreateWindowExW in exactly reverse order, so cy comes before
// cx and y before x. Fill it by name; a positional list in the usual order would swap them.
struct CREATESTRUCTW {
  // The last argument of CreateWindowExW, unchanged. It is the usual way to hand an object pointer
  // to a window procedure, which finds it through lParam in WM_NCCREATE and WM_CREATE.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  // Signed here although the WS_ constants are unsigned: a WS_POPUP style reads as a negative
  // number, so use bit tests and no ordering.
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};
using CREATESTRUCT = CREATESTRUCTW;
using LPCREATESTRUCTW = CREATESTRUCTW*;
using LPCREATESTRUCT = CREATESTRUCTW*;

// Filled by BeginPaint and given back unchanged to the matching EndPaint. rcPaint bounds the area
// to repaint in client coordinates; drawing outside the update region is clipped away.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Arrives in WM_GETMINMAXINFO with defaults already in it, so a handler overwrites only the limits
// it cares about and leaves the rest.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};
using LPMINMAXINFO = MINMAXINFO*;

// The members follow the parameter order of SetWindowPos. The flags decide which count: with
// SWP_NOSIZE, cx and cy must not be trusted as a size. A WM_WINDOWPOSCHANGING handler may change
// the values before they take effect.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};
using LPWINDOWPOS = WINDOWPOS*;
using PWINDOWPOS = WINDOWPOS*;

// For WM_NCCALCSIZE with a true wParam. The first rectangle comes in as the proposed window and
// must go out as the client area; returning without change makes the whole window client area.
struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  PWINDOWPOS lppos;
};

// Sent before and after a style change. Only in WM_STYLECHANGING does a new value written to
// styleNew take effect, since the change has not been made yet.
struct STYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
};
using LPSTYLESTRUCT = STYLESTRUCT*;

// Stands first in the larger notification structures, as the hdr of the NMUPDOWN used in
// UpDown::Step. A parent reads lParam of WM_NOTIFY as this, looks at code, and only then casts to
// the larger type.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;

// Set length before use. rcNormalPosition keeps the restored size and place even while the window
// is minimized or maximized, which makes it the rectangle to save between runs.
struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

// Names the window to watch and what to wait for. dwHoverTime matters only with TME_HOVER;
// HOVER_DEFAULT leaves the time to the system setting.
struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;
#define TME_HOVER 0x00000001u
#define TME_LEAVE 0x00000002u
#define TME_NONCLIENT 0x00000010u
#define TME_QUERY 0x40000000u
// Combined with the kind of request it ends, as in TME_CANCEL | TME_LEAVE.
#define TME_CANCEL 0x80000000u
#define HOVER_DEFAULT 0xFFFFFFFFu

// ---------------------------------------------------------------------------------------------
// Windows and classes
// ---------------------------------------------------------------------------------------------
#define HWND_DESKTOP (static_cast<HWND>(nullptr))
// The same as a null handle, so a null insertAfter in SetWindowPos means the top and not no
// change; to keep the order, pass SWP_NOZORDER.
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<LONG_PTR>(1)))
// Going through LONG_PTR widens the sign to pointer size, so -1 sets all bits on 64-bit targets as
// well. These are markers for SetWindowPos, not windows to send messages to.
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2)))
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3)))
// Written as 0xFFFF and not as -1, so it stays positive and differs from HWND_TOPMOST on any
// pointer width.
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0xFFFF)))

// Negative indexes reach the fixed fields of a window; indexes from 0 up are byte offsets into the
// extra bytes that its class asked for in cbWndExtra.
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
// The GWLP_ names have the values of their GWL_ twins. What differs is the function to use:
// handles and pointers need the LongPtr calls, because LONG has 32 bits.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)
// Dialog windows keep these in their extra bytes (DLGWINDOWEXTRA of them).
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (static_cast<int>(sizeof(LRESULT)))
#define DWLP_USER (static_cast<int>(2 * sizeof(LRESULT)))
#define DWL_MSGRESULT DWLP_MSGRESULT
// With an 8-byte LRESULT the three slots above start at 0, 8 and 16 and end at 24, inside these 30
// bytes. A class for dialogs must reserve at least this much in cbWndExtra, and its own data
// starts after it.
#define DLGWINDOWEXTRA 30
// Indexes for the class calls, not the window calls; a value set through them is shared by all
// windows of the class.
#define GCL_STYLE (-26)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_WNDPROC (-24)
#define GCW_ATOM (-32)

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
// Previous means nearer the top of the order among siblings. UpDown relies on this for
// UDS_AUTOBUDDY, taking the window just before it as its buddy.
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6
// GetAncestor
#define GA_PARENT 1
// Follows the parent chain up to the top-level window, while GA_ROOTOWNER goes on through owners,
// so a dialog owned by a main window gives the dialog for one and the main window for the other.
#define GA_ROOT 2
#define GA_ROOTOWNER 3
// ChildWindowFromPointEx
#define CWP_ALL 0x0000u
// The skip flags are bits and can be combined; CWP_ALL is their absence.
#define CWP_SKIPINVISIBLE 0x0001u
#define CWP_SKIPDISABLED 0x0002u
#define CWP_SKIPTRANSPARENT 0x0004u

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
// The show commands are numbers in a row and not flags. They can't be joined with |: SW_SHOWNORMAL
// | SW_SHOWMINIMIZED is 3, which is SW_SHOWMAXIMIZED.
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// SetWindowPos
#define SWP_NOSIZE 0x0001u
// Most of these flags switch something off, so flags of 0 moves, sizes, reorders and activates at
// once. Pass the NO flags for whatever has to stay as it is.
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
// Needed after a change of frame styles through SetWindowLongPtrW: it makes the window work out
// its client area again even though its size is the same.
#define SWP_FRAMECHANGED 0x0020u
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOCOPYBITS 0x0100u
#define SWP_NOOWNERZORDER 0x0200u
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400u
#define SWP_DEFERERASE 0x2000u
#define SWP_ASYNCWINDOWPOS 0x4000u

// Scroll bar sides (the same definitions as the scroll-bar header's)
#define SB_HORZ 0
// There is no guard here, so the repeated definition in the scroll-bar header is legal only while
// both spell the value the same way.
#define SB_VERT 1

// RedrawWindow
#define RDW_INVALIDATE 0x0001u
// Several bits come as a request and its opposite, such as INVALIDATE and VALIDATE or FRAME and
// NOFRAME. INVALIDATE alone only marks the area; UPDATENOW makes the painting happen before the
// call returns.
#define RDW_INTERNALPAINT 0x0002u
#define RDW_ERASE 0x0004u
#define RDW_VALIDATE 0x0008u
#define RDW_NOINTERNALPAINT 0x0010u
#define RDW_NOERASE 0x0020u
#define RDW_NOCHILDREN 0x0040u
#define RDW_ALLCHILDREN 0x0080u
#define RDW_UPDATENOW 0x0100u
#define RDW_ERASENOW 0x0200u
#define RDW_FRAME 0x0400u
#define RDW_NOFRAME 0x0800u

// GetDCEx
#define DCX_WINDOW 0x00000001u
#define DCX_CACHE 0x00000002u
#define DCX_NORESETATTRS 0x00000004u
#define DCX_CLIPCHILDREN 0x00000008u
#define DCX_CLIPSIBLINGS 0x00000010u
#define DCX_PARENTCLIP 0x00000020u
#define DCX_EXCLUDERGN 0x00000040u
#define DCX_INTERSECTRGN 0x00000080u
#define DCX_LOCKWINDOWUPDATE 0x00000400u
#define DCX_VALIDATE 0x00200000u

// ScrollWindowEx
#define SW_SCROLLCHILDREN 0x0001u
#define SW_INVALIDATE 0x0002u
#define SW_ERASE 0x0004u

// Layered windows
#define LWA_COLORKEY 0x00000001u
// Tells which arguments of SetLayeredWindowAttributes count: the alpha value is used with this bit
// and the colour key with LWA_COLORKEY; both may be set.
#define LWA_ALPHA 0x00000002u

// PrintWindow / WM_PRINT
#define PW_CLIENTONLY 0x00000001u
#define PRF_CHECKVISIBLE 0x00000001u
#define PRF_NONCLIENT 0x00000002u
#define PRF_CLIENT 0x00000004u
#define PRF_ERASEBKGND 0x00000008u
#define PRF_CHILDREN 0x00000010u
#define PRF_OWNED 0x00000020u

ATOM RegisterClassW(const WNDCLASSW* wc);
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
// The names without W are inline functions and not macros, so they don't rename a class member
// that happens to be called CreateWindow or GetMessage. They forward unchanged, so text is always
// wide and both names behave alike.
inline ATOM RegisterClass(const WNDCLASSW* wc)
{
  return RegisterClassW(wc);
}
inline ATOM RegisterClassEx(const WNDCLASSEXW* wc)
{
  return RegisterClassExW(wc);
}
// FALSE with ERROR_CLASS_HAS_WINDOWS while a window of the class exists.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
inline BOOL UnregisterClass(LPCWSTR className, HINSTANCE instance)
{
  return UnregisterClassW(className, instance);
}
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc);
inline BOOL GetClassInfo(HINSTANCE i, LPCWSTR n, WNDCLASSW* wc)
{
  return GetClassInfoW(i, n, wc);
}
inline BOOL GetClassInfoEx(HINSTANCE i, LPCWSTR n, WNDCLASSEXW* wc)
{
  return GetClassInfoExW(i, n, wc);
}
// The count is in characters and includes the terminating null; a longer name is cut to fit.
int GetClassNameW(HWND hwnd, LPWSTR buffer, int count);
inline int GetClassName(HWND hwnd, LPWSTR buffer, int count)
{
  return GetClassNameW(hwnd, buffer, count);
}
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value);
inline ULONG_PTR GetClassLongPtr(HWND h, int i)
{
  return GetClassLongPtrW(h, i);
}
inline ULONG_PTR SetClassLongPtr(HWND h, int i, LONG_PTR v)
{
  return SetClassLongPtrW(h, i, v);
}
// Cuts the value to 32 bits, which suits GCL_STYLE. On 64-bit targets a procedure, brush or cursor
// needs GetClassLongPtr.
inline DWORD GetClassLong(HWND h, int i)
{
  return static_cast<DWORD>(GetClassLongPtrW(h, i));
}
inline DWORD SetClassLong(HWND h, int i, LONG v)
{
  return static_cast<DWORD>(SetClassLongPtrW(h, i, v));
}

// For a child window the menu parameter isn't a menu but the control's number, cast to HMENU,
// which GetDlgCtrlID gives back later. Messages arrive during the call, so the window procedure
// runs before the caller has the handle.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindowEx(DWORD ex, LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h,
                           HWND parent, HMENU menu, HINSTANCE inst, LPVOID param)
{
  return CreateWindowExW(ex, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
// Passes an extended style of 0; use CreateWindowExW to set one.
inline HWND CreateWindowW(LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h, HWND parent,
                          HMENU menu, HINSTANCE inst, LPVOID param)
{
  return CreateWindowExW(0, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
inline HWND CreateWindow(LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h, HWND parent,
                         HMENU menu, HINSTANCE inst, LPVOID param)
{
  return CreateWindowExW(0, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
// Has to be called on the thread that created the window. Children go with it, so their handles
// are dead when it returns.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Looks at the parents as well: a window with WS_VISIBLE inside a hidden parent counts as not
// visible.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
// The result is the earlier state, non-zero when the window was disabled before, and not a sign of
// success. ShowWindow likewise tells whether the window was visible before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// For a child the position is in the parent's client coordinates, which is why UpDown::SetBuddy
// maps its screen rectangle first.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);

HWND GetDesktopWindow();
// For an owned popup this gives the owner; GetAncestor with GA_PARENT gives the true parent.
HWND GetParent(HWND hwnd);
// Does not touch WS_CHILD or WS_POPUP, so the caller has to fix the style when a window turns from
// top-level into child or back.
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetTopWindow(HWND hwnd);
HWND GetLastActivePopup(HWND hwnd);
inline HWND GetNextWindow(HWND hwnd, UINT cmd)
{
  return GetWindow(hwnd, cmd);
}
// The walk includes children of children and stops as soon as the callback returns FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
// Pass the last window found as childAfter to get the next match; null starts at the first child.
HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);
inline HWND FindWindow(LPCWSTR c, LPCWSTR n)
{
  return FindWindowW(c, n);
}
inline HWND FindWindowEx(HWND p, HWND a, LPCWSTR c, LPCWSTR n)
{
  return FindWindowExW(p, a, c, n);
}
HWND WindowFromPoint(POINT pt);
// Takes the point in the parent's client coordinates, unlike WindowFromPoint, which takes screen
// coordinates.
HWND ChildWindowFromPoint(HWND parent, POINT pt);
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags);
HWND RealChildWindowFromPoint(HWND parent, POINT pt);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
// Returns the earlier value, so a stored 0 looks like a failure; clear the last error before the
// call to tell them apart. With GWLP_WNDPROC this is how BuddyProc is put in front of the buddy.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
inline LONG GetWindowLong(HWND h, int i)
{
  return GetWindowLongW(h, i);
}
// The value is a 32-bit LONG, so a 64-bit pointer would lose its upper half here; use
// SetWindowLongPtr for pointers and handles.
inline LONG SetWindowLong(HWND h, int i, LONG v)
{
  return SetWindowLongW(h, i, v);
}
inline LONG_PTR GetWindowLongPtr(HWND h, int i)
{
  return GetWindowLongPtrW(h, i);
}
inline LONG_PTR SetWindowLongPtr(HWND h, int i, LONG_PTR v)
{
  return SetWindowLongPtrW(h, i, v);
}
WORD GetWindowWord(HWND hwnd, int index);
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data);
HANDLE GetPropW(HWND hwnd, LPCWSTR name);
// Hands back the stored handle without freeing what it refers to. Whoever set a property should
// remove it by WM_NCDESTROY, as BuddyProc does.
HANDLE RemovePropW(HWND hwnd, LPCWSTR name);
inline BOOL SetProp(HWND h, LPCWSTR n, HANDLE d)
{
  return SetPropW(h, n, d);
}
inline HANDLE GetProp(HWND h, LPCWSTR n)
{
  return GetPropW(h, n);
}
inline HANDLE RemoveProp(HWND h, LPCWSTR n)
{
  return RemovePropW(h, n);
}

// Text goes through WM_SETTEXT / WM_GETTEXT for windows of this thread.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
// The count includes the null: the 64 characters in UpDown::ReadBuddy hold at most 63 of text.
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int count);
int GetWindowTextLengthW(HWND hwnd);
inline BOOL SetWindowText(HWND h, LPCWSTR t)
{
  return SetWindowTextW(h, t);
}
inline int GetWindowText(HWND h, LPWSTR b, int c)
{
  return GetWindowTextW(h, b, c);
}
inline int GetWindowTextLength(HWND h)
{
  return GetWindowTextLengthW(h);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect);
// Left and top are 0, so right and bottom are the width and height; UpDown halves them directly to
// find its two arrows.
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
// A null window stands for the screen. The count is in points, so a RECT is passed as two.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Goes from a wanted client area to the window size around it. Scroll bars aren't included, and
// the menu is taken as a single row.
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);

// Window regions: the window owns the region after a successful call.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// Copies the window region (window coordinates) into `region`; ERROR (0) without one.
int GetWindowRgn(HWND hwnd, HRGN region);
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
BOOL FlashWindow(HWND hwnd, BOOL invert);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);

// ---------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
// Each BeginPaint needs this call with the same structure.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// A null rectangle means the whole client area. Areas add up until the next painting, so many
// calls still lead to one WM_PAINT.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL ValidateRgn(HWND hwnd, HRGN region);
// Ask before BeginPaint, which clears the update area and leaves nothing to report.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);
// Calls the window procedure with WM_PAINT straight away, past the queue, but only when something
// is marked for painting.
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
BOOL LockWindowUpdate(HWND hwnd);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
// Goes with GetDC, GetWindowDC and GetDCEx; a DC from BeginPaint is given back by EndPaint
// instead.
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   LPRECT updateRect, UINT flags);
BOOL PrintWindow(HWND hwnd, HDC dc, UINT flags);

// ---------------------------------------------------------------------------------------------
// Messages and queues
// ---------------------------------------------------------------------------------------------
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u
#define QS_KEY 0x0001u
#define QS_MOUSEMOVE 0x0002u
#define QS_MOUSEBUTTON 0x0004u
#define QS_POSTMESSAGE 0x0008u
#define QS_TIMER 0x0010u
#define QS_PAINT 0x0020u
#define QS_SENDMESSAGE 0x0040u
#define QS_HOTKEY 0x0080u
#define QS_ALLPOSTMESSAGE 0x0100u
#define QS_RAWINPUT 0x0400u
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY | QS_RAWINPUT)
// Works out to 0x04BF. QS_ALLINPUT adds QS_SENDMESSAGE, 0x0040, giving 0x04FF, so only that mask
// also wakes a wait for messages sent by other threads.
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)
// The queue bits are moved to the high word so that they can be joined with PM_REMOVE in the low
// word: QS_INPUT is 0x0407 and becomes 0x04070000.
#define PM_QS_INPUT (QS_INPUT << 16)
#define PM_QS_POSTMESSAGE ((QS_POSTMESSAGE | QS_HOTKEY | QS_TIMER) << 16)
#define PM_QS_PAINT (QS_PAINT << 16)
#define PM_QS_SENDMESSAGE (QS_SENDMESSAGE << 16)
#define MWMO_WAITALL 0x0001u
#define MWMO_ALERTABLE 0x0002u
// Without it, input that was already looked at but left in the queue doesn't end a wait, and the
// thread can sleep with messages pending.
#define MWMO_INPUTAVAILABLE 0x0004u
#define SMTO_NORMAL 0x0000u
#define SMTO_BLOCK 0x0001u
#define SMTO_ABORTIFHUNG 0x0002u
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008u
#define ISMEX_NOSEND 0x00000000u
#define ISMEX_SEND 0x00000001u
#define ISMEX_NOTIFY 0x00000002u
#define ISMEX_CALLBACK 0x00000004u
#define ISMEX_REPLIED 0x00000008u

// -1 on error (invalid window), 0 on WM_QUIT, otherwise non-zero.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Doesn't wait. WM_QUIT is returned as an ordinary message with a true result, so a loop built on
// this has to check for it. Two zero filters mean all messages.
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
// A plain truth test takes the error result of -1 for a message; compare with 0 by > to leave the
// loop on errors too.
inline BOOL GetMessage(LPMSG m, HWND h, UINT a, UINT b)
{
  return GetMessageW(m, h, a, b);
}
inline BOOL PeekMessage(LPMSG m, HWND h, UINT a, UINT b, UINT r)
{
  return PeekMessageW(m, h, a, b, r);
}
// Turns a key press into a character message that is queued for later; the given message isn't
// changed. Call it before DispatchMessageW, or edit fields get keys but no text.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
inline LRESULT DispatchMessage(const MSG* msg)
{
  return DispatchMessageW(msg);
}
// Returns before the message is handled, so a pointer in its parameters must outlive the caller's
// locals.
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessage(HWND h, UINT m, WPARAM w, LPARAM l)
{
  return PostMessageW(h, m, w, l);
}
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
inline BOOL PostThreadMessage(DWORD t, UINT m, WPARAM w, LPARAM l)
{
  return PostThreadMessageW(t, m, w, l);
}
void PostQuitMessage(int exitCode);
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND h, UINT m, WPARAM w, LPARAM l)
{
  return SendMessageW(h, m, w, l);
}
// 0 with ERROR_TIMEOUT when the receiver did not answer in time (it still gets the message).
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            DWORD_PTR* result);
inline LRESULT SendMessageTimeout(HWND h, UINT m, WPARAM w, LPARAM l, UINT f, UINT t, DWORD_PTR* r)
{
  return SendMessageTimeoutW(h, m, w, l, f, t, r);
}
BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline BOOL SendNotifyMessage(HWND h, UINT m, WPARAM w, LPARAM l)
{
  return SendNotifyMessageW(h, m, w, l);
}
// Lets a waiting sender on another thread go on with this result while the handler is still
// running; the handler's own return value no longer matters then.
BOOL ReplyMessage(LRESULT result);
BOOL InSendMessage();
DWORD InSendMessageEx(LPVOID reserved);
// The same name gives the same number, known only at run time, so it must be compared with if and
// can't be a case label.
UINT RegisterWindowMessageW(LPCWSTR name);
inline UINT RegisterWindowMessage(LPCWSTR name)
{
  return RegisterWindowMessageW(name);
}
DWORD GetMessagePos();
LONG GetMessageTime();
LPARAM GetMessageExtraInfo();
BOOL WaitMessage();
DWORD GetQueueStatus(UINT flags);
BOOL GetInputState();
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags);
// The way to call a procedure saved when subclassing, as BuddyProc does for what it doesn't
// handle.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT CallWindowProc(WNDPROC p, HWND h, UINT m, WPARAM w, LPARAM l)
{
  return CallWindowProcW(p, h, m, w, l);
}
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  return DefWindowProcW(h, m, w, l);
}

// ---------------------------------------------------------------------------------------------
// Hooks of the calling thread: the computer-based-training hook (window creation,
// destruction, activation and focus can be watched and refused) and the foreground-idle hook
// (called as the thread is about to wait for messages)
// ---------------------------------------------------------------------------------------------
#define WH_CBT 5
#define WH_FOREGROUNDIDLE 11
#define HC_ACTION 0
#define HCBT_MOVESIZE 0
#define HCBT_MINMAX 1
#define HCBT_QS 2
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4
#define HCBT_ACTIVATE 5
#define HCBT_SETFOCUS 9

using HHOOK = struct HHOOK__*;
using HOOKPROC = LRESULT (*)(int, WPARAM, LPARAM);

// The creation data can still be changed here by the hook, since the window isn't finished yet.
struct CBT_CREATEWNDW {
  CREATESTRUCTW* lpcs;
  HWND hwndInsertAfter;
};
using CBT_CREATEWND = CBT_CREATEWNDW;
using LPCBT_CREATEWND = CBT_CREATEWNDW*;

struct CBTACTIVATESTRUCT {
  BOOL fMouse;
  HWND hWndActive;
};

// Only WH_CBT and WH_FOREGROUNDIDLE hooks of the calling thread (threadId 0 or the caller's) are
// supported; other kinds fail with ERROR_INVALID_PARAMETER. A non-zero answer of a WH_CBT hook
// refuses the action. A WH_FOREGROUNDIDLE hook is called (HC_ACTION) each time the thread's
// GetMessage or WaitMessage finds nothing and is about to wait.
HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
inline HHOOK SetWindowsHookEx(int id, HOOKPROC p, HINSTANCE m, DWORD t)
{
  return SetWindowsHookExW(id, p, m, t);
}
BOOL UnhookWindowsHookEx(HHOOK hook);
// A hook should return this call's answer, or a refusal by a hook further down the chain is lost.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------------------------
#define USER_TIMER_MINIMUM 0x0000000Au
#define USER_TIMER_MAXIMUM 0x7FFFFFFFu
// With a window: the id given (an existing timer of that window and id is replaced);
// without one: a new id. Intervals are clamped to USER_TIMER_MINIMUM..MAXIMUM.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
// Needs the same window and id pair as SetTimer; a timer without a window is ended with null and
// the id that SetTimer returned.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---------------------------------------------------------------------------------------------
// Focus, activation, capture
// ---------------------------------------------------------------------------------------------
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
// Brings a WM_CAPTURECHANGED to the window that loses the capture, so its state must be ready
// beforehand; UpDown clears m_pressed first.
BOOL ReleaseCapture();
HWND GetCapture();

// ---------------------------------------------------------------------------------------------
// Keyboard and mouse input
// ---------------------------------------------------------------------------------------------
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
// The Alt key.
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// Numbered in a row, so digit n is VK_NUMPAD0 + n. Function keys work the same way: F5 is 0x70 + 4
// = 0x74.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
// The character on the VK_OEM_1 to VK_OEM_7 keys depends on the keyboard layout; take text from
// WM_CHAR and not from these codes.
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

#define KEYEVENTF_EXTENDEDKEY 0x0001u
// There is no flag for pressing: an event without this bit is a press, so a full keystroke takes
// two events.
#define KEYEVENTF_KEYUP 0x0002u
#define KEYEVENTF_UNICODE 0x0004u
#define KEYEVENTF_SCANCODE 0x0008u
#define MOUSEEVENTF_MOVE 0x0001u
#define MOUSEEVENTF_LEFTDOWN 0x0002u
#define MOUSEEVENTF_LEFTUP 0x0004u
#define MOUSEEVENTF_RIGHTDOWN 0x0008u
#define MOUSEEVENTF_RIGHTUP 0x0010u
#define MOUSEEVENTF_MIDDLEDOWN 0x0020u
#define MOUSEEVENTF_MIDDLEUP 0x0040u
#define MOUSEEVENTF_WHEEL 0x0800u
#define MOUSEEVENTF_HWHEEL 0x1000u
#define MOUSEEVENTF_ABSOLUTE 0x8000u
#define INPUT_MOUSE 0
#define INPUT_KEYBOARD 1
#define INPUT_HARDWARE 2

struct MOUSEINPUT {
  LONG dx;
  LONG dy;
  DWORD mouseData;
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};
struct KEYBDINPUT {
  WORD wVk;
  WORD wScan;
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};
struct HARDWAREINPUT {
  DWORD uMsg;
  WORD wParamL;
  WORD wParamH;
};
// The type says which union member is valid: 0 for mi, 1 for ki, 2 for hi. SendInput takes the
// size of this whole structure, not of the member used.
struct INPUT {
  DWORD type;
  union {
    MOUSEINPUT mi;
    KEYBDINPUT ki;
    HARDWAREINPUT hi;
  };
};
using LPINPUT = INPUT*;

// The top bit means held down, so a negative result is the test; the lowest bit is the toggle
// state of keys such as Caps Lock. It matches the messages read so far, while GetAsyncKeyState
// looks at the present moment.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
BOOL GetKeyboardState(PBYTE state);
BOOL SetKeyboardState(PBYTE state);
void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extraInfo);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extraInfo);
UINT SendInput(UINT count, LPINPUT inputs, int size);
UINT MapVirtualKeyW(UINT code, UINT mapType);
inline UINT MapVirtualKey(UINT c, UINT t)
{
  return MapVirtualKeyW(c, t);
}
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);
BOOL SwapMouseButton(BOOL swap);
BOOL DragDetect(HWND hwnd, POINT pt);

// ---------------------------------------------------------------------------------------------
// Carets
// ---------------------------------------------------------------------------------------------
// A bitmap of (HBITMAP)1 makes a grey caret; null a solid one. One caret per thread.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
// Hiding adds up: after two calls the caret needs two ShowCaret calls to appear again.
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT point);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);

// ---------------------------------------------------------------------------------------------
// Cursors
// ---------------------------------------------------------------------------------------------
#define IDC_ARROW MAKEINTRESOURCE(32512)
// The number is carried in the name pointer itself, so these must not be read as text.
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)

// The system cursors (instance null) are shared handles; a named cursor of a module is found
// through the hook that the resource layer installs (SetCursorResourceLoader).
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
inline HCURSOR LoadCursor(HINSTANCE i, LPCWSTR n)
{
  return LoadCursorW(i, n);
}
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
// Moves a counter and returns it; the cursor shows while the count is 0 or more, so hides and
// shows have to balance.
int ShowCursor(BOOL show);
BOOL ClipCursor(const RECT* rect);
BOOL DestroyCursor(HCURSOR cursor);

// ---------------------------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------------------------
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_DIBV5 17
// The store is the process's own; with a desktop display, text also goes to and comes from
// the desktop's clipboard. SetClipboardData takes ownership of the block.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
// The handle still belongs to the clipboard: copy the contents before CloseClipboard and don't
// free it.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
UINT RegisterClipboardFormatW(LPCWSTR name);
inline UINT RegisterClipboardFormat(LPCWSTR n)
{
  return RegisterClipboardFormatW(n);
}
HWND GetClipboardOwner();
int CountClipboardFormats();
// Start with 0 and pass each result back in; 0 ends the list.
UINT EnumClipboardFormats(UINT format);

// ---------------------------------------------------------------------------------------------
// System metrics, sounds
// ---------------------------------------------------------------------------------------------
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
// The width of a vertical scroll bar, which UpDown::SetBuddy falls back to when its own width
// can't be used.
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_MOUSEPRESENT 19
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CMOUSEBUTTONS 43
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXSMSIZE 52
#define SM_CYSMSIZE 53
#define SM_CXMENUSIZE 54
#define SM_CYMENUSIZE 55
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_MOUSEWHEELPRESENT 75
// The origin of all monitors together can be negative when one stands left of or above the main
// one, so don't assume that it is 0.
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_SAMEDISPLAYFORMAT 81
#define SM_REMOTESESSION 0x1000

int GetSystemMetrics(int index);

// System parameters: only the non-client metrics are answered (the plain theme's border, caption,
// menu, status and message fonts and sizes). The structure's size is given as 500 (without the
// padded border) or 504 (with it), or as this layout's own size of either.
#define SPI_GETNONCLIENTMETRICS 0x0029
struct NONCLIENTMETRICSW {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTW lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTW lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTW lfMenuFont;
  LOGFONTW lfStatusFont;
  LOGFONTW lfMessageFont;
  // Last, so that leaving it out moves nothing else. With 92-byte fonts the sum is 11 ints and 5
  // fonts, 44 + 460 = 504, and 500 without this member.
  int iPaddedBorderWidth;
};
using NONCLIENTMETRICS = NONCLIENTMETRICSW;
// FALSE (ERROR_INVALID_PARAMETER) for another action, a null or wrongly sized structure.
BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
inline BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni)
{
  return SystemParametersInfoW(uiAction, uiParam, pvParam, fWinIni);
}

#define MB_OK 0x00000000u
// The icons are values of one field and not separate bits: MB_ICONEXCLAMATION, 0x30, is also
// MB_ICONHAND | MB_ICONQUESTION. Mask with 0xF0 and compare.
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
BOOL MessageBeep(UINT type);
BOOL Beep(DWORD frequency, DWORD duration);

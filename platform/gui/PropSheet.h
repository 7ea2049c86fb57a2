// Property sheets: a window of pages shown one at a time, either with a tab control and
// OK/Cancel/Apply buttons (the normal form) or as a wizard with Back/Next/Finish/Cancel. Each
// page is a child dialog (DS_CONTROL) made from its template when it is first shown; the
// sheet talks to its pages through WM_NOTIFY with PSHNOTIFY (PSN_ codes) and takes their
// answers from the value the page returns (DWLP_MSGRESULT in a dialog procedure).
#pragma once

#include "platform/gui/CommCtrl.h"
#include "platform/gui/Dialog.h"

struct PropSheetPage; // the sheet's own copy of a page description
using HPROPSHEETPAGE = PropSheetPage*;

struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT(CALLBACK*)(HWND hwnd, UINT msg, PROPSHEETPAGEW* ppsp);
using LPFNPSPCALLBACK = LPFNPSPCALLBACKW;
using PFNPROPSHEETCALLBACK = int(CALLBACK*)(HWND hwnd, UINT msg, LPARAM lParam);

// Page flags
#define PSP_DEFAULT 0x00000000u
#define PSP_DLGINDIRECT 0x00000001u
#define PSP_USEHICON 0x00000002u
#define PSP_USEICONID 0x00000004u
#define PSP_USETITLE 0x00000008u
#define PSP_RTLREADING 0x00000010u
#define PSP_HASHELP 0x00000020u
#define PSP_USEREFPARENT 0x00000040u
#define PSP_USECALLBACK 0x00000080u
#define PSP_PREMATURE 0x00000400u
#define PSP_HIDEHEADER 0x00000800u
#define PSP_USEHEADERTITLE 0x00001000u
#define PSP_USEHEADERSUBTITLE 0x00002000u

#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

// Sheet flags
#define PSH_DEFAULT 0x00000000u
#define PSH_PROPTITLE 0x00000001u
#define PSH_USEHICON 0x00000002u
#define PSH_USEICONID 0x00000004u
#define PSH_PROPSHEETPAGE 0x00000008u
#define PSH_WIZARDHASFINISH 0x00000010u
#define PSH_WIZARD 0x00000020u
#define PSH_USEPSTARTPAGE 0x00000040u
#define PSH_NOAPPLYNOW 0x00000080u
#define PSH_USECALLBACK 0x00000100u
#define PSH_HASHELP 0x00000200u
#define PSH_MODELESS 0x00000400u
#define PSH_RTLREADING 0x00000800u
#define PSH_WIZARDCONTEXTHELP 0x00001000u
#define PSH_WATERMARK 0x00008000u
#define PSH_HEADER 0x00080000u
#define PSH_WIZARD97 0x01000000u
#define PSH_NOCONTEXTHELP 0x02000000u

#define PSCB_INITIALIZED 1
#define PSCB_PRECREATE 2

// Messages to the sheet
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_RESTARTWINDOWS (WM_USER + 105)
#define PSM_REBOOTSYSTEM (WM_USER + 106)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_SETCURSELID (WM_USER + 114)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_ISDIALOGMESSAGE (WM_USER + 117)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_INSERTPAGE (WM_USER + 119)
#define PSM_SETTITLEW (WM_USER + 120)
#define PSM_SETFINISHTEXTW (WM_USER + 121)
#define PSM_HWNDTOINDEX (WM_USER + 129)
#define PSM_INDEXTOHWND (WM_USER + 130)
#define PSM_PAGETOINDEX (WM_USER + 131)
#define PSM_INDEXTOPAGE (WM_USER + 132)
#define PSM_IDTOINDEX (WM_USER + 133)
#define PSM_INDEXTOID (WM_USER + 134)
#define PSM_GETRESULT (WM_USER + 135)
#define PSM_SETTITLE PSM_SETTITLEW
#define PSM_SETFINISHTEXT PSM_SETFINISHTEXTW

// Notifications to the pages
#define PSN_FIRST (0u - 200u)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)
#define PSN_LAST (0u - 299u)

#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2
#define PSNRET_MESSAGEHANDLED 3

#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

#define ID_PSRESTARTWINDOWS 0x2
#define ID_PSREBOOTSYSTEM (ID_PSRESTARTWINDOWS | 0x1)

// Control ids of the sheet's own windows
#ifndef ID_APPLY_NOW
#define ID_APPLY_NOW 0x3021
#endif
#ifndef ID_WIZBACK
#define ID_WIZBACK 0x3023
#endif
#ifndef ID_WIZNEXT
#define ID_WIZNEXT 0x3024
#endif
#ifndef ID_WIZFINISH
#define ID_WIZFINISH 0x3025
#endif
#define IDC_PROPSHEET_TAB 0x3020
#define IDC_PROPSHEET_LINE 0x3026

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam; // PSN_APPLY: TRUE when OK closes the sheet; PSN_RESET: TRUE for the close box
};
using LPPSHNOTIFY = PSHNOTIFY*;

struct PROPSHEETPAGEW {
  DWORD dwSize = sizeof(PROPSHEETPAGEW);
  DWORD dwFlags = 0;
  HINSTANCE hInstance = nullptr;
  union {
    LPCWSTR pszTemplate = nullptr;
    LPCDLGTEMPLATE pResource; // PSP_DLGINDIRECT
  };
  union {
    HICON hIcon = nullptr;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle = nullptr; // PSP_USETITLE: a text or a string resource id
  DLGPROC pfnDlgProc = nullptr;
  LPARAM lParam = 0;
  LPFNPSPCALLBACKW pfnCallback = nullptr; // PSP_USECALLBACK
  UINT* pcRefParent = nullptr;            // PSP_USEREFPARENT
  LPCWSTR pszHeaderTitle = nullptr;
  LPCWSTR pszHeaderSubTitle = nullptr;
};
using PROPSHEETPAGE = PROPSHEETPAGEW;
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;
using LPPROPSHEETPAGE = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGE = const PROPSHEETPAGEW*;

struct PROPSHEETHEADERW {
  DWORD dwSize = sizeof(PROPSHEETHEADERW);
  DWORD dwFlags = 0;
  HWND hwndParent = nullptr;
  HINSTANCE hInstance = nullptr;
  union {
    HICON hIcon = nullptr;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszCaption = nullptr; // a text or a string resource id
  UINT nPages = 0;
  union {
    UINT nStartPage = 0;
    LPCWSTR pStartPage; // PSH_USEPSTARTPAGE: the title of the first page shown
  };
  union {
    LPCPROPSHEETPAGEW ppsp = nullptr; // PSH_PROPSHEETPAGE
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback = nullptr;
  HBITMAP hbmWatermark = nullptr;
  HPALETTE hplWatermark = nullptr;
  HBITMAP hbmHeader = nullptr;
};
using PROPSHEETHEADER = PROPSHEETHEADERW;
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;
using LPCPROPSHEETHEADER = const PROPSHEETHEADERW*;

// Modal: 1 (or ID_PSRESTARTWINDOWS/ID_PSREBOOTSYSTEM) after OK or Finish, 0 after Cancel,
// -1 when the sheet cannot be made. PSH_MODELESS: the sheet's window (shown), null on
// failure; once a button closes it, PSM_GETCURRENTPAGEHWND answers null and PSM_GETRESULT
// the value a modal sheet would have returned, and the caller destroys the window.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);
HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
inline INT_PTR PropertySheet(LPCPROPSHEETHEADERW h)
{
  return PropertySheetW(h);
}
inline HPROPSHEETPAGE CreatePropertySheetPage(LPCPROPSHEETPAGEW p)
{
  return CreatePropertySheetPageW(p);
}

// Message helpers
#define PropSheet_SetCurSel(s, hpage, index)                                                                 \
  SendMessageW(s, PSM_SETCURSEL, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(hpage))
#define PropSheet_SetCurSelByID(s, id) SendMessageW(s, PSM_SETCURSELID, 0, static_cast<LPARAM>(id))
#define PropSheet_AddPage(s, hpage) SendMessageW(s, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(hpage))
#define PropSheet_RemovePage(s, index, hpage)                                                                \
  SendMessageW(s, PSM_REMOVEPAGE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(hpage))
#define PropSheet_Changed(s, page) SendMessageW(s, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0)
#define PropSheet_UnChanged(s, page) SendMessageW(s, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0)
#define PropSheet_Apply(s) SendMessageW(s, PSM_APPLY, 0, 0)
#define PropSheet_CancelToClose(s) SendMessageW(s, PSM_CANCELTOCLOSE, 0, 0)
#define PropSheet_QuerySiblings(s, w, l) SendMessageW(s, PSM_QUERYSIBLINGS, w, l)
#define PropSheet_SetWizButtons(s, flags) SendMessageW(s, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags))
#define PropSheet_PressButton(s, button) SendMessageW(s, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0)
#define PropSheet_SetFinishText(s, text)                                                                     \
  SendMessageW(s, PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(text))
#define PropSheet_SetTitle(s, style, text)                                                                   \
  SendMessageW(s, PSM_SETTITLEW, static_cast<WPARAM>(style), reinterpret_cast<LPARAM>(text))
#define PropSheet_GetTabControl(s) reinterpret_cast<HWND>(SendMessageW(s, PSM_GETTABCONTROL, 0, 0))
#define PropSheet_GetCurrentPageHwnd(s) reinterpret_cast<HWND>(SendMessageW(s, PSM_GETCURRENTPAGEHWND, 0, 0))
#define PropSheet_IsDialogMessage(s, msg)                                                                    \
  SendMessageW(s, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(msg))
#define PropSheet_IndexToPage(s, i) reinterpret_cast<HPROPSHEETPAGE>(SendMessageW(s, PSM_INDEXTOPAGE, i, 0))
#define PropSheet_PageToIndex(s, hpage)                                                                      \
  static_cast<int>(SendMessageW(s, PSM_PAGETOINDEX, 0, reinterpret_cast<LPARAM>(hpage)))
#define PropSheet_IndexToHwnd(s, i) reinterpret_cast<HWND>(SendMessageW(s, PSM_INDEXTOHWND, i, 0))
#define PropSheet_HwndToIndex(s, h)                                                                          \
  static_cast<int>(SendMessageW(s, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(h), 0))
#define PropSheet_GetResult(s) SendMessageW(s, PSM_GETRESULT, 0, 0)

namespace platform::gui {

// A page whose template is already in pixels (the layer's own form, as
// CreateDialogFromTemplate takes it); the other fields of `page` as for
// CreatePropertySheetPageW.
HPROPSHEETPAGE CreatePropertySheetPageFromTemplate(LPCPROPSHEETPAGEW page, const DialogTemplate& dlgTemplate);

} // namespace platform::gui

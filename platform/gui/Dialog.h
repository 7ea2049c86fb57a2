// The dialog manager: dialogs made from templates, the dialog class "#32770" with its
// default procedure, keyboard navigation (IsDialogMessage), modal dialogs and the dialog
// item helpers.
//
// A template comes from a module's resources (by name) or from memory: either the compiled
// layout of the window system (DLGTEMPLATE / DLGTEMPLATEEX bytes, which must be well formed)
// or a platform::gui::DialogTemplate already in pixels. Dialog units convert to pixels from
// the dialog font's average character size.
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/ResourceDialog.h"

// Dialog styles
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

#define WC_DIALOG L"#32770"
#define WC_DIALOGNAME L"#32770"

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B
#define WM_NEXTDLGCTL 0x0028

#pragma pack(push, 2)
// The head of a compiled template in memory (items follow, see the window system's layout).
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
};
#pragma pack(pop)
using LPDLGTEMPLATEW = DLGTEMPLATE*;
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;
using LPCDLGTEMPLATE = const DLGTEMPLATE*;

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dlgTemplate, HWND parent, DLGPROC proc,
                                LPARAM param);
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dlgTemplate, HWND parent, DLGPROC proc,
                                LPARAM param);
inline HWND CreateDialogParam(HINSTANCE i, LPCWSTR t, HWND p, DLGPROC d, LPARAM l)
{
  return CreateDialogParamW(i, t, p, d, l);
}
inline HWND CreateDialog(HINSTANCE i, LPCWSTR t, HWND p, DLGPROC d)
{
  return CreateDialogParamW(i, t, p, d, 0);
}
inline HWND CreateDialogIndirectParam(HINSTANCE i, LPCDLGTEMPLATEW t, HWND p, DLGPROC d, LPARAM l)
{
  return CreateDialogIndirectParamW(i, t, p, d, l);
}
inline HWND CreateDialogIndirect(HINSTANCE i, LPCDLGTEMPLATEW t, HWND p, DLGPROC d)
{
  return CreateDialogIndirectParamW(i, t, p, d, 0);
}
inline INT_PTR DialogBoxParam(HINSTANCE i, LPCWSTR t, HWND p, DLGPROC d, LPARAM l)
{
  return DialogBoxParamW(i, t, p, d, l);
}
inline INT_PTR DialogBox(HINSTANCE i, LPCWSTR t, HWND p, DLGPROC d)
{
  return DialogBoxParamW(i, t, p, d, 0);
}
inline INT_PTR DialogBoxIndirectParam(HINSTANCE i, LPCDLGTEMPLATEW t, HWND p, DLGPROC d, LPARAM l)
{
  return DialogBoxIndirectParamW(i, t, p, d, l);
}
inline INT_PTR DialogBoxIndirect(HINSTANCE i, LPCDLGTEMPLATEW t, HWND p, DLGPROC d)
{
  return DialogBoxIndirectParamW(i, t, p, d, 0);
}

BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefDlgProc(HWND d, UINT m, WPARAM w, LPARAM l)
{
  return DefDlgProcW(d, m, w, l);
}
// Handles the dialog keys of a message meant for the dialog or one of its controls
// (Tab, Shift+Tab, arrows in a group, Enter, Escape, mnemonics); TRUE when the message was
// processed (dispatched or consumed), FALSE when it is not for this dialog.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
inline BOOL IsDialogMessage(HWND d, LPMSG m)
{
  return IsDialogMessageW(d, m);
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int count);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
inline UINT GetDlgItemText(HWND d, int i, LPWSTR b, int c)
{
  return GetDlgItemTextW(d, i, b, c);
}
inline BOOL SetDlgItemText(HWND d, int i, LPCWSTR t)
{
  return SetDlgItemTextW(d, i, t);
}
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendDlgItemMessage(HWND d, int i, UINT m, WPARAM w, LPARAM l)
{
  return SendDlgItemMessageW(d, i, m, w, l);
}
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
// Dialog units to pixels with the dialog's font.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The base units of the system font: average width in the low word, height in the high one.
LONG GetDialogBaseUnits();

namespace platform::gui {

// Dialogs from a template already in pixels (`rect` of the dialog is its client area; a
// zero left/top with DS_CENTER, or any position otherwise, relative to the owner's client
// area for pop-ups and to the parent's for DS_CONTROL children).
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dlgTemplate, HWND parent,
                              DLGPROC proc, LPARAM param);
INT_PTR DialogBoxFromTemplate(HINSTANCE instance, const DialogTemplate& dlgTemplate, HWND parent,
                              DLGPROC proc, LPARAM param);
// The base units of a dialog font (null: the system's dialog font).
DialogBaseUnits MeasureDialogFont(const DialogFont* font);
// Whether the window is a dialog that runs a modal loop now (DialogBox*).
bool IsModalDialog(HWND dialog);

} // namespace platform::gui

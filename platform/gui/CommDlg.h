// The standard dialogs of the window system: opening and saving files, choosing a colour and
// browsing for a folder.
//
// Each is a modal dialog built in memory from a template in pixels and driven by the dialog
// manager, so real input (clicks, typed names, Enter, Escape) answers it as any dialog.
// Paths go in as the code spells them (`\` or `/`, drive letters, case-blind look-up through
// platform::MapPath) and come back as Linux paths.
#pragma once

#include "platform/gui/Dialog.h"

// ---------------------------------------------------------------------------------------------
// Open and save

using LPOFNHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter; // "Description\0*.a;*.b\0...\0\0"
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex; // 1-based; 0 takes the first pair
  LPWSTR lpstrFile;   // in: the initial name; out: the chosen path(s)
  DWORD nMaxFile;     // characters of lpstrFile
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;
using OPENFILENAME = OPENFILENAMEW;
using LPOPENFILENAME = OPENFILENAMEW*;

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_SHOWHELP 0x00000010u
#define OFN_ENABLEHOOK 0x00000020u
#define OFN_ENABLETEMPLATE 0x00000040u
#define OFN_ENABLETEMPLATEHANDLE 0x00000080u
#define OFN_NOVALIDATE 0x00000100u
#define OFN_ALLOWMULTISELECT 0x00000200u
#define OFN_EXTENSIONDIFFERENT 0x00000400u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_CREATEPROMPT 0x00002000u
#define OFN_SHAREAWARE 0x00004000u
#define OFN_NOREADONLYRETURN 0x00008000u
#define OFN_NOTESTFILECREATE 0x00010000u
#define OFN_NONETWORKBUTTON 0x00020000u
#define OFN_NOLONGNAMES 0x00040000u
#define OFN_EXPLORER 0x00080000u
#define OFN_NODEREFERENCELINKS 0x00100000u
#define OFN_LONGNAMES 0x00200000u
#define OFN_ENABLEINCLUDENOTIFY 0x00400000u
#define OFN_ENABLESIZING 0x00800000u
#define OFN_DONTADDTORECENT 0x02000000u
#define OFN_FORCESHOWHIDDEN 0x10000000u

// CommDlgExtendedError codes.
#define CDERR_DIALOGFAILURE 0xFFFFu
#define CDERR_STRUCTSIZE 0x0001u
#define CDERR_INITIALIZATION 0x0002u
#define CDERR_NOTEMPLATE 0x0003u
#define CDERR_NOHINSTANCE 0x0004u
#define CDERR_LOADSTRFAILURE 0x0005u
#define CDERR_FINDRESFAILURE 0x0006u
#define CDERR_LOADRESFAILURE 0x0007u
#define CDERR_LOCKRESFAILURE 0x0008u
#define CDERR_MEMALLOCFAILURE 0x0009u
#define CDERR_MEMLOCKFAILURE 0x000Au
#define CDERR_NOHOOK 0x000Bu
#define FNERR_SUBCLASSFAILURE 0x3001u
#define FNERR_INVALIDFILENAME 0x3002u
#define FNERR_BUFFERTOOSMALL 0x3003u
#define CCERR_CHOOSECOLORCODES 0x5000u

// TRUE when the user chose a file. FALSE on Cancel (CommDlgExtendedError() is 0) or on an
// error: FNERR_BUFFERTOOSMALL leaves the characters needed in lpstrFile[0].
// Single choice: lpstrFile gets the full path; nFileOffset indexes its name and
// nFileExtension the character after its last '.' (the terminating NUL without an extension,
// 0 when the name ends with '.'). OFN_ALLOWMULTISELECT | OFN_EXPLORER with several names:
// the folder, a NUL, each name followed by a NUL, and one more NUL; nFileOffset indexes the
// first name. The current directory becomes the chosen folder unless OFN_NOCHANGEDIR.
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
inline BOOL GetOpenFileName(LPOPENFILENAMEW ofn)
{
  return GetOpenFileNameW(ofn);
}
inline BOOL GetSaveFileName(LPOPENFILENAMEW ofn)
{
  return GetSaveFileNameW(ofn);
}
// The error of the calling thread's last standard dialog (0: none, or the user cancelled).
DWORD CommDlgExtendedError();

// ---------------------------------------------------------------------------------------------
// Colour

using LPCCHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;     // in with CC_RGBINIT; out: the chosen colour
  COLORREF* lpCustColors; // 16 custom colours, in and out
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
};
using LPCHOOSECOLORW = CHOOSECOLORW*;
using CHOOSECOLOR = CHOOSECOLORW;
using LPCHOOSECOLOR = CHOOSECOLORW*;

#define CC_RGBINIT 0x00000001u
#define CC_FULLOPEN 0x00000002u
#define CC_PREVENTFULLOPEN 0x00000004u
#define CC_SHOWHELP 0x00000008u
#define CC_ENABLEHOOK 0x00000010u
#define CC_ENABLETEMPLATE 0x00000020u
#define CC_ENABLETEMPLATEHANDLE 0x00000040u
#define CC_SOLIDCOLOR 0x00000080u
#define CC_ANYCOLOR 0x00000100u

// TRUE with rgbResult and lpCustColors updated when the user pressed OK.
BOOL ChooseColorW(LPCHOOSECOLORW cc);
inline BOOL ChooseColor(LPCHOOSECOLORW cc)
{
  return ChooseColorW(cc);
}

// ---------------------------------------------------------------------------------------------
// Folders

// An item id list: here an opaque block holding a folder's path, allocated with the task
// allocator (free it with ILFree or CoTaskMemFree).
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

using BFFCALLBACK = int(CALLBACK*)(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);

struct BROWSEINFOW {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot; // null: the home folder and the file system's root
  LPWSTR pszDisplayName;      // MAX_PATH characters: the chosen folder's name
  LPCWSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};
using LPBROWSEINFOW = BROWSEINFOW*;
using BROWSEINFO = BROWSEINFOW;
using LPBROWSEINFO = BROWSEINFOW*;

#define BIF_RETURNONLYFSDIRS 0x00000001u
#define BIF_DONTGOBELOWDOMAIN 0x00000002u
#define BIF_STATUSTEXT 0x00000004u
#define BIF_RETURNFSANCESTORS 0x00000008u
#define BIF_EDITBOX 0x00000010u
#define BIF_VALIDATE 0x00000020u
#define BIF_NEWDIALOGSTYLE 0x00000040u
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_BROWSEINCLUDEURLS 0x00000080u
#define BIF_UAHINT 0x00000100u
#define BIF_NONEWFOLDERBUTTON 0x00000200u
#define BIF_NOTRANSLATETARGETS 0x00000400u
#define BIF_BROWSEFORCOMPUTER 0x00001000u
#define BIF_BROWSEFORPRINTER 0x00002000u
#define BIF_BROWSEINCLUDEFILES 0x00004000u
#define BIF_SHAREABLE 0x00008000u

// Messages to the callback.
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_VALIDATEFAILEDW 4
// Messages from the callback to the dialog.
#define BFFM_SETSTATUSTEXTW (WM_USER + 104)
#define BFFM_ENABLEOK (WM_USER + 101)
#define BFFM_SETSELECTIONW (WM_USER + 103) // wParam TRUE: lParam is a path; FALSE: an id list
#define BFFM_SETSELECTION BFFM_SETSELECTIONW
#define BFFM_SETSTATUSTEXT BFFM_SETSTATUSTEXTW
#define BFFM_VALIDATEFAILED BFFM_VALIDATEFAILEDW

// The chosen folder's id list (the caller frees it), null on Cancel.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW bi);
inline PIDLIST_ABSOLUTE SHBrowseForFolder(LPBROWSEINFOW bi)
{
  return SHBrowseForFolderW(bi);
}
// Copies the list's path into `path` (MAX_PATH characters); FALSE (and an empty text) for a
// null list or a path that does not fit.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR path);
inline BOOL SHGetPathFromIDList(PCIDLIST_ABSOLUTE pidl, LPWSTR path)
{
  return SHGetPathFromIDListW(pidl, path);
}
// An id list for a path (the caller frees it); null for an empty path.
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path);
void ILFree(PIDLIST_ABSOLUTE pidl);

namespace platform::gui {

// Control ids of the file dialog (the window system's standard ids where it has them).
constexpr int kFileNameEditId = 0x480;  // "File name"
constexpr int kFileTypeComboId = 0x470; // "Files of type"
constexpr int kFileListId = 0x460;      // folders and files of the current folder
constexpr int kFolderEditId = 0x47C;    // the current folder's path
constexpr int kFolderUpId = 0x4A0;      // "Up"

// Control ids of the colour dialog.
constexpr int kColorBasicFirstId = 0x100;  // 48 basic colour swatches
constexpr int kColorCustomFirstId = 0x140; // 16 custom colour swatches
constexpr int kColorRedId = 0x2C2;
constexpr int kColorGreenId = 0x2C3;
constexpr int kColorBlueId = 0x2C4;
constexpr int kColorAddCustomId = 0x2C8; // "Add to Custom Colours"
constexpr int kColorPreviewId = 0x2C5;

// Control ids of the folder dialog.
constexpr int kFolderTreeId = 0x3741;
constexpr int kFolderTitleId = 0x3742;
constexpr int kFolderNameEditId = 0x3744;

// The 48 basic colours of the colour dialog, row by row (8 per row).
const COLORREF* BasicColors();

} // namespace platform::gui

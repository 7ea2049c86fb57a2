// The standard dialogs of the window system: opening and saving files, choosing a colour,
// printing and browsing for a folder.
//
// Each is a modal dialog built in memory from a template in pixels and driven by the dialog
// manager, so real input (clicks, typed names, Enter, Escape) answers it as any dialog.
// Paths go in as the code spells them (`\` or `/`, drive letters, case-blind look-up through
// platform::MapPath) and come back as Linux paths.
#pragma once

#include "platform/base/Heap.h"
#include "platform/gui/Dialog.h"

#include <string>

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
// Print

using LPPRINTHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using LPSETUPHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGW {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;  // not used: the PDF printer has no device settings to choose
  HGLOBAL hDevNames; // in: the printer and its output (DEVNAMES); out: the chosen ones
  HDC hDC;           // out with PD_RETURNDC / PD_RETURNIC: a DC of the chosen printer
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPRINTHOOKPROC lpfnPrintHook;
  LPSETUPHOOKPROC lpfnSetupHook;
  LPCWSTR lpPrintTemplateName;
  LPCWSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
using LPPRINTDLGW = PRINTDLGW*;
using PRINTDLG = PRINTDLGW;
using LPPRINTDLG = PRINTDLGW*;

// Offsets in characters from the start of the block to three NUL-ended texts.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset; // the output: for the PDF printer, the file it writes
  WORD wDefault;
};
using LPDEVNAMES = DEVNAMES*;
#define DN_DEFAULTPRN 0x0001u

#define PD_ALLPAGES 0x00000000u
#define PD_SELECTION 0x00000001u
#define PD_PAGENUMS 0x00000002u
#define PD_NOSELECTION 0x00000004u
#define PD_NOPAGENUMS 0x00000008u
#define PD_COLLATE 0x00000010u
#define PD_PRINTTOFILE 0x00000020u
#define PD_PRINTSETUP 0x00000040u
#define PD_NOWARNING 0x00000080u
#define PD_RETURNDC 0x00000100u
#define PD_RETURNIC 0x00000200u
#define PD_RETURNDEFAULT 0x00000400u
#define PD_SHOWHELP 0x00000800u
#define PD_ENABLEPRINTHOOK 0x00001000u
#define PD_ENABLESETUPHOOK 0x00002000u
#define PD_ENABLEPRINTTEMPLATE 0x00004000u
#define PD_ENABLESETUPTEMPLATE 0x00008000u
#define PD_ENABLEPRINTTEMPLATEHANDLE 0x00010000u
#define PD_ENABLESETUPTEMPLATEHANDLE 0x00020000u
#define PD_USEDEVMODECOPIES 0x00040000u
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000u
#define PD_DISABLEPRINTTOFILE 0x00080000u
#define PD_HIDEPRINTTOFILE 0x00100000u
#define PD_NONETWORKBUTTON 0x00200000u

#define PDERR_PRINTERCODES 0x1000u
#define PDERR_SETUPFAILURE 0x1001u
#define PDERR_RETDEFFAILURE 0x1003u
#define PDERR_INITFAILURE 0x1006u
#define PDERR_NODEVICES 0x1007u
#define PDERR_CREATEICFAILURE 0x100Au
#define PDERR_PRINTERNOTFOUND 0x100Bu

// Shows the print dialog: the printers of the system, the file the chosen one writes (an edit:
// the PDF printer's output), the range (all pages, pages from-to within nMinPage..nMaxPage, the
// selection), the copies (1 to 999) and collation, and print to file. PD_NOPAGENUMS and
// PD_NOSELECTION disable their choices, PD_HIDEPRINTTOFILE hides the check box and
// PD_DISABLEPRINTTOFILE disables it. OK checks the choices (an output whose folder does not
// exist, copies or pages out of range are said in a message and the dialog stays).
// TRUE on OK with Flags (PD_PAGENUMS, PD_SELECTION, PD_COLLATE, PD_PRINTTOFILE), the pages,
// nCopies and a new hDevNames (the one given is freed) set, and hDC with PD_RETURNDC or
// PD_RETURNIC: a PDF printer DC on A4 at 300 dpi, which the caller deletes. The PDF printer makes
// no copies itself: nCopies is always returned and the caller prints them. FALSE on Cancel
// (CommDlgExtendedError() is 0) or an error: PDERR_PRINTERNOTFOUND for a device in hDevNames
// other than the PDF printer, PDERR_INITFAILURE when nMinPage > nMaxPage with page numbers
// allowed. PD_RETURNDEFAULT shows nothing and returns the default printer; hDevNames must then be
// null (else PDERR_RETDEFFAILURE). PD_PRINTSETUP asks for the set-up dialog, which this system
// does not have: PDERR_SETUPFAILURE.
BOOL PrintDlgW(LPPRINTDLGW pd);
inline BOOL PrintDlg(LPPRINTDLGW pd)
{
  return PrintDlgW(pd);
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

// Control ids of the print dialog (the window system's standard ids).
constexpr int kPrintNameComboId = 0x473; // the printer's name
constexpr int kPrintWhereId = 0x44F;     // where the printer writes
constexpr int kPrintToFileId = 0x410;    // "Print to file"
constexpr int kPrintCollateId = 0x411;   // "Collate"
constexpr int kPrintAllId = 0x420;       // range: all pages
constexpr int kPrintSelectionId = 0x421; // range: the selection
constexpr int kPrintPagesId = 0x422;     // range: pages from-to
constexpr int kPrintFromId = 0x480;
constexpr int kPrintToId = 0x481;
constexpr int kPrintCopiesId = 0x482;

// The printers of the system: one, which writes PDF files.
constexpr const wchar_t* kPdfPrinterName = L"PDF";
// The most copies the print dialog accepts.
constexpr int kPrintMaxCopies = 999;
// Where the PDF printer writes when no output was chosen: VELMORA_PRINT_PDF, else
// "<title>.pdf" (separators and ':' in the title replaced by '_'; "Untitled" without a title)
// in the temporary folder.
std::wstring DefaultPdfOutput(const wchar_t* title);
// A DEVNAMES block (GMEM_MOVEABLE; free it with GlobalFree) naming `device` and its output.
HGLOBAL CreateDevNames(const wchar_t* device, const wchar_t* output);
// The device and output texts of a DEVNAMES block; false for a null or malformed block.
bool ReadDevNames(HGLOBAL devNames, std::wstring& device, std::wstring& output);

// Control ids of the folder dialog.
constexpr int kFolderTreeId = 0x3741;
constexpr int kFolderTitleId = 0x3742;
constexpr int kFolderNameEditId = 0x3744;

// The 48 basic colours of the colour dialog, row by row (8 per row).
const COLORREF* BasicColors();

} // namespace platform::gui

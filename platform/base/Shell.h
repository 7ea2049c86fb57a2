// The shell: opening files, folders and addresses, the user's special folders, and
// recursive folder creation.
//
// `ShellExecute` "open" (or no verb) on a program file starts it directly with the
// parameters split as a command line; on any other file, a folder or an address (a
// "scheme:" text such as http://...) it starts the desktop's opener, `xdg-open`, with that
// one argument. Nothing passes through a shell, so no text of a file name or parameter is
// ever interpreted. "explore" opens a folder. Other verbs have no association here
// (SE_ERR_NOASSOC). The opener can be replaced by a program named in
// $VELMORA_SHELL_OPENER (tests do so). Results follow Windows: a value above 32 on
// success, an SE_ERR_* code otherwise.
//
// Special folders (CSIDL_*) map to the user's folders of the desktop standards:
//   APPDATA          $XDG_CONFIG_HOME or ~/.config
//   LOCAL_APPDATA    $XDG_DATA_HOME or ~/.local/share
//   COMMON_APPDATA   <LOCAL_APPDATA>/velmora/ProgramData (shared by the suite's programs)
//   PERSONAL, DESKTOP(DIRECTORY), MYPICTURES, MYMUSIC, MYVIDEO, TEMPLATES
//                    the XDG user folders (user-dirs.dirs), else ~/Documents, ~/Desktop ...
//   PROFILE          $HOME
//   INTERNET_CACHE, COOKIES, HISTORY   $XDG_CACHE_HOME or ~/.cache
//   FONTS            <LOCAL_APPDATA>/fonts
//   PROGRAM_FILES(_COMMON)  the install prefix: $VELMORA_INSTALL_PREFIX, else the folder
//                    above the program's "bin" folder, else the program's folder
// Paths come back as Linux paths without a trailing separator. The application-data and
// cache folders always exist on Windows, so they are created when first asked for; the
// others (documents, desktop ...) are the user's and only made with CSIDL_FLAG_CREATE.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

struct SECURITY_ATTRIBUTES;

// Show commands.
#ifndef SW_HIDE
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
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
#endif

// ShellExecute failures (results of 32 and below).
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32
#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155
#endif

constexpr ULONG SEE_MASK_DEFAULT = 0x00000000;
constexpr ULONG SEE_MASK_CLASSNAME = 0x00000001;
constexpr ULONG SEE_MASK_CLASSKEY = 0x00000003;
constexpr ULONG SEE_MASK_IDLIST = 0x00000004;
constexpr ULONG SEE_MASK_INVOKEIDLIST = 0x0000000C;
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr ULONG SEE_MASK_NOASYNC = 0x00000100;
constexpr ULONG SEE_MASK_FLAG_DDEWAIT = 0x00000100;
constexpr ULONG SEE_MASK_DOENVSUBST = 0x00000200;
constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;
constexpr ULONG SEE_MASK_UNICODE = 0x00004000;
constexpr ULONG SEE_MASK_NO_CONSOLE = 0x00008000;
constexpr ULONG SEE_MASK_WAITFORINPUTIDLE = 0x02000000;

struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  union {
    HANDLE hIcon;
    HANDLE hMonitor;
  };
  HANDLE hProcess;
};
using SHELLEXECUTEINFO = SHELLEXECUTEINFOW;
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;
using LPSHELLEXECUTEINFO = SHELLEXECUTEINFOW*;

// Special folder ids.
#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS 0x0005
#define CSIDL_FAVORITES 0x0006
#define CSIDL_STARTUP 0x0007
#define CSIDL_RECENT 0x0008
#define CSIDL_SENDTO 0x0009
#define CSIDL_STARTMENU 0x000b
#define CSIDL_MYMUSIC 0x000d
#define CSIDL_MYVIDEO 0x000e
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_TEMPLATES 0x0015
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_INTERNET_CACHE 0x0020
#define CSIDL_COOKIES 0x0021
#define CSIDL_HISTORY 0x0022
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028
#define CSIDL_PROGRAM_FILES_COMMON 0x002b
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00

constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT show);
// FALSE on failure, with the last error set and hInstApp holding the SE_ERR_* code. With
// SEE_MASK_NOCLOSEPROCESS, hProcess is the started program (null when the opener shows
// a document, as Windows gives none when no new process is made for it).
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

// S_OK with the folder in `path` (MAX_PATH characters); E_INVALIDARG for an id that has
// no folder here; E_FAIL (and an empty path) when a folder that is not always present
// does not exist and neither CSIDL_FLAG_CREATE nor CSIDL_FLAG_DONT_VERIFY is given.
HRESULT SHGetFolderPathW(HWND window, int folder, HANDLE token, DWORD flags, LPWSTR path);
BOOL SHGetSpecialFolderPathW(HWND window, LPWSTR path, int folder, BOOL create);
// Creates a folder and every missing folder above it. ERROR_SUCCESS, ERROR_ALREADY_EXISTS
// (a folder is there), ERROR_FILE_EXISTS (a file is), ERROR_BAD_PATHNAME (a relative
// path), or the error of the creation.
int SHCreateDirectoryExW(HWND window, LPCWSTR path, const SECURITY_ATTRIBUTES* security);

inline HINSTANCE ShellExecute(HWND w, LPCWSTR v, LPCWSTR f, LPCWSTR p, LPCWSTR d, INT s)
{
  return ShellExecuteW(w, v, f, p, d, s);
}
inline BOOL ShellExecuteEx(SHELLEXECUTEINFOW* i)
{
  return ShellExecuteExW(i);
}
inline HRESULT SHGetFolderPath(HWND w, int f, HANDLE t, DWORD fl, LPWSTR p)
{
  return SHGetFolderPathW(w, f, t, fl, p);
}
inline BOOL SHGetSpecialFolderPath(HWND w, LPWSTR p, int f, BOOL c)
{
  return SHGetSpecialFolderPathW(w, p, f, c);
}
inline int SHCreateDirectoryEx(HWND w, LPCWSTR p, const SECURITY_ATTRIBUTES* s)
{
  return SHCreateDirectoryExW(w, p, s);
}

namespace platform {

// The Linux folder a CSIDL stands for (flags ignored); empty when none.
std::string SpecialFolder(int csidl);
// Whether the folder always exists on Windows (and is therefore made on first use here).
bool AlwaysPresent(int csidl);

} // namespace platform

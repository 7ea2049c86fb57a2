// The handheld remote API, in place of the Windows CE remote API ("rapi.dll"): the library is
// loaded by that name at run time (librapi.so beside the program) and serves the nine functions
// the system uses over a folder that stands for the device: a handheld mounted as a folder, USB
// storage or a media-transfer mount, named by the setting VELMORA_HANDHELD_FOLDER. Device paths
// ("\Storage\job.txt") are taken below that folder and must stay inside it. Without the setting,
// or when its folder is missing, no device is connected: CeRapiInitEx succeeds but its event is
// never signalled, as with no device attached. Devices reached over the desktop sync service are
// not served.
//
// Files written on the device are replaced atomically when their handle is closed.
#pragma once

#include "platform/base/File.h"
#include "platform/base/WinTypes.h"

struct RAPIINIT {
  DWORD cbSize;
  HANDLE heRapiInit;  // signalled when the device is connected
  HRESULT hrRapiInit; // the connection's result
};

struct CE_FIND_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwOID;
  WCHAR cFileName[MAX_PATH];
};
using LPCE_FIND_DATA = CE_FIND_DATA*;

// What CeFindAllFiles fills in.
inline constexpr DWORD FAF_ATTRIBUTES = 0x01;
inline constexpr DWORD FAF_CREATION_TIME = 0x02;
inline constexpr DWORD FAF_LASTACCESS_TIME = 0x04;
inline constexpr DWORD FAF_LASTWRITE_TIME = 0x08;
inline constexpr DWORD FAF_SIZE_HIGH = 0x10;
inline constexpr DWORD FAF_SIZE_LOW = 0x20;
inline constexpr DWORD FAF_OID = 0x40;
inline constexpr DWORD FAF_NAME = 0x80;

// The functions, as looked up by name.
using PFN_CeRapiInitEx = HRESULT (*)(RAPIINIT*);
using PFN_CeRapiUninit = HRESULT (*)();
using PFN_CeCreateFile = HANDLE (*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
using PFN_CeReadFile = BOOL (*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
using PFN_CeWriteFile = BOOL (*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
using PFN_CeGetFileSize = DWORD (*)(HANDLE, LPDWORD);
using PFN_CeCloseHandle = BOOL (*)(HANDLE);
using PFN_CeFindAllFiles = BOOL (*)(LPCWSTR, DWORD, LPDWORD, LPCE_FIND_DATA*);
using PFN_CeRapiFreeBuffer = HRESULT (*)(LPVOID);

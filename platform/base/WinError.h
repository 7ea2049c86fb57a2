// Windows error codes, HRESULT values, the thread's last-error value and FormatMessage.
//
// Error codes are plain `int` constants (as macros, so that `#ifdef` works as it does with
// the Windows headers); they compare cleanly with both `DWORD` and `LONG` results and pass
// through `%d`/`%u` as 32-bit values. HRESULTs are `HRESULT` (32-bit signed).
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdarg>

// ---------------------------------------------------------------------------------------------
// HRESULT construction and tests
// ---------------------------------------------------------------------------------------------
#define SEVERITY_SUCCESS 0
#define SEVERITY_ERROR 1
#define FACILITY_NULL 0
#define FACILITY_RPC 1
#define FACILITY_DISPATCH 2
#define FACILITY_STORAGE 3
#define FACILITY_ITF 4
#define FACILITY_WIN32 7
#define FACILITY_WINDOWS 8

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define IS_ERROR(status) ((static_cast<DWORD>(status) >> 31) == SEVERITY_ERROR)
#define HRESULT_CODE(hr) (static_cast<int>(static_cast<DWORD>(hr) & 0xFFFFu))
#define HRESULT_FACILITY(hr) (static_cast<int>((static_cast<DWORD>(hr) >> 16) & 0x1FFFu))
#define HRESULT_SEVERITY(hr) (static_cast<int>((static_cast<DWORD>(hr) >> 31) & 0x1u))
#define MAKE_HRESULT(sev, fac, code)                                                                         \
  static_cast<HRESULT>((static_cast<DWORD>(sev) << 31) | (static_cast<DWORD>(fac) << 16) |                   \
                       static_cast<DWORD>(code))
#define MAKE_SCODE(sev, fac, code) MAKE_HRESULT(sev, fac, code)

// A Win32 error code as an HRESULT: 0 and values that already are HRESULTs (negative as
// HRESULT) pass through; anything else gets the Win32 facility and the error bit.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD x)
{
  return static_cast<HRESULT>(x) <= 0
             ? static_cast<HRESULT>(x)
             : static_cast<HRESULT>((x & 0x0000FFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u);
}

#define S_OK static_cast<HRESULT>(0)
#define S_FALSE static_cast<HRESULT>(1)
#define NOERROR 0
#define E_UNEXPECTED static_cast<HRESULT>(0x8000FFFFu)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001u)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define E_POINTER static_cast<HRESULT>(0x80004003u)
#define E_ABORT static_cast<HRESULT>(0x80004004u)
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#define E_PENDING static_cast<HRESULT>(0x8000000Au)
#define E_BOUNDS static_cast<HRESULT>(0x8000000Bu)
#define E_ACCESSDENIED static_cast<HRESULT>(0x80070005u)
#define E_HANDLE static_cast<HRESULT>(0x80070006u)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)

// ---------------------------------------------------------------------------------------------
// Win32 error codes (GetLastError values), with their Windows numbers
// ---------------------------------------------------------------------------------------------
#define ERROR_SUCCESS 0
#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_BAD_ENVIRONMENT 10
#define ERROR_BAD_FORMAT 11
#define ERROR_INVALID_ACCESS 12
#define ERROR_INVALID_DATA 13
#define ERROR_OUTOFMEMORY 14
#define ERROR_INVALID_DRIVE 15
#define ERROR_NOT_SAME_DEVICE 17
#define ERROR_NO_MORE_FILES 18
#define ERROR_WRITE_PROTECT 19
#define ERROR_NOT_READY 21
#define ERROR_CRC 23
#define ERROR_SEEK 25
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_GEN_FAILURE 31
#define ERROR_SHARING_VIOLATION 32
#define ERROR_LOCK_VIOLATION 33
#define ERROR_HANDLE_EOF 38
#define ERROR_HANDLE_DISK_FULL 39
#define ERROR_NOT_SUPPORTED 50
#define ERROR_BAD_NETPATH 53
#define ERROR_DEV_NOT_EXIST 55
#define ERROR_NETNAME_DELETED 64
#define ERROR_BAD_NET_NAME 67
#define ERROR_FILE_EXISTS 80
#define ERROR_CANNOT_MAKE 82
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BROKEN_PIPE 109
#define ERROR_OPEN_FAILED 110
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_DISK_FULL 112
#define ERROR_CALL_NOT_IMPLEMENTED 120
#define ERROR_SEM_TIMEOUT 121
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_NAME 123
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_WAIT_NO_CHILDREN 128
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_SEEK_ON_DEVICE 132
#define ERROR_DIR_NOT_EMPTY 145
#define ERROR_BAD_ARGUMENTS 160
#define ERROR_BAD_PATHNAME 161
#define ERROR_LOCK_FAILED 167
#define ERROR_BUSY 170
#define ERROR_ALREADY_EXISTS 183
#define ERROR_BAD_EXE_FORMAT 193
#define ERROR_ENVVAR_NOT_FOUND 203
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_FILE_TOO_LARGE 223
#define ERROR_PIPE_BUSY 231
#define ERROR_NO_DATA 232
#define ERROR_PIPE_NOT_CONNECTED 233
#define ERROR_MORE_DATA 234
#define ERROR_NO_MORE_ITEMS 259
#define ERROR_DIRECTORY 267
#define ERROR_NOT_OWNER 288
#define ERROR_TOO_MANY_POSTS 298
#define ERROR_PARTIAL_COPY 299
#define ERROR_MR_MID_NOT_FOUND 317
#define ERROR_INVALID_ADDRESS 487
#define ERROR_ARITHMETIC_OVERFLOW 534
#define ERROR_PIPE_CONNECTED 535
#define ERROR_ABANDONED_WAIT_0 735
#define ERROR_ELEVATION_REQUIRED 740
#define ERROR_OPERATION_ABORTED 995
#define ERROR_IO_INCOMPLETE 996
#define ERROR_IO_PENDING 997
#define ERROR_NOACCESS 998
#define ERROR_INVALID_FLAGS 1004
#define ERROR_BADDB 1009
#define ERROR_BADKEY 1010
#define ERROR_CANTOPEN 1011
#define ERROR_CANTREAD 1012
#define ERROR_CANTWRITE 1013
#define ERROR_KEY_DELETED 1018
#define ERROR_KEY_HAS_CHILDREN 1020
#define ERROR_PROCESS_ABORTED 1067
#define ERROR_NO_UNICODE_TRANSLATION 1113
#define ERROR_DLL_INIT_FAILED 1114
#define ERROR_IO_DEVICE 1117
#define ERROR_POSSIBLE_DEADLOCK 1131
#define ERROR_DEVICE_NOT_CONNECTED 1167
#define ERROR_NOT_FOUND 1168
#define ERROR_BAD_DEVICE 1200
#define ERROR_CANCELLED 1223
#define ERROR_CONNECTION_REFUSED 1225
#define ERROR_GRACEFUL_DISCONNECT 1226
#define ERROR_ADDRESS_ALREADY_ASSOCIATED 1227
#define ERROR_NETWORK_UNREACHABLE 1231
#define ERROR_HOST_UNREACHABLE 1232
#define ERROR_PORT_UNREACHABLE 1234
#define ERROR_CONNECTION_ABORTED 1236
#define ERROR_PRIVILEGE_NOT_HELD 1314
#define ERROR_INTERNAL_ERROR 1359
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_INVALID_MENU_HANDLE 1401
#define ERROR_CANNOT_FIND_WND_CLASS 1407
#define ERROR_CLASS_ALREADY_EXISTS 1410
#define ERROR_CLASS_DOES_NOT_EXIST 1411
#define ERROR_INVALID_INDEX 1413
#define ERROR_NO_SYSTEM_RESOURCES 1450
#define ERROR_TIMEOUT 1460
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815
#define ERROR_NOT_ENOUGH_QUOTA 1816
#define ERROR_CANT_RESOLVE_FILENAME 1921
#define ERROR_NOT_CONNECTED 2250
#define ERROR_INVALID_STATE 5023

// The wait result that the error table also carries (258).
#ifndef WAIT_TIMEOUT
#define WAIT_TIMEOUT 258
#endif

// ---------------------------------------------------------------------------------------------
// Last error (per thread)
// ---------------------------------------------------------------------------------------------
DWORD GetLastError();
void SetLastError(DWORD error);

namespace platform {
// The Win32 error code that corresponds to a POSIX errno value. A few errno values have
// more than one Windows counterpart depending on the call (EEXIST is ERROR_ALREADY_EXISTS
// here; a file create that refuses an existing file reports ERROR_FILE_EXISTS itself).
DWORD ErrorFromErrno(int err);
// Sets the thread's last error from errno (or the given value) and returns that code.
DWORD SetLastErrorFromErrno(int err);
DWORD SetLastErrorFromErrno();
} // namespace platform

// ---------------------------------------------------------------------------------------------
// FormatMessage
// ---------------------------------------------------------------------------------------------
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

#ifndef LANG_NEUTRAL
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
#endif

// Formats a message as Windows does:
//  - the text is `lpSource` (FORMAT_MESSAGE_FROM_STRING) or the English system text of
//    `dwMessageId` (FORMAT_MESSAGE_FROM_SYSTEM; Win32 codes and the common HRESULTs);
//    FORMAT_MESSAGE_FROM_HMODULE alone finds no message table here and fails with
//    ERROR_RESOURCE_TYPE_NOT_FOUND;
//  - inserts %1..%99 with an optional printf type between '!' (default !s!), escapes %0
//    (end, no line break), %n (CR LF), %r, %t, %space, %., %!, %%;
//  - `Arguments` is a `va_list*`, or with FORMAT_MESSAGE_ARGUMENT_ARRAY a `DWORD_PTR*`
//    array cast to `va_list*` (each element holds one insert; a double's bits for !f!);
//  - a max-width of FORMAT_MESSAGE_MAX_WIDTH_MASK turns the text's own line breaks into
//    spaces and drops trailing ones; other widths are treated as unlimited;
//  - FORMAT_MESSAGE_ALLOCATE_BUFFER: `lpBuffer` is really a `LPWSTR*` that receives a
//    buffer of at least `nSize` characters, a fixed global block released with `LocalFree`
//    (or `GlobalFree`).
// Returns the number of characters stored, without the terminator; 0 with the last error
// set on failure (ERROR_INSUFFICIENT_BUFFER when nSize is too small, ERROR_MR_MID_NOT_FOUND
// for an unknown message, ERROR_INVALID_PARAMETER for a malformed insert).
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                     DWORD nSize, va_list* Arguments);
// The same on narrow text; narrow string inserts (!s!) are char*, !S! wide; the result for
// a system message is in the ANSI code page.
DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                     DWORD nSize, va_list* Arguments);
#define FormatMessage FormatMessageW

// Frees a buffer that FormatMessage (or another call documented so) allocated: null on
// success, the handle itself with ERROR_INVALID_HANDLE for memory it does not know.
HLOCAL LocalFree(HLOCAL mem);

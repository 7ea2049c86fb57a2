// Modules: the program and the shared objects of the suite, loaded by their Windows names,
// and the resources registered with them.
//
// Module handles: an HMODULE/HINSTANCE is the address at which the module's file is
// mapped (the base address dladdr reports), as on Windows; `GetModuleHandle(nullptr)` is
// the program's. `platform::ModuleOfAddress(&anything)` gives the handle of the module that
// holds an address, which is how a library finds its own handle.
//
// Names: "X.dll", "X.DLL" or "X" name the project's shared object "libX.so" (or "X.so", a
// plug-in), looked up without regard to case in the program's folder and then in the
// folder of the platform library. A name with a folder is looked up in that folder only.
// The system libraries the code names ("kernel32.dll", "advapi32.dll", "user32.dll" ...)
// are the platform layer itself, always loaded; `GetProcAddress` on them finds the
// platform functions the code looks up by name.
//
// Resources: the resource compiler's output registers each module's resources at load
// time: any resource by type and name (`RegisterModuleResource`) and the string table
// (`RegisterModuleStrings`). `FindResource`/`LoadResource`/`LockResource`/`SizeofResource`
// and `LoadString` read them. The framework's search order for a resource that may live
// in any module is the resource module (`AfxSetResourceHandle`), then the program, then the
// other modules in the order they registered.
#pragma once

#include "platform/base/WinTypes.h"

#include <map>
#include <string>
#include <type_traits>
#include <vector>

constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;
constexpr DWORD LOAD_IGNORE_CODE_AUTHZ_LEVEL = 0x00000010;
constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE = 0x00000040;
constexpr DWORD LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR = 0x00000100;
constexpr DWORD LOAD_LIBRARY_SEARCH_APPLICATION_DIR = 0x00000200;
constexpr DWORD LOAD_LIBRARY_SEARCH_DEFAULT_DIRS = 0x00001000;

// Standard resource types.
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_DLGINCLUDE MAKEINTRESOURCE(17)
#define RT_ANICURSOR MAKEINTRESOURCE(21)
#define RT_ANIICON MAKEINTRESOURCE(22)
#define RT_HTML MAKEINTRESOURCE(23)
#define RT_MANIFEST MAKEINTRESOURCE(24)

HMODULE LoadLibraryW(LPCWSTR fileName);
// The ANSI form takes a UTF-8 name.
HMODULE LoadLibraryA(LPCSTR fileName);
// The flags are accepted; every module is loaded in full (its resources register as it
// loads, which is what the data-file flags are for).
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
// Ordinals are not supported: an ordinal finds nothing (ERROR_PROC_NOT_FOUND).
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Each LoadLibrary is matched by one FreeLibrary; the module unloads with the last one.
BOOL FreeLibrary(HMODULE module);
HMODULE GetModuleHandleW(LPCWSTR moduleName);
HMODULE GetModuleHandleA(LPCSTR moduleName);
// The module's file (a Linux path). A buffer too small receives the start of the path and
// a terminator; the result is then the buffer size, with ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// Copies string `id` of the module's table (module null: the program). With `bufferMax` 0
// the buffer receives a read-only pointer to the text (not terminated) instead. Returns
// the characters copied (without the terminator), 0 when there is no such string.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferMax);

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resourceData);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL resourceData);

// The framework's module handles: the instance is the program; the resource module is the
// program until a resource library is set.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
// The first module in the framework's search order that holds the resource; the resource
// module when none does.
HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type);

inline HMODULE LoadLibrary(LPCWSTR n)
{
  return LoadLibraryW(n);
}
inline HMODULE LoadLibraryEx(LPCWSTR n, HANDLE r, DWORD f)
{
  return LoadLibraryExW(n, r, f);
}
inline HMODULE GetModuleHandle(LPCWSTR n)
{
  return GetModuleHandleW(n);
}
inline DWORD GetModuleFileName(HMODULE m, LPWSTR f, DWORD s)
{
  return GetModuleFileNameW(m, f, s);
}
inline HRSRC FindResource(HMODULE m, LPCWSTR n, LPCWSTR t)
{
  return FindResourceW(m, n, t);
}
inline HRSRC FindResourceEx(HMODULE m, LPCWSTR t, LPCWSTR n, WORD l)
{
  return FindResourceExW(m, t, n, l);
}

namespace platform {

// A procedure address as the function pointer type `F` it has (null stays null). The cast goes
// through a plain function pointer, the one form the compiler takes as meant between function
// types.
template <class F> F FunctionAs(FARPROC address)
{
  static_assert(std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>,
                "a function pointer type");
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(address));
}

// The handle of the module that holds an address; null when no module does.
HMODULE ModuleOfAddress(const void* address);
// The program's module and the platform library's module.
HMODULE ProgramModule();
HMODULE PlatformModule();

// Adds (or replaces) strings of a module's string table.
void RegisterModuleStrings(HINSTANCE module, const std::map<UINT, std::wstring>& strings);
// Adds (or replaces) one resource. Type and name are MAKEINTRESOURCE values or texts
// (compared without regard to case).
void RegisterModuleResource(HINSTANCE module, LPCWSTR type, LPCWSTR name, std::vector<BYTE> bytes);
// Forgets every resource and string of a module (when it unloads).
void UnregisterModuleResources(HINSTANCE module);
// String `id` from the first module in the framework's search order that has it.
bool FindString(UINT id, std::wstring& text);
// The modules in the framework's search order.
std::vector<HINSTANCE> ResourceSearchOrder();

} // namespace platform

// The COM layer as the system's code uses it: start-up and shut-down of COM on a thread, object
// creation by class identifier or ProgID, and the types of the other COM headers.
//
// Classes: every component class lives in this process. A library that provides classes
// registers each with `platform::com::RegisterClass` (the XML library registers the DOM document
// and the SAX reader when it is linked), and CoCreateInstance creates them for any class
// context. Apartments are not modelled: CoInitialize/CoInitializeEx count per thread and answer
// as Windows does (S_OK first, S_FALSE again, RPC_E_CHANGED_MODE for a different threading
// model), but creating objects does not require them.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

#include <initializer_list>

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();
HRESULT OleInitialize(void* reserved);
void OleUninitialize();

// Results of CoWaitForMultipleHandles besides S_OK.
#ifndef RPC_S_CALLPENDING
#define RPC_S_CALLPENDING (static_cast<HRESULT>(0x80010115u))
#endif
#ifndef RPC_E_NO_SYNC
#define RPC_E_NO_SYNC (static_cast<HRESULT>(0x80010120u))
#endif

// Flags of CoWaitForMultipleHandles.
constexpr DWORD COWAIT_DEFAULT = 0x0;
constexpr DWORD COWAIT_WAITALL = 0x1;
constexpr DWORD COWAIT_ALERTABLE = 0x2;
constexpr DWORD COWAIT_INPUTAVAILABLE = 0x4;

// Waits for one (or, with COWAIT_WAITALL, every) handle. With COWAIT_ALERTABLE the wait serves
// the calling thread's window messages while it waits, as a single-threaded apartment's wait
// serves its calls and messages (when the window layer is loaded; else it only waits).
// S_OK with *index the handle's position (WAIT_ABANDONED_0 + position for an abandoned mutex);
// RPC_S_CALLPENDING when the time ran out; E_INVALIDARG for a null array or index; RPC_E_NO_SYNC
// for no handles; E_NOTIMPL for a wait-all that would serve messages; else the failure of the
// wait as an HRESULT.
HRESULT CoWaitForMultipleHandles(DWORD flags, DWORD milliseconds, ULONG count, const HANDLE* handles,
                                 DWORD* index);

HRESULT ProgIDFromCLSID(REFCLSID clsid, wchar_t** progId);
void* CoTaskMemAlloc(SIZE_T bytes);
void* CoTaskMemRealloc(void* block, SIZE_T bytes);
void CoTaskMemFree(void* block);

namespace platform::com {

// Creates a new object of a class and queries it for `iid` (the object's own reference is
// released, so on success *object holds the only one).
using ClassFactoryFunction = HRESULT (*)(REFIID iid, void** object);

// Registers a class under its identifier and any number of ProgIDs (case-blind). Registering
// the same identifier again replaces the factory. Thread-safe.
void RegisterClass(REFCLSID clsid, ClassFactoryFunction create,
                   std::initializer_list<const wchar_t*> progIds);

// Whether the calling thread has COM initialised (CoInitialize* count above zero).
bool IsThreadInitialized();

} // namespace platform::com

// A library's entry point: the function the system would call when the library is loaded into
// the process and when it leaves it. Here the library declares one static ModuleEntry in its
// own code; its construction (at load time) calls the entry point with DLL_PROCESS_ATTACH and
// the library's module handle, its destruction (at unload or exit) with DLL_PROCESS_DETACH.
// Thread attach and detach are never reported.
#pragma once

#include "platform/base/WinTypes.h"

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

namespace platform {

using ModuleEntryPoint = BOOL (*)(HINSTANCE module, DWORD reason, LPVOID reserved);

class ModuleEntry {
public:
  // `anchor` is any address inside the library (its entry point will do): it names the module.
  ModuleEntry(ModuleEntryPoint entry, const void* anchor);
  ~ModuleEntry();
  ModuleEntry(const ModuleEntry&) = delete;
  ModuleEntry& operator=(const ModuleEntry&) = delete;

  // What the attach call returned: FALSE means the library refused to load.
  BOOL Attached() const { return m_attached; }
  HINSTANCE Module() const { return m_module; }

private:
  ModuleEntryPoint m_entry;
  HINSTANCE m_module;
  BOOL m_attached;
};

} // namespace platform

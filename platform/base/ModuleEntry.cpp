#include "platform/base/ModuleEntry.h"

#include "platform/base/Module.h"

namespace platform {

ModuleEntry::ModuleEntry(ModuleEntryPoint entry, const void* anchor)
    : m_entry(entry), m_module(ModuleOfAddress(anchor)), m_attached(FALSE)
{
  if (m_entry)
    m_attached = m_entry(m_module, DLL_PROCESS_ATTACH, nullptr);
}

ModuleEntry::~ModuleEntry()
{
  // A library that refused to attach is not told that it leaves.
  if (m_entry && m_attached)
    m_entry(m_module, DLL_PROCESS_DETACH, nullptr);
}

} // namespace platform

#include "pemvis/LibraryInit.h"

#include "platform/base/ModuleEntry.h"
#include "platform/mfc/ExtensionLibrary.h"

namespace {

platform::mfc::ExtensionLibrary& Module()
{
  static platform::mfc::ExtensionLibrary module;
  return module;
}

// Called at load and unload of this library.
const platform::ModuleEntry g_entry(&PemvisEntryPoint, reinterpret_cast<const void*>(&PemvisEntryPoint));

} // namespace

BOOL PemvisEntryPoint(HINSTANCE instance, DWORD reason, LPVOID)
{
  return Module().OnEntry(instance, reason);
}

bool PemvisLibraryAttached()
{
  return Module().Attached();
}

/*
 * Ties the plug-in's module to the framework's extension library and loads strings from that same
 * module.
 */
#include "nimqext_plugins/common/PluginLibrary.h"

#include "platform/base/Module.h"
#include "platform/base/ModuleEntry.h"
#include "platform/mfc/ExtensionLibrary.h"

namespace NIMQ_PLUGIN_NS {

namespace {

platform::mfc::ExtensionLibrary& Library()
{
  // Built on first use, so the entry point finds it whatever the order of static initialisation.
  static platform::mfc::ExtensionLibrary library;
  return library;
}

BOOL PluginEntryPoint(HINSTANCE instance, DWORD reason, LPVOID)
{
  return Library().OnEntry(instance, reason);
}

// Called at load and unload of the plug-in's module.
const platform::ModuleEntry g_entry(&PluginEntryPoint, reinterpret_cast<const void*>(&PluginEntryPoint));

} // namespace

HINSTANCE PluginResources()
{
  // The address of a function compiled into this module identifies the plug-in rather than the
  // host.
  return platform::ModuleOfAddress(reinterpret_cast<const void*>(&PluginEntryPoint));
}

bool PluginLibraryAttached()
{
  return Library().Attached();
}

CString LoadPluginString(UINT id)
{
  CString text;
  if (!text.LoadString(PluginResources(), id))
    return CString();
  return text;
}

} // namespace NIMQ_PLUGIN_NS

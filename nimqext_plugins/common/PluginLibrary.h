// The plug-in library as a module of the framework: it registers itself as an extension library
// when it is loaded (linking its resources into the framework's chain) and unregisters when it is
// unloaded. Every text a plug-in shows or writes is loaded from its own module's string table
// through PluginResources(), never from the host's, so two plug-ins may use the same ids.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/String.h"

namespace NIMQ_PLUGIN_NS {

// The plug-in module's handle: where its dialogs and strings are registered.
HINSTANCE PluginResources();
// True once the load registered the library with the framework (and until it is unloaded).
bool PluginLibraryAttached();
// String `id` of the plug-in's own string table; empty when the table has no such string.
CString LoadPluginString(UINT id);

} // namespace NIMQ_PLUGIN_NS

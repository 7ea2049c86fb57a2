#include "pemvis/LibraryInit.h"

#include "platform/base/ModuleEntry.h"
#include "platform/mfc/WinApp.h"

#include <memory>

namespace {

// The framework's record of this extension library, and the link that joins it to the chain.
struct ExtensionModule {
  AFX_EXTENSION_MODULE state;
  std::unique_ptr<CDynLinkLibrary> link;
};

ExtensionModule& Module()
{
  static ExtensionModule module;
  return module;
}

// Called at load and unload of this library.
const platform::ModuleEntry g_entry(&PemvisEntryPoint, reinterpret_cast<const void*>(&PemvisEntryPoint));

} // namespace

BOOL PemvisEntryPoint(HINSTANCE instance, DWORD reason, LPVOID)
{
  ExtensionModule& module = Module();
  if (reason == DLL_PROCESS_ATTACH) {
    if (!AfxInitExtensionModule(module.state, instance))
      return FALSE;
    module.link = std::make_unique<CDynLinkLibrary>(module.state);
  } else if (reason == DLL_PROCESS_DETACH) {
    module.link.reset();
    AfxTermExtensionModule(module.state);
  }
  return TRUE;
}

bool PemvisLibraryAttached()
{
  return Module().state.bInitialized && Module().link != nullptr;
}

// What an extension library's entry point does at load and unload: registers the library with the
// framework and links it into the application's resource chain, then unlinks and unregisters it.
// Each library keeps one of these (a function-local static) and calls OnEntry from its entry point.
#pragma once

#include "platform/mfc/WinApp.h"

#include <memory>

namespace platform::mfc {

class ExtensionLibrary {
public:
  BOOL OnEntry(HINSTANCE instance, DWORD reason)
  {
    if (reason == DLL_PROCESS_ATTACH) {
      if (!AfxInitExtensionModule(m_state, instance))
        return FALSE;
      m_link = std::make_unique<CDynLinkLibrary>(m_state);
    } else if (reason == DLL_PROCESS_DETACH) {
      m_link.reset();
      AfxTermExtensionModule(m_state);
    }
    return TRUE;
  }

  // Registered and linked into the resource chain.
  bool Attached() const { return m_state.bInitialized && m_link != nullptr; }

private:
  AFX_EXTENSION_MODULE m_state;
  std::unique_ptr<CDynLinkLibrary> m_link;
};

} // namespace platform::mfc

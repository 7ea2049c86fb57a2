#include "pemrin/LibraryInit.h"

#include "platform/base/CodePage.h"
#include "platform/base/ModuleEntry.h"
#include "platform/mfc/WinApp.h"

#include <memory>
#include <vector>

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
const platform::ModuleEntry g_entry(&PemrinEntryPoint, reinterpret_cast<const void*>(&PemrinEntryPoint));

} // namespace

BOOL PemrinEntryPoint(HINSTANCE instance, DWORD reason, LPVOID)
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

bool PemrinLibraryAttached()
{
  return Module().state.bInitialized && Module().link != nullptr;
}

CStringA WideToUtf8(LPCWSTR text)
{
  if (text == nullptr || text[0] == L'\0')
    return CStringA();
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0)
    return CStringA();
  std::vector<char> buffer(static_cast<size_t>(size));
  if (::WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer.data(), size, nullptr, nullptr) <= 0)
    return CStringA();
  return CStringA(buffer.data());
}

/*
 * One extension module object, built on first use, serves both the load and unload handler and the
 * attached query, while the text conversion keeps no state.
 */
#include "pemrin/LibraryInit.h"

#include "platform/base/CodePage.h"
#include "platform/base/ModuleEntry.h"
#include "platform/mfc/ExtensionLibrary.h"

#include <memory>
#include <vector>

namespace {

platform::mfc::ExtensionLibrary& Module()
{
  static platform::mfc::ExtensionLibrary module;
  return module;
}

// Called at load and unload of this library.
const platform::ModuleEntry g_entry(&PemrinEntryPoint, reinterpret_cast<const void*>(&PemrinEntryPoint));

} // namespace

BOOL PemrinEntryPoint(HINSTANCE instance, DWORD reason, LPVOID)
{
  return Module().OnEntry(instance, reason);
}

bool PemrinLibraryAttached()
{
  return Module().Attached();
}

CStringA WideToUtf8(LPCWSTR text)
{
  if (text == nullptr || text[0] == L'\0')
    return CStringA();
  // The length -1 makes the size count the terminator too: "é" needs 2 + 1 = 3 bytes, so the
  // buffer can be read as a C string.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0)
    return CStringA();
  std::vector<char> buffer(static_cast<size_t>(size));
  if (::WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer.data(), size, nullptr, nullptr) <= 0)
    return CStringA();
  return CStringA(buffer.data());
}

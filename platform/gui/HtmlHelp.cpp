/*
 * Checks that the named help file exists and hands it to the shell's open verb, with the desktop
 * window as the non-null answer on success.
 */
#include "platform/gui/HtmlHelp.h"

#include "platform/base/File.h"
#include "platform/base/Shell.h"
#include "platform/base/WinError.h"

#include <string>

HWND HtmlHelpW(HWND, LPCWSTR file, UINT command, DWORD_PTR)
{
  if (command != HH_DISPLAY_TOPIC && command != HH_DISPLAY_TOC)
    return nullptr;
  if (!file || !*file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::wstring path = file;
  // The file check needs a plain path: "guide.chm::/intro.htm" becomes "guide.chm".
  if (const size_t topic = path.find(L"::"); topic != std::wstring::npos)
    path.resize(topic);
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecuteW reports success with a value above 32.
  if (reinterpret_cast<INT_PTR>(result) <= 32)
    return nullptr;
  return ::GetDesktopWindow();
}

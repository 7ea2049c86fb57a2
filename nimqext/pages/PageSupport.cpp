/*
 * Finds the module that holds this code once and loads strings from it, and copies a control's
 * text out, giving an empty string for a missing or empty control.
 */
#include "nimqext/pages/PageSupport.h"

#include "platform/base/Module.h"

#include <string>

namespace nimq_ext::pages {

HINSTANCE HostResources()
{
  static const HINSTANCE module = platform::ModuleOfAddress(reinterpret_cast<const void*>(&HostResources));
  return module;
}

CString HostText(UINT id)
{
  CString text;
  text.LoadString(HostResources(), id);
  return text;
}

CString ItemText(HWND window, int id)
{
  HWND item = ::GetDlgItem(window, id);
  const int length = item ? ::GetWindowTextLengthW(item) : 0;
  if (length <= 0)
    return CString();
  // One element more than the length leaves room for the terminator: a text of 5 needs 6.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  ::GetWindowTextW(item, text.data(), length + 1);
  return CString(text.c_str());
}

} // namespace nimq_ext::pages

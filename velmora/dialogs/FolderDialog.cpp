/*
 * Wraps one run of SHBrowseForFolder and turns its callback messages into virtual calls on the
 * object. BrowseForFolder passes `this` as the callback data; CallbackProc uses it to attach the
 * object to the browser's window before OnMessage dispatches. The attachment ends with the browse,
 * and the returned item list belongs to the caller.
 */
#include "velmora/dialogs/FolderDialog.h"

#include "platform/com/Com.h"

#include <vector>

CFolderDialog::CFolderDialog(CWnd* pParent)
{
  m_brinfo.hwndOwner = pParent ? pParent->GetSafeHwnd() : nullptr;
}

CFolderDialog::~CFolderDialog()
{
  // The browser's window is gone once a browse returned; the object never owns it.
  if (m_hWnd)
    Detach();
}

LPITEMIDLIST CFolderDialog::BrowseForFolder(LPCTSTR title, UINT flags, LPCITEMIDLIST root)
{
  std::vector<wchar_t> name(MAX_PATH + 1, L'\0');
  m_brinfo.pidlRoot = root;
  m_brinfo.pszDisplayName = name.data();
  m_brinfo.lpszTitle = title;
  m_brinfo.ulFlags = flags;
  m_brinfo.lpfn = &CFolderDialog::CallbackProc;
  m_brinfo.lParam = reinterpret_cast<LPARAM>(this);
  m_brinfo.iImage = 0;
  LPITEMIDLIST chosen = ::SHBrowseForFolder(&m_brinfo);
  // The name buffer dies with this call, so the kept structure must not go on pointing at it.
  m_brinfo.pszDisplayName = nullptr;
  // The browser's window closed with the browse: a later browse attaches to its own.
  if (m_hWnd)
    Detach();
  // A cancelled browse leaves the display name of the earlier one.
  if (chosen)
    m_displayName = name.data();
  return chosen;
}

int CALLBACK CFolderDialog::CallbackProc(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data)
{
  auto* self = reinterpret_cast<CFolderDialog*>(data);
  if (!self)
    return 0;
  // Attaches at the first message, so OnInitialized can already use the window.
  if (self->m_hWnd != hwnd) {
    if (self->m_hWnd)
      self->Detach();
    self->Attach(hwnd);
  }
  return self->OnMessage(msg, lParam);
}

int CFolderDialog::OnMessage(UINT msg, LPARAM lParam)
{
  switch (msg) {
  case BFFM_INITIALIZED:
    OnInitialized();
    return 0;
  case BFFM_SELCHANGED:
    OnSelChanged(reinterpret_cast<LPCITEMIDLIST>(lParam));
    return 0;
  case BFFM_VALIDATEFAILEDW:
    return OnValidateFailed(reinterpret_cast<LPCTSTR>(lParam));
  default:
    return 0;
  }
}

CString CFolderDialog::PathFromIdList(LPCITEMIDLIST pidl)
{
  wchar_t path[MAX_PATH + 1] = {};
  if (!pidl || !::SHGetPathFromIDList(pidl, path))
    return CString();
  return CString(path);
}

void CFolderDialog::FreeIdList(LPITEMIDLIST pidl)
{
  if (pidl)
    ::CoTaskMemFree(pidl);
}

/*
 * Wraps Win32 menu handles in CMenu objects and updates menu items through command handlers.
 * Attached menus sit in a permanent map shared by all threads under a lock, while FromHandle makes
 * temporary wrappers in a map of the calling thread. An attached object destroys its menu, whereas
 * DeleteTempMap clears the handles of temporary ones before deleting them. AfxUpdateMenuCommands
 * walks a pop-up and lets the target set each command's state through CMenuCmdUI.
 */
#include "platform/mfc/Menu.h"

#include "platform/mfc/Wnd.h"

#include <map>
#include <memory>
#include <mutex>

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {
// Guards the permanent map; the temporary map is per thread and needs no lock.
std::mutex& PermanentLock()
{
  static std::mutex lock;
  return lock;
}
std::map<HMENU, CMenu*>& Permanent()
{
  static std::map<HMENU, CMenu*> map;
  return map;
}
std::map<HMENU, std::unique_ptr<CMenu>>& Temporary()
{
  thread_local std::map<HMENU, std::unique_ptr<CMenu>> map;
  return map;
}
} // namespace

// Destroys the menu still held, so a handle that must outlive the object has to be detached first.
CMenu::~CMenu()
{
  DestroyMenu();
}

CMenu* PASCAL CMenu::FromHandlePermanent(HMENU hMenu)
{
  std::lock_guard lock(PermanentLock());
  auto it = Permanent().find(hMenu);
  return it == Permanent().end() ? nullptr : it->second;
}

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu)
{
  if (!hMenu)
    return nullptr;
  // An attached object comes first, so callers reach the owner and not a second wrapper.
  if (CMenu* menu = FromHandlePermanent(hMenu))
    return menu;
  // Indexing creates an empty slot for a new handle. Later calls on this thread return the same
  // wrapper until DeleteTempMap runs.
  auto& slot = Temporary()[hMenu];
  if (!slot) {
    slot = std::make_unique<CMenu>();
    // Set directly, not through Attach, which would enter the wrapper in the permanent map.
    slot->m_hMenu = hMenu;
  }
  return slot.get();
}

// Pointers that FromHandle took from this thread's temporary map are invalid afterwards.
void PASCAL CMenu::DeleteTempMap()
{
  for (auto& [handle, menu] : Temporary())
    menu->m_hMenu = nullptr; // temporary objects never own their menus
  Temporary().clear();
}

// Takes ownership of the menu. Refuses a null handle, so a failed create or load comes back as
// FALSE, and refuses when the object already holds a menu.
BOOL CMenu::Attach(HMENU hMenu)
{
  if (!hMenu || m_hMenu)
    return FALSE;
  m_hMenu = hMenu;
  std::lock_guard lock(PermanentLock());
  Permanent()[hMenu] = this;
  return TRUE;
}

// Gives the handle and its ownership to the caller; null if none was held.
HMENU CMenu::Detach()
{
  HMENU h = m_hMenu;
  if (h) {
    std::lock_guard lock(PermanentLock());
    auto it = Permanent().find(h);
    // A temporary wrapper is not in the map, and an entry that belongs to another object must
    // stay.
    if (it != Permanent().end() && it->second == this)
      Permanent().erase(it);
  }
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::CreateMenu()
{
  return Attach(::CreateMenu());
}
BOOL CMenu::CreatePopupMenu()
{
  return Attach(::CreatePopupMenu());
}
BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName)
{
  return Attach(::LoadMenuW(AfxFindResourceHandle(lpszResourceName, RT_MENU), lpszResourceName));
}
BOOL CMenu::LoadMenu(UINT nIDResource)
{
  return LoadMenu(MAKEINTRESOURCE(nIDResource));
}
BOOL CMenu::DestroyMenu()
{
  if (!m_hMenu)
    return FALSE;
  // Detach runs first, so the map no longer holds the handle when the menu is destroyed.
  return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
  return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
  return ::InsertMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
  return ::ModifyMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenuItem(UINT uItem, LPMENUITEMINFO info, BOOL fByPos)
{
  return ::InsertMenuItemW(m_hMenu, uItem, fByPos, info);
}
BOOL CMenu::GetMenuItemInfo(UINT uItem, LPMENUITEMINFO info, BOOL fByPos)
{
  return ::GetMenuItemInfoW(m_hMenu, uItem, fByPos, info);
}
BOOL CMenu::SetMenuItemInfo(UINT uItem, LPMENUITEMINFO info, BOOL fByPos)
{
  return ::SetMenuItemInfoW(m_hMenu, uItem, fByPos, info);
}
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
  return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
  return ::RemoveMenu(m_hMenu, nPosition, nFlags);
}
UINT CMenu::GetMenuItemCount() const
{
  // A failure, -1, becomes the largest UINT here.
  return static_cast<UINT>(::GetMenuItemCount(m_hMenu));
}
UINT CMenu::GetMenuItemID(int nPos) const
{
  // Gives 0 for a separator and (UINT)-1 for an item that opens a pop-up.
  return ::GetMenuItemID(m_hMenu, nPos);
}
CMenu* CMenu::GetSubMenu(int nPos) const
{
  // Null if the item opens no pop-up. The wrapper may be temporary, so do not store it.
  return FromHandle(::GetSubMenu(m_hMenu, nPos));
}
int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const
{
  return ::GetMenuStringW(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
  // With a null buffer the call returns just the length. The second call then gets room for the
  // terminator; a missing item has length 0 and yields an empty string.
  const int n = ::GetMenuStringW(m_hMenu, nIDItem, nullptr, 0, nFlags);
  std::wstring buffer(static_cast<size_t>(n) + 1, L'\0');
  ::GetMenuStringW(m_hMenu, nIDItem, buffer.data(), n + 1, nFlags);
  rString = buffer.c_str();
  return n;
}
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
  return ::GetMenuState(m_hMenu, nID, nFlags);
}
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
  return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck);
}
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
  return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
  return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}
BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos)
{
  return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos);
}
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT)
{
  return ::TrackPopupMenuEx(m_hMenu, nFlags, x, y, SafeHwnd(pWnd), nullptr);
}
BOOL CMenu::TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm)
{
  return ::TrackPopupMenuEx(m_hMenu, fuFlags, x, y, SafeHwnd(pWnd), lptpm);
}

// ----- Command state of menu items ---------------------------------------------------------------------

void CMenuCmdUI::Enable(BOOL bOn)
{
  // m_nIndex is a position, not a command id, hence MF_BYPOSITION.
  if (m_pMenu)
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  // Recorded even without a menu, as the handler has made its choice.
  m_bEnableChanged = TRUE;
}

void CMenuCmdUI::SetCheck(int nCheck)
{
  if (m_pMenu)
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

void CMenuCmdUI::SetRadio(BOOL bOn)
{
  if (!m_pMenu)
    return;
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  // The present type is read first, so that only the radio bit changes and the other type bits
  // survive.
  m_pMenu->GetMenuItemInfo(m_nIndex, &info, TRUE);
  info.fType = bOn ? (info.fType | MFT_RADIOCHECK) : (info.fType & ~MFT_RADIOCHECK);
  m_pMenu->SetMenuItemInfo(m_nIndex, &info, TRUE);
  // The radio mark shows only on a checked item, so the check state is set along with the type.
  SetCheck(bOn ? 1 : 0);
}

void CMenuCmdUI::SetText(LPCTSTR lpszText)
{
  if (!m_pMenu || !lpszText)
    return;
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  // Limits the change to the text; the item's id and state stay as they are.
  info.fMask = MIIM_STRING;
  // The cast is needed because the structure is also used for reading; setting does not write to
  // the text.
  info.dwTypeData = const_cast<LPWSTR>(lpszText);
  m_pMenu->SetMenuItemInfo(m_nIndex, &info, TRUE);
}

void AFXAPI AfxUpdateMenuCommands(CMenu* pPopup, CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
  if (!pPopup || !pTarget)
    return;
  // One state object serves the whole pop-up, with its index and id set again for each item.
  CMenuCmdUI state;
  state.m_pMenu = pPopup;
  state.m_nIndexMax = pPopup->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = pPopup->GetMenuItemID(static_cast<int>(state.m_nIndex));
    if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
      continue; // separators and pop-ups
    const UINT before = pPopup->GetMenuItemCount();
    state.m_pSubMenu = nullptr;
    // For ids from 0xF000 up the disable argument is FALSE, whatever the caller asked.
    state.DoUpdate(pTarget, bDisableIfNoHndler && state.m_nID < 0xF000);
    // An update handler may have inserted or removed items (the recent-file list does).
    const UINT after = pPopup->GetMenuItemCount();
    if (after != before) {
      // Steps over inserted items and back over removed ones. At index 4, growth from 10 to 12
      // items gives 6, and the loop goes on at 7. Shrinking to 9 gives 3, so the item that moved
      // into position 4 is visited next; the unsigned difference wraps round to the right value.
      state.m_nIndex += after - before;
      state.m_nIndexMax = after;
    }
  }
}

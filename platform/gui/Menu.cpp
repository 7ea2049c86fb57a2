// The menu API: handles, items and their state, and menus built from resources.
#include "platform/gui/Menu.h"

#include "platform/gui/MenuInternal.h"
#include "platform/gui/ResourceMenu.h"

#include <algorithm>
#include <cwctype>
#include <unordered_set>

namespace platform::gui::menu {

namespace {
std::unordered_set<Menu*>& Live()
{
  static std::unordered_set<Menu*> live;
  return live;
}

HMENU NewMenu(bool popup)
{
  InstallHooks();
  std::lock_guard lock(Lock());
  auto* m = new Menu;
  m->popup = popup;
  Live().insert(m);
  return reinterpret_cast<HMENU>(m);
}
} // namespace

std::recursive_mutex& Lock()
{
  static std::recursive_mutex lock;
  return lock;
}

Menu* Get(HMENU handle)
{
  auto* m = reinterpret_cast<Menu*>(handle);
  return Live().count(m) ? m : nullptr;
}

std::vector<Item> Items(HMENU handle)
{
  std::lock_guard lock(Lock());
  Menu* m = Get(handle);
  return m ? m->items : std::vector<Item>{};
}

std::wstring StripMnemonic(const std::wstring& text, wchar_t* mnemonic)
{
  std::wstring out;
  if (mnemonic)
    *mnemonic = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != L'&' && mnemonic && !*mnemonic)
        *mnemonic = static_cast<wchar_t>(std::towlower(text[i]));
    }
    out += text[i];
  }
  return out;
}

// Finds an item by position or (searching pop-ups too) by command; caller holds Lock().
static Item* Find(HMENU handle, UINT item, UINT flags, Menu** owner = nullptr, size_t* index = nullptr)
{
  Menu* m = Get(handle);
  if (!m)
    return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size())
      return nullptr;
    if (owner)
      *owner = m;
    if (index)
      *index = item;
    return &m->items[item];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    Item& it = m->items[i];
    if (!it.sub && !(it.type & MFT_SEPARATOR) && it.id == item) {
      if (owner)
        *owner = m;
      if (index)
        *index = i;
      return &it;
    }
    if (it.sub)
      if (Item* found = Find(it.sub, item, flags, owner, index))
        return found;
  }
  return nullptr;
}

static Item FromFlags(UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
  Item it;
  it.type = flags &
            (MFT_SEPARATOR | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW | MFT_RIGHTJUSTIFY | MF_BITMAP);
  it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (flags & MF_POPUP)
    it.sub = reinterpret_cast<HMENU>(idOrPopup);
  else
    it.id = static_cast<UINT>(idOrPopup);
  if (flags & (MF_OWNERDRAW))
    it.data = reinterpret_cast<ULONG_PTR>(text);
  else if (flags & MF_BITMAP)
    it.bitmap = reinterpret_cast<HBITMAP>(const_cast<wchar_t*>(text));
  else if (text && !(flags & MF_SEPARATOR))
    it.text = text;
  return it;
}

static void BuildFromTemplate(HMENU into, const std::vector<MenuTemplateItem>& items)
{
  for (const MenuTemplateItem& t : items) {
    if (t.IsPopup()) {
      HMENU sub = CreatePopupMenu();
      BuildFromTemplate(sub, t.children);
      AppendMenuW(into, MF_POPUP | (t.state & (MF_GRAYED | MF_DISABLED)), reinterpret_cast<UINT_PTR>(sub),
                  t.text.c_str());
      if (t.id) {
        std::lock_guard lock(Lock());
        Get(into)->items.back().id = t.id;
      }
    } else if (t.IsSeparator()) {
      AppendMenuW(into, MF_SEPARATOR, 0, nullptr);
    } else {
      const UINT flags = (t.flags | t.type | t.state) & ~(MF_POPUP | MF_OWNERDRAW | MF_BITMAP);
      AppendMenuW(into, flags, t.id, t.text.c_str());
    }
  }
}

} // namespace platform::gui::menu

using namespace platform::gui::menu;

HMENU CreateMenu()
{
  return NewMenu(false);
}

HMENU CreatePopupMenu()
{
  return NewMenu(true);
}

BOOL IsMenu(HMENU menu)
{
  std::lock_guard lock(Lock());
  return Get(menu) != nullptr;
}

BOOL DestroyMenu(HMENU handle)
{
  std::vector<HMENU> subs;
  {
    std::lock_guard lock(Lock());
    Menu* m = Get(handle);
    if (!m) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    for (const Item& it : m->items)
      if (it.sub)
        subs.push_back(it.sub);
    Live().erase(m);
    delete m;
  }
  for (HMENU sub : subs)
    DestroyMenu(sub);
  return TRUE;
}

HMENU LoadMenuW(HINSTANCE module, LPCWSTR name)
{
  auto tmpl = platform::gui::LoadMenuTemplate(module, name);
  if (!tmpl)
    return nullptr;
  HMENU menu = CreateMenu();
  BuildFromTemplate(menu, tmpl->items);
  return menu;
}

BOOL InsertMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
  std::lock_guard lock(Lock());
  Menu* m = Get(handle);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  size_t at = m->items.size();
  if (position != static_cast<UINT>(-1)) {
    Menu* owner = nullptr;
    size_t index = 0;
    if (Find(handle, position, flags, &owner, &index)) {
      m = owner;
      at = index;
    }
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), FromFlags(flags, idOrPopup, text));
  return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
  return InsertMenuW(menu, static_cast<UINT>(-1), flags & ~MF_BYPOSITION, idOrPopup, text);
}

BOOL ModifyMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
  std::lock_guard lock(Lock());
  Item* it = Find(handle, position, flags);
  if (!it)
    return FALSE;
  *it = FromFlags(flags, idOrPopup, text);
  return TRUE;
}

static BOOL Erase(HMENU handle, UINT position, UINT flags, bool destroy)
{
  HMENU sub = nullptr;
  {
    std::lock_guard lock(Lock());
    Menu* owner = nullptr;
    size_t index = 0;
    if (!Find(handle, position, flags, &owner, &index))
      return FALSE;
    sub = owner->items[index].sub;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  }
  if (destroy && sub)
    DestroyMenu(sub);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
  return Erase(menu, position, flags, true);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
  return Erase(menu, position, flags, false);
}

int GetMenuItemCount(HMENU handle)
{
  std::lock_guard lock(Lock());
  Menu* m = Get(handle);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int pos)
{
  std::lock_guard lock(Lock());
  Menu* m = Get(handle);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size() || m->items[pos].sub)
    return static_cast<UINT>(-1);
  return m->items[pos].id;
}

HMENU GetSubMenu(HMENU handle, int pos)
{
  std::lock_guard lock(Lock());
  Menu* m = Get(handle);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size())
    return nullptr;
  return m->items[pos].sub;
}

int GetMenuStringW(HMENU handle, UINT item, LPWSTR text, int max, UINT flags)
{
  std::lock_guard lock(Lock());
  Item* it = Find(handle, item, flags);
  if (!it)
    return 0;
  const int n = static_cast<int>(it->text.size());
  if (!text || max <= 0)
    return n;
  const int copied = std::min(n, max - 1);
  std::copy_n(it->text.c_str(), copied, text);
  text[copied] = 0;
  return copied;
}

UINT GetMenuState(HMENU handle, UINT item, UINT flags)
{
  std::lock_guard lock(Lock());
  Item* it = Find(handle, item, flags);
  if (!it)
    return static_cast<UINT>(-1);
  UINT state = it->state | it->type;
  if (it->sub) {
    Menu* sub = Get(it->sub);
    state |= MF_POPUP | ((sub ? static_cast<UINT>(sub->items.size()) : 0u) << 8);
  }
  return state;
}

DWORD CheckMenuItem(HMENU handle, UINT item, UINT flags)
{
  std::lock_guard lock(Lock());
  Item* it = Find(handle, item, flags);
  if (!it)
    return static_cast<DWORD>(-1);
  const DWORD previous = it->state & MF_CHECKED;
  it->state = (it->state & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

BOOL EnableMenuItem(HMENU handle, UINT item, UINT flags)
{
  std::lock_guard lock(Lock());
  Item* it = Find(handle, item, flags);
  if (!it)
    return -1;
  const BOOL previous = static_cast<BOOL>(it->state & (MF_GRAYED | MF_DISABLED));
  it->state = (it->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

BOOL CheckMenuRadioItem(HMENU handle, UINT first, UINT last, UINT check, UINT flags)
{
  std::lock_guard lock(Lock());
  Menu* m = Get(handle);
  if (!m)
    return FALSE;
  BOOL found = FALSE;
  for (size_t i = 0; i < m->items.size(); ++i) {
    Item& it = m->items[i];
    const UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : it.id;
    if (key < first || key > last || it.sub)
      continue;
    it.type |= MFT_RADIOCHECK;
    it.state = (it.state & ~MF_CHECKED) | (key == check ? MF_CHECKED : 0);
    found = found || key == check;
  }
  return found;
}

BOOL SetMenuDefaultItem(HMENU handle, UINT item, UINT byPosition)
{
  std::lock_guard lock(Lock());
  Menu* m = Get(handle);
  if (!m)
    return FALSE;
  BOOL found = FALSE;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const bool match = byPosition ? i == item : m->items[i].id == item;
    m->items[i].state = (m->items[i].state & ~MF_DEFAULT) | (match ? MF_DEFAULT : 0);
    found = found || match;
  }
  return found || item == static_cast<UINT>(-1);
}

BOOL HiliteMenuItem(HWND, HMENU handle, UINT item, UINT flags)
{
  std::lock_guard lock(Lock());
  Item* it = Find(handle, item, flags);
  if (!it)
    return FALSE;
  it->state = (it->state & ~MF_HILITE) | (flags & MF_HILITE);
  return TRUE;
}

BOOL SetMenuItemBitmaps(HMENU handle, UINT item, UINT flags, HBITMAP, HBITMAP)
{
  std::lock_guard lock(Lock());
  return Find(handle, item, flags) != nullptr; // check marks are always drawn by the menu
}

BOOL InsertMenuItemW(HMENU handle, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
  if (!info)
    return FALSE;
  Item it;
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
    it.type = info->fType & ~MFT_STRING;
  if (info->fMask & MIIM_STATE)
    it.state = info->fState;
  if (info->fMask & MIIM_ID)
    it.id = info->wID;
  if (info->fMask & MIIM_SUBMENU)
    it.sub = info->hSubMenu;
  if (info->fMask & MIIM_DATA)
    it.data = info->dwItemData;
  if (info->fMask & MIIM_BITMAP)
    it.bitmap = info->hbmpItem;
  if ((info->fMask & MIIM_STRING ||
       (info->fMask & MIIM_TYPE && !(info->fType & (MFT_SEPARATOR | MFT_OWNERDRAW)))) &&
      info->dwTypeData)
    it.text = info->dwTypeData;
  std::lock_guard lock(Lock());
  Menu* m = Get(handle);
  if (!m)
    return FALSE;
  size_t at = m->items.size();
  Menu* owner = nullptr;
  size_t index = 0;
  if (Find(handle, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &owner, &index)) {
    m = owner;
    at = index;
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(it));
  return TRUE;
}

BOOL GetMenuItemInfoW(HMENU handle, UINT item, BOOL byPosition, LPMENUITEMINFOW info)
{
  std::lock_guard lock(Lock());
  Item* it = Find(handle, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it || !info)
    return FALSE;
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
    info->fType = it->type;
  if (info->fMask & MIIM_STATE)
    info->fState = it->state;
  if (info->fMask & MIIM_ID)
    info->wID = it->id;
  if (info->fMask & MIIM_SUBMENU)
    info->hSubMenu = it->sub;
  if (info->fMask & MIIM_DATA)
    info->dwItemData = it->data;
  if (info->fMask & MIIM_BITMAP)
    info->hbmpItem = it->bitmap;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    const UINT n = static_cast<UINT>(it->text.size());
    if (info->dwTypeData && info->cch > 0) {
      const UINT copied = std::min(n, info->cch - 1);
      std::copy_n(it->text.c_str(), copied, info->dwTypeData);
      info->dwTypeData[copied] = 0;
    }
    info->cch = n;
  }
  return TRUE;
}

BOOL SetMenuItemInfoW(HMENU handle, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
  std::lock_guard lock(Lock());
  Item* it = Find(handle, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it || !info)
    return FALSE;
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
    it->type = info->fType;
  if (info->fMask & MIIM_STATE)
    it->state = info->fState;
  if (info->fMask & MIIM_ID)
    it->id = info->wID;
  if (info->fMask & MIIM_SUBMENU)
    it->sub = info->hSubMenu;
  if (info->fMask & MIIM_DATA)
    it->data = info->dwItemData;
  if (info->fMask & MIIM_BITMAP)
    it->bitmap = info->hbmpItem;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE))
    it->text = info->dwTypeData ? info->dwTypeData : L"";
  return TRUE;
}

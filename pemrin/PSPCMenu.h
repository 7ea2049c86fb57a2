// VU21PSPCMenu: a finger-sized pop-up menu of its own making. A modeless dialog draws a list of
// items with check marks and sub-menu arrows, opens sub-menus beside their items and reports the
// chosen item to a window as WM_COMMAND (item id, 0).
//
// Menus live on the heap. Ownership: a menu that is a sub-menu (added to another menu with
// MF_POPUP) belongs to that menu and is deleted by it, once, when the owner purges its sub-menus,
// empties itself (DestroyMenu) or is deleted; its window closing does not delete it. A menu that
// belongs to no other deletes itself when its window is destroyed.
#pragma once

#include "pemrin/MenuIds.h"
#include "platform/base/Collections.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/GdiObject.h"

class VU21PSPCMenu : public CDialog {
public:
  struct MENUITEM {
    UINT flags = 0; // MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
    // The command id, or for MF_POPUP the sub-menu (VU21PSPCMenu*): pointer-sized here.
    UINT_PTR id = 0;
    CString text;
    RECT rect{}; // the item's place in the menu's client area
  };

  explicit VU21PSPCMenu(CWnd* parent);
  ~VU21PSPCMenu() override;

  // `idOrSubMenu` is a VU21PSPCMenu* for MF_POPUP, which then belongs to this menu.
  void AddItem(UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text);
  BOOL EnableItem(UINT id, BOOL enable);
  BOOL CheckItem(UINT id, BOOL check);
  int GetItemCount() const { return static_cast<int>(m_items.GetSize()); }
  // Opens the menu with its bottom-left corner at (x, y) (screen pixels); the choice goes to
  // `notify`, the dialog's parent.
  void Show(DWORD x, DWORD y, CWnd* notify);
  // Removes every item (deleting the sub-menus), hot item none, width and height 0.
  void DestroyMenu();

  int HotItem() const { return m_hot; }
  int MenuWidth() const { return m_width; }
  int MenuHeight() const { return m_height; }
  const MENUITEM& Item(int i) const { return m_items[i]; }

protected:
  // Deletes the sub-menus of the MF_POPUP items (and theirs), each once.
  void PurgeSubMenus();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnCancel() override;
  void PostNcDestroy() override;

  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnPaint();
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

private:
  int ItemAt(CPoint point) const;
  bool Inside(CPoint point) const;
  void Close();

  DWORD m_x = 0;
  DWORD m_y = 0;
  CFont m_font;
  LOGFONTW m_logFont{};
  int m_hot = -1;
  CWnd* m_notify = nullptr;
  CArray<MENUITEM, MENUITEM&> m_items;
  int m_height = 0;
  int m_width = 0;
  RECT m_windowRect{};
  // Set when another menu holds this one as a sub-menu (it deletes this one).
  bool m_owned = false;
  // Set when an item of this menu (or of one of its sub-menus) was chosen.
  bool m_chosen = false;
  // A press waits for a sub-menu; the window went meanwhile and the object is deleted after it.
  bool m_waiting = false;
  bool m_deleteLater = false;
};

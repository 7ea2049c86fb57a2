// CMFCMenuButton: a push button that opens a pop-up menu. A click (or Space, Enter or the Down
// key while it has the focus) shows m_hMenu beside the button and tracks it; the chosen command
// lands in m_nMenuResult (0 when the menu was cancelled) and, when an item was chosen, the
// parent gets the button's BN_CLICKED. OnShowMenu is the place where a derived button prepares
// the menu just before it opens. The menu stays the caller's: the button never destroys it.
#pragma once

#include "platform/mfc/Controls.h"

class CMFCMenuButton : public CButton {
  DECLARE_DYNAMIC(CMFCMenuButton)
public:
  CMFCMenuButton() = default;
  ~CMFCMenuButton() override;

  // The button's image (drawn by the button as its icon); with `bAutoDestroy` the button
  // destroys it when it gets another one or goes.
  void SetImage(HICON hIcon, BOOL bAutoDestroy = TRUE);
  HICON GetImage() const { return m_hImage; }

  // Shows the menu and reports the choice; called by a click and the keys.
  virtual void OnShowMenu();

  // The pop-up to show (not owned).
  HMENU m_hMenu = nullptr;
  // The command chosen the last time the menu was shown; 0 when it was cancelled.
  int m_nMenuResult = 0;
  // The menu opens to the right of the button (and the arrow points right) instead of below it.
  BOOL m_bRightArrow = FALSE;
  // The system's menu rather than the framework's own look; both are the system's menu here.
  BOOL m_bOSMenu = TRUE;
  // The button stays pressed while its menu is open.
  BOOL m_bStayPressed = FALSE;

  // Where the menu opens (screen coordinates) for the button's window rectangle.
  CPoint MenuOrigin(const CRect& buttonRect) const;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void DrawArrow();
  HICON m_hImage = nullptr;
  bool m_ownsImage = false;
  bool m_showing = false;
};

// The shortcut bar: a grid of bitmap buttons in a rectangle of a window, each giving quick
// access to one machine function. The machine models fill it (GetShortcutButtons) with one
// CAppShortcut per button; CAppShortcutMgr places the buttons the user wants shown in the grid,
// and its configuration dialog (CShortCutsDlg) lets the user choose them. The choice lives in
// memory only.
#pragma once

#include "platform/mfc/Afx.h"

#include <vector>

class VU21BitmapButton;

class CAppShortcut {
public:
  CAppShortcut() = default;
  CAppShortcut(VU21BitmapButton* pButton, const wchar_t* description, const wchar_t* key, bool bVisible,
               bool bListed);

  VU21BitmapButton* m_pButton = nullptr; // not owned
  CString m_strDescription;              // shown in the configuration list
  CString m_strKey;                      // the machine model's fixed name of the shortcut
  bool m_bVisible = true;                // the user wants the button shown
  bool m_bListed = true;                 // shown in the configuration dialog
};

class CAppShortcutMgr : public std::vector<CAppShortcut> {
public:
  // The bar's area is the window rectangle of control nAreaCtrlID of pParent (in pParent's client
  // coordinates). Negative directions make the size and pitch negative: the grid then starts at
  // the right or bottom edge.
  CAppShortcutMgr(CWnd* pParent, UINT nDlgParam, UINT nAreaCtrlID, int cx, int cy, int dx, int dy,
                  bool bLeftToRight, bool bTopToBottom, bool bByRows);
  virtual ~CAppShortcutMgr();
  CAppShortcutMgr(const CAppShortcutMgr&) = default;
  CAppShortcutMgr& operator=(const CAppShortcutMgr&) = default;

  // Appends a copy of a shortcut that has a button; one without is ignored.
  virtual void push_back(const CAppShortcut& s);
  // Lays the buttons out in rcArea: only visible shortcuts take a slot, and a visible shortcut
  // whose button is disabled keeps its slot empty.
  void Move(RECT& rcArea);
  // Shows the buttons of visible shortcuts with enabled buttons, hides the others; no moves.
  void Update();
  void SetNoTopRow(bool noTopRow) { m_bNoTopRow = noTopRow; }
  // Runs the configuration dialog; after OK lays the bar out again and returns true. The text
  // is not used.
  bool RunModalConfigurationDlg(const wchar_t* text);

  int XOrigin() const { return m_xOrigin; }
  int YOrigin() const { return m_yOrigin; }
  const RECT& Area() const { return m_rcArea; }

private:
  CWnd* m_pParent;
  UINT m_nAreaCtrlID;
  UINT m_nDlgParam;
  bool m_bByRows;
  int m_xOrigin = 0;
  int m_yOrigin = 0;
  int m_cx;
  int m_cy;
  int m_dx;
  int m_dy;
  RECT m_rcArea{0, 0, 0, 0};
  bool m_bNoTopRow = false;
};

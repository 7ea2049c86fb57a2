/*
 * Keeps a list of buttons and lays the visible ones out in a grid inside a rectangle. The
 * constructor measures that rectangle once and fixes the signs of size and pitch. Adding a
 * shortcut places nothing, so Move has to run after the list is filled. Update only shows or
 * hides, and a confirmed configuration dialog ends in a new Move over the area last used.
 */
#include "pemrin/AppShortcutMgr.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/ShortCutsDlg.h"

#include <cstdlib>

CAppShortcut::CAppShortcut(VU21BitmapButton* pButton, const wchar_t* description, const wchar_t* key,
                           bool bVisible, bool bListed)
    : m_pButton(pButton), m_strDescription(description), m_strKey(key), m_bVisible(bVisible),
      m_bListed(bListed)
{
}

CAppShortcutMgr::CAppShortcutMgr(CWnd* pParent, UINT nDlgParam, UINT nAreaCtrlID, int cx, int cy, int dx, int dy,
                                 bool bLeftToRight, bool bTopToBottom, bool bByRows)
    : m_pParent(pParent), m_nAreaCtrlID(nAreaCtrlID), m_nDlgParam(nDlgParam), m_bByRows(bByRows),
      m_cx(bLeftToRight ? cx : -cx), m_cy(bTopToBottom ? cy : -cy), m_dx(bLeftToRight ? dx : -dx),
      m_dy(bTopToBottom ? dy : -dy)
{
  RECT area{0, 0, 0, 0};
  if (pParent && pParent->m_hWnd)
    if (CWnd* control = pParent->GetDlgItem(static_cast<int>(nAreaCtrlID))) {
      control->GetWindowRect(&area);
      pParent->ScreenToClient(&area);
    }
  // The list is still empty here, so this call only records the area and the origin; without a
  // window or control the area is all zeros.
  Move(area);
}

CAppShortcutMgr::~CAppShortcutMgr() = default;

void CAppShortcutMgr::push_back(const CAppShortcut& s)
{
  // Move dereferences m_pButton without a test and relies on this filter.
  if (s.m_pButton)
    std::vector<CAppShortcut>::push_back(s);
}

void CAppShortcutMgr::Move(RECT& rcArea)
{
  m_rcArea = rcArea;
  // A negative size puts the origin one button inside the far edge: right 800 and cx 100 give m_cx
  // -100 and origin 700.
  m_xOrigin = m_cx > 0 ? rcArea.left : rcArea.right + m_cx;
  m_yOrigin = m_cy > 0 ? rcArea.top : rcArea.bottom + m_cy;
  if (empty())
    return;
  // The sizes are never 0 (the caller's promise); an area smaller than one button has no room.
  const int columns = std::abs(rcArea.right - rcArea.left) / std::abs(m_cx);
  const int rows = std::abs(rcArea.bottom - rcArea.top) / std::abs(m_cy);
  int n = 0;
  for (CAppShortcut& s : *this) {
    CWnd* button = s.m_pButton;
    const bool enabled = button->m_hWnd && button->IsWindowEnabled();
    if (button->m_hWnd)
      button->ShowWindow(s.m_bVisible && enabled ? SW_SHOW : SW_HIDE);
    if (!s.m_bVisible)
      continue;
    // When filling by columns, this leaves the first slot of each column free: with 4 rows the
    // slots 0, 4 and 8 are passed over.
    if (m_bNoTopRow && rows > 0 && n % rows == 0)
      ++n;
    int x = m_xOrigin;
    int y = m_yOrigin;
    if (m_bByRows && columns > 0) {
      x += (n % columns) * m_dx;
      y += (n / columns) * m_dy;
    } else if (!m_bByRows && rows > 0) {
      // With 4 rows, n = 5 lands in column 1, row 1.
      x += (n / rows) * m_dx;
      y += (n % rows) * m_dy;
    }
    if (button->m_hWnd)
      button->SetWindowPos(nullptr, x, y, std::abs(m_cx), std::abs(m_cy), SWP_NOZORDER | SWP_NOACTIVATE);
    ++n;
  }
}

void CAppShortcutMgr::Update()
{
  for (CAppShortcut& s : *this)
    if (s.m_pButton && s.m_pButton->m_hWnd)
      s.m_pButton->ShowWindow(s.m_bVisible && s.m_pButton->IsWindowEnabled() ? SW_SHOW : SW_HIDE);
}

bool CAppShortcutMgr::RunModalConfigurationDlg(const wchar_t*)
{
  CShortCutsDlg dialog(this, m_pParent, m_nDlgParam);
  if (dialog.DoModal() != IDOK)
    return false;
  RECT area = m_rcArea;
  Move(area);
  return true;
}

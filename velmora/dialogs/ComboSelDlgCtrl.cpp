/*
 * Builds a window that stacks a drop-down list over several child dialogs and swaps the visible
 * one as the choice changes. AddDialog only records entries; Create makes the windows, measures
 * them and lays them out. The position in m_entries doubles as the combo box index, and
 * OnSelChange relies on that to find the panel to show.
 */
#include "velmora/dialogs/ComboSelDlgCtrl.h"

#include "platform/mfc/MessageMap.h"
#include "velmora/StringManager.h"

#include <algorithm>

namespace {
// The size the window and the combo box start with, before the panels size them.
constexpr int kComboSelInitialSize = 10;
} // namespace

BEGIN_MESSAGE_MAP(CComboSelDlgCtrl, CWnd)
ON_CBN_SELCHANGE(CComboSelDlgCtrl::kComboId, &CComboSelDlgCtrl::OnSelChange)
END_MESSAGE_MAP()

CComboSelDlgCtrl::CComboSelDlgCtrl() = default;

// The panel objects belong to the caller but are dereferenced here, so they must outlive this
// control.
CComboSelDlgCtrl::~CComboSelDlgCtrl()
{
  for (Entry& entry : m_entries)
    if (entry.panel && entry.panel->GetSafeHwnd())
      entry.panel->DestroyWindow();
  if (m_combo.GetSafeHwnd())
    m_combo.DestroyWindow();
  if (GetSafeHwnd())
    DestroyWindow();
}

void CComboSelDlgCtrl::AddDialog(CDialog* panel, UINT templateId, const CString& name)
{
  m_entries.push_back(Entry{panel, templateId, name, 0});
}

void CComboSelDlgCtrl::AddDialog(CDialog* panel, UINT templateId, UINT nameId)
{
  m_entries.push_back(Entry{panel, templateId, CString(), nameId});
}

BOOL CComboSelDlgCtrl::Create(CWnd* parent, UINT id)
{
  const CRect ignored(0, 0, 0, 0);
  return Create(L"static", L"", WS_CHILD | WS_VISIBLE, ignored, parent, id);
}

BOOL CComboSelDlgCtrl::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT&,
                              CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
  // The panels decide the size; the rectangle given is not used.
  const CRect start(0, 0, kComboSelInitialSize, kComboSelInitialSize);
  if (!CWnd::Create(lpszClassName, lpszWindowName, dwStyle, start, pParentWnd, nID, pContext))
    return FALSE;
  if (pParentWnd)
    SetFont(pParentWnd->GetFont(), FALSE);
  if (!m_combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL, start,
                      this, kComboId))
    return FALSE;
  // The font must be set before the height is measured: a closed drop-down list takes its height
  // from its font, not from the size passed to Create.
  m_combo.SetFont(GetFont(), FALSE);
  CRect comboRect;
  m_combo.GetWindowRect(&comboRect);
  const int h = comboRect.Height();

  int width = 0, height = 0;
  for (Entry& entry : m_entries) {
    if (!entry.panel || !entry.panel->Create(entry.templateId, this))
      return FALSE;
    // Tab moves into the panel's controls.
    entry.panel->ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    // The combo box has no CBS_SORT, so item n stays entry n.
    m_combo.AddString(entry.nameId ? velmora::ResourceString(entry.nameId) : entry.name);
    CRect panelRect;
    entry.panel->GetWindowRect(&panelRect);
    width = std::max(width, panelRect.Width());
    height = std::max(height, panelRect.Height());
  }

  // Panels of 200x100 and 150x120 under a 21-high combo box give a 206x150 window, with every
  // panel 200x120 at (3, 27).
  SetWindowPos(nullptr, 0, 0, width + 2 * kMargin, height + h + 3 * kMargin, SWP_NOZORDER | SWP_NOACTIVATE);
  m_combo.SetWindowPos(nullptr, kMargin, kMargin, width, h, SWP_NOZORDER | SWP_NOACTIVATE);
  for (Entry& entry : m_entries)
    entry.panel->SetWindowPos(nullptr, kMargin, h + 2 * kMargin, width, height,
                              SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  if (!m_entries.empty()) {
    m_current = 0;
    m_combo.SetCurSel(0);
    m_entries[0].panel->ShowWindow(SW_SHOW);
  }
  return TRUE;
}

void CComboSelDlgCtrl::OnSelChange()
{
  const int chosen = m_combo.GetCurSel();
  // GetCurSel gives -1 when nothing is chosen.
  if (chosen < 0 || chosen >= static_cast<int>(m_entries.size()))
    return;
  // Hiding comes first, so choosing the current panel again leaves it visible.
  if (m_current >= 0)
    m_entries[static_cast<size_t>(m_current)].panel->ShowWindow(SW_HIDE);
  m_entries[static_cast<size_t>(chosen)].panel->ShowWindow(SW_SHOW);
  m_current = chosen;
}

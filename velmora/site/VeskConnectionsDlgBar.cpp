#include "velmora/site/VeskConnectionsDlgBar.h"

#include "velmora/resources/SiteConnectionsResource.h"

IMPLEMENT_DYNAMIC(VeskConnectionsDlgBar, CDockablePane)

BEGIN_MESSAGE_MAP(VeskConnectionsDlgBar, CDockablePane)
ON_WM_SIZE()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()


VeskConnectionsDlgBar::VeskConnectionsDlgBar(VeskConnectionsLayout* layout)
    : m_list(layout), m_layout(&m_list.Layout()) // the settings' layout unless one is given
{
}

CRect VeskConnectionsDlgBar::StoredRect() const
{
  CRect r(0, 0, 200, 200);
  if (!IsStoredDocked()) {
    r.left = m_layout->paneLeft;
    r.top = m_layout->paneTop;
  }
  if (m_layout->paneWidth != 0)
    r.right = r.left + m_layout->paneWidth;
  if (m_layout->paneHeight != 0)
    r.bottom = r.top + m_layout->paneHeight;
  return r;
}

bool VeskConnectionsDlgBar::IsStoredDocked() const
{
  return m_layout->paneTop == -1 && m_layout->paneLeft == -1;
}

BOOL VeskConnectionsDlgBar::Create(CFrameWnd* frame, LPCTSTR caption, VeskClientManagerBase* manager)
{
  const CRect rect = StoredRect();
  if (!CDockablePane::Create(caption, frame, rect, TRUE, kPaneId, kPaneStyle, 0x20, 15))
    return FALSE;
  CRect client;
  GetPaneClientRect(&client);
  if (!m_list.Create(kListStyle, CRect(client.left, client.top, client.left + rect.Width(), client.top + rect.Height()),
                     this, IDC_CONNECTIONS_LIST))
    return FALSE;
  m_list.Initialise(manager);
  EnableDocking(CBRS_ALIGN_BOTTOM);
  return TRUE;
}

void VeskConnectionsDlgBar::PlaceAsStored()
{
  if (!m_hWnd)
    return;
  const bool visible = m_layout->paneVisible != 0;
  if (IsStoredDocked())
    DockToFrameWindow(CBRS_ALIGN_BOTTOM);
  else
    FloatPane(StoredRect(), DM_UNKNOWN, visible);
  if (!visible)
    ShowPane(FALSE, FALSE, FALSE);
}

void VeskConnectionsDlgBar::SaveState()
{
  if (!m_list.m_hWnd)
    return;
  m_layout->paneVisible = IsVisible() ? 1 : 0;
  CRect r;
  if (CPaneFrameWnd* mini = GetParentMiniFrame()) {
    mini->GetWindowRect(&r);
    m_layout->paneTop = r.top;
    m_layout->paneLeft = r.left;
  } else {
    GetWindowRect(&r);
    m_layout->paneTop = m_layout->paneLeft = -1;
  }
  m_layout->paneWidth = r.Width();
  m_layout->paneHeight = r.Height();
}

void VeskConnectionsDlgBar::ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate)
{
  CDockablePane::ShowPane(bShow, bDelay, bActivate);
  m_layout->paneVisible = bShow ? 1 : 0;
}

void VeskConnectionsDlgBar::OnSize(UINT nType, int cx, int cy)
{
  if (m_hWnd && m_list.m_hWnd) {
    // The list fills the pane below its caption (the caption is part of the client area here).
    CRect client;
    GetPaneClientRect(&client);
    m_list.SetWindowPos(nullptr, client.left, client.top, client.Width(), client.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE);
    m_layout->paneWidth = cx;
    m_layout->paneHeight = cy;
  }
  CDockablePane::OnSize(nType, cx, cy);
}

void VeskConnectionsDlgBar::OnSetFocus(CWnd*)
{
  if (m_list.m_hWnd)
    m_list.SetFocus();
}

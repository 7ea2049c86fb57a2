/*
 * Owns the three pages of the grid properties dialog and lays the one for the selected tab over
 * the tab control. The page objects live as long as the control, but their windows exist once
 * CreatePages has run, and ShowSelectedPage passes over a page without one. A tab change comes
 * back to the control by reflection and leads to ShowSelectedPage.
 */
#include "velmora/dialogs/GridSurfacesTabCtrl.h"

#include "velmora/dialogs/GridColorationDlg.h"
#include "velmora/dialogs/GridSurfacesTab.h"
#include "velmora/dialogs/LumbraksDlg.h"
#include "velmora/resources/GridPagesResource.h"
#include "velmora/resources/GridPropertiesResource.h"

namespace {

constexpr UINT kTemplates[CGridSurfacesTabCtrl::kPageCount] = {IDD_GRID_SURFACES_TAB, IDD_GRID_COLORATION,
                                                               IDD_REAL_TIME_UPDATES};

// A page made from a pop-up template becomes a plain child of `parent`.
void MakeChild(CDialog& page, CWnd* parent)
{
  page.ModifyStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_CHILD);
  page.ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
  // The child style is set before the parent changes, because SetParent does not alter WS_POPUP or
  // WS_CHILD itself.
  page.SetParent(parent);
}

} // namespace

BEGIN_MESSAGE_MAP(CGridSurfacesTabCtrl, CTabCtrl)
ON_NOTIFY_REFLECT_EX(TCN_SELCHANGE, &CGridSurfacesTabCtrl::OnSelChange)
END_MESSAGE_MAP()

CGridSurfacesTabCtrl::CGridSurfacesTabCtrl()
    : m_definition(new CGridSurfacesTab), m_coloration(new CGridColorationDlg), m_updates(new CLumbraksDlg)
{
}

CGridSurfacesTabCtrl::~CGridSurfacesTabCtrl()
{
  for (int i = 0; i < kPageCount; ++i)
    if (CDialog* page = Page(i); page && page->m_hWnd)
      page->DestroyWindow();
  delete m_updates;
  delete m_coloration;
  delete m_definition;
}

CDialog* CGridSurfacesTabCtrl::Page(int index) const
{
  switch (index) {
  case 0:
    return m_definition;
  case 1:
    return m_coloration;
  case 2:
    return m_updates;
  default:
    return nullptr;
  }
}

UINT CGridSurfacesTabCtrl::PageTemplate(int index)
{
  return index >= 0 && index < kPageCount ? kTemplates[index] : 0;
}

bool CGridSurfacesTabCtrl::CreatePages()
{
  CWnd* parent = GetParent();
  bool all = true;
  for (int i = 0; i < kPageCount; ++i) {
    CDialog* page = Page(i);
    // Skipping pages that have a window lets a repeated call make just those that failed before.
    if (page->m_hWnd)
      continue;
    if (!page->Create(kTemplates[i], parent)) {
      all = false;
      continue;
    }
    if (i > 0)
      MakeChild(*page, parent);
  }
  return all;
}

void CGridSurfacesTabCtrl::ShowSelectedPage()
{
  CRect area;
  GetClientRect(&area);
  AdjustRect(FALSE, &area);
  // The pages are siblings of the tab control, so the area goes through screen coordinates into
  // the parent's client coordinates.
  ClientToScreen(&area);
  if (CWnd* parent = GetParent())
    parent->ScreenToClient(&area);
  for (int i = 0; i < kPageCount; ++i)
    if (CDialog* page = Page(i); page->m_hWnd)
      page->SetWindowPos(&CWnd::wndTop, area.left, area.top, area.Width(), area.Height(), SWP_HIDEWINDOW);
  // With no tab selected GetCurSel gives -1, Page gives null and the pages stay hidden.
  if (CDialog* shown = Page(GetCurSel()); shown && shown->m_hWnd)
    shown->ShowWindow(SW_SHOW);
}

BOOL CGridSurfacesTabCtrl::OnSelChange(NMHDR*, LRESULT* pResult)
{
  ShowSelectedPage();
  if (pResult)
    *pResult = 0;
  // FALSE lets the notification go on to the parent.
  return FALSE;
}

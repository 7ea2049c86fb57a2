/*
 * Fits an MDI child frame to the plan view and rebuilds its dynamic menus whenever a pop-up opens.
 * OnInitMenuPopup finds the as-built menu by its caption and passes its first two sub-menus to the
 * static fill functions, which empty them and refill them from the active view and its document.
 * An item's id carries the choice as a base id plus a mode or position, so these ids must fit the
 * command ranges mapped in the plan view.
 */
#include "velmora/views/QJ3PlanFrame.h"
#include "velmora/cameras/CameraProgram.h"

#include "AsBuiltClientView/ClientView.h"
#include "AsBuiltClientViewOrvan/RenderCacheConfigureorvan.h"
#include "velmora/AsBuiltProjectHandle.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/views/QJ3PlanView.h"

#include "velmora/resources/PlanViewResource.h"
#include "velmora/resources/VelmoraResource.h"
#include <map>
#include <string>

IMPLEMENT_DYNCREATE(CQJ3PlanFrame, CMDIChildWndEx)

BEGIN_MESSAGE_MAP(CQJ3PlanFrame, CMDIChildWndEx)
ON_WM_CLOSE()
ON_WM_INITMENUPOPUP()
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

BOOL CQJ3PlanFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                              CCreateContext* pContext)
{
  // Calls CMDIChildWnd directly, so an override in the immediate base CMDIChildWndEx is passed
  // over.
  return CMDIChildWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

void CQJ3PlanFrame::ActivateFrame(int nCmdShow)
{
  // The first call replaces the caller's show command; later calls keep it.
  if (!m_activatedOnce) {
    m_activatedOnce = TRUE;
    nCmdShow = SW_SHOWMAXIMIZED;
  }
  CMDIChildWndEx::ActivateFrame(nCmdShow);
}

void CQJ3PlanFrame::OnSysCommand(UINT nID, LPARAM lParam)
{
  CFrameWnd::OnSysCommand(nID, lParam);
}

void CQJ3PlanFrame::OnClose()
{
  // A print preview of this frame's view is left as its Escape key leaves it; the frame stays.
  CView* view = GetActiveView();
  if (HWND preview = view ? platform::mfc::PrintPreviewWindowOf(view) : nullptr) {
    ::SendMessageW(preview, WM_KEYDOWN, VK_ESCAPE, 0);
    // The base handler is not reached, so closing the frame takes a second request once the
    // preview has gone.
    return;
  }
  CFrameWnd::OnClose();
}

void CQJ3PlanFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
  CMDIChildWndEx::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
  if (bSysMenu || !pPopupMenu)
    return;
  // The site cameras' pop-up lists the cameras the site knows now.
  velmora::cameras::FillSiteCamerasMenu(pPopupMenu);
  const CString asBuilt = velmora::ResourceString(IDS_ASBUILT_MENU);
  // Searched by position, since an item that opens a sub-menu is not found by a command id. The
  // resource string must equal the menu's caption.
  for (int i = 0; i < static_cast<int>(pPopupMenu->GetMenuItemCount()); ++i) {
    CString text;
    pPopupMenu->GetMenuString(i, text, MF_BYPOSITION);
    CMenu* sub = pPopupMenu->GetSubMenu(i);
    if (sub && text == asBuilt) {
      auto* view = dynamic_cast<CQJ3PlanView*>(GetActiveView());
      // The sub-menus are taken by place: render modes first, layers second. If the active view is
      // not a plan view, both lists are just emptied.
      FillRenderModeMenu(sub->GetSubMenu(0), view);
      FillAsBuiltLayerMenu(sub->GetSubMenu(1), view ? view->GetDocument() : nullptr);
      return;
    }
  }
}

CString CQJ3PlanFrame::RenderModeText(int mode)
{
  // Indexed by the mode number, so the order of the entries matters.
  static const UINT names[] = {IDS_RENDER_MODE_NONE, IDS_RENDER_MODE_CUT_FILL, IDS_RENDER_MODE_PASSES,
                               IDS_RENDER_MODE_HEIGHT};
  if (mode >= 0 && mode < 4)
    return velmora::ResourceString(names[mode]);
  // The further modes have no display string of their own: their configuration names serve.
  try {
    return CString(asbuilt_client_view_orvan::RenderCacheConfigureorvan::RenderModeName(mode).c_str());
  } catch (...) {
    return CString();
  }
}

void CQJ3PlanFrame::FillRenderModeMenu(CMenu* menu, CQJ3PlanView* view)
{
  if (!menu)
    return;
  while (menu->GetMenuItemCount() > 0)
    menu->RemoveMenu(0, MF_BYPOSITION);
  if (!view || !view->m_renderConfigure)
    return;
  int inserted = 0;
  for (int mode : view->m_renderConfigure->availableModes) {
    const CString text = RenderModeText(mode);
    // A mode without text ends the list; it is not skipped.
    if (inserted == 10 || text.IsEmpty())
      break;
    // The id follows the mode, not the place in the menu: mode 3 gets the first id plus 3 even as
    // the top item.
    menu->AppendMenu(MF_STRING, ID_RENDER_MODE_FIRST + static_cast<UINT>(mode), text);
    ++inserted;
  }
}

void CQJ3PlanFrame::FillAsBuiltLayerMenu(CMenu* menu, CQJ3Doc* doc)
{
  if (!menu)
    return;
  while (menu->GetMenuItemCount() > 0)
    menu->RemoveMenu(0, MF_BYPOSITION);
  if (!doc || !doc->m_asBuiltProject || !doc->m_asBuiltProject->project)
    return;
  // The map sorts by name, so a layer's position, and with it its id, can shift when a name is
  // added.
  std::map<std::wstring, asbuilt_client_view::SiteLayerInfo> names;
  doc->m_asBuiltProject->project->GetAsBuiltLayerNames(names);
  menu->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_ASBUILT_LAYER_FIRST,
                   velmora::ResourceString(IDS_ASBUILT_LAYER_NONE));
  UINT position = 1;
  for (const auto& entry : names) {
    if (position >= 10)
      break;
    menu->InsertMenu(position, MF_BYPOSITION | MF_STRING, ID_ASBUILT_LAYER_FIRST + position,
                     entry.first.c_str());
    ++position;
  }
}

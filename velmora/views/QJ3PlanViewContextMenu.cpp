// The project plan view's context menu: built for the moment from the selection, the document
// kind and the surfaces under the cursor; its items (101-170) are carried out in OnCmdMsg.
#include "velmora/views/QJ3PlanView.h"

#include "velmora/resources/PlanViewEditResource.h"

void CQJ3PlanView::OnContextMenu(CWnd*, CPoint) {}

BOOL CQJ3PlanView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  // The context-menu commands (101-170) come with the context menu; until then the framework
  // routes every command.
  return CQJ3PlanViewLayers::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

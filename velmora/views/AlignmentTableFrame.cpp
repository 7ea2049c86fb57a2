/*
 * Builds a two-row split window and passes its commands to the pane they belong to. Each handler
 * looks its pane up through TablePane or DrawingPane and does nothing when there is none. View
 * commands go to the drawing through its own command dispatch, while element, export and print
 * commands call the pane's methods directly. The update handlers derive the enabled state from the
 * same lookups, so the panes must exist before most commands are offered.
 */
#include "velmora/views/AlignmentTableFrame.h"

#include "tessam/road/GeoRoad.h"
#include "velmora/resources/AlignmentWindowResource.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/views/AlignmentTableView.h"
#include "velmora/views/AlignmentView.h"

// OnCreateClient makes the panes from their run-time classes, and this macro lets the framework
// make the frame itself the same way, through the default constructor.
IMPLEMENT_DYNCREATE(CAlignmentTableFrame, CMDIChildWndEx)

// The view commands the drawing pane carries out itself (zoom in and out under both their ids,
// zoom previous and window, pan, select, the two scale-bar ids and the background colour).
#define ALIGNWIN_DRAWING_COMMAND(id)                                                                         \
  ON_COMMAND_RANGE(id, id, &CAlignmentTableFrame::OnDrawingCommand)                                          \
  ON_UPDATE_COMMAND_UI_RANGE(id, id, &CAlignmentTableFrame::OnUpdateDrawingCommand)

BEGIN_MESSAGE_MAP(CAlignmentTableFrame, CMDIChildWndEx)
ALIGNWIN_DRAWING_COMMAND(ID_MENU_ZOOM_IN)
ALIGNWIN_DRAWING_COMMAND(ID_ZOOM_IN)
ALIGNWIN_DRAWING_COMMAND(ID_MENU_ZOOM_OUT)
ALIGNWIN_DRAWING_COMMAND(ID_ZOOM_OUT)
ALIGNWIN_DRAWING_COMMAND(ID_ZOOM_PREVIOUS)
ALIGNWIN_DRAWING_COMMAND(ID_PAN)
ALIGNWIN_DRAWING_COMMAND(ID_SELECT)
ALIGNWIN_DRAWING_COMMAND(ID_MENU_SCALE_BAR)
ALIGNWIN_DRAWING_COMMAND(ID_ALIGNWIN_SCALE_BAR)
ALIGNWIN_DRAWING_COMMAND(ID_BACKGROUND_COLOR)
ON_COMMAND_RANGE(ID_ZOOM_WINDOW, ID_ZOOM_WINDOW, &CAlignmentTableFrame::OnDrawingCommand)
ON_UPDATE_COMMAND_UI(ID_ZOOM_WINDOW, &CAlignmentTableFrame::OnUpdateZoomWindow)
ON_COMMAND(ID_ZOOM_EXTENTS, &CAlignmentTableFrame::OnZoomExtents)
ON_UPDATE_COMMAND_UI(ID_ZOOM_EXTENTS, &CAlignmentTableFrame::OnUpdateAlwaysEnabled)
ON_COMMAND(ID_ALIGNWIN_ELEMENT_ADD, &CAlignmentTableFrame::OnAddElement)
ON_COMMAND(ID_ALIGNWIN_ELEMENT_INSERT, &CAlignmentTableFrame::OnInsertElement)
ON_COMMAND(ID_ALIGNWIN_ELEMENT_DELETE, &CAlignmentTableFrame::OnDeleteElement)
ON_COMMAND(ID_TABLE_ADD, &CAlignmentTableFrame::OnAddElement)
ON_COMMAND(ID_TABLE_INSERT, &CAlignmentTableFrame::OnInsertElement)
ON_COMMAND(ID_TABLE_DELETE, &CAlignmentTableFrame::OnDeleteElement)
ON_UPDATE_COMMAND_UI(ID_ALIGNWIN_ELEMENT_ADD, &CAlignmentTableFrame::OnUpdateTableCommand)
ON_UPDATE_COMMAND_UI(ID_ALIGNWIN_ELEMENT_INSERT, &CAlignmentTableFrame::OnUpdateTableCommand)
ON_UPDATE_COMMAND_UI(ID_ALIGNWIN_ELEMENT_DELETE, &CAlignmentTableFrame::OnUpdateTableCommand)
ON_UPDATE_COMMAND_UI(ID_TABLE_ADD, &CAlignmentTableFrame::OnUpdateTableCommand)
ON_UPDATE_COMMAND_UI(ID_TABLE_INSERT, &CAlignmentTableFrame::OnUpdateTableCommand)
ON_UPDATE_COMMAND_UI(ID_TABLE_DELETE, &CAlignmentTableFrame::OnUpdateTableCommand)
ON_COMMAND(ID_ALIGNWIN_SAVE_TEXT, &CAlignmentTableFrame::OnSaveAsText)
ON_UPDATE_COMMAND_UI(ID_ALIGNWIN_SAVE_TEXT, &CAlignmentTableFrame::OnUpdateTableCommand)
ON_COMMAND(ID_ALIGNWIN_PRINT_TABLE, &CAlignmentTableFrame::OnPrintTable)
ON_COMMAND(ID_ALIGNWIN_PREVIEW_TABLE, &CAlignmentTableFrame::OnPreviewTable)
ON_COMMAND(ID_ALIGNWIN_PRINT_GRAPH, &CAlignmentTableFrame::OnPrintGraph)
ON_COMMAND(ID_ALIGNWIN_PREVIEW_GRAPH, &CAlignmentTableFrame::OnPreviewGraph)
ON_UPDATE_COMMAND_UI(ID_ALIGNWIN_PRINT_TABLE, &CAlignmentTableFrame::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(ID_ALIGNWIN_PREVIEW_TABLE, &CAlignmentTableFrame::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(ID_ALIGNWIN_PRINT_GRAPH, &CAlignmentTableFrame::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(ID_ALIGNWIN_PREVIEW_GRAPH, &CAlignmentTableFrame::OnUpdateAlwaysEnabled)
END_MESSAGE_MAP()

#undef ALIGNWIN_DRAWING_COMMAND

CAlignmentTableFrame::~CAlignmentTableFrame() = default;

CAlignmentTableView* CAlignmentTableFrame::TablePane() const
{
  // The window handle is tested first because a splitter that has not been created has no panes to
  // ask for; GetPane asserts on a missing one.
  if (!m_splitter.GetSafeHwnd() || m_splitter.GetRowCount() < 2)
    return nullptr;
  // GetPane returns a plain CWnd, so a pane of another class gives null here rather than a wrong
  // pointer.
  return dynamic_cast<CAlignmentTableView*>(m_splitter.GetPane(0, 0));
}

CAlignmentView* CAlignmentTableFrame::DrawingPane() const
{
  if (!m_splitter.GetSafeHwnd() || m_splitter.GetRowCount() < 2)
    return nullptr;
  return dynamic_cast<CAlignmentView*>(m_splitter.GetPane(1, 0));
}

BOOL CAlignmentTableFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
  // The splitter takes the id AFX_IDW_PANE_FIRST because the frame's layout gives the remaining
  // client area to the child with that id.
  if (!m_splitter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
    return FALSE;
  // Each pane starts with the full width and half the height: a client 800 high gives 400 to each.
  // Without a create structure both sizes are 0.
  const CSize half(lpcs ? lpcs->cx : 0, lpcs ? lpcs->cy / 2 : 0);
  // If either view cannot be made, FALSE is returned and the creation of the whole frame fails.
  if (!m_splitter.CreateView(0, 0, RUNTIME_CLASS(CAlignmentTableView), half, pContext) ||
      !m_splitter.CreateView(1, 0, RUNTIME_CLASS(CAlignmentView), half, pContext))
    return FALSE;
  // The table becomes the active view; the views' own initial updates come when the framework
  // shows the frame.
  InitialUpdateFrame(nullptr, FALSE);
  return TRUE;
}

void CAlignmentTableFrame::OnDrawingCommand(UINT id)
{
  // The command goes straight to the drawing's dispatch and not to the active view, so it works
  // while the table has the focus. A view passes on what it doesn't handle to its document, not
  // back to the frame, so this cannot loop.
  if (CAlignmentView* drawing = DrawingPane())
    drawing->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

void CAlignmentTableFrame::OnUpdateDrawingCommand(CCmdUI* pCmdUI)
{
  CAlignmentView* drawing = DrawingPane();
  if (!drawing) {
    pCmdUI->Enable(FALSE);
    return;
  }
  // A command whose state the drawing does not set is simply offered.
  pCmdUI->Enable(TRUE);
  // Runs after Enable(TRUE) so that the drawing's own update handler, where it has one, has the
  // last word on state and check mark.
  drawing->OnCmdMsg(pCmdUI->m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), pCmdUI, nullptr);
}

void CAlignmentTableFrame::OnZoomExtents()
{
  if (CAlignmentView* drawing = DrawingPane())
    drawing->ZoomToExtents(CAlignmentView::kZoomExplicit);
}

// Zoom window has its own update handler because it also shows a check mark while the drawing's
// cursor is in that mode.
void CAlignmentTableFrame::OnUpdateZoomWindow(CCmdUI* pCmdUI)
{
  CAlignmentView* drawing = DrawingPane();
  pCmdUI->Enable(drawing != nullptr);
  pCmdUI->SetCheck(drawing && drawing->TestCursorMode(planview_ZoomWindow) ? 1 : 0);
}

void CAlignmentTableFrame::OnAddElement()
{
  if (CAlignmentTableView* table = TablePane())
    table->AddElement();
}

void CAlignmentTableFrame::OnInsertElement()
{
  if (CAlignmentTableView* table = TablePane())
    table->InsertElement();
}

void CAlignmentTableFrame::OnDeleteElement()
{
  if (CAlignmentTableView* table = TablePane())
    table->DeleteElement();
}

// With an alignment that has no elements yet, add and save stay enabled while insert and delete
// are greyed. Without a table pane or an alignment everything routed here is greyed. Both sets of
// ids, the window's and the table's, have to be listed in needsElements.
void CAlignmentTableFrame::OnUpdateTableCommand(CCmdUI* pCmdUI)
{
  CAlignmentTableView* table = TablePane();
  CGeoRoad* road = table ? table->Road() : nullptr;
  const UINT id = pCmdUI->m_nID;
  const bool needsElements = id == ID_ALIGNWIN_ELEMENT_INSERT || id == ID_ALIGNWIN_ELEMENT_DELETE ||
                             id == ID_TABLE_INSERT || id == ID_TABLE_DELETE;
  pCmdUI->Enable(road && (!needsElements || road->NumberHorizontalElements() > 0));
}

void CAlignmentTableFrame::OnSaveAsText()
{
  if (CAlignmentTableView* table = TablePane())
    table->SaveAsTextFile();
}

void CAlignmentTableFrame::OnPrintTable()
{
  if (CAlignmentTableView* table = TablePane())
    table->OnFilePrint();
}

void CAlignmentTableFrame::OnPreviewTable()
{
  if (CAlignmentTableView* table = TablePane()) {
    // The preview notes the frame's active view so that it can go back to it at the end, hence the
    // table is activated before the preview starts.
    SetActiveView(table);
    table->OnFilePrintPreview();
  }
}

void CAlignmentTableFrame::OnPrintGraph()
{
  if (CAlignmentView* drawing = DrawingPane())
    drawing->OnFilePrint();
}

void CAlignmentTableFrame::OnPreviewGraph()
{
  if (CAlignmentView* drawing = DrawingPane()) {
    // Activated first for the same reason as the table in OnPreviewTable.
    SetActiveView(drawing);
    drawing->OnFilePrintPreview();
  }
}

void CAlignmentTableFrame::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI)
{
  // Presence of the pane is not tested here; the command handlers do that themselves and do
  // nothing without it.
  pCmdUI->Enable(TRUE);
}

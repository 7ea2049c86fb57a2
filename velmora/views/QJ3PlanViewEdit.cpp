// The project plan view's editing commands: cut, copy, paste and select all, deleting points, a
// TIN clipped to the selection boundary, the current plane's boundary and the entity
// information window. Every change ends with the views notified and an undo step recorded.
#include "velmora/views/QJ3PlanView.h"
#include "tessam/BorrowedSurface.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/WaitCursor.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "velmora/ProgressBar.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/PlanViewEditResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/views/QJ3InfoView.h"

#include <Poco/Logger.h>

#include <memory>

// Carries out the edit commands on the document's project, driven by two kinds of selection:
// entities marked in the project itself, and a boundary the view builds from its rectangle corners
// or polygon points. The clipboard is a second CQJ3File, so copy and paste use the same
// CopySelected calls with source and target exchanged. Command bodies run inside RunGuarded, and
// the OnUpdate handlers repeat their preconditions to enable or disable the items. A command that
// changes geometry deletes or adds first, then recalculates the point cuts where they are
// affected, and calls NotifyAndRecord last, when the project is in its final state.
CQJ3File* CQJ3PlanView::s_clipboardForTests = nullptr;

namespace {

constexpr UINT kInfoFrameResource = 11;

bool AnySelected(const CQJ3File& project)
{
  return project.TotalNumberSelectedPoints() || project.TotalNumberSelectedPLines() ||
         project.TotalNumberSelectedControlPoints() || project.TotalNumberSelectedLabels();
}

// Keeps the order of the vertices and does not repeat the first one at the end. An empty list
// gives an empty line, the same value OnPlaneBoundaryRemove uses to clear a perimeter.
CGeoPolyLine PolylineOf(const std::vector<geo_nee>& vertices)
{
  CGeoPolyLine line;
  for (const geo_nee& v : vertices)
    line.push_back(CGeoPoint(v));
  return line;
}

} // namespace

// The static override wins, so a test can supply a clipboard without an application object.
// Otherwise the result is null when the running application is not a CMyVelmoraApp, and callers
// must check for that.
CQJ3File* CQJ3PlanView::ClipboardProject() const
{
  if (s_clipboardForTests)
    return s_clipboardForTests;
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  return app ? app->ClipboardProject() : nullptr;
}

// Gives the corners without a closing repeat and with elevation 0. Cursor modes other than
// rectangle and polygon give an empty list.
std::vector<geo_nee> CQJ3PlanView::SelectionBoundary() const
{
  std::vector<geo_nee> boundary;
  if (m_cursorMode == planview_Select) {
    const geo_nee& a = m_rectCorner1;
    const geo_nee& b = m_rectCorner2;
    // One unset coordinate is enough to give no boundary; otherwise the GEO_UNSET marker would be
    // used as a real position.
    if (a.north == GEO_UNSET || a.east == GEO_UNSET || b.north == GEO_UNSET || b.east == GEO_UNSET)
      return boundary;
    // The corners go round the rectangle, each differing from the one before in a single
    // coordinate. Corners at north 10, east 20 and north 30, east 50 give (10,20), (10,50),
    // (30,50), (30,20); exchanging the last two would make the outline cross itself.
    boundary = {{a.north, a.east, 0}, {a.north, b.east, 0}, {b.north, b.east, 0}, {b.north, a.east, 0}};
  } else if (m_cursorMode == planview_Polygon) {
    boundary = m_polygonPoints;
    // A closed polygon carries one extra point at its end, which is dropped here: four stored
    // points give three corners. An open polygon keeps all its points.
    if (m_polygonClosed && !boundary.empty())
      boundary.pop_back();
    for (geo_nee& v : boundary)
      v.elev = 0;
  }
  return boundary;
}

// The size is taken after the closing point is dropped, so at least three corners are needed. A
// selection rectangle does not qualify, whatever its size.
bool CQJ3PlanView::SelectionPolygonEnclosesArea() const
{
  return m_cursorMode == planview_Polygon && m_polygonClosed && SelectionBoundary().size() > 2;
}

// The null sender makes the document update all its views, this one included.
void CQJ3PlanView::NotifyAndRecord(LPARAM hint, UINT undoId, UINT redoId)
{
  CQJ3Doc* doc = GetDocument();
  doc->UpdateAllViews(nullptr, hint, nullptr);
  doc->PushUndoState(undoId, redoId);
}

// Returns false only when there is no clipboard, before anything is changed. Otherwise the
// previous contents are discarded, and the result is true even if nothing was selected.
bool CQJ3PlanView::CopySelectionToClipboard(bool withControlPoints)
{
  CQJ3File* clipboard = ClipboardProject();
  if (!clipboard)
    return false;
  CQJ3File& project = GetDocument()->ProjectFile();
  CProgressBar bar(velmora::ResourceString(IDS_PV_COPYING_TO_CLIPBOARD), 50, 100);
  clipboard->Reset();
  // OnUpdateEditPaste compares this name with the open project's to recognise a paste back into
  // the source.
  clipboard->SetName(project.Name());
  clipboard->CopySelectedPoints(project, &bar);
  clipboard->CopySelectedPLines(project, &bar);
  clipboard->CopySelectedLabels(project, &bar);
  if (withControlPoints)
    clipboard->CopySelectedControlPoints(project, &bar);
  return true;
}

void CQJ3PlanView::OnEditCut()
{
  RunGuarded("cut", [this] {
    CQJ3File& project = GetDocument()->ProjectFile();
    // Stays IDNO when no control points are selected, so the last deletion is passed over. When
    // the question is asked, Cancel leaves before the clipboard is touched, No cuts everything but
    // the control points, and Yes deletes those too.
    int answer = IDNO;
    if (project.TotalNumberSelectedControlPoints()) {
      answer = AfxMessageBox(velmora::ResourceString(IDS_PV_CONFIRM_DELETE_CONTROL_POINTS),
                             MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDCANCEL)
        return;
    }
    // Without the clipboard nothing is deleted: a cut never loses what it could not copy.
    if (!CopySelectionToClipboard(false))
      return;
    CWaitCursor wait;
    if (project.TotalNumberSelectedPoints()) {
      project.DeleteSelectedPoints(qjfile_MainSelection);
      project.PurgeDeletedPoints(nullptr);
    }
    if (project.TotalNumberSelectedPLines()) {
      project.DeleteSelectedPLines();
      project.PurgeDeletedPLines();
    }
    if (project.TotalNumberSelectedLabels()) {
      project.DeleteSelectedLabels();
      project.PurgeDeletedLabels();
    }
    // Read before the loop, because the deletion removes the very triangles being counted. The
    // flag later decides both the recalculation and the hint sent to the views.
    const bool triangles = project.NumberOfSelectedTriIndices() > 0;
    for (std::uint16_t i = 0; i < project.NumberOfTins(); ++i)
      project.Tin(i)->DeleteSelectedTriangles();
    // A point over a deleted triangle has no cut to the TIN any more, and the as-built design
    // layer draws the TIN without it.
    if (triangles) {
      project.RecalcPointSurfaceCuts(nullptr);
      GetDocument()->UpdateAsBuiltDesignSurface();
    }
    if (answer == IDYES)
      project.DeleteSelectedControlPoints();
    // Must come after the deletions above, since each of them works from the selection.
    ClearSelection();
    // Deleted triangles: the views take the TINs again (the profile its sections).
    NotifyAndRecord(triangles ? qj3hint_Tins : 0, IDS_UNDO_DELETE_ENTITIES, IDS_REDO_DELETE_ENTITIES);
  });
}

void CQJ3PlanView::OnUpdateEditCut(CCmdUI* pCmdUI)
{
  const CQJ3File& project = GetDocument()->ProjectFile();
  pCmdUI->Enable(AnySelected(project) || project.NumberOfSelectedTriIndices() > 0);
}

void CQJ3PlanView::OnEditCopy()
{
  RunGuarded("copy", [this] { CopySelectionToClipboard(true); });
}

// Selected triangles alone do not enable Copy, as they do Cut, because CopySelectionToClipboard
// has no step for triangles.
void CQJ3PlanView::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
  const CQJ3File& project = GetDocument()->ProjectFile();
  pCmdUI->Enable(AnySelected(project) && ClipboardProject() != nullptr);
}

void CQJ3PlanView::OnEditPaste()
{
  RunGuarded("paste", [this] {
    CQJ3File* clipboard = ClipboardProject();
    if (!clipboard)
      return;
    CQJ3File& project = GetDocument()->ProjectFile();
    CWaitCursor wait;
    // The CopySelected calls take only what is selected in their source, so the clipboard's
    // contents are selected first.
    clipboard->SelectAllVisible(nullptr);
    {
      // Each bar lives in its own block, so it is gone before the next one is created.
      CProgressBar bar(velmora::ResourceString(IDS_PV_ADDING_POINTS), 50, 100);
      project.CopySelectedPoints(*clipboard, &bar);
    }
    {
      CProgressBar bar(velmora::ResourceString(IDS_PV_ADDING_LINEWORK), 50, 100);
      project.CopySelectedPLines(*clipboard, &bar);
    }
    {
      CProgressBar bar(velmora::ResourceString(IDS_PV_ADDING_LABELS), 50, 100);
      project.CopySelectedLabels(*clipboard, &bar);
    }
    // The pasted points come without cuts; they take theirs from where they now are.
    project.RecalcPointSurfaceCuts(nullptr);
    // The clipboard is emptied after use, so one cut or copy serves one paste.
    clipboard->Reset();
    NotifyAndRecord(1, IDS_PV_UNDO_ADD_POINTS_LINEWORK, IDS_PV_REDO_ADD_POINTS_LINEWORK);
  });
}

// Projects are told apart by name alone: two different projects with the same name count as one,
// and Paste stays disabled between them.
void CQJ3PlanView::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
  const CQJ3File* clipboard = ClipboardProject();
  const CQJ3File& project = GetDocument()->ProjectFile();
  pCmdUI->Enable(
      clipboard && clipboard->Name() != project.Name() &&
      (clipboard->NumberOfPLines(qjfile_AllLayers, 0) || clipboard->NumberOfPoints(qjfile_AllLayers, 0)));
}

void CQJ3PlanView::OnSelectAll()
{
  RunGuarded("select all", [this] {
    if (RotatedGridActive())
      CancelRotatedGrid();
    CProgressBar bar(velmora::ResourceString(IDS_PV_BUILDING_SELECTION), 50, 100);
    GetDocument()->ProjectFile().SelectAllVisible(&bar);
    // Selecting changes no project data, so the views are updated directly and no undo step is
    // pushed.
    GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
  });
}

void CQJ3PlanView::OnDeletePoints()
{
  RunGuarded("delete points", [this] {
    CQJ3File& project = GetDocument()->ProjectFile();
    if (project.TotalNumberSelectedPoints()) {
      project.DeleteSelectedPoints(qjfile_MainSelection);
      project.PurgeDeletedPoints(nullptr);
    }
    ClearSelection();
    NotifyAndRecord(0, IDS_UNDO_DELETE_ENTITIES, IDS_REDO_DELETE_ENTITIES);
  });
}

void CQJ3PlanView::OnUpdateDeletePoints(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(GetDocument()->ProjectFile().TotalNumberSelectedPoints() > 0);
}

// Builds a flat TIN from the boundary and pairs it as design with the current TIN as existing
// surface in a CGeoCutFillTIN. The resulting triangles become a new current TIN, while the source
// TIN stays in the project. A selection rectangle works as well as a polygon.
void CQJ3PlanView::OnClipTinToSelection()
{
  RunGuarded("clip TIN", [this] {
    CQJ3Doc* doc = GetDocument();
    CQJ3File& project = doc->ProjectFile();
    CGeoTIN* current = project.CurrentTin();
    const std::vector<geo_nee> boundary = SelectionBoundary();
    auto outline = std::make_unique<CGeoTIN>();
    if (!boundary.empty()) {
      // A corner clicked twice is one point of the outline: the loop runs through the number the
      // TIN gives back for each corner, not through the corners' places in the list.
      std::vector<std::uint32_t> loop;
      for (const geo_nee& corner : boundary) {
        const std::uint32_t at = outline->AddUniquePoint(corner, 0.0);
        // If the corners come back as points 0, 1, 1, 2, 0, the second 1 is skipped here and the
        // final 0 is removed after the loop, leaving 0, 1, 2. Only neighbours are compared, so a
        // point met again later stays in the loop.
        if (at != GEOTIN_NONE && (loop.empty() || loop.back() != at))
          loop.push_back(at);
      }
      if (loop.size() > 1 && loop.front() == loop.back())
        loop.pop_back();
      outline->CreateRegion(static_cast<std::uint32_t>(loop.size()), loop.data());
    }
    if (!current || !outline->Triangulate(64, 0, 0, nullptr))
      return; // a boundary that does not triangulate ends the command without a word
    auto clipped = std::make_unique<CGeoCutFillTIN>();
    {
      // Both wrappers are detached from their TINs on every path, so neither TIN is freed twice.
      CBorrowedSurface design(outline.get(), geosurf_TIN);
      CBorrowedSurface existing(current, geosurf_TIN);
      CProgressBar bar(velmora::ResourceString(IDS_PV_GENERATING_TIN_SURFACE), 50, 100);
      clipped->SetSurfaces(design.get(), existing.get(), &bar, false);
    }
    // Nothing has been added to the project yet, so leaving here keeps it unchanged and records no
    // undo step.
    if (clipped->NumberOfTriangles() == 0) {
      AfxMessageBox(velmora::ResourceString(IDS_TIN_REGENERATE_FAILED), MB_ICONEXCLAMATION);
      return;
    }
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    // Zero-filled, so the new TIN gets an empty name when the document has no units to format the
    // time.
    wchar_t name[64] = {};
    if (doc->Units())
      doc->Units()->FormatSystemTime(now, name, 64);
    current->ClearSelection();
    // The project receives a plain CGeoTIN assigned from the result; the cut-fill TIN itself is
    // destroyed when the command ends.
    auto tin = std::make_unique<CGeoTIN>();
    *tin = *clipped;
    tin->SetName(CString(name));
    project.AddTin(tin.release(), 0xFFFF, 256, 0, 0, nullptr);
    // The new TIN is taken to be the last: with three TINs before, the count is now four and the
    // index 3. It is made current before the recalculation and the as-built update, so both run
    // with it in place.
    project.SetCurrentTinIndex(static_cast<std::uint16_t>(project.NumberOfTins() - 1));
    project.RecalcPointSurfaceCuts(nullptr);
    doc->UpdateAsBuiltDesignSurface();
    NotifyAndRecord(qj3hint_Tins, IDS_UNDO_TIN_GENERATION, IDS_REDO_TIN_GENERATION);
  });
}

// Shared last step of the three plane boundary commands. Without a current plane nothing is
// changed or recorded; an empty perimeter clears the existing one.
void CQJ3PlanView::SetPlanePerimeter(const CGeoPolyLine& perimeter)
{
  CQJ3File& project = GetDocument()->ProjectFile();
  CGeoPlane* plane = project.CurrentPlane();
  if (!plane)
    return;
  plane->SetPerimeter(perimeter);
  project.RecalcPointSurfaceCuts(nullptr);
  NotifyAndRecord(qj3hint_Planes, IDS_PV_UNDO_PLANE_BOUNDARY, IDS_PV_REDO_PLANE_BOUNDARY);
}

void CQJ3PlanView::OnPlaneBoundaryFromSelection()
{
  RunGuarded("plane boundary", [this] { SetPlanePerimeter(PolylineOf(SelectionBoundary())); });
}

void CQJ3PlanView::OnUpdatePlaneBoundaryFromSelection(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(GetDocument()->ProjectFile().CurrentPlane() && SelectionPolygonEnclosesArea());
}

void CQJ3PlanView::OnPlaneBoundaryFromPolyline()
{
  RunGuarded("plane boundary", [this] {
    const CQJ3File& project = GetDocument()->ProjectFile();
    // Without a selected polyline there is no boundary to take (an index out of range would end
    // the program).
    if (project.TotalNumberSelectedPLines() == 0)
      return;
    const CQJ3SelectionSet* selection = project.Selection(qjfile_MainSelection);
    // The two arrays run in parallel: the same position in both names one polyline. Only the first
    // selected polyline is used.
    const std::uint16_t layer = selection->plineLayers.GetAt(0);
    const std::uint16_t pline = selection->plines.GetAt(0);
    CGeoPolyLine perimeter;
    qjfile_PLVertex vertex;
    // A vertex that cannot be read is left out. Positions are passed on as stored, without the
    // zeroing of elevations that SelectionBoundary does.
    for (std::uint16_t v = 0; v < project.PLineVCount(layer, pline); ++v)
      if (project.GetPLineVertex(layer, pline, v, vertex))
        perimeter.push_back(CGeoPoint(vertex.nez));
    SetPlanePerimeter(perimeter);
  });
}

void CQJ3PlanView::OnUpdatePlaneBoundaryFromPolyline(CCmdUI* pCmdUI)
{
  const CQJ3File& project = GetDocument()->ProjectFile();
  bool closed = false;
  // The count is checked before the arrays are indexed, so an empty selection never reaches
  // element 0.
  if (project.CurrentPlane() && project.TotalNumberSelectedPLines() == 1) {
    const CQJ3SelectionSet* selection = project.Selection(qjfile_MainSelection);
    // The lowest flag bit marks a closed polyline: flags of 5 give 1 and enable the item, flags of
    // 4 give 0 and do not.
    closed = (project.PLineFlags(selection->plineLayers[0], selection->plines[0]) & 1) != 0;
  }
  pCmdUI->Enable(closed);
}

void CQJ3PlanView::OnPlaneBoundaryRemove()
{
  RunGuarded("plane boundary", [this] { SetPlanePerimeter(CGeoPolyLine()); });
}

void CQJ3PlanView::OnUpdatePlaneBoundaryRemove(CCmdUI* pCmdUI)
{
  CGeoPlane* plane = GetDocument()->ProjectFile().CurrentPlane();
  pCmdUI->Enable(plane && !plane->Perimeter().empty());
}

void CQJ3PlanView::ShowEntityInfo()
{
  // Held by a plain pointer because an MFC frame deletes itself once its window is destroyed; a
  // smart pointer would free it a second time.
  auto* frame = new CQJ3InfoFrame;
  CCreateContext context;
  // The context tells LoadFrame which view class to create and which document to attach it to.
  context.m_pCurrentDoc = GetDocument();
  context.m_pNewViewClass = RUNTIME_CLASS(CQJ3InfoView);
  if (!frame->LoadFrame(kInfoFrameResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, this, &context)) {
    // A frame whose window was never made is not deleted by the framework.
    delete frame;
    return;
  }
  frame->InitialUpdateFrame(GetDocument(), TRUE);
}

void CQJ3PlanView::OnEntityInfo()
{
  RunGuarded("entity info", [this] { ShowEntityInfo(); });
}

// Triangles count here but labels do not, so a selection of labels alone leaves the item disabled.
void CQJ3PlanView::OnUpdateEntityInfo(CCmdUI* pCmdUI)
{
  const CQJ3File& project = GetDocument()->ProjectFile();
  pCmdUI->Enable(project.TotalNumberSelectedControlPoints() || project.TotalNumberSelectedPLines() ||
                 project.TotalNumberSelectedPoints() || project.NumberOfSelectedTriIndices() > 0);
}

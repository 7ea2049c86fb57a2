// The project plan view's button release (selection, zoom window, grid rectangles) and its zoom
// history.
//
// The grid tools end in the grid properties dialog ("New Grid"): the tools compute the grid's
// geometry, keep it as the proposed grid and end themselves; the dialog confirms the new grid and
// on OK it joins the project as the current grid.
#include "velmora/views/QJ3PlanView.h"
#include "zentha/Geodesy.h"

#include "platform/mfc/WaitCursor.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoTIN.h"
#include "velmora/AppSettings.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/dialogs/GridPropertiesDlg.h"
#include "velmora/resources/PlanViewSelectionResource.h"
#include "velmora/resources/PlanViewToolsResource.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {
// Click versus drag, and the point, polyline and control-point picks (pixels).
constexpr double kPickPixels = 4.0;
// The label pick (pixels).
constexpr double kLabelPickPixels = 10.0;
// Every visible layer of the project file's selection calls.
constexpr std::uint16_t kVisibleLayers = 0xFFFE;

Poco::Logger& ViewLog()
{
  return Poco::Logger::get("Velmora.PlanView");
}

// Looks at north and east only. Setting just the east of a corner to GEO_UNSET is therefore enough
// to clear it, which ReleaseGridRectangle and OnSelectPolygon rely on.
bool IsSet(const geo_nee& corner)
{
  return corner.north != GEO_UNSET && corner.east != GEO_UNSET;
}

// Whole cells along an extent, plus one. A cell that is not positive gives no cells; a count
// beyond the int range is held at its top (the grid refuses such a size).
int CellsOver(double extent, double cell)
{
  // Written as a negated test so that a cell that is not a number also lands here; `cell <= 0`
  // would let it through.
  if (!(cell > 0))
    return 0;
  // An extent of -25 with a cell of 10 gives floor(2.5) + 1 = 3, and so does an exact 20. The sign
  // of the extent does not matter, and a zero extent still counts as one cell.
  const double cells = std::floor(std::fabs(extent) / cell) + 1;
  constexpr int kMost = std::numeric_limits<int>::max();
  // The comparison is done in double, before the cast, because converting a double beyond the int
  // range is undefined behaviour.
  return cells < static_cast<double>(kMost) ? static_cast<int>(cells) : kMost;
}
} // namespace

// Either pointer may be null; each is replaced before it reaches std::string, which must not be
// built from a null pointer.
void CQJ3PlanView::LogHandlerFault(const char* handler, const char* what)
{
  ViewLog().error(std::string(handler ? handler : "handler") + ": " + (what ? what : ""));
}

// Takes over the exception: it is deleted here, so the caller must not touch it afterwards. The
// message is copied into a local buffer first, since nothing can be read from the exception after
// Delete.
void CQJ3PlanView::LogHandlerFault(const char* handler, CException* e)
{
  wchar_t text[256] = L"";
  if (e && !e->GetErrorMessage(text, 256))
    text[0] = 0;
  if (e)
    e->Delete();
  LogHandlerFault(handler, CStringA(CString(text)).GetString());
}

// ----- Grid geometry -----

CQJ3PlanView::GridGeometry CQJ3PlanView::RectangleGridGeometry(const geo_nee& corner1, const geo_nee& corner2,
                                                               double cell)
{
  // The corners may come in any order: the minima give the south-west origin and CellsOver drops
  // the sign of the extents. Corners at east 100, north 50 and east 70, north 90 with a cell of 10
  // give the origin 70, 50 with 4 columns and 5 rows.
  GridGeometry grid;
  grid.east = std::min(corner1.east, corner2.east);
  grid.north = std::min(corner1.north, corner2.north);
  grid.cell = cell;
  grid.columns = CellsOver(corner1.east - corner2.east, cell);
  grid.rows = CellsOver(corner1.north - corner2.north, cell);
  return grid;
}

CQJ3PlanView::GridGeometry CQJ3PlanView::RotatedRectGridGeometry(const geo_nee (&p)[4], CPoint pixel1,
                                                                 CPoint pixel2, double cell)
{
  GridGeometry grid;
  grid.cell = cell;
  grid.east = std::min({p[0].east, p[1].east, p[2].east, p[3].east});
  grid.north = std::min({p[0].north, p[1].north, p[2].north, p[3].north});
  // A first side that is vertical or horizontal on screen is handled apart, by comparing whole
  // pixels, which is exact. In an upright rectangle the west and the north corner can be the same
  // point, and the arctangent further down would then divide zero by zero.
  if (pixel1.x == pixel2.x) {
    grid.columns = CellsOver(p[0].east - p[2].east, cell);
    grid.rows = CellsOver(p[0].north - p[1].north, cell);
    return grid;
  }
  if (pixel1.y == pixel2.y) {
    grid.columns = CellsOver(p[0].east - p[1].east, cell);
    grid.rows = CellsOver(p[0].north - p[2].north, cell);
    return grid;
  }
  // West, south and north corner; P1 and P2 first, then P3, then P4, a tie to the later one.
  int west = p[1].east <= p[0].east ? 1 : 0;
  // The comparisons include equality, so on a tie the later corner replaces the earlier one, in
  // these three lines as in the loop.
  int south = p[1].north <= p[0].north ? 1 : 0;
  int north = p[1].north >= p[0].north ? 1 : 0;
  for (int i = 2; i < 4; ++i) {
    if (p[i].east <= p[west].east)
      west = i;
    if (p[i].north <= p[south].north)
      south = i;
    if (p[i].north >= p[north].north)
      north = i;
  }
  const geo_nee& w = p[west];
  grid.east = w.east;
  grid.north = w.north;
  // The angle, in radians, between north and the side from the west corner to the north corner.
  // With that side running 30 east and 40 north it is atan(0.75), about 0.64. The side is 50 long,
  // so a cell of 20 gives 3 rows; the columns run along the other side, towards the south corner.
  grid.rotation = std::atan(std::fabs(p[north].east - w.east) / std::fabs(p[north].north - w.north));
  grid.columns = CellsOver(geo_horz_dist(w, p[south]), cell);
  grid.rows = CellsOver(geo_horz_dist(w, p[north]), cell);
  return grid;
}

// ----- Button release -----

void CQJ3PlanView::OnLButtonUp(UINT nFlags, CPoint point)
{
  RunGuarded("button release", [&] {
    CPlanView::OnLButtonUp(nFlags, point);
    switch (m_cursorMode) {
    case planview_Select:
      ReleaseInSelectMode();
      break;
    case planview_ZoomWindow:
      // False means the window was too small: the return leaves the lambda before SetView, and the
      // zoom tool stays active with its corners as they are. Corners that are not set return true
      // and go on to SetView.
      if (!ReleaseZoomWindow())
        return;
      break;
    case planview_Polygon:
      ReleasePolygon();
      break;
    case planview_RotatedRect:
      ReleaseRotatedRectangle();
      break;
    default:
      break;
    }
    // ReleaseZoomWindow only writes the new centre and scale to the members; this call hands them
    // to the view.
    SetView(m_centre, m_scale, m_rotation);
  });
}

void CQJ3PlanView::ReleaseInSelectMode()
{
  if (!IsSet(m_rectCorner1) || !IsSet(m_rectCorner2))
    return;
  // The grid tool shares the select cursor mode, so it has to be told apart before the release is
  // taken as a click or a drag.
  if (m_mouseState & toolGridRect) {
    ReleaseGridRectangle();
    return;
  }
  CQJ3Doc* doc = GetDocument();
  if (!doc || !doc->Project())
    return;
  // Dividing by the pixel scale turns the pixel limit into a ground distance, so the limit looks
  // the same at every zoom: at 2 pixels per unit, a drag must exceed 2 units.
  if (geo_horz_dist(m_rectCorner1, m_rectCorner2) > kPickPixels / PixelScale()) {
    const geo_nee& c1 = m_rectCorner1;
    const geo_nee& c2 = m_rectCorner2;
    // The vertices go round the rectangle, changing one coordinate at a time, so the outline does
    // not cross itself. The direction of the drag affects only the sense in which it is traversed.
    SelectWithinPolygon(
        {{c2.north, c2.east, 0}, {c1.north, c2.east, 0}, {c1.north, c1.east, 0}, {c2.north, c1.east, 0}});
    return;
  }
  ClickSelect();
  if ((m_mouseState & toolPivotLine) && doc->Project()->TotalNumberSelectedPLines() > 0) {
    m_toolTipText = velmora::ResourceString(IDS_PRESS_ENTER_TO_ACCEPT);
    SetToolTipMode(1);
  }
  doc->UpdateAllViews(this, 0, nullptr);
}

// Tries points, then polylines, control points, labels and last the TIN triangle, each only while
// the kinds before it have nothing selected. The counts are totals for the project, so a selection
// kept with Ctrl also holds back the later kinds. The caller must have checked the document and
// the project.
void CQJ3PlanView::ClickSelect()
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File& project = *doc->Project();
  m_rectCorner1.elev = 0;
  const geo_nee& at = m_rectCorner1;
  const double pick = kPickPixels / PixelScale();
  project.SelectVisiblePoint(at, pick);
  if (project.TotalNumberSelectedPoints() == 0)
    project.SelectVisiblePLine(at, pick, 0);
  if (project.TotalNumberSelectedPoints() == 0 && project.TotalNumberSelectedPLines() == 0)
    project.SelectVisibleControl(at, pick);
  if (project.TotalNumberSelectedPLines() == 0 && project.TotalNumberSelectedControlPoints() == 0 &&
      project.TotalNumberSelectedPoints() == 0)
    project.SelectVisibleLabel(at, kLabelPickPixels / PixelScale());
  const bool nothing = project.TotalNumberSelectedPoints() == 0 && project.TotalNumberSelectedPLines() == 0 &&
                       project.TotalNumberSelectedControlPoints() == 0 &&
                       project.TotalNumberSelectedLabels() == 0;
  if (nothing && (doc->m_nPlanDrawFlags & qj3display_TinTriangles))
    m_tinIterator.SelectTriangle(m_rectCorner1, 0);
}

// Expects the outline without its first vertex repeated at the end. The empty check also protects
// the extremes below, which would otherwise dereference the end iterator. The closing update
// leaves out this view, which OnLButtonUp refreshes through SetView.
void CQJ3PlanView::SelectWithinPolygon(const std::vector<geo_nee>& vertices)
{
  CQJ3Doc* doc = GetDocument();
  if (!doc || !doc->Project() || vertices.empty())
    return;
  CQJ3File& project = *doc->Project();
  const int n = static_cast<int>(vertices.size());
  project.SelectVisiblePointsWithinPoly(vertices.data(), n, 0, kVisibleLayers);
  project.SelectVisiblePLinesWithinPoly(vertices.data(), n, 0, kVisibleLayers, 0);
  project.SelectVisibleLabelsWithinPoly(vertices.data(), n, 0, kVisibleLayers);
  project.SelectVisibleControlWithinPoly(vertices.data(), n, 0);
  if (doc->m_nPlanDrawFlags & qj3display_TinTriangles) {
    const auto [minEast, maxEast] = std::minmax_element(
        vertices.begin(), vertices.end(), [](const geo_nee& a, const geo_nee& b) { return a.east < b.east; });
    const auto [minNorth, maxNorth] =
        std::minmax_element(vertices.begin(), vertices.end(),
                            [](const geo_nee& a, const geo_nee& b) { return a.north < b.north; });
    for (std::uint16_t i = 0; i < project.NumberOfTins(); ++i) {
      // Visibility belongs to the surface entry, not to the TIN's own number, so the number is
      // translated first; a TIN without an entry is skipped.
      const std::uint16_t entry = project.ChildSurfaceIndex(geosurf_TIN, i);
      CGeoTIN* tin = project.Tin(i);
      TinQuadTree* tree = tin ? tin->GetTinQuadTree() : nullptr;
      if (entry == qjfile_None16 || !project.SurfaceIsVisible(entry) || !tree)
        continue;
      TinQuadTree::Selection candidates(*tree);
      // The quadtree is searched with the polygon's bounding box to gather candidates; the call
      // after it tests those against the polygon itself.
      candidates.Select(minEast->east, maxNorth->north, maxEast->east, minNorth->north);
      tin->SelectVisibleTrisWithinPoly(candidates, vertices.data(), n, 0);
    }
  }
  doc->UpdateAllViews(this, 0, nullptr);
}

void CQJ3PlanView::ReleaseGridRectangle()
{
  CQJ3Doc* doc = GetDocument();
  const bool tooSmall = geo_horz_dist(m_rectCorner1, m_rectCorner2) < kPickPixels / PixelScale();
  // The geometry must be stored before the corners are cleared just below, because the dialog step
  // reads it back from m_proposedGrid.
  if (!tooSmall && doc)
    m_proposedGrid = RectangleGridGeometry(m_rectCorner1, m_rectCorner2, doc->m_dGridInterval);
  m_rectCorner1.east = GEO_UNSET;
  m_rectCorner2.east = GEO_UNSET;
  // After a rectangle that is too small the tool stays on, so another can be drawn straight away.
  if (tooSmall)
    return;
  m_mouseState = 0;
  OnToolTipModeChanged();
  if (doc)
    AddGridThroughDialog(ProposedGridWithSettings());
}

bool CQJ3PlanView::ReleaseZoomWindow()
{
  if (!IsSet(m_rectCorner1) || !IsSet(m_rectCorner2))
    return true;
  if (geo_horz_dist(m_rectCorner1, m_rectCorner2) < kPickPixels / PixelScale())
    return false;
  // Saves the centre and scale still in force, so it must run before either is overwritten.
  PushZoomHistory();
  m_centre.north = (m_rectCorner1.north + m_rectCorner2.north) / 2;
  m_centre.east = (m_rectCorner1.east + m_rectCorner2.east) / 2;
  const double east = std::fabs(m_rectCorner2.east - m_rectCorner1.east);
  const double north = std::fabs(m_rectCorner2.north - m_rectCorner1.north);
  // The longer extent of the window sets the scale: with m_width at 800, a window 200 east by 100
  // north gives 4. The size test above keeps that extent from being zero.
  m_scale = north < east ? m_width / east : m_height / north;
  SetCursorMode(m_prevCursorMode);
  m_rectCorner1 = m_rectCorner2 = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  return true;
}

void CQJ3PlanView::ReleasePolygon()
{
  if ((m_mouseState & toolMeasure) || !m_polygonClosed || m_polygonPoints.size() < 2)
    return;
  // The last point is left out, so five stored points pass four vertices on.
  SelectWithinPolygon(std::vector<geo_nee>(m_polygonPoints.begin(), m_polygonPoints.end() - 1));
}

void CQJ3PlanView::ReleaseRotatedRectangle()
{
  if (m_rotRectState != 3 || m_rotRectResult != CRRP_Corners)
    return;
  geo_nee corners[4];
  // The order matters: RotatedRectGridGeometry takes the first two as the ends of one side and
  // compares their pixels.
  const CPoint pixels[4] = {m_rotRectPt1, m_rotRectPt2, m_rotRectPt3, m_rotRectPt4};
  for (int i = 0; i < 4; ++i) {
    corners[i] = geo_nee{0, 0, 0};
    WindowToWorld(pixels[i].x, pixels[i].y, corners[i].east, corners[i].north);
  }
  if (CQJ3Doc* doc = GetDocument())
    m_proposedGrid = RotatedRectGridGeometry(corners, m_rotRectPt1, m_rotRectPt2, doc->m_dGridInterval);
  // The tool's state is reset before the dialog opens, because a modal dialog takes the focus and
  // handles messages while this method is still running. The geometry is already kept in
  // m_proposedGrid.
  m_mouseState = 0;
  OnToolTipModeChanged();
  m_rotRectState = 0;
  SetToolTipMode(1);
  if (GetDocument())
    AddGridThroughDialog(ProposedGridWithSettings());
  // Either way the tool ends.
  CancelRotatedGrid();
}

std::unique_ptr<CGeoZGrid> CQJ3PlanView::ProposedGridWithSettings()
{
  auto grid = std::make_unique<CGeoZGrid>();
  const GridGeometry& g = m_proposedGrid;
  grid->SetGrid(g.east, g.north, g.rotation, g.cell, g.columns, g.rows, 1.0, 0.0);
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  if (app && app->Settings()) {
    GridSurfaceSettings& settings = app->Settings()->gridSurface;
    // The settings are held by reference, so this replacement changes the application's settings
    // as well as the new grid.
    if (settings.gridType == geogrid_TriColorDifferences)
      settings.gridType = geogrid_MultiColorDifferences;
    grid->CutFillColors().assign(settings.cutFillColors.begin(), settings.cutFillColors.end());
    grid->PassColors().assign(settings.passColors.begin(), settings.passColors.end());
    grid->PassDifferenceColors().assign(settings.passDeltaColors.begin(), settings.passDeltaColors.end());
    grid->SetColorInterval(settings.colorInterval);
    grid->SetColorOffset(settings.colorOffset);
    grid->SetType(static_cast<geogrid_GridType>(settings.gridType));
  }
  return grid;
}

bool CQJ3PlanView::AddGridThroughDialog(std::unique_ptr<CGeoZGrid> grid)
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  if (!project || !grid)
    return false;
  CGridPropertiesDlg dialog(project);
  // The dialog only borrows the grid. On cancel the unique_ptr destroys it; on OK release() hands
  // it to the project, along with the layer and visibility read back from the dialog.
  dialog.m_pGrid = grid.get();
  dialog.m_layer = 0xFFFF;
  dialog.m_visibility = 0x100;
  dialog.m_mineProject = doc->FileType().CompareNoCase(L"MS3") == 0;
  if (dialog.DoModal() != IDOK)
    return false;
  {
    CWaitCursor wait;
    project->AddSurface(geosurf_Grid, grid.release(), dialog.m_layer, dialog.m_visibility, 0, 0, nullptr);
    // Relies on AddSurface having put the new grid last, so that its index is the count less one.
    project->SetCurrentGridIndex(static_cast<std::uint16_t>(project->NumberOfGrids() - 1));
  }
  doc->PushUndoState(IDS_UNDO_CREATE_GRID, IDS_REDO_CREATE_GRID);
  doc->UpdateAllViews(nullptr, qj3hint_Grids, nullptr);
  return true;
}

// ----- Zoom history -----

void CQJ3PlanView::PushZoomHistory()
{
  constexpr INT_PTR kKept = 20;
  if (m_zoomHistoryScales.GetCount() > kKept) {
    m_zoomHistoryScales.RemoveHead();
    m_zoomHistoryCentres.RemoveHead();
  }
  m_zoomHistoryScales.AddTail(m_scale);
  m_zoomHistoryCentres.AddTail(m_centre);
}

void CQJ3PlanView::OnZoomPrevious()
{
  RunGuarded("zoom previous", [&] {
    if (m_zoomHistoryScales.IsEmpty() || m_zoomHistoryCentres.IsEmpty())
      return;
    // Going back consumes the entry and saves nothing in its place, so repeated calls walk further
    // back until the lists are empty.
    m_scale = m_zoomHistoryScales.RemoveTail();
    m_centre = m_zoomHistoryCentres.RemoveTail();
    SetView(m_centre, m_scale, m_rotation);
  });
}

void CQJ3PlanView::OnUpdateZoomPrevious(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(CanZoomPrevious());
}

void CQJ3PlanView::OnZoomWindow()
{
  RunGuarded("zoom window", [&] {
    // Cancelling sets the select mode, so it has to come before the zoom mode is set.
    if (RotatedGridActive())
      CancelRotatedGrid();
    SetCursorMode(planview_ZoomWindow);
  });
}

// The project plan view's grid, TIN and site commands: removal of the current grid's data outside
// the selection polygon or outside the selected closed polyline, and the merge of every visible
// TIN into one new current TIN. The new grid of the current grid's geometry waits for the grid
// properties dialog, the site-database query for the outside query host and the send to site
// clients for its wizard: their items stay disabled.
#include "velmora/views/QJ3PlanView.h"
#include "velmora/commands/LineworkCommands.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoTIN.h"
#include "velmora/ProgressBar.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/commands/CommandSupport.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/VelmoraResource.h"

#include <Poco/Logger.h>

#include <exception>
#include <memory>
#include <string>

namespace {

bool TrimProgress(void* context, double percent)
{
  return CQJ3PlanViewLayers::GridProgress(static_cast<CProgressBar*>(context), percent);
}

// Whether a triangle of `b` reaches into `a`: its centroid, or a corner drawn one percent towards
// the centroid, lies in a triangle of `a`. Surfaces that only share edges do not reach into each
// other; two triangles that cross without a corner inside each other are not seen.
bool ReachesInto(CGeoTIN& a, const CGeoTIN& b)
{
  if (b.MinEasting() > a.MaxEasting() || b.MaxEasting() < a.MinEasting() ||
      b.MinNorthing() > a.MaxNorthing() || b.MaxNorthing() < a.MinNorthing())
    return false;
  for (std::uint32_t i = 0; i < b.NumberOfTriangles(); ++i) {
    const geotin_Triangle& t = *b.NthTriangle(i);
    geo_nee corner[3];
    for (int k = 0; k < 3; ++k)
      corner[k] = b.NthPoint(t.point[k])->nee;
    const double north = (corner[0].north + corner[1].north + corner[2].north) / 3;
    const double east = (corner[0].east + corner[1].east + corner[2].east) / 3;
    CGeoPoint probes[4] = {CGeoPoint(north, east, 0.0)};
    for (int k = 0; k < 3; ++k)
      probes[k + 1] = CGeoPoint(corner[k].north + 0.01 * (north - corner[k].north),
                                corner[k].east + 0.01 * (east - corner[k].east), 0.0);
    for (CGeoPoint& probe : probes)
      if (a.Triangle(probe, false) != GEOTIN_NONE)
        return true;
  }
  return false;
}

// Merging overlapping surfaces would leave triangles over triangles: refused before they are added.
bool TinsOverlap(CGeoTIN& merged, CGeoTIN& next)
{
  return ReachesInto(merged, next) || ReachesInto(next, merged);
}

} // namespace

std::vector<geo_nee> CQJ3PlanView::SelectedClosedPolyline() const
{
  std::vector<geo_nee> polygon;
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  if (!project || project->TotalNumberSelectedPLines() != 1)
    return polygon;
  const CQJ3SelectionSet* selection = project->Selection(qjfile_MainSelection);
  if (!selection || selection->plines.GetSize() < 1 || selection->plineLayers.GetSize() < 1)
    return polygon;
  const std::uint16_t layer = selection->plineLayers[0];
  const std::uint16_t pline = selection->plines[0];
  if (layer >= project->NumberOfLayers() || pline >= project->NumberOfPLines(layer, 1) ||
      !(project->PLineFlags(layer, pline) & 1))
    return polygon;
  for (std::uint16_t v = 0; v < project->PLineVCount(layer, pline); ++v)
    polygon.push_back(project->PLineNEZ(layer, pline, v));
  return polygon;
}

bool CQJ3PlanView::TrimCurrentGrid(const std::vector<geo_nee>& points)
{
  CQJ3Doc* doc = GetDocument();
  CGeoZGrid* grid = doc && doc->Project() ? doc->Project()->CurrentGrid() : nullptr;
  if (!grid || points.size() < 3)
    return false;
  CGeoPolyLine polygon(points, 1);
  {
    CWaitCursor wait;
    CProgressBar bar(velmora::ResourceString(IDS_TRIMMING_GRID_DATA), 50, 100);
    grid->TrimToPolygon(polygon, true, &TrimProgress, &bar);
  }
  NotifyAndRecord(qj3hint_Grids, IDS_UNDO_EDIT_GRID, IDS_REDO_EDIT_GRID);
  return true;
}

bool CQJ3PlanView::MergeVisibleTins()
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  if (!project)
    return false;
  auto merged = std::make_unique<CGeoTIN>();
  {
    CWaitCursor wait;
    bool first = true;
    for (std::uint16_t i = 0; i < project->NumberOfTins(); ++i) {
      CQJ3Surface* entry = project->Surface(project->ChildSurfaceIndex(geosurf_TIN, i));
      CGeoTIN* tin = project->Tin(i);
      if (!entry || !tin || !entry->isSurfaceVisible())
        continue;
      if (first) {
        *merged = *tin;
        first = false;
      } else if (TinsOverlap(*merged, *tin) || !merged->AddTriangulatedRegions(tin)) {
        merged->Reset();
        break;
      }
    }
  }
  if (merged->NumberOfTriangles() == 0) {
    AfxMessageBox(velmora::ResourceString(IDS_TIN_MERGE_FAILED), MB_ICONEXCLAMATION);
    return false;
  }
  CQuantityUnits* units = doc->Units() ? doc->Units() : CQuantityUnits::Instance();
  merged->SetName(velmora::commands::LocalTimeSurfaceName(*units));
  if (!velmora::commands::AddCurrentTin(*project, merged.release()))
    return false;
  project->RecalcPointSurfaceCuts(nullptr);
  doc->UpdateAsBuiltDesignSurface();
  NotifyAndRecord(qj3hint_Tins, IDS_UNDO_TIN_GENERATION, IDS_REDO_TIN_GENERATION);
  AfxMessageBox(velmora::ResourceString(IDS_TINS_MERGED), MB_ICONEXCLAMATION);
  return true;
}

void CQJ3PlanView::OnUpdateCurrentGrid(CCmdUI* pCmdUI)
{
  CQJ3Doc* doc = GetDocument();
  pCmdUI->Enable(doc && doc->Project() && doc->Project()->CurrentGrid());
}

void CQJ3PlanView::OnTrimOutsidePolygon()
{
  if (m_cursorMode == planview_Polygon && !m_polygonClosed)
    return;
  RunGuarded("grid trim", [&] { TrimCurrentGrid(SelectionBoundary()); });
}

void CQJ3PlanView::OnUpdateTrimOutsidePolygon(CCmdUI* pCmdUI)
{
  CQJ3Doc* doc = GetDocument();
  const bool grid = doc && doc->Project() && doc->Project()->CurrentGrid();
  pCmdUI->Enable(grid && SelectionPolygonEnclosesArea());
}

void CQJ3PlanView::OnTrimOutsidePolyline()
{
  RunGuarded("grid trim", [&] { TrimCurrentGrid(SelectedClosedPolyline()); });
}

void CQJ3PlanView::OnUpdateTrimOutsidePolyline(CCmdUI* pCmdUI)
{
  CQJ3Doc* doc = GetDocument();
  const bool grid = doc && doc->Project() && doc->Project()->CurrentGrid();
  pCmdUI->Enable(grid && velmora::commands::CanUnclosePolyline(*doc->Project()));
}

void CQJ3PlanView::OnMergeTins()
{
  RunGuarded("TIN merge", [&] { MergeVisibleTins(); });
}

void CQJ3PlanView::OnUpdateMergeTins(CCmdUI* pCmdUI)
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  bool visible = false;
  for (std::uint16_t i = 0; project && i < project->NumberOfTins() && !visible; ++i) {
    CQJ3Surface* entry = project->Surface(project->ChildSurfaceIndex(geosurf_TIN, i));
    visible = entry && entry->isSurfaceVisible();
  }
  pCmdUI->Enable(visible);
}

// The project plan view's grid, TIN and site commands: removal of the current grid's data outside
// the selection polygon or outside the selected closed polyline, the merge of every visible TIN
// into one new current TIN, and a new empty grid of the current grid's geometry through the grid
// properties dialog. The site-database query waits for the outside query host and the send to
// site clients for its wizard: their items stay disabled. The servers the query will offer (the
// recent server names, the connected one marked) are worked out here already.
#include "velmora/views/QJ3PlanView.h"
#include "nimqext/QueryController.h"
#include "nimqext/TarvelloQueryWizard.h"
#include "velmora/commands/LineworkCommands.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoTIN.h"
#include "rigvane/site/SiteMachineClient.h"
#include "velmora/ProgressBar.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/AppSettings.h"
#include "velmora/VelmoraApp.h"
#include "velmora/commands/CommandSupport.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/VelmoraResource.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

bool TrimProgress(void* context, double percent)
{
  return CQJ3PlanViewLayers::GridProgress(static_cast<CProgressBar*>(context), percent);
}

// Whether a triangle of `b` reaches into `a`: its centroid, or a corner drawn one percent towards
// the centroid, lies in a triangle of `a`. Surfaces that only share edges do not reach into each
// other; two triangles that cross without a corner inside each other are found by EdgesCross.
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

struct TinEdge {
  geo_nee from, to;
  double minEast, maxEast, minNorth, maxNorth;
};

// The edges of a TIN's triangles whose boxes meet the given box (an edge shared by two triangles
// is listed twice: harmless for a crossing test).
std::vector<TinEdge> EdgesWithin(const CGeoTIN& tin, double minEast, double maxEast, double minNorth,
                                 double maxNorth)
{
  std::vector<TinEdge> edges;
  for (std::uint32_t i = 0; i < tin.NumberOfTriangles(); ++i) {
    const geotin_Triangle& t = *tin.NthTriangle(i);
    for (int k = 0; k < 3; ++k) {
      const geo_nee& a = tin.NthPoint(t.point[k])->nee;
      const geo_nee& b = tin.NthPoint(t.point[(k + 1) % 3])->nee;
      TinEdge edge{a, b, std::min(a.east, b.east), std::max(a.east, b.east), std::min(a.north, b.north),
                   std::max(a.north, b.north)};
      if (edge.maxEast >= minEast && edge.minEast <= maxEast && edge.maxNorth >= minNorth &&
          edge.minNorth <= maxNorth)
        edges.push_back(edge);
    }
  }
  return edges;
}

// The side of `p` from the line through `a` and `b`: -1, 0 (on it, within a tolerance relative
// to the lengths involved) or 1.
int Side(const geo_nee& a, const geo_nee& b, const geo_nee& p)
{
  const double cross = (b.east - a.east) * (p.north - a.north) - (b.north - a.north) * (p.east - a.east);
  const double scale = std::hypot(b.east - a.east, b.north - a.north) * std::hypot(p.east - a.east, p.north - a.north);
  if (std::abs(cross) <= 1e-9 * scale)
    return 0;
  return cross > 0 ? 1 : -1;
}

// Two edges cross at a point inside both: edges that touch, share an end or run along each other
// (surfaces that meet along a boundary) do not.
bool ProperlyCross(const TinEdge& p, const TinEdge& q)
{
  if (p.maxEast < q.minEast || q.maxEast < p.minEast || p.maxNorth < q.minNorth || q.maxNorth < p.minNorth)
    return false;
  return Side(p.from, p.to, q.from) * Side(p.from, p.to, q.to) < 0 &&
         Side(q.from, q.to, p.from) * Side(q.from, q.to, p.to) < 0;
}

// Whether an edge of `a` crosses an edge of `b` inside the box both TINs cover. The edges of `a`
// are filed in a square grid of buckets over that box, so each edge of `b` meets only its
// neighbours: linear in the edges for surfaces of even triangles.
bool EdgesCross(const CGeoTIN& a, const CGeoTIN& b)
{
  const double minEast = std::max(a.MinEasting(), b.MinEasting());
  const double maxEast = std::min(a.MaxEasting(), b.MaxEasting());
  const double minNorth = std::max(a.MinNorthing(), b.MinNorthing());
  const double maxNorth = std::min(a.MaxNorthing(), b.MaxNorthing());
  if (minEast > maxEast || minNorth > maxNorth)
    return false;
  const std::vector<TinEdge> ours = EdgesWithin(a, minEast, maxEast, minNorth, maxNorth);
  const std::vector<TinEdge> theirs = EdgesWithin(b, minEast, maxEast, minNorth, maxNorth);
  if (ours.empty() || theirs.empty())
    return false;
  const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(ours.size()))), 1, 512);
  const double cellEast = std::max(maxEast - minEast, 1e-9) / side;
  const double cellNorth = std::max(maxNorth - minNorth, 1e-9) / side;
  const auto column = [&](double east) { return std::clamp(static_cast<int>((east - minEast) / cellEast), 0, side - 1); };
  const auto row = [&](double north) { return std::clamp(static_cast<int>((north - minNorth) / cellNorth), 0, side - 1); };
  std::vector<std::vector<std::uint32_t>> buckets(static_cast<size_t>(side) * side);
  for (std::uint32_t i = 0; i < ours.size(); ++i)
    for (int r = row(ours[i].minNorth); r <= row(ours[i].maxNorth); ++r)
      for (int c = column(ours[i].minEast); c <= column(ours[i].maxEast); ++c)
        buckets[static_cast<size_t>(r) * side + c].push_back(i);
  for (const TinEdge& edge : theirs)
    for (int r = row(edge.minNorth); r <= row(edge.maxNorth); ++r)
      for (int c = column(edge.minEast); c <= column(edge.maxEast); ++c)
        for (std::uint32_t i : buckets[static_cast<size_t>(r) * side + c])
          if (ProperlyCross(ours[i], edge))
            return true;
  return false;
}

// Merging overlapping surfaces would leave triangles over triangles: refused before they are added.
// One surface inside the other is found by the probes, two that cross by their edges.
bool TinsOverlap(CGeoTIN& merged, CGeoTIN& next)
{
  return ReachesInto(merged, next) || ReachesInto(next, merged) || EdgesCross(merged, next);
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

bool CQJ3PlanView::NewGridLikeCurrent()
{
  CQJ3Doc* doc = GetDocument();
  CGeoZGrid* current = doc && doc->Project() ? doc->Project()->CurrentGrid() : nullptr;
  if (!current)
    return false;
  auto grid = std::make_unique<CGeoZGrid>(*current);
  grid->SetName(CString());
  grid->Empty();
  m_rectCorner1.east = m_rectCorner1.north = GEO_UNSET;
  m_rectCorner2.east = m_rectCorner2.north = GEO_UNSET;
  m_mouseState = 0;
  OnToolTipModeChanged();
  return AddGridThroughDialog(std::move(grid));
}

void CQJ3PlanView::OnGridSameAsCurrent()
{
  RunGuarded("new grid like the current one", [&] { NewGridLikeCurrent(); });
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

// ----- The site-database query's servers -----

CString CQJ3PlanView::ConnectedSiteServerName()
{
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  return site ? CString(site->GetConnectedServerName().c_str()) : CString();
}

int CQJ3PlanView::SiteQueryServers(const std::vector<CString>& recent, const CString& connected,
                                   std::vector<CString>& list)
{
  list.clear();
  int index = -1;
  for (const CString& name : recent) {
    if (name.IsEmpty())
      continue;
    if (index < 0 && name == connected)
      index = static_cast<int>(list.size());
    list.push_back(name);
  }
  return index;
}

// ----- The site-database query -----

// The query host's wizard over the open project: the host gets the recent site servers with the
// connected one marked and the project, whose grid-changed flag tells afterwards whether a query
// filled the current grid.
void CQJ3PlanView::OnTarvelloDatabaseQuery()
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  const auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  const CAppSettings* settings = app ? app->Settings() : nullptr;
  std::vector<CString> servers;
  const int connected = SiteQueryServers(settings ? settings->siteServerNames : std::vector<CString>(),
                                         ConnectedSiteServerName(), servers);
  nimq_ext::QueryController& controller = nimq_ext::QueryController::Get();
  std::vector<std::wstring> addresses;
  for (const CString& server : servers)
    addresses.emplace_back(static_cast<LPCWSTR>(server));
  controller.SetServerAddressList(addresses, connected);
  controller.SetProject(project);
  const bool changedBefore = project && project->GridChanged();
  if (project)
    project->SetGridChanged(false);
  nimq_ext::TarvelloQueryWizard::Run(AfxGetMainWnd());
  // The host keeps no pointer to a project that may close after the wizard.
  controller.SetProject(nullptr);
  ApplySiteQueryGridChange(changedBefore);
}

bool CQJ3PlanView::ApplySiteQueryGridChange(bool changedBefore)
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  if (!project)
    return false;
  if (!project->GridChanged()) {
    if (changedBefore)
      project->SetGridChanged(true);
    return false;
  }
  if (CGeoZGrid* grid = project->CurrentGrid()) {
    const double top = grid->MaxElevation();
    const double bottom = grid->MinElevation();
    grid->SetBaseValue((top + bottom) / 2);
    grid->SetColorInterval((top - bottom) * 0.1);
  }
  NotifyAndRecord(qj3hint_Grids, IDS_UNDO_EDIT_GRID, IDS_REDO_EDIT_GRID);
  return true;
}

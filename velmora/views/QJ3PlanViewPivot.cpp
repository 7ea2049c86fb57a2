// The pivot line: the selected polylines chained end to end into one alignment, "Pivot line",
// which replaces every alignment of the project; and the command that switches its picking on
// and off.
#include "velmora/views/QJ3PlanView.h"

#include "platform/base/CodePage.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PlanViewGeometryResource.h"
#include "zentha/Geodesy.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <numbers>
#include <utility>

// One selected polyline as the chaining sees it: walked from its last vertex to its first when
// reversed; start and end are its first and last vertex, swapped when reversed.
struct qj3_pline_entry {
  std::uint16_t layer = 0;
  std::uint16_t pline = 0;
  bool reversed = false;
  bool placed = false;
  geo_nee start{};
  geo_nee end{};
};

namespace {
// Ends closer than this (horizontal distance) join.
constexpr double kJoinTolerance = 0.5;
// A kink between the road's end and an arc's entry beyond this gets a short tangent first.
constexpr double kKinkAngle = 0.0001;
constexpr double kKinkTangent = 0.005;
constexpr double kStationInterval = 10.0;
// The tooltip text of the picking: the tools' string "Select polyline".
constexpr UINT kSelectPolylineTip = 967;

using EntryArray = CArray<qj3_pline_entry, qj3_pline_entry&>;

Poco::Logger& Log()
{
  return Poco::Logger::get("Velmora.PlanView.PivotLine");
}

bool Near(const geo_nee& a, const geo_nee& b)
{
  return geo_horz_dist(a, b) <= kJoinTolerance;
}

// Takes the first unplaced entry that joins the chain (placed entries are 0 .. chained - 1) and
// puts it at the front or the back; false when none joins.
bool TakeNext(EntryArray& entries, INT_PTR chained)
{
  const geo_nee chainStart = entries.GetAt(0).start;
  const geo_nee chainEnd = entries.GetAt(chained - 1).end;
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    qj3_pline_entry e = entries.GetAt(i);
    if (e.placed)
      continue;
    bool front = true;
    if (Near(e.start, chainStart))
      e.reversed = true;
    else if (Near(e.end, chainStart))
      e.reversed = false;
    else if (Near(e.start, chainEnd))
      front = false;
    else if (Near(e.end, chainEnd))
      front = false, e.reversed = true;
    else
      continue;
    entries.RemoveAt(i);
    if (e.reversed)
      std::swap(e.start, e.end);
    e.placed = true;
    entries.InsertAt(front ? 0 : chained, e);
    return true;
  }
  return false;
}

// The arc run the other way: from its end to its start on the same circle.
void Reverse(CGeoArc& arc)
{
  const CGeoPoint start = arc.StartPt();
  const CGeoPoint end = arc.EndPt();
  const int direction = arc.Direction() == geodef_TurnRight ? geodef_TurnLeft : geodef_TurnRight;
  arc.Set(end, start, arc.Radius(), arc.Angle(), direction);
}

// Appends the horizontal element and the vertical point at its start; the station grows by its
// length.
void AddElement(CGeoRoad& road, int type, void* element, double length, double elevation, double& g)
{
  road.AddHorizontal(type, element);
  georoad_Error error{};
  road.AddVertical(georoad_VertPoint, g, elevation, 0.0, &error);
  g += length;
}

// Appends the arc of a segment from a to b; a kinked entry first gets a short tangent.
void AddArc(CGeoRoad& road, CGeoArc& arc, const geo_nee& a, const geo_nee& b, double& g)
{
  if (road.NumberHorizontalElements() > 0) {
    double deviation = geo_normalised_bearing(arc.EntryAzimuth() - road.EndAzimuthHorizontal());
    if (deviation > std::numbers::pi)
      deviation = 2 * std::numbers::pi - deviation;
    if (deviation > kKinkAngle) {
      CGeoLine tangent;
      tangent.Set(CGeoPoint(a), arc.EntryAzimuth(), kKinkTangent, 0.0);
      road.AddHorizontal(georoad_HorzLine, &tangent);
      g += tangent.GridHDistance();
      arc.Set(tangent.EndPt(), CGeoPoint(b), arc.Radius(), arc.Angle(), arc.Direction());
    }
  }
  AddElement(road, georoad_HorzArc, &arc, arc.GridArcLength(), a.elev, g);
}

// Walks one chained entry's segments into the road; the joints with its neighbours lie at the
// middle of the gap between the ends.
void AddEntry(CQJ3File& project, CGeoRoad& road, const EntryArray& entries, INT_PTR e, double& g)
{
  const qj3_pline_entry& entry = entries.GetAt(e);
  const int count = project.PLineVCount(entry.layer, entry.pline);
  auto vertex = [&](int j) { return static_cast<std::uint16_t>(entry.reversed ? count - 1 - j : j); };
  geo_nee b = entry.end;
  for (int j = 0; j + 1 < count; ++j) {
    const std::uint16_t ia = vertex(j), ib = vertex(j + 1);
    geo_nee a = project.PLineNEZ(entry.layer, entry.pline, ia);
    b = project.PLineNEZ(entry.layer, entry.pline, ib);
    if (j == 0 && e > 0)
      geo_grid_centroid(a, entries.GetAt(e - 1).end, a);
    if (j + 2 == count && e + 1 < entries.GetSize())
      geo_grid_centroid(b, entries.GetAt(e + 1).start, b);
    CGeoArc arc;
    if (project.GetPLineBulgeArc(entry.layer, entry.pline, std::min(ia, ib), arc)) {
      if (entry.reversed)
        Reverse(arc);
      AddArc(road, arc, a, b, g);
    } else {
      CGeoLine line(a, b);
      AddElement(road, georoad_HorzLine, &line, line.GridHDistance(), a.elev, g);
    }
  }
  georoad_Error error{};
  road.AddVertical(georoad_VertPoint, g, b.elev, 0.0, &error);
}
} // namespace

bool CQJ3PlanView::ChainPivotLine(CQJ3File& project, const std::vector<PLineRef>& plines, CGeoRoad& road)
{
  EntryArray entries;
  for (const PLineRef& ref : plines) {
    qjfile_PLVertex first;
    if (!project.GetPLineVertex(ref.layer, ref.pline, 0, first))
      AfxThrowInvalidArgException();
    qj3_pline_entry e;
    e.layer = ref.layer;
    e.pline = ref.pline;
    e.start = first.nez;
    e.end = project.PLineNEZ(ref.layer, ref.pline, static_cast<std::uint16_t>(project.PLineVCount(ref.layer, ref.pline) - 1));
    entries.Add(e);
  }
  if (entries.GetSize() == 0)
    return false;
  entries.GetAt(0).placed = true;
  for (INT_PTR chained = 1; chained < entries.GetSize(); ++chained)
    if (!TakeNext(entries, chained))
      return false;
  const geo_nee& origin = entries.GetAt(0).start;
  road.SetPOBInfo(0.0, origin.north, origin.east, kStationInterval, false);
  double g = 0.0;
  for (INT_PTR e = 0; e < entries.GetSize(); ++e)
    AddEntry(project, road, entries, e, g);
  road.RebuildGeometryCache();
  return true;
}

bool CQJ3PlanView::BuildPivotLine()
{
  CQJ3Doc* doc = GetDocument();
  if (!doc || !doc->Project())
    return false;
  CQJ3File& project = *doc->Project();
  try {
    auto road = std::make_unique<CGeoRoad>();
    road->SetName(velmora::ResourceString(IDS_PIVOT_LINE_NAME));
    if (!ChainPivotLine(project, SelectedPLines(project), *road)) {
      AfxMessageBox(velmora::ResourceString(IDS_PIVOT_LINES_NOT_CONTIGUOUS), MB_OK | MB_ICONERROR);
      return false;
    }
    while (project.NumberOfAlignments() > 0)
      if (!project.RemoveAlignment(0))
        break;
    project.AddAlignment(road.release(), 0xFFFF, 0x100, 0, 0);
    project.SetCurrentAlignmentIndex(0);
    project.RecalcPointSurfaceCuts(nullptr);
  } catch (CException* e) {
    Log().error("building the pivot line: " + platform::ToUtf8(AfxExceptionMessage(e, L"framework exception")));
    e->Delete();
    return false;
  } catch (const std::exception& e) {
    Log().error(std::string("building the pivot line: ") + e.what());
    return false;
  }
  doc->UpdateAllViews(nullptr, qj3hint_Alignments, nullptr);
  return true;
}

void CQJ3PlanView::OnSelectPivotLine()
{
  if (RotatedGridActive())
    CancelRotatedGrid();
  if (m_mouseState & toolPivotLine) {
    m_mouseState &= ~toolPivotLine;
    SetToolTipMode(1);
    return;
  }
  m_mouseState |= toolPivotLine;
  OnToolTipModeChanged();
  SetCursorMode(planview_Select);
  m_polygonPoints.clear();
  m_polygonClosed = FALSE;
  if (CQJ3Doc* doc = GetDocument(); doc && doc->Project())
    doc->Project()->ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  m_toolTipText = velmora::ResourceString(kSelectPolylineTip);
  SetToolTipMode(2);
  SetView(m_centre, m_scale, m_rotation); // the cleared selection shows
}

void CQJ3PlanView::OnUpdateSelectPivotLine(CCmdUI* pCmdUI)
{
  pCmdUI->SetCheck((m_mouseState & toolPivotLine) ? 1 : 0);
}

// The pivot line: the selected polylines chained end to end into one alignment, "Pivot line",
// which replaces every alignment of the project; and the command that switches its picking on
// and off.
#include "velmora/views/QJ3PlanView.h"

#include "platform/base/CodePage.h"
#include "project/PLineChain.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PlanViewGeometryResource.h"
#include "velmora/resources/PlanViewToolsResource.h"
#include "zentha/Geodesy.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <numbers>
#include <utility>

namespace {
// Ends closer than this (horizontal distance) join.
constexpr double kJoinTolerance = 0.5;
// A kink between the road's end and an arc's entry beyond this gets a short tangent first.
constexpr double kKinkAngle = 0.0001;
constexpr double kKinkTangent = 0.005;
constexpr double kStationInterval = 10.0;

Poco::Logger& Log()
{
  return Poco::Logger::get("Velmora.PlanView.PivotLine");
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

// The road's element of one segment of the chain walk: an arc when the segment's stored first
// vertex has one (run the other way when the polyline is walked backwards), else a line.
void AddSegment(CQJ3File& project, CGeoRoad& road, const qjfile_chain::Segment& s, double& g)
{
  CGeoArc arc;
  if (project.GetPLineBulgeArc(s.entry->layer, s.entry->pline, s.storedVertex, arc)) {
    if (s.entry->reversed)
      Reverse(arc);
    AddArc(road, arc, s.from, s.to, g);
    return;
  }
  CGeoLine line(s.from, s.to);
  AddElement(road, georoad_HorzLine, &line, line.GridHDistance(), s.from.elev, g);
}
} // namespace

bool CQJ3PlanView::ChainPivotLine(CQJ3File& project, const std::vector<PLineRef>& plines, CGeoRoad& road)
{
  std::vector<qj3_pline_entry> entries;
  for (const PLineRef& ref : plines) {
    qj3_pline_entry e;
    if (!qjfile_chain::MakeEntry(project, ref.layer, ref.pline, e))
      AfxThrowInvalidArgException();
    entries.push_back(e);
  }
  if (entries.empty() || !qjfile_chain::ChainEntries(entries, kJoinTolerance))
    return false;
  road.SetPOBInfo(0.0, entries[0].start.north, entries[0].start.east, kStationInterval, false);
  double g = 0.0;
  qjfile_chain::WalkChain(
      project, entries, [&](const qjfile_chain::Segment& s) { AddSegment(project, road, s, g); },
      [&](const qj3_pline_entry&, const geo_nee& end, bool) {
        georoad_Error error{};
        road.AddVertical(georoad_VertPoint, g, end.elev, 0.0, &error);
      });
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
    Log().error("building the pivot line: " +
                platform::ToUtf8(AfxExceptionMessage(e, L"framework exception")));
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
  m_toolTipText = velmora::ResourceString(IDS_SELECT_POLYLINE);
  SetToolTipMode(2);
  SetView(m_centre, m_scale, m_rotation); // the cleared selection shows
}

void CQJ3PlanView::OnUpdateSelectPivotLine(CCmdUI* pCmdUI)
{
  pCmdUI->SetCheck((m_mouseState & toolPivotLine) ? 1 : 0);
}

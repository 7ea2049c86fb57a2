// Draping the selected polylines onto the current TIN: either the vertices only take the surface's
// elevations, or each polyline is rebuilt with a vertex wherever it crosses a triangle edge, so
// that it follows the surface; arcs stay arcs, split into pieces on the same circle.
#include "velmora/views/QJ3PlanView.h"

#include "platform/base/CodePage.h"
#include "platform/mfc/WaitCursor.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoSection.h"
#include "tessam/GeoTIN.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PlanViewGeometryResource.h"
#include "zentha/Geodesy.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Gives a polyline new vertices and keeps it closed when it was: the project file takes a closed
// polyline's vertex list without a repeat of its first vertex, and the list alone would open it.
void ReplaceVertices(CQJ3File& project, std::uint16_t layer, std::uint16_t pline, const qjfile_VertexList& list)
{
  const bool closed = project.PLineClosed(layer, pline) != 0;
  project.SetPLine(layer, pline, list);
  if (closed && !project.PLineClosed(layer, pline))
    project.ClosePLine(layer, pline);
}
// The sideways shift before rebuilding (and back after), so that no vertex lies on an edge.
constexpr double kShift = 2e-8;
// Far from the origin the TIN takes a point within a share of the coordinates' magnitude of a
// side as on it; there the shift is this many times that distance, or it would leave a vertex
// on the side it was meant to take it off.
constexpr double kShiftOverOnSide = 10.0;
// Consecutive vertices closer than this (slope distance) are one.
constexpr double kDuplicate = 0.001;
// The chord error of the steps along an arc.
constexpr double kArcChordError = 0.001;

// The TIN's elevation under a plan point (RobustElevation or Elevation), GEO_UNSET off it.
double SurfaceAt(CGeoTINIterator& tin, const geo_nee& at, bool robust)
{
  CGeoPoint query(at.north, at.east, at.elev == GEO_UNSET ? 0.0 : at.elev);
  return robust ? tin.RobustElevation(query) : tin.Elevation(query);
}

bool Duplicate(const qjfile_VertexList& list, const geo_nee& at)
{
  return list.size() > 0 && geo_slope_dist(list[list.size() - 1].nez, at) <= kDuplicate;
}

// Appends the vertex unless it repeats the last one; a repeat hands its bulge (the segment that
// starts at it) to the vertex it merges into.
void Append(qjfile_VertexList& list, const qjfile_PLVertex& vertex)
{
  if (Duplicate(list, vertex.nez)) {
    list[list.size() - 1].bulge = vertex.bulge;
    return;
  }
  list.push_back(vertex);
}

qjfile_PLVertex NewVertex(const geo_nee& at)
{
  qjfile_PLVertex v;
  v.nez = at;
  return v;
}

// The section points of the TIN between two plan points: every crossing of a triangle edge or
// boundary, and the end when it lies on the surface; each with its surface elevation.
std::vector<geo_nee> SectionPoints(CGeoTINIterator& tin, const geo_nee& from, const geo_nee& to)
{
  CGeoSection section(geo_nee{from.north, from.east, 0.0}, geo_nee{to.north, to.east, 0.0});
  tin.FastSection(section);
  std::vector<geo_nee> points;
  for (int n = 0; n < section.NumberOfSegments(); ++n) {
    geo_nee p;
    if (section.GetNthSegmentPoint(n, p))
      points.push_back(p);
  }
  return points;
}

// One arc segment walked in steps whose chords stay within the chord error of it; every edge
// crossing met on the way becomes the end of an arc piece.
class ArcWalk {
public:
  ArcWalk(CGeoArc& arc, qjfile_VertexList& list) : m_arc(arc), m_list(list)
  {
    m_radius = arc.Radius();
    m_length = arc.GridArcLength();
    m_right = arc.Direction() == geodef_TurnRight;
  }

  // Walks from the segment's first vertex (already the list's last) to the arc end, whose own
  // elevation is `endElevation` where the surface has none; true when the TIN gave a point.
  bool Run(CGeoTINIterator& tin, double endElevation)
  {
    bool found = false;
    double step = geo_arc_to_chord(m_radius, kArcChordError);
    if (!(step > m_length * 1e-5))
      step = m_length * 1e-5; // also an unusable step: the walk always ends
    geo_nee walk = m_list[m_list.size() - 1].nez;
    for (double q = std::min(step, m_length);; q = std::min(q + step, m_length)) {
      geo_nee p = PointAt(q, GEO_UNSET);
      const double z = SurfaceAt(tin, p, false);
      const bool end = q >= m_length;
      p.elev = z != GEO_UNSET ? z : (end ? endElevation : GEO_UNSET);
      for (const geo_nee& s : SectionPoints(tin, walk, p)) {
        if (geo_horz_dist(s, p) <= 1e-9)
          continue; // the step's own end, taken below or by the next step
        found = true;
        AddPiece(StationOf(s), s.elev);
      }
      walk = p;
      if (end) {
        AddPiece(m_length, p.elev);
        return found;
      }
    }
  }

private:
  geo_nee PointAt(double station, double elevation)
  {
    CGeoPoint at;
    m_arc.GridHorzPoint(station, at);
    return geo_nee{at.Northing(), at.Easting(), elevation};
  }
  // The station along the arc of a point's projection, kept within the part not yet walked.
  double StationOf(const geo_nee& point)
  {
    CGeoPoint at(point.north, point.east, 0.0);
    double station = 0, offset = 0, azimuth = 0;
    m_arc.GridDeltas(at, station, offset, azimuth);
    if (station == GEO_UNSET)
      return m_lastStation;
    return std::clamp(station, m_lastStation, m_length);
  }
  // The arc piece from the list's last vertex to the point at the station: the bulge of the last
  // vertex, then the point; nothing when the point repeats the last vertex.
  void AddPiece(double station, double elevation)
  {
    const geo_nee at = PointAt(station, elevation);
    if (Duplicate(m_list, at))
      return;
    const double angle = (station - m_lastStation) / m_radius;
    const double bulge = std::tan(angle / 4.0);
    m_list[m_list.size() - 1].bulge = m_right ? -bulge : bulge;
    m_list.push_back(NewVertex(at));
    m_lastStation = station;
  }

  CGeoArc& m_arc;
  qjfile_VertexList& m_list;
  double m_radius = 0, m_length = 0;
  double m_lastStation = 0;
  bool m_right = false;
};

// Rebuilds one polyline on the TIN; false (and the polyline untouched) when it never meets it.
bool DrapeOne(CQJ3File& project, CGeoTINIterator& tin, std::uint16_t l, std::uint16_t p)
{
  const std::uint16_t count = project.PLineVCount(l, p);
  const bool closed = project.PLineClosed(l, p) != 0;
  qjfile_VertexList list;
  bool found = false;
  for (std::uint16_t k = 0; k < count; ++k) {
    qjfile_PLVertex v;
    project.GetPLineVertex(l, p, k, v);
    const double z = SurfaceAt(tin, v.nez, true);
    if (z != GEO_UNSET) {
      v.nez.elev = z;
      found = true;
    }
    if (!closed && k + 1 == count) {
      Append(list, v);
      break;
    }
    const std::uint16_t next = static_cast<std::uint16_t>((k + 1u) % count);
    const geo_nee to = project.PLineNEZ(l, p, next);
    CGeoArc arc;
    if (project.GetPLineBulgeArc(l, p, k, arc) && arc.GridArcLength() != GEO_UNSET &&
        arc.GridArcLength() > 0) {
      v.bulge = 0.0;
      Append(list, v);
      found = ArcWalk(arc, list).Run(tin, to.elev) || found;
      continue;
    }
    v.bulge = 0.0;
    Append(list, v);
    const std::vector<geo_nee> points = SectionPoints(tin, v.nez, to);
    found = found || !points.empty();
    for (const geo_nee& s : points)
      Append(list, NewVertex(s));
  }
  // A closed polyline's last segment ends on its first vertex, which the list holds already.
  if (closed && list.size() > 1 && geo_slope_dist(list[list.size() - 1].nez, list[0].nez) <= kDuplicate)
    list.pop_back();
  if (!found || list.size() == 0)
    return false;
  ReplaceVertices(project, l, p, list);
  return true;
}

bool Exists(const CQJ3File& project, const CQJ3PlanView::PLineRef& ref)
{
  qjfile_PLVertex first;
  return project.GetPLineVertex(ref.layer, ref.pline, 0, first) != 0;
}
} // namespace

std::vector<CQJ3PlanView::PLineRef> CQJ3PlanView::SelectedPLines(const CQJ3File& project)
{
  const CQJ3SelectionSet& selection = *project.Selection(qjfile_MainSelection);
  std::vector<PLineRef> refs;
  for (INT_PTR i = 0; i < selection.plines.GetSize(); ++i)
    refs.push_back({selection.plineLayers.GetAt(i), selection.plines.GetAt(i)});
  return refs;
}

bool CQJ3PlanView::DrapeVertices(CQJ3File& project, CGeoTINIterator& tin, const std::vector<PLineRef>& plines)
{
  bool found = false;
  for (const PLineRef& ref : plines) {
    if (!Exists(project, ref))
      continue;
    for (std::uint16_t k = 0; k < project.PLineVCount(ref.layer, ref.pline); ++k) {
      const double z = SurfaceAt(tin, project.PLineNEZ(ref.layer, ref.pline, k), true);
      if (z == GEO_UNSET)
        continue;
      project.SetPLineZ(ref.layer, ref.pline, k, z);
      found = true;
    }
  }
  return found;
}

bool CQJ3PlanView::DrapeRebuild(CQJ3File& project, CGeoTINIterator& tin, const std::vector<PLineRef>& plines)
{
  bool found = false;
  for (const PLineRef& ref : plines) {
    if (!Exists(project, ref))
      continue;
    // A polyline that never meets the surface gets its own vertices back: the shift there and
    // back is not exact.
    qjfile_VertexList original;
    for (std::uint16_t k = 0; k < project.PLineVCount(ref.layer, ref.pline); ++k) {
      qjfile_PLVertex v;
      project.GetPLineVertex(ref.layer, ref.pline, k, v);
      original.push_back(v);
    }
    double shift = kShift;
    for (const qjfile_PLVertex& v : original)
      shift = std::max(shift, kShiftOverOnSide * CGeoTIN::OnSideTolerance(v.nez));
    project.OffsetPLine(ref.layer, ref.pline, shift, 0.0);
    if (!DrapeOne(project, tin, ref.layer, ref.pline)) {
      ReplaceVertices(project, ref.layer, ref.pline, original);
      continue;
    }
    found = true;
    project.OffsetPLine(ref.layer, ref.pline, -shift, 0.0);
  }
  return found;
}

void CQJ3PlanView::OnUpdateDrapePolylines(CCmdUI* pCmdUI)
{
  CQJ3Doc* doc = GetDocument();
  const CQJ3File* project = doc ? doc->Project() : nullptr;
  pCmdUI->Enable(project && project->CurrentTin() && project->TotalNumberSelectedPLines() > 0);
}

void CQJ3PlanView::OnDrapePolylines()
{
  CQJ3Doc* doc = GetDocument();
  if (!doc || !doc->Project())
    return;
  const int answer = AfxMessageBox(velmora::ResourceString(IDS_DRAPE_NEW_VERTICES_QUESTION),
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL)
    return;
  // Whatever happens, the views hear of it and the step can be undone.
  RunGuarded("draping polylines", [&] {
    CWaitCursor wait;
    CQJ3File& project = *doc->Project();
    if (m_tinIterator.Surface() != project.CurrentTin())
      m_tinIterator.Set(project.CurrentTin());
    const std::vector<PLineRef> plines = SelectedPLines(project);
    const bool found = answer == IDYES ? DrapeRebuild(project, m_tinIterator, plines)
                                       : DrapeVertices(project, m_tinIterator, plines);
    if (!found)
      AfxMessageBox(velmora::ResourceString(IDS_DRAPE_NO_VERTEX_ON_TIN), MB_OK | MB_ICONEXCLAMATION);
  });
  doc->UpdateAllViews(nullptr, 0, nullptr);
  doc->PushUndoState(IDS_DRAPE_UNDO, IDS_DRAPE_REDO);
}

// Helpers of the project-model tests: building content quickly, and the consistency checks that
// every edit must keep (sorted list, segment index, layer extents and totals, model equality).
#pragma once

#include "platform/mfc/AfxExceptions.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoQuadTree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace qj3_test {

// Coordinates come north first, as in V. The default flags make an unselected grid point, and a
// caller who passes flags replaces them, so qjfile_PtGrid has to be included again if it is
// wanted.
inline int AddGridPoint(CQJ3File& f, std::uint16_t layer, double n, double e, double z, const wchar_t* name = L"",
                        const wchar_t* description = L"", std::uint32_t flags = qjfile_PtGrid)
{
  CGeoPoint p(n, e, z);
  return f.AddPointBasic(name, description, p, layer, flags, 0, 6);
}

// One vertex as the tests write it in a brace list, for example {0, 10, 0, 0.3}: north 0, east 10,
// elevation 0 and a bulge. A bulge of 0 makes a straight segment.
struct V {
  double n, e, z, bulge;
};

// Gives back the polyline's number within its layer, which the other calls need together with the
// layer.
inline std::uint16_t AddPolyline(CQJ3File& f, std::uint16_t layer, const std::vector<V>& vertices, bool closed = false)
{
  const std::uint16_t p = f.CreateNewPLine(layer, 0, 0, 0);
  for (const V& v : vertices)
    f.AddPLineVertex(layer, p, geo_nee{v.n, v.e, v.z}, v.bulge);
  // Closing comes after the last vertex is in, so that the closing segment joins the final vertex
  // to vertex 0.
  if (closed)
    f.ClosePLine(layer, p);
  return p;
}

// The vertices of a polyline in order.
inline std::vector<geo_nee> Vertices(CQJ3File& f, std::uint16_t layer, std::uint16_t p)
{
  std::vector<geo_nee> out;
  for (std::uint16_t v = 0; v < f.PLineVCount(layer, p); ++v)
    out.push_back(f.PLineNEZ(layer, p, v));
  return out;
}

// Whether the call raised the framework's invalid-argument exception (which is then freed).
template <class Fn> bool ThrowsInvalidArgument(Fn fn)
{
  // The framework throws pointers, so the handler catches a pointer and has to release it through
  // Delete. An exception of another type is not caught and reaches the test.
  try {
    fn();
  } catch (CInvalidArgException* e) {
    e->Delete();
    return true;
  }
  return false;
}

// Writes a pair such as (2,17). The checks use it for a layer with a record number and also for a
// surface kind with a position.
inline std::string Describe(std::uint16_t l, std::uint32_t i)
{
  return "(" + std::to_string(l) + "," + std::to_string(i) + ")";
}

// Every sorted-list entry names a live point of a visible layer that knows its position; every
// such point is listed once; every other point is marked as not listed.
inline std::string CheckSortedList(CQJ3File& f)
{
  CPointList& list = *f.SortedList();
  std::set<std::pair<std::uint16_t, std::uint32_t>> listed;
  for (int i = 0; i < list.GetSize(); ++i) {
    const std::uint16_t l = list.CallerLayer(i);
    const std::uint32_t p = list.CallerPointIndex(i);
    // With 1 as second argument the count takes in deleted records, so the numbers tested here are
    // record numbers and not counts of live points. The range test must come before the next call,
    // which reads the point.
    if (l >= f.NumberOfLayers() || p >= f.NumberOfPoints(l, 1))
      return "list entry " + std::to_string(i) + " names no point";
    // The link runs both ways: entry i names a point, and that point must name i. A list that was
    // re-sorted without updating its points fails here.
    if (f.PointListIndex(l, p) != i)
      return "point " + Describe(l, p) + " does not know its list position " + std::to_string(i);
    if (!listed.insert({l, p}).second)
      return "point " + Describe(l, p) + " listed twice";
  }
  for (std::uint16_t l = 0; l < f.NumberOfLayers(); ++l)
    for (std::uint32_t p = 0; p < f.NumberOfPoints(l, 1); ++p) {
      // Live means that the layer is visible and the point is not marked deleted; either one
      // failing must keep the point off the list.
      const bool live = f.LayerIsVisible(l) && !(f.PointFlags(l, p) & qjfile_PtDeleted);
      // One comparison covers both mistakes, a live point that is missing and a hidden or deleted
      // one that is still listed.
      if (live != (listed.count({l, p}) == 1))
        return "point " + Describe(l, p) + (live ? " missing from" : " wrongly in") + " the sorted list";
      if (!live && f.PointListIndex(l, p) != ptlist_NotListed)
        return "unlisted point " + Describe(l, p) + " keeps a list position";
    }
  return {};
}

using EdgeKey = std::tuple<int, int, int, int>;

// The index holds every segment of every live polyline once and nothing else.
inline std::string CheckPolylineIndex(CQJ3File& f)
{
  // Multisets keep repeats, so a segment that was indexed twice differs from one indexed once. A
  // plain set would hide it.
  std::multiset<EdgeKey> expected, found;
  for (std::uint16_t l = 0; l < f.NumberOfLayers(); ++l)
    for (std::uint16_t p = 0; p < f.NumberOfPLines(l, 1); ++p) {
      if (f.PLineFlags(l, p) & qjfile_PLDeleted)
        continue;
      const int n = f.PLineVCount(l, p);
      // A polyline of n vertices has n - 1 open segments, and one more from the last vertex to 0
      // if it is closed. Three vertices, closed, give 0-1, 1-2 and 2-0. A closed polyline of a
      // single vertex is expected to have the segment 0-0.
      for (int i = 0; i + 1 < n; ++i)
        expected.insert({l, p, i, i + 1});
      if (n > 0 && f.PLineClosed(l, p))
        expected.insert({l, p, n - 1, 0});
    }
  qjfile_EdgeSelection sel;
  // The rectangle is far larger than any test coordinate, so the query returns all that the index
  // holds.
  const yaqt::CRect all(-1e300, 1e300, 1e300, -1e300);
  f.QueryPolylinesUpdate(all, 0.0, &sel);
  for (int i = 0; i < sel.GetSize(); ++i) {
    const CEdge* e = sel[i];
    // Edges refer back to their project. After an assignment those of the copy must refer to the
    // copy, or they would read the source's vertices.
    if (e->Project() != &f)
      return "an edge reads another project";
    found.insert({e->Layer(), e->Polyline(), e->StartVertex(), e->EndVertex()});
  }
  if (expected == found)
    return {};
  // Reached only on a mismatch, to find the segment to report. If each expected segment has the
  // right count, the difference must be a surplus one in the index, which the last return reports.
  for (const EdgeKey& k : expected)
    if (found.count(k) != expected.count(k))
      return "segment " + Describe(std::get<0>(k), std::get<1>(k)) + " vertex " + std::to_string(std::get<2>(k)) +
             " indexed " + std::to_string(found.count(k)) + " times";
  return "the index holds a segment that no live polyline has";
}

// Layer extents and length totals equal a recount from the vertices.
inline std::string CheckLayerTotals(CQJ3File& f)
{
  for (std::uint16_t l = 0; l < f.NumberOfLayers(); ++l) {
    // The search starts from the markers for an empty extent, so a layer without live vertices
    // must hold exactly these markers in its record.
    double maxE = qjfile_EmptyMax, maxN = qjfile_EmptyMax, minE = qjfile_EmptyMin, minN = qjfile_EmptyMin;
    double length = 0, slope = 0;
    for (std::uint16_t p = 0; p < f.NumberOfPLines(l, 1); ++p) {
      if (f.PLineFlags(l, p) & qjfile_PLDeleted)
        continue;
      for (std::uint16_t v = 0; v < f.PLineVCount(l, p); ++v) {
        const geo_nee& x = f.PLineNEZ(l, p, v);
        maxE = std::max(maxE, x.east), maxN = std::max(maxN, x.north);
        minE = std::min(minE, x.east), minN = std::min(minN, x.north);
      }
      length += f.PLineLength(l, p, false);
      slope += f.PLineLength(l, p, true);
    }
    const qjfile_Layer& rec = f.LayerRecord(l);
    // Lengths are sums, whose last digits depend on the order of adding, so they get a tolerance:
    // 1e-6 up to a length of 1, relative beyond, for example 0.005 at 5000. Extents are plain
    // vertex coordinates and are compared exactly.
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); };
    if (rec.maxEast != maxE || rec.maxNorth != maxN || rec.minEast != minE || rec.minNorth != minN)
      return "layer " + std::to_string(l) + " extents differ from its vertices";
    if (!near(rec.plineLength, length) || !near(rec.plineSlopeLength, slope))
      return "layer " + std::to_string(l) + " length totals " + std::to_string(rec.plineLength) + " differ from " +
             std::to_string(length);
  }
  return {};
}

// Each layer's point index holds every point record.
inline std::string CheckPointIndexes(CQJ3File& f)
{
  for (std::uint16_t l = 0; l < f.NumberOfLayers(); ++l) {
    // Deleted points count as well, so the index has to keep them until their records are removed.
    // A layer without records may have no index.
    const std::uint32_t n = f.NumberOfPoints(l, 1);
    CGeoQuadTree* index = f.PointIndex(l);
    if (n == 0)
      continue;
    if (!index)
      return "layer " + std::to_string(l) + " has points but no index";
    qelv_lib::tlVector<std::uint32_t> all;
    index->FindAll(geo_nee{-1e300, -1e300, 0}, geo_nee{1e300, 1e300, 0}, nullptr, nullptr, all);
    if (all.size() != n)
      return "layer " + std::to_string(l) + " index holds " + std::to_string(all.size()) + " of " + std::to_string(n);
    // Every point is filed where it is.
    for (std::uint32_t p = 0; p < n; ++p) {
      // The search box reaches 1e-6 to each side of the point. A total count alone would miss a
      // point that moved while its index entry stayed at the old place.
      const geo_nee at = f.PointNEZ(l, p);
      qelv_lib::tlVector<std::uint32_t> here;
      index->FindAll(geo_nee{at.north - 1e-6, at.east - 1e-6, 0}, geo_nee{at.north + 1e-6, at.east + 1e-6, 0}, nullptr,
                     nullptr, here);
      if (std::find(here.begin(), here.end(), p) == here.end())
        return "point " + Describe(l, p) + " is not filed at its position";
    }
  }
  return {};
}

// Every object of the four kind arrays has exactly one entry and every entry names one of them;
// entry layers name existing layers or none.
inline std::string CheckSurfaces(CQJ3File& f)
{
  std::size_t objects = 0;
  for (int kind : {geosurf_TIN, geosurf_Plane, geosurf_Road, geosurf_Grid})
    for (std::uint16_t i = 0; i < f.NumberOfSurfaces(kind); ++i) {
      ++objects;
      // The entry is looked up from the object, and the kind is then compared from the entry's
      // side, so a link that leads to another kind is caught.
      const std::uint16_t e = f.ChildSurfaceIndex(kind, i);
      if (e == 0xFFFF)
        return "surface " + Describe(static_cast<std::uint16_t>(kind), i) + " has no entry";
      if (f.Surface(e)->Child()->GetSurfaceType() != kind)
        return "entry " + std::to_string(e) + " names an object of another kind";
    }
  // An entry left behind after its object was removed would make the entries outnumber the
  // objects.
  if (objects != f.Surfaces().size())
    return "entries and objects differ in number";
  for (CQJ3Surface* entry : f.Surfaces())
    if (entry->Layer() != 0xFFFF && entry->Layer() >= f.NumberOfLayers())
      return "a surface entry names a missing layer";
  return {};
}

// Runs the checks in turn and returns the first failure as text; an empty string means that all of
// them hold, which is why tests compare the result with "". A new check needs the same signature
// to join the list.
inline std::string CheckInvariants(CQJ3File& f)
{
  for (auto check : {CheckSortedList, CheckPolylineIndex, CheckLayerTotals, CheckPointIndexes, CheckSurfaces}) {
    std::string failure = check(f);
    if (!failure.empty())
      return failure;
  }
  return {};
}

// The two projects hold the same layers, records, dictionaries and selections.
inline std::string CompareModels(CQJ3File& a, CQJ3File& b)
{
  // Counts are compared before contents at each level, so the loops that follow can use the same
  // numbers for both projects.
  if (a.NumberOfLayers() != b.NumberOfLayers())
    return "layer counts differ";
  for (std::uint16_t l = 0; l < a.NumberOfLayers(); ++l) {
    // One side is wrapped in a wstring so that the text is compared; two character pointers would
    // differ even for equal names.
    if (std::wstring(a.LayerName(l)) != b.LayerName(l) || a.LayerState(l) != b.LayerState(l))
      return "layer " + std::to_string(l) + " differs";
    if (a.NumberOfPoints(l, 1) != b.NumberOfPoints(l, 1) || a.NumberOfPLines(l, 1) != b.NumberOfPLines(l, 1) ||
        a.NumberOfLabels(l) != b.NumberOfLabels(l))
      return "layer " + std::to_string(l) + " record counts differ";
    for (std::uint32_t p = 0; p < a.NumberOfPoints(l, 1); ++p) {
      // An assignment copies coordinates without arithmetic, so they are compared exactly. A
      // project that was transformed and moved back may fail here, and the random test uses
      // Distance for that.
      const geo_nee &x = a.PointNEZ(l, p), &y = b.PointNEZ(l, p);
      if (std::wstring(a.PointName(l, p)) != b.PointName(l, p) || a.PointFlags(l, p) != b.PointFlags(l, p) ||
          a.PointDescription(l, p) != b.PointDescription(l, p) || x.north != y.north || x.east != y.east ||
          x.elev != y.elev)
        return "point " + Describe(l, p) + " differs";
    }
    for (std::uint16_t p = 0; p < a.NumberOfPLines(l, 1); ++p) {
      if (a.PLineFlags(l, p) != b.PLineFlags(l, p) || a.PLineVCount(l, p) != b.PLineVCount(l, p))
        return "polyline " + Describe(l, p) + " differs";
      for (std::uint16_t v = 0; v < a.PLineVCount(l, p); ++v) {
        qjfile_PLVertex x, y;
        a.GetPLineVertex(l, p, v, x);
        b.GetPLineVertex(l, p, v, y);
        if (x.nez.north != y.nez.north || x.nez.east != y.nez.east || x.nez.elev != y.nez.elev || x.bulge != y.bulge ||
            x.flags != y.flags)
          return "vertex of " + Describe(l, p) + " differs";
      }
    }
    for (std::uint16_t k = 0; k < a.NumberOfLabels(l); ++k)
      if (std::wstring(a.LabelText(l, k)) != b.LabelText(l, k) || a.LabelFlags(l, k) != b.LabelFlags(l, k) ||
          a.LabelSegmentCount(l, k) != b.LabelSegmentCount(l, k))
        return "label " + Describe(l, k) + " differs";
  }
  // The selections are compared by the number of points, polylines and labels in the main set, and
  // the string tables by their number.
  const CQJ3SelectionSet *sa = a.Selection(qjfile_MainSelection), *sb = b.Selection(qjfile_MainSelection);
  if (sa->points.GetSize() != sb->points.GetSize() || sa->plines.GetSize() != sb->plines.GetSize() ||
      sa->labels.GetSize() != sb->labels.GetSize())
    return "selections differ";
  if (a.NumberOfStringTables() != b.NumberOfStringTables())
    return "dictionaries differ";
  for (int kind : {geosurf_TIN, geosurf_Plane, geosurf_Road, geosurf_Grid}) {
    if (a.NumberOfSurfaces(kind) != b.NumberOfSurfaces(kind))
      return "surface counts of kind " + std::to_string(kind) + " differ";
    for (std::uint16_t i = 0; i < a.NumberOfSurfaces(kind); ++i) {
      // Entries are matched through their kind and position rather than by entry order. The null
      // tests come first in the condition below, so a missing entry counts as a difference and is
      // not read.
      const CQJ3Surface* x = a.Surface(a.ChildSurfaceIndex(kind, i));
      const CQJ3Surface* y = b.Surface(b.ChildSurfaceIndex(kind, i));
      if (!x || !y || x->Id() != y->Id() || x->Layer() != y->Layer() || x->Flags() != y->Flags() ||
          x->CreationTime() != y->CreationTime() || x->Name() != y->Name())
        return "surface entry " + Describe(static_cast<std::uint16_t>(kind), i) + " differs";
    }
  }
  // Ids are compared because the objects of two projects have different addresses, and because an
  // id may remain after its surface is gone.
  if (a.CurrentTinId() != b.CurrentTinId() || a.CurrentPlaneId() != b.CurrentPlaneId() ||
      a.CurrentAlignmentId() != b.CurrentAlignmentId() || a.CurrentGridId() != b.CurrentGridId() ||
      a.CurrentSurfaceId() != b.CurrentSurfaceId() || a.CurrentGroundId() != b.CurrentGroundId())
    return "current surfaces differ";
  return {};
}

} // namespace qj3_test

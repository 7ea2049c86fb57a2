/*
 * Turns a road's alignment and templates into 2D lines and key points, and keeps spatial indexes
 * for looking them up by window. In both caches Set locks the road, empties the cache, samples
 * stations through a CGeoRoadIterator and enters the finished lines in the edge index last. The
 * index refers to the elements of the line vector, so that vector must not grow or move once it is
 * indexed, and a copied cache has to index its own lines. The Update methods only query what the
 * last Set left behind.
 */
#include "tessam/road/GeoRoadGeometryCache.h"

#include "tessam/GeoArc.h"
#include "tessam/GeoQuadTree.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoSpiral.h"
#include "tessam/road/GeoTemplate.h"
#include "tessam/road/GeoTemplateApplication.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
// Stands for the radius of a straight. BuildTemplateLines compares sampled radii with it exactly,
// so a straight is crossed in one step instead of being divided into chords.
constexpr double kInfiniteRadius = 2e100;
// A centre-line sample on a curve is kept when the azimuth turned by more than this.
constexpr double kAzimuthStep = 0.0005;
// Junctions whose azimuths or radii agree within this need no break of the feature lines.
constexpr double kJunctionMatch = 0.0001;
// Samples of one element or application never exceed this many; a sampling step that would
// need more (a radius of micrometres from a damaged file) is widened.
constexpr double kMaxSamples = 1e6;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kYellow = 0xFFFF;
const wchar_t* const kCentreLineName = L"CL###";
// The empty template is put in the work list under this name and the break applications look it up
// by the same name, so both uses must stay the same string.
const wchar_t* const kBreakTemplateName = L"_null_$";

bool isSet(double v)
{
  // An exact comparison with the sentinel. A NaN counts as set, which is why chordStep tests for
  // finite values separately.
  return v != GEO_UNSET;
}

// The chord step for a radius, or 0 when it has none usable; never more than kMaxSamples steps
// over the length.
double chordStep(double radius, double tol, double length)
{
  const double step = geo_arc_to_chord(std::fabs(radius), tol);
  if (!isSet(step) || !std::isfinite(step) || step <= 0)
    return 0.0;
  // The lower limit caps the work: over a length of 100 a step may not fall below 0.0001, however
  // small the radius is.
  return std::max(step, length / kMaxSamples);
}

// Names the joint between two elements from the type that ends and the type that follows. Only
// next is range-checked; kind must already be a known type, which BuildCentreLine ensures by
// skipping other types before it gets here.
int junctionCode(int kind, int next)
{
  // Both spiral kinds share row and column 2. Lines and arcs index the table with their own enum
  // values, which therefore have to be 0 and 1.
  const auto group = [](int k) { return k == georoad_HorzEntrySpiral || k == georoad_HorzExitSpiral ? 2 : k; };
  if (next < georoad_HorzLine || next > georoad_HorzExitSpiral)
    return georoad_KeyOther;
  // The row is the element that ends, the column the one that begins: an arc followed by a line
  // reads row 1, column 0 and gives georoad_KeyPT.
  static constexpr int kCodes[3][3] = {{georoad_KeyTT, georoad_KeyPC, georoad_KeyTS},
                                       {georoad_KeyPT, georoad_KeyCC, georoad_KeyCS},
                                       {georoad_KeyST, georoad_KeySC, georoad_KeySS}};
  return kCodes[group(kind)][group(next)];
}

RoadKeyPoint keyPoint(const CGeoPoint& at, double station, int code)
{
  CGeoPoint p = at;
  RoadKeyPoint k;
  k.point.north = p.Northing();
  k.point.east = p.Easting();
  k.station = station;
  k.code = code;
  return k;
}

// The centre-line point, azimuth and signed radius at a station.
struct Sample {
  CGeoPoint point;
  // Azimuth and radius start unset, so a value the iterator does not supply can be recognised with
  // isSet.
  double azimuth = GEO_UNSET;
  double radius = GEO_UNSET;
};

// Passes on no status of its own. Callers that need a usable position test Ok2DGrid and isSet on
// the result before they build on it.
Sample evaluate(CGeoRoadIterator& it, double station)
{
  Sample s;
  it.CenterlinePoint(station, 0.0, 0.0, s.point, s.azimuth, &s.radius, nullptr);
  return s;
}

void appendPoint(CGeoRoad2DLine& line, CGeoPoint& p)
{
  line.Append(p.Northing(), p.Easting());
}

} // namespace

// --- Geometry cache ---

CGeoRoadGeometryCache::CGeoRoadGeometryCache()
{
  Reset();
}

CGeoRoadGeometryCache::CGeoRoadGeometryCache(const CGeoRoadGeometryCache& other)
{
  *this = other;
}

CGeoRoadGeometryCache& CGeoRoadGeometryCache::operator=(const CGeoRoadGeometryCache& other)
{
  if (this == &other)
    return *this;
  m_lines = other.m_lines;
  m_horzKeyPoints = other.m_horzKeyPoints;
  m_vertKeyPoints = other.m_vertKeyPoints;
  m_maxNorthing = other.m_maxNorthing;
  m_maxEasting = other.m_maxEasting;
  m_maxElevation = other.m_maxElevation;
  m_minNorthing = other.m_minNorthing;
  m_minEasting = other.m_minEasting;
  m_minElevation = other.m_minElevation;
  // The index refers to this cache's own lines, never to the source's.
  m_edgeIndex.Tree().Reset();
  // Must follow the copy of m_lines, because the addresses entered are those of the new elements.
  IndexLines();
  return *this;
}

void CGeoRoadGeometryCache::Reset()
{
  m_lines.clear();
  m_horzKeyPoints.clear();
  m_vertKeyPoints.clear();
  m_edgeIndex.Tree().Reset();
  // The horizontal extents start inverted, so the first vertex replaces both the minimum and the
  // maximum. A minimum above its maximum means that no vertex has been counted yet.
  m_maxNorthing = m_maxEasting = -1e308;
  m_minNorthing = m_minEasting = 1e308;
  m_minElevation = 0.0;
}

bool CGeoRoadGeometryCache::OnCacheLoadingProgress(double)
{
  return true;
}

// Returns true only when a search was run. A selection that is still valid is kept as it is unless
// force is set.
bool CGeoRoadGeometryCache::UpdateFeatureSelection(CGeoRoadEdgeSelection& sel, const yaqt::CRect& window,
                                                   double resolution, bool force)
{
  if (!force && sel.IsValid())
    return false;
  m_edgeIndex.Tree().Search(window, resolution, &sel);
  return true;
}

// Adds to the tree without emptying it, so callers reset the tree first; otherwise lines would be
// entered twice.
void CGeoRoadGeometryCache::IndexLines()
{
  for (CGeoRoad2DLine& line : m_lines)
    m_edgeIndex.InsertRoad(&line);
}

// A null road leaves the previous contents untouched. With a road, the old contents are dropped
// before anything new is built.
void CGeoRoadGeometryCache::Set(CGeoRoad* road, double tol)
{
  if (!road)
    return;
  // Held until the method returns, because the builders read the road's element, template and
  // application lists directly.
  CGeoSurfaceImpl::AutoLock lock(*road);
  Reset();
  CGeoRoadIterator it(road);
  it.SetCalculationTolerance(tol);
  it.EnableExtrapolationBeyondRoadExtents(false);
  // Comes before the other lines, so the centre line is the first entry of m_lines, even when the
  // road has no horizontal elements and the line is empty.
  BuildCentreLine(road, it, tol);
  BuildVerticalKeyPoints(road, it);
  // Feature lines stored with the road take the place of lines derived from templates; the two are
  // not mixed.
  if (!road->featureLines.empty()) {
    for (const RoadFeatureLine& feature : road->featureLines)
      m_lines.push_back(feature.line);
  } else {
    BuildTemplateLines(road, it, tol);
  }
  // Waits until the last push_back, since a reallocation of m_lines would leave the index with
  // stale addresses.
  IndexLines();
}

// Builds the line from the start point, the interior samples of curves and the end point of each
// known element. The reference azimuth carries over from one element to the next. On a radius of
// 1000 with a step of 0.2 the azimuth turns 0.0002 per sample, so the third sample, at 0.0006, is
// the first one kept.
void CGeoRoadGeometryCache::BuildCentreLine(CGeoRoad* road, CGeoRoadIterator& it, double tol)
{
  CGeoRoad2DLine centre;
  centre.colour = kWhite;
  centre.flags1 = 0;
  centre.flags2 = 1;
  centre.side = geodef_BothSides;
  centre.featureIndex = 0;
  centre.name = kCentreLineName;
  const int count = road->NumberHorizontalElements();
  if (count > 0) {
    Sample start = evaluate(it, road->StartStationHorizontal());
    appendPoint(centre, start.point);
    m_horzKeyPoints.push_back(keyPoint(start.point, road->StartStationHorizontal(), georoad_KeyPOB));
    double reference = start.azimuth;
    for (int i = 0; i < count; ++i) {
      const HorzElementRecord& r = road->horzElements[static_cast<std::size_t>(i)];
      const double s0 = r.startStation;
      const double length = road->HorizontalElementLength(i);
      Sample end;
      switch (r.type) {
      case georoad_HorzLine:
        end = evaluate(it, s0 + length);
        if (i != count - 1 && geo_grid_divergence(end.azimuth, reference) > kAzimuthStep)
          reference = end.azimuth;
        appendPoint(centre, end.point);
        break;
      case georoad_HorzArc:
      case georoad_HorzExitSpiral: {
        // For an exit spiral Radius() belongs to its start and Radius2() to its end. The start is
        // the sharper end, so a step chosen there is fine enough for the flatter rest.
        const double radius = r.type == georoad_HorzArc ? static_cast<CGeoArc*>(r.element)->Radius()
                                                        : static_cast<CGeoExitSpiral*>(r.element)->Radius();
        const double step = chordStep(radius, tol, length);
        if (step > 0) {
          // Starts one step in and stops short of the length, because the start is already in the
          // line and the end is appended below. Without a usable step the curve is reduced to its
          // end point.
          for (double s = step; s < length; s += step) {
            Sample p = evaluate(it, s0 + s);
            if (geo_grid_divergence(p.azimuth, reference) > kAzimuthStep) {
              appendPoint(centre, p.point);
              reference = p.azimuth;
            }
          }
        }
        end = evaluate(it, s0 + length);
        appendPoint(centre, end.point);
        break;
      }
      // An entry spiral is sharpest at its end, where Radius() applies, so its samples are laid
      // out backwards from there.
      case georoad_HorzEntrySpiral: {
        const double step = chordStep(static_cast<CGeoEntrySpiral*>(r.element)->Radius(), tol, length);
        std::vector<Sample> kept;
        if (step > 0) {
          for (double s = length - step; s > 0; s -= step) {
            Sample p = evaluate(it, s0 + s);
            if (geo_grid_divergence(p.azimuth, reference) > kAzimuthStep) {
              reference = p.azimuth;
              kept.push_back(p);
            }
          }
        }
        // The samples were collected from the end towards the start and must be reversed to follow
        // the line. With length 50 and step 20 they are taken at 30 and 10, and the line receives
        // 10, 30 and then 50.
        for (auto k = kept.rbegin(); k != kept.rend(); ++k)
          appendPoint(centre, k->point);
        end = evaluate(it, s0 + length);
        appendPoint(centre, end.point);
        break;
      }
      // An unknown element type adds neither a vertex nor a junction key point.
      default:
        continue;
      }
      // Only joints between two elements are recorded here; the two ends of the road have their
      // own key points, pushed before and after the loop.
      if (i + 1 < count) {
        const int next = road->horzElements[static_cast<std::size_t>(i) + 1].type;
        m_horzKeyPoints.push_back(keyPoint(end.point, s0 + length, junctionCode(r.type, next)));
      }
    }
  }
  // The extents cover the centre line only, so feature and section lines may reach beyond them.
  // Unset coordinates are left out because the sentinel would distort the range.
  for (const CGeoClipPt& v : centre.vertices) {
    if (!isSet(v.north) || !isSet(v.east))
      continue;
    m_maxNorthing = std::max(m_maxNorthing, v.north);
    m_maxEasting = std::max(m_maxEasting, v.east);
    m_minNorthing = std::min(m_minNorthing, v.north);
    m_minEasting = std::min(m_minEasting, v.east);
  }
  // The extents have to be taken before this move, which gives the vertices away.
  m_lines.push_back(std::move(centre));
  if (count > 0)
    m_horzKeyPoints.push_back(keyPoint(road->EndPtHorizontal(), road->EndStationHorizontal(), georoad_KeyEND));
}

// A parabola or circular curve yields three key points: start, intersection and end. A plain point
// yields one, but not when it is the first or last element, so a profile of point, parabola, point
// gives just the parabola's three.
void CGeoRoadGeometryCache::BuildVerticalKeyPoints(CGeoRoad* road, CGeoRoadIterator& it)
{
  const int count = road->NumberVerticalElements();
  for (int i = 0; i < count; ++i) {
    const VertElementRecord& r = road->vertElements[static_cast<std::size_t>(i)];
    const auto add = [&](double station, int code) {
      Sample p = evaluate(it, station);
      m_vertKeyPoints.push_back(keyPoint(p.point, station, code));
    };
    if (r.type == georoad_VertSymParabola || r.type == georoad_VertCircular) {
      add(r.startStation, georoad_KeyPVC);
      add(r.pviStation, georoad_KeyPVI);
      add(r.endStation, georoad_KeyPVT);
    } else if (r.type == georoad_VertPoint && i != 0 && i != count - 1) {
      add(r.pviStation, georoad_KeyPVI);
    }
  }
}

void CGeoRoadGeometryCache::BuildTemplateLines(CGeoRoad* road, CGeoRoadIterator& it, double tol)
{
  // a. Work copies: the road's templates and an empty one that breaks the lines at kinks.
  std::vector<CGeoTemplate> work = road->templates;
  CGeoTemplate breakTemplate;
  breakTemplate.SetName(kBreakTemplateName);
  work.push_back(breakTemplate);
  std::vector<CGeoTemplateApplication> left = road->leftApps;
  std::vector<CGeoTemplateApplication> right = road->rightApps;

  // b. Breaks at the junctions of the horizontal alignment.
  const int count = road->NumberHorizontalElements();
  for (int i = 0; i < count; ++i) {
    const HorzElementRecord& r = road->horzElements[static_cast<std::size_t>(i)];
    const double end = r.startStation + road->HorizontalElementLength(i);
    const double endAzimuth = CGeoRoad::ExitAzimuthOf(r.type, r.element);
    // Holds the radius at the end of the element, to be compared with the radius just behind the
    // joint. A line keeps the infinite value.
    double endRadius = kInfiniteRadius;
    if (r.type == georoad_HorzArc)
      endRadius = static_cast<CGeoArc*>(r.element)->Radius();
    else if (r.type == georoad_HorzEntrySpiral)
      endRadius = static_cast<CGeoEntrySpiral*>(r.element)->Radius();
    else if (r.type == georoad_HorzExitSpiral)
      endRadius = static_cast<CGeoExitSpiral*>(r.element)->Radius2();
    const HorzElementRecord* next = i + 1 < count ? &road->horzElements[static_cast<std::size_t>(i) + 1] : nullptr;
    // A smooth joint between two elements of the same type needs no extra applications. The radius
    // is read tol past the joint so that it comes from the next element: arcs of 300 and 300.00005
    // pass as one, arcs of 300 and 301 do not.
    if (next && next->type == r.type && geo_grid_divergence(next->startAzimuth, endAzimuth) < kJunctionMatch &&
        std::fabs(it.RadiusAtStation(end + tol) - endRadius) < kJunctionMatch)
      continue;
    // At a kink three stations are set up: with the joint at 100 and tol 0.01 they are 99.98, 100
    // and 100.02. The empty template at 100 has no elements, so no line is produced between 100
    // and 100.02 and the lines start afresh behind the bend.
    if (next && geo_grid_divergence(next->startAzimuth, endAzimuth) > kJunctionMatch) {
      // The application ahead of the joint is left out where it would fall before the road's 3D
      // range.
      if (road->Min3DStationing(geodef_BothSides) < end - 2 * tol)
        it.AddDummyTemplateApps(end - 2 * tol, tol, work, left, right);
      left.emplace_back(end, geodef_LeftSide, CString(kBreakTemplateName), -1, 0.0001);
      right.emplace_back(end, geodef_RightSide, CString(kBreakTemplateName), -1, 0.0001);
    }
    it.AddDummyTemplateApps(end + 2 * tol, tol, work, left, right);
  }

  // c. Station order, applications at one station in the order they came.
  std::stable_sort(left.begin(), left.end());
  std::stable_sort(right.begin(), right.end());

  // d. One line per template element and application, sampled along the stretch.
  for (int side : {static_cast<int>(geodef_LeftSide), static_cast<int>(geodef_RightSide)}) {
    std::vector<CGeoTemplateApplication>& list = side == geodef_LeftSide ? left : right;
    if (list.empty())
      continue;
    const double first = road->Min3DStationing(side);
    const double last = road->Max3DStationing(side);
    for (std::size_t ai = 0; ai < list.size(); ++ai) {
      CGeoTemplateApplication& a = list[ai];
      const int k1 = a.TemplateIndex(work, false);
      if (k1 < 0 || k1 >= static_cast<int>(work.size()))
        continue;
      const CGeoTemplate& t1 = work[static_cast<std::size_t>(k1)];
      // An application reaches as far as the next one in the list, which is why the lists had to
      // be sorted; the last one reaches the end of the side's 3D range.
      CGeoTemplateApplication* n = ai + 1 < list.size() ? &list[ai + 1] : nullptr;
      // Without a following application, or with one whose template is not found, the section is
      // interpolated with itself and keeps its shape.
      const CGeoTemplate* t2 = &t1;
      if (n) {
        const int k2 = n->TemplateIndex(work, false);
        if (k2 >= 0 && k2 < static_cast<int>(work.size()))
          t2 = &work[static_cast<std::size_t>(k2)];
      }
      std::vector<CGeoRoad2DLine> lines(static_cast<std::size_t>(t1.NumberElements()));
      for (int j = 0; j < t1.NumberElements(); ++j) {
        CGeoRoad2DLine& line = lines[static_cast<std::size_t>(j)];
        line.colour = kYellow;
        line.flags1 = 0;
        line.flags2 = 1;
        line.side = side;
        // Numbered from 1, negative on the left and positive on the right, which leaves 0 to the
        // centre line.
        line.featureIndex = side == geodef_LeftSide ? -(j + 1) : j + 1;
        t1.GetElementFeatureName(j, line.name);
      }
      if (!(a.station < first)) {
        const double stop = n ? n->station : last;
        const double span = std::fabs(stop - a.station);
        double g = a.station;
        CGeoTemplate t;
        for (double samples = 0; samples < kMaxSamples; ++samples) {
          // Clamping stores the limit itself in g, so the exact comparisons that end the loop
          // below are reliable.
          g = std::min(g, last);
          if (n)
            g = std::min(g, n->station);
          // The share of the way to the next application: between stations 100 and 140, g = 110
          // gives 0.25. The test against tol also keeps two applications at one station from
          // causing a division by zero.
          const double f = n && g - a.station >= tol ? (g - a.station) / (n->station - a.station) : 0.0;
          t1.Interpolate(t2, f, &t);
          Sample p = evaluate(it, g);
          if (p.point.Ok2DGrid() && isSet(p.azimuth)) {
            // A quarter turn to the left or right of the alignment, so that a positive offset
            // points outwards on both sides.
            const double across =
                geo_normalised_bearing(side == geodef_LeftSide ? p.azimuth - kPi / 2 : p.azimuth + kPi / 2);
            // Position in the interpolated template t, which need not match j in t1. A named
            // element is looked up by name and resets the position; an unnamed one takes the place
            // after it. If a name is found at 3, the next unnamed element reads 4.
            int element = 0;
            for (int j = 0; j < t1.NumberElements(); ++j) {
              CString name;
              t1.GetFeatureAtIndex(j, name);
              double h, v;
              if (name.IsEmpty()) {
                t.FeatureOffsets(element, h, v);
              } else {
                int found = -1;
                t.FeatureOffsets(name, h, v, &found);
                element = found;
              }
              if (!isSet(h) || !isSet(v))
                continue;
              if (tol > h + 1)
                h += tol;
              geo_nee at, out;
              p.point.GetGrid(at);
              geo_grid_follow(at, across, h, 0.0, out);
              lines[static_cast<std::size_t>(j)].Append(out);
              ++element;
            }
          }
          if ((n && g == n->station) || g == last)
            break;
          double step = 0.0;
          if (isSet(p.radius) && p.radius != kInfiniteRadius) {
            // Read before the walk below asks the iterator about other stations.
            const int current = it.CurrentHorizontalElement();
            if (current >= 0 && current < count &&
                road->horzElements[static_cast<std::size_t>(current)].type == georoad_HorzEntrySpiral) {
              // On an entry spiral the step follows the radius from its sharp end back to here.
              double q = (current + 1 < count ? road->horzElements[static_cast<std::size_t>(current) + 1].startStation
                                               : road->EndStationHorizontal()) -
                         tol;
              double d = tol;
              // Each pass moves q back by d and takes the next d from the radius found there, so d
              // grows as the spiral flattens. The walk stops once q is no more than d ahead of g,
              // and the last d becomes the step. Close to the sharp end the loop does not run and
              // the step stays at tol.
              for (double walk = 0; q > g + d && walk < kMaxSamples; ++walk) {
                q -= d;
                const double next = chordStep(it.RadiusAtStation(q), tol, span);
                if (next <= 0)
                  break;
                d = next;
              }
              step = d;
            } else {
              step = chordStep(p.radius, tol, span);
            }
          }
          // With no usable chord step the rest of the stretch is crossed at once. Overshooting by
          // tol lets the clamp land exactly on the end: from 110 with stop 140 and tol 0.01, g
          // becomes 140.01 and then 140.
          if (!(step > 0))
            step = stop - g + tol;
          // Ends the stretch when its stop lies behind g or a station is not finite, as g could
          // not advance sensibly.
          if (!(step > 0) || !std::isfinite(step))
            break;
          g += step;
        }
      }
      // A single vertex makes no line, so such entries are dropped.
      for (CGeoRoad2DLine& line : lines)
        if (line.vertices.size() >= 2)
          m_lines.push_back(std::move(line));
    }
  }
}

// --- Sections cache ---

struct CGeoRoadSectionsCache::StationIndexData {
  // Declared before the tree so that it is destroyed after it; the tree reads its coordinates from
  // here through Point.
  std::vector<RoadKeyPoint> points;
  std::unique_ptr<CGeoQuadTree> tree;

  // Supplies the tree with the coordinates of a point number and returns 0 for a number out of
  // range. The data pointer must be the StationIndexData that owns the tree.
  static int Point(std::uint32_t index, geo_nee& out, void* data)
  {
    const auto* self = static_cast<const StationIndexData*>(data);
    if (index >= self->points.size())
      return 0;
    out.north = self->points[index].point.north;
    out.east = self->points[index].point.east;
    out.elev = 0.0;
    return 1;
  }
};

CGeoRoadSectionsCache::CGeoRoadSectionsCache(const CGeoRoadSectionsCache& other)
{
  *this = other;
}

CGeoRoadSectionsCache& CGeoRoadSectionsCache::operator=(const CGeoRoadSectionsCache& other)
{
  if (this == &other)
    return *this;
  m_sectionLines = other.m_sectionLines;
  m_stationPoints = other.m_stationPoints;
  m_edgeIndex.Tree().Reset();
  IndexLines();
  // Can be shared between copies, unlike the edge index, because it carries its own copy of the
  // points and is not changed after Set has built it. A later Reset drops only this cache's hold
  // on it.
  m_stationIndex = other.m_stationIndex;
  return *this;
}

CGeoRoadSectionsCache::~CGeoRoadSectionsCache() = default;

// Null until a Set has run to its end. The pointer is borrowed and lasts only while a cache still
// holds the shared data.
CGeoQuadTree* CGeoRoadSectionsCache::StationIndex() const
{
  return m_stationIndex ? m_stationIndex->tree.get() : nullptr;
}

void CGeoRoadSectionsCache::Reset()
{
  m_stationPoints.clear();
  m_sectionLines.clear();
  m_edgeIndex.Tree().Reset();
  m_stationIndex.reset();
}

bool CGeoRoadSectionsCache::OnCacheLoadingProgress(double)
{
  return true;
}

void CGeoRoadSectionsCache::IndexLines()
{
  for (CGeoRoad2DLine& line : m_sectionLines)
    m_edgeIndex.InsertRoad(&line);
}

void CGeoRoadSectionsCache::Set(CGeoRoad* road, double interval)
{
  if (!road)
    return;
  CGeoSurfaceImpl::AutoLock lock(*road);
  Reset();
  // Stands after Reset, so an unusable interval leaves an empty cache, whereas a null road leaves
  // the old contents.
  if (!(interval > 0) || !std::isfinite(interval))
    return;
  CGeoRoadIterator it(road);
  it.EnableExtrapolationBeyondRoadExtents(false);
  const double start = road->StartStationHorizontal();
  const double end = road->EndStationHorizontal();
  if (!std::isfinite(start) || !std::isfinite(end))
    return;
  // Finds the first multiple of the interval inside the road. From 1234 with interval 100,
  // truncation gives 1200 and the correction 1300; from -250 it gives -200, which is already
  // inside, because trunc rounds towards zero.
  double first = interval * std::trunc(start / interval);
  if (first < start)
    first += interval;
  // Written as a negation so that a NaN is refused as well. With too many stations the cache stays
  // empty and has no station index.
  if (!((end - first) / interval < kMaxStations))
    return;
  const double clFirst = road->Min3DCLStationing();
  const double clLast = road->Max3DCLStationing();
  CGeoTemplate t;
  for (double k = 0;; ++k) {
    // Multiplied out instead of summed, so rounding errors do not build up along the road.
    const double s = first + k * interval;
    if (!(s <= end))
      break;
    Sample p = evaluate(it, s);
    // Recorded ahead of the checks below, so a station outside the 3D range still gets its point
    // although it gets no section line.
    m_stationPoints.push_back(keyPoint(p.point, s, georoad_KeyOther));
    if (!(clFirst <= s && s <= clLast) || !p.point.Ok2DGrid() || !isSet(p.azimuth))
      continue;
    // The sides are separate lines, both starting at the centre; a side without template elements
    // gets none.
    for (int side : {static_cast<int>(geodef_LeftSide), static_cast<int>(geodef_RightSide)}) {
      it.CalcTemplate(side, s, &t);
      if (t.NumberElements() == 0)
        continue;
      CGeoRoad2DLine line;
      line.colour = kWhite;
      line.flags1 = 0;
      line.flags2 = 1;
      line.featureIndex = CGeoRoad2DLine::kNoFeature;
      line.side = geodef_BothSides;
      geo_nee at, edge;
      p.point.GetGrid(at);
      // The bearing points to the right for both sides and the sign of the offset selects the
      // side: a shoulder at 5 is followed by -5 on the left.
      geo_grid_follow(at, geo_normalised_bearing(p.azimuth + kPi / 2),
                      t.HOffsetShoulder() * (side == geodef_LeftSide ? -1.0 : 1.0), 0.0, edge);
      line.Append(at);
      line.Append(edge);
      m_sectionLines.push_back(std::move(line));
    }
  }
  IndexLines();
  // Allocated before the tree is made, because the tree is given this object's address and the
  // object must not move afterwards.
  auto index = std::make_shared<StationIndexData>();
  index->points = m_stationPoints;
  index->tree = std::make_unique<CGeoQuadTree>(64, &StationIndexData::Point, index.get(), nullptr);
  // The points must already be in place, since the tree fetches coordinates through the callback.
  index->tree->AddPoints(0, static_cast<std::uint32_t>(index->points.size()));
  m_stationIndex = std::move(index);
}

bool CGeoRoadSectionsCache::UpdateSectionSelection(CGeoRoadEdgeSelection& sel, const yaqt::CRect& window,
                                                   double resolution, bool force)
{
  if (!force && sel.IsValid())
    return false;
  m_edgeIndex.Tree().Search(window, resolution, &sel);
  return true;
}

// Also returns false when there is no selection or no station index yet, and then leaves the
// selection alone.
bool CGeoRoadSectionsCache::UpdateStationSelection(CGeoQuadTreeSelection* sel, const yaqt::CRect& window, bool force)
{
  CGeoQuadTree* tree = StationIndex();
  if (!sel || !tree || (!force && sel->IsValid()))
    return false;
  // Emptied first so that hits from an earlier window do not remain.
  sel->Reset();
  // The corners are given as north and east, so the window's bottom and top are northings and its
  // left and right are eastings.
  tree->FindAll(geo_nee{window.bottom, window.left, 0.0}, geo_nee{window.top, window.right, 0.0}, nullptr, nullptr,
                sel);
  return true;
}

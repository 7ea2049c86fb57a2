// The project plan view's display layers: cache rebuilds, rendering routines and overlays.
#include "velmora/views/QJ3PlanViewLayers.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/WaitCursor.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadGeometryCache.h"
#include "velmora/ProgressBar.h"
#include "velmora/QJ3Doc.h"
#include "velmora/production/DozerProduction.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Turns a project's roads, planes, regions and TINs into geometry and window selections that the
// view holds, and draws surfaces, filled regions and curved polyline segments in screen or printer
// pixels. The rebuild methods empty their caches and fill them again; the slots for planes,
// regions and TINs follow the project's own indexes, so a change to those lists calls for a
// rebuild before the slots match again. DrawSurfaceOverlay finds a surface's index by pointer and
// passes it to the overlay method that reads the matching slot. Selections refer to quadtrees
// inside TINs, so region selections are released before the TINs they refer to. Grid cells take
// their colour from CellColour, where -1 means the cell is left unpainted.
IMPLEMENT_DYNAMIC(CQJ3PlanViewLayers, CPlanView)

BEGIN_MESSAGE_MAP(CQJ3PlanViewLayers, CPlanView)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr double kLayersPi = 3.14159265358979323846;
// Road geometry is computed to this tolerance (metres).
constexpr double kRoadTolerance = 0.005;
// A region must enclose at least this area to be triangulated (square metres).
constexpr double kRegionMinimumArea = 0.01;
// The value a grid cell holds when it has none.
constexpr float kNoCellValue = 3.4028235e38f;
// Half the length of a plane sweep line (metres).
constexpr double kSweepHalfLength = 1e10;
// The tick size of plane chevrons: 6 pixels on screen, 20 logical units on the printer.
constexpr int kChevronPixels = 6;
constexpr int kChevronPrintUnits = 20;

COLORREF Rgb(int r, int g, int b)
{
  // The RGB macro keeps just the low byte of each component, so a computed 260 would wrap round to
  // 4 without this clamp.
  auto clamp = [](int v) { return std::clamp(v, 0, 255); };
  return RGB(clamp(r), clamp(g), clamp(b));
}

// One step of a polygon sweep: the intersections of the infinite line through `p` along `dir`
// with the perimeter's edges, as positions along the line. An edge crosses when its ends lie on
// different sides, an end on the line counting with the left side, so a line through a vertex
// meets the two edges there once between them (or twice at a tip, or not at all).
void SweepIntersections(const std::vector<geo_nee>& perimeter, const geo_nee& p, double dirE, double dirN,
                        std::vector<double>& positions)
{
  // The caller passes the same vector for each sweep line, so it is emptied here and its storage
  // is reused. (dirE, dirN) must be a unit vector for the positions to come out in metres.
  positions.clear();
  const std::size_t n = perimeter.size();
  // Cross product of the line direction with the vector from p to the vertex: positive to the left
  // of the line, negative to the right, zero on it.
  auto side = [&](const geo_nee& v) { return dirE * (v.north - p.north) - dirN * (v.east - p.east); };
  for (std::size_t i = 0; i < n; ++i) {
    const geo_nee& a = perimeter[i];
    const geo_nee& b = perimeter[(i + 1) % n];
    const double sa = side(a), sb = side(b);
    if ((sa >= 0.0) == (sb >= 0.0))
      continue;
    // The two sides differ here, so the divisor cannot be zero. With sa = 3 and sb = -1, t is 3 /
    // 4 = 0.75: the crossing lies three quarters of the way from a to b.
    const double t = sa / (sa - sb);
    const double east = a.east + t * (b.east - a.east);
    const double north = a.north + t * (b.north - a.north);
    positions.push_back((east - p.east) * dirE + (north - p.north) * dirN);
  }
  // A closed perimeter changes side an even number of times, so after sorting, positions 0 and 1,
  // 2 and 3 and so on bound the stretches that lie inside it. SweepPlaneGrid relies on this
  // pairing.
  std::sort(positions.begin(), positions.end());
}

} // namespace

// ---- Plane cache ----

CQJ3PlaneCache::~CQJ3PlaneCache()
{
  // The array comes from realloc in Add, so it has to go back through free, not delete.
  std::free(m_segments);
  m_segments = nullptr;
  m_count = 0;
}

// Appends one segment, growing the array by a single record. Growth may move the array, so a
// pointer or reference to an earlier segment must not be kept across a call. Realloc moves the
// records as raw bytes, which requires qj3plane_Segment to stay trivially copyable.
bool CQJ3PlaneCache::Add(const geo_nee& start, const geo_nee& end)
{
  // The result goes into a separate pointer first: when realloc fails it leaves the old block
  // alone, so m_segments and m_count still describe the segments added so far.
  void* grown = std::realloc(m_segments, sizeof(qj3plane_Segment) * (static_cast<std::size_t>(m_count) + 1));
  if (!grown)
    return false;
  m_segments = static_cast<qj3plane_Segment*>(grown);
  qj3plane_Segment& s = m_segments[m_count++];
  s.start = start;
  s.end = end;
  // The clip records are placeholders until DrawPlaneOverlay projects the segment ends into them
  // on each draw.
  s.startClip = geo_clip{};
  s.endClip = geo_clip{};
  return true;
}

// ---- Construction ----

CQJ3PlanViewLayers::CQJ3PlanViewLayers() = default;

// The region selections refer to TINs this view owns and FreeRegionTins releases them in the right
// order. The TIN selections refer to trees inside the project's TINs, which the view does not own.
CQJ3PlanViewLayers::~CQJ3PlanViewLayers()
{
  FreeRegionTins();
  FreePlaneCaches();
  FreeRoadCaches();
  m_tinSelections.clear();
}

int CQJ3PlanViewLayers::OnCreate(LPCREATESTRUCT lpcs)
{
  // Nothing has been created yet when the base class refuses, so there is nothing to undo on this
  // path.
  if (CPlanView::OnCreate(lpcs) == -1)
    return -1;
  CClientDC window(this);
  const COLORREF back = RGB(192, 192, 0);
  const COLORREF yellow = RGB(255, 255, 0);
  const POINT triangle[4] = {{4, 0}, {8, 7}, {0, 7}, {4, 0}};
  CDC* dcs[2] = {&m_triangleStampDC, &m_filledTriangleStampDC};
  CBitmap* bitmaps[2] = {&m_triangleStamp, &m_filledTriangleStamp};
  for (int i = 0; i < 2; ++i) {
    // The bitmap is made compatible with the window's DC, because a new memory DC holds a
    // monochrome 1 by 1 bitmap and a bitmap made to match that would lose the colours.
    bitmaps[i]->CreateCompatibleBitmap(&window, 9, 9);
    dcs[i]->CreateCompatibleDC(&window);
    // The DC's original bitmap is kept so that OnDestroy can put it back before the DC is deleted.
    m_oldStampBitmaps[i] = ::SelectObject(dcs[i]->GetSafeHdc(), bitmaps[i]->GetSafeHandle());
    dcs[i]->FillSolidRect(0, 0, 9, 9, back);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, yellow);
    CPen* oldPen = dcs[i]->SelectObject(&pen);
    // The first stamp is an outlined triangle with a dot in its middle. Polyline does not close a
    // figure, so it takes four points with the first repeated; Polygon closes by itself and takes
    // three.
    if (i == 0) {
      dcs[i]->Polyline(triangle, 4);
      dcs[i]->SetPixel(4, 4, yellow);
    } else {
      CBrush brush;
      brush.CreateSolidBrush(yellow);
      CBrush* oldBrush = dcs[i]->SelectObject(&brush);
      dcs[i]->Polygon(triangle, 3);
      // Brush and pen are selected out before their CBrush and CPen objects leave scope, since GDI
      // does not delete an object that is still selected into a DC.
      dcs[i]->SelectObject(oldBrush);
    }
    dcs[i]->SelectObject(oldPen);
  }
  return 0;
}

void CQJ3PlanViewLayers::OnDestroy()
{
  CDC* dcs[2] = {&m_triangleStampDC, &m_filledTriangleStampDC};
  for (int i = 0; i < 2; ++i) {
    // Both handles are checked so that a stamp that was never set up is passed over. Selecting the
    // original bitmap back frees the stamp bitmap from the DC.
    if (dcs[i]->GetSafeHdc() && m_oldStampBitmaps[i])
      ::SelectObject(dcs[i]->GetSafeHdc(), m_oldStampBitmaps[i]);
    m_oldStampBitmaps[i] = nullptr;
    dcs[i]->DeleteDC();
  }
  CPlanView::OnDestroy();
}

// ---- Display caches ----

bool CQJ3PlanViewLayers::IsMineProject(const CString& path)
{
  // Only the text after the last dot counts, in either case: "Pit.v2.ms3" gives "ms3" and matches,
  // while a path without a dot gives -1 and is no mine project.
  const int dot = path.ReverseFind(L'.');
  return dot >= 0 && path.Mid(dot + 1).CompareNoCase(L"MS3") == 0;
}

void CQJ3PlanViewLayers::FreeRoadCaches()
{
  // The selections go first: they are registered with the caches' indexes.
  m_roadFeatureSelections.clear();
  m_roadSectionSelections.clear();
  m_roadGeometryCaches.clear();
  m_roadSectionsCaches.clear();
}

void CQJ3PlanViewLayers::FreePlaneCaches() { m_planeCaches.clear(); }

void CQJ3PlanViewLayers::FreeRegionTins()
{
  // The selections hold references into the quadtrees of the region TINs, so they have to be gone
  // before the TINs are destroyed.
  m_regionSelections.clear();
  m_regionTins.clear();
}

// Computes line geometry and cross sections for each alignment that has horizontal elements.
// Alignments without them get no entry, so a cache index is not an alignment index: if alignment 0
// is empty, alignment 1 lands in cache 0.
void CQJ3PlanViewLayers::RebuildRoadCaches(CQJ3File& project, bool mineProject)
{
  CWaitCursor wait;
  FreeRoadCaches();
  for (std::uint16_t i = 0; i < project.NumberOfAlignments(); ++i) {
    CGeoRoad* road = project.Alignment(i);
    if (!road || road->NumberHorizontalElements() < 1)
      continue;
    auto geometry = std::make_unique<CGeoRoadGeometryCache>();
    geometry->Set(road, kRoadTolerance);
    for (std::size_t k = 0; k < geometry->Lines().size(); ++k) {
      CGeoRoad2DLine* line = geometry->Line(k);
      // The first line of a road is set apart from the rest: white with its own flags in a mine
      // project, dark red otherwise. The remaining lines are yellow in both kinds of project.
      if (k == 0 && mineProject) {
        line->colour = RGB(255, 255, 255);
        line->flags1 = RGB(1, 1, 1);
        line->flags2 = 5;
      } else {
        line->colour = k == 0 ? RGB(192, 0, 0) : RGB(255, 255, 0);
        line->flags1 = 0;
        line->flags2 = 1;
      }
    }
    auto sections = std::make_unique<CGeoRoadSectionsCache>();
    sections->Set(road, road->StationInterval());
    // Both caches are pushed together, after both have been computed, so that equal indexes in the
    // two vectors belong to the same road.
    m_roadGeometryCaches.push_back(std::move(geometry));
    m_roadSectionsCaches.push_back(std::move(sections));
  }
  // Every record is in place before any is queried (a query registers the record where it lies).
  m_roadFeatureSelections.resize(m_roadGeometryCaches.size());
  m_roadSectionSelections.resize(m_roadSectionsCaches.size());
}

// Fills the cache with the plane's grid lines cut to its perimeter. Two families of parallel
// lines, along the mainfall and across it, are swept outward from the plane's origin point, and
// the stretches of each line inside the perimeter are stored.
void CQJ3PlanViewLayers::SweepPlaneGrid(CGeoPlane& plane, CQJ3PlaneCache& cache)
{
  CGeoPolyLine& perimeter = plane.Perimeter();
  const int count = perimeter.GetSize();
  const double d = plane.GridInterval();
  // No sweep without a perimeter to clip to or a usable interval (a zero step would never end).
  if (count < 3 || !(d > 0.0) || !std::isfinite(d))
    return;
  std::vector<geo_nee> vertices;
  vertices.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    geo_nee v{};
    perimeter[i].GetGrid(v);
    vertices.push_back(v);
  }
  const geo_nee origin = plane.PointOnSurface();
  const double theta = plane.MainfallOrientation();
  // The distance from the origin to the farthest vertex bounds how many lines a pass can need.
  // With a reach of 250 m and an interval of 10 m, maxSteps is 25 + 2 = 27.
  double reach = 0.0;
  for (const geo_nee& v : vertices)
    reach = std::max(reach, std::hypot(v.east - origin.east, v.north - origin.north));
  // Beyond the farthest vertex every line lies past the perimeter: the sweep has ended by then.
  const double maxSteps = std::ceil(reach / d) + 2.0;
  // Written as a negated comparison so that an infinite or NaN count is refused along with a huge
  // one.
  if (!(maxSteps < 1e7))
    return;

  // Each pass has a bearing to step along and one for its lines, at right angles. With theta = 0
  // (north), pass 0 draws northward lines at 0, d, 2d to the east and pass 1 at d, 2d to the west;
  // passes 2 and 3 do the same for the crossing lines. The offset passes start one interval out so
  // the line through the origin is not stored twice.
  struct Pass {
    double step, line;
    bool offset;
  } passes[4] = {{theta + kLayersPi / 2, theta, false},
                 {theta - kLayersPi / 2, theta, true},
                 {theta, theta - kLayersPi / 2, false},
                 {theta + kLayersPi, theta - kLayersPi / 2, true}};
  std::vector<double> positions;
  for (const Pass& pass : passes) {
    // Bearings clockwise from north: east = sin, north = cos.
    const double stepE = std::sin(pass.step), stepN = std::cos(pass.step);
    const double lineE = std::sin(pass.line), lineN = std::cos(pass.line);
    geo_nee p = origin;
    if (pass.offset) {
      p.east += d * stepE;
      p.north += d * stepN;
    }
    for (double step = 0.0; step < maxSteps; ++step) {
      // The current line's point is saved before p moves on, so that the continue below cannot
      // skip the advance.
      const geo_nee linePoint = p;
      p.east += d * stepE;
      p.north += d * stepN;
      SweepIntersections(vertices, linePoint, lineE, lineN, positions);
      // A line that misses the perimeter does not by itself end the pass: when the origin lies
      // outside, the first lines may not have reached the perimeter yet.
      if (positions.empty()) {
        // The pass ends once the whole perimeter lies behind the line.
        const bool allBehind = std::all_of(vertices.begin(), vertices.end(), [&](const geo_nee& v) {
          return (v.east - linePoint.east) * stepE + (v.north - linePoint.north) * stepN < 0.0;
        });
        if (allBehind)
          break;
        continue;
      }
      // Positions 2, 5, 9 and 14 on a concave perimeter give the segments 2 to 5 and 9 to 14,
      // leaving the notch between 5 and 9 empty.
      for (std::size_t k = 0; k + 1 < positions.size(); k += 2) {
        const geo_nee a{linePoint.north + positions[k] * lineN, linePoint.east + positions[k] * lineE, linePoint.elev};
        const geo_nee b{linePoint.north + positions[k + 1] * lineN, linePoint.east + positions[k + 1] * lineE,
                        linePoint.elev};
        // Running out of memory ends the whole sweep, not just this pass; the segments stored
        // before that stay in the cache.
        if (!cache.Add(a, b))
          return;
      }
    }
  }
}

// Pushes a cache for each plane, left empty when the plane is null or has no perimeter, because
// DrawPlaneOverlay looks caches up by plane index.
void CQJ3PlanViewLayers::RebuildPlaneCaches(CQJ3File& project)
{
  CWaitCursor wait;
  FreePlaneCaches();
  for (std::uint16_t i = 0; i < project.NumberOfPlanes(); ++i) {
    auto cache = std::make_unique<CQJ3PlaneCache>();
    if (CGeoPlane* plane = project.Plane(i); plane && plane->Perimeter().GetSize() > 0)
      SweepPlaneGrid(*plane, *cache);
    m_planeCaches.push_back(std::move(cache));
  }
}

// Triangulates each region's boundary for filling. Both vectors get their full size first, so a
// region that fails a check leaves a null slot and the later regions keep their index.
void CQJ3PlanViewLayers::RebuildRegionTins(CQJ3File& project)
{
  CWaitCursor wait;
  FreeRegionTins();
  const std::uint16_t regions = project.NumberOfRegions();
  m_regionTins.resize(regions);
  m_regionSelections.resize(regions);
  for (std::uint16_t i = 0; i < regions; ++i) {
    const CQJ3Region* region = project.Region(i);
    CGeoPolyLine boundary;
    if (!region || !CQJ3File::PLineToGeoPolyline(region->vertices, true, boundary))
      continue;
    // The area test is negated so that a NaN area is rejected too.
    if (!boundary.IsClosed() || !(boundary.ClosedArea() >= kRegionMinimumArea))
      continue;
    auto tin = std::make_unique<CGeoTIN>();
    geotin_Error error{};
    if (!tin->CreateRegion(boundary) || !tin->Triangulate(64, 0.0, 0.0, &error))
      continue;
    // The selection refers to a tree reached through the TIN. Moving the unique_ptr afterwards
    // hands over ownership without moving the TIN itself, so that reference still holds.
    if (TinQuadTree* tree = tin->GetTinQuadTree())
      m_regionSelections[i] = std::make_unique<TinQuadTree::Selection>(*tree);
    m_regionTins[i] = std::move(tin);
  }
}

void CQJ3PlanViewLayers::RenewTinSelections(CQJ3File& project)
{
  // Clearing before resizing matters: resize alone would keep old selections, and a TIN that now
  // has no tree would be left with a selection on its former one. Such a TIN gets a null slot,
  // which DrawTinOverlay passes over.
  m_tinSelections.clear();
  m_tinSelections.resize(project.NumberOfTins());
  for (std::uint16_t i = 0; i < project.NumberOfTins(); ++i) {
    CGeoTIN* tin = project.Tin(i);
    if (TinQuadTree* tree = tin ? tin->GetTinQuadTree() : nullptr)
      m_tinSelections[i] = std::make_unique<TinQuadTree::Selection>(*tree);
  }
}

void CQJ3PlanViewLayers::RebuildContours(CQJ3Doc& document)
{
  CWaitCursor wait;
  document.BuildProjectContours();
}

// ---- Rendering routines ----

COLORREF CQJ3PlanViewLayers::RainbowColour(double base, double interval, double value)
{
  // Ten intervals above the base span the whole colour range. With base 100, interval 0.5 and
  // value 101.25, t is 1.25 / 5 = 0.25; in the second band m is 0.5 and the colour RGB(37, 0,
  // 192).
  double t = (value - base) / (10.0 * interval);
  if (!(t > 0.0)) // below 0 (and no number at all) as 0
    t = 0.0;
  // Within a band, m or the equivalent quotient runs from 0 to 1 and blends between two colours;
  // 5.88235 is 1 / 0.17. The order is violet, indigo, blue, green, yellow, orange, red. A t above
  // 1, including the infinity from a zero interval, falls through to plain red.
  if (t <= 0.17) {
    const double m = t * 5.88235;
    return Rgb(static_cast<int>(148 - 73 * m), 0, static_cast<int>(211 - 81 * m));
  }
  if (t <= 0.33) {
    const double m = (t - 0.17) / 0.16;
    return Rgb(static_cast<int>(75 - 75 * m), 0, static_cast<int>(130 + 125 * m));
  }
  if (t <= 0.5) {
    const int g = static_cast<int>(255 * (t - 0.33) / 0.17);
    return Rgb(0, g, 255 - g);
  }
  if (t <= 0.67)
    return Rgb(static_cast<int>(255 * (t - 0.5) / 0.17), 255, 0);
  if (t <= 0.84)
    return Rgb(255, static_cast<int>(255 - 85 * (t - 0.67) / 0.17), 0);
  if (t <= 1.0)
    return Rgb(255, static_cast<int>(140 - 140 * (t - 0.84) / 0.16), 0);
  return RGB(255, 0, 0);
}

// Looks a cell's colour up in one of the grid's own tables. It returns -1 for a cell that cannot
// be read or has no value, for a grid type without a table here, and for a table too short to hold
// the class.
COLORREF CQJ3PlanViewLayers::GridTableColour(CGeoZGrid& grid, int row, int column)
{
  float elevation = 0.0f, attribute = 0.0f;
  std::uint32_t flags = 0, value = 0;
  std::uint64_t updated = 0;
  if (!grid.GetValue(column, row, &elevation, &flags, &value, &updated, &attribute))
    return static_cast<COLORREF>(-1);
  auto pick = [](const std::vector<std::uint32_t>& table, int k) -> COLORREF {
    k = std::clamp(k, 0, 12);
    return static_cast<std::size_t>(k) < table.size() ? static_cast<COLORREF>(table[static_cast<std::size_t>(k)])
                                                       : static_cast<COLORREF>(-1);
  };
  // Reduces a value to a class number. A zero colour interval makes the quotient infinite or NaN:
  // plus infinity becomes class 12, the others class 0. Clamping happens on the double, because
  // converting one that does not fit into an int is undefined.
  auto classOf = [](double v) {
    if (!std::isfinite(v))
      return v > 0 ? 12 : 0;
    return static_cast<int>(std::clamp(std::trunc(v), -1.0, 13.0));
  };
  const double range = grid.ColorInterval();
  switch (grid.GetType()) {
  case geogrid_NumberOfPasses:
    // The limit is applied while the count is still unsigned; a very large count cast first could
    // turn negative and end up in class 0.
    return pick(grid.PassColors(), static_cast<int>(std::min<std::uint32_t>(value, 12)));
  case geogrid_PreviousPassHeightDiff:
    if (attribute == kNoCellValue)
      return static_cast<COLORREF>(-1);
    return pick(grid.PassDifferenceColors(), classOf(std::fabs(attribute) / range + 6.5));
  case geogrid_MultiColorDifferences:
  case geogrid_TriColorDifferences:
    if (elevation == kNoCellValue)
      return static_cast<COLORREF>(-1);
    // Adding 6.5 before truncation rounds to the nearest class around the middle one, 6. With an
    // interval of 0.1, a cell 0.02 above the base gives 6.7 and class 6, one 0.17 above gives 8.2
    // and class 8, and one 0.1 below gives 5.5 and class 5.
    return pick(grid.CutFillColors(), classOf((elevation - grid.BaseValue()) / range + 6.5));
  default:
    return static_cast<COLORREF>(-1);
  }
}

const CDozerProductionColors& CQJ3PlanViewLayers::ProductionColours()
{
  // The document's production holds the colour set it loaded; a view without one (no
  // document) draws in the set's defaults.
  static const CDozerProductionColors defaults;
  // The cast yields null both without a document and for a document of another class. The result
  // is a reference into the production object or to the static defaults, so it should be used at
  // once and not stored.
  auto* doc = dynamic_cast<CQJ3Doc*>(GetDocument());
  return doc && doc->m_pDozerProduction ? doc->m_pDozerProduction->m_colours : defaults;
}

// Row comes before column here and in GridTableColour, while the grid's accessors take the column
// first. Both are plain ints, so the compiler does not catch a swap.
COLORREF CQJ3PlanViewLayers::CellColour(int row, int column, CGeoZGrid& grid)
{
  // A production grid (a run's result grid) takes the production's colour of its cell flags.
  // (While a run goes, the project view draws its copy of the run's first grid, which is of this
  // kind too.)
  switch (grid.GetType()) {
  case geogrid_MultiColorDifferences:
  case geogrid_TriColorDifferences:
    return GridTableColour(m_grid, row, column);
  case geogrid_DozerProductivity:
    return ProductionColours().CellColour(grid.GridFlags(column, row));
  case geogrid_MultiColorElevations: {
    // A cell without a value has no elevation to colour.
    float elevation = 0.0f;
    if (!grid.GetValue(column, row, &elevation, nullptr, nullptr, nullptr, nullptr) || elevation == kNoCellValue)
      return static_cast<COLORREF>(-1);
    return RainbowColour(grid.BaseValue(), grid.ColorInterval(), grid.GridElevation(column, row));
  }
  default:
    return GridTableColour(grid, row, column);
  }
}

namespace {

// The grid point where cell boundaries `column` (0..NCols) and `row` (0..NRows) meet. The grid's
// tables hold the boundaries of its first n columns and rows; the far corners of the last column
// or row lie one step past them, on the line through the last two boundaries (or, for a grid one
// cell across, one cell along its orientation).
geo_nee GridBoundaryPoint(CGeoZGrid& grid, int column, int row)
{
  // Extrapolates where the tables end. With 10 columns, boundary 10 comes from 9 and 8: eastings
  // 109 and 108 give 2 * 109 - 108 = 110. The outermost corner first resolves its column, and
  // those calls then resolve the row, so the recursion ends once both indexes lie in the tables.
  const int columns = grid.NCols(), rows = grid.NRows();
  if (column < columns && row < rows)
    return geo_nee{grid.GridNorthing(column, row), grid.GridEasting(column, row), 0.0};
  if (column >= columns && columns >= 2) {
    const geo_nee a = GridBoundaryPoint(grid, columns - 1, row), b = GridBoundaryPoint(grid, columns - 2, row);
    return geo_nee{2 * a.north - b.north, 2 * a.east - b.east, 0.0};
  }
  if (row >= rows && rows >= 2) {
    const geo_nee a = GridBoundaryPoint(grid, column, rows - 1), b = GridBoundaryPoint(grid, column, rows - 2);
    return geo_nee{2 * a.north - b.north, 2 * a.east - b.east, 0.0};
  }
  // Reached when the grid is one cell across in the direction that runs past the table, so there
  // is no second boundary to extend from. Columns step to the right of the orientation and rows
  // along it: at orientation 0 a column step goes east and a row step north.
  const double c = grid.Interval(), o = grid.Orientation();
  if (column >= columns) {
    const geo_nee a = GridBoundaryPoint(grid, columns - 1, row);
    return geo_nee{a.north - c * std::sin(o), a.east + c * std::cos(o), 0.0};
  }
  const geo_nee a = GridBoundaryPoint(grid, column, rows - 1);
  return geo_nee{a.north + c * std::cos(o), a.east + c * std::sin(o), 0.0};
}

} // namespace

// Paints one cell; the context must point to a qj3paint_Record. DrawGridOverlay passes it to the
// grid as a callback and DrawGridCells calls it directly, which is why it is static and gets its
// view through the record.
bool CQJ3PlanViewLayers::PaintGridCell(int column, int row, void*, void* context)
{
  auto* record = static_cast<qj3paint_Record*>(context);
  if (!record || !record->view || !record->grid)
    return true;
  CQJ3PlanViewLayers& view = *record->view;
  CGeoZGrid& grid = *record->grid;
  const double metresPerPixel = 1.0 / view.PixelScale();
  // A cell no wider than a pixel is drawn as a single pixel. At 0.5 pixels per metre a pixel
  // covers 2 m, so a 1 m cell takes this path and a 3 m cell is filled as a polygon.
  const bool small = metresPerPixel >= grid.Interval();
  const COLORREF colour = view.CellColour(row, column, grid);
  if (colour == static_cast<COLORREF>(-1))
    return true;
  // The result of WorldToWindow is ignored on purpose: a cell cut by the window's edge still needs
  // its outside corners to form the polygon.
  auto corner = [&](int i, int j) {
    const geo_nee at = GridBoundaryPoint(grid, j, i);
    int x = 0, y = 0;
    view.WorldToWindow(at.east, at.north, x, y);
    return POINT{x, y};
  };
  if (small) {
    view.SetLineColor(colour);
    const POINT p = corner(row, column);
    view.drawpixel(p.x, p.y);
    return true;
  }
  // The corners go round the cell in order. Listing them row by row would cross two sides and give
  // a shape that is not convex.
  POINT quad[4] = {corner(row, column), corner(row, column + 1), corner(row + 1, column + 1), corner(row + 1, column)};
  view.SetLineColor(colour);
  view.SetPolyColor(colour);
  view.FillConvexPolygon(quad, 4, 0, 0);
  return true;
}

bool CQJ3PlanViewLayers::GridProgress(CProgressBar* bar, double fraction)
{
  // The value is truncated to a whole bar position without scaling, so it has to arrive on the
  // bar's own scale. A null bar is accepted.
  if (bar)
    bar->SetPos(static_cast<int>(fraction));
  return true;
}

void CQJ3PlanViewLayers::DrawBulgeSegment(std::uint16_t pline, std::uint16_t layer, CQJ3File& project,
                                          std::uint16_t vertex, geo_clip& previous)
{
  // Draws the curved segment from `vertex` to the next one as short chords. On entry `previous`
  // must hold the window position of `vertex`; once the arc has been handled it holds the end
  // position, ready for the following segment.
  const std::uint16_t count = project.PLineVCount(layer, pline);
  if (vertex >= count)
    return;
  // A closed line wraps round: with 5 vertices, vertex 4 joins to vertex 0. On an open line the
  // last vertex starts no segment.
  std::uint16_t next = static_cast<std::uint16_t>(vertex + 1);
  if (next >= count) {
    if (!project.PLineClosed(layer, pline))
      return;
    next = 0;
  }
  const geo_nee endPoint = project.PLineNEZ(layer, pline, next);
  geo_clip end;
  {
    int x = 0, y = 0;
    end.code = WorldToWindow(endPoint.east, endPoint.north, x, y) ? 1 : 0;
    end.x = x;
    end.y = y;
  }
  // Called just where a pixel or a clipped chord is really drawn, so the in-view marks on the
  // segment and its line reflect what is on display.
  auto markInView = [&] {
    project.SetPLineSegInView(layer, pline, vertex, 1);
    project.SetPLineInView(layer, pline, 1);
  };
  // Both ends fall on the same visible pixel, so one pixel stands for the segment and no arc is
  // computed.
  if (previous.x == end.x && previous.y == end.y && previous.code == 1) {
    drawpixel(end.x, end.y);
    markInView();
    return;
  }
  CGeoArc arc;
  if (!project.GetPLineBulgeArc(layer, pline, vertex, arc))
    return;
  const double scale = PixelScale();
  geo_nee centre{};
  arc.CentrePt().GetGrid(centre);
  const geo_nee centreWindow = WorldToWindow(centre);
  const double radius = arc.Radius();
  const double radiusPixels = radius * scale;
  const double areaWidth = m_printing ? m_printWidth : m_width;
  const double areaHeight = m_printing ? m_printHeight : m_height;
  // Tests the box round the full circle in window units, where the centre's east and north hold x
  // and y. It is a coarse test: an arc outside the window can pass it, and its chords are then
  // dropped by ClipLine.
  const bool outside = centreWindow.east + radiusPixels < 0.0 || centreWindow.east - radiusPixels > areaWidth ||
                       centreWindow.north + radiusPixels < 0.0 || centreWindow.north - radiusPixels > areaHeight;
  if (!outside) {
    // The step is the angle at which a chord strays half a pixel from the arc. At 10 pixels per
    // metre half is 0.05 m; a 10 m radius gives 2 * acos(0.995), about 0.2 radians, so a quarter
    // circle takes 8 chords. A radius of half a pixel or less uses a quarter turn, since the
    // cosine argument could drop below -1.
    const double half = 0.5 / scale;
    const double step = radius <= half ? kLayersPi / 2 : 2.0 * std::acos(1.0 - half / radius);
    const double total = std::fabs(arc.Angle());
    // A zero step would keep the loop below from advancing; on a very large radius 1 - half /
    // radius can round to exactly 1 and give one.
    if (step > 0.0 && std::isfinite(step)) {
      geo_clip from = previous;
      auto piece = [&](const geo_clip& to) {
        // ClipLine changes the coordinates it is given, so it works on copies. `from` then moves
        // on to the unclipped point, which keeps the next chord on the arc even when this one was
        // cut.
        int x1 = from.x, y1 = from.y, x2 = to.x, y2 = to.y;
        if (ClipLine(x1, y1, x2, y2)) {
          CacheLine(x1, y1, x2, y2);
          markInView();
        }
        from = to;
      };
      for (double angle = step; angle < total; angle += step) {
        CGeoPoint point;
        arc.GridHorzPointByAngle(angle, point);
        geo_nee p{};
        point.GetGrid(p);
        geo_clip to;
        int x = 0, y = 0;
        to.code = WorldToWindow(p.east, p.north, x, y) ? 1 : 0;
        to.x = x;
        to.y = y;
        piece(to);
      }
      // The last chord ends at the projected vertex and not at a computed arc point, so rounding
      // leaves no gap before the next segment.
      piece(end);
    }
  }
  previous = end;
}

// ---- Surface overlays ----

void CQJ3PlanViewLayers::DrawSquareMarker(int x, int y)
{
  // Draws a hollow square 7 pixels wide in the complement of the background colour, then restores
  // the line colour the caller had set.
  const COLORREF saved = m_lineColor;
  SetLineColor(_complementarycolor(m_backgroundColor));
  for (int i = x - 3; i <= x + 3; ++i) {
    drawpixel(i, y - 3);
    drawpixel(i, y + 3);
  }
  for (int j = y - 2; j <= y + 2; ++j) {
    drawpixel(x - 3, j);
    drawpixel(x + 3, j);
  }
  SetLineColor(saved);
}

void CQJ3PlanViewLayers::DrawRegions(CQJ3File& project)
{
  // The second bound covers a project that has gained regions since the last RebuildRegionTins;
  // those are not drawn until it runs again.
  for (std::uint16_t i = 0; i < project.NumberOfRegions() && i < m_regionTins.size(); ++i) {
    CGeoTIN* tin = m_regionTins[i].get();
    if (!tin || !project.RegionIsVisible(i))
      continue;
    TinQuadTree::Selection* selection = i < m_regionSelections.size() ? m_regionSelections[i].get() : nullptr;
    if (!selection)
      continue;
    SelectDrawnWindow(*selection);
    const COLORREF colour = project.RegionColor(i);
    SetLineColor(colour);
    SetPolyColor(colour);
    // A TIN selection keeps separate lists by number: 0 holds triangles here, while DrawTinOverlay
    // reads edges from 1 and contour segments from 2.
    selection->ForEach(0, [&](std::uint32_t t) {
      std::uint32_t e0, e1, e2, p[3];
      if (!tin->GetTriangle(t, e0, e1, e2, p[0], p[1], p[2]))
        return;
      POINT corners[3];
      for (int k = 0; k < 3; ++k) {
        geo_nee v{};
        tin->GetNEE(p[k], v);
        int x = 0, y = 0;
        WorldToWindow(v.east, v.north, x, y);
        corners[k] = POINT{x, y};
      }
      FillConvexPolygon(corners, 3, 0, 0);
    });
  }
}

void CQJ3PlanViewLayers::DrawSurfaceOverlay(CQJ3File& project, std::uint32_t displayFlags, CGeoSurface* surface,
                                            CFont* font, int surfaceType)
{
  // The surface is a project entry wrapping its TIN, plane or grid.
  const CGeoSurfaceImpl* child = surface ? surface->Child() : nullptr;
  // The project lists are searched for this very object by address, and the index found also picks
  // the cache slot. surfaceType has to name the kind the child really is; otherwise no entry
  // matches and nothing is drawn.
  if (!child)
    return;
  if (surfaceType == qj3overlay_Tin) {
    for (std::uint16_t i = 0; i < project.NumberOfTins(); ++i)
      if (project.Tin(i) == child) {
        DrawTinOverlay(project, displayFlags, *project.Tin(i), i, font);
        return;
      }
  } else if (surfaceType == qj3overlay_Plane) {
    for (std::uint16_t i = 0; i < project.NumberOfPlanes(); ++i)
      if (project.Plane(i) == child) {
        DrawPlaneOverlay(displayFlags, *project.Plane(i), i);
        return;
      }
  } else if (surfaceType == qj3overlay_Grid) {
    for (std::uint16_t i = 0; i < project.NumberOfGrids(); ++i)
      if (project.Grid(i) == child) {
        DrawGridOverlay(project, displayFlags, *project.Grid(i));
        return;
      }
  }
}

void CQJ3PlanViewLayers::SelectDrawnWindow(TinQuadTree::Selection& selection) const
{
  // The lists of a selection point into its tree's leaves: once the TIN changed (triangles
  // deleted, the tree rebuilt) they are gone, so a window that did not move is selected again too.
  if (m_extentsValid || !selection.IsValid())
    selection.Select(m_drawnExtents.left, m_drawnExtents.top, m_drawnExtents.right, m_drawnExtents.bottom);
}

void CQJ3PlanViewLayers::DrawTinOverlay(CQJ3File&, std::uint32_t flags, CGeoTIN& tin, int tinIndex, CFont* font)
{
  // A TIN beyond the end of m_tinSelections, or one whose slot is null, is not drawn at all until
  // RenewTinSelections gives it a selection.
  TinQuadTree::Selection* selection =
      tinIndex < static_cast<int>(m_tinSelections.size()) ? m_tinSelections[static_cast<std::size_t>(tinIndex)].get()
                                                          : nullptr;
  if (!selection)
    return;
  SelectDrawnWindow(*selection);

  // Break lines and triangle edges share one pass so that no edge is drawn twice. A break line
  // takes the segment colour when break lines are switched on; with triangles alone it is still
  // drawn, in the triangle colour.
  if (flags & (qj3display_TinTriangles | qj3display_BreakLines)) {
    selection->ForEach(1, [&](std::uint32_t e) {
      std::uint32_t p0 = 0, p1 = 0;
      std::uint16_t edgeFlags = 0;
      if (!tin.GetEdge(e, p0, p1, edgeFlags) || edgeFlags == 0)
        return;
      const bool breakLine = (edgeFlags & 1) != 0;
      if (!breakLine && !(flags & qj3display_TinTriangles))
        return;
      const bool dotted = !m_printing && (edgeFlags & 0x8);
      const COLORREF colour = breakLine && (flags & qj3display_BreakLines) ? tin.SegmentColor() : tin.TriangleColor();
      // Colour and style can change from edge to edge, so the pen is selected and released inside
      // the loop.
      SelectPen(dotted ? PS_DOT : PS_SOLID, 1, colour);
      geo_nee a{}, b{};
      tin.GetNEE(p0, a);
      tin.GetNEE(p1, b);
      WorldLine(a, b);
      DeselectPen();
    });
  }

  if (flags & qj3display_TinContours) {
    const double mid = (tin.MaxElevation() + tin.MinElevation()) / 2.0;
    SelectPen(PS_SOLID, 1, tin.ContourColor());
    selection->ForEach(2, [&](std::uint32_t s) {
      geo_nee a{}, b{};
      if (!tin.ContourSegmentEnds(s, a, b))
        return;
      // Replaces the contour pen's colour for this segment; since it is set again for each
      // segment, no colour carries over.
      if (flags & qj3display_ContoursByElevation)
        SetLineColor(RainbowColour(mid, tin.ContourInterval(), a.elev));
      WorldLine(a, b);
    });
    DeselectPen();
  }

  if ((flags & qj3display_TinPointElevations) && m_units) {
    const COLORREF colour = m_printing ? RGB(0, 0, 0) : _complementarycolor(m_backgroundColor);
    SelectPen(PS_SOLID, 1, colour);
    SelectFont(font, colour);
    // Text is written straight to a DC, so the printer or the off-screen DC has to be chosen here.
    CDC* dc = m_printing ? m_printDC : &m_memDC;
    // Goes through the TIN's full point list and not the window selection, so points outside the
    // window are weeded out by the WorldToWindow test below.
    for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i) {
      const geotin_Point* point = tin.NthPoint(i);
      if (!point || !(point->status & 1))
        continue;
      int x = 0, y = 0;
      if (!WorldToWindow(point->nee.east, point->nee.north, x, y))
        continue;
      drawpixel(x, y);
      wchar_t text[64] = {};
      m_units->FormatVDistance(point->nee.elev, m_units->VDistPrecision(), text, 64);
      // With DT_NOCLIP the box fixes where the text starts, just right of and below the point, and
      // does not cut off long values.
      CRect box(x + 2, y + 2, x + 100, y + 20);
      if (dc && dc->GetSafeHdc())
        dc->DrawText(text, -1, &box, DT_NOCLIP | DT_SINGLELINE);
    }
    DeselectFont();
    DeselectPen();
  }
}

void CQJ3PlanViewLayers::DrawUnboundedPlaneGrid(CGeoPlane& plane)
{
  const double scale = PixelScale();
  // Lines are kept at least a pixel apart when zoomed out: a 1 m interval at 0.5 pixels per metre
  // is widened to 2 m. Without this the number of lines would grow without limit.
  const double spacing = std::max(plane.GridInterval(), 1.0 / scale);
  if (!(spacing > 0.0) || !std::isfinite(spacing))
    return;
  const int width = m_printing ? m_printWidth : m_width;
  // Lines run from -n to n on either side of the node. A window 800 pixels wide at 2 pixels per
  // metre shows 400 m; with 10 m spacing n is 40 + 3 = 43, which makes 87 lines per family.
  const int n = static_cast<int>((width / scale) / spacing) + 3;
  const double theta = plane.MainfallOrientation();
  const double alongE = std::sin(theta), alongN = std::cos(theta);         // along the mainfall
  const double acrossE = std::sin(theta + kLayersPi / 2), acrossN = std::cos(theta + kLayersPi / 2);
  // The grid node nearest the view centre, in the plane's own frame: coordinates along and
  // across the orientation from the origin, truncated to multiples of the spacing.
  const geo_nee& origin = plane.PointOnSurface();
  const double dE = m_centre.east - origin.east, dN = m_centre.north - origin.north;
  // Snapping to multiples of the spacing keeps the lines fixed to the ground while the view is
  // panned: 47 m along at 10 m spacing becomes 40.
  const double along = std::trunc((dE * alongE + dN * alongN) / spacing) * spacing;
  const double across = std::trunc((dE * acrossE + dN * acrossN) / spacing) * spacing;
  const double nodeE = origin.east + along * alongE + across * acrossE;
  const double nodeN = origin.north + along * alongN + across * acrossN;

  // The tick is held in metres so that it keeps its size on screen at any zoom. For the printer,
  // LPtoDP turns logical units into device pixels first, and abs covers a mapping that runs
  // backwards.
  double tick = kChevronPixels / scale;
  if (m_printing && m_printDC && m_printDC->GetSafeHdc()) {
    POINT units[2] = {{0, 0}, {kChevronPrintUnits, kChevronPrintUnits}};
    m_printDC->LPtoDP(units, 2);
    tick = std::abs(units[1].x - units[0].x) / scale;
  }
  // Chevrons are left out when they would crowd the grid. At 2 pixels per metre a 6 pixel tick is
  // 3 m, so the spacing has to exceed 12 m.
  const bool chevrons = 4.0 * tick < spacing;
  const double half = n * spacing;

  // family 0: lines perpendicular to the orientation, spaced along it; family 1: lines along it.
  for (int family = 0; family < 2; ++family) {
    const double spaceE = family == 0 ? alongE : acrossE, spaceN = family == 0 ? alongN : acrossN;
    const double lineE = family == 0 ? acrossE : alongE, lineN = family == 0 ? acrossN : alongN;
    // Chevrons show the fall along the line they sit on, so the lines across the mainfall carry
    // the crossfall and the lines along it the mainfall.
    const double fall = family == 0 ? plane.Crossfall() : plane.Mainfall();
    for (int k = -n; k <= n; ++k) {
      const geo_nee mid{nodeN + k * spacing * spaceN, nodeE + k * spacing * spaceE, 0.0};
      const geo_nee a{mid.north - half * lineN, mid.east - half * lineE, 0.0};
      const geo_nee b{mid.north + half * lineN, mid.east + half * lineE, 0.0};
      WorldLine(a, b);
      if (!chevrons || !(std::fabs(fall) > 1e-5))
        continue;
      // The tick takes the sign of the fall, which turns the chevron round: its open end lies
      // ahead of the tip along the line for a positive fall and behind it for a negative one.
      const double w = std::copysign(tick, fall);
      const double length = 2.0 * half;
      // Each line starts on a grid node, so beginning half a spacing in puts the chevrons midway
      // between the crossing lines.
      for (double t = spacing / 2.0; t < length; t += spacing) {
        const geo_nee tip{a.north + t * lineN, a.east + t * lineE, 0.0};
        const geo_nee back{a.north + (t + w) * lineN, a.east + (t + w) * lineE, 0.0};
        // Offsets to the right of the line's bearing are positive.
        const double rightE = lineN, rightN = -lineE;
        const geo_nee left{back.north - w * rightN, back.east - w * rightE, 0.0};
        const geo_nee right{back.north + w * rightN, back.east + w * rightE, 0.0};
        WorldLine(right, tip);
        WorldLine(left, tip);
      }
    }
  }
}

void CQJ3PlanViewLayers::DrawPlaneOverlay(std::uint32_t flags, CGeoPlane& plane, int planeIndex)
{
  CGeoPolyLine& perimeter = plane.Perimeter();
  const bool hasPerimeter = perimeter.GetSize() > 0;
  if (flags & qj3display_PlaneGrid) {
    SelectPen(PS_SOLID, 1, RGB(0, 223, 0));
    // Without a perimeter the grid has no natural end and is worked out afresh for the current
    // view. With one, the segments stored by RebuildPlaneCaches are projected and clipped instead.
    if (!hasPerimeter) {
      DrawUnboundedPlaneGrid(plane);
    } else if (planeIndex < static_cast<int>(m_planeCaches.size()) && m_planeCaches[static_cast<std::size_t>(planeIndex)]) {
      CQJ3PlaneCache& cache = *m_planeCaches[static_cast<std::size_t>(planeIndex)];
      for (int i = 0; i < cache.m_count; ++i) {
        qj3plane_Segment& s = cache.m_segments[i];
        s.startClip.code = 0xFF;
        s.endClip.code = 0xFF;
        WorldToCache(s.start, s.startClip);
        WorldToCache(s.end, s.endClip);
        // Clipping is done on copies, so the cache keeps the projected ends of the whole segment.
        geo_clip a = s.startClip, b = s.endClip;
        if (ClipLine(a, b))
          CacheLine(a, b);
      }
    }
    DeselectPen();
  }
  if ((flags & qj3display_PlanePerimeter) && hasPerimeter) {
    SelectPen(PS_SOLID, 1, RGB(255, 0, 0));
    const int count = perimeter.GetSize();
    for (int i = 0; i < count; ++i) {
      geo_nee a{}, b{};
      perimeter[i].GetGrid(a);
      // The modulo joins the last vertex back to the first and so closes the outline.
      perimeter[(i + 1) % count].GetGrid(b);
      WorldLine(a, b);
    }
    DeselectPen();
  }
}

void CQJ3PlanViewLayers::DrawGridOverlay(CQJ3File& project, std::uint32_t flags, CGeoZGrid& grid)
{
  // (While a dozer production run goes, the project view draws the run's first grid in place of
  // the current grid and does not come here for it.)
  // Every pass selects and paints the cells of the drawn window: each pass starts from an empty
  // frame buffer (painting them only on a pass with a new window query left an ordinary redraw
  // without its grid), and a selection kept from an earlier pass may name cells of a grid that
  // has been laid out anew since.
  grid.Select(m_drawnExtents.left, m_drawnExtents.top, m_drawnExtents.right, m_drawnExtents.bottom);
  // The record lives on this stack frame, so the pointer handed to the iteration is valid just for
  // the length of that call.
  qj3paint_Record record{this, &grid};
  grid.IterateAllSelectedCells(&CQJ3PlanViewLayers::PaintGridCell, &record);
  if (flags & qj3display_GridOutline) {
    const COLORREF colour =
        project.CurrentGrid() == &grid ? _complementarycolor(m_backgroundColor) : RGB(128, 128, 128);
    SelectPen(PS_SOLID, 1, colour);
    const double c = grid.Interval();
    const double alongLength = grid.NRows() * c;
    const double acrossLength = grid.NCols() * c;
    const double r = grid.Orientation();
    const geo_nee o = grid.Origin();
    // Converts distances along and across the grid into world coordinates. With orientation 0, 20
    // rows, 10 columns and a 2 m interval, the far corner lies 40 m north and 20 m east of the
    // origin.
    auto at = [&](double station, double offset) {
      // Rows advance along the bearing, columns to its right.
      return geo_nee{o.north + station * std::cos(r) - offset * std::sin(r),
                     o.east + station * std::sin(r) + offset * std::cos(r), 0.0};
    };
    const geo_nee corners[4] = {at(0, 0), at(alongLength, 0), at(alongLength, acrossLength), at(0, acrossLength)};
    for (int i = 0; i < 4; ++i)
      WorldLine(corners[i], corners[(i + 1) % 4]);
    DeselectPen();
  }
}

void CQJ3PlanViewLayers::DrawGridCells(CQJ3File&, std::uint32_t flags, CGeoZGrid* grid, int firstColumn,
                                       int lastColumn, int firstRow, int lastRow)
{
  if (!grid)
    return;
  const double scale = PixelScale();
  const double c = grid->Interval();
  // The requested range is inclusive and may reach past the grid. Rows are cut to the grid and
  // columns to the part of the row that holds data; a row without overlap gives from > to and is
  // passed over.
  for (int row = std::max(firstRow, 0); row <= lastRow && row < grid->NRows(); ++row) {
    const int from = std::max(firstColumn, grid->MinRowDataIndex(row));
    const int to = std::min({lastColumn, grid->MaxRowDataIndex(row), grid->NCols() - 1});
    for (int column = from; column <= to; ++column) {
      const COLORREF colour = CellColour(row, column, *grid);
      if (colour == static_cast<COLORREF>(-1))
        continue;
      SelectPen(PS_SOLID, 1, colour);
      if (flags & qj3display_GridCellPoints) {
        int x = 0, y = 0;
        if (WorldToWindow(grid->GridCellCentreEasting(column, row), grid->GridCellCentreNorthing(column, row), x, y))
          drawpixel(x, y);
      }
      if (flags & qj3display_GridCellsFilled) {
        qj3paint_Record record{this, grid};
        // Cells no larger than a pixel are set directly at their corner point, in the pen colour
        // chosen above. Larger ones go through PaintGridCell, which works out the colour again and
        // sets the fill colour as well.
        if (1.0 / scale >= c) {
          int x = 0, y = 0;
          WorldToWindow(grid->GridEasting(column, row), grid->GridNorthing(column, row), x, y);
          drawpixel(x, y);
        } else {
          PaintGridCell(column, row, nullptr, &record);
        }
      }
    }
  }
  DeselectPen();
}

#include "nimbrel/TarvelloTinQueryImpl.h"

#include "nimbrel/HalvexTIN.h"
#include "nimbrel/Lumbrakr.h"
#include "nimbrel/Records.h"
#include "nimbrel/TarvelloQuery.h"
#include "nimbrel/TarvelloQueryCallback.h"
#include "pemrin/SensorMountPoint.h"
#include "platform/com/ComError.h"
#include "tessam/BorrowedSurface.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"

#include <vector3d.h>

#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace Nimbrel {

namespace {

// Points of the as-built TIN closer than this are one point.
constexpr double kUniquePointTolerance = 1e-8;
// Triangulate flags: the convex hull, no Steiner points on the boundary.
constexpr std::uint16_t kAsBuiltFlags = 66;
constexpr std::uint16_t kBoundaryFlags = 64;

// The names of the implement's cutting-edge ends, as the machine files spell them.
const std::wstring& EdgeName(SensorMountPoint point)
{
  static const std::wstring left(IdentifierFromSensorMountPoint(SMP_IMPLEMENT_LEFT).GetString());
  static const std::wstring right(IdentifierFromSensorMountPoint(SMP_IMPLEMENT_RIGHT).GetString());
  return point == SMP_IMPLEMENT_LEFT ? left : right;
}

// Feeds one sample to its client's updater: the cutting edge when the sample has both of its
// ends, else the primary point; nothing when the position it would use is unusable.
void Feed(guLumbrakr& updater, const cQueryResult& sample)
{
  if (!UsableAngles(sample))
    return;
  int left = -1, right = -1;
  for (std::size_t i = 0; i < sample.pointsOfInterest.size(); ++i) {
    const std::wstring& name = sample.pointsOfInterest[i].name;
    if (name == EdgeName(SMP_IMPLEMENT_LEFT))
      left = static_cast<int>(i);
    else if (name == EdgeName(SMP_IMPLEMENT_RIGHT))
      right = static_cast<int>(i);
  }
  const auto count = static_cast<int>(sample.coordinates.size());
  const auto time = static_cast<std::uint64_t>(sample.time);
  irr::core::vector3d<double> a, b;
  if (left >= 0 && right >= 0 && left < count && right < count) {
    if (UsablePosition(sample.coordinates[left], a) && UsablePosition(sample.coordinates[right], b))
      updater.UpdateEdge(a, b, sample.roll, sample.pitch, sample.heading, time);
  } else if (sample.primaryIndex >= 0 && sample.primaryIndex < count) {
    if (UsablePosition(sample.coordinates[sample.primaryIndex], a))
      updater.UpdatePoint(a, sample.roll, sample.pitch, sample.heading, time);
  }
}

// The centres of the working grid's cells that hold an elevation, with that elevation: the
// as-built TIN's points, in the grid's order.
struct cCellCollector {
  CGeoZGrid* grid;
  std::vector<geo_nee> centres;
};

bool CollectCell(int column, int row, void*, void* context)
{
  auto& c = *static_cast<cCellCollector*>(context);
  if (c.grid->GridElevation(column, row) != GEO_UNSET)
    c.centres.push_back(c.grid->GridCellCentreNEZ(column, row));
  return true;
}

// Cells this far apart never have centres within the unique-point tolerance of each other.
constexpr double kBulkAddInterval = 1e-6;

// Adds the polygon's vertices at elevation 0 and gives the point indexes they received: a vertex
// already present, from an earlier polygon or earlier in this one, keeps that point's index. The
// geometry library's polygons list each vertex once (the side from the last runs back to the
// first); a closing entry that repeats the first is left out all the same.
std::vector<std::uint32_t> AddBoundaryVertices(CGeoTIN& design, const geotin_Polygon& polygon,
                                               CGeoTIN& boundary)
{
  std::vector<std::uint32_t> loop;
  if (polygon.count < 3 || !polygon.points)
    return loop;
  std::uint32_t n = polygon.count;
  if (polygon.points[n - 1] == polygon.points[0])
    --n;
  std::vector<geo_nee> vertices;
  vertices.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    geo_nee p{};
    if (!design.GetNEE(polygon.points[i], p))
      return {};
    vertices.push_back(geo_nee{p.north, p.east, 0.0});
  }
  if (!boundary.AddPoints(n, vertices.data(), nullptr, 1))
    return {};
  loop.reserve(n);
  for (const geo_nee& v : vertices) {
    CGeoPoint at;
    at.SetGrid(v);
    const std::uint32_t index = boundary.ClosestPointWithinTolerance(at, 0.0, 1);
    if (index >= boundary.NumberOfPoints())
      return {};
    loop.push_back(index);
  }
  return loop;
}

} // namespace

cTarvelloTinQueryImpl::cTarvelloTinQueryImpl(cTarvelloQuery& query, HalvexTIN* design, double interval,
                                             const wchar_t* resultName, iTarvelloQueryCallback* callback)
    : m_query(&query), m_design(design), m_interval(interval), m_resultName(resultName ? resultName : L""),
      m_callback(callback), m_run(query, "Nimbrel.TinQuery", "TIN query")
{
}

cTarvelloTinQueryImpl::~cTarvelloTinQueryImpl()
{
  ReleaseResources();
}

long cTarvelloTinQueryImpl::Execute()
{
  // From the callback, on the worker itself: the run cannot wait for its own end.
  if (m_run.OnWorker())
    return E_UNEXPECTED;
  ReleaseResources();
  m_completed = false;
  // A run that throws (memory, mostly) ends without a result like any failed run.
  const bool started = m_run.Start([this] { return Run(); },
                                   [this] {
                                     if (!m_completed) {
                                       Progress(100);
                                       Complete(false);
                                     }
                                   });
  return started ? 0 : E_FAIL;
}

long cTarvelloTinQueryImpl::Cancel()
{
  ReleaseResources();
  return 0;
}

HalvexTIN* cTarvelloTinQueryImpl::GetTinResult()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  HalvexTIN* result = m_result;
  m_result = nullptr;
  return result;
}

void cTarvelloTinQueryImpl::ReleaseResources()
{
  m_run.Stop();
  // A cancel from the callback only stops the sample loop; the worker ends its run by itself.
  if (m_run.OnWorker())
    return;
  std::lock_guard<std::mutex> lock(m_mutex);
  delete m_result;
  m_result = nullptr;
}

void cTarvelloTinQueryImpl::Progress(int percent)
{
  if (m_callback)
    m_callback->OnProgress(percent);
}

void cTarvelloTinQueryImpl::Complete(bool success)
{
  m_completed = true;
  if (m_callback)
    m_callback->OnComplete(success ? 1 : 0);
}

double cTarvelloTinQueryImpl::LongSideLimit(double interval)
{
  return std::sqrt(2.0 * interval * interval) * 1.05;
}

bool cTarvelloTinQueryImpl::WorkingGridSize(double minEasting, double minNorthing, double maxEasting,
                                            double maxNorthing, double interval, std::int32_t& columns,
                                            std::int32_t& rows)
{
  if (!(interval > 0) || !std::isfinite(interval))
    return false;
  const double c = (maxEasting - minEasting) / interval;
  const double r = (maxNorthing - minNorthing) / interval;
  // The counts are converted only when they fit: a larger or non-finite value has no int.
  constexpr double kLimit = std::numeric_limits<std::int32_t>::max() - 1;
  if (!(c >= 0 && c < kLimit && r >= 0 && r < kLimit))
    return false;
  columns = static_cast<std::int32_t>(c) + 1;
  rows = static_cast<std::int32_t>(r) + 1;
  return true;
}

bool cTarvelloTinQueryImpl::Run()
{
  CGeoTIN* design = m_design ? m_design->TIN() : nullptr;
  // A design without a TIN has no regions to clip to: nothing can come of the run.
  if (!design) {
    Progress(100);
    Complete(false);
    return false;
  }
  Progress(0);
  if (m_query->Execute() != S_OK) {
    Progress(100);
    Complete(false);
    return false;
  }
  Progress(10);

  double minEasting, minNorthing, maxEasting, maxNorthing;
  m_design->GetExtents(minEasting, minNorthing, maxEasting, maxNorthing);
  std::int32_t columns = 0, rows = 0;
  auto grid = std::make_unique<CGeoZGrid>();
  if (!WorkingGridSize(minEasting, minNorthing, maxEasting, maxNorthing, m_interval, columns, rows) ||
      !grid->SetGrid(minEasting, minNorthing, 0.0, m_interval, columns, rows, 1.0, 0.0)) {
    Progress(100);
    Complete(false);
    return false;
  }

  SweepSamples(*m_query, *grid, m_run, Feed);
  // Samples that ended on a failed read are only part of the history: the run fails as one whose
  // position query failed, rather than make a TIN of them.
  if (m_query->ReadFailed()) {
    Progress(100);
    Complete(false);
    return false;
  }
  if (m_run.StopRequested())
    grid.reset();
  Progress(50);

  std::unique_ptr<CGeoTIN> asBuilt;
  if (grid)
    asBuilt = BuildAsBuiltTin(std::move(grid), *design, m_interval, m_resultName,
                              [this](int percent) { Progress(percent); });
  bool made = false;
  if (asBuilt) {
    auto result = std::make_unique<HalvexTIN>(std::move(asBuilt));
    std::lock_guard<std::mutex> lock(m_mutex);
    delete m_result;
    m_result = result.release();
    made = true;
  }
  Progress(100);
  Complete(made);
  return true;
}

std::unique_ptr<CGeoTIN> cTarvelloTinQueryImpl::BoundaryTin(CGeoTIN& design)
{
  auto boundary = std::make_unique<CGeoTIN>();
  const auto add = [&](std::uint32_t count, geotin_Polygon* (CGeoTIN::*nth)(std::uint32_t), bool region) {
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::vector<std::uint32_t> loop = AddBoundaryVertices(design, *(design.*nth)(k), *boundary);
      if (loop.size() < 3)
        continue;
      if (region)
        boundary->CreateRegion(static_cast<std::uint32_t>(loop.size()), loop.data());
      else
        boundary->CreateHole(static_cast<std::uint32_t>(loop.size()), loop.data());
    }
  };
  add(design.NumberOfRegions(), &CGeoTIN::NthRegion, true);
  add(design.NumberOfHoles(), &CGeoTIN::NthHole, false);
  geotin_Error error = geotin_NoError;
  if (!boundary->Triangulate(kBoundaryFlags, 0.0, 0.0, &error))
    return nullptr;
  return boundary;
}

std::unique_ptr<CGeoTIN> cTarvelloTinQueryImpl::BuildAsBuiltTin(std::unique_ptr<CGeoZGrid> grid,
                                                                CGeoTIN& design, double interval,
                                                                const std::wstring& name,
                                                                const std::function<void(int)>& progress)
{
  auto asBuilt = std::make_unique<CGeoTIN>();
  {
    cCellCollector collector{grid.get(), {}};
    grid->IterateAllActiveCells(&CollectCell, &collector);
    const double cell = grid->Interval();
    grid.reset();
    std::vector<geo_nee>& centres = collector.centres;
    if (cell >= kBulkAddInterval) {
      // No two centres lie within the unique-point tolerance: adding them at once makes the TIN
      // that adding each as a unique point makes, in one pass over the point index.
      if (!centres.empty()) {
        geotin_Error added = geotin_NoError;
        if (!asBuilt->AddPoints(static_cast<std::uint32_t>(centres.size()), centres.data(), &added,
                                GEOTIN_PT_ACTIVE))
          throw std::bad_alloc();
      }
    } else {
      for (const geo_nee& p : centres)
        asBuilt->AddUniquePoint(p, kUniquePointTolerance);
    }
  }
  progress(60);

  geotin_Error error = geotin_NoError;
  // Fewer than three cells, or all in one line: no triangles, so no surface to trim or clip.
  if (!asBuilt->Triangulate(kAsBuiltFlags, 0.0, 0.0, &error))
    return nullptr;
  progress(70);
  asBuilt->DeleteTrianglesWithLongSides(LongSideLimit(interval));
  asBuilt->UpdateAllBoundaries();

  std::unique_ptr<CGeoTIN> boundary = BoundaryTin(design);
  if (!boundary) {
    asBuilt->Reset();
  } else {
    progress(80);
    // The wrappers lend the two TINs to the clipping and give them back, also when it throws.
    CBorrowedSurface boundarySurface(boundary.get(), geosurf_TIN), asBuiltSurface(asBuilt.get(), geosurf_TIN);
    CGeoCutFillTIN clipped;
    if (clipped.SetSurfaces(boundarySurface.get(), asBuiltSurface.get(), nullptr, false)) {
      *asBuilt = static_cast<const CGeoTIN&>(clipped);
      asBuilt->SetName(CString(name.c_str()));
    } else {
      asBuilt->Reset();
    }
    progress(95);
  }
  if (!asBuilt->IsAUsefulSurface())
    return nullptr;
  return asBuilt;
}

} // namespace Nimbrel

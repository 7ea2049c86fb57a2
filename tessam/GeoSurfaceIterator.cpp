#include "tessam/GeoSurfaceIterator.h"

#include "morvath/Geo7PTrans.h"
#include "platform/base/Registry.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSection.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/GeoZGrid.h"
#include "tessam/GeoZGridIterator.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include <cmath>
#include <cstring>

namespace {

constexpr wchar_t kLastOffset[] = L"Last surface offset";

using Guard = std::lock_guard<std::recursive_mutex>;

} // namespace

CGeoSurfaceIterator::CGeoSurfaceIterator()
{
  Reset();
}

CGeoSurfaceIterator::CGeoSurfaceIterator(const CString& registryKey) : m_regKey(registryKey)
{
  if (m_regKey.IsEmpty())
    return;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_regKey, 0, nullptr, 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  BYTE bytes[8] = {};
  DWORD size = sizeof bytes;
  DWORD type = 0;
  if (RegQueryValueExW(key, kLastOffset, nullptr, &type, bytes, &size) == ERROR_SUCCESS && size == sizeof bytes) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
      bits = (bits << 8) | bytes[i];
    double offset;
    std::memcpy(&offset, &bits, sizeof offset);
    if (std::isfinite(offset))
      m_offset = offset;
  }
  RegCloseKey(key);
}

CGeoSurfaceIterator::CGeoSurfaceIterator(CGeoSurface* surface, double offset, std::uint32_t reassessmentInterval,
                                         double tolerance, bool extrapolate, bool isolatedOnly)
{
  Reset();
  Set(surface);
  SetAdditionalOffset(offset);
  SetReassessmentInterval(reassessmentInterval);
  SetCalculationTolerance(tolerance);
  EnableExtrapolationBeyondSurfaceExtents(extrapolate);
  EnableIsolatedSurfaceRegionOnly(isolatedOnly);
}

CGeoSurfaceIterator::CGeoSurfaceIterator(const CGeoSurfaceIterator& other)
{
  *this = other;
}

CGeoSurfaceIterator& CGeoSurfaceIterator::operator=(const CGeoSurfaceIterator& other)
{
  if (this == &other)
    return *this;
  // The source's settings are read under its own lock, which another thread's setter holds, and
  // bound here under this one's afterwards: the two locks are never held together, so two
  // iterators assigned to each other at once never wait on each other.
  CString key;
  CGeoSurface* surface = nullptr;
  std::uint32_t interval = kNeverReassess;
  double tolerance = kDefaultTolerance;
  bool extrapolate = false, isolatedOnly = false;
  {
    Guard theirs(other.m_iteratorLock);
    key = other.m_regKey;
    surface = other.m_surface;
    interval = other.m_reassessmentInterval;
    tolerance = other.m_tolerance;
    extrapolate = other.m_extrapolate;
    isolatedOnly = other.m_isolatedOnly;
  }
  const double offset = other.AdditionalOffset();
  Guard lock(m_iteratorLock);
  m_regKey = key;
  Set(surface);
  SetAdditionalOffset(offset);
  SetReassessmentInterval(interval);
  SetCalculationTolerance(tolerance);
  EnableExtrapolationBeyondSurfaceExtents(extrapolate);
  EnableIsolatedSurfaceRegionOnly(isolatedOnly);
  return *this;
}

CGeoSurfaceIterator::~CGeoSurfaceIterator()
{
  Reset();
  if (m_regKey.IsEmpty())
    return;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_regKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  const double offset = AdditionalOffset();
  std::uint64_t bits;
  std::memcpy(&bits, &offset, sizeof bits);
  BYTE bytes[8];
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<BYTE>(bits >> (8 * i));
  RegSetValueExW(key, kLastOffset, 0, REG_BINARY, bytes, sizeof bytes);
  RegCloseKey(key);
}

// ----- Binding -------------------------------------------------------------------------------------

void CGeoSurfaceIterator::DeleteChild()
{
  switch (m_kind) {
  case geosurf_TIN: delete static_cast<CGeoTINIterator*>(m_child); break;
  case geosurf_Plane: delete static_cast<CGeoPlaneIterator*>(m_child); break;
  case geosurf_Road: delete static_cast<CGeoRoadIterator*>(m_child); break;
  case geosurf_CutFillTIN: delete static_cast<CGeoCutFillTINIterator*>(m_child); break;
  case geosurf_Grid: delete static_cast<CGeoZGridIterator*>(m_child); break;
  default: break;
  }
  m_child = nullptr;
}

void CGeoSurfaceIterator::Reset()
{
  Guard lock(m_iteratorLock);
  DeleteChild();
  m_surface = nullptr;
  m_kind = geosurf_None;
}

void CGeoSurfaceIterator::Set(CGeoSurface* surface)
{
  Guard lock(m_iteratorLock);
  Reset();
  m_surface = surface;
  CGeoSurfaceImpl* impl = surface ? surface->Child() : nullptr;
  m_kind = impl ? static_cast<geosurf_SurfaceType>(impl->GetSurfaceType()) : geosurf_None;
  const double offset = AdditionalOffset();
  switch (m_kind) {
  case geosurf_TIN: {
    auto* it = new CGeoTINIterator;
    it->Set(static_cast<CGeoTIN*>(impl));
    it->SetAdditionalOffset(offset);
    m_child = it;
    break;
  }
  case geosurf_Plane: {
    auto* it = new CGeoPlaneIterator;
    it->Set(static_cast<CGeoPlane*>(impl));
    it->SetAdditionalOffset(offset);
    m_child = it;
    break;
  }
  case geosurf_Road: {
    auto* it = new CGeoRoadIterator;
    it->Set(static_cast<CGeoRoad*>(impl));
    it->SetAdditionalOffset(offset);
    it->ForceStationReassessment(m_reassessmentInterval);
    m_child = it;
    break;
  }
  case geosurf_CutFillTIN: {
    auto* it = new CGeoCutFillTINIterator;
    it->SetTIN(static_cast<CGeoCutFillTIN*>(impl));
    it->SetAdditionalOffset(offset);
    m_child = it;
    break;
  }
  case geosurf_Grid: {
    auto* it = new CGeoZGridIterator;
    it->Set(static_cast<CGeoZGrid*>(impl));
    it->SetAdditionalOffset(offset);
    m_child = it;
    break;
  }
  default:
    m_kind = geosurf_None;
    break;
  }
}

// ----- Settings ------------------------------------------------------------------------------------

void CGeoSurfaceIterator::SetAdditionalOffset(double offset)
{
  {
    Guard lock(m_offsetLock);
    m_offset = offset;
  }
  Guard lock(m_iteratorLock);
  switch (m_kind) {
  case geosurf_TIN:
  case geosurf_CutFillTIN: static_cast<CGeoTINIterator*>(m_child)->SetAdditionalOffset(offset); break;
  case geosurf_Plane: static_cast<CGeoPlaneIterator*>(m_child)->SetAdditionalOffset(offset); break;
  case geosurf_Road: static_cast<CGeoRoadIterator*>(m_child)->SetAdditionalOffset(offset); break;
  case geosurf_Grid: static_cast<CGeoZGridIterator*>(m_child)->SetAdditionalOffset(offset); break;
  default: break;
  }
}

double CGeoSurfaceIterator::AdditionalOffset() const
{
  Guard lock(m_offsetLock);
  return m_offset;
}

void CGeoSurfaceIterator::SetReassessmentInterval(std::uint32_t interval)
{
  Guard lock(m_iteratorLock); // Set passes it into a new road child under the lock
  m_reassessmentInterval = interval;
  if (m_kind == geosurf_Road)
    static_cast<CGeoRoadIterator*>(m_child)->ForceStationReassessment(interval);
}

void CGeoSurfaceIterator::EnableExtrapolationBeyondSurfaceExtents(bool enable)
{
  Guard lock(m_iteratorLock); // an assignment from this iterator reads it under the lock
  m_extrapolate = enable;
  if (m_kind == geosurf_TIN) {
    static_cast<CGeoTINIterator*>(m_child)->ExtendGradeBeyondTriangulatedRegion(enable);
  } else if (m_kind == geosurf_Road) {
    auto* road = static_cast<CGeoRoadIterator*>(m_child);
    road->EnableExtrapolationBeyondRoadExtents(enable);
    road->ExtendGradeBeyondIsolatedRegion(enable);
  }
}

void CGeoSurfaceIterator::EnableIsolatedSurfaceRegionOnly(bool enable)
{
  Guard lock(m_iteratorLock); // an assignment from this iterator reads it under the lock
  m_isolatedOnly = enable;
  if (m_kind == geosurf_TIN)
    static_cast<CGeoTINIterator*>(m_child)->EnableIsolatedSurfaceRegionOnly(enable);
  else if (m_kind == geosurf_Road)
    static_cast<CGeoRoadIterator*>(m_child)->EnableIsolatedSurfaceRegionOnly(enable);
}

void CGeoSurfaceIterator::SetCalculationTolerance(double tolerance)
{
  Guard lock(m_iteratorLock); // the along-axis search reads it under the lock
  m_tolerance = tolerance;
  if (m_kind == geosurf_Road)
    static_cast<CGeoRoadIterator*>(m_child)->SetCalculationTolerance(tolerance);
}

// ----- Evaluation ----------------------------------------------------------------------------------

double CGeoSurfaceIterator::Elevation(CGeoPoint& point)
{
  Guard lock(m_iteratorLock);
  switch (m_kind) {
  case geosurf_TIN:
  case geosurf_CutFillTIN: return static_cast<CGeoTINIterator*>(m_child)->Elevation(point);
  case geosurf_Plane: return static_cast<CGeoPlaneIterator*>(m_child)->Elevation(point);
  case geosurf_Road: return static_cast<CGeoRoadIterator*>(m_child)->Elevation(point);
  case geosurf_Grid: return static_cast<CGeoZGridIterator*>(m_child)->Elevation(point);
  default: return GEO_UNSET;
  }
}

double CGeoSurfaceIterator::FastElevation(CGeoPoint& point)
{
  Guard lock(m_iteratorLock);
  if (m_kind == geosurf_TIN) {
    CGeoPoint scratch = point;
    double along = 0, across = 0;
    static_cast<CGeoTINIterator*>(m_child)->FastIntersection(point, GEO_UNSET, scratch, along, across);
    return scratch.Elevation();
  }
  return Elevation(point);
}

void CGeoSurfaceIterator::Intersection(CGeoPoint& position, double bearing, CGeoPoint& result, double& gradeAlong,
                                       double& gradeAcross)
{
  Intersection(position, bearing, 0.0, 0.0, result, gradeAlong, gradeAcross, geosurf_Vertical);
}

void CGeoSurfaceIterator::Intersection(CGeoPoint& position, double bearing, double tiltB, double tiltC,
                                       CGeoPoint& result, double& gradeAlong, double& gradeAcross,
                                       geosurf_IntersectionType type)
{
  Guard lock(m_iteratorLock);
  if (type == geosurf_AlongAxis)
    AlongAxisIntersection(position, bearing, tiltB, tiltC, result, gradeAlong, gradeAcross);
  else if (type == geosurf_NormalToSurface)
    NormalIntersection(position, bearing, result, gradeAlong, gradeAcross);
  else
    VerticalIntersection(position, bearing, result, gradeAlong, gradeAcross);
}

void CGeoSurfaceIterator::VerticalIntersection(CGeoPoint& position, double bearing, CGeoPoint& result,
                                               double& gradeAlong, double& gradeAcross)
{
  switch (m_kind) {
  case geosurf_TIN:
  case geosurf_CutFillTIN:
    static_cast<CGeoTINIterator*>(m_child)->FastIntersection(position, bearing, result, gradeAlong, gradeAcross);
    break;
  case geosurf_Plane:
    static_cast<CGeoPlaneIterator*>(m_child)->Intersection(position, bearing, result, gradeAlong, gradeAcross);
    break;
  case geosurf_Road:
    static_cast<CGeoRoadIterator*>(m_child)->Intersection(position, bearing, result, gradeAlong, gradeAcross);
    break;
  case geosurf_Grid:
    static_cast<CGeoZGridIterator*>(m_child)->Intersection(position, bearing, result, gradeAlong, gradeAcross);
    break;
  default:
    break;
  }
}

void CGeoSurfaceIterator::AlongAxisIntersection(CGeoPoint& position, double bearing, double tiltB, double tiltC,
                                                CGeoPoint& result, double& gradeAlong, double& gradeAcross)
{
  if (bearing == GEO_UNSET || tiltB == GEO_UNSET || tiltC == GEO_UNSET || !m_child)
    return;
  const geo_nee origin{0.0, 0.0, 0.0};
  CGeo7PTrans rotation(origin, -tiltB, tiltC, bearing, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  CGeoPoint q = position;
  for (int pass = 0; pass < kAxisPasses; ++pass) {
    VerticalIntersection(q, bearing, result, gradeAlong, gradeAcross);
    if (result.Elevation() == GEO_UNSET)
      break;
    CGeoLine gap(q, result);
    const double d = gap.GridSlopeDistance();
    if (d < m_tolerance)
      break;
    geo_vector v{0.0, 0.0, result.Elevation() < q.Elevation() ? -d : d};
    rotation.RotateVector(v);
    q.SetGrid(q.Northing() + v.y, q.Easting() + v.x, q.Elevation() + v.z);
  }
}

void CGeoSurfaceIterator::NormalIntersection(CGeoPoint& position, double bearing, CGeoPoint& result,
                                             double& gradeAlong, double& gradeAcross)
{
  if (bearing == GEO_UNSET || !m_child)
    return;
  CGeoLine line(position, bearing, 1.0, 0.0);
  CGeoPoint behind, ahead;
  line.GridHorzPoint(-kNormalReach, behind);
  line.GridHorzPoint(kNormalReach, ahead);
  CGeoSection section(behind, ahead);
  Section(section, GEO_UNSET);
  const double station = section.CalcClosestPoint(kNormalReach, position.Elevation());
  if (station == GEO_UNSET)
    return;
  section.StationPt(station, result);
  CGeoPoint scratch = result;
  VerticalIntersection(result, bearing, scratch, gradeAlong, gradeAcross);
}

void CGeoSurfaceIterator::Section(CGeoSection& section, double consolidationTolerance)
{
  Guard lock(m_iteratorLock);
  switch (m_kind) {
  case geosurf_TIN:
  case geosurf_CutFillTIN: static_cast<CGeoTINIterator*>(m_child)->FastSection(section); break;
  case geosurf_Plane: static_cast<CGeoPlaneIterator*>(m_child)->Section(section); break;
  case geosurf_Road: static_cast<CGeoRoadIterator*>(m_child)->Section(section); break;
  case geosurf_Grid: static_cast<CGeoZGridIterator*>(m_child)->Section(section); break;
  default: return;
  }
  if (consolidationTolerance != GEO_UNSET)
    section.Consolidate(consolidationTolerance);
}

bool CGeoSurfaceIterator::IntersectionHorizontal(CGeoPoint& point, CGeoPoint& hit, CGeoPoint& elementStart,
                                                 bool rightTemplate, double* elementStartElevation)
{
  Guard lock(m_iteratorLock);
  if (m_kind != geosurf_Road)
    return false;
  return static_cast<CGeoRoadIterator*>(m_child)->IntersectionHorizontal(point, hit, elementStart, rightTemplate,
                                                                         elementStartElevation) ==
         georoad_HIIntersectionFound;
}

void CGeoSurfaceIterator::SelectEntity(geo_nee& position, double tolerance)
{
  if (m_kind == geosurf_TIN && m_child)
    static_cast<CGeoTINIterator*>(m_child)->SelectEntity(position, tolerance);
}

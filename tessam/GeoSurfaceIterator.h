// The evaluator of whatever a surface handle holds: it keeps a child evaluator made for the
// surface's kind (TIN, plane, road, cut/fill TIN, elevation grid) and answers elevations,
// intersections (vertical, along a tilted axis, normal to the surface), sections and, for roads,
// horizontal intersections, with an additional vertical offset that it can remember under a
// registry key ("Last surface offset").
//
// Locks: the offset lock guards the stored offset only, so reading the offset never waits for an
// evaluation; the iterator lock guards the child evaluator and the settings and is held by Set,
// Reset, assignment (the source's while its settings are read, then this one's) and every
// evaluation, and by every setter while it stores its value and passes it into the child. Both are
// re-entrant for the thread that holds them; callers may hold the iterator lock across calls
// with Lock and Unlock.
#pragma once

#include "platform/base/String.h"

#include <cstdint>
#include <mutex>

#include "tessam/GeoSurfaceImpl.h"

class CGeoSurface;
class CGeoPoint;
class CGeoSection;
struct geo_nee;

enum geosurf_IntersectionType : std::int32_t {
  geosurf_Vertical = 0,
  geosurf_AlongAxis = 1,
  geosurf_NormalToSurface = 2,
};

class CGeoSurfaceIterator {
public:
  static constexpr std::uint32_t kNeverReassess = 0xFFFFFFFF;
  static constexpr double kDefaultTolerance = 0.001;
  // Passes of the along-axis search.
  static constexpr int kAxisPasses = 20;
  // Reach of the normal-to-surface search on either side of the position.
  static constexpr double kNormalReach = 10.0;

  CGeoSurfaceIterator();
  // Restores "Last surface offset" from the key (HKEY_LOCAL_MACHINE); no surface is set.
  explicit CGeoSurfaceIterator(const CString& registryKey);
  CGeoSurfaceIterator(CGeoSurface* surface, double offset, std::uint32_t reassessmentInterval, double tolerance,
                      bool extrapolate, bool isolatedOnly);
  CGeoSurfaceIterator(const CGeoSurfaceIterator& other);
  CGeoSurfaceIterator& operator=(const CGeoSurfaceIterator& other);
  // Records the offset under the key, when there is one.
  virtual ~CGeoSurfaceIterator();

  void Reset();
  void Set(CGeoSurface* surface);

  void SetAdditionalOffset(double offset);
  double AdditionalOffset() const;
  void SetReassessmentInterval(std::uint32_t interval);
  void EnableExtrapolationBeyondSurfaceExtents(bool enable);
  void EnableIsolatedSurfaceRegionOnly(bool enable);
  void SetCalculationTolerance(double tolerance);

  std::uint32_t ReassessmentInterval() const { return m_reassessmentInterval; }
  bool IsExtrapolationBeyondSurfaceExtentsEnabled() const { return m_extrapolate; }
  bool UsesIsolatedSurfaceRegionOnly() const { return m_isolatedOnly; }
  double CalculationTolerance() const { return m_tolerance; }
  void* Child() const { return m_child; }
  CGeoSurface* Surface() const { return m_surface; }
  geosurf_SurfaceType SurfaceType() const { return m_kind; }
  const CString& RegKey() const { return m_regKey; }
  void Lock() { m_iteratorLock.lock(); }
  void Unlock() { m_iteratorLock.unlock(); }

  double Elevation(CGeoPoint& point);
  double FastElevation(CGeoPoint& point);
  void Intersection(CGeoPoint& position, double bearing, CGeoPoint& result, double& gradeAlong, double& gradeAcross);
  void Intersection(CGeoPoint& position, double bearing, double tiltB, double tiltC, CGeoPoint& result,
                    double& gradeAlong, double& gradeAcross, geosurf_IntersectionType type);
  void Section(CGeoSection& section, double consolidationTolerance);
  // True only for a road that finds a horizontal crossing with its template.
  bool IntersectionHorizontal(CGeoPoint& point, CGeoPoint& hit, CGeoPoint& elementStart, bool rightTemplate,
                              double* elementStartElevation);
  void SelectEntity(geo_nee& position, double tolerance);

private:
  void DeleteChild();
  void VerticalIntersection(CGeoPoint& position, double bearing, CGeoPoint& result, double& gradeAlong,
                            double& gradeAcross);
  void AlongAxisIntersection(CGeoPoint& position, double bearing, double tiltB, double tiltC, CGeoPoint& result,
                             double& gradeAlong, double& gradeAcross);
  void NormalIntersection(CGeoPoint& position, double bearing, CGeoPoint& result, double& gradeAlong,
                          double& gradeAcross);

  void* m_child = nullptr;
  double m_offset = 0.0;
  std::uint32_t m_reassessmentInterval = kNeverReassess;
  double m_tolerance = kDefaultTolerance;
  bool m_extrapolate = false;
  bool m_isolatedOnly = false;
  mutable std::recursive_mutex m_offsetLock;
  CGeoSurface* m_surface = nullptr;
  geosurf_SurfaceType m_kind = geosurf_None;
  CString m_regKey;
  mutable std::recursive_mutex m_iteratorLock; // also taken to read a source of an assignment
};

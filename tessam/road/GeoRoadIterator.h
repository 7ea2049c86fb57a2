// The road evaluator. Bound to one road (never owned; the road must outlive it), it answers fast
// and repeatedly for a moving position where that position lies relative to the road (station,
// signed offset, height above the design centre line, azimuth, grade, radius), and where a
// station and offset lie on the ground. It keeps the current horizontal and vertical element and
// the last station between calls, so a position that moves a little is resolved by a local walk
// of one or two elements instead of a search of the whole alignment.
//
// A full search happens on the first call, after Set, after ForceStationReassessment, and when the
// reassessment interval has elapsed on the 32-bit tick count (wrap-around included). Cached
// positions that lie beyond the road's current lists count as none.
//
// Every evaluation takes the road's lock; the iterator's own state is not locked, so an iterator
// belongs to one thread at a time. After any edit of the road's elements, templates or
// applications the iterator must be Set again.
#pragma once

#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"
#include "tessam/TinTypes.h"
#include "tessam/road/RoadQTree.h"

#include "platform/base/WinTypes.h"

#include <vector>

class CGeoPointArray;
class CGeoPolyLine;
class CGeoRoad;
class CGeoSection;
class CGeoTIN;
class CGeoTemplate;
class CGeoTemplateApplication;
class CGeoTINIterator;

// Why IntersectionHorizontal found no crossing, or 3 when it found one.
enum georoad_HorizontalIntersectionError : int {
  georoad_HINotOnRoad = 0,        // the position could not be placed on the road
  georoad_HINoIntersection = 1,   // no horizontal crossing with the template
  georoad_HIOutsideExtents = 2,   // beyond the road's 3D extents with extrapolation off
  georoad_HIIntersectionFound = 3,
};

class CGeoRoadIterator {
public:
  // The clock the periodic reassessment reads (milliseconds, wrapping at 2^32).
  using TickSource = DWORD (*)();
  static constexpr DWORD kNeverReassess = 0xFFFFFFFF;

  CGeoRoadIterator();
  explicit CGeoRoadIterator(CGeoRoad* road);
  CGeoRoadIterator(const CGeoRoadIterator& other);
  CGeoRoadIterator& operator=(const CGeoRoadIterator& other);
  virtual ~CGeoRoadIterator();

  // Binds the road (null unbinds), forgets every cached position and builds the road's end lines.
  void Set(CGeoRoad* road);
  CGeoRoad* Surface() const { return m_road; }
  void SetAdditionalOffset(double offset) { m_additionalOffset = offset; }
  double AdditionalOffset() const { return m_additionalOffset; }
  void SetCalculationTolerance(double tolerance) { m_tolerance = tolerance; }
  double CalculationTolerance() const { return m_tolerance; }
  void EnableExtrapolationBeyondRoadExtents(bool enable) { m_extrapolate = enable; }
  bool IsExtrapolationBeyondRoadExtentsEnabled() const { return m_extrapolate; }
  int CurrentHorizontalElement() const { return m_currentHorz; }
  int CurrentVerticalElement() const { return m_currentVert; }
  // Pins the iterator to a station: its element becomes current and reassessment stops.
  void ForceStation(double station);
  // Sets the reassessment interval; any value but kNeverReassess also forgets the current element.
  void ForceStationReassessment(DWORD milliseconds);
  DWORD ReassessmentInterval() const { return m_reassessInterval; }
  void SetTickSource(TickSource tick) { m_tick = tick ? tick : DefaultTick; }

  // Position to road. Every output is GEO_UNSET where it cannot be computed; radius is optional.
  void CenterlineDeltas(CGeoPoint& point, double& station, double& offset, double& deltaZ, double& azimuth,
                        double& grade, double* radius);
  double Station(CGeoPoint& point);
  // Station and offset to position, with the design elevation; normalOffset is measured square to
  // the grade line in the vertical plane of the centre line.
  void CenterlinePoint(double station, double offset, double normalOffset, CGeoPoint& point, double& azimuth,
                       double* radius, double* grade);
  // The crossing of a horizontal line with the centre line, by alternating projection from
  // `start`; outputs unset when the line does not reach the centre line within kMaxCrossingPasses.
  void CenterlinePoint(CGeoLine& line, CGeoPoint& start, CGeoPoint& point, double& station, double& azimuth,
                       double* radius, double* grade);
  static constexpr int kMaxCrossingPasses = 50;
  double RadiusAtStation(double station);

  // Design elevation (additional offset included) and grade angle at a station.
  void VerticalCurveDeltas(double station, double& elevation, double& grade);

  // The template in force at a station on a side (1 left, anything else right); `out` stays empty
  // when none is in force.
  void CalcTemplate(int side, double station, CGeoTemplate* out);

  // --- The road surface (the template in force hung from the design centre line, with side
  // slopes beyond the shoulders). Each takes the road's lock.
  // Design elevation under the point's plan position; the point must carry an elevation (it
  // decides between cut and fill). GEO_UNSET where there is no surface.
  double Elevation(CGeoPoint& point);
  // The point moved vertically onto the surface; with a set direction, the surface grade angles
  // along it and square to it (to its right).
  void Intersection(CGeoPoint& point, double direction, CGeoPoint& result, double& gradeAlong, double& gradeAcross);
  // Where a level line square to the centre line at the point's station, at the point's height,
  // meets the template, and the inner start of the template element hit.
  georoad_HorizontalIntersectionError IntersectionHorizontal(CGeoPoint& point, CGeoPoint& hit,
                                                             CGeoPoint& elementStart, bool rightTemplate,
                                                             double* elementStartElevation);
  // Fills the section's profile between its start and end points.
  void Section(CGeoSection& section);
  // The crossing of the line with the centre line (none or one point).
  void CenterlineIntersects(CGeoLine& line, CGeoPointArray& points);
  // Whether a polygon edge crosses the centre line; deltaZ (optional) gets the polygon's height
  // above the design centre line at the crossing nearest in height.
  bool CenterlineWithinPoly(CGeoPolyLine& polygon, double* deltaZ);

  // --- The centre line as a polyline whose chords stay within `tolerance` of the alignment, in
  // increasing station, with the design elevation; threeD limits it to where both alignments
  // exist and adds points along vertical curves.
  void GenerateCenterlinePoints(std::vector<geo_nee>& points, double tolerance, bool threeD,
                                geotin_ProgressCallback progress, void* data);
  void GenerateCenterlinePoints(CGeoPointArray& points, double tolerance, bool threeD,
                                geotin_ProgressCallback progress, void* data);

  // --- The road surface as a TIN. GenerateTin samples where the geometry needs it (start and end
  // may be GEO_UNSET for the road's own limits) and goes on only while progress returns 1;
  // GenerateTinFixedInterval samples at a fixed station interval.
  bool GenerateTin(CGeoTIN* tin, double start, double end, double tolerance, geotin_ProgressCallback progress,
                   void* data);
  void GenerateTinFixedInterval(CGeoTIN* tin, double interval, geotin_ProgressCallback progress, void* data);
  // The offset at which a feature point is placed in the TIN generators (see GeoRoadTin.cpp).
  static double AdjustedFeatureOffset(double offset, double tolerance);

  // --- Answers from the road's isolated region only.
  void EnableIsolatedSurfaceRegionOnly(bool on);
  bool UseIsolatedSurfaceRegionOnly() const { return m_isolatedRegionOnly; }
  void ExtendGradeBeyondIsolatedRegion(bool on);
  bool HasIsolatedRegionEvaluator() const { return m_isolatedEvaluator != nullptr; }
  void ExcludeSideSlopes(bool exclude) { m_excludeSideSlopes = exclude; }
  bool SideSlopesExcluded() const { return m_excludeSideSlopes; }

  // The four cross lines at the road's ends (left at its first and last station, then right).
  const std::vector<CGeoLine>& RoadEndLines() const { return m_endLines; }
  const CGeoRoadEdgeSelection& RoadEdgeSelection() const { return m_selection; }

protected:
  // 1 when the offset lies within the shoulder of the template in force on its side.
  int CheckPointOnRoadWay(double station, double offset);
  // Where a plan line crosses the offset line of a template feature (0 the centre line, n > 0
  // element n - 1 on the right, -n element n - 1 on the left): 1 with the point at its design
  // elevation, else 0.
  int FindTemplateTransitionPoint(CGeoLine& line, int feature, CGeoPoint& point);
  static constexpr int kMaxTransitionSubdivisions = 10;

  // The template of a side on a road with 3D feature lines: the chain through the feature lines'
  // crossings with the cross line at the station.
  void CalcTemplateFromFeatureLines(int side, double station, CGeoTemplate* out);
  // Pins into private lists the templates in force at a station, for the cache builders.
  int AddDummyTemplateApps(double station, double tolerance, std::vector<CGeoTemplate>& templates,
                           std::vector<CGeoTemplateApplication>& left, std::vector<CGeoTemplateApplication>& right);

private:
  friend class CGeoRoadGeometryCache;
  friend class CGeoRoadSectionsCache;

  static DWORD DefaultTick();
  // The work shared by the two TIN generators (GeoRoadTin.cpp), run under the road's lock.
  struct TinSampling;
  bool SampleRoadIntoTin(CGeoTIN* tin, const TinSampling& plan, geotin_ProgressCallback progress, void* data);
  void CopyFrom(const CGeoRoadIterator& other);
  // Forgets cached positions that lie beyond the road's current lists.
  void ClampCachedPositions();
  // The element whose station range holds the station, walking from the current one.
  int WalkToStation(double station);
  void BuildEndLines();

  CGeoRoad* m_road = nullptr;
  double m_additionalOffset = 0.0;
  int m_currentHorz = -1;
  int m_currentVert = 0;
  int m_leftAppPosition = 0;
  int m_rightAppPosition = 0;
  double m_lastStation = GEO_UNSET;
  DWORD m_reassessInterval = kNeverReassess;
  DWORD m_lastFullSearch = 0;
  double m_tolerance = 0.0001;
  bool m_extrapolate = true;
  bool m_excludeSideSlopes = false;
  bool m_extendGradeBeyondIsolatedRegion = false;
  bool m_isolatedRegionOnly = false;
  CGeoTINIterator* m_isolatedEvaluator = nullptr;
  std::vector<CGeoLine> m_endLines;
  CGeoRoadEdgeSelection m_selection;
  TickSource m_tick = DefaultTick;
};

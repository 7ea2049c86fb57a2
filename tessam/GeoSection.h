// The vertical profile of a surface along a straight plan line: an ordered list of profile points,
// each at a station (horizontal distance from the start) with an elevation, a caller tag, a name
// and a type saying whether the piece ending at the point lies on the surface or is a gap.
// A plain value object: copyable, no locking.
#pragma once

#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"

#include "platform/base/String.h"

#include <cstdint>
#include <vector>

enum geosect_SegmentType : std::int32_t {
  geosect_OnSurface = 0,
  geosect_Gap = 1,
};

struct geosect_Segment {
  double station;
  double elevation;
  std::uint32_t userDWORD;
  wchar_t name[33];
  geosect_SegmentType type;
};

class CGeoSection {
public:
  CGeoSection();
  CGeoSection(const geo_nee& start, const geo_nee& end);
  CGeoSection(CGeoPoint& start, CGeoPoint& end);
  CGeoSection(const CGeoSection& other) = default;
  CGeoSection& operator=(const CGeoSection& other) = default;
  virtual ~CGeoSection() = default;

  void Set(const geo_nee& start, const geo_nee& end, const wchar_t* surfaceName);
  void Set(CGeoPoint& start, CGeoPoint& end, const wchar_t* surfaceName);

  geo_nee& Start() { return m_start; }
  geo_nee& End() { return m_end; }
  double Azimuth() const { return m_azimuth; }
  double Length() const { return m_length; }
  const CString& SurfaceName() const { return m_surfaceName; }
  std::vector<geosect_Segment>& Segments() { return m_segments; }
  int NumberOfSegments() const { return static_cast<int>(m_segments.size()); }
  geosect_SegmentType NthSegmentType(int n) const { return m_segments[n].type; }
  double NthStation(int n) const { return m_segments[n].station; }
  double NthElevation(int n) const { return m_segments[n].elevation; }
  std::uint32_t NthUserDWORD(int n) const { return m_segments[n].userDWORD; }
  const wchar_t* NthName(int n) const { return m_segments[n].name; }

  int AddSegment(double station, double elevation, std::uint32_t userDWORD, const wchar_t* name,
                 geosect_SegmentType type, double grade, double tolerance, bool replace);
  void Consolidate(double gradeTolerance);
  void Raise(double dz);
  void CopyPartial(CGeoSection& source, double from, double to);

  int GetNthSegmentPoint(int n, geo_nee& out) const;
  double NthSegmentGrade(int n) const;
  double Elevation(double station) const;
  double Grade(double station) const;
  void StationPt(double station, geo_nee& out) const;
  void StationPt(double station, CGeoPoint& out) const;
  double CalcClosestPoint(double station, double elevation) const;
  void BestLineThruProfile(CGeoLine* line);
  void BestLineThruProfile(CGeoLine* line, double slope);

protected:
  void SubdivideSection(double interval);

private:
  void PlanPoint(double station, geo_nee& out) const;
  bool FitSamples(std::vector<double>& s, std::vector<double>& z);
  void StoreFit(CGeoLine* line, double a, double slope);

  CString m_surfaceName;
  geo_nee m_start{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_nee m_end{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double m_azimuth = 0.0;
  double m_length = 0.0;
  std::vector<geosect_Segment> m_segments;
};

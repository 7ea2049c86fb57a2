// An ordered list of points read as a chain of straight segments, open or closed: boundaries,
// perimeters, feature lines, region outlines. Segment k joins point k to point k + 1 (modulo the
// count when closed). Measures are grid measures; the length is cached with the extents.
#pragma once

#include "tessam/GeoLine.h"
#include "tessam/GeoPointArray.h"

#include <cstdint>
#include <vector>

class CGeoPolyLine : public CGeoPointArray {
public:
  // Gives the vertical angle (radians) of the offset leaving a vertex in a direction.
  using SlopeCallback = double (*)(CGeoPoint& point, double bearing, void* data);

  CGeoPolyLine() = default;
  CGeoPolyLine(const geo_nee* points, int count, int closed);
  CGeoPolyLine(const std::vector<geo_nee>& points, int closed);
  CGeoPolyLine(const CGeoPolyLine& other) = default;
  CGeoPolyLine& operator=(const CGeoPolyLine& other);
  CGeoPolyLine& operator=(const std::vector<CGeoPoint>& points);
  ~CGeoPolyLine() override = default;

  void Set(const geo_nee* points, int count, int closed);
  void Reset();
  void Reverse();
  void Close(int closed) { m_closed = closed; }
  int IsClosed() const { return m_closed; }

  double Length();
  double ClosedArea();
  CGeoPoint& GridHorzPoint(double distance, CGeoPoint& out);
  int IsInside(CGeoPoint& point, double tolerance);
  int PolygonsOverlap(CGeoPolyLine* other, double tolerance);
  CGeoPoint& ClosestPointOnPolyline(CGeoPoint& point, CGeoPoint& out);
  int FindPartial(CGeoPoint& a, CGeoPoint& b, CGeoPolyLine& out, double tolerance);
  void RemoveLoops();
  void Densify(double step);
  int AddSegment(CGeoLine& line);
  std::uint16_t Intersection(CGeoLine& line, CGeoPointArray& out, double tolerance);

  // Offsetting and merging.
  void Offset(double distance, double step, SlopeCallback slope, void* data);
  void InflatePolygon(double distance, double step, SlopeCallback slope, void* data);
  void DeflatePolygon(double distance, double step, SlopeCallback slope, void* data);
  int MergePolygons(const CGeoPolyLine& a, const CGeoPolyLine& b);

  void GridTransform(CGeo7PTrans& transformation) override;

  // Number of segments: n - 1 open, n closed (0 for fewer than 2 points).
  int SegmentCount() const;
  CGeoLine Segment(int k) const;

protected:
  void RecomputeExtents() override;

private:
  std::vector<geo_nee> GridPositions() const;
  void InflateOrDeflate(double distance, double step, SlopeCallback slope, void* data, bool inflate);
  void OffsetCorner(int i, double d, double step, SlopeCallback f, void* data, double& running,
                    CGeoPolyLine& out);

  int m_closed = 0;
  double m_length = 0.0;
};

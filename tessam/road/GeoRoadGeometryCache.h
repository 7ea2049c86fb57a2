// The road caches: the plan geometry of a road computed once for drawing and lookup.
//
// CGeoRoadGeometryCache holds the centre line ("CL###"), the feature lines (the road's own 3D
// feature lines, or lines that follow every template feature on each side), the key points of the
// horizontal and vertical alignment and the plan extents, with a road-edge index over every line.
// Every road owns one; the road's element edits and RebuildGeometryCache rebuild it.
//
// CGeoRoadSectionsCache holds, at a regular station interval, the centre-line station points and
// one section line per side (centre line to shoulder), indexed for window queries; drawing hosts
// own these.
//
// Both build synchronously in the caller's thread under the road's lock. Users read them (lines,
// key points, selections) while holding the road's lock.
#pragma once

#include "tessam/road/GeoRoad2DLine.h"
#include "tessam/road/RoadQTree.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGeoRoad;
class CGeoQuadTree;
class CGeoQuadTreeSelection;

// Codes of key points.
enum georoad_KeyPointCode : std::int32_t {
  georoad_KeyPOB = 0,  // point of beginning
  georoad_KeyPC = 1,   // tangent to curve
  georoad_KeyPT = 2,   // curve to tangent
  georoad_KeyTS = 3,   // tangent to spiral
  georoad_KeyTT = 4,   // tangent to tangent
  georoad_KeyST = 5,   // spiral to tangent
  georoad_KeySS = 6,   // spiral to spiral
  georoad_KeyCC = 7,   // curve to curve
  georoad_KeySC = 8,   // spiral to curve
  georoad_KeyCS = 9,   // curve to spiral
  georoad_KeyEND = 10, // end of the horizontal alignment
  georoad_KeyPVI = 11, // point of vertical intersection
  georoad_KeyPVC = 12, // start of a vertical curve
  georoad_KeyPVT = 13, // end of a vertical curve
  georoad_KeyOther = 15, // any other junction; every station point
};

struct RoadKeyPoint {
  CGeoClipPt point;
  double station = 0.0;
  std::int32_t code = georoad_KeyOther;
};

class CGeoRoadGeometryCache {
public:
  CGeoRoadGeometryCache();
  // Copies keep their own edge index over their own lines.
  CGeoRoadGeometryCache(const CGeoRoadGeometryCache& other);
  CGeoRoadGeometryCache& operator=(const CGeoRoadGeometryCache& other);
  ~CGeoRoadGeometryCache() = default;

  // Empties the lines and key points and the edge index (invalidating its selections); plan
  // extents back to -1e308/+1e308; the elevation extents stay 0 (the cache never computes them).
  void Reset();
  // Rebuilds everything from the road; tol is the chord tolerance of curve sampling. A null road
  // leaves the cache as it is.
  void Set(CGeoRoad* road, double tol);
  // Runs a window query of the edge index into sel unless sel is still valid and force is false;
  // true when it ran.
  bool UpdateFeatureSelection(CGeoRoadEdgeSelection& sel, const yaqt::CRect& window, double resolution, bool force);
  virtual bool OnCacheLoadingProgress(double progress);

  const std::vector<CGeoRoad2DLine>& Lines() const { return m_lines; }
  // One line entry to recolour (its vertices stay as indexed); null past the end.
  CGeoRoad2DLine* Line(std::size_t i) { return i < m_lines.size() ? &m_lines[i] : nullptr; }
  const std::vector<RoadKeyPoint>& HorizontalKeyPoints() const { return m_horzKeyPoints; }
  const std::vector<RoadKeyPoint>& VerticalKeyPoints() const { return m_vertKeyPoints; }
  CRoadQTree& EdgeIndex() { return m_edgeIndex; }
  double MaxNorthing() const { return m_maxNorthing; }
  double MaxEasting() const { return m_maxEasting; }
  double MaxElevation() const { return m_maxElevation; }
  double MinNorthing() const { return m_minNorthing; }
  double MinEasting() const { return m_minEasting; }
  double MinElevation() const { return m_minElevation; }

private:
  void IndexLines();
  void BuildCentreLine(CGeoRoad* road, class CGeoRoadIterator& it, double tol);
  void BuildVerticalKeyPoints(CGeoRoad* road, CGeoRoadIterator& it);
  void BuildTemplateLines(CGeoRoad* road, CGeoRoadIterator& it, double tol);

  std::vector<CGeoRoad2DLine> m_lines;
  std::vector<RoadKeyPoint> m_horzKeyPoints;
  std::vector<RoadKeyPoint> m_vertKeyPoints;
  CRoadQTree m_edgeIndex;
  double m_maxNorthing = -1e308;
  double m_maxEasting = -1e308;
  double m_maxElevation = 0.0;
  double m_minNorthing = 1e308;
  double m_minEasting = 1e308;
  double m_minElevation = 0.0;
};

class CGeoRoadSectionsCache {
public:
  CGeoRoadSectionsCache() = default;
  // Copies keep their own edge index; the station index is shared with the copy.
  CGeoRoadSectionsCache(const CGeoRoadSectionsCache& other);
  CGeoRoadSectionsCache& operator=(const CGeoRoadSectionsCache& other);
  ~CGeoRoadSectionsCache();

  void Reset();
  // Station points every `interval` from the first multiple of it at or after the road's start,
  // with a section line per side where the 3D centre line exists. A road whose stations are not
  // finite, or that would need more than kMaxStations stations at the interval (a damaged design
  // file can hold an element billions of metres long), leaves the cache empty.
  void Set(CGeoRoad* road, double interval);
  static constexpr double kMaxStations = 2e6;
  bool UpdateSectionSelection(CGeoRoadEdgeSelection& sel, const yaqt::CRect& window, double resolution, bool force);
  bool UpdateStationSelection(CGeoQuadTreeSelection* sel, const yaqt::CRect& window, bool force);
  virtual bool OnCacheLoadingProgress(double progress);

  const std::vector<CGeoRoad2DLine>& SectionLines() const { return m_sectionLines; }
  const std::vector<RoadKeyPoint>& StationPoints() const { return m_stationPoints; }
  CRoadQTree& EdgeIndex() { return m_edgeIndex; }
  // The point index over the station points; null before Set and after Reset.
  CGeoQuadTree* StationIndex() const;

private:
  // The point index and the station points it reads, shared by the copies of a cache.
  struct StationIndexData;

  void IndexLines();

  std::vector<CGeoRoad2DLine> m_sectionLines;
  std::vector<RoadKeyPoint> m_stationPoints;
  CRoadQTree m_edgeIndex;
  std::shared_ptr<StationIndexData> m_stationIndex;
};

// Spatial index over large point sets. The tree stores point indices with the plan position each
// had when filed; the caller owns the coordinates and hands the tree a callback that returns the
// grid position of an index, asked only for points whose filed position passes a search's test. It answers
// the closest stored point within a tolerance and all stored points in a rectangle. A selection
// keeps the result of a rectangle query and learns when later insertions make it stale.
//
// No locking: one query at a time per tree (queries use the tree's scratch list).
#pragma once

#include "zentha/GeoTypes.h"
#include "zentha/tlVector.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <vector>

class CGeoQuadTree;

class CGeoQuadTreeNode {
public:
  CGeoQuadTreeNode(double cornerEasting, double cornerNorthing, double size, std::uint32_t capacity);
  virtual ~CGeoQuadTreeNode() = default;

  void MoveCorner(double cornerEasting, double cornerNorthing);
  void Resize(double size);
  int Quadrant(double east, double north) const
  {
    return (centreEasting <= east ? 1 : 0) + (centreNorthing <= north ? 2 : 0);
  }
  bool Split();

  int hasChildren = 0;
  double size;
  double halfSize;
  double cornerEasting, cornerNorthing;
  double centreEasting, centreNorthing;
  std::vector<std::uint32_t> indices;
  // Each index's plan position when it was filed: a search tests it before it asks the caller
  // for the point (the caller's position decides; a point is re-filed when it moves).
  struct Place {
    double east, north;
  };
  std::vector<Place> places;
  std::uint32_t capacity;
  std::unique_ptr<CGeoQuadTreeNode> children[4]; // south-west, south-east, north-west, north-east
  // The positions the quadrant choices from the root lead to this node: the centres passed on the
  // way down, lower bounds inclusive (the root takes every position).
  double reachEastFrom = -kUnbounded, reachEastTo = kUnbounded;
  double reachNorthFrom = -kUnbounded, reachNorthTo = kUnbounded;
  bool Reaches(double east, double north) const
  {
    return reachEastFrom <= east && east < reachEastTo && reachNorthFrom <= north && north < reachNorthTo;
  }

private:
  static constexpr double kUnbounded = std::numeric_limits<double>::infinity();
};

class CGeoQuadTreeSelection {
public:
  CGeoQuadTreeSelection() = default;
  CGeoQuadTreeSelection(const CGeoQuadTreeSelection& other);
  CGeoQuadTreeSelection& operator=(const CGeoQuadTreeSelection& other);
  virtual ~CGeoQuadTreeSelection();

  bool IsValid() const { return valid && tree != nullptr; }
  bool IsAttached() const { return tree != nullptr; }
  qelv_lib::tlVector<std::uint32_t>& Indices() { return indices; }
  int GetSize() const { return static_cast<int>(indices.size()); }
  std::uint32_t operator[](int i) const { return indices[static_cast<std::size_t>(i)]; }
  void Reset();

private:
  friend class CGeoQuadTree;
  void Attach(CGeoQuadTree* newTree);
  void Detach();

  bool valid = false;
  qelv_lib::tlVector<std::uint32_t> indices;
  CGeoQuadTree* tree = nullptr;
};

class CGeoQuadTree {
public:
  using PointCallback = int (*)(std::uint32_t index, geo_nee& out, void* data);
  using FilterCallback = int (*)(std::uint32_t index, void* data);
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  // Points are held in the leaves only; a full leaf splits into four. Coincident positions always
  // fall into one quadrant; below this depth a full leaf keeps growing instead of splitting again,
  // so duplicates cannot deepen the tree without bound.
  static constexpr int kMaxLevels = 48;

  struct geoquad_ClosePt {
    std::uint32_t index;
    double distance;
  };

  CGeoQuadTree(std::uint32_t capacity, PointCallback getPoint, void* callerData, FilterCallback spareFilter);
  CGeoQuadTree(const CGeoQuadTree&) = delete;
  CGeoQuadTree& operator=(const CGeoQuadTree& other);
  virtual ~CGeoQuadTree();

  int AddPoints(std::uint32_t first, std::uint32_t count);
  // For a tree about to be filled one point at a time: places the root square over the expected
  // extent (twice its size) so that the first insertion does not fix it on one point. Only while
  // the tree is empty.
  void PrepareExtent(double minEasting, double minNorthing, double maxEasting, double maxNorthing);
  std::uint32_t FindClosest(const geo_nee& centre, double tolerance, FilterCallback filter, void* filterData,
                            int use3D);
  void FindAll(const geo_nee& p, const geo_nee& q, FilterCallback filter, void* filterData,
               qelv_lib::tlVector<std::uint32_t>& out);
  void FindAll(const geo_nee& p, const geo_nee& q, FilterCallback filter, void* filterData,
               CGeoQuadTreeSelection* selection);
  void GetNEZ(std::uint32_t index, geo_nee& out);
  void Reset();

  void* GetCallerData() const { return m_callerData; }
  void UpdateCallerData(void* data) { m_callerData = data; }
  std::uint32_t NumberOfPoints() const { return m_numberOfPoints; }
  double MinEasting() const { return m_minEasting; }
  double MinNorthing() const { return m_minNorthing; }
  double MinElevation() const { return m_minElevation; }
  double MaxEasting() const { return m_maxEasting; }
  double MaxNorthing() const { return m_maxNorthing; }
  double MaxElevation() const { return m_maxElevation; }
  int GetDepth() const { return m_depth; }

protected:
  void InvalidateSelection();

private:
  friend class CGeoQuadTreeSelection;
  struct Query {
    geo_nee centre;
    double a, b, z;
    bool use3D;
    FilterCallback filter;
    void* filterData;
  };
  int Insert(std::uint32_t index, const geo_nee& p);
  // Splits a full leaf and moves its points into the new leaves; false, the leaf as it was, when
  // the memory cannot be had.
  bool SplitLeaf(CGeoQuadTreeNode& leaf);
  // Places the root square over the extent of the points of a first batch (twice its size).
  void FitRootTo(std::uint32_t first, std::uint32_t count, const geo_nee& firstPoint);
  void Collect(const CGeoQuadTreeNode& node, const Query& q);
  void Widen(const geo_nee& p)
  {
    m_minEasting = std::min(m_minEasting, p.east);
    m_maxEasting = std::max(m_maxEasting, p.east);
    m_minNorthing = std::min(m_minNorthing, p.north);
    m_maxNorthing = std::max(m_maxNorthing, p.north);
    m_minElevation = std::min(m_minElevation, p.elev);
    m_maxElevation = std::max(m_maxElevation, p.elev);
  }
  void ResetExtents();
  static std::unique_ptr<CGeoQuadTreeNode> CloneNode(const CGeoQuadTreeNode& node);

  std::unique_ptr<CGeoQuadTreeNode> m_root;
  // Where the last point was filed, and the node's depth.
  CGeoQuadTreeNode* m_lastNode = nullptr;
  int m_lastLevel = 0;
  PointCallback m_getPoint;
  FilterCallback m_spareFilter;
  std::uint32_t m_numberOfPoints = 0;
  int m_depth = 0;
  bool m_prepared = false;
  std::vector<geoquad_ClosePt> m_closePoints;
  std::list<CGeoQuadTreeSelection*> m_selections;
  void* m_callerData;
  double m_minEasting, m_minNorthing, m_maxEasting, m_maxNorthing, m_maxElevation, m_minElevation;
};

// Spatial index of a TIN: a region quadtree over the TIN's plan extent whose leaves hold the
// indices of triangles, edges and contour segments. Leaves split on triangles only, once a leaf
// holds `capacity` of them; edges and contour segments are filed into the leaves the triangles
// made. Every node keeps the bounds of what was filed through it (its content bounds), which can
// reach beyond its quadrant, so a selection skips whole subtrees whose content misses the query.
//
// A selection hands out the leaf lists themselves (no copying of indices); testing each
// candidate against the query is the caller's work. Selections carry the generation of the tree
// they were made on: any change of the tree (Reset, Clone, an addition, Compact, removal of the
// contour segments, InvalidateSelections) starts a new generation, and a selection of an older
// generation is invalid (its lists may point at storage the change released) until its next
// Select.
//
// Rebuild() only marks the tree to be filed from its TIN: the triangles and edges are filed on the
// first use of the tree after it (any query, addition or inspection below), under the TIN's lock,
// so a TIN that is read or rebuilt and never searched does not pay for its index. The tree made
// then is the one filing at Rebuild() would have made, as long as the TIN's triangles, edges and
// extents do not change in between: CGeoTIN files the tree before any such change
// (CGeoTIN::EnsureTinQuadTree).
#pragma once

#include "zentha/tlVector.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CGeoTIN;
class TinWalkIndex;
struct geo_nee;
namespace qelv_lib {
class tlVmBuffer;
}

class TinQuadTree {
public:
  // A plan rectangle: left = smallest east, top = largest north, right = largest east,
  // bottom = smallest north.
  struct Rect {
    double left = 0, top = 0, right = 0, bottom = 0;
    Rect() = default;
    Rect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}
    // The rectangle spanned by two corner points (north, east).
    Rect(const geo_nee& a, const geo_nee& b);
    void Clear() { left = top = right = bottom = 0; }
    double Width() const { return right - left; }
    double Height() const { return top - bottom; }
    bool Contains(double east, double north) const
    {
      return left <= east && east <= right && bottom <= north && north <= top;
    }
    bool Contains(const Rect& r) const
    {
      return left <= r.left && r.right <= right && bottom <= r.bottom && r.top <= top;
    }
    // Touching counts as intersecting.
    bool Intersects(const Rect& r) const
    {
      return !(r.bottom > top || r.top < bottom || r.right < left || r.left > right);
    }
  };

  // The item indices of one leaf, of one kind.
  using IndexList = qelv_lib::tlVector<std::uint32_t>;
  // What a selection returns per kind: the leaf lists whose nodes meet the query.
  using ListOfLists = std::vector<const IndexList*>;

  // A leaf never splits below this depth: past it, triangles whose reference points cannot be
  // told apart in double precision would split without end.
  static constexpr int kMaxDepth = 40;

  class Selection {
  public:
    explicit Selection(TinQuadTree& tree);
    virtual ~Selection();
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

    // True while the tree is unchanged since this selection was made.
    bool IsValid() const;
    // Collects the leaf lists of every leaf whose content bounds meet rect.
    void Select(const Rect& rect);
    // The same with the rectangle's west, north, east and south bounds.
    void Select(double west, double north, double east, double south) { Select(Rect(west, north, east, south)); }
    const Rect& GetRect() const { return m_rect; }
    // Null when no leaf list of that kind was ever found by this selection.
    const ListOfLists* GetSelectedTriangles() const { return m_lists[0].get(); }
    const ListOfLists* GetSelectedEdges() const { return m_lists[1].get(); }
    const ListOfLists* GetSelectedContourSegments() const { return m_lists[2].get(); }

    // Calls fn(index) for every selected item of one kind (0 triangles, 1 edges, 2 contour
    // segments), in selection order.
    template <class Fn> void ForEach(int kind, Fn&& fn) const
    {
      if (const ListOfLists* lists = m_lists[kind].get())
        for (const IndexList* list : *lists)
          for (std::uint32_t i : *list)
            fn(i);
    }

  private:
    friend class TinQuadTree;
    TinQuadTree& m_tree;
    Rect m_rect;
    std::unique_ptr<ListOfLists> m_lists[3];
    std::uint32_t m_generation;
  };

  explicit TinQuadTree(int capacity);
  virtual ~TinQuadTree();
  TinQuadTree(const TinQuadTree&) = delete;
  TinQuadTree& operator=(const TinQuadTree&) = delete;

  // Deletes every node and the triangle records and binds the tree to tin (or to none).
  void Reset(CGeoTIN* tin);
  // Reset(tin), then the tin's triangles and edges (in index order) are filed on the tree's first
  // use. The tin must be locked by the caller.
  void Rebuild(CGeoTIN* tin);
  // Files what Rebuild() left to be filed, now (nothing when nothing is pending).
  void EnsureFilled() const
  {
    if (m_fillPending.load(std::memory_order_acquire))
      const_cast<TinQuadTree*>(this)->FillPending();
  }
  bool IsFillPending() const { return m_fillPending.load(std::memory_order_acquire); }
  // The first triangle makes the root over the TIN's plan extent. A deleted or unusable
  // triangle is never filed.
  void AddTriangle(std::uint32_t index);
  void AddEdge(std::uint32_t index);
  void AddContourSegment(std::uint32_t handle);
  // Ends a building phase: frees the triangle records and shrinks every leaf list to its size.
  void Compact();
  void RemoveContourSegments();
  void InvalidateSelections() { ++m_generation; }
  // Makes this tree a deep copy of source, bound to target.
  void Clone(CGeoTIN* target, const TinQuadTree& source);

  int Capacity() const { return m_capacity; }
  std::uint32_t Generation() const
  {
    EnsureFilled();
    return m_generation;
  }
  bool HasRoot() const
  {
    EnsureFilled();
    return m_root != nullptr;
  }
  // The root's quadrant and content bounds (zeros without a root).
  Rect RootRect() const;
  Rect RootContentBounds() const;
  // Number of leaves and the deepest leaf's depth (the root is depth 0).
  int LeafCount() const;
  int Depth() const;
  bool HasTriangleRecords() const
  {
    EnsureFilled();
    return m_records != nullptr;
  }
  // The index for walking to the triangle under a point (starts near each point and whether the
  // triangles never overlap) over the root's quadrant, made on the first call after the triangles
  // changed (Reset, Clone, a triangle added). Null without a root.
  const TinWalkIndex* WalkIndex();
  // The same for one point query: the index is made only once the queries since the triangles
  // changed reach an eighth of the triangles, so that its making (in proportion to the triangles)
  // is paid where the queries it speeds up will repay it. Null before then.
  const TinWalkIndex* WalkIndexForQuery();

private:
  struct Node;
  struct TriangleRecord {
    double east, north; // centroid
    Rect bounds;
    int computed;
  };
  enum Kind { kTriangles = 0, kEdges = 1, kContours = 2 };

  TriangleRecord* Record(std::uint32_t index);
  void FillPending();
  void FileTriangle(std::uint32_t index);
  void FileEdge(std::uint32_t index);
  void CompactLists();
  bool MakeRecords();
  void File(Node& node, Kind kind, std::uint32_t index, double east, double north, const Rect& bounds);
  void Split(Node& node);
  void FileItem(Kind kind, std::uint32_t index, double east, double north, const Rect& bounds);

  std::unique_ptr<Node> m_root;
  int m_capacity;
  CGeoTIN* m_tin = nullptr;
  std::unique_ptr<qelv_lib::tlVmBuffer> m_recordBuffer;
  TriangleRecord* m_records = nullptr;
  std::uint32_t m_recordCount = 0;
  std::uint32_t m_generation = 0;
  std::unique_ptr<TinWalkIndex> m_walkIndex;
  std::uint32_t m_triangleGeneration = 0;
  std::uint32_t m_walkIndexGeneration = 0xFFFFFFFF;
  std::uint32_t m_queryGeneration = 0xFFFFFFFF, m_queries = 0;
  // Set by Rebuild() until the filing it leaves is done; m_filling while it runs (under the TIN's
  // lock), so that the filing's own calls do not start it again.
  std::atomic<bool> m_fillPending{false};
  bool m_filling = false;
};

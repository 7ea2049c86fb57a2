// Spatial index over a TIN's triangles, edges and contour segments. Items are added by index (or
// contour-segment handle); the index is laid out as a regular grid of buckets over the items'
// extents, built on first use after a batch of additions. Deleted or unusable triangles are never
// entered, so they are never found through the index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CGeoTIN;

class TinQuadTree {
public:
  // A run of indices stored in one bucket.
  struct IndexList {
    const std::uint32_t* data;
    std::size_t count;
    const std::uint32_t* begin() const { return data; }
    const std::uint32_t* end() const { return data + count; }
  };

  class Selection {
  public:
    explicit Selection(TinQuadTree& tree) : m_tree(tree) {}
    virtual ~Selection() = default;
    // Fills the lists of the buckets that meet the rectangle.
    void Select(double west, double north, double east, double south);
    const std::vector<IndexList>& GetSelectedTriangles() const { return m_lists[0]; }
    const std::vector<IndexList>& GetSelectedEdges() const { return m_lists[1]; }
    const std::vector<IndexList>& GetSelectedContourSegments() const { return m_lists[2]; }
    bool IsValid() const { return m_made && m_stamp == m_tree.m_changeCounter; }

  private:
    TinQuadTree& m_tree;
    std::vector<IndexList> m_lists[3];
    std::uint64_t m_stamp = 0;
    bool m_made = false;
  };

  explicit TinQuadTree(int bucketTarget);
  virtual ~TinQuadTree() = default;
  TinQuadTree(const TinQuadTree&) = delete;
  TinQuadTree& operator=(const TinQuadTree&) = delete;

  void Reset(CGeoTIN* tin);
  void AddTriangle(std::uint32_t index);
  void AddEdge(std::uint32_t index);
  void AddContourSegment(std::uint32_t handle);
  void RemoveContourSegments();
  void Compact();
  void Clone(CGeoTIN* target, const TinQuadTree& source);
  void InvalidateSelections() { ++m_changeCounter; }

private:
  struct Box {
    double west, south, east, north;
  };
  struct Layer {
    std::vector<std::uint32_t> items;
    // Bucket grid, rebuilt when dirty.
    bool dirty = true;
    double west = 0, south = 0, cell = 1;
    std::uint32_t nx = 0, ny = 0;
    std::vector<std::uint32_t> start; // nx * ny + 1 offsets into cellItems
    std::vector<std::uint32_t> cellItems;
  };
  bool ItemBox(int kind, std::uint32_t item, Box& box) const;
  void Build(int kind);
  void Collect(int kind, double west, double south, double east, double north, std::vector<IndexList>& out);

  CGeoTIN* m_tin = nullptr;
  int m_bucketTarget;
  Layer m_layers[3];
  std::uint64_t m_changeCounter = 1;
};

// The spatial index of a project's polyline segments: a region quadtree (yaqt::CQuadTree) of
// CEdge items, each naming one segment by (layer, polyline, start vertex, end vertex). Edges
// carry no coordinates: an edge's rectangle is read from the project's vertices once, when it is
// inserted (the tree keeps it with the edge), so the index must be kept in step with every
// geometric edit (the project removes the touched segments and inserts them again).
//
// Every edge knows the project it indexes through its tree: CPolyLineQTree binds its edges to
// one project, and a copied index is bound again to the project that owns the copy, so two
// projects never read each other's vertices.
//
// A read project's index is filed on its first use: Defer() marks the filing of every live
// polyline pending, and every operation of the index (a search, an edit, a look at the tree) files
// it first, under the project's lock, once for all threads. The filing inserts the edges in the
// order an immediate filing does, so the tree is the same; the project files a pending index
// before it changes any polyline, so the filing sees the polylines as they were read.
#pragma once

#include "tessam/YaqtQuadTree.h"

#include <atomic>
#include <cstdint>

class CQJ3File;

class CEdge {
public:
  CEdge() = default;
  CEdge(const CQJ3File* project, int layer, int polyline, int start, int end)
      : m_qj3(project), m_layer(static_cast<std::uint16_t>(layer)), m_polyline(static_cast<std::uint16_t>(polyline)),
        m_start(static_cast<std::uint16_t>(start)), m_end(static_cast<std::uint16_t>(end))
  {
  }
  CEdge(const CEdge& other) = default;
  CEdge& operator=(const CEdge& other) = default;

  int Layer() const { return m_layer; }
  void SetLayer(int layer) { m_layer = static_cast<std::uint16_t>(layer); }
  int Polyline() const { return m_polyline; }
  int StartVertex() const { return m_start; }
  int EndVertex() const { return m_end; }
  const CQJ3File* Project() const { return m_qj3; }
  void SetProject(const CQJ3File* project) { m_qj3 = project; }

  // The segment's bounding rectangle, widened where an arc passes an axis of its circle. `out`
  // is left as passed when a vertex cannot be read.
  void MBR(yaqt::CRect& out) const;

private:
  const CQJ3File* m_qj3 = nullptr;
  std::uint16_t m_layer = 0;
  std::uint16_t m_polyline = 0;
  std::uint16_t m_start = 0;
  std::uint16_t m_end = 0;
};

using qjfile_EdgeTree = yaqt::CQuadTree<CEdge, 256>;
using qjfile_EdgeSelection = yaqt::CSelection<CEdge, 256>;

class CPolyLineQTree {
public:
  explicit CPolyLineQTree(const CQJ3File* project = nullptr) : m_project(project) {}
  CPolyLineQTree(const CPolyLineQTree& other);
  // Copies the other index's tree, and its pending filing (this index then files its own
  // project's polylines, which are copies of the other's); the edges stay bound to this index's
  // project.
  CPolyLineQTree& operator=(const CPolyLineQTree& other);
  ~CPolyLineQTree() { m_tree.Reset(); }

  // Marks the filing of the project's live polylines pending, to be done on first use.
  void Defer() { m_pending.store(m_project != nullptr, std::memory_order_release); }
  bool IsPending() const { return m_pending.load(std::memory_order_acquire); }
  // Files the project's live polylines now if that is pending.
  void EnsureFilled() const
  {
    if (IsPending())
      FillPending();
  }

  // Binds this index and every edge it holds to `project`.
  void SetProject(const CQJ3File* project);
  const CQJ3File* Project() const { return m_project; }

  void InsertEdge(const CQJ3File* project, int layer, int polyline, int start, int end);
  void InsertPolyline(const CQJ3File* project, int layer, int polyline);
  void DeleteEdge(int layer, int polyline, int start);
  // The same for the segment from `start` to `end` while both its vertices are as they were when
  // it was filed: it is looked for along its rectangle's way down the index only.
  void DeleteFiledEdge(int layer, int polyline, int start, int end);
  void DeletePolyline(int layer, int polyline);
  void DeleteLayer(int layer);
  // Lowers by one the layer of every edge above `layer` (after that layer was removed).
  void UpdateLayerIndex(int layer);

  void Search(const yaqt::CRect& window, double resolution, qjfile_EdgeSelection* result)
  {
    EnsureFilled();
    m_tree.Search(window, resolution, result);
  }
  void Reset()
  {
    EnsureFilled(); // the tree keeps its growth from one filing to the next
    m_tree.Reset();
  }
  qjfile_EdgeTree& Tree()
  {
    EnsureFilled();
    return m_tree;
  }
  const qjfile_EdgeTree& Tree() const
  {
    EnsureFilled();
    return m_tree;
  }

private:
  void FillPending() const;
  void FileEdge(const CQJ3File* project, int layer, int polyline, int start, int end) const;
  void FilePolyline(const CQJ3File* project, int layer, int polyline) const;

  const CQJ3File* m_project;
  // The filing of a pending index changes the tree behind a const look at it.
  mutable qjfile_EdgeTree m_tree;
  mutable std::atomic<bool> m_pending{false};
  mutable bool m_filling = false;
};

/*
 * Sorts a surface's triangles into a binary tree over the ground, turns the leaves into small
 * meshes and gathers those that meet a rectangle. Triangles gather in the root, where running sums
 * of their centres supply the first split value; splitting hands them down with fresh sums for the
 * children. Contour lines then follow the same split test to a leaf, so they have to come after
 * the split. Mesh building copies positions out of the build lists, which can then be freed, while
 * the visible lists merely point at meshes the leaves own.
 */
#include "velmora/render3d/TerrainTree.h"

#include "velmora/render3d/TerrainMeshBuffer.h"

#include <irrlicht/SMesh.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qelv_3d_render {

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();

// The texture coordinates come from the scene position, so a vertex duplicated in two leaves gets
// the same ones and the texture runs on across the seam. They advance by 1 per 2 units: X = 6
// gives 3.
irr::video::S3DVertex SurfaceVertex(const irr::core::vector3df& p)
{
  return irr::video::S3DVertex(p, irr::core::vector3df(0, 0, 0), irr::video::SColor(0xFFFFFFFFu),
                               irr::core::vector2df(p.X * 0.5f, p.Z * 0.5f));
}

} // namespace

TerrainTree::Rect TerrainTree::Rect::Empty()
{
  // The limits are inverted so that the first Include replaces all four of them.
  return Rect{-kLargest, kLargest, kLargest, -kLargest};
}

void TerrainTree::Rect::Include(float x, float z, float hw, float hd)
{
  MaxZ = std::max(MaxZ, z + hd);
  MinZ = std::min(MinZ, z - hd);
  MinX = std::min(MinX, x - hw);
  MaxX = std::max(MaxX, x + hw);
}

bool TerrainTree::Rect::Meets(const Rect& other) const
{
  // The strict comparisons let edges touch: X ranges 0 to 10 and 10 to 20 meet, because 10 > 10 is
  // false.
  return !(other.MinZ > MaxZ) && !(other.MaxZ < MinZ) && !(other.MaxX < MinX) && !(other.MinX > MaxX);
}

// A centre on the split value goes first in an X split but second in a Z split. Counting, handing
// down and filing lines all use this one test; the exact reserves in SplitNode depend on that.
bool TerrainTree::Node::GoesFirst(float centreX, float centreZ) const
{
  if (SplitX == 0.0f)
    return centreZ > SplitZ;
  return !(centreX > SplitX);
}

TerrainTree::TerrainTree() : m_root(std::make_unique<Node>()) {}

TerrainTree::~TerrainTree() = default;

// Replaces the lists, so it belongs before the first AddVertex.
void TerrainTree::Reserve(std::uint32_t triangles, std::uint32_t points)
{
  m_vertices = std::make_unique<std::vector<irr::core::vector3df>>();
  m_vertices->reserve(points);
  m_indices = std::make_unique<std::vector<std::uint32_t>>();
  m_indices->reserve(std::size_t{3} * triangles);
  m_attributes = std::make_unique<std::vector<Attributes>>();
  m_attributes->reserve(triangles);
  m_root->Triangles = std::make_unique<std::vector<std::uint32_t>>();
  if (triangles > 0)
    m_root->Triangles->reserve(triangles);
}

void TerrainTree::AddVertex(const irr::core::vector3df& position)
{
  if (!m_vertices)
    m_vertices = std::make_unique<std::vector<irr::core::vector3df>>();
  m_vertices->push_back(position);
}

void TerrainTree::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
  if (!m_indices)
    Reserve(0, 0);
  m_indices->insert(m_indices->end(), {a, b, c});
  const auto& v = *m_vertices;
  // The corners are read at once, so all three vertices must have been added by now.
  const irr::core::vector3df& pa = v[a];
  const irr::core::vector3df& pb = v[b];
  const irr::core::vector3df& pc = v[c];
  Attributes at;
  at.CentreX = (pa.X + pb.X + pc.X) / 3.0f;
  at.CentreZ = (pa.Z + pb.Z + pc.Z) / 3.0f;
  at.HalfWidth = (std::max({pa.X, pb.X, pc.X}) - std::min({pa.X, pb.X, pc.X})) * 0.5f;
  at.HalfDepth = (std::max({pa.Z, pb.Z, pc.Z}) - std::min({pa.Z, pb.Z, pc.Z})) * 0.5f;
  m_attributes->push_back(at);
  AddToNode(*m_root, static_cast<std::uint32_t>(m_attributes->size() - 1));
}

void TerrainTree::AddToNode(Node& node, std::uint32_t triangle) const
{
  const Attributes& at = (*m_attributes)[triangle];
  // These are sums until SplitNode divides them by the triangle count; a child starts from 0 and
  // gathers its own.
  node.SplitX += at.CentreX;
  node.SplitZ += at.CentreZ;
  node.Bounds.Include(at.CentreX, at.CentreZ, at.HalfWidth, at.HalfDepth);
  if (!node.Triangles)
    node.Triangles = std::make_unique<std::vector<std::uint32_t>>();
  node.Triangles->push_back(triangle);
}

void TerrainTree::Split()
{
  SplitNode(*m_root);
}

void TerrainTree::SplitNode(Node& start)
{
  // The first child is split by recursion, the second by continuing the loop, so the depth of
  // the recursion is that of first children only.
  Node* node = &start;
  while (node) {
    const std::size_t count = node->Triangles ? node->Triangles->size() : 0;
    // A node of 1024 triangles stays whole and one of 1025 is split. An empty node also returns
    // here, before the division by its count.
    if (count <= node->LeafLimit)
      return;
    // Both means are taken before the split fields, which still hold the sums, are overwritten. A
    // sum of 3000 over 1500 triangles gives 2.
    const float meanX = node->SplitX / static_cast<float>(count);
    const float meanZ = node->SplitZ / static_cast<float>(count);
    const Rect& b = node->Bounds;
    // A square box falls to the Z split.
    if (b.MaxZ - b.MinZ < b.MaxX - b.MinX) {
      // A split X of exactly 0 would read as a Z split at 0 (the tree's mark of a Z split), which
      // parts nothing in a node lying wholly on one side of Z = 0: a surface symmetric about its
      // centroid would stop splitting at the second level. The least float above 0 splits the
      // same way as 0 does.
      node->SplitX = meanX == 0.0f ? std::numeric_limits<float>::denorm_min() : meanX;
      node->SplitZ = 0;
    } else {
      node->SplitX = 0;
      node->SplitZ = meanZ;
    }
    // A counting pass comes first: it shows whether the split parts anything and gives the exact
    // sizes to reserve for the children.
    std::size_t toFirst = 0;
    for (std::uint32_t t : *node->Triangles) {
      const Attributes& at = (*m_attributes)[t];
      toFirst += node->GoesFirst(at.CentreX, at.CentreZ) ? 1 : 0;
    }
    if (toFirst == 0 || toFirst == count) {
      // Every triangle would fall to one child and that child would be split the same way for
      // ever: the node stays a leaf over its limit.
      node->SplitX = meanX;
      node->SplitZ = meanZ;
      return;
    }
    node->First = std::make_unique<Node>();
    node->Second = std::make_unique<Node>();
    node->First->LeafLimit = node->Second->LeafLimit = node->LeafLimit;
    node->First->Triangles = std::make_unique<std::vector<std::uint32_t>>();
    node->First->Triangles->reserve(toFirst);
    node->Second->Triangles = std::make_unique<std::vector<std::uint32_t>>();
    node->Second->Triangles->reserve(count - toFirst);
    for (std::uint32_t t : *node->Triangles) {
      const Attributes& at = (*m_attributes)[t];
      AddToNode(node->GoesFirst(at.CentreX, at.CentreZ) ? *node->First : *node->Second, t);
    }
    // The parent's list is freed before going deeper, so ancestors hold no triangle numbers during
    // the recursion.
    node->Triangles.reset();
    SplitNode(*node->First);
    node = node->Second.get();
  }
}

// Needs the finished split: a line filed earlier would stay in the root, where the leaf walks miss
// it once the root has children.
void TerrainTree::AddLine(const irr::core::vector3df& start, const irr::core::vector3df& end)
{
  const float cx = (start.X + end.X) * 0.5f;
  const float cz = (start.Z + end.Z) * 0.5f;
  const float hw = std::abs(start.X - end.X) * 0.5f;
  const float hd = std::abs(start.Z - end.Z) * 0.5f;
  Node* node = m_root.get();
  for (;;) {
    // Widened at every level, the leaf included, because a line can reach past the triangles of
    // its leaf and CollectVisible tests the bounds from the root down.
    node->Bounds.Include(cx, cz, hw, hd);
    if (node->IsLeaf())
      break;
    node = node->GoesFirst(cx, cz) ? node->First.get() : node->Second.get();
  }
  const irr::video::SColor colour(LineColor);
  const irr::core::vector3df normal(0, 0, 0);
  const irr::core::vector2df tc(0, 0);
  AppendLine(node->LineMeshes, irr::video::S3DVertex(start, normal, colour, tc),
             irr::video::S3DVertex(end, normal, colour, tc));
}

void TerrainTree::AppendLine(MeshList& list, const irr::video::S3DVertex& start,
                             const irr::video::S3DVertex& end)
{
  // With 65,534 vertices a line still fits and takes indices 65,534 and 65,535; the next one opens
  // a new mesh and starts again at 0.
  if (list.empty() || list.back()->Vertices.size() + 2 > kMaxMeshVertices)
    list.push_back(std::make_unique<Mesh>());
  Mesh& mesh = *list.back();
  const auto n = static_cast<irr::u16>(mesh.Vertices.size());
  mesh.Indices.push_back(n);
  mesh.Indices.push_back(static_cast<irr::u16>(n + 1));
  mesh.Vertices.push_back(start);
  mesh.Vertices.push_back(end);
}

// Meant to run once: it uses up the leaves' triangle lists, and a second run would replace the
// meshes with empty ones.
void TerrainTree::BuildMeshes()
{
  m_localNumber.assign(m_vertices ? m_vertices->size() : 0, -1);
  m_numbered.clear();
  // Leaves in tree order; the walk is by hand because it changes them.
  std::vector<Node*> pending{m_root.get()};
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    if (node->IsLeaf()) {
      BuildLeafMeshes(*node);
    } else {
      // The second child is pushed before the first, so the first is popped next and its whole
      // subtree is done before the second.
      pending.push_back(node->Second.get());
      pending.push_back(node->First.get());
    }
  }
  m_localNumber.clear();
  m_localNumber.shrink_to_fit();
  m_numbered.clear();
  m_numbered.shrink_to_fit();
}

void TerrainTree::BuildLeafMeshes(Node& node)
{
  const std::size_t count = node.Triangles ? node.Triangles->size() : 0;
  node.TriangleMeshes.clear();
  node.TriangleMeshes.push_back(std::make_unique<Mesh>());
  Mesh* mesh = node.TriangleMeshes.back().get();
  mesh->Indices.reserve(3 * count);
  auto restart = [&] {
    for (std::uint32_t v : m_numbered)
      m_localNumber[v] = -1;
    m_numbered.clear();
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t t = (*node.Triangles)[i];
    const std::uint32_t* corners = m_indices->data() + std::size_t{3} * t;
    // Counts the corners this triangle would add, so that it goes whole into one mesh. With 65,533
    // vertices numbered, three new ones just fit; with 65,534 a further mesh is begun.
    std::size_t fresh = 0;
    for (int k = 0; k < 3; ++k)
      fresh += m_localNumber[corners[k]] < 0 ? 1 : 0;
    if (m_numbered.size() + fresh > kMaxMeshVertices) {
      restart();
      node.TriangleMeshes.push_back(std::make_unique<Mesh>());
      mesh = node.TriangleMeshes.back().get();
    }
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t v = corners[k];
      // After a restart even corners used in the previous mesh count as new, so they are copied
      // again and numbered from 0.
      if (m_localNumber[v] < 0) {
        m_localNumber[v] = static_cast<std::int32_t>(m_numbered.size());
        m_numbered.push_back(v);
        mesh->Vertices.push_back(SurfaceVertex((*m_vertices)[v]));
      }
      mesh->Indices.push_back(static_cast<irr::u16>(m_localNumber[v]));
    }
  }
  // Clears the numbers for the next leaf, which would otherwise take this leaf's indices for its
  // own.
  restart();
  node.Triangles.reset();
}

void TerrainTree::FreeBuildLists()
{
  m_vertices.reset();
  m_indices.reset();
  m_attributes.reset();
}

void TerrainTree::CollectVisible(const Rect& rect)
{
  std::vector<const Node*> pending{m_root.get()};
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    // A node's bounds take in every triangle and line box filed beneath it, so one miss rules out
    // the whole subtree.
    if (!node->Bounds.Meets(rect))
      continue;
    if (node->IsLeaf()) {
      // Appended to what the lists already hold: without ClearVisible in between, a leaf met by
      // two queries is listed twice.
      for (const auto& m : node->TriangleMeshes)
        VisibleTriangleMeshes.push_back(m.get());
      for (const auto& m : node->LineMeshes)
        VisibleLineMeshes.push_back(m.get());
      continue;
    }
    pending.push_back(node->Second.get());
    pending.push_back(node->First.get());
  }
}

void TerrainTree::ClearVisible()
{
  VisibleTriangleMeshes.clear();
  VisibleLineMeshes.clear();
}

// LineColor has to be set beforehand. The vertices change in place, so the visible lists stay
// valid.
void TerrainTree::SetLineColor()
{
  ForEachLeaf([this](const Node& leaf) {
    for (const auto& m : leaf.LineMeshes)
      for (auto& v : m->Vertices)
        v.Color = irr::video::SColor(LineColor);
  });
}

void TerrainTree::AddMeshBuffers(irr::scene::SMesh& mesh) const
{
  ForEachLeaf([&mesh](const Node& leaf) {
    for (const auto& m : leaf.TriangleMeshes) {
      auto* buffer = new TerrainMeshBuffer(m.get());
      mesh.addMeshBuffer(buffer);
      // The buffer starts with one reference and addMeshBuffer takes another; dropping the first
      // leaves its lifetime to the mesh. The vertex data stays owned by the leaf.
      buffer->drop();
    }
  });
}

} // namespace qelv_3d_render

// The terrain's space partition: the triangles of one surface cut into leaves of at most 1024
// triangles, each leaf drawn as one small mesh with 16-bit indices, and the contour lines filed
// into the leaves beneath them. Each inner node splits its triangles at the mean of their centres
// along the longer ground side (X or Z; Y is up) of its box. Per frame the terrain node asks which
// leaves meet the ground rectangle under the camera.
//
// Build order, one pass: Reserve, AddVertex per surface point (in point order), AddTriangle per
// drawn triangle, Split, AddLine per contour segment, BuildMeshes, FreeBuildLists. Afterwards only
// the leaf meshes stay; the tree is read-only except for the visible lists and the line colour.
// Every walk visits a node's first child completely before its second ("tree order").
#pragma once

#include <irrlicht/S3DVertex.h>
#include <irrlicht/irrTypes.h>
#include <irrlicht/vector3d.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace irr::scene {
struct SMesh;
}

namespace qelv_3d_render {

class TerrainTree {
public:
  // One drawable list of standard vertices and 16-bit indices (a triangle or a line list).
  struct Mesh {
    std::vector<irr::video::S3DVertex> Vertices;
    std::vector<irr::u16> Indices;
  };
  // A line list that continues in a further mesh whenever one would pass 65,536 vertices, so
  // that its 16-bit indices never wrap. Empty when it holds no lines.
  using MeshList = std::vector<std::unique_ptr<Mesh>>;

  // The most vertices one mesh of 16-bit indices can address.
  static constexpr std::size_t kMaxMeshVertices = 65536;
  // The most triangles of a leaf.
  static constexpr unsigned kLeafLimit = 1024;

  // One record per triangle: its centre over the ground and half its extent on X and Z.
  struct Attributes {
    float CentreX, CentreZ, HalfWidth, HalfDepth;
  };

  // A ground rectangle or a node's bounds, in this order. An empty one (largest values at minus
  // the largest float, smallest at plus it) meets no rectangle.
  struct Rect {
    float MaxZ, MinZ, MinX, MaxX;
    static Rect Empty();
    // Widened to take the box of centre (x, z) with half sizes (hw, hd).
    void Include(float x, float z, float hw, float hd);
    // Whether the two share any point (touching edges count).
    bool Meets(const Rect& other) const;
    bool operator==(const Rect&) const = default;
  };

  struct Node {
    unsigned LeafLimit = kLeafLimit;
    // While filling: the sums of the triangles' centres. After splitting: the split value on the
    // chosen axis and 0 on the other (a split X of 0 marks a Z split; an X split at a mean of
    // exactly 0 is kept as the least float above 0, which parts the triangles as 0 would).
    float SplitX = 0, SplitZ = 0;
    Rect Bounds = Rect::Empty();
    std::unique_ptr<Node> First, Second;                   // both null in a leaf
    std::unique_ptr<std::vector<std::uint32_t>> Triangles; // only while building
    // Leaves only. One triangle mesh (empty for a leaf without triangles), continued in a further
    // one only if a leaf's distinct corners would pass 65,536 (a leaf of far more than its limit,
    // possible only when its triangles share one centre).
    MeshList TriangleMeshes;
    MeshList LineMeshes; // leaves only; empty when the leaf has no lines
    // Whether Split made this node a leaf.
    bool IsLeaf() const { return !First; }
    // During building only: whether a triangle or line centre goes to the first child.
    bool GoesFirst(float centreX, float centreZ) const;
  };

  TerrainTree();
  ~TerrainTree();
  TerrainTree(const TerrainTree&) = delete;
  TerrainTree& operator=(const TerrainTree&) = delete;

  // Creates the build lists with room for the given numbers, and the root's triangle list.
  void Reserve(std::uint32_t triangles, std::uint32_t points);
  // Appends a surface point's scene position; its number is its position in the list.
  void AddVertex(const irr::core::vector3df& position);
  // Adds the triangle of three vertex numbers (in this corner order) to the root.
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  // Splits every node over its leaf limit; a node whose triangles would all fall to one child
  // (all their centres on one side, e.g. equal) becomes a leaf instead, so splitting ends.
  void Split();
  // Files one line into the leaf under its centre, widening the bounds on the way; the line gets
  // two vertices of its own, coloured LineColor.
  void AddLine(const irr::core::vector3df& start, const irr::core::vector3df& end);
  // Builds every leaf's triangle mesh (vertices shared within the leaf, duplicated across
  // leaves) and drops the line lists of leaves without lines.
  void BuildMeshes();
  // Frees the vertex, index and attribute lists (build data only).
  void FreeBuildLists();

  // Appends the meshes of every leaf that meets the rectangle to the visible lists.
  void CollectVisible(const Rect& rect);
  void ClearVisible();
  // Writes LineColor into every vertex of every leaf line mesh.
  void SetLineColor();
  // Appends one adapter buffer per leaf triangle mesh, in tree order; the mesh holds the only
  // reference of each.
  void AddMeshBuffers(irr::scene::SMesh& mesh) const;

  // Appends one line of two vertices of its own to the list, opening a further mesh when the last
  // one has no room for two more vertices.
  static void AppendLine(MeshList& list, const irr::video::S3DVertex& start,
                         const irr::video::S3DVertex& end);

  const Node& Root() const { return *m_root; }
  // Calls f(node) for every leaf in tree order.
  template <class F> void ForEachLeaf(F&& f) const { ForEachLeaf(*m_root, f); }

  // The ARGB colour of line vertices; 0 until the owner sets one, so that the first colour set
  // recolours every line.
  irr::u32 LineColor = 0;
  // Filled by CollectVisible, emptied by the owner before each query; they point into leaves.
  std::vector<Mesh*> VisibleTriangleMeshes;
  std::vector<Mesh*> VisibleLineMeshes;

  // Build lists (null outside building).
  const std::vector<irr::core::vector3df>* BuildVertices() const { return m_vertices.get(); }
  const std::vector<std::uint32_t>* BuildIndices() const { return m_indices.get(); }
  const std::vector<Attributes>* BuildAttributes() const { return m_attributes.get(); }

private:
  template <class F> static void ForEachLeaf(const Node& node, F& f)
  {
    if (node.IsLeaf()) {
      f(node);
      return;
    }
    ForEachLeaf(*node.First, f);
    ForEachLeaf(*node.Second, f);
  }
  void AddToNode(Node& node, std::uint32_t triangle) const;
  void SplitNode(Node& node);
  void BuildLeafMeshes(Node& node);
  // While a leaf's mesh is built: each surface vertex's number in the current mesh, -1 for none,
  // and the vertices so numbered (to reset the map for the next mesh without clearing it whole).
  std::vector<std::int32_t> m_localNumber;
  std::vector<std::uint32_t> m_numbered;

  std::unique_ptr<Node> m_root;
  std::unique_ptr<std::vector<irr::core::vector3df>> m_vertices;
  std::unique_ptr<std::vector<std::uint32_t>> m_indices;
  std::unique_ptr<std::vector<Attributes>> m_attributes;
};

} // namespace qelv_3d_render

// The ground of the 3D simulation scene: one design surface (a TIN, a plane or a road) turned
// once into triangles and lines, kept in a terrain tree of small meshes, and drawn each frame
// only where the camera looks. The node also fixes the scene's origin: every scene coordinate is
// relative to the centroid of the surface's TIN (site point = scene point + Origin), X east,
// Y elevation, Z north, one unit a metre.
//
// Materials 0 to 3: the TIN wireframe (its first texture layer the owner's 1x1 wire-colour
// texture), the textured surface, the contour lines (2 wide), and the design lines (a plane's
// grid drawn through everything, a road's lines depth-tested). All unlit.
//
// Ownership: the node owns its tree and line buffers. SetTexture takes over one reference the
// caller holds; the destructor does not drop it, so the owner clears the texture (SetTexture
// with null) before letting the node go. The wireframe texture stays the owner's.
#pragma once

#include "velmora/render3d/PlaneGridLines.h"
#include "velmora/render3d/TerrainTree.h"

#include <irrlicht/ISceneNode.h>
#include <irrlicht/SMaterial.h>
#include <irrlicht/aabbox3d.h>

#include <array>
#include <memory>

class CGeoSurface;
class CGeoTIN;
class CGeoPlane;

namespace irr::video {
class ITexture;
}

namespace qelv_3d_render {

class TerrainSceneNode : public irr::scene::ISceneNode {
public:
  // The scene's origin in site coordinates, in this order.
  struct SiteOrigin {
    double East = 0, Elevation = 0, North = 0;
  };

  // The indices of the four materials.
  enum MaterialIndex : irr::u32 { kWireframe = 0, kSurface = 1, kContour = 2, kDesignLine = 3 };
  // The road line buffers by index.
  enum RoadLines { kTemplateLines = 0, kCentreline = 1 };
  // The lift of wireframe, contour and road lines over the surface.
  static constexpr float kLineLift = 0.02f;

  // The owner passes the scene manager's root node and the scene manager.
  TerrainSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);
  ~TerrainSceneNode() override;

  // Builds triangles, lines, the tree and the picking selector once; false, with nothing built,
  // for a null surface, a surface without an object, or a kind other than TIN, plane or road.
  // A plane without a perimeter is drawn over a 10,000 m square about its point on surface and
  // is left without a perimeter again afterwards.
  bool BuildRenderGeometry(CGeoSurface* surface);

  // Drops the surface texture held (if any) and keeps `texture` without a further reference;
  // SurfaceVisible follows whether it is null.
  void SetTexture(irr::video::ITexture* texture);
  irr::video::ITexture* Texture() const;

  // Takes a Windows colour (0x00BBGGRR) for the contour lines and recolours them when it differs
  // from the one they have.
  void SetLineColor(irr::u32 windowsColour);
  irr::u32 LineColor() const { return m_tree->LineColor; }

  // A site point (north, east, elevation) in scene coordinates, the differences taken in double.
  irr::core::vector3df ToScene(double north, double east, double elevation) const
  {
    return {static_cast<float>(east - Origin.East), static_cast<float>(elevation - Origin.Elevation),
            static_cast<float>(north - Origin.North)};
  }

  bool SurfaceVisible = false;
  bool WireframeVisible = false;
  bool ContoursVisible = false;
  SiteOrigin Origin;

  // --- The engine's scene node ---
  void OnRegisterSceneNode() override;
  void render() override;
  const irr::core::aabbox3df& getBoundingBox() const override { return m_box; }
  // Index 1, 2 or 3 gives that material; any other index the wireframe material.
  irr::video::SMaterial& getMaterial(irr::u32 index) override;
  irr::u32 getMaterialCount() const override { return 4; }

  // --- Read access to what was built (for the view's tests and measurements) ---
  const TerrainTree& Tree() const { return *m_tree; }
  const PlaneLineLists& PlaneLines() const { return m_planeLines; }
  const TerrainTree::MeshList& RoadLineBuffer(RoadLines which) const { return m_roadLines[which]; }
  bool PlaneLinesBuilt() const { return m_planeLinesBuilt; }
  bool RoadLinesBuilt() const { return m_roadLinesBuilt; }
  // The ground rectangle of the last selection (all 0 before the first).
  const TerrainTree::Rect& VisibleRect() const { return m_visibleRect; }
  // Selects the meshes under the active camera's view unless the last selection still covers it.
  void UpdateVisibleMeshes();

private:
  bool BuildPlaneRenderGeometry(CGeoPlane& plane, CGeoTIN& tin);
  void BuildTriangles(CGeoTIN& tin);
  void BuildRoadLines(CGeoTIN& tin);
  void BuildContourLines(CGeoTIN& tin);
  void CreateTriangleSelector();
  void DrawLines(const TerrainTree::MeshList& list) const;

  std::array<irr::video::SMaterial, 4> m_materials;
  irr::core::aabbox3df m_box;
  std::unique_ptr<TerrainTree> m_tree;
  PlaneLineLists m_planeLines;
  std::array<TerrainTree::MeshList, 2> m_roadLines;
  bool m_planeLinesBuilt = false;
  bool m_roadLinesBuilt = false;
  TerrainTree::Rect m_visibleRect{0, 0, 0, 0};
};

} // namespace qelv_3d_render

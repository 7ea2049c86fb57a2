// The ground of the 3D simulation scene: the terrain node of one design surface, its theme
// texture, contour colour and wireframe colour, picking on its triangles and the focal point a
// camera looks at where the ground was last picked.
#pragma once

#include "velmora/render3d/IrrObject.h"

#include <irrlicht/irrTypes.h>
#include <irrlicht/triangle3d.h>

#include <array>

class CGeoSurface;

namespace qelv_3d_render {

class TerrainSceneNode;
class IrrTerrainObject;

// The ground's themes: the texture of each, by theme index.
inline constexpr std::array<const char*, 9> kTerrainThemeTextures{
    "tex_grass_00.bmp", "tex_gravel_00.bmp", "tex_sand_00.bmp", "tex_bitumen_00.bmp", "tex_rock_00.bmp",
    "tex_rock_01.bmp",  "tex_dirt_00.bmp",   "tex_dirt_01.bmp", "tex_snow_00.bmp"};
inline constexpr int kSandTheme = 2;

// Picks the ground through the node's triangle selector: the hit point and triangle are kept.
class TerrainPickable : public IPickable {
public:
  explicit TerrainPickable(IrrTerrainObject* terrain);
  bool Pick(const irr::core::line3df& ray, irr::core::vector3df& hit) override;

  irr::core::vector3df hitPoint;
  irr::core::triangle3df hitTriangle;

private:
  IrrTerrainObject* m_terrain;
};

// The point a camera looks at on the ground: where it was last picked.
class TerrainFocalPoint : public IFocusable::FocalPoint {
public:
  explicit TerrainFocalPoint(const irr::core::vector3df& at) : m_position(at) {}
  irr::core::vector3df GetPosition() const override { return m_position; }
  float GetHeading() const override { return 0.0f; }
  float GetNearExtent() const override { return 2.0f; }
  float GetFarExtent() const override { return 40.0f; }
  int GetZoomStepCount() const override { return 10; }

private:
  irr::core::vector3df m_position;
};

class TerrainFocusable : public IFocusable {
public:
  explicit TerrainFocusable(IrrTerrainObject* terrain);
  // A new focal point at the last picked ground point (the terrain keeps it).
  FocalPoint* GetFocalPoint() override;

private:
  IrrTerrainObject* m_terrain;
};

class IrrTerrainObject : public IrrObject {
public:
  explicit IrrTerrainObject(IrrScene* owningScene) : IrrObject(owningScene) {}
  ~IrrTerrainObject() override;

  int GetObjectType() const override { return kTerrainType; }
  irr::scene::ISceneNode* GetRootNode() const override;

  // Makes the terrain node under the scene's root, its 1x1 wireframe texture and its geometry,
  // then the ground's pickable and camera subject. False (nothing kept) for a null surface, one
  // without a surface object, a wireframe texture that cannot be made or a failed build.
  virtual bool Build(CGeoSurface* surface);
  // Replaces the focal point by one at the pickable's hit point; null without a node.
  virtual TerrainFocalPoint* CreateFocalPoint();

  // With true, shows the current theme's texture (a missing texture changes nothing); with
  // false, drops the surface texture and hides the surface.
  void ApplyTexture(bool textured);
  // Deletes the facets and the focal point, drops the surface texture and takes the node out of
  // the scene.
  void ReleaseNode();

  TerrainSceneNode* node = nullptr;            // one reference held
  std::array<double, 3> origin{0.0, 0.0, 0.0}; // north, east, elevation without a node
  TerrainFocalPoint* focalPoint = nullptr;     // owned
  irr::u32 wireColour = 0;                     // ARGB written into the wireframe texture
  irr::u32 lineColour = 0;                     // ARGB the contour lines were given
  int theme = -1;

  TerrainPickable* Pickable() const { return m_pickable; }

private:
  TerrainPickable* m_pickable = nullptr; // the same object as `pickable`
};

} // namespace qelv_3d_render

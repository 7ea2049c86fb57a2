// Two small scene nodes that the machine models add to the engine's scene graph, drawing nothing
// themselves unless the engine's bounding-box debug display is switched on for them (then a small
// axis tripod: X red, Y yellow, Z blue, one unit long).
//
// PivotSceneNode turns about a pivot point in a fixed order: a point of the node is moved by
// -Pivot, turned about Z, then X, then Y (heading last), scaled along the parent's axes and moved
// by position + Pivot, so the pivot ends at position + Pivot. TransformSceneNode is a plain
// grouping node with the engine's usual transformation, to insert a transformation between a
// model part and its parent.
#pragma once

#include <irrlicht/ISceneNode.h>
#include <irrlicht/SMaterial.h>
#include <irrlicht/aabbox3d.h>
#include <irrlicht/matrix4.h>
#include <irrlicht/vector3d.h>

namespace qelv_3d_render {

class PivotSceneNode : public irr::scene::ISceneNode {
public:
  PivotSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);

  void OnRegisterSceneNode() override;
  void render() override;
  const irr::core::aabbox3df& getBoundingBox() const override { return m_box; }
  irr::core::matrix4 getRelativeTransformation() const override;
  irr::video::SMaterial& getMaterial(irr::u32) override { return m_material; }
  irr::u32 getMaterialCount() const override { return 1; }

  // The point, in the node's own coordinates, that the node turns about.
  irr::core::vector3df Pivot{0, 0, 0};

private:
  irr::core::aabbox3df m_box;
  irr::video::SMaterial m_material;
};

class TransformSceneNode : public irr::scene::ISceneNode {
public:
  TransformSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);

  void OnRegisterSceneNode() override;
  void render() override;
  const irr::core::aabbox3df& getBoundingBox() const override { return m_box; }
  irr::video::SMaterial& getMaterial(irr::u32) override { return m_material; }
  irr::u32 getMaterialCount() const override { return 1; }

private:
  irr::core::aabbox3df m_box;
  irr::video::SMaterial m_material;
};

} // namespace qelv_3d_render

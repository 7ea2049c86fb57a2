/*
 * Draws the axis tripod of both node classes and builds the relative matrix of the one that turns
 * about a movable point. When the engine collects nodes, OnRegisterSceneNode queues render() only
 * while the bounding-box debug flag is set, then passes on to the children. Both classes use the
 * same free helpers for this and differ only in their transformation.
 */
#include "velmora/render3d/PivotSceneNode.h"

#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoDriver.h>

namespace qelv_3d_render {

namespace {

constexpr float kHalfBox = 0.01f;
constexpr float kTolerance = 0.000001f;
constexpr float kDegreesToRadians = 0.017453292f;

void Prepare(irr::scene::ISceneNode& node, irr::video::SMaterial& material)
{
  // The box is only 0.02 units wide while the tripod's arms are one unit long, so culling by the
  // box could drop a tripod that is still in view.
  node.setAutomaticCulling(irr::scene::EAC_OFF);
  material.Lighting = false;
}

bool ShowsTripod(const irr::scene::ISceneNode& node)
{
  return (node.isDebugDataVisible() & irr::scene::EDS_BBOX) != 0;
}

// The node registers itself for drawing only to show its tripod; its children always register.
// Returns whether to go on with the children (false for an invisible node, which hides them).
bool RegisterTripod(irr::scene::ISceneNode& node, irr::scene::ISceneManager& manager)
{
  if (!node.isVisible())
    return false;
  if (ShowsTripod(node))
    manager.registerNodeForRendering(&node, irr::scene::ESNRP_AUTOMATIC);
  return true;
}

void DrawTripod(const irr::scene::ISceneNode& node, irr::scene::ISceneManager& manager,
                const irr::video::SMaterial& material)
{
  if (!ShowsTripod(node))
    return;
  irr::video::IVideoDriver* driver = manager.getVideoDriver();
  // The tripod takes the node's full transformation, so it stands at the node's own origin, not at
  // Pivot, and its arms grow with the node's scale.
  driver->setTransform(irr::video::ETS_WORLD, node.getAbsoluteTransformation());
  driver->setMaterial(material);
  const irr::core::vector3df origin(0, 0, 0);
  driver->draw3DLine(origin, {1, 0, 0}, irr::video::SColor(0xFFFF0000u));
  driver->draw3DLine(origin, {0, 1, 0}, irr::video::SColor(0xFFFFFF00u));
  driver->draw3DLine(origin, {0, 0, 1}, irr::video::SColor(0xFF0000FFu));
}

irr::core::matrix4 Rotation(float xDegrees, float yDegrees, float zDegrees)
{
  irr::core::matrix4 m;
  m.setRotationRadians(irr::core::vector3df(xDegrees, yDegrees, zDegrees) * kDegreesToRadians);
  return m;
}

} // namespace

PivotSceneNode::PivotSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
    : irr::scene::ISceneNode(parent, manager, -1),
      m_box(-kHalfBox, -kHalfBox, -kHalfBox, kHalfBox, kHalfBox, kHalfBox)
{
  Prepare(*this, m_material);
}

void PivotSceneNode::OnRegisterSceneNode()
{
  if (RegisterTripod(*this, *SceneManager))
    ISceneNode::OnRegisterSceneNode();
}

void PivotSceneNode::render()
{
  DrawTripod(*this, *SceneManager, m_material);
}

irr::core::matrix4 PivotSceneNode::getRelativeTransformation() const
{
  // One flag decides both the shift by Pivot here and the shift back at the end; applying only one
  // of them would displace the node.
  const bool pivoted = !Pivot.equals(irr::core::vector3df(0, 0, 0), kTolerance);
  irr::core::matrix4 m;
  // The factor multiplied in last acts on a point first. With Pivot (0, 0, 2), no translation,
  // unit scale and a turn of 90 about Y, the node's origin goes to (0, 0, -2), then (-2, 0, 0),
  // and ends at (-2, 0, 2), still 2 from the pivot.
  m.setTranslation(pivoted ? RelativeTranslation + Pivot : RelativeTranslation);
  if (!RelativeScale.equals(irr::core::vector3df(1, 1, 1), kTolerance)) {
    irr::core::matrix4 scale;
    scale.setScale(RelativeScale);
    m *= scale;
  }
  if (!RelativeRotation.equals(irr::core::vector3df(0, 0, 0), kTolerance)) {
    m *= Rotation(0, RelativeRotation.Y, 0);
    m *= Rotation(RelativeRotation.X, 0, 0);
    m *= Rotation(0, 0, RelativeRotation.Z);
  }
  if (pivoted) {
    irr::core::matrix4 back;
    back.setTranslation(-Pivot);
    m *= back;
  }
  return m;
}

TransformSceneNode::TransformSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
    : irr::scene::ISceneNode(parent, manager, -1),
      m_box(-kHalfBox, -kHalfBox, -kHalfBox, kHalfBox, kHalfBox, kHalfBox)
{
  Prepare(*this, m_material);
}

void TransformSceneNode::OnRegisterSceneNode()
{
  if (RegisterTripod(*this, *SceneManager))
    ISceneNode::OnRegisterSceneNode();
}

void TransformSceneNode::render()
{
  DrawTripod(*this, *SceneManager, m_material);
}

} // namespace qelv_3d_render

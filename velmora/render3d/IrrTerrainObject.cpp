/*
 * Keeps one terrain node together with the objects that let the user pick it and a camera look at
 * it. Build makes them all and ReleaseNode takes them all down, so they share one lifetime. A pick
 * leaves its point in the pickable, and CreateFocalPoint later turns that point into the camera's
 * target.
 */
#include "velmora/render3d/IrrTerrainObject.h"

#include "velmora/render3d/IrrScene.h"
#include "velmora/render3d/TerrainSceneNode.h"

#include "tessam/GeoSurface.h"

#include <irrlicht/ISceneCollisionManager.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/SColor.h>

namespace qelv_3d_render {

TerrainPickable::TerrainPickable(IrrTerrainObject* terrain) : IPickable(terrain), m_terrain(terrain) {}

bool TerrainPickable::Pick(const irr::core::line3df& ray, irr::core::vector3df& hit)
{
  TerrainSceneNode* node = m_terrain->node;
  irr::scene::ITriangleSelector* selector = node ? node->getTriangleSelector() : nullptr;
  irr::scene::ISceneNode* hitNode = nullptr;
  // The caller's hit is written only on success; hitPoint keeps a copy for CreateFocalPoint.
  if (selector && m_terrain->scene->SceneManager()->getSceneCollisionManager()->getCollisionPoint(
                      ray, selector, hitPoint, hitTriangle, hitNode)) {
    hit = hitPoint;
    picked = true;
    return true;
  }
  picked = false;
  return false;
}

TerrainFocusable::TerrainFocusable(IrrTerrainObject* terrain) : IFocusable(terrain), m_terrain(terrain) {}

IFocusable::FocalPoint* TerrainFocusable::GetFocalPoint()
{
  return m_terrain->CreateFocalPoint();
}

IrrTerrainObject::~IrrTerrainObject()
{
  ReleaseNode();
}

irr::scene::ISceneNode* IrrTerrainObject::GetRootNode() const
{
  return node;
}

bool IrrTerrainObject::Build(CGeoSurface* surface)
{
  // A surface refused here leaves an earlier terrain standing; the failures further down leave no
  // node.
  if (!surface || !surface->Child())
    return false;
  ReleaseNode();
  irr::scene::ISceneManager* manager = scene->SceneManager();
  irr::video::IVideoDriver* driver = manager->getVideoDriver();
  node = new TerrainSceneNode(manager->getRootSceneNode(), manager);
  driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
  irr::video::ITexture* wire =
      driver->addTexture(irr::core::dimension2du(1, 1), "WireframeTexture", irr::video::ECF_A8R8G8B8);
  if (!wire) {
    ReleaseNode();
    return false;
  }
  node->getMaterial(TerrainSceneNode::kWireframe).setTexture(0, wire);
  if (!node->BuildRenderGeometry(surface)) {
    ReleaseNode();
    return false;
  }
  m_pickable = new TerrainPickable(this);
  pickable = m_pickable;
  subject = new ICameraSubject(this, nullptr, new TerrainFocusable(this));
  return true;
}

TerrainFocalPoint* IrrTerrainObject::CreateFocalPoint()
{
  // Invalidates the pointer returned by the previous call. Before the first pick, hitPoint is
  // still (0, 0, 0), so the focal point lies at the origin.
  delete focalPoint;
  focalPoint = nullptr;
  if (!node || !m_pickable)
    return nullptr;
  focalPoint = new TerrainFocalPoint(m_pickable->hitPoint);
  return focalPoint;
}

void IrrTerrainObject::ApplyTexture(bool textured)
{
  if (!node)
    return;
  if (!textured) {
    node->SetTexture(nullptr);
    return;
  }
  // Themes 0 to 8 have a texture. The initial -1 falls out here and leaves the surface as it is.
  if (theme < 0 || theme >= static_cast<int>(kTerrainThemeTextures.size()))
    return;
  if (irr::video::ITexture* texture = scene->GetTexture(CString(kTerrainThemeTextures[theme]), true))
    node->SetTexture(texture);
}

void IrrTerrainObject::ReleaseNode()
{
  if (!node)
    return;
  delete pickable;
  pickable = nullptr;
  // Only cleared, as the delete above has already destroyed this same object.
  m_pickable = nullptr;
  delete subject;
  subject = nullptr;
  delete focalPoint;
  focalPoint = nullptr;
  node->SetTexture(nullptr);
  // remove() gives up the parent's reference and drop() the one held since Build's new, so both
  // are needed to free the node.
  node->remove();
  node->drop();
  node = nullptr;
}

} // namespace qelv_3d_render

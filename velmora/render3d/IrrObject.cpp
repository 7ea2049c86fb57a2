/*
 * Decides whether a ray hits an object by testing the bounding boxes of its engine nodes. Pick and
 * PickByBounds keep their answer in the facet and start PickNodeByRay at the owner's root node;
 * from there the walk goes down the visible children, sharing one best distance. Deleting a camera
 * subject also deletes the two facets it was given.
 */
#include "velmora/render3d/IrrObject.h"

#include <irrlicht/ISceneNode.h>
#include <irrlicht/aabbox3d.h>
#include <irrlicht/matrix4.h>

#include <cmath>

namespace qelv_3d_render {

ICameraSubject::~ICameraSubject()
{
  delete fixable;
  delete focusable;
}

bool IPickable::Pick(const irr::core::line3df& ray, irr::core::vector3df& hit)
{
  picked = PickByBounds(ray, hit);
  return picked;
}

bool IPickable::PickByBounds(const irr::core::line3df& ray, irr::core::vector3df& hit)
{
  irr::scene::ISceneNode* root = owner ? owner->GetRootNode() : nullptr;
  if (!root) {
    picked = false;
    return false;
  }
  // Starting from the largest float lets the first box that is hit set the distance to beat.
  float best = kNoPickDistance;
  picked = PickNodeByRay(ray, root, hit, best, true);
  return picked;
}

namespace {

// A box that holds no volume worth testing: its extent equals its centre in every coordinate
// (the empty box the engine gives a node without geometry sits at the origin with no extent).
bool BoxWorthTesting(const irr::core::aabbox3df& box)
{
  const irr::core::vector3df extent = box.MaxEdge - box.MinEdge;
  const irr::core::vector3df centre = (box.MaxEdge + box.MinEdge) * 0.5f;
  return std::fabs(extent.X - centre.X) > 1e-6f || std::fabs(extent.Y - centre.Y) > 1e-6f ||
         std::fabs(extent.Z - centre.Z) > 1e-6f;
}

} // namespace

bool PickNodeByRay(const irr::core::line3df& ray, irr::scene::ISceneNode* node, irr::core::vector3df& hit,
                   float& bestDistanceSq, bool recursive)
{
  if (!node)
    return false;
  bool result = false;
  const irr::core::aabbox3df& box = node->getBoundingBox();
  if (BoxWorthTesting(box)) {
    const irr::core::matrix4& toWorld = node->getAbsoluteTransformation();
    irr::core::matrix4 toNode;
    if (!toWorld.getInverse(toNode))
      return false;
    irr::core::line3df local = ray;
    toNode.transformVect(local.start);
    toNode.transformVect(local.end);
    if (box.intersectsWithLine(local)) {
      result = true;
      irr::core::vector3df corners[8];
      box.getEdges(corners);
      int nearest = 0;
      float nearestSq = corners[0].getDistanceFromSQ(local.start);
      // For a box from (0,0,0) to (2,2,2) and a local ray from (5,1,1) to (-5,1,1), four corners
      // tie at a squared distance of 11 and the strict comparison keeps the first of them, so the
      // hit is a corner of the box and not the entry point (2,1,1).
      for (int i = 1; i < 8; ++i) {
        const float d = corners[i].getDistanceFromSQ(local.start);
        if (d < nearestSq) {
          nearestSq = d;
          nearest = i;
        }
      }
      // A box hit farther away than the best still makes the result true, but leaves the hit point
      // alone.
      if (nearestSq < bestDistanceSq) {
        bestDistanceSq = nearestSq;
        hit = corners[nearest];
        toWorld.transformVect(hit);
      }
    }
  }
  if (recursive) {
    for (irr::scene::ISceneNode* child : node->getChildren()) {
      // Visibility is checked for children only; the node the walk starts at is tested even when
      // hidden.
      if (child->isVisible() && PickNodeByRay(ray, child, hit, bestDistanceSq, true))
        result = true;
    }
  }
  return result;
}

} // namespace qelv_3d_render

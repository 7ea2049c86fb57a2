/*
 * Gives the engine a bounding box and a material for a terrain mesh whose vertices stay in the
 * tree.
 */
#include "velmora/render3d/TerrainMeshBuffer.h"

#include <irrlicht/SMaterial.h>

namespace qelv_3d_render {

namespace {

// The one material every adapter answers with: the engine's defaults.
irr::video::SMaterial& SharedMaterial()
{
  // A change made through one adapter shows in all of them.
  static irr::video::SMaterial material;
  return material;
}

} // namespace

TerrainMeshBuffer::TerrainMeshBuffer(TerrainTree::Mesh* mesh) : m_mesh(mesh)
{
  recalculateBoundingBox();
}

irr::video::SMaterial& TerrainMeshBuffer::getMaterial()
{
  return SharedMaterial();
}

const irr::video::SMaterial& TerrainMeshBuffer::getMaterial() const
{
  return SharedMaterial();
}

void TerrainMeshBuffer::recalculateBoundingBox()
{
  const auto& v = m_mesh->Vertices;
  if (v.empty()) {
    // Without vertices there is no v[0] to start from, so the box shrinks to the origin.
    m_box.reset(0, 0, 0);
    return;
  }
  m_box.reset(v[0].Pos);
  for (std::size_t i = 1; i < v.size(); ++i)
    m_box.addInternalPoint(v[i].Pos);
}

} // namespace qelv_3d_render

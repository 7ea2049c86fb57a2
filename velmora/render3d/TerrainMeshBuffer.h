// A thin engine mesh buffer over one leaf triangle mesh of the terrain tree, so that the engine's
// triangle selector can be built over the terrain for picking without copying its meshes. It
// points into the tree (owns nothing) and must not outlive it; its own box is computed once from
// the mesh's vertices. Appending does nothing; all adapters share one default material.
#pragma once

#include "velmora/render3d/TerrainTree.h"

#include <irrlicht/IMeshBuffer.h>
#include <irrlicht/aabbox3d.h>

namespace qelv_3d_render {

class TerrainMeshBuffer : public irr::scene::IMeshBuffer {
public:
  explicit TerrainMeshBuffer(TerrainTree::Mesh* mesh);

  irr::video::SMaterial& getMaterial() override;
  const irr::video::SMaterial& getMaterial() const override;
  irr::video::E_VERTEX_TYPE getVertexType() const override { return irr::video::EVT_STANDARD; }
  const void* getVertices() const override { return m_mesh->Vertices.data(); }
  void* getVertices() override { return m_mesh->Vertices.data(); }
  irr::u32 getVertexCount() const override { return static_cast<irr::u32>(m_mesh->Vertices.size()); }
  irr::video::E_INDEX_TYPE getIndexType() const override { return irr::video::EIT_16BIT; }
  const irr::u16* getIndices() const override { return m_mesh->Indices.data(); }
  irr::u16* getIndices() override { return m_mesh->Indices.data(); }
  irr::u32 getIndexCount() const override { return static_cast<irr::u32>(m_mesh->Indices.size()); }
  const irr::core::aabbox3df& getBoundingBox() const override { return m_box; }
  void setBoundingBox(const irr::core::aabbox3df& box) override { m_box = box; }
  void recalculateBoundingBox() override;
  const irr::core::vector3df& getPosition(irr::u32 i) const override { return m_mesh->Vertices[i].Pos; }
  irr::core::vector3df& getPosition(irr::u32 i) override { return m_mesh->Vertices[i].Pos; }
  const irr::core::vector3df& getNormal(irr::u32 i) const override { return m_mesh->Vertices[i].Normal; }
  irr::core::vector3df& getNormal(irr::u32 i) override { return m_mesh->Vertices[i].Normal; }
  const irr::core::vector2df& getTCoords(irr::u32 i) const override { return m_mesh->Vertices[i].TCoords; }
  irr::core::vector2df& getTCoords(irr::u32 i) override { return m_mesh->Vertices[i].TCoords; }
  void append(const void* const, irr::u32, const irr::u16* const, irr::u32) override {}
  void append(const irr::scene::IMeshBuffer* const) override {}
  // The terrain's meshes never go to the graphics card's memory on their own: drawn from memory.
  irr::scene::E_HARDWARE_MAPPING getHardwareMappingHint_Vertex() const override
  {
    return irr::scene::EHM_NEVER;
  }
  irr::scene::E_HARDWARE_MAPPING getHardwareMappingHint_Index() const override
  {
    return irr::scene::EHM_NEVER;
  }
  void setHardwareMappingHint(irr::scene::E_HARDWARE_MAPPING, irr::scene::E_BUFFER_TYPE) override {}
  void setDirty(irr::scene::E_BUFFER_TYPE) override {}
  irr::u32 getChangedID_Vertex() const override { return 1; }
  irr::u32 getChangedID_Index() const override { return 1; }

  const TerrainTree::Mesh* Mesh() const { return m_mesh; }

private:
  TerrainTree::Mesh* m_mesh;
  irr::core::aabbox3df m_box;
};

} // namespace qelv_3d_render

#include "velmora/render3d/IrrSkyObject.h"

#include "velmora/render3d/IrrScene.h"

#include <irrlicht/ISceneManager.h>
#include <irrlicht/ISceneNode.h>
#include <irrlicht/ITexture.h>

namespace qelv_3d_render {

IrrSkyObject::~IrrSkyObject()
{
  Release();
}

bool IrrSkyObject::Create()
{
  for (size_t i = 0; i < kTextureNames.size(); ++i) {
    if (!m_textures[i])
      m_textures[i] = scene->GetTexture(CString(kTextureNames[i]), false);
    if (!m_textures[i])
      return false;
  }
  irr::scene::ISceneManager* manager = scene->SceneManager();
  // Top, bottom, left, right, front, back: the left face takes the "rt" texture and the right
  // face the "lf" one, the way the cloud textures were drawn.
  m_node = manager->addSkyBoxSceneNode(m_textures[0], m_textures[1], m_textures[2], m_textures[3],
                                       m_textures[4], m_textures[5], manager->getRootSceneNode(), -1);
  if (!m_node)
    return false;
  m_node->grab();
  return true;
}

void IrrSkyObject::Release()
{
  for (irr::video::ITexture*& texture : m_textures) {
    if (texture)
      texture->drop();
    texture = nullptr;
  }
  if (m_node) {
    m_node->remove();
    m_node->drop();
    m_node = nullptr;
  }
}

} // namespace qelv_3d_render

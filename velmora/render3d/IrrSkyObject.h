// The sky of the 3D simulation scene: the engine's sky box with the six cloud textures of the
// content archive. Neither picked nor followed by a camera.
#pragma once

#include "velmora/render3d/IrrObject.h"

#include <array>

namespace irr::video {
class ITexture;
}

namespace qelv_3d_render {

class IrrSkyObject : public IrrObject {
public:
  // The sky box faces in the archive, in the order they are fetched.
  static constexpr std::array<const char*, 6> kTextureNames{"tex_cloudtop_up.tga", "tex_cloudtop_dn.tga",
                                                            "tex_cloudtop_rt.tga", "tex_cloudtop_lf.tga",
                                                            "tex_cloudtop_ft.tga", "tex_cloudtop_bk.tga"};

  explicit IrrSkyObject(IrrScene* owningScene) : IrrObject(owningScene) {}
  ~IrrSkyObject() override;

  int GetObjectType() const override { return kSkyType; }
  irr::scene::ISceneNode* GetRootNode() const override { return m_node; }

  // Fetches the six textures (one reference each) and makes the sky box under the scene's root;
  // false when a texture is missing (those fetched stay held until Release).
  virtual bool Create();
  // Drops the textures, takes the sky box out of the scene and drops it.
  virtual void Release();

  irr::video::ITexture* Texture(int index) const { return m_textures[index]; }

private:
  irr::scene::ISceneNode* m_node = nullptr;
  std::array<irr::video::ITexture*, 6> m_textures{};
};

} // namespace qelv_3d_render

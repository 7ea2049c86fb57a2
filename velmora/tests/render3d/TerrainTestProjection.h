// Screen positions of scene points for the screenshot tests of the terrain and scene nodes:
// projected with the camera's own view and projection matrices onto the viewport, as the data
// predicts where the engine draws them.
#pragma once

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/IImage.h>
#include <irrlicht/matrix4.h>
#include <irrlicht/vector2d.h>
#include <irrlicht/vector3d.h>

#include <cmath>

namespace render3dtest {

// The pixel position (x right, y down) of a scene point in a viewport of width x height, from
// the camera's matrices as of its last render. w <= 0 (behind the eye) gives a far-off point.
inline irr::core::vector2df Project(const irr::scene::ICameraSceneNode& camera, const irr::core::vector3df& p,
                                    unsigned width, unsigned height)
{
  irr::core::matrix4 viewProjection = camera.getProjectionMatrix();
  viewProjection *= camera.getViewMatrix();
  irr::f32 v[4] = {p.X, p.Y, p.Z, 1.0f};
  viewProjection.multiplyWith1x4Matrix(v);
  if (v[3] <= 0)
    return {-1e9f, -1e9f};
  return {(v[0] / v[3] + 1.0f) * 0.5f * static_cast<float>(width),
          (1.0f - v[1] / v[3]) * 0.5f * static_cast<float>(height)};
}

// Whether two colours (alpha dropped) differ by at most `tolerance` in every channel: the
// software renderer's texturing and blending may round a channel by a step or two.
inline bool SameColour(irr::u32 a, irr::u32 b, int tolerance = 3)
{
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
    if (d > tolerance || d < -tolerance)
      return false;
  }
  return true;
}

// Whether a pixel within `reach` pixels of (x, y) has the colour (alpha dropped, see SameColour).
inline bool ColourNear(irr::video::IImage* image, float x, float y, irr::u32 rgb, int reach = 1)
{
  const auto size = image->getDimension();
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const int px = cx + dx, py = cy + dy;
      if (px < 0 || py < 0 || px >= static_cast<int>(size.Width) || py >= static_cast<int>(size.Height))
        continue;
      if (SameColour(image->getPixel(static_cast<irr::u32>(px), static_cast<irr::u32>(py)).color, rgb))
        return true;
    }
  return false;
}

} // namespace render3dtest

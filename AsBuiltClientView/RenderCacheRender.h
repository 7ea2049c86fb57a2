// Draws a render cache's front image into a view's pixel buffer, in software: the toroidal image
// is mapped through the view's centre, rotation and scale as a textured polygon, clipped to whole
// 16-pixel blocks, and rasterised in 16 x 16 blocks with nearest-texel sampling.
#pragma once

#include <boost/core/noncopyable.hpp>

#include <cstdint>

namespace asbuilt_client_view {

class RenderCache;
struct ToroidSurface;

// The destination as the rasteriser sees it. width and height bound the pixels it may write from
// the first drawn row on.
struct PixelTarget {
  unsigned char* pixels = nullptr;
  int bytesPerPixel = 4;
  int stride = 0;
  int width = 0;
  int height = 0;
};

// A vertex in pixels with its texture coordinate in bytes of the image (before the ring origin).
struct TexturedVertex {
  float x = 0, y = 0, u = 0, v = 0;
};

// Fills the pixels whose whole-pixel positions lie inside all three edges (top-left rule), each
// with its nearest texel; a triangle without area draws nothing.
void RasterizeTexturedTriangle2(const PixelTarget& target, const TexturedVertex* vertices, const ToroidSurface& image);
void RasterizeTexturedTriangle4(const PixelTarget& target, const TexturedVertex* vertices, const ToroidSurface& image);

class RenderCacheRender : private boost::noncopyable {
public:
  explicit RenderCacheRender(RenderCache& cache) : cache(&cache) {}

  // centre in world meters, angle in radians; pixels is the buffer's first row in memory, stride
  // its bytes per row. Pixels outside the drawn polygon keep their values.
  virtual void Render(double centreX, double centreY, double angle, double metersPerPixel, int width, int height,
                      unsigned char* pixels, int stride, bool topDown);

private:
  RenderCache* cache;
};

} // namespace asbuilt_client_view

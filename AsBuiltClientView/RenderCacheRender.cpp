/*
 * Render holds the cache's front read lock while it turns the cached extent into a polygon in
 * -1..1 view space, clips it to whole 16-pixel blocks, converts it to pixels and draws it as a fan
 * of triangles. Rasterize then walks each triangle in 16 x 16 blocks with integer edge functions.
 * Blocks wholly inside are written without a bounds check per pixel, so the clipping and the
 * target size, both multiples of 16, have to agree.
 */
#include "AsBuiltClientView/RenderCacheRender.h"

#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltClientView/ToroidSurface.h"
#include "AsBuiltCore/AffineMatrix.h"
#include "AsBuiltCore/ClipRect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace asbuilt_client_view {

namespace {

// With the default rounding mode ties go to the even integer: 2.5 gives 2, 3.5 gives 4.
std::int64_t Round(float value)
{
  return std::llrint(value);
}

template <int kBytes>
void Rasterize(const PixelTarget& target, const TexturedVertex* vertex, const ToroidSurface& image)
{
  std::int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    // Positions are snapped to sixteenths of a pixel, so the edge arithmetic below is exact: 10.3
    // becomes 165.
    X[i] = Round(float(vertex[i].x * 16.0f));
    Y[i] = Round(float(vertex[i].y * 16.0f));
  }
  const float dx1 = vertex[1].x - vertex[0].x, dy1 = vertex[1].y - vertex[0].y;
  const float dx2 = vertex[2].x - vertex[0].x, dy2 = vertex[2].y - vertex[0].y;
  const float du1 = vertex[1].u - vertex[0].u, dv1 = vertex[1].v - vertex[0].v;
  const float du2 = vertex[2].u - vertex[0].u, dv2 = vertex[2].v - vertex[0].v;
  const float det = dx1 * dy2 - dy1 * dx2;
  // A triangle without area has no gradients and covers no pixel.
  if (det == 0 || !std::isfinite(det))
    return;
  // Gradients per pixel, solved from the two edge vectors by Cramer's rule. u keeps 16 fraction
  // bits; v keeps only 6, because it counts bytes through the whole image and not within one row.
  const std::int64_t dudx = Round((du1 * dy2 - du2 * dy1) / det * 65536.0f);
  const std::int64_t dudy = Round((du2 * dx1 - du1 * dx2) / det * 65536.0f);
  const std::int64_t dvdx = Round((dv1 * dy2 - dv2 * dy1) / det * 64.0f);
  const std::int64_t dvdy = Round((dv2 * dx1 - dv1 * dx2) / det * 64.0f);
  const std::int64_t u0 = Round(vertex[0].u * 65536.0f), v0 = Round(vertex[0].v * 64.0f);

  std::int64_t DX[3], DY[3], C[3];
  for (int e = 0; e < 3; ++e) {
    const int a = e, b = (e + 1) % 3;
    DX[e] = X[a] - X[b];
    DY[e] = Y[a] - Y[b];
    // Makes edge() zero on the line from a to b. The inside is positive only for triangles with a
    // negative det; the other winding draws nothing.
    C[e] = DY[e] * X[a] - DX[e] * Y[a];
    // Left and top edges gain 1, so a pixel exactly on them passes the "> 0" test. Two triangles
    // sharing an edge therefore never both draw a pixel on it.
    if (DY[e] < 0 || (DY[e] == 0 && DX[e] > 0))
      ++C[e];
  }
  auto edge = [&](int e, std::int64_t x, std::int64_t y) { return C[e] + DX[e] * y - DY[e] * x; };

  // Rounds up to a whole pixel, then down to a block start: 325 sixteenths gives pixel 21 and
  // block 16. The end values are exclusive.
  const std::int64_t minX = ((std::min({X[0], X[1], X[2]}) + 15) >> 4) & ~std::int64_t(15);
  const std::int64_t minY = ((std::min({Y[0], Y[1], Y[2]}) + 15) >> 4) & ~std::int64_t(15);
  const std::int64_t endX = (std::max({X[0], X[1], X[2]}) + 15) >> 4;
  const std::int64_t endY = (std::max({Y[0], Y[1], Y[2]}) + 15) >> 4;

  const unsigned char* texels = image.buffer.get();
  const std::int64_t originX = image.originXBytes, originY = image.originYBytes;
  const std::int64_t xMask = image.xByteMask, yMask = image.yByteMask;
  auto copy = [&](unsigned char* pixel, std::int64_t u, std::int64_t v) {
    // The origin is added before masking, so a position past the image's end wraps round the ring.
    std::memcpy(pixel, texels + (((v >> 6) + originY) & yMask) + (((u >> 16) + originX) & xMask), kBytes);
  };

  for (std::int64_t by = minY; by < endY; by += 16)
    for (std::int64_t bx = minX; bx < endX; bx += 16) {
      // The corners are the block's first and last pixels. Edge functions are linear, so an edge
      // positive at all four is positive at every pixel between, and one positive at none rules
      // out the block.
      const std::int64_t xs[2] = {bx * 16, (bx + 15) * 16}, ys[2] = {by * 16, (by + 15) * 16};
      bool outside = false, full = true;
      for (int e = 0; e < 3; ++e) {
        int positive = 0;
        for (std::int64_t yc : ys)
          for (std::int64_t xc : xs)
            positive += edge(e, xc, yc) > 0;
        outside = outside || positive == 0;
        full = full && positive == 4;
      }
      if (outside)
        continue;
      // Texture is sampled at the pixel's centre, hence the half, while coverage is tested at its
      // whole-pixel position.
      const float tx = float(bx) + 0.5f - vertex[0].x, ty = float(by) + 0.5f - vertex[0].y;
      // Both factors carry 16 fraction bits, so the shift restores the scale: 8.5 pixels at 0.5
      // bytes each gives 4.25 bytes.
      std::int64_t rowU = u0 + ((Round(ty * 65536.0f) * dudy) >> 16) + ((Round(tx * 65536.0f) * dudx) >> 16);
      std::int64_t rowV = v0 + ((Round(ty * 64.0f) * dvdy) >> 6) + ((Round(tx * 64.0f) * dvdx) >> 6);
      std::int64_t rowE[3] = {edge(0, bx * 16, by * 16), edge(1, bx * 16, by * 16), edge(2, bx * 16, by * 16)};
      for (std::int64_t y = by; y < by + 16; ++y, rowU += dudy, rowV += dvdy) {
        unsigned char* row = target.pixels + std::ptrdiff_t(y) * target.stride + std::ptrdiff_t(bx) * kBytes;
        std::int64_t u = rowU, v = rowV;
        std::int64_t e0 = rowE[0], e1 = rowE[1], e2 = rowE[2];
        for (std::int64_t x = bx; x < bx + 16; ++x, u += dudx, v += dvdx, row += kBytes) {
          // Partial blocks also keep to the target: float rounding of clipped vertices may reach
          // one position past the drawn area.
          if (full || (e0 > 0 && e1 > 0 && e2 > 0 && x >= 0 && y >= 0 && x < target.width && y < target.height))
            copy(row, u, v);
          // One pixel is 16 position units, so a step right subtracts 16 * DY and a step down adds
          // 16 * DX.
          e0 -= 16 * DY[0], e1 -= 16 * DY[1], e2 -= 16 * DY[2];
        }
        for (int e = 0; e < 3; ++e)
          rowE[e] += 16 * DX[e];
      }
    }
}

} // namespace

void RasterizeTexturedTriangle2(const PixelTarget& target, const TexturedVertex* vertices, const ToroidSurface& image)
{
  Rasterize<2>(target, vertices, image);
}

void RasterizeTexturedTriangle4(const PixelTarget& target, const TexturedVertex* vertices, const ToroidSurface& image)
{
  Rasterize<4>(target, vertices, image);
}

void RenderCacheRender::Render(double centreX, double centreY, double angle, double metersPerPixel, int width,
                               int height, unsigned char* pixels, int stride, bool topDown)
{
  RenderCache::FrontReadLock front(*cache);
  const double* extent = front.Extent();
  const double minX = extent[0], minY = extent[1], maxX = extent[2], maxY = extent[3];
  if (maxX < minX || maxY < minY || width <= 0 || height <= 0)
    return;
  const ToroidSurface& image = front.Surface();

  const double theta = topDown ? -angle : angle;
  const double c = std::cos(theta), s = std::sin(theta);
  const double view[16] = {c, -s, 0, centreX, s, c, 0, centreY, 0, 0, 1, 0, 0, 0, 0, 1};
  // Half the view's width maps to 1: at 800 pixels of 0.5 m, a point 200 m right of the centre
  // lands at x = 1.
  const double projection[16] = {2 / (width * metersPerPixel), 0, 0, 0, 0, 2 / (height * metersPerPixel), 0, 0,
                                 0, 0, 1, 0, 0, 0, 0, 1};
  double inverse[16], matrix[16];
  asbuilt_core::Matrix4d::InverseRigid(view, inverse);
  asbuilt_core::Matrix4d::Multiply(projection, inverse, matrix);

  const double corners[4][2] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
  const float wb = float(std::int64_t(image.edge) << image.elementShift);
  const float hb = float(std::int64_t(image.edge) << image.rowShift);
  float points[4][2];
  const float texture[8] = {0, 0, wb, 0, wb, hb, 0, hb};
  for (int i = 0; i < 4; ++i) {
    points[i][0] = float(matrix[0] * corners[i][0] + matrix[1] * corners[i][1] + matrix[3]);
    points[i][1] = float(matrix[4] * corners[i][0] + matrix[5] * corners[i][1] + matrix[7]);
  }

  const int rest = height % 16;
  // The limit of the last whole block in view space: width 1000 draws 992 pixels, so right is
  // 0.984.
  const float right = 2.0f * float(width & ~15) / float(width) - 1.0f;
  const float top = 2.0f * float(height & ~15) / float(height) - 1.0f;
  asbuilt_core::ClipRect clip{std::uint32_t(width), std::uint32_t(height)};
  // Each plane a, b, c keeps the points where a*x + b*y >= c.
  const float planes[4][3] = {{1, 0, -1}, {-1, 0, -right}, {0, 1, -1}, {0, -1, -top}};
  std::memcpy(clip.planes, planes, sizeof planes);
  const int count = asbuilt_core::ClipPolygonToRect(points, texture, 4, clip, 2);
  if (count < 3)
    return;

  const float halfW = float(width) / 2, halfH = float(height) / 2;
  TexturedVertex vertices[asbuilt_core::ClipRect::kCapacity];
  for (int i = 0; i < count; ++i) {
    const float nx = clip.ResultPoints()[i][0], ny = clip.ResultPoints()[i][1];
    vertices[i].x = nx * halfW + halfW;
    // Bottom-up targets: the undrawn rows are the last ones in memory, so no rows are skipped.
    vertices[i].y = topDown ? ny * -halfH + halfH - float(rest) : ny * halfH + halfH;
    vertices[i].u = clip.ResultAttributes()[2 * i];
    vertices[i].v = clip.ResultAttributes()[2 * i + 1];
  }
  // For a top-down height of 600 the first 8 rows in memory are skipped and 592 are drawn; the y
  // values above are already relative to that row.
  const PixelTarget target{topDown ? pixels + std::ptrdiff_t(stride) * rest : pixels, cache->BytesPerPixel(), stride,
                           width & ~15, height - rest};
  auto draw = cache->BytesPerPixel() == 2 ? &RasterizeTexturedTriangle2 : &RasterizeTexturedTriangle4;
  for (int i = 1; i + 1 < count; ++i) {
    // Flipping y reverses the winding, so bottom-up targets swap two vertices to keep the one
    // winding Rasterize fills.
    const TexturedVertex triangle[3] = {vertices[0], topDown ? vertices[i] : vertices[i + 1],
                                        topDown ? vertices[i + 1] : vertices[i]};
    draw(target, triangle, image);
  }
}

} // namespace asbuilt_client_view

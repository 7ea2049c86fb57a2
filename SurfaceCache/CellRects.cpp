#include "SurfaceCache/CellRects.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace surface_cache {

bool IntersectCellRects(const CellRect& a, const CellRect& b, CellRect& intersection)
{
  intersection = {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  return intersection.x0 <= intersection.x1 && intersection.y0 <= intersection.y1;
}

bool CellRectContains(const CellRect& outer, const CellRect& inner)
{
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

void CopyCellBlock(const CellRect& rect, unsigned char* dst, std::int32_t dstX, std::int32_t dstY,
                   std::int32_t dstWidth, const unsigned char* src, std::int32_t srcX, std::int32_t srcY,
                   std::int32_t srcWidth, std::int32_t bytesPerElem)
{
  const std::size_t rowBytes = std::size_t(rect.x1 - rect.x0 + 1) * bytesPerElem;
  for (std::int64_t y = rect.y0; y <= rect.y1; ++y) {
    unsigned char* to = dst + ((y - dstY) * dstWidth + (rect.x0 - dstX)) * bytesPerElem;
    const unsigned char* from = src + ((y - srcY) * srcWidth + (rect.x0 - srcX)) * bytesPerElem;
    std::memcpy(to, from, rowBytes);
  }
}

} // namespace surface_cache

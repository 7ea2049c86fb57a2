// Inclusive cell rectangles and the copy of a rectangle of cells between two row-major rasters.
#pragma once

#include <cstdint>

namespace surface_cache {

struct CellRect {
  std::int32_t x0, y0, x1, y1;
};

// Whether a and b meet, and where.
bool IntersectCellRects(const CellRect& a, const CellRect& b, CellRect& intersection);
// Whether inner lies wholly in outer.
bool CellRectContains(const CellRect& outer, const CellRect& inner);
// Copies the cells of rect from src to dst; each raster is given by the coordinates of its first
// cell and its width in cells; one memory copy per row.
void CopyCellBlock(const CellRect& rect, unsigned char* dst, std::int32_t dstX, std::int32_t dstY,
                   std::int32_t dstWidth, const unsigned char* src, std::int32_t srcX, std::int32_t srcY,
                   std::int32_t srcWidth, std::int32_t bytesPerElem);
// Floor division (cell -1 lies in tile -1).
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

} // namespace surface_cache

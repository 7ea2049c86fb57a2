// Draws one triangle of a design mesh into a square tile of 32-bit real cells: every covered cell
// gets the height of the triangle's plane at the cell's centre. The triangle is clipped to the tile,
// fanned, and filled in 8 x 8 blocks with 1/16-cell fixed-point coverage.
#pragma once

#include <cstddef>
#include <cstdint>

namespace asbuilt_client_view {

struct DesignMesh;

// tileX, tileY: the cells of the tile's first cell at its level; edge: cells per side (a multiple
// of 8); rowStride in bytes; cellsPerMeter: 1 / meters per cell of the level. The triangle index
// must lie in the mesh.
void RasteriseTriangle(const DesignMesh& mesh, std::size_t triangle, std::int32_t tileX, std::int32_t tileY,
                       std::int32_t edge, unsigned char* tile, std::int32_t rowStride, double cellsPerMeter);

} // namespace asbuilt_client_view

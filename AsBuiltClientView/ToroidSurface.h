// A square ring buffer of 2- or 4-byte cells whose origin moves: panning a view by less than the
// edge moves the origin instead of the memory. Edge and cell size are powers of two, so every wrap
// is a mask on byte offsets.
#pragma once

#include <cstddef>
#include <memory>

namespace asbuilt_client_view {

struct ToroidSurface {
  // Throws std::runtime_error for an edge that is not a power of two or a cell size other than 2
  // or 4.
  ToroidSurface(int edge, int elementSize);

  // Byte offset in buffer of the cell at view position (x, y), 0 <= x, y < edge.
  std::size_t Offset(int x, int y) const
  {
    return std::size_t(((originYBytes + (y << rowShift)) & yByteMask) +
                       ((originXBytes + (x << elementShift)) & xByteMask));
  }
  // Afterwards view position (x, y) addresses the cell that was at (x + dx, y + dy).
  void Move(int dx, int dy);
  void ResetOrigin();
  void CopyOrigin(const ToroidSurface& other);

  int edge = 0;
  int mask = 0;
  int xByteMask = 0;
  int yByteMask = 0;
  int elementSize = 0;
  int rowStride = 0;
  int originX = 0;
  int originY = 0;
  int originXBytes = 0;
  int originYBytes = 0;
  int elementShift = 0;
  int rowShift = 0;
  std::unique_ptr<unsigned char[]> buffer;
};

} // namespace asbuilt_client_view

/*
 * Derives the masks and shifts that turn cell positions into byte offsets, and keeps the origin
 * those offsets start from. A change of origin sets it both in cells and in bytes, so Offset needs
 * only shifts, sums and masks.
 */
#include "AsBuiltClientView/ToroidSurface.h"

#include <bit>
#include <new>
#include <stdexcept>

namespace asbuilt_client_view {

ToroidSurface::ToroidSurface(int edge, int elementSize) : edge(edge), elementSize(elementSize)
{
  if (edge <= 0 || !std::has_single_bit(unsigned(edge)))
    throw std::runtime_error("ToroidSurface edge size must be power of 2");
  mask = edge - 1;
  if (elementSize != 2 && elementSize != 4)
    throw std::runtime_error("ToroidSurface element size must be 2 or 4");
  elementShift = elementSize == 2 ? 1 : 2;
  rowShift = elementShift + std::countr_zero(unsigned(edge));
  rowStride = (edge * elementSize + 3) & ~3;
  buffer.reset(new (std::nothrow) unsigned char[std::size_t(edge) * std::size_t(rowStride)]);
  if (!buffer)
    throw std::runtime_error("ToroidSurface alloc failed");
  xByteMask = mask << elementShift;
  yByteMask = mask << rowShift;
}

void ToroidSurface::Move(int dx, int dy)
{
  // The byte origins are worked out before originX and originY change, or the step would count
  // twice. With edge 256, moving by -1 from 0 gives -1 & 255 = 255.
  originXBytes = ((originX + dx) << elementShift) & xByteMask;
  originYBytes = ((originY + dy) << rowShift) & yByteMask;
  originX = (originX + dx) & mask;
  originY = (originY + dy) & mask;
}

void ToroidSurface::ResetOrigin()
{
  originX = originY = originXBytes = originYBytes = 0;
}

void ToroidSurface::CopyOrigin(const ToroidSurface& other)
{
  // Masked and shifted with this surface's own values, since the other may differ in edge or cell
  // size.
  originX = other.originX & mask;
  originY = other.originY & mask;
  originXBytes = (other.originX << elementShift) & xByteMask;
  originYBytes = (other.originY << rowShift) & yByteMask;
}

} // namespace asbuilt_client_view

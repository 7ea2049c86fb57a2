// Bitmaps as the layer holds them (internal).
//
// Every bitmap keeps its pixels in its own format (1, 4, 8, 16, 24 or 32 bits), laid out as a
// DIB: rows padded to 4 bytes, top-down or bottom-up. A DIB section hands out that very
// memory, so drawing through a DC and writing through the pointer see the same pixels without
// any copy; GDI reads and writes pixels through `Get`/`Set`, which convert to 0x00RRGGBB.
// Device-dependent bitmaps are 32-bit top-down (or 1-bit for monochrome ones).
#pragma once

#include "platform/gui/GdiInternal.h"

namespace platform::gui::detail {

class BitmapObject : public GdiObject {
public:
  BitmapObject() : GdiObject(OBJ_BITMAP) {}

  // Allocates zeroed pixels; false when the size is out of range.
  bool Allocate(int width, int height, int bitsPerPixel, bool topDown);

  int width = 0;
  int height = 0;
  int bpp = 32;
  int stride = 0; // bytes per row, positive
  bool topDown = true;
  bool dib = false;
  DWORD compression = BI_RGB;
  DWORD masks[3] = {0, 0, 0};
  std::vector<RGBQUAD> colors;
  std::vector<std::uint8_t> storage;
  std::uint8_t* bits = nullptr;
  HDC selectedIn = nullptr;

  std::uint8_t* Row(int y) const
  {
    return bits + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
  }
  bool Is565() const { return bpp == 16 && compression == BI_BITFIELDS && masks[1] == 0x07E0; }
  std::uint32_t Get(int x, int y) const;
  void Set(int x, int y, std::uint32_t rgb);
  int NearestIndex(std::uint32_t rgb) const;
  // The value `Get` would return after `Set(rgb)`.
  std::uint32_t Quantise(std::uint32_t rgb) const;
  std::size_t ImageBytes() const { return static_cast<std::size_t>(stride) * height; }
};

BitmapObject* BitmapOf(HBITMAP handle);
// A new bitmap object (not yet registered).
std::unique_ptr<BitmapObject> MakeBitmap(int width, int height, int bpp, bool topDown, bool dib);
// Bytes per DIB row.
std::int64_t DibStride(std::int64_t width, int bpp);

// 0x00RRGGBB pixel values and COLORREF 0x00BBGGRR.
inline std::uint32_t ToPixel(COLORREF c)
{
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ToColorRef(std::uint32_t p)
{
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

} // namespace platform::gui::detail

// Small memory canvases for the GDI tests: a memory DC with a top-down 32-bit DIB section
// whose pixels the test reads directly.
#pragma once

#include "platform/gui/Gdi.h"

#include <cstdint>
#include <string>

namespace gditest {

struct Canvas32 {
  Canvas32(int w, int h, COLORREF fill = RGB(255, 255, 255)) : width(w), height(h)
  {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<std::uint32_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    Fill(fill);
  }
  ~Canvas32()
  {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  Canvas32(const Canvas32&) = delete;
  Canvas32& operator=(const Canvas32&) = delete;

  void Fill(COLORREF c)
  {
    for (int i = 0; i < width * height; ++i)
      bits[i] = Pixel(c);
  }
  // 0x00RRGGBB of a pixel, as GDI stores it.
  static std::uint32_t Pixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
  COLORREF At(int x, int y) const
  {
    std::uint32_t p = bits[y * width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // Pixels of colour c, as a string of '#' and '.' rows (for readable failure messages).
  std::string Picture(COLORREF c) const
  {
    std::string s;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        s += At(x, y) == c ? '#' : '.';
      s += '\n';
    }
    return s;
  }

  int width;
  int height;
  HBITMAP bitmap = nullptr;
  std::uint32_t* bits = nullptr;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
};

} // namespace gditest

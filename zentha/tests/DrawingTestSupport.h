// Small memory canvases for the drawing tests: a memory DC with its own 32-bit bitmap.
#pragma once

#include "platform/gui/Gdi.h"

#include <gtest/gtest.h>

namespace zentha_test {

// Owns the DC and the bitmap for its whole lifetime, so copying is deleted: a second owner would
// delete both handles again.
class MemoryCanvas {
public:
  MemoryCanvas(int width, int height, COLORREF fill) : width_(width), height_(height)
  {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateBitmap(width, height, 1, 32, nullptr);
    // The replaced object is kept because the destructor must select it back before the bitmap can
    // be deleted.
    old_ = SelectObject(dc_, bitmap_);
    Fill(fill);
  }
  ~MemoryCanvas()
  {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // SelectObject returns null on failure, so a non-null old_ also shows that the bitmap really was
  // selected into the DC.
  bool Ok() const { return dc_ && bitmap_ && old_; }

  void Fill(COLORREF colour)
  {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        SetPixelV(dc_, x, y, colour);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  void Set(int x, int y, COLORREF colour) { SetPixelV(dc_, x, y, colour); }

private:
  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

} // namespace zentha_test

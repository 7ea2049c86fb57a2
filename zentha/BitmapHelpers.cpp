#include "zentha/BitmapHelpers.h"

#include "platform/base/Path.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/WinUser.h"
#include "zentha/Conversions.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace qelv_util::mfc {

namespace {

// A header followed by room for the largest colour table, so that reading a palettised
// bitmap cannot write its colours past the structure.
struct BitmapInfoWithColours {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

std::size_t RowBytes(LONG width, WORD bitsPerPixel)
{
  const std::size_t bits = static_cast<std::size_t>(width) * bitsPerPixel;
  const std::size_t bytes = (bits + 31) / 32 * 4;
  return bytes < 4 ? 4 : bytes;
}

// The pixels of `bmp` as a top-down DIB of `bitsPerPixel`; null when not all rows were read.
BYTE* ReadPixels(HBITMAP bmp, WORD bitsPerPixel, BITMAPINFOHEADER& header)
{
  BITMAP bm{};
  if (!bmp || GetObjectW(bmp, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    return nullptr;
  BitmapInfoWithColours info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = bm.bmWidth;
  info.header.biHeight = -bm.bmHeight;
  info.header.biPlanes = bm.bmPlanes;
  info.header.biBitCount = bitsPerPixel;
  info.header.biCompression = BI_RGB;
  BYTE* pixels = new BYTE[RowBytes(bm.bmWidth, bitsPerPixel) * static_cast<std::size_t>(bm.bmHeight)]();
  HDC screen = GetDC(nullptr);
  const int rows = ::GetDIBits(screen, bmp, 0, static_cast<UINT>(bm.bmHeight), pixels,
                               reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != bm.bmHeight) {
    delete[] pixels;
    return nullptr;
  }
  header = info.header;
  return pixels;
}

// The key colour in the form the pixels are read in: 5-5-5 for 16 bits, else 0x00RRGGBB.
std::uint32_t KeyPixel(COLORREF c, WORD bitsPerPixel)
{
  if (bitsPerPixel == 16)
    return ((GetRValue(c) >> 3u) << 10) | ((GetGValue(c) >> 3u) << 5) | (GetBValue(c) >> 3u);
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

std::uint32_t PixelAt(const BYTE* row, int x, WORD bitsPerPixel)
{
  if (bitsPerPixel == 16)
    return row[2 * x] | (row[2 * x + 1] << 8);
  const BYTE* p = row + 4 * static_cast<std::size_t>(x);
  // The fourth byte is not part of the colour.
  return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
}

std::vector<RECT> OpaqueRuns(const BYTE* pixels, const BITMAPINFOHEADER& h, std::uint32_t key)
{
  std::vector<RECT> runs;
  const int width = h.biWidth;
  const int height = -h.biHeight;
  const std::size_t stride = RowBytes(width, h.biBitCount);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = pixels + stride * static_cast<std::size_t>(y);
    int x = 0;
    while (x < width) {
      while (x < width && PixelAt(row, x, h.biBitCount) == key)
        ++x;
      const int start = x;
      while (x < width && PixelAt(row, x, h.biBitCount) != key)
        ++x;
      if (x > start)
        runs.push_back(RECT{start, y, x, y + 1});
    }
  }
  return runs;
}

XFORM Translation(float dx, float dy)
{
  return XFORM{1, 0, 0, 1, dx, dy};
}

} // namespace

BYTE* GetDIBits(HBITMAP bmp, BITMAPINFOHEADER& header)
{
  BITMAP bm{};
  if (!bmp || GetObjectW(bmp, sizeof bm, &bm) == 0)
    return nullptr;
  return ReadPixels(bmp, bm.bmBitsPixel, header);
}

bool RegionFromBitmap(HRGN& rgn, HBITMAP bmp, COLORREF transparent)
{
  BITMAP bm{};
  if (!bmp || GetObjectW(bmp, sizeof bm, &bm) == 0)
    return false;
  // 16-bit pixels are compared in their 5-5-5 form; every other depth is read as 32 bits per
  // pixel, so that the walk always matches the buffer's layout.
  const WORD bits = bm.bmBitsPixel == 16 ? 16 : 32;
  BITMAPINFOHEADER header{};
  BYTE* pixels = ReadPixels(bmp, bits, header);
  if (!pixels)
    return false;
  const std::vector<RECT> runs = OpaqueRuns(pixels, header, KeyPixel(transparent, bits));
  delete[] pixels;

  if (rgn)
    SetRectRgn(rgn, 0, 0, 0, 0);
  else
    rgn = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : runs) {
    HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    CombineRgn(rgn, rgn, part, RGN_OR);
    DeleteObject(part);
  }
  return true;
}

bool RotateBitmap(HDC dc, HBITMAP bmp, float degrees)
{
  BITMAP bm{};
  if (degrees == 0 || !dc || !bmp || GetObjectW(bmp, sizeof bm, &bm) == 0)
    return false;
  const int w = bm.bmWidth;
  const int h = bm.bmHeight;
  HDC source = CreateCompatibleDC(dc);
  HDC target = CreateCompatibleDC(dc);
  HGDIOBJ oldSource = SelectObject(source, bmp);
  // Compatible with the DC that holds the bitmap: a monochrome bitmap stays monochrome.
  HBITMAP rotated = CreateCompatibleBitmap(source, w, h);
  HGDIOBJ oldTarget = rotated ? SelectObject(target, rotated) : nullptr;
  const int oldMode = oldSource && oldTarget ? SetGraphicsMode(target, GM_ADVANCED) : 0;
  if (oldMode != 0) {
    HBRUSH fill = CreateSolidBrush(RGB(128, 128, 0));
    const RECT all{0, 0, w, h};
    FillRect(target, &all, fill);
    DeleteObject(fill);
    // Centre to the origin, rotate, and back: world points map through the rows in this order.
    const double a = _degtorad(degrees);
    const auto c = static_cast<FLOAT>(std::cos(a));
    const auto s = static_cast<FLOAT>(std::sin(a));
    const XFORM toOrigin = Translation(static_cast<FLOAT>(-(w / 2)), static_cast<FLOAT>(-(h / 2)));
    const XFORM rotation{c, s, -s, c, 0, 0};
    const XFORM back = Translation(static_cast<FLOAT>(w / 2), static_cast<FLOAT>(h / 2));
    SetWorldTransform(target, &toOrigin);
    ModifyWorldTransform(target, &rotation, MWT_RIGHTMULTIPLY);
    ModifyWorldTransform(target, &back, MWT_RIGHTMULTIPLY);
    BitBlt(target, 0, 0, w, h, source, 0, 0, SRCCOPY);
    ModifyWorldTransform(target, nullptr, MWT_IDENTITY);
    SetGraphicsMode(target, oldMode);
    BitBlt(source, 0, 0, w, h, target, 0, 0, SRCCOPY);
  }
  if (oldTarget)
    SelectObject(target, oldTarget);
  if (oldSource)
    SelectObject(source, oldSource);
  if (rotated)
    DeleteObject(rotated);
  DeleteDC(target);
  DeleteDC(source);
  return oldMode != 0;
}

void DumpBitmap(HBITMAP bmp, const CString& path)
{
  const int dot = path.ReverseFind(L'.');
  if (!bmp || dot < 0)
    return;
  CString extension = path.Mid(dot + 1);
  extension.MakeLower();
  if (extension == L"bmp" || extension == L"dib")
    platform::gui::SaveBitmapToFile(bmp, path.GetString(), 0);
  else if (extension == L"png")
    platform::gui::SaveBitmapToPng(bmp, platform::MapPath(path.GetString()).c_str());
}

} // namespace qelv_util::mfc

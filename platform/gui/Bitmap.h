// Bitmaps and DIB sections.
//
// A DIB section's pixel pointer is the bitmap's own memory: what a DC draws on it is at once
// visible through the pointer and the other way round, for every format (1, 4, 8, 16 with
// 5-6-5 or 5-5-5 masks, 24 and 32 bits, top-down or bottom-up). Device-dependent bitmaps are
// 32 bits per pixel (monochrome ones 1 bit).
#pragma once

#include "platform/gui/GdiTypes.h"

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
#define CBM_INIT 0x04L

// Rows are counted from the bottom of a bottom-up DIB description, as on Windows. With a null
// `bits`, GetDIBits fills the header (size, image size) and answers TRUE.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, LPBITMAPINFO info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// Rows of the bitmap as a device-dependent bitmap: word-aligned, top-down.
LONG GetBitmapBits(HBITMAP bitmap, LONG bytes, LPVOID bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD bytes, const void* bits);
BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size);

// Bitmap images: from a BMP file with LR_LOADFROMFILE (the name with '\' separators
// accepted), otherwise from the module's bitmap resources. LR_CREATEDIBSECTION keeps the
// file's pixel format, otherwise the bitmap is a 32-bit device-dependent bitmap. Icons and
// cursors (IMAGE_ICON, IMAGE_CURSOR) are served by the icon code (see Icon.h).
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
inline HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name)
{
  return LoadBitmapW(instance, name);
}
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
inline HANDLE LoadImage(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
  return LoadImageW(instance, name, type, cx, cy, flags);
}

namespace platform::gui {

// BMP files: reading checks every size and offset against the data, refusing hostile or
// truncated files (null, nothing allocated beyond the limits); 1/4/8-bit palettised,
// 16/24/32-bit and RLE4/RLE8 files are read.
HBITMAP ReadBmpFile(const wchar_t* path, bool keepFormat);
HBITMAP ReadBmpMemory(const void* data, std::size_t size, bool keepFormat);
// A PNG image as a top-down 32-bit DIB section with premultiplied alpha (AlphaBlend's
// AC_SRC_ALPHA form); null for anything that is not a valid PNG.
HBITMAP ReadPngMemory(const void* data, std::size_t size);
// Writes a bitmap as an uncompressed bottom-up BMP of 24 or 32 bits per pixel (or the
// bitmap's own depth when bitsPerPixel is 0 and that depth is 1, 4, 8, 16, 24 or 32).
bool SaveBitmapToFile(HBITMAP bitmap, const wchar_t* path, int bitsPerPixel);
// The pixels of a DC's canvas or of a bitmap as a PNG (diagnostics and tests).
bool SaveDCToPng(HDC dc, const char* path);
bool SaveBitmapToPng(HBITMAP bitmap, const char* path);

} // namespace platform::gui

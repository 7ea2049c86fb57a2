/*
 * Brings the engine's last frame to a window through a DIB section that is kept from one frame to
 * the next. Copy takes a screen shot, has Reserve provide a bitmap of the client area's size,
 * fills it row by row and blits it. The bitmap, its pixel pointer and its size are set and cleared
 * together, since the pointer is valid just as long as the bitmap.
 */
#include "velmora/simulation/FrameCopy.h"

#include <irrlicht/IImage.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <cstring>

FrameCopy::~FrameCopy()
{
  Release();
}

void FrameCopy::Release()
{
  if (m_bitmap)
    ::DeleteObject(m_bitmap);
  // Deleting the section frees its pixels too, so the pointer must go with it. Clearing the handle
  // makes a second call harmless.
  m_bitmap = nullptr;
  m_bits = nullptr;
  m_width = m_height = 0;
}

bool FrameCopy::Reserve(int width, int height)
{
  if (m_bitmap && width == m_width && height == m_height)
    return true;
  Release();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height; // top-down, as the engine's rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  m_bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!m_bitmap || !bits) {
    Release();
    return false;
  }
  m_bits = static_cast<std::uint32_t*>(bits);
  m_width = width;
  m_height = height;
  return true;
}

bool FrameCopy::Copy(irr::video::IVideoDriver* driver, HWND window)
{
  RECT client{};
  if (!driver || !::GetClientRect(window, &client))
    return false;
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0)
    return false;
  irr::video::IImage* frame = driver->createScreenShot();
  if (!frame)
    return false;
  // With a client width of 801 and a frame 802 wide, w is 801 and the extra column is left out.
  const irr::core::dimension2du size = frame->getDimension();
  const int w = std::min(width, static_cast<int>(size.Width));
  const int h = std::min(height, static_cast<int>(size.Height));
  bool copied = false;
  if (w > 0 && h > 0 && Reserve(width, height)) {
    if (frame->getColorFormat() == irr::video::ECF_A8R8G8B8) {
      const auto* source = static_cast<const std::uint8_t*>(frame->lock());
      // The engine's rows may be longer than w * 4 bytes, so the source steps by its pitch. The
      // section's 32-bit rows have no padding and step by m_width pixels.
      const irr::u32 pitch = frame->getPitch();
      for (int y = 0; y < h; ++y)
        std::memcpy(m_bits + static_cast<size_t>(y) * m_width, source + static_cast<size_t>(y) * pitch,
                    static_cast<size_t>(w) * 4);
      frame->unlock();
    } else {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          m_bits[static_cast<size_t>(y) * m_width + x] =
              frame->getPixel(static_cast<irr::u32>(x), static_cast<irr::u32>(y)).color;
    }
    HDC windowDc = ::GetDC(window);
    if (windowDc) {
      HDC memory = ::CreateCompatibleDC(windowDc);
      // The old object goes back before the DC is deleted, as GDI does not delete a bitmap that is
      // still selected.
      HGDIOBJ old = ::SelectObject(memory, m_bitmap);
      copied = ::BitBlt(windowDc, 0, 0, w, h, memory, 0, 0, SRCCOPY) != FALSE;
      ::SelectObject(memory, old);
      ::DeleteDC(memory);
      ::ReleaseDC(window, windowDc);
    }
  }
  // The screen shot comes with a reference that the caller owns; without this drop each frame
  // would leak an image.
  frame->drop();
  return copied;
}

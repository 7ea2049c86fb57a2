// The 3D view's window copy: the engine renders into its own back buffer; each frame is copied
// into a 32-bit DIB section and from there into the view's client area through the window DC.
// The engine's buffer may be larger than the client area (its sizes are rounded up to even
// numbers); only the client rectangle is copied.
#pragma once

#include "platform/mfc/Afx.h"

#include <cstdint>

namespace irr::video {
class IVideoDriver;
}

class FrameCopy {
public:
  FrameCopy() = default;
  ~FrameCopy();
  FrameCopy(const FrameCopy&) = delete;
  FrameCopy& operator=(const FrameCopy&) = delete;

  // The engine buffer's size for a client area: each side rounded up to an even number, at least 2.
  static int EvenSize(int clientSide) { return clientSide < 2 ? 2 : (clientSide + 1) & ~1; }

  // Copies the driver's last frame into the DIB section (made again when the client size
  // changed) and blits the client rectangle into `window`'s client area. False when there is
  // nothing to copy (no frame, an empty client area, no DC).
  bool Copy(irr::video::IVideoDriver* driver, HWND window);

  // The DIB section's pixels (top-down, 0x00RRGGBB) and size, for the tests and the bench.
  const std::uint32_t* Bits() const { return m_bits; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

private:
  bool Reserve(int width, int height);
  void Release();

  HBITMAP m_bitmap = nullptr;
  std::uint32_t* m_bits = nullptr;
  int m_width = 0;
  int m_height = 0;
};

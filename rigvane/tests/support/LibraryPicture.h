// The machine library's bitmaps read back in tests: a bitmap by id or name with its size and
// pixels, and whether a page picture shows something (it loads by its id, its four corners are
// the pure blue ground the pages leave unpainted, and some pixel of its middle row or column is
// not).
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"

#include <gtest/gtest.h>

namespace rigvanetest {

// A library bitmap loaded by id or name and selected into a memory context, so its size and
// pixels can be read.
class LoadedPicture {
public:
  explicit LoadedPicture(UINT id) { m_loaded = m_bitmap.LoadBitmap(id) != FALSE; Select(); }
  explicit LoadedPicture(const wchar_t* name) { m_loaded = m_bitmap.LoadBitmap(name) != FALSE; Select(); }
  ~LoadedPicture()
  {
    if (m_old)
      m_dc.SelectObject(m_old);
  }
  LoadedPicture(const LoadedPicture&) = delete;
  LoadedPicture& operator=(const LoadedPicture&) = delete;

  bool Loaded() const { return m_loaded; }
  int Width() const { return m_info.bmWidth; }
  int Height() const { return m_info.bmHeight; }
  COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }

private:
  void Select()
  {
    if (!m_loaded || !m_bitmap.GetBitmap(&m_info) || !m_dc.CreateCompatibleDC(nullptr))
      return;
    m_old = m_dc.SelectObject(&m_bitmap);
  }
  CBitmap m_bitmap;
  CDC m_dc;
  CBitmap* m_old = nullptr;
  BITMAP m_info{};
  bool m_loaded = false;
};

inline testing::AssertionResult LibraryPictureShown(UINT id)
{
  constexpr COLORREF kGround = RGB(0, 0, 255);
  LoadedPicture picture(id);
  if (!picture.Loaded())
    return testing::AssertionFailure() << "bitmap " << id << " is not in the library";
  const int w = picture.Width(), h = picture.Height();
  if (w < 2 || h < 2)
    return testing::AssertionFailure() << "bitmap " << id << " holds no image";
  for (const POINT corner : {POINT{0, 0}, POINT{w - 1, 0}, POINT{0, h - 1}, POINT{w - 1, h - 1}})
    if (picture.At(corner.x, corner.y) != kGround)
      return testing::AssertionFailure() << "bitmap " << id << ": corner " << corner.x << "," << corner.y
                                         << " is not the ground";
  for (int i = 0; i < w; ++i)
    if (picture.At(i, h / 2) != kGround)
      return testing::AssertionSuccess();
  for (int i = 0; i < h; ++i)
    if (picture.At(w / 2, i) != kGround)
      return testing::AssertionSuccess();
  return testing::AssertionFailure() << "bitmap " << id << " is blank";
}

} // namespace rigvanetest

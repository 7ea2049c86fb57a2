// Whether a page picture is one of the machine library's bitmaps and shows something: it loads by
// its id, its four corners are the pure blue ground the pages leave unpainted, and some pixel
// of its middle row or column is not.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"

#include <gtest/gtest.h>

namespace rigvanetest {

inline testing::AssertionResult LibraryPictureShown(UINT id)
{
  constexpr COLORREF kGround = RGB(0, 0, 255);
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(id))
    return testing::AssertionFailure() << "bitmap " << id << " is not in the library";
  BITMAP info{};
  if (!bitmap.GetBitmap(&info) || info.bmWidth < 2 || info.bmHeight < 2)
    return testing::AssertionFailure() << "bitmap " << id << " holds no image";
  CDC memory;
  if (!memory.CreateCompatibleDC(nullptr))
    return testing::AssertionFailure() << "no memory context";
  CBitmap* old = memory.SelectObject(&bitmap);
  const int w = info.bmWidth, h = info.bmHeight;
  testing::AssertionResult result = testing::AssertionSuccess();
  for (const POINT corner : {POINT{0, 0}, POINT{w - 1, 0}, POINT{0, h - 1}, POINT{w - 1, h - 1}})
    if (memory.GetPixel(corner.x, corner.y) != kGround) {
      result = testing::AssertionFailure() << "bitmap " << id << ": corner " << corner.x << "," << corner.y
                                           << " is not the ground";
      break;
    }
  bool drawn = false;
  for (int i = 0; i < w && !drawn; ++i)
    drawn = memory.GetPixel(i, h / 2) != kGround;
  for (int i = 0; i < h && !drawn; ++i)
    drawn = memory.GetPixel(w / 2, i) != kGround;
  memory.SelectObject(old);
  if (result && !drawn)
    result = testing::AssertionFailure() << "bitmap " << id << " is blank";
  return result;
}

} // namespace rigvanetest

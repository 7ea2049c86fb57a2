// A line of a dialog's text on the screen of the running program: the text is drawn here with the
// program's own drawing layer the way a dialog's static text is drawn (the templates' 8-point
// dialog font, black on the dialog colour), cut to the pixels its letters change, and looked for
// pixel for pixel in a picture of the screen. The same layer and fonts draw both, so a line that
// is shown matches exactly and one that says anything else does not.
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Font.h"
#include "platform/gui/GdiObjects.h"
#include "platform/gui/ResourceDialog.h"
#include "testsupport/XScreenGrab.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace xvfbprogram {

struct TextInk {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels; // 0xRRGGBB, rows top-down
  bool Empty() const { return width == 0; }
};

// `text` as a dialog's static text draws it, cut to its letters' box: in `colour` on
// `background` (a list's or an edit's text is drawn the same way on the window colour).
inline TextInk DialogTextInk(const std::wstring& text, COLORREF background, COLORREF colour)
{
  constexpr int kWidth = 600, kHeight = 40;
  TextInk ink;
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dc || !bitmap || !bits) {
    if (bitmap)
      DeleteObject(bitmap);
    if (dc)
      DeleteDC(dc);
    return ink;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  // FONT 8, "MS Sans Serif" of the templates at 96 dots an inch.
  LOGFONTW lf{};
  lf.lfHeight = -platform::gui::DialogMulDiv(8, 96, 72);
  std::wcsncpy(lf.lfFaceName, L"MS Sans Serif", LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  HBRUSH brush = CreateSolidBrush(background);
  RECT all{0, 0, kWidth, kHeight};
  FillRect(dc, &all, brush);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  RECT at{4, 4, kWidth - 4, kHeight - 4};
  DrawTextW(dc, text.c_str(), -1, &at, DT_WORDBREAK | DT_EXPANDTABS);
  const auto* p = static_cast<const std::uint32_t*>(bits);
  const std::uint32_t paper = p[0] & 0xFFFFFF;
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if ((p[y * kWidth + x] & 0xFFFFFF) != paper) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right >= left) {
    ink.width = right - left + 1;
    ink.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        ink.pixels.push_back(p[y * kWidth + x] & 0xFFFFFF);
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(brush);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return ink;
}

// The leftmost `width` columns of `ink` (all of it when it is narrower): what a list box shows of
// a line wider than itself, which it cuts at its right edge.
inline TextInk LeftOfInk(const TextInk& ink, int width)
{
  if (width >= ink.width)
    return ink;
  TextInk left;
  left.width = std::max(width, 0);
  left.height = left.width > 0 ? ink.height : 0;
  for (int y = 0; y < left.height; ++y) {
    const auto row = ink.pixels.begin() + static_cast<std::ptrdiff_t>(y) * ink.width;
    left.pixels.insert(left.pixels.end(), row, row + left.width);
  }
  return left;
}

// Where `shot` holds `ink`, pixel for pixel: the top left corner of the first match at or right
// of column `fromX`, rows top-down; (-1, -1) when there is none.
inline std::pair<int, int> FindInk(const xgrab::Picture& shot, const TextInk& ink, int fromX = 0)
{
  if (ink.Empty() || shot.width < ink.width || shot.height < ink.height)
    return {-1, -1};
  for (int y = 0; y + ink.height <= shot.height; ++y)
    for (int x = std::max(fromX, 0); x + ink.width <= shot.width; ++x) {
      bool same = true;
      for (int j = 0; j < ink.height && same; ++j) {
        const std::uint32_t* row = &shot.pixels[static_cast<size_t>(y + j) * shot.width + x];
        const std::uint32_t* want = &ink.pixels[static_cast<size_t>(j) * ink.width];
        same = std::equal(want, want + ink.width, row);
      }
      if (same)
        return {x, y};
    }
  return {-1, -1};
}

// Whether `shot` holds `ink` somewhere, pixel for pixel.
inline bool ShowsInk(const xgrab::Picture& shot, const TextInk& ink)
{
  return FindInk(shot, ink).first >= 0;
}

// Whether `shot` shows `text` somewhere, pixel for pixel, as a dialog draws its static text
// (black on the dialog colour) or in `colour` on `background`.
inline bool ShowsDialogText(const xgrab::Picture& shot, const std::wstring& text,
                            COLORREF background = GetSysColor(COLOR_3DFACE), COLORREF colour = RGB(0, 0, 0))
{
  return ShowsInk(shot, DialogTextInk(text, background, colour));
}

} // namespace xvfbprogram

// Counts the colours of a drawn preview: its section's green, its white background and the rest,
// over the inside of a box (its one-pixel border left out), from any source of 0xRRGGBB or
// COLORREF pixels (green and white read the same in both).
#pragma once

struct PreviewColours {
  int green = 0;
  int white = 0;
  int other = 0;
};

template <class PixelAt>
PreviewColours CountPreviewColours(int left, int top, int right, int bottom, PixelAt pixelAt)
{
  PreviewColours counts;
  for (int y = top + 1; y < bottom - 1; ++y)
    for (int x = left + 1; x < right - 1; ++x) {
      const auto c = pixelAt(x, y);
      if (c == 0x00FF00)
        ++counts.green;
      else if (c == 0xFFFFFF)
        ++counts.white;
      else
        ++counts.other;
    }
  return counts;
}

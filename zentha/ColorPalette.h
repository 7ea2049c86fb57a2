// The suite's fixed table of 256 colours. Design and project files, layers and imported
// drawings store a colour as a one-byte index into it; the colour dialog shows it, the views
// draw with it and the import code maps any colour to its nearest index.
//
// The order follows the drawing-exchange colour numbers 1 to 255 (entry i is colour number
// i + 1): nine basic colours (0 to 8), 24 hues of 10 shades each (9 to 248), six greys
// (249 to 254), and white again at 255.
#pragma once

#include "platform/base/WinTypes.h"

namespace qelv_util {

class ColorPalette {
public:
  static constexpr int PALETTE_SIZE = 256;
  static constexpr int PALETTE_SECOND_START_INDEX = 0; // the nine basic colours
  static constexpr int PALETTE_SECOND_END_INDEX = 8;
  static constexpr int PALETTE_LARGE_START_INDEX = 9; // the 240 shaded hues
  static constexpr int PALETTE_LARGE_END_INDEX = 248;
  static constexpr int PALETTE_THIRD_START_INDEX = 249; // the six greys
  static constexpr int PALETTE_THIRD_END_INDEX = 254;
  static constexpr BYTE PALETTE_WHITE_INDEX = 6;

  // The table every constructed palette starts from (COLORREF 0x00BBGGRR).
  static const COLORREF DefaultColorPalette[PALETTE_SIZE];

  // A copy of the default table.
  ColorPalette();

  // The entry of an index (every byte is a valid index).
  COLORREF operator[](BYTE index) const { return m_colors[index]; }

  // Replaces all 256 entries from `src` / writes all 256 entries to `dst`; a null pointer
  // changes nothing.
  void FromMemory(const DWORD* src);
  void ToMemory(DWORD* dst) const;

  // The index of the entry nearest to `c`: the first entry equal to it, else the first entry
  // with the smallest sum over the three channels of |difference * 100 / 255| (each term cut
  // toward zero before its absolute value); the red channel of `c` when no entry came closer
  // than 300.
  BYTE FindClosestColor(COLORREF c) const;

  static int GetSize() { return PALETTE_SIZE; }
  static int GetSecondPaletteStartIndex() { return PALETTE_SECOND_START_INDEX; }
  static int GetSecondPaletteEndIndex() { return PALETTE_SECOND_END_INDEX; }
  static int GetLargePaletteStartIndex() { return PALETTE_LARGE_START_INDEX; }
  static int GetLargePaletteEndIndex() { return PALETTE_LARGE_END_INDEX; }
  static int GetThirdPaletteStartIndex() { return PALETTE_THIRD_START_INDEX; }
  static int GetThirdPaletteEndIndex() { return PALETTE_THIRD_END_INDEX; }
  static BYTE GetWhiteColorIndex() { return PALETTE_WHITE_INDEX; }

private:
  COLORREF m_colors[PALETTE_SIZE];
};

static_assert(sizeof(ColorPalette) == 1024, "a palette is exactly its 256 colours");

} // namespace qelv_util

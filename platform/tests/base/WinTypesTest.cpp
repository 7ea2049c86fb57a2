/*
 * Checks integer widths and the macros that pack and unpack colours, words and mouse coordinates.
 */
#include "platform/base/WinTypes.h"

#include <gtest/gtest.h>

TEST(WinTypes, WindowsIntegersKeepTheirWindowsWidths)
{
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(DWORD), 4u);
  EXPECT_EQ(sizeof(UINT), 4u);
  EXPECT_EQ(sizeof(WPARAM), sizeof(void*));
  EXPECT_EQ(sizeof(LRESULT), sizeof(void*));
  // LONG is signed and wraps as a 32-bit value would.
  LONG l = 0x7FFFFFFF;
  // The addition is done as DWORD because signed overflow is undefined in C++; 0x80000000 cast
  // back to LONG is negative.
  EXPECT_LT(static_cast<LONG>(static_cast<DWORD>(l) + 1u), 0);
}

TEST(WinTypes, RgbPacksRedInTheLowByte)
{
  struct Case {
    BYTE r, g, b;
    COLORREF packed;
  };
  // Unequal bytes in the last row expose a swapped channel: 0x12 + (0x34 << 8) + (0x56 << 16) =
  // 0x563412.
  const Case cases[] = {
      {0, 0, 0, 0x000000},       {255, 0, 0, 0x0000FF},     {0, 255, 0, 0x00FF00},
      {0, 0, 255, 0xFF0000},     {128, 128, 0, 0x008080},   {0x12, 0x34, 0x56, 0x563412},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RGB(c.r, c.g, c.b), c.packed);
    EXPECT_EQ(GetRValue(c.packed), c.r);
    EXPECT_EQ(GetGValue(c.packed), c.g);
    EXPECT_EQ(GetBValue(c.packed), c.b);
  }
}

TEST(WinTypes, WordMacrosSplitAndJoin)
{
  EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
  EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
  EXPECT_EQ(MAKELONG(0x5678, 0x1234), 0x12345678u);
  EXPECT_EQ(LOBYTE(0xABCD), 0xCD);
  EXPECT_EQ(HIBYTE(0xABCD), 0xAB);
  // Mouse coordinates are signed 16-bit halves.
  const LPARAM lp = MAKELPARAM(static_cast<WORD>(-5), 300);
  // -5 is stored as 0xFFFB, so the macro must sign-extend; LOWORD would give 65531.
  EXPECT_EQ(GET_X_LPARAM(lp), -5);
  EXPECT_EQ(GET_Y_LPARAM(lp), 300);
}

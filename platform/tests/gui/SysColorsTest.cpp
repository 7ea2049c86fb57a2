// SetSysColors: the colour table, its brushes and the windows that hear of the change.
#include "platform/gui/SysColors.h"

#include "platform/gui/Display.h"
#include "platform/gui/GdiObjects.h"
#include "platform/gui/WinUser.h"

#include <gtest/gtest.h>

namespace {

// Swaps two system colours through SetSysColors, checks the colour table, the existing brush and
// the message sent to windows, then puts the old colours back. The listener is a top-level window
// whose procedure counts WM_SYSCOLORCHANGE. Procedure and test share that count through a
// function-local static, which must be zeroed just before the call under test.
int& ChangesSeen()
{
  static int seen = 0;
  return seen;
}

LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_SYSCOLORCHANGE)
    ++ChangesSeen();
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(SysColors, SetSysColorsChangesColoursAndBrushesAndNotifies)
{
  platform::gui::UseHeadlessDisplay(640, 480);
  WNDCLASSW wc{};
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = L"VelmoraSysColorTest";
  RegisterClassW(&wc);
  HWND top = CreateWindowExW(0, L"VelmoraSysColorTest", L"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_TRUE(top);
  const INT elements[] = {COLOR_BTNFACE, COLOR_WINDOWTEXT};
  const COLORREF before[] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWTEXT)};
  // Taken before the change, so the later checks show the same handle carrying the new colour.
  HBRUSH faceBrush = GetSysColorBrush(COLOR_BTNFACE);
  const COLORREF changed[] = {RGB(1, 2, 3), RGB(4, 5, 6)};
  ChangesSeen() = 0;
  ASSERT_TRUE(SetSysColors(2, elements, changed));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(4, 5, 6));
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), faceBrush) << "the brush handle stays";
  LOGBRUSH lb{};
  ASSERT_TRUE(GetObjectW(faceBrush, sizeof lb, &lb));
  EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
  // Two colours changed in one call, yet the window hears one message.
  EXPECT_EQ(ChangesSeen(), 1);

  // One bad index refuses the whole call.
  const INT bad[] = {COLOR_BTNFACE, 99};
  SetLastError(0);
  // The valid index comes first, so the unchanged face colour shows that nothing is applied before
  // the bad index is found.
  EXPECT_FALSE(SetSysColors(2, bad, before));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));

  ASSERT_TRUE(SetSysColors(2, elements, before));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), before[0]);
  ASSERT_TRUE(GetObjectW(faceBrush, sizeof lb, &lb));
  EXPECT_EQ(lb.lbColor, before[0]);
  DestroyWindow(top);
}

} // namespace

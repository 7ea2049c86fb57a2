// The scoped hourglass: nested and copied wait cursors put back the cursor that was up before the
// outermost one.
#include "platform/mfc/WaitCursor.h"
#include "platform/gui/WinUser.h"

#include <gtest/gtest.h>

#include <optional>

TEST(WaitCursor, ShowsTheHourglassUntilTheOutermostGoes)
{
  HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
  HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
  HCURSOR cross = ::LoadCursorW(nullptr, IDC_CROSS);
  ASSERT_NE(arrow, wait);
  ::SetCursor(cross);
  {
    CWaitCursor outer;
    EXPECT_EQ(::GetCursor(), wait);
    std::optional<CWaitCursor> copy;
    {
      CWaitCursor inner;
      copy.emplace(inner);
      ::SetCursor(arrow);
      inner.Restore();
      EXPECT_EQ(::GetCursor(), wait);
    }
    EXPECT_EQ(::GetCursor(), wait) << "the copy still waits";
    copy.reset();
    EXPECT_EQ(::GetCursor(), wait) << "the outer one still waits";
  }
  EXPECT_EQ(::GetCursor(), cross);
}

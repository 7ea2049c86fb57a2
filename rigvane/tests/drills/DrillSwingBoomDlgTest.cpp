// The drill's swing-boom page in the running setup wizard: the live swing reading of a test
// source shown after one wrap with one decimal on each tick of the page's timer (the test sends
// the ticks), the zero button only while there is a reading and its question, leaving writing
// the offsets and node 0, returning restarting the timer with a blank read-out, and an empty
// value keeping the page.
#include "rigvane/drills/DrillSwingBoomDlg.h"

#include "pemrin/machinefile/XMLBoomRecords.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace drill_swing_boom_page_test {

using Page = CDrillSwingBoomDlg;

class DrillSwingBoomPageTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    UseMetres();
    XMLDrill drill;
    drill.BoomPivotAheadOfSwingPivot = 1.25;
    drill.BoomPivotRightOfSwingPivot = -0.5;
    drill.BoomSwingSensorRotationOffset = 0.1;
    drill.BoomSwingSensor.NodeID = 7;
    ASSERT_TRUE(File().ModifyRecord(drill, true));
  }
  Page* Open()
  {
    return OpenOn<Page>([this](Page& page) {
      page.SetSwingSource([this] { return reading; });
      page.SetTimerPeriod(0x7FFFFFFF); // the test sends the ticks
    });
  }
  void Tick(Page& page)
  {
    ::SendMessageW(page.m_hWnd, WM_TIMER, Page::kTimer, 0);
    dlgtest::Pump();
  }
  static std::wstring ReadOut(Page& page) { return Text(::GetDlgItem(page.m_hWnd, Page::kRotation)); }
  static bool ZeroShown(Page& page)
  {
    return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, Page::kZero)) != FALSE;
  }
  XMLDrill ReadDrill()
  {
    XMLDrill drill;
    EXPECT_TRUE(File().ExtractRecord(drill, 0));
    return drill;
  }

  double reading = GEO_UNSET;
};

} // namespace drill_swing_boom_page_test

using namespace drill_swing_boom_page_test;

TEST_F(DrillSwingBoomPageTest, TheReadOutShowsTheLiveSwingWrappedOnceWithOneDecimal)
{
  struct Case {
    double radians;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {3.5, L"-159.5"}, {-3.5, L"159.5"}, {3.0, L"171.9"}, {0.0, L"0.0"}, {GEO_UNSET, L""},
  };
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(SheetWindow()), L"Drill Boom Rotation");
  EXPECT_TRUE(page->TimerRunning());
  EXPECT_EQ(ReadOut(*page), L"") << "blank until the first tick";
  EXPECT_FALSE(ZeroShown(*page));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, Page::kRight)))
      << "the sideways offset is hidden";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radians);
    reading = c.radians;
    Tick(*page);
    const std::wstring shown = ReadOut(*page);
    EXPECT_EQ(shown.rfind(c.shown, 0), 0u) << std::string(shown.begin(), shown.end());
    EXPECT_EQ(shown.empty(), *c.shown == L'\0');
    EXPECT_EQ(ZeroShown(*page), c.radians != GEO_UNSET);
  }
  // Without a source there is never a reading.
  EXPECT_EQ(Page::NormaliseSwing(GEO_UNSET), GEO_UNSET);
}

TEST_F(DrillSwingBoomPageTest, ZeroTakesTheReadingOffTheOffsetWhenConfirmed)
{
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  reading = 0.25;
  Tick(*page);
  ASSERT_TRUE(ZeroShown(*page));
  answer = IDCANCEL;
  Click(*page, Page::kZero);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Confirm boom has zero rotation and press Ok to continue.");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
  EXPECT_DOUBLE_EQ(page->RotationOffset(), 0.1);
  answer = IDOK;
  // A click on the page's corner first keeps the two clicks from being one double click.
  dlgtest::Click(page->m_hWnd, 1, 1);
  dlgtest::Pump();
  Click(*page, Page::kZero);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_DOUBLE_EQ(page->RotationOffset(), 0.1 - 0.25);

  // Leaving writes the offsets, the new rotation offset and node 0 (the only entry "?").
  Retype(*page, Page::kAhead, L"2.5");
  PressNext();
  EXPECT_EQ(ActivePage(), after);
  EXPECT_FALSE(page->TimerRunning());
  const XMLDrill drill = ReadDrill();
  EXPECT_DOUBLE_EQ(drill.BoomPivotAheadOfSwingPivot, 2.5);
  EXPECT_DOUBLE_EQ(drill.BoomPivotRightOfSwingPivot, -0.5);
  EXPECT_DOUBLE_EQ(drill.BoomSwingSensorRotationOffset, 0.1 - 0.25);
  EXPECT_EQ(drill.BoomSwingSensor.NodeID, 0u);

  // Back again: the timer runs again, the read-out starts blank, the stored values are shown.
  PressBack();
  ASSERT_EQ(ActivePage(), page);
  EXPECT_TRUE(page->TimerRunning());
  EXPECT_EQ(ReadOut(*page), L"");
  EXPECT_FALSE(ZeroShown(*page));
  EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, Page::kAhead)).rfind(L"2.5", 0), 0u);
}

TEST_F(DrillSwingBoomPageTest, AnEmptyAheadOffsetKeepsThePage)
{
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  Retype(*page, Page::kAhead, L"");
  PressNext();
  EXPECT_EQ(ActivePage(), page);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
}

// The printed title block on an A4 raster page of 254 dots per inch, where one tenth of a
// millimetre of the low-metric mapping mode is one pixel: its rectangles, its date text from a
// fixed clock, and the frames, arrow and scale bars at their pixels.
#include "pemrin/PrintTitleBlock.h"
#include "platform/gui/GdiPrint.h"
#include "platform/mfc/Afx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>

namespace {

// A title block printed at a fixed local time.
class CFixedClockTitleBlock : public CPrintTitleBlock {
public:
  using CPrintTitleBlock::CPrintTitleBlock;
  SYSTEMTIME time{2024, 3, 2, 5, 14, 7, 9, 0};

protected:
  SYSTEMTIME PrintTime() const override { return time; }
};

class PrintTitleBlockTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_path = std::filesystem::path(::testing::TempDir()) / "titleblock.pdf";
    m_hdc = platform::gui::CreatePdfDC(m_path.wstring().c_str(), 210, 297, 254);
    ASSERT_NE(m_hdc, nullptr);
    DOCINFO doc{sizeof(DOCINFO), L"Title block", nullptr, nullptr, 0};
    ASSERT_GT(StartDoc(m_hdc, &doc), 0);
    ASSERT_GT(StartPage(m_hdc), 0);
    m_dc.Attach(m_hdc);
  }
  void TearDown() override
  {
    m_dc.Detach();
    EndPage(m_hdc);
    EndDoc(m_hdc);
    DeleteDC(m_hdc);
    std::filesystem::remove(m_path);
  }
  // Whether the page pixel at low-metric (x, y) is black (the block restores the text mode).
  bool Black(int x, int y) const { return GetPixel(m_hdc, x, -y) == RGB(0, 0, 0); }
  bool White(int x, int y) const { return GetPixel(m_hdc, x, -y) == RGB(255, 255, 255); }
  int DarkPixels(const CRect& r) const
  {
    int dark = 0;
    for (int y = r.bottom; y < r.top; ++y)
      for (int x = r.left; x < r.right; ++x)
        dark += GetRValue(GetPixel(m_hdc, x, -y)) < 128;
    return dark;
  }

  std::filesystem::path m_path;
  HDC m_hdc = nullptr;
  CDC m_dc;
};

} // namespace

TEST_F(PrintTitleBlockTest, DividesTheA4PageIntoMapAndTitleStrip)
{
  CPrintTitleBlock block(&m_dc);
  CRect map, title;
  block.GetMapRect(map);
  block.GetTitleRect(title);
  EXPECT_TRUE(map.EqualRect(CRect(20, -20, 2080, -2714)))
      << map.left << "," << map.top << "," << map.right << "," << map.bottom;
  EXPECT_TRUE(title.EqualRect(CRect(20, -2714, 2080, -2950)))
      << title.left << "," << title.top << "," << title.right << "," << title.bottom;

  block.SetMargins(100, 50, 30, 40);
  block.GetMapRect(map);
  block.GetTitleRect(title);
  EXPECT_TRUE(map.EqualRect(CRect(100, -30, 2050, -2694)))
      << map.left << "," << map.top << "," << map.right << "," << map.bottom;
  EXPECT_TRUE(title.EqualRect(CRect(100, -2694, 2050, -2930)))
      << title.left << "," << title.top << "," << title.right << "," << title.bottom;
  EXPECT_EQ(block.GetTopMargin(), 30.0);
  EXPECT_EQ(block.GetBottomMargin(), 40.0);

  // Without a device context nothing is computed or drawn.
  CPrintTitleBlock none(nullptr);
  none.GetMapRect(map);
  EXPECT_TRUE(map.IsRectNull());
  none.PrintTitleBlock(0);
}

TEST_F(PrintTitleBlockTest, DateTextFollowsTheDateType)
{
  CFixedClockTitleBlock block(&m_dc);
  struct Case {
    int type;
    const wchar_t* text;
  };
  for (const Case c : {Case{1, L"03/05/2024"}, Case{2, L"03/05/2024, 14:07:09"}, Case{7, L""}}) {
    block.SetDateType(static_cast<titleblock_DateType>(c.type));
    EXPECT_STREQ(block.DateText(block.time).GetString(), c.text) << c.type;
  }
  block.SetDateType(titleblock_LongDate);
  const CString longDate = block.DateText(block.time);
  EXPECT_EQ(longDate.Find(L"Date : "), 0) << longDate.GetString();
  EXPECT_NE(longDate.Find(L"2024"), -1) << longDate.GetString();
}

TEST_F(PrintTitleBlockTest, FramesArrowAndTextsLandOnTheirPixels)
{
  CFixedClockTitleBlock block(&m_dc);
  block.SetStrings(L"Plan view", L"Road 7", L"", L"/srv/jobs/road7/plan.dxf");
  block.SetCommentString(L"Checked");
  block.SetDateType(titleblock_MonthDayYear);
  block.SetNorthArrow(1, 0.0);
  block.PrintTitleBlock(0);

  // The page frame and the title frame.
  EXPECT_TRUE(Black(20, -1000));
  EXPECT_TRUE(Black(1000, -20));
  EXPECT_TRUE(Black(1500, -2714));
  EXPECT_TRUE(White(1500, -2700)) << "the map area is left to the caller";
  EXPECT_TRUE(White(1500, -1000));
  // Arrow at angle 0: its tip 54 above the centre (1996, -2798).
  EXPECT_TRUE(Black(1996, -2744));
  EXPECT_TRUE(White(1996, -2741));
  // Texts: row 1 holds the first line, row 3 (no project name) nothing, the date box the date.
  EXPECT_GT(DarkPixels(CRect(50, -2740, 1000, -2766)), 20);
  EXPECT_EQ(DarkPixels(CRect(50, -2858, 1000, -2884)), 0);
  EXPECT_GT(DarkPixels(CRect(1100, -2900, 2060, -2940)), 20);
}

TEST_F(PrintTitleBlockTest, ArrowTurnsClockwiseAndScaleBarsNeedALength)
{
  CFixedClockTitleBlock block(&m_dc);
  block.SetNorthArrow(1, std::numbers::pi / 2);
  block.SetHScaleBar(L"10 m", 0);
  block.SetVScaleBar(L"5 m", 0);
  block.PrintTitleBlock(0);
  EXPECT_TRUE(Black(2050, -2798)) << "a quarter turn points the arrow right";
  EXPECT_FALSE(Black(1996, -2744));
  // No bar and no label for a length of 0.
  EXPECT_EQ(DarkPixels(CRect(40, -80, 600, -160)), 0);
  EXPECT_EQ(DarkPixels(CRect(40, -190, 140, -700)), 0);

  CPrintTitleBlock bars(&m_dc);
  bars.SetHScaleBar(L"10 m", 500);
  bars.SetVScaleBar(L"5 m", 400);
  bars.PrintTitleBlock(0);
  // Horizontal: ticks at x 50 and 550 from y -90 to -120, the bar at -105.
  EXPECT_TRUE(Black(50, -110));
  EXPECT_TRUE(Black(550, -110));
  EXPECT_TRUE(Black(300, -105));
  // Vertical: ticks at y -200 and -600, the bar at x 65.
  EXPECT_TRUE(Black(55, -200));
  EXPECT_TRUE(Black(55, -600));
  EXPECT_TRUE(Black(65, -400));
}

// The excavator's laser receiver page in a running setup wizard on the headless screen: the
// offsets and the angle from the record over the page's defaults, the plumb calibration (asked
// first; without the hub the stick is taken as level), the angle shown but never typed, an empty
// offset keeping the page, and the record written on leaving in 2D use with the sensor input as
// its connection; and the plumb angle's arithmetic as a table.
#include "rigvane/excavators/ExcavatorHobriskDlg.h"

#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <numbers>

namespace excavator_hobrisk_page_test {

using Page = CExcavatorHobriskDlg;
constexpr double kPi = std::numbers::pi;

TEST(ExcavatorHobriskPage, ThePlumbAngleTurnsTheWrappedPitchAQuarter)
{
  const struct {
    double pitch, offset, angle;
  } cases[] = {
      {0.0, 0.0, -kPi / 2.0},
      {1.5, 2.0, -(3.5 - 2.0 * kPi + kPi / 2.0)}, // 3.5 wraps to -2.783: 1.212
      {-2.0, -2.0, -(-4.0 + 2.0 * kPi + kPi / 2.0)},
      {0.5, 0.1, -(0.6 + kPi / 2.0)},
      {kPi, 0.0, -(kPi + kPi / 2.0)}, // π itself is not wrapped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pitch + c.offset);
    EXPECT_NEAR(Page::PlumbAngle(c.pitch, c.offset), c.angle, 1e-12);
  }
  EXPECT_NEAR(Page::PlumbAngle(1.5, 2.0), 1.212, 5e-4);
}

class ExcavatorHobriskPageTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    UseMetres();
  }
  Page* Open(const wchar_t* sensorInput = L"DO1")
  {
    return OpenOnMade<Page>([sensorInput] {
      CRigvanePage::m_sensorInput = sensorInput;
      return new Page();
    });
  }
  bool ReadLaser(XMLHobrisk& laser)
  {
    laser = XMLHobrisk();
    return File().ExtractRecord(laser);
  }
};

TEST_F(ExcavatorHobriskPageTest, AFreshFileGetsTheRecordWithTheCalibratedAngle)
{
  XMLExcavator excavator;
  excavator.StickSensorPitchOffset = 0.2;
  WriteExcavator(excavator);
  XMLHobrisk laser;
  ASSERT_FALSE(ReadLaser(laser));
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(SheetWindow()), L"Hobrisk");
  EXPECT_EQ(page->Tabs().GetItemCount(), 2);
  EXPECT_EQ(page->Tabs().GetCurSel(), 0);
  EXPECT_DOUBLE_EQ(page->Offset(Page::kAlong).m_value, 1.0);
  EXPECT_DOUBLE_EQ(page->Offset(Page::kLeft).m_value, 0.0);
  EXPECT_DOUBLE_EQ(page->Offset(Page::kAbove).m_value, 0.15);
  EXPECT_DOUBLE_EQ(page->RotationAngle(), -0.2) << "the record's offset less the stick's";
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, Page::kCalibrate)));

  answer = IDOK;
  page->Calibrate();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Move stick until Hobrisk is plumb then press OK to calibrate.");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
  EXPECT_DOUBLE_EQ(page->RotationAngle(), -kPi / 2.0) << "without the hub: minus 90 degrees";

  Retype(*page, Page::kAlong, L"1.4");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  ASSERT_TRUE(ReadLaser(laser));
  EXPECT_DOUBLE_EQ(laser.LaserOffsetAlongPivotLine, 1.4);
  EXPECT_DOUBLE_EQ(laser.LaserOffsetAbovePivotLine, 0.15);
  EXPECT_NEAR(laser.LaserSensorRotationOffset, 0.2 - kPi / 2.0, 1e-6) << "the file keeps six decimals";
  EXPECT_EQ(laser.LaserConnectionType, L"DO1");
  EXPECT_TRUE(laser.Use2DMode);
  EXPECT_TRUE(laser.Use3DMode);
  EXPECT_TRUE(laser.LaserMountedLeftSide);
}

TEST_F(ExcavatorHobriskPageTest, CancelledCalibrationAndTypedAngleLeaveTheAngle)
{
  XMLHobrisk stored;
  stored.Use3DMode = true;
  stored.LaserSensorRotationOffset = 0.5;
  stored.LaserOffsetAlongPivotLine = 2.0;
  ASSERT_TRUE(File().ModifyRecord(stored, true));
  WriteExcavator(XMLExcavator{});
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_DOUBLE_EQ(page->Offset(Page::kAlong).m_value, 2.0);
  answer = IDCANCEL;
  page->Calibrate();
  EXPECT_DOUBLE_EQ(page->RotationAngle(), 0.5);
  HWND angle = ::GetDlgItem(page->m_hWnd, Page::kAngle);
  EXPECT_TRUE(::GetWindowLongW(angle, GWL_STYLE) & ES_READONLY) << "the angle is shown, not typed";
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  XMLHobrisk laser;
  ASSERT_TRUE(ReadLaser(laser));
  EXPECT_DOUBLE_EQ(laser.LaserSensorRotationOffset, 0.5);
}

TEST_F(ExcavatorHobriskPageTest, AnEmptyOffsetKeepsThePage)
{
  for (UINT id : {Page::kAbove, Page::kLeft, Page::kAlong}) {
    SCOPED_TRACE(id);
    CloseWizard();
    boxes.clear();
    Page* page = Open();
    ASSERT_NE(page, nullptr);
    const std::wstring before = FileText();
    Retype(*page, id, L"");
    PressNext();
    EXPECT_EQ(ActivePage(), page);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    EXPECT_EQ(FileText(), before);
  }
}

} // namespace excavator_hobrisk_page_test

// The calibrated-values view of a mastless dozer's inertial slope sensors, on a headless screen:
// each edit follows its sensor on the timer, the frame's slope carries its fixed angle, a sensor
// without a valid slope shows nothing, and a machine without a frame sensor never reads it.
#include "dovrel/dialogs/EbriskPlusSlopeDlg.h"
#include "DialogsTestSupport.h"

#include <gtest/gtest.h>

using namespace dialogtest;

namespace {

// A slope sensor that counts how often it is read.
class CountedSensor : public TestSlopeSensor {
public:
  explicit CountedSensor(double slope) : TestSlopeSensor(SLOPE_AXIS_CROSS, slope) {}
  bool GetSlope(double& slope) override
  {
    ++reads;
    return TestSlopeSensor::GetSlope(slope);
  }
  int reads = 0;
};

class EbriskPlus : public DialogsFixture {
protected:
  std::optional<CEbriskPlusSlopeDlg> dlg_;
  CountedSensor blade{0.01}, bladeMain{-0.02}, body{0.03}, bodyMain{0.04}, frame{0.05};

  CEbriskPlusSlopeDlg& Make(bool hideFrame)
  {
    dlg_.emplace(&blade, &bladeMain, &body, &bodyMain, &frame, 0.1, -0.2, 0.3, 0.006, hideFrame, nullptr);
    return *dlg_;
  }
  void TearDown() override
  {
    if (dlg_)
      Close(*dlg_);
    dlg_.reset();
    DialogsFixture::TearDown();
  }
};

} // namespace

TEST_F(EbriskPlus, EachEditFollowsItsSensorAndTheFrameCarriesItsAngle)
{
  CEbriskPlusSlopeDlg& dlg = Make(false);
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Ebrisk+ Calibrated Values");
  EXPECT_FALSE(Visible(dlg.OkButton()));
  EXPECT_TRUE(Visible(dlg.CancelButton()));
  for (UINT id : CEbriskPlusSlopeDlg::kSlopeIds)
    EXPECT_TRUE(ReadOnly(Item(dlg, id))) << id;
  for (UINT id : CEbriskPlusSlopeDlg::kAngleIds)
    EXPECT_TRUE(ReadOnly(Item(dlg, id))) << id;
  EXPECT_FALSE(Text(Item(dlg, CEbriskPlusSlopeDlg::kAngleIds[1])).empty());
  dlg.Tick();
  const double expected[] = {0.01, -0.02, 0.03, 0.04, 0.056};
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(dlg.ShownSlope(i), expected[i], 1e-12) << i;
  EXPECT_FALSE(Text(Item(dlg, CEbriskPlusSlopeDlg::kSlopeIds[0])).empty());
  // A sensor without a valid slope shows nothing; the frame's angle is not added to nothing.
  body.SetSlopeValid(false);
  frame.SetSlopeValid(false);
  dlg.Tick();
  EXPECT_EQ(dlg.ShownSlope(2), kUnset);
  EXPECT_EQ(dlg.ShownSlope(4), kUnset);
  EXPECT_EQ(Text(Item(dlg, CEbriskPlusSlopeDlg::kSlopeIds[2])), L"");
  bladeMain.NewSlope(0.025);
  dlg.Tick();
  EXPECT_NEAR(dlg.ShownSlope(1), 0.025, 1e-12);
}

TEST_F(EbriskPlus, WithoutAFrameSensorItsValuesAreHiddenAndItIsNeverRead)
{
  CEbriskPlusSlopeDlg& dlg = Make(true);
  Open(dlg);
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CEbriskPlusSlopeDlg::kSlopeIds[4])));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CEbriskPlusSlopeDlg::kAngleIds[2])));
  EXPECT_TRUE(::IsWindowVisible(Item(dlg, CEbriskPlusSlopeDlg::kSlopeIds[3])));
  for (int i = 0; i < 3; ++i)
    dlg.Tick();
  EXPECT_EQ(frame.reads, 0);
  EXPECT_EQ(blade.reads, 3);
  EXPECT_EQ(dlg.ShownSlope(4), kUnset);
  ClickWindow(dlg.CancelButton());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
}

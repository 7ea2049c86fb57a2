// The two bases of the sensor dialogs: what an adjust dialog and a status dialog hold and answer
// before a derived dialog gives them more.
#include "dovrel/dialogs/SensorAdjustDlg.h"

#include <gtest/gtest.h>

TEST(SensorDialogBases, WithoutArgumentsTheyHoldNothingAndAnswerTheBaseValues)
{
  CSensorAdjustDlg adjust;
  EXPECT_EQ(adjust.LaunchStatusDlg(), 2);
  EXPECT_EQ(adjust.OffsetDelta(), 0.0);
  EXPECT_FALSE(adjust.Changed());
  EXPECT_EQ(adjust.Implement(), nullptr);
  EXPECT_EQ(adjust.StatusDlg(), nullptr);
  EXPECT_EQ(adjust.AuxStatusDlg(), nullptr);
  EXPECT_EQ(adjust.GetTemplateId(), 0u);
  CSensorStatusDlg status;
  EXPECT_TRUE(status.InfoButtonString().IsEmpty());
  EXPECT_FALSE(status.Changed());
  EXPECT_EQ(status.Implement(), nullptr);
}

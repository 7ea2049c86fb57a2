/*
 * Pins down how a power status object turns a line state and a battery flag into a picture id, a
 * loaded picture and readable texts. The tests set m_lineState directly and then call
 * SetBatteryStatusImage, so the results don't depend on the machine they run on.
 */
#include "pemrin/DevicePowerStatus.h"

#include <gtest/gtest.h>

namespace {

// The using-declarations make three helpers public, so the tests can call them directly.
class OpenPowerStatus : public CDevicePowerStatus {
public:
  using CDevicePowerStatus::GetBatteryState;
  using CDevicePowerStatus::GetBatteryVoltagePercent;
  using CDevicePowerStatus::GetPowerLineState;
  // Takes the picture over, as an owner does.
  void Release()
  {
    QueryPowerState(false);
  }
};

TEST(IndicatorPowerStatus, PicturesFollowLineAndBatteryState)
{
  struct Case {
    int line, battery;
    UINT picture;
  };
  // On line state 1 the battery flag makes no difference. On line state 0 the flags 1, 2 and 4
  // have pictures of their own, while 8 and 128 share 10026 with the line states 2 and -1.
  const Case cases[] = {{1, 1, 10022}, {1, 4, 10022}, {1, 255, 10022}, {0, 1, 10023}, {0, 2, 10024},
                        {0, 4, 10025},  {0, 8, 10026}, {0, 128, 10026}, {2, 1, 10026}, {-1, 2, 10026}};
  for (const Case& c : cases) {
    OpenPowerStatus status;
    // The line state has to be set first, because the picture is chosen from both values.
    status.m_lineState = c.line;
    status.SetBatteryStatusImage(c.battery);
    EXPECT_EQ(status.m_imageId, c.picture) << c.line << "/" << c.battery;
    ASSERT_NE(status.m_imageDC, nullptr) << c.picture;
    EXPECT_EQ(status.m_imageWidth, 32.0);
    EXPECT_EQ(status.m_imageHeight, 16.0);
    status.Release();
  }
}

TEST(IndicatorPowerStatus, QueryDeletesThePictureOnce)
{
  OpenPowerStatus status;
  status.m_lineState = 0;
  status.SetBatteryStatusImage(1);
  ASSERT_NE(status.m_imageDC, nullptr);
  EXPECT_TRUE(status.QueryPowerState(true));
  EXPECT_EQ(status.m_imageDC, nullptr);
  // With the picture already gone, a further query must still succeed.
  EXPECT_TRUE(status.QueryPowerState(false));
  EXPECT_EQ(status.QueryDeviceState(), 3);
  status.SuspendDevice();
  EXPECT_EQ(status.m_statusMessage, CString(L"not implemented"));
}

TEST(IndicatorPowerStatus, TextsAndBatteryPercent)
{
  OpenPowerStatus status;
  EXPECT_EQ(status.GetPowerLineState(0), CString(L"DC Power"));
  EXPECT_EQ(status.GetPowerLineState(1), CString(L"AC Power"));
  EXPECT_EQ(status.GetPowerLineState(7), CString(L"Power status unknown"));
  EXPECT_EQ(status.GetBatteryState(1), CString(L"Battery is fully or close to fully charged."));
  EXPECT_EQ(status.GetBatteryState(2), CString(L"Battery has little charge left."));
  EXPECT_EQ(status.GetBatteryState(4), CString(L"Battery charge is at a critical state."));
  EXPECT_EQ(status.GetBatteryState(128), CString(L"Battery state not known."));
  EXPECT_EQ(OpenPowerStatus::GetBatteryVoltagePercent(8), 85);
  EXPECT_EQ(OpenPowerStatus::GetBatteryVoltagePercent(7), 35);
  // A step of 1 is worth about 50 points and the result isn't held at zero, so 6 gives -14.
  EXPECT_EQ(OpenPowerStatus::GetBatteryVoltagePercent(6), -14);
}

} // namespace

// The machine interface's receiver tab over a receiver that reaches the receiver simulator on
// loopback TCP, which plays the machine's controller: the body geometry, heights, codes, blade
// type and calibration result of its "DI" and the edges, phase centre and flags of its "DM" come
// in with the epochs, and one refresh of the tab shows them: the geometry and heights in
// thousandths cut toward zero, the codes with their texts, the edges and phase centre as they are.
#include "rigvane/excavators/KomatsuDiagnosticsDlg.h"

#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/tests/excavators/DiagnosticsTabHost.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace komatsu_diagnostics_receiver_test {

using Tab = CKomatsuDiagnosticsDlg;

class KomatsuReceiverTab : public gnsstest::ReceiverOnTcp {
protected:
  void Prepare(gnsstest::TestGPS& receiver) override
  {
    receiver.SetVodozoriMode(true);
    gnsstest::SimMachineData data;
    data.Left[0] = 1.5;
    data.Left[1] = 2.0;
    data.Left[2] = 3.0;
    data.Right[0] = -1.5;
    data.Right[1] = -2.0;
    data.Right[2] = -3.25;
    data.BodyAPC[0] = 4510000.5;
    data.BodyAPC[1] = 920000.25;
    data.BodyAPC[2] = 4430000.75;
    data.Flags = 0x5; // automatic, step down
    sim->SetMachineData(data);
    gnsstest::SimMachineInfo info;
    info.Vectors[1][0] = 1.25;
    info.Vectors[1][1] = -0.5;
    info.Vectors[1][2] = 2.0;
    info.Heights[1] = 0.04165; // 416.5 tenths of a millimetre on the wire: 0.0417 m, 41 thousandths
    info.Heights[2] = -0.0019; // -1.9 thousandths: -1, toward zero
    info.ErrorCode = 2;
    info.CylinderResetting = 3;
    info.AlarmSignal = 5;
    info.BladeType = 3;
    info.CalibrationIndex = 0;
    info.CalibrationValue = -0.125;
    sim->SetMachineInfo(info);
  }
  void TearDown() override
  {
    host.reset();
    dlgtest::Pump();
    ReceiverOnTcp::TearDown();
  }

  dlgtest::KeptUnits units;
  std::unique_ptr<excavatortest::DiagnosticsTabHost> host = std::make_unique<excavatortest::DiagnosticsTabHost>();
};

TEST_F(KomatsuReceiverTab, OneRefreshShowsWhatTheControllerSentThroughTheReceiver)
{
  Connect();
  // Both records have come in with the epochs.
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        geo_vector left{}, right{};
        bool flags[5] = {};
        gps->GetVodozoriData(left, right, flags[0], flags[1], flags[2], flags[3], flags[4]);
        double value = 0.0;
        return gps->GetVodozoriBladeType() == 3 && right.z == -3.25 &&
               gps->GetVodozoriBladeCalibrationData(0, value);
      },
      gnsstest::kPatience));

  Tab tab(gps.get(), nullptr);
  ASSERT_TRUE(tab.Create(Tab::IDD, host->Parent()));
  tab.ShowWindow(SW_SHOW);
  dlgtest::Pump();
  EXPECT_EQ(tab.Integer(Tab::kTableValue), -125) << "the calibration result of entry 0 at opening";
  ::SendMessageW(tab.m_hWnd, WM_TIMER, Tab::kTimer, 0);
  dlgtest::Pump();

  // The second body point and the heights, in thousandths cut toward zero.
  EXPECT_EQ(tab.Integer(Tab::kBody[4]), 1250);
  EXPECT_EQ(tab.Integer(Tab::kBody[5]), -500);
  EXPECT_EQ(tab.Integer(Tab::kBody[6]), 2000);
  EXPECT_EQ(tab.Integer(Tab::kBody[7]), 41);
  EXPECT_EQ(tab.Integer(Tab::kBody[11]), -1);
  EXPECT_EQ(tab.Integer(Tab::kBody[0]), 0) << "a point the controller reports at zero";
  // The codes and their texts.
  EXPECT_EQ(tab.Integer(Tab::kErrorCode), 2);
  EXPECT_EQ(tab.Description(Tab::kErrorText), L"Komatsu CAN communication abnormal");
  EXPECT_EQ(tab.Integer(Tab::kCylinderCode), 3);
  EXPECT_EQ(tab.Description(Tab::kCylinderText), L"Angle cylinder");
  EXPECT_EQ(tab.Integer(Tab::kAlarm), 5);
  EXPECT_EQ(tab.Integer(Tab::kBladeType), 3);
  // The edges and the phase centre as received (the centre's third component as the record's
  // float holds it).
  EXPECT_EQ(tab.Real(Tab::kReals[0]), 4510000.5);
  EXPECT_EQ(tab.Real(Tab::kReals[1]), 920000.25);
  EXPECT_EQ(tab.Real(Tab::kReals[3]), 1.5);
  EXPECT_EQ(tab.Real(Tab::kReals[8]), -3.25);
  EXPECT_TRUE(tab.Checked(Tab::kFlags[0])) << "automatic";
  EXPECT_FALSE(tab.Checked(Tab::kFlags[1]));
  EXPECT_TRUE(tab.Checked(Tab::kFlags[2])) << "step down";
  tab.DestroyWindow();
}

} // namespace komatsu_diagnostics_receiver_test

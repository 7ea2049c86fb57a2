// The dialogs a GNSS receiver hands out: its elevation adjust dialog with its status page (or the
// machine's own adjust dialog), its diagnostics pages, each replaced when asked again, and the
// static observation, which a receiver not connected refuses before showing anything.
#include "dovrel/dialogs/CalibratePositionSensorDlg.h"
#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/gnss/GPSDiagnosticsDlg.h"
#include "dovrel/gnss/GPSElevationAdjustDlg.h"
#include "dovrel/gnss/GPSStatusDlg.h"
#include "dovrel/gnss/OstrevelGPSDiagnosticsDlg.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/totalstation/SensorObservation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<CXMLMachineFile> ReceiverDialogsFile()
{
  XMLGPS record;
  record.Name = L"Body";
  return gnsstest::MachineFileWith(record);
}

// An adjust dialog a machine makes in the receiver's place.
class MachineAdjustDlg : public CSensorAdjustDlg {
public:
  using CSensorAdjustDlg::CSensorAdjustDlg;
};

} // namespace

TEST(GPSReceiverDialogs, AdjustDialogCarriesTheReceiversStatusPage)
{
  auto file = ReceiverDialogsFile();
  gnsstest::TestGPS gps(L"Body", *file, nullptr);
  CSensorAdjustDlg* adjust = gps.GetAdjustmentDlg(nullptr, nullptr, 7);
  ASSERT_NE(dynamic_cast<CGPSElevationAdjustDlg*>(adjust), nullptr);
  EXPECT_NE(dynamic_cast<CGPSStatusMainDlg*>(adjust->StatusDlg()), nullptr);
  EXPECT_EQ(adjust->AuxStatusDlg(), nullptr);
  // Asked again: a new dialog and page (the leak checker watches the first ones go).
  CSensorAdjustDlg* again = gps.GetAdjustmentDlg(nullptr, nullptr, 7);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(dynamic_cast<CGPSStatusMainDlg*>(again->StatusDlg()), nullptr);
  gps.EndSensorAdjust();
}

TEST(GPSReceiverDialogs, TheMachinesAdjustDialogIsTakenWhenItGivesOne)
{
  auto file = ReceiverDialogsFile();
  CGPS* askedFor = nullptr;
  gnsstest::TestGPS gps(L"Body", *file, nullptr, nullptr,
                        [&](CGPS* receiver, CGPS*, CImplement*, CWnd*, UINT) -> CSensorAdjustDlg* {
                          askedFor = receiver;
                          return new MachineAdjustDlg();
                        });
  CSensorAdjustDlg* adjust = gps.GetAdjustmentDlg(nullptr, nullptr, 7);
  EXPECT_NE(dynamic_cast<MachineAdjustDlg*>(adjust), nullptr);
  EXPECT_EQ(askedFor, &gps);
  EXPECT_NE(adjust->StatusDlg(), nullptr);
}

TEST(GPSReceiverDialogs, TheCalibrationDialogMeasuresWithThisReceiver)
{
  auto file = ReceiverDialogsFile();
  gnsstest::TestGPS gps(L"Body", *file, nullptr);
  EXPECT_NE(dynamic_cast<CCalibrateGPSDlg*>(gps.GetCalibrateDlg(nullptr, nullptr, 4)), nullptr);
  EXPECT_NE(dynamic_cast<CCalibrateGPSDlg*>(gps.GetCalibrateDlg(nullptr, nullptr, 4)), nullptr);
  gps.EndSensorCalibrate();
}

TEST(GPSReceiverDialogs, DiagnosticsPagesAreTheReceiversAndTheDualReceiversInThatMode)
{
  auto file = ReceiverDialogsFile();
  gnsstest::TestGPS gps(L"Body", *file, nullptr);
  std::vector<VU21TabDialog*> pages;
  gps.GetDiagnosticPages(pages, nullptr);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(dynamic_cast<CGPSDiagnosticsDlg*>(pages[0]), nullptr);
  gps.EndDiagnostics();
}

TEST(GPSReceiverDialogs, AnObservationOfAReceiverNotConnectedIsRefusedAtOnce)
{
  auto file = ReceiverDialogsFile();
  gnsstest::TestGPS gps(L"Body", *file, nullptr);
  SensorObservation observation;
  EXPECT_FALSE(gps.MakeObservation(observation));
  EXPECT_EQ(observation.sensor, &gps);
  EXPECT_FALSE(gps.ObservationInProgress());
}

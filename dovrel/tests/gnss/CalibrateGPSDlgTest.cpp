// The GNSS receiver's calibration dialog on a headless screen, driven by clicks on its buttons:
// a measurement with a connected receiver, two in a row, Cancel's undefined point, a failed
// observation, a connecting dialog that is cancelled, and a receiver on the receiver simulator's
// pseudo-terminal that the dialog connects and closes again.
#include "dovrel/dialogs/CalibratePositionSensorDlg.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr double kCalibrateUndefined = 2e-308;
// The Cancel button of the connecting dialog.
constexpr int kCalibrateConnectingCancel = 19529;

// A receiver whose observation the test chooses (instead of the static observation dialog), and
// which shows its quiet flag.
class CalibratedGPS : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
  bool MakeObservation(SensorObservation& observation) override
  {
    asked.push_back(observation);
    if (observed.empty())
      return false;
    observation.point.SetGrid(observed.front());
    observed.erase(observed.begin());
    return true;
  }
  bool StartFastPositioning() override { return ++fastStarts, true; }
  bool Quiet() const { return m_bNoChangeEvent.load(); }
  void SetStaticLimits(double horizontal, double vertical)
  {
    SetMaxAllowableStaticHorzPrecisions(horizontal);
    SetMaxAllowableStaticVertPrecisions(vertical);
  }

  std::vector<geo_nee> observed;
  std::vector<SensorObservation> asked;
  int fastStarts = 0;
};

class CalibrateGPSDialog : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    XMLGPS record;
    record.Name = L"Body";
    file = gnsstest::MachineFileWith(record);
    gps = std::make_unique<CalibratedGPS>(L"Body", *file, nullptr);
    gps->SetWaits(gnsstest::FastWaits());
    gps->ForceState(COMMS_CONNECTED);
  }
  void TearDown() override
  {
    DialogsFixture::TearDown();
    if (gps)
      gps->ForceState(COMMS_DISCONNECTED);
    gps.reset();
  }
  static void Measure(CCalibrateGPSDlg& dlg)
  {
    ASSERT_NE(dlg.MeasureButton(), nullptr);
    ClickWindow(dlg.MeasureButton()->m_hWnd);
  }
  static void Press(CCalibrateGPSDlg& dlg, UINT id) { ClickWindow(Item(dlg, id)); }
  static geo_nee Grid(CGeoPoint point)
  {
    geo_nee grid{};
    return point.GetGrid(grid);
  }
  // Runs `dlg` modal while `steps` click through it.
  static INT_PTR RunModal(CCalibrateGPSDlg& dlg, std::vector<std::function<void()>> steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(std::move(steps));
    const INT_PTR result = dlg.DoModal();
    EXPECT_FALSE(script.GaveUp());
    return result;
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CalibratedGPS> gps;
};

TEST_F(CalibrateGPSDialog, MeasuresWithAConnectedReceiverAndKeepsItConnected)
{
  gps->SetStaticLimits(0.03, 0.05);
  gps->observed = {geo_nee{100.0, 200.0, 30.0}, geo_nee{101.0, 202.0, 31.5}};
  CCalibrateGPSDlg dlg(gps.get(), nullptr, 0);
  const INT_PTR result = RunModal(dlg, {[&] {
                                          EXPECT_EQ(Text(dlg.m_hWnd), L"Amvrell-MC Receiver");
                                          Measure(dlg);
                                          Measure(dlg);
                                          Press(dlg, CCalibrateGPSDlg::kOk);
                                        }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(dlg.ConnectedAtStart());
  // Two measurements in a row keep the second.
  const geo_nee kept = Grid(dlg.m_measuredPoint);
  EXPECT_DOUBLE_EQ(kept.north, 101.0);
  EXPECT_DOUBLE_EQ(kept.east, 202.0);
  EXPECT_DOUBLE_EQ(kept.elev, 31.5);
  ASSERT_EQ(gps->asked.size(), 2u);
  EXPECT_EQ(gps->asked[0].requiredCount, 3);
  EXPECT_DOUBLE_EQ(gps->asked[0].maxHorizontalPrecision, 0.03);
  EXPECT_DOUBLE_EQ(gps->asked[0].maxVerticalPrecision, 0.05);
  EXPECT_EQ(gps->fastStarts, 2);
  // A receiver connected before the dialog is neither quietened nor closed.
  EXPECT_FALSE(gps->Quiet());
  EXPECT_TRUE(gps->CommsConnected());
}

TEST_F(CalibrateGPSDialog, CancelLeavesTheMeasuredPointUndefined)
{
  gps->observed = {geo_nee{100.0, 200.0, 30.0}};
  CCalibrateGPSDlg dlg(gps.get(), nullptr, 0);
  geo_nee measured{};
  const INT_PTR result = RunModal(dlg, {[&] {
                                          Measure(dlg);
                                          measured = Grid(dlg.m_measuredPoint);
                                          Press(dlg, CCalibrateGPSDlg::kCancel);
                                        }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_DOUBLE_EQ(measured.north, 100.0);
  const geo_nee kept = Grid(dlg.m_measuredPoint);
  EXPECT_EQ(kept.north, kCalibrateUndefined);
  EXPECT_EQ(kept.east, kCalibrateUndefined);
  EXPECT_EQ(kept.elev, kCalibrateUndefined);
  EXPECT_TRUE(gps->CommsConnected());
}

TEST_F(CalibrateGPSDialog, AFailedObservationLeavesThePointAsItWas)
{
  gps->observed = {geo_nee{100.0, 200.0, 30.0}};
  CCalibrateGPSDlg dlg(gps.get(), nullptr, 0);
  geo_nee afterFailure{};
  RunModal(dlg, {[&] {
    Measure(dlg);
    Measure(dlg);
    afterFailure = Grid(dlg.m_measuredPoint);
    Press(dlg, CCalibrateGPSDlg::kOk);
  }});
  EXPECT_EQ(gps->asked.size(), 2u);
  EXPECT_DOUBLE_EQ(afterFailure.north, 100.0);
  EXPECT_DOUBLE_EQ(afterFailure.elev, 30.0);
}

TEST_F(CalibrateGPSDialog, WithoutAReceiverMeasureDoesNothing)
{
  CCalibrateGPSDlg dlg(nullptr, nullptr, 0);
  geo_nee before{}, after{};
  EXPECT_EQ(RunModal(dlg, {[&] {
              before = Grid(dlg.m_measuredPoint);
              Measure(dlg);
              after = Grid(dlg.m_measuredPoint);
              Press(dlg, CCalibrateGPSDlg::kOk);
            }}),
            IDOK);
  EXPECT_EQ(before.north, after.north);
  EXPECT_FALSE(dlg.ConnectedAtStart());
}

// A receiver that cannot connect: the connecting dialog's Cancel closes the link again and no
// observation is taken; Cancel of the calibration then clears the quiet flag it set.
TEST_F(CalibrateGPSDialog, ACancelledConnectClosesTheLinkAndCancelClearsTheQuietFlag)
{
  auto refusing = gnsstest::MachineFileWith(gnsstest::TcpRecord(gnsstest::RefusingPort(), "x"));
  CalibratedGPS closed(L"Body", *refusing, nullptr);
  closed.SetWaits(gnsstest::FastWaits());
  closed.observed = {geo_nee{1.0, 2.0, 3.0}};
  CCalibrateGPSDlg dlg(&closed, nullptr, 0);
  bool quietWhileOpen = false, connectedAfter = true;
  const INT_PTR result = RunModal(dlg, {[&] { Measure(dlg); },
                                        [&] {
                                          const HWND connecting = ::GetActiveWindow();
                                          for (HWND child = ::GetWindow(connecting, GW_CHILD); child;
                                               child = ::GetWindow(child, GW_HWNDNEXT))
                                            if (::GetDlgCtrlID(child) == kCalibrateConnectingCancel &&
                                                ::IsWindowVisible(child))
                                              ClickWindow(child);
                                        },
                                        [&] {
                                          quietWhileOpen = closed.Quiet();
                                          // The cancel ends the attempt on the connect
                                          // thread: waited for, not looked at once.
                                          connectedAfter = !testsupport::WaitFor(
                                              [&] {
                                                return !closed.CommsConnected() && !closed.Connecting();
                                              },
                                              gnsstest::kPatience);
                                          Press(dlg, CCalibrateGPSDlg::kCancel);
                                        }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(dlg.ConnectedAtStart());
  EXPECT_TRUE(quietWhileOpen);
  EXPECT_FALSE(connectedAfter);
  EXPECT_TRUE(closed.asked.empty());
  EXPECT_EQ(closed.fastStarts, 0);
  EXPECT_FALSE(closed.Quiet());
  EXPECT_EQ(Grid(dlg.m_measuredPoint).north, kCalibrateUndefined);
}

// A receiver on the receiver simulator's pseudo-terminal: the dialog connects it quietly for the
// measurement, and OK or Cancel closes it again and clears the quiet flag.
class CalibrateGPSOnALine : public CalibrateGPSDialog, public ::testing::WithParamInterface<UINT> {};

TEST_P(CalibrateGPSOnALine, ClosesTheReceiverItConnected)
{
  testsupport::PtyLine line;
  testsupport::ScopedComName com(8, line.SlavePath());
  gnsstest::ReceiverSimulator sim(line, gnsstest::ReceiverSimulator::Options{});
  auto serial = gnsstest::MachineFileWith(gnsstest::SerialRecord(8, {115200}));
  CalibratedGPS receiver(L"Body", *serial, nullptr);
  receiver.SetWaits(gnsstest::FastWaits());
  receiver.observed = {geo_nee{10.0, 20.0, 3.0}};
  CCalibrateGPSDlg dlg(&receiver, nullptr, 0);
  bool quietWhileOpen = false, connectedWhileOpen = false;
  // One step: the measure click returns once the connecting dialog has ended by itself.
  const INT_PTR result = RunModal(dlg, {[&] {
                                          Measure(dlg);
                                          quietWhileOpen = receiver.Quiet();
                                          connectedWhileOpen = receiver.CommsConnected();
                                          Press(dlg, GetParam());
                                        }});
  EXPECT_EQ(result, GetParam() == CCalibrateGPSDlg::kOk ? IDOK : IDCANCEL);
  EXPECT_TRUE(quietWhileOpen);
  EXPECT_TRUE(connectedWhileOpen);
  EXPECT_EQ(receiver.asked.size(), 1u);
  // The driver starts fast positioning itself while it connects; the measurement starts it too.
  EXPECT_GE(receiver.fastStarts, 2);
  EXPECT_FALSE(receiver.CommsConnected());
  EXPECT_FALSE(receiver.Quiet());
  const double north = Grid(dlg.m_measuredPoint).north;
  EXPECT_EQ(north, GetParam() == CCalibrateGPSDlg::kOk ? 10.0 : kCalibrateUndefined);
}

INSTANTIATE_TEST_SUITE_P(OkAndCancel, CalibrateGPSOnALine,
                         ::testing::Values(CCalibrateGPSDlg::kOk, CCalibrateGPSDlg::kCancel));

} // namespace

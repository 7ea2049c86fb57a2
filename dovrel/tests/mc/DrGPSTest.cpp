// The dead-reckoning receiver: the selector's position with the selector's own validity (valid
// with solution 0 is not valid), its elevation as it stands, the WGS position and satellites, the
// main receiver's link values, connecting only with both receivers connected and the selector
// running, and connecting again after a close.
#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/gnss/GPSElevationAdjustDlg.h"
#include "dovrel/gnss/GPSStatusDlg.h"
#include "dovrel/mc/DrGPS.h"
#include "dovrel/tests/mc/RuntimeGPSTestSupport.h"

#include "pemvis/GPSButtonFamily.h"
#include "testsupport/NoNumbers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <utility>

using testsupport::WaitFor;
using testsupport::WaitForNotified;

namespace {

const std::string kSelectorPosition = "selector.positionOutput";
const std::string kSelectorWgs = "selector.llhPositionOutput";

class TestDeadReckoning : public gpstest::Recording<mc::CDeadReckoningGPS> {
public:
  using Recording::Recording;
  using mc::CDeadReckoningGPS::OpenSensorComms;

  // Each position record waits on the receiving thread, before it is handled, while `hold`
  // holds: a test makes the handling slower than the sender's looks at its result.
  void HoldPositionsWhile(std::function<bool()> hold)
  {
    std::lock_guard<std::mutex> guard(m_holdLock);
    m_hold = std::move(hold);
  }

  // Runs `before` once, on the connect thread, when the combined sequence opens its own
  // components: after both receivers' connects.
  void BeforeOwnComponents(std::function<void()> before)
  {
    std::lock_guard<std::mutex> guard(m_holdLock);
    m_beforeOwn = std::move(before);
  }
  bool OpenComponents() override
  {
    std::function<void()> before;
    {
      std::lock_guard<std::mutex> guard(m_holdLock);
      before = std::exchange(m_beforeOwn, {});
    }
    if (before)
      before();
    return mc::CDeadReckoningGPS::OpenComponents();
  }

protected:
  void ProcessPosition(ULONGLONG& timestamp, const geo_nee& position, float horizontalRMS, float verticalRMS,
                       std::uint8_t solution) override
  {
    std::function<bool()> hold;
    {
      std::lock_guard<std::mutex> guard(m_holdLock);
      hold = m_hold;
    }
    if (hold)
      testsupport::WaitForNotified([&] { return !hold(); }, mctest::kPatience);
    mc::CDeadReckoningGPS::ProcessPosition(timestamp, position, horizontalRMS, verticalRMS, solution);
  }

private:
  std::mutex m_holdLock;
  std::function<bool()> m_hold;
  std::function<void()> m_beforeOwn;
};

class DeadReckoningReceiver : public gpstest::RuntimeGPSFixture {
protected:
  void SetUp() override
  {
    gpstest::AddReceiver(runtime, "mainGps");
    gpstest::AddReceiver(runtime, "auxGps");
    gpstest::RuntimeGPSFixture::SetUp();
    ASSERT_TRUE(Described(*manager, "selector", "selector"));
    ASSERT_TRUE(Described(*manager, "mainGps", "gnss_receiver"));
    ASSERT_TRUE(Described(*manager, "auxGps", "gnss_receiver"));
    sensor = std::make_unique<TestDeadReckoning>(L"Machine", L"unused", file, nullptr,
                                                 TestDeadReckoning::ButtonFactory{},
                                                 TestDeadReckoning::AdjustmentDlgFactory{}, manager.get());
    sensor->SetAllRuntimeWaits(gpstest::TestWaits());
    sensor->SetAllClocks(&clock);
    ASSERT_TRUE(Connect());
  }
  void TearDown() override { gpstest::CloseAndDelete(sensor); }

  // Connects the sensor and waits until the three monitors are in their first waits.
  bool Connect()
  {
    const std::size_t waits = clock.WaitCount();
    sensor->OpenComms(true);
    return testsupport::WaitForNotified([&] { return sensor->CommsConnected() && !sensor->Connecting(); },
                                       mctest::kPatience) &&
           clock.AwaitWaits(waits + 3);
  }
  // Sends one selector position and waits until the sensor has handled it. Sent once: each
  // copy of a record is a position of its own, with its own notifications.
  bool Select(double x, double y, double z, int solution, bool valid)
  {
    const ULONGLONG time = m_time += 100;
    return StreamOnce(7, kSelectorPosition, gpstest::kSelectorSpec,
                      gpstest::Selected(x, y, z, solution, valid, time), [&] {
                        m_looks.fetch_add(1);
                        return sensor->GetPositionJavaTime() == time;
                      });
  }

  std::unique_ptr<TestDeadReckoning> sensor;
  ULONGLONG m_time = 50000;
  // The looks of Select at the sensor's position time.
  std::atomic<int> m_looks{0};
};

TEST_F(DeadReckoningReceiver, ConnectsWithBothReceiversAndTheSelector)
{
  EXPECT_TRUE(sensor->MainReceiver().CommsConnected());
  EXPECT_TRUE(sensor->AuxiliaryReceiver().CommsConnected());
  EXPECT_EQ(sensor->MainReceiver().Name(), L"Body Right");
  EXPECT_EQ(sensor->AuxiliaryReceiver().Name(), L"Body Left");
  EXPECT_TRUE(sensor->AuxiliaryReceiver().IsAnAuxiliaryGPS());
  EXPECT_EQ(sensor->SubIdentifier(), L"VENDRAK");
  // The manager asks for the streams on its next pass.
  for (const char* port : {"selector.positionOutput", "selector.llhPositionOutput", "selector.satelliteOutput",
                           "mainGps.localPositionOutput", "auxGps.localPositionOutput"})
    EXPECT_TRUE(testsupport::WaitForNotified([&] { return runtime.StreamPorts("orvan").count(port) == 1; },
                                            mctest::kPatience))
        << port;
}

TEST_F(DeadReckoningReceiver, TheSelectorsValidityDecides)
{
  gpstest::ScopedSiteLocalization site(true);
  const struct {
    int solution;
    bool valid;
    bool delivered;
    bool acceptable;
    bool fixMessage;
  } cases[] = {
      {0, true, false, false, true},  // valid but without a solution
      {1, true, true, false, false},  // valid for non-precise use, no fixed bit
      {4, true, true, true, false},   // fixed
      {4, false, false, false, false}, // the selector says no: no fix message
  };
  for (const auto& c : cases) {
    sensor->Clear();
    ASSERT_TRUE(Select(1000.0, 2000.0, 512.3, c.solution, c.valid)) << c.solution;
    EXPECT_EQ(sensor->SelectorValid(), c.valid && c.solution != 0) << c.solution;
    EXPECT_EQ(sensor->Notified(PSM_NEW_POSITION_FAST), c.delivered ? 1u : 0u) << c.solution;
    EXPECT_EQ(sensor->CheckAcceptablePositionQuality(), c.acceptable) << c.solution;
    CString message;
    EXPECT_EQ(sensor->PositionDataValid(message, false), c.delivered) << c.solution;
    CString fix;
    fix.LoadString(IDS_GPS_FIX);
    EXPECT_EQ(message == fix, c.fixMessage) << c.solution;
  }
}

TEST_F(DeadReckoningReceiver, TheSelectorsElevationIsNotNegated)
{
  gpstest::ScopedSiteLocalization site(true);
  ASSERT_TRUE(Select(1000.0, 2000.0, 512.3, 4, true));
  CGeoPoint position;
  sensor->GetPosition(position);
  EXPECT_DOUBLE_EQ(position.Elevation(), 512.3);
  EXPECT_DOUBLE_EQ(position.Northing(), 1000.0);
}

// A selector position the selector calls valid but whose coordinate is not a number or is
// infinite is no position: nothing is notified as new, and the sensor keeps no such value.
TEST_F(DeadReckoningReceiver, ASelectorPositionThatIsNoNumberIsInvalid)
{
  gpstest::ScopedSiteLocalization site(true);
  ASSERT_TRUE(Select(1000.0, 2000.0, 512.3, 4, true));
  for (double value : testsupport::kNoNumbers<double>)
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE(testing::Message() << "value " << value << " on axis " << axis);
      sensor->Clear();
      ASSERT_TRUE(
          Select(axis == 0 ? value : 1000.0, axis == 1 ? value : 2000.0, axis == 2 ? value : 512.3, 4, true));
      EXPECT_EQ(sensor->Notified(PSM_NEW_POSITION_FAST), 0u);
      CGeoPoint position;
      sensor->GetPosition(position);
      EXPECT_TRUE(std::isfinite(position.Northing()) && std::isfinite(position.Easting()) &&
                  std::isfinite(position.Elevation()));
    }
}

TEST_F(DeadReckoningReceiver, WithoutALocalizationEveryPositionIsInvalid)
{
  gpstest::ScopedSiteLocalization site(false);
  // The process tells only its first four unfixed positions, whichever tests had them.
  const bool told = mc::CDeadReckoningGPS::DeadReckoningNotFixedCount() < 4;
  ASSERT_TRUE(Select(1000.0, 2000.0, 512.3, 4, true));
  EXPECT_EQ(sensor->Notified(PSM_NEW_POSITION_FAST), 0u);
  EXPECT_EQ(sensor->Notified(PSM_GNSS_NO_POSITION), told ? 1u : 0u);
  CString message;
  EXPECT_FALSE(sensor->PositionDataValid(message, false));
  CString expected;
  expected.LoadString(IDS_GPS_NO_LOCALIZATION);
  EXPECT_EQ(message, expected);
}

// A record handled after the sender has looked for it several times (a loaded machine) is
// still one position: one fast notification, and without a localization at most one
// no-position notification.
TEST_F(DeadReckoningReceiver, ARecordHandledLateCountsOnce)
{
  for (const bool localized : {true, false}) {
    SCOPED_TRACE(localized);
    gpstest::ScopedSiteLocalization site(localized);
    const bool told = mc::CDeadReckoningGPS::DeadReckoningNotFixedCount() < 4;
    sensor->Clear();
    const int looks = m_looks.load();
    sensor->HoldPositionsWhile([&] { return m_looks.load() < looks + 3; });
    ASSERT_TRUE(Select(1000.0, 2000.0, 512.3, 4, true));
    sensor->HoldPositionsWhile({});
    EXPECT_GE(m_looks.load(), looks + 3);
    EXPECT_EQ(sensor->Notified(PSM_NEW_POSITION_FAST), localized ? 1u : 0u);
    EXPECT_EQ(sensor->Notified(PSM_GNSS_NO_POSITION), !localized && told ? 1u : 0u);
  }
}

TEST_F(DeadReckoningReceiver, TheWgsPositionAndTheMainReceiversLink)
{
  gpstest::ScopedSiteLocalization site(true);
  ASSERT_TRUE(Stream(8, kSelectorWgs, gpstest::kSelectorWgsSpec, gpstest::SelectedWgs(0.8, 0.1, 333.0, 4),
                     [&] { return sensor->PosHeight() == 333.0; }));
  EXPECT_DOUBLE_EQ(sensor->PosLatitude(), 0.8);
  EXPECT_DOUBLE_EQ(sensor->PosLongitude(), 0.1);
  EXPECT_EQ(sensor->PosFix(), 27);

  Json::Value extra(Json::objectValue);
  extra["DataLinkStatus"][0]["secondsSinceLastMsg"] = 7;
  extra["DataLinkStatus"][0]["linkQuality"] = 42.0;
  Json::Value status = extra;
  status["online"] = true;
  status["gpsState"] = 2;
  runtime.SetComponentStatus("mainGps", status);
  ASSERT_TRUE(sensor->MainReceiver().IsConnected());
  sensor->MainReceiver().ProcessIdleTick();
  ASSERT_TRUE(Select(1.0, 2.0, 3.0, 4, true));
  EXPECT_EQ(sensor->LinkCorrectionAge(), 7);
  EXPECT_DOUBLE_EQ(sensor->LinkQuality(), 42.0);
  EXPECT_GE(sensor->Notified(PSM_RADIO_LINK_MESSAGE), 1u);
}

TEST_F(DeadReckoningReceiver, ConnectsAgainAfterAClose)
{
  sensor->CloseComms();
  EXPECT_EQ(sensor->GetCommsState(), COMMS_DISCONNECTED);
  EXPECT_FALSE(sensor->MainReceiver().CommsConnected());
  EXPECT_FALSE(sensor->AuxiliaryReceiver().CommsConnected());
  // The close's cancel holds for a sequence run at once, which touches no receiver...
  EXPECT_FALSE(sensor->OpenSensorComms(true));
  EXPECT_FALSE(sensor->MainReceiver().CommsConnected());
  // ...and a new connect attempt clears it.
  ASSERT_TRUE(Connect());
  EXPECT_TRUE(sensor->MainReceiver().CommsConnected());
  EXPECT_TRUE(sensor->AuxiliaryReceiver().CommsConnected());
}

TEST_F(DeadReckoningReceiver, AReceiverWhoseConnectGaveUpLeavesTheCombinedOneUnconnected)
{
  sensor->CloseComms();
  auto setAuxiliary = [&](int gpsState) {
    Json::Value status;
    status["online"] = true;
    status["gpsState"] = gpsState;
    runtime.SetComponentStatus("auxGps", status);
    return WaitForNotified(
        [&] {
          const Json::Value held = manager->GetComponent("auxGps")->GetStatus();
          return held.isObject() && held.isMember("gpsState") && held["gpsState"] == gpsState;
        },
        mctest::kPatience);
  };
  // The auxiliary has no fix while it connects, so its connect gives up; its component reports
  // one just after, as the combined sequence begins.
  ASSERT_TRUE(setAuxiliary(0));
  std::atomic<bool> upAgain{false};
  sensor->BeforeOwnComponents([&] { upAgain.store(setAuxiliary(2)); });
  sensor->OpenComms(true);
  ASSERT_TRUE(WaitForNotified([&] { return upAgain.load() && !sensor->Connecting(); }, mctest::kPatience));
  EXPECT_TRUE(sensor->AuxiliaryReceiver().IsConnected());     // its component is up...
  EXPECT_FALSE(sensor->AuxiliaryReceiver().CommsConnected()); // ...but it is not connected
  EXPECT_TRUE(sensor->MainReceiver().CommsConnected());
  EXPECT_FALSE(sensor->CommsConnected());
  EXPECT_FALSE(sensor->MonitorRunning());
}

TEST_F(DeadReckoningReceiver, AReceiverLostEndsTheCombinedConnection)
{
  Json::Value status;
  status["online"] = true;
  status["gpsState"] = 0;
  runtime.SetComponentStatus("auxGps", status);
  // The monitors check the status the manager's passes bring: the cycles begin once the
  // manager holds the auxiliary's new one (cycles before it would check the old status).
  ASSERT_TRUE(WaitForNotified(
      [&] {
        const Json::Value held = manager->GetComponent("auxGps")->GetStatus();
        return held.isObject() && held.isMember("gpsState") && held["gpsState"] == 0;
      },
      mctest::kPatience));
  // Each cycle moves one monitor one check on, whichever of the three its step wakes; the
  // combined test misses with the auxiliary, which misses itself. The cycles go on until the
  // combined monitor has missed its number of times, not for a fixed count: the step of a cycle
  // may go to the same monitor many times in a row.
  const auto end = std::chrono::steady_clock::now() + mctest::kPatience;
  while (sensor->MonitorRunning() && std::chrono::steady_clock::now() < end)
    clock.Cycle();
  EXPECT_TRUE(testsupport::WaitForNotified([&] { return !sensor->MonitorRunning(); }, mctest::kPatience));
  EXPECT_EQ(sensor->GetCommsState(), COMMS_DISCONNECTED);
}

TEST(DeadReckoningButton, TheSnowGroomerButtonShowsTheHeadingInitialising)
{
  CXMLMachineFile file;
  file.NewDocument();
  auto manager = mctest::OfflineManager();
  mc::CDeadReckoningGPS groomer(L"Machine", L"unused", file, nullptr,
                                [](CRedUruvoformation* t, CWnd* parent, UINT id) -> CGPSElevationControlButton* {
                                  return new CSnowGroomerGPSButton(t, parent, id);
                                },
                                mc::CGPS::AdjustmentDlgFactory{}, manager.get());
  auto* button = static_cast<CGPSElevationControlButton*>(groomer.GetButton(nullptr, 5));
  ASSERT_NE(button, nullptr);
  groomer.UpdateHeadingValid(false);
  EXPECT_TRUE(button->GPSState().headingInitialising);
  groomer.UpdateHeadingValid(true);
  EXPECT_FALSE(button->GPSState().headingInitialising);

  // A button of another kind is left alone.
  mc::CDeadReckoningGPS plain(L"Machine", L"unused", file, nullptr, mc::CGPS::ButtonFactory{},
                              mc::CGPS::AdjustmentDlgFactory{}, manager.get());
  auto* other = static_cast<CGPSElevationControlButton*>(plain.GetButton(nullptr, 6));
  ASSERT_NE(other, nullptr);
  plain.UpdateHeadingValid(false);
  EXPECT_FALSE(other->GPSState().headingInitialising);
  groomer.DeleteButton();
  plain.DeleteButton();
}

TEST(DeadReckoningAdjust, TheAdjustDialogShowsBothReceiversAndLendsTheMainOneItsSettings)
{
  CXMLMachineFile file;
  file.NewDocument();
  auto manager = mctest::OfflineManager();
  mc::CDeadReckoningGPS sensor(L"Machine", L"unused", file, nullptr, mc::CGPS::ButtonFactory{},
                               mc::CGPS::AdjustmentDlgFactory{}, manager.get());
  sensor.SetPosElevationMask(12);
  sensor.KeepRoverGlonass(false);
  sensor.KeepReferenceStationManufacturer(L"OTHER");
  CSensorAdjustDlg* adjust = sensor.GetAdjustmentDlg(nullptr, nullptr, 3);
  ASSERT_NE(dynamic_cast<CGPSElevationAdjustDlg*>(adjust), nullptr);
  ASSERT_NE(dynamic_cast<CGPSStatusMainDlg*>(adjust->StatusDlg()), nullptr);
  ASSERT_NE(dynamic_cast<CGPSStatusMainDlg*>(adjust->AuxStatusDlg()), nullptr);
  EXPECT_EQ(sensor.MainReceiver().PosElevationMask(), 12);
  EXPECT_FALSE(sensor.MainReceiver().RoverGlonass());
  EXPECT_EQ(sensor.MainReceiver().ReferenceStationManufacturer(), CString(L"OTHER"));
  // What the dialog set on the main receiver comes back when it ends.
  sensor.MainReceiver().SetPosElevationMask(15);
  sensor.MainReceiver().KeepRoverGlonass(true);
  sensor.MainReceiver().KeepReferenceStationManufacturer(L"UNKNOWN");
  sensor.EndSensorAdjust();
  EXPECT_EQ(sensor.PosElevationMask(), 15);
  EXPECT_TRUE(sensor.RoverGlonass());
  EXPECT_EQ(sensor.ReferenceStationManufacturer(), CString(L"UNKNOWN"));
}

} // namespace

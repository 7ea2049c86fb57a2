// The position sensor's own state: attached windows, new positions with their bias and change
// event, reading positions, the simulator position, fast positioning, menu flags, the position
// log's file name, the machine attitude in the receiver frame, and the neutral defaults.
#include "dovrel/sensor/PositionSensor.h"

#include "dovrel/comms/SerialComms.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "morvath/StdTransform.h"
#include "project/SiteParameters.h"
#include "sabrel/LogFile.h"
#include "zentha/Paths.h"
#include "zentha/PlatformInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace possensortest {
namespace {

using namespace sensortest;

class PositionSensorWindows : public ::testing::Test {
protected:
  RecordingWindows windows_;
  TestSensor sensor_;
};

TEST_F(PositionSensorWindows, TenWindowsReceiveAndTheEleventhIsNotAttached)
{
  std::vector<CWnd*> w;
  for (int i = 0; i < 11; ++i) {
    w.push_back(windows_.Make());
    sensor_.Attach(w.back());
  }
  sensor_.Detach(windows_.Make()); // never attached: changes nothing
  sensor_.NotifyAll(PSM_NEW_POSITION, 0, 0);
  ASSERT_TRUE(windows_.PumpUntil([&] { return windows_.Count(w[9], PSM_NEW_POSITION) == 1; }));
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(windows_.Count(w[i], PSM_NEW_POSITION), 1u) << i;
  windows_.Pump();
  EXPECT_EQ(windows_.Count(w[10], PSM_NEW_POSITION), 0u);
}

TEST_F(PositionSensorWindows, AWindowIsAttachedOnceAndOneDetachStopsIt)
{
  CWnd* first = windows_.Make();
  CWnd* w = windows_.Make();
  sensor_.Attach(first);
  sensor_.Attach(w);
  sensor_.Detach(first); // frees the first entry: w must not be stored there again
  sensor_.Attach(w);
  sensor_.NotifyAll(PSM_TRACKING_LOST, 0, 0);
  ASSERT_TRUE(windows_.PumpUntil([&] { return windows_.Count(w, PSM_TRACKING_LOST) >= 1; }));
  windows_.Pump();
  EXPECT_EQ(windows_.Count(w, PSM_TRACKING_LOST), 1u);
  sensor_.Detach(w);
  sensor_.NotifyAll(PSM_TRACKING_GAINED, 0, 0);
  windows_.Pump();
  EXPECT_EQ(windows_.Count(w, PSM_TRACKING_GAINED), 0u);
  EXPECT_EQ(windows_.Count(first, PSM_TRACKING_GAINED), 0u);
}

TEST_F(PositionSensorWindows, AFailedPostIsLoggedAndTheOthersStillReceive)
{
  CWnd* gone = windows_.Make();
  CWnd* alive = windows_.Make();
  sensor_.Attach(gone);
  sensor_.Attach(alive);
  ::DestroyWindow(gone->GetSafeHwnd());
  const auto path = std::filesystem::temp_directory_path() / "velmora-possensor-trace.log";
  CLogFile* trace = CLogFile::LocalInstance(nullptr, path.wstring().c_str());
  sensor_.StartLogging(trace);
  sensor_.NotifyAll(PSM_NO_POSITION, 0, 0);
  sensor_.StopLogging();
  CLogFile::DestroyLocalInstance(trace);
  ASSERT_TRUE(windows_.PumpUntil([&] { return windows_.Count(alive, PSM_NO_POSITION) == 1; }));
  const std::string line = testsupport::WaitForLine(path, "Post message failed ", 1s);
  EXPECT_NE(line.find(" 0 32807 0 0"), std::string::npos) << line;
  std::filesystem::remove(path);
}

class PositionSensorState : public ::testing::Test {
protected:
  void SetUp() override
  {
    event_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    sensor_ = std::make_unique<TestSensor>(event_);
    sensor_->SetClock(&clock_);
  }
  void TearDown() override
  {
    sensor_.reset();
    ::CloseHandle(event_);
  }
  bool Signalled() { return ::WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }

  TestClock clock_;
  HANDLE event_ = nullptr;
  std::unique_ptr<TestSensor> sensor_;
};

TEST_F(PositionSensorState, NewPositionAddsTheBiasToGridElevationAndHeightAndSignalsOnce)
{
  sensor_->SetElevationBias(0.25);
  sensor_->GoVirtual();
  CGeoPoint both;
  both.SetWGS84(0.8, 0.15, 400.0);
  const struct {
    const char* what;
    CGeoPoint point;
    double elevation;
    double height;
  } cases[] = {
      {"grid", CGeoPoint(1000.0, 2000.0, 50.0), 50.25, GEO_UNSET},
      {"wgs84", both, GEO_UNSET, 400.25},
      {"undefined elevation", CGeoPoint(1000.0, 2000.0, GEO_UNSET), GEO_UNSET, GEO_UNSET},
  };
  for (const auto& c : cases) {
    sensor_->NewPosition(c.point);
    EXPECT_TRUE(Signalled()) << c.what;
    EXPECT_FALSE(Signalled()) << c.what << ": once";
    CGeoPoint out;
    ASSERT_TRUE(sensor_->GetPosition(out)) << c.what;
    if (c.elevation != GEO_UNSET || std::string(c.what) == "undefined elevation") {
      EXPECT_EQ(out.Elevation(), c.elevation) << c.what;
    }
    if (c.height != GEO_UNSET) {
      EXPECT_DOUBLE_EQ(out.WGS84Hgt(), c.height) << c.what;
    }
  }
  EXPECT_EQ(sensor_->GetPositionJavaTime(), clock_.java.load());
}

TEST_F(PositionSensorState, NoChangeEventFlagKeepsTheEventQuiet)
{
  EXPECT_FALSE(sensor_->NoChangeEvent());
  sensor_->SetNoChangeEvent(true);
  EXPECT_TRUE(sensor_->NoChangeEvent());
  EXPECT_EQ(sensor_->ChangeEvent(), event_) << "the event stays; only the signal is kept back";
  sensor_->NewPosition(CGeoPoint(1.0, 2.0, 3.0));
  EXPECT_FALSE(Signalled());
}

TEST_F(PositionSensorState, GetPositionAnswersOnlyWhenConnectedOrVirtual)
{
  CGeoPoint out(7.0, 8.0, 9.0);
  EXPECT_FALSE(sensor_->GetPosition(out));
  EXPECT_EQ(out.Northing(), 7.0) << "left untouched";
  sensor_->GoVirtual();
  ASSERT_TRUE(sensor_->GetPosition(out));
  EXPECT_EQ(out.Northing(), GEO_UNSET) << "no position yet: the undefined point";
  sensor_->LeaveVirtual();
  sensor_->SetState(COMMS_CONNECTED);
  sensor_->NewPosition(CGeoPoint(1.0, 2.0, 3.0));
  ASSERT_TRUE(sensor_->GetPosition(out));
  EXPECT_EQ(out.Easting(), 2.0);
}

TEST_F(PositionSensorState, ChangeSimulatorPosSetsTheFirstPositionOnly)
{
  sensor_->GoVirtual();
  CGeoPoint first(10.0, 20.0, 30.0), second(11.0, 21.0, 31.0), out;
  sensor_->ChangeSimulatorPos(first);
  sensor_->ChangeSimulatorPos(second);
  ASSERT_TRUE(sensor_->GetPosition(out));
  EXPECT_EQ(out.Northing(), 10.0);
}

TEST_F(PositionSensorState, FastPositioningSwitchesOnlyWhenConnected)
{
  EXPECT_FALSE(sensor_->StartFastPositioning());
  sensor_->SetState(COMMS_CONNECTED);
  EXPECT_TRUE(sensor_->StartFastPositioning());
  EXPECT_FALSE(sensor_->StartFastPositioning());
  EXPECT_TRUE(sensor_->FastPositioningActive());
  EXPECT_TRUE(sensor_->StopFastPositioning());
  EXPECT_FALSE(sensor_->StopFastPositioning());
}

TEST_F(PositionSensorState, SurveyMenuFlagsFollowReflectorlessAndAutoTopo)
{
  EXPECT_EQ(sensor_->GetSurveyMenuFlags(), 0x2000u);
  sensor_->reflectorless = true;
  EXPECT_EQ(sensor_->GetSurveyMenuFlags(), 0x2008u);
  EXPECT_EQ(sensor_->GetSetupMenuFlags(), 0x800000u);
}

TEST_F(PositionSensorState, ExtrapolationAndVelocityComeFromThePathEstimator)
{
  sensor_->SetMotionParameters(15, 3, 100, 20, 0.015);
  for (int i = 0; i < 3; ++i) {
    CGeoPoint p(100.0 + 0.1 * i, 500.0, 10.0);
    sensor_->FeedPath(p);
    clock_.Advance(100);
  }
  clock_.tick.fetch_sub(100);
  EXPECT_NEAR(sensor_->Velocity(), 1.0, 1e-9);
  EXPECT_NEAR(sensor_->EstimatedHeading(), 0.0, 1e-9);
  CGeoPoint out;
  ASSERT_TRUE(sensor_->ExtrapolatePosition(100, 0.0, out));
  EXPECT_NEAR(out.Northing(), 100.3, 1e-9);
  CPathCalc outside;
  outside.SetBearing(1.5);
  sensor_->SetHeadingEstimator(&outside);
  EXPECT_EQ(sensor_->EstimatedHeading(), 1.5);
  sensor_->SetHeadingEstimator(nullptr);
}

TEST(PositionSensorLog, FileNameHasNoLeadingZeros)
{
  const auto root = std::filesystem::temp_directory_path() / "velmora-possensor-root";
  std::filesystem::create_directories(root / "LOGS");
  const std::wstring previous = _halvexOrvanPath();
  _setHalvexOrvanPath(root.wstring().c_str());
  TestClock clock;
  clock.local.wYear = 2024;
  clock.local.wMonth = 3;
  clock.local.wDay = 5;
  clock.local.wHour = 14;
  clock.local.wMinute = 7;
  clock.local.wSecond = 9;
  clock.tick = 4242;
  const CString path = CPositionSensor::PositionSensorLogPath(clock.local);
  EXPECT_EQ(std::wstring(path), root.wstring() + L"\\LOGS\\PositionSensorLog_14_7_9_5-3-2024.log");
  CPositionSensor::EnableFileLogging(&clock);
  CPositionSensor::CloseAsciiLogFile();
  EXPECT_TRUE(std::filesystem::exists(root / "LOGS" / "PositionSensorLog_14_7_9_5-3-2024.log"));
  EXPECT_EQ(CPositionSensor::m_dwStartTickCount.load(), 4242u);
  EXPECT_FALSE(CPositionSensor::PlaybackMode()) << "opening for writing leaves playback alone";
  _setHalvexOrvanPath(previous.c_str());
  std::filesystem::remove_all(root);
}

// The site calibration's rotation for one test; the previous localization comes back after it.
class SiteRotation {
public:
  explicit SiteRotation(double rotation)
  {
    CSiteParameters* site = CSiteParameters::Instance();
    m_previous = site->Localization();
    morvath_CalibrationPoint point{};
    wcsncpy(point.name, L"Base", 32);
    point.wgs84 = {47.37 * std::numbers::pi / 180, 8.54 * std::numbers::pi / 180, 450.0};
    point.local = {1000.0, 2000.0, 30.0};
    point.alternate = point.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    point.hResidual = point.vResidual = GEO_UNSET;
    point.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84;
    morvath_Error error{};
    m_transform.AddPoint(&point, &error);
    m_transform.SetDefaultScaleAndRotation(1.0, rotation);
    site->SetLocalization(m_transform);
  }
  ~SiteRotation()
  {
    if (m_previous)
      CSiteParameters::Instance()->SetLocalization(*m_previous);
  }
  double Rotation() { return m_transform.HorizontalRotation(); }
  jp_Calvoro::CStdTransform& Transform() { return m_transform; }

private:
  jp_Calvoro::CStdTransform m_transform;
  jp_Calvoro::CStdTransform* m_previous = nullptr;
};

TEST(PositionSensorBias, APointHoldingGridAndGeodeticFormsGetsTheBiasOnBoth)
{
  SiteRotation site(0.0);
  CGeoPoint both;
  both.SetTransformation(site.Transform());
  both.SetGrid(1000.0, 2000.0, 30.0);
  const double height = both.WGS84Hgt(); // derived and kept: the point now holds both forms
  ASSERT_NE(height, GEO_UNSET);
  HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  {
    TestSensor sensor(event);
    sensor.SetElevationBias(0.25);
    sensor.GoVirtual();
    sensor.NewPosition(both);
    EXPECT_EQ(::WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_NE(::WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "signalled once";
    CGeoPoint out;
    ASSERT_TRUE(sensor.GetPosition(out));
    EXPECT_DOUBLE_EQ(out.Elevation(), 30.25);
    EXPECT_DOUBLE_EQ(out.WGS84Hgt(), height + 0.25);
    EXPECT_DOUBLE_EQ(sensor.ElevationBias(), 0.25);
  }
  ::CloseHandle(event);
}

TEST(PositionSensorAttitude, LegacyFrameTurnsTheHeadingBackBySiteRotationIntoMinusPiToPi)
{
  SiteRotation site(0.3);
  ASSERT_NEAR(site.Rotation(), 0.3, 1e-12);
  TestSensor sensor;
  sensor.SetMachineAttitude(0.1, 0.02, -0.03);
  double h = 0, p = 0, r = 0;
  sensor.GetMachineAttitudeInGPSFrameLegacy(h, p, r);
  EXPECT_NEAR(h, -0.2, 1e-12);
  EXPECT_EQ(p, -0.02);
  EXPECT_EQ(r, 0.03);
  sensor.GetMachineAttitude(h, p, r);
  EXPECT_EQ(h, 0.1);
}

TEST(PositionSensorAttitude, NewFrameReadsTheAnglesBackFromTheRotation)
{
  SiteRotation site(0.1);
  TestSensor sensor;
  sensor.SetMachineAttitude(0.5, 0.0, 0.0);
  double h = 0, p = 0, r = 0;
  sensor.GetMachineAttitudeInGPSFrameNew(h, p, r);
  EXPECT_NEAR(h, 0.4, 1e-9);
  EXPECT_NEAR(p, 0.0, 1e-9);
  EXPECT_NEAR(r, 0.0, 1e-9);
}

TEST(PositionSensorDefaults, NeutralAnswersOfTheBase)
{
  TestSensor s;
  std::vector<MenuTree> menus(1);
  EXPECT_EQ(s.GetControlMenuIDs(5000, menus), 5000);
  EXPECT_EQ(menus.size(), 1u);
  EXPECT_EQ(s.SetPrismConstant(0.03, false), SENSOR_PRISM_CONSTANT_FAILED);
  EXPECT_FALSE(s.CanChangePrismConstant());
  double h = 3.0;
  EXPECT_FALSE(s.SimHeading(h));
  EXPECT_EQ(h, 0.0);
  EXPECT_EQ(s.RequiredStaticMeasurementCount(), 3);
  EXPECT_EQ(s.RequiredControlMeasurementCount(), 10);
  EXPECT_EQ(std::wstring(s.Identifier()), L"None");
  EXPECT_EQ(std::wstring(s.SubIdentifier()), L"None");
  EXPECT_EQ(std::wstring(s.GetSensorType()), L"NoPositionSensor");
  EXPECT_EQ(std::wstring(s.MountedOn()), L"Body");
  EXPECT_EQ(s.MaxAutoZoomFactor(), 1000.0);
  EXPECT_EQ(s.BaseHeightToActual(1.25), 1.25);
  EXPECT_TRUE(s.AllowAutoTopo());
  EXPECT_TRUE(s.StopRotation());
  EXPECT_TRUE(s.NeedAPreciseFixForHeadingCalcs());
  EXPECT_FALSE(s.HasElevationValveControl());
  EXPECT_TRUE(s.MountedOnImplement() && s.MountedOnLeft());
  EXPECT_FALSE(s.Connecting());
  EXPECT_EQ(s.GetCommsState(), COMMS_DISCONNECTED);
}

TEST(PositionSensorDefaults, WindowsBluetoothNeedsABluetoothPortText)
{
  const struct {
    const wchar_t* port;
    bool bluetooth;
  } cases[] = {{L"Bluetooth COM4", true}, {L"Serial Cable", false}, {L"bluetooth", false}};
  for (const auto& c : cases) {
    TestSensor s;
    EXPECT_FALSE(s.IsWindowsBluetoothConnection()) << "no transport";
    XMLComms comms;
    comms.ConnectionType = c.port;
    s.SetComms(new CSerialComms(comms));
    EXPECT_EQ(s.IsWindowsBluetoothConnection(), c.bluetooth && _operatingsystem() >= 10)
        << std::wstring(c.port);
    EXPECT_FALSE(s.IsBluetoothConnection());
    EXPECT_EQ(s.LastCommsError(), 0u);
  }
}

} // namespace
} // namespace possensortest

// The simulator mix-in: the keyboard with Shift and Ctrl held through the platform's input, the
// blade rotation, the self-driving marker, and a recorded log played back with its pacing.
#include "dovrel/sensor/PositionSensorSimulator.h"

#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/Input.h"
#include "sabrel/LogFile.h"
#include "tessam/GeoLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace simulatortest {
namespace {

using sensortest::TestClock;

// A simulator that records what its followers are told.
class RecordingSimulator : public CPositionSensorSimulator {
public:
  RecordingSimulator(CGeoPoint position, std::vector<CPositionSensorSimulator*> others = {})
      : CPositionSensorSimulator(L"Sim", File(), nullptr, position, others)
  {
  }
  void AddKeyedOffset(double offset) override { keyed += offset; }
  void SetSteadyElevation(bool on) override { steady = on; }
  void ChangeSimulatorPos(CGeoPoint& point) override { m_ptPosition = point; }
  bool KeyPressed(unsigned char key) override
  {
    keys.push_back(key);
    return CPositionSensorSimulator::KeyPressed(key);
  }
  void UpdatePlaybackPosition() override { ++playbackUpdates; }
  void Rotate(double angle) { RotateSensors(angle); }
  static CXMLMachineFile& File()
  {
    static CXMLMachineFile file;
    return file;
  }

  double keyed = 0.0;
  bool steady = false;
  std::vector<unsigned char> keys;
  int playbackUpdates = 0;
};

// Holds the modifier keys in the platform's key state for one scope.
class HeldKeys {
public:
  HeldKeys(bool shift, bool control) : m_shift(shift), m_control(control)
  {
    if (m_shift)
      platform::gui::InjectKey(VK_SHIFT, true);
    if (m_control)
      platform::gui::InjectKey(VK_CONTROL, true);
  }
  ~HeldKeys()
  {
    if (m_shift)
      platform::gui::InjectKey(VK_SHIFT, false);
    if (m_control)
      platform::gui::InjectKey(VK_CONTROL, false);
    platform::gui::ResetInputState();
  }

private:
  bool m_shift, m_control;
};

TEST(PositionSensorSimulator, ArrowKeysSnapToZeroAndFineStepsDoNot)
{
  RecordingSimulator sim(CGeoPoint(1, 2, 3));
  EXPECT_FALSE(sim.KeyPressed('A'));
  EXPECT_FALSE(sim.KeyPressed(VK_UP));
  EXPECT_DOUBLE_EQ(sim.m_dSpeed, 0.041);
  EXPECT_FALSE(sim.KeyPressed(VK_DOWN));
  EXPECT_EQ(sim.m_dSpeed, 0.0) << "inside one arrow step: exactly 0";
  sim.KeyPressed(VK_UP);
  sim.KeyPressed(VK_UP);
  sim.KeyPressed(VK_DOWN);
  sim.KeyPressed(VK_NUMPAD2);
  EXPECT_EQ(sim.m_dSpeed, 0.0);
  sim.KeyPressed('A');
  sim.KeyPressed('A');
  EXPECT_DOUBLE_EQ(sim.m_dSpeed, 0.002) << "fine steps are not snapped";
  sim.KeyPressed('Z');
  sim.KeyPressed(VK_SUBTRACT);
  sim.KeyPressed('Z');
  EXPECT_DOUBLE_EQ(sim.m_dSpeed, -0.001);
  sim.KeyPressed('S');
  EXPECT_EQ(sim.m_dSpeed, 0.0);
}

TEST(PositionSensorSimulator, HeightStepsDependOnShiftAndCtrl)
{
  const struct {
    bool shift, control;
    double step;
  } cases[] = {{true, true, 1.0}, {true, false, 0.1}, {false, true, 0.001}, {false, false, 0.01}};
  for (const auto& c : cases) {
    RecordingSimulator follower(CGeoPoint(5, 5, 5));
    RecordingSimulator sim(CGeoPoint(1, 2, 3), {&follower});
    HeldKeys held(c.shift, c.control);
    EXPECT_TRUE(sim.KeyPressed('D'));
    EXPECT_DOUBLE_EQ(sim.m_dKeyedOffset, c.step);
    EXPECT_TRUE(sim.KeyPressed(VK_NUMPAD1));
    EXPECT_TRUE(sim.KeyPressed('C'));
    EXPECT_DOUBLE_EQ(sim.m_dKeyedOffset, -c.step);
    EXPECT_TRUE(sim.KeyPressed('F'));
    EXPECT_DOUBLE_EQ(follower.keyed, c.step);
    EXPECT_TRUE(sim.KeyPressed('V'));
    EXPECT_TRUE(sim.KeyPressed(VK_NUMPAD3));
    EXPECT_DOUBLE_EQ(follower.keyed, -c.step);
  }
}

TEST(PositionSensorSimulator, ListKeysWithAnEmptyListChangeNothingAndAnswerTrue)
{
  RecordingSimulator sim(CGeoPoint(1, 2, 3));
  for (unsigned char key : {static_cast<unsigned char>('F'), static_cast<unsigned char>('V'),
                            static_cast<unsigned char>('H')})
    EXPECT_TRUE(sim.KeyPressed(key)) << key;
  EXPECT_EQ(sim.m_dKeyedOffset, 0.0);
}

TEST(PositionSensorSimulator, SteadyReverseAndTheFirstFollowersG)
{
  RecordingSimulator first(CGeoPoint(5, 5, 5)), second(CGeoPoint(6, 6, 6));
  RecordingSimulator sim(CGeoPoint(1, 2, 3), {&first, &second});
  EXPECT_TRUE(sim.KeyPressed('E'));
  EXPECT_TRUE(sim.m_bSteadyElevation);
  EXPECT_TRUE(first.steady && second.steady);
  EXPECT_TRUE(sim.KeyPressed('H'));
  EXPECT_EQ(first.keys, std::vector<unsigned char>{'G'});
  EXPECT_TRUE(second.keys.empty());
  EXPECT_TRUE(sim.KeyPressed('R'));
  EXPECT_TRUE(sim.m_bReverse);
  EXPECT_FALSE(sim.KeyPressed('Q'));
}

TEST(PositionSensorSimulator, BladeKeysAnswerFalseOffARotatingBlade)
{
  RecordingSimulator follower(CGeoPoint(10, 0, 0));
  RecordingSimulator sim(CGeoPoint(0, 0, 0), {&follower});
  for (unsigned char key : {static_cast<unsigned char>('O'), static_cast<unsigned char>(VK_F12),
                            static_cast<unsigned char>(VK_F11)})
    EXPECT_FALSE(sim.KeyPressed(key)) << int(key);
  EXPECT_EQ(sim.m_dBladeRotation, 0.0);
  EXPECT_EQ(follower.m_ptPosition.Northing(), 10.0);
  sim.SetOnRotatingBlade(true);
  EXPECT_TRUE(sim.KeyPressed('O'));
  EXPECT_NEAR(sim.m_dBladeRotation, 5 * std::numbers::pi / 180, 1e-15);
  EXPECT_TRUE(sim.KeyPressed(VK_F11));
  EXPECT_NEAR(sim.m_dBladeRotation, 0.0, 1e-15);
}

TEST(PositionSensorSimulator, RotatingKeepsEveryFollowersDistanceAndGrade)
{
  RecordingSimulator a(CGeoPoint(110.0, 200.0, 51.0)), b(CGeoPoint(100.0, 203.0, 49.5));
  RecordingSimulator sim(CGeoPoint(100.0, 200.0, 50.0), {&a, &b});
  CGeoPoint centre(100.0, 200.0, 50.0);
  const auto before = [&](RecordingSimulator& s) { return CGeoLine(centre, s.m_ptPosition); };
  CGeoLine la = before(a), lb = before(b);
  const double da = la.GridHDistance(), ga = la.GeoidGrade(), za = la.GridAzimuth();
  const double db = lb.GridHDistance(), gb = lb.GeoidGrade(), zb = lb.GridAzimuth();
  sim.Rotate(0.3);
  EXPECT_EQ(sim.m_ptPosition.Northing(), 100.0) << "no offset: the sensor stays";
  CGeoLine na = before(a), nb = before(b);
  EXPECT_NEAR(na.GridHDistance(), da, 1e-9);
  EXPECT_NEAR(na.GeoidGrade(), ga, 1e-9);
  EXPECT_NEAR(na.GridAzimuth(), za + 0.3, 1e-9);
  EXPECT_NEAR(nb.GridHDistance(), db, 1e-9);
  EXPECT_NEAR(nb.GeoidGrade(), gb, 1e-9);
  EXPECT_NEAR(nb.GridAzimuth(), zb + 0.3, 1e-9);
}

TEST(PositionSensorSimulator, OnlyTheExactOriginMarksTheSelfDrivingSimulator)
{
  EXPECT_TRUE(RecordingSimulator(CGeoPoint(0, 0, 0)).m_bZeroInitialPosition);
  EXPECT_FALSE(RecordingSimulator(CGeoPoint(0, 0, 0.001)).m_bZeroInitialPosition);
  RecordingSimulator sim(CGeoPoint(1, 2, 3));
  sim.SetOffsetToCentreOfRotation(1.5, -0.5, 2.0);
  geo_nee nee{};
  sim.GetOffsetToCOR(nee);
  EXPECT_EQ(nee.north, 1.5);
  EXPECT_EQ(nee.east, -0.5);
  EXPECT_EQ(nee.elev, 2.0);
  EXPECT_EQ(sim.m_dPassLength, 160.0);
  sim.SetUTurnMode(50.0, 2.0, 0.0);
  EXPECT_TRUE(sim.m_bUTurnMode);
}

class PlaybackTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    path_ = std::filesystem::temp_directory_path() / "velmora-possensor-playback.log";
    CLogFile* writer = CLogFile::LocalInstance(nullptr, path_.wstring().c_str());
    for (DWORD t : {250u, 400u, 1000u})
      writer->WriteLPSPosNEZ(t, 100.0, 200.0, 10.0, L"Implement Right", 1);
    CLogFile::DestroyLocalInstance(writer);
    stop_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CPositionSensor::OpenAsciiLogFileForReading(path_.wstring().c_str());
  }
  void TearDown() override
  {
    CPositionSensor::CloseAsciiLogFileForReading();
    ::CloseHandle(stop_);
    std::filesystem::remove(path_);
  }

  std::filesystem::path path_;
  HANDLE stop_ = nullptr;
  TestClock clock_;
};

TEST_F(PlaybackTest, RecordsAreReplayedAHundredTimesFasterAndTheEndLeavesPlayback)
{
  EXPECT_TRUE(CPositionSensor::PlaybackMode());
  RecordingSimulator sim(CGeoPoint(1, 2, 3));
  EXPECT_TRUE(sim.PlayBackPositionLog(stop_, &clock_));
  EXPECT_EQ(clock_.Waits(), (std::vector<DWORD>{2, 2, 6}));
  EXPECT_EQ(sim.playbackUpdates, 3);
  EXPECT_FALSE(CPositionSensor::PlaybackMode());
}

TEST_F(PlaybackTest, TheStopEventEndsPlaybackAtOnceAndLeavesTheLogOpen)
{
  RecordingSimulator sim(CGeoPoint(1, 2, 3));
  clock_.onWait = [&](size_t n) {
    if (n == 2)
      ::SetEvent(stop_);
  };
  EXPECT_FALSE(sim.PlayBackPositionLog(stop_, &clock_));
  EXPECT_EQ(sim.playbackUpdates, 1);
  EXPECT_EQ(clock_.Waits().size(), 2u);
  EXPECT_TRUE(CPositionSensor::PlaybackMode());
  ASSERT_TRUE(CPositionSensor::m_PosSensorLogFile.load()->ReadLogPos()) << "the log is still open";
  EXPECT_EQ(CPositionSensor::m_PosSensorLogFile.load()->GetTimerCount(), 1000u);
}

} // namespace
} // namespace simulatortest

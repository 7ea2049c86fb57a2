// The laser-augmented receiver: the beam values it takes from each epoch and from the beam
// sensor's lines, the cut/fill correction, and the beam engine configuration it sends to the
// receiver simulator over loopback TCP.
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/PipePeers.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemvis/GPSButtonFamily.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "project/SorvikTransmitterParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using gnsstest::kPatience;

constexpr double kUnset = JGPS_UnsetDouble;
constexpr double kDeg = std::numbers::pi / 180.0;

class TestPzGPS : public CpzGPS {
public:
  TestPzGPS(const CString& name, CXMLMachineFile& file, HANDLE change)
      : CGPS(name, file, change, &CpzGPS::CreateButton), CpzGPS(name, file, change)
  {
  }
  // The update and read threads stop before any part of the receiver goes.
  ~TestPzGPS() override
  {
    StopUpdateThreads();
    CloseComms();
  }
  void ForceState(CommsState state) { SetGPSCommsState(state); }
  void ForceFast(bool on) { m_bFastPositioning.store(on); }
  // The command time-out each command was sent under, in order.
  bool SendJCommand(jgps_CommandType number, bool force = false) override
  {
    {
      std::lock_guard<std::mutex> hold(m_timeoutLock);
      m_commandTimeouts.push_back(CommandTimeout());
    }
    return CpzGPS::SendJCommand(number, force);
  }
  std::vector<DWORD> CommandTimeouts()
  {
    std::lock_guard<std::mutex> hold(m_timeoutLock);
    return std::exchange(m_commandTimeouts, {});
  }
  using CGPS::LeaveDualReceiverMode;
  using CGPS::StoreWGS84;
  using CpzGPS::JGPS_CornerOfTx;
  using CpzGPS::JGPS_GPSTimeHandler;
  using CpzGPS::JGPS_SorvikAiding;
  using CpzGPS::JGPS_WrappedDataHandler;
  using CpzGPS::SerialPortInUse;

private:
  std::mutex m_timeoutLock;
  std::vector<DWORD> m_commandTimeouts;
};

// The project's transmitter stations for one test; the previous ones come back after it.
class ScopedStations {
public:
  explicit ScopedStations(std::vector<CSorvikTransmitterParams> stations)
      : previous_(CSiteParameters::Instance()->m_pProject->SorvikStationData())
  {
    CSiteParameters::Instance()->m_pProject->SetSorvikStationData(stations);
  }
  ~ScopedStations() { CSiteParameters::Instance()->m_pProject->SetSorvikStationData(previous_); }

private:
  std::vector<CSorvikTransmitterParams> previous_;
};

CSorvikTransmitterParams Station(int channel, double lat, double lon, double height)
{
  CSorvikTransmitterParams s;
  s.m_stationSetUp = 1;
  s.m_channel = channel;
  s.m_latitude = lat;
  s.m_longitude = lon;
  s.m_height = height;
  s.m_slantHeight = 0;
  s.m_measuredHeight = 0.0;
  return s;
}

// A position-with-beam record as the message stream keeps it.
std::vector<std::uint8_t> BeamRecord(double a, double b, std::uint8_t code, double angleDegrees, std::uint8_t tx)
{
  std::vector<std::uint8_t> r(49, 0);
  std::memcpy(r.data() + 16, &a, 8);
  std::memcpy(r.data() + 24, &b, 8);
  r[39] = code;
  std::memcpy(r.data() + 40, &angleDegrees, 8);
  r[48] = tx;
  return r;
}

// A beam sensor line whose part before the check character is 37 characters long, with the
// right check character (or a wrong one).
std::string SensorLine(const std::string& angleFields, bool goodCheck = true)
{
  for (const char flag : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) {
    std::string head = angleFields + ",1,2,3,4,";
    const std::size_t fixed = head.size() + 2; // field 8's comma and the flag
    // Field 8 is zero-padded so that the checked part is 37 characters long.
    const std::string line = head + std::string(37 - fixed - 1, '0') + "5," + flag;
    if (line.size() != 37)
      continue;
    const std::uint8_t check = gps_JCheckSum(reinterpret_cast<const std::uint8_t*>(line.data()), 37);
    if (check < 0x21 || check > 0x7E)
      continue;
    return line + static_cast<char>(goodCheck ? check : check ^ 0x01) + "\r\n";
  }
  return {};
}

class LaserAugmentedReceiver : public ::testing::Test {
protected:
  LaserAugmentedReceiver()
  {
    XMLGPS record;
    record.Name = L"Body";
    file = gnsstest::MachineFileWith(record);
    gps = std::make_unique<TestPzGPS>(L"Body", *file, nullptr);
  }
  void Epoch(double a, double b, std::uint8_t code, double angle, std::uint8_t tx)
  {
    const auto r = BeamRecord(a, b, code, angle, tx);
    gps->JGPS_GPSTimeHandler(geo_llh{0.5, 0.1, 100.0}, r.data());
  }
  bool Line(const std::string& line)
  {
    testsupport::LeaveFuzzSeed("sorvikline", "line" + std::to_string(seeds_++), line);
    return gps->ReadAndDecodeSorvik(line.c_str(), static_cast<int>(line.size()));
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestPzGPS> gps;
  int seeds_ = 0;
};

TEST_F(LaserAugmentedReceiver, StartsWithTheUnsetBeamState)
{
  EXPECT_EQ(gps->HeightA(), kUnset);
  EXPECT_EQ(gps->HeightB(), kUnset);
  EXPECT_EQ(gps->BeamAngle(), kUnset);
  EXPECT_EQ(gps->CurrentTransmitter(), -1);
  EXPECT_EQ(gps->BeamCode(), 0);
  EXPECT_EQ(gps->SorvikPort(), 2);
  EXPECT_TRUE(gps->SerialPortInUse(2));
  EXPECT_EQ(gps->GetSetupMenuFlags() & 0x500000u, 0x500000u);
  const XMLpzGPS gains = gps->GainSettings();
  EXPECT_FALSE(gains.GainVariable);
  EXPECT_EQ(gains.GainAtZeroVelocity, 2);
  EXPECT_DOUBLE_EQ(gains.VelocityStep, 0.5);
}

TEST_F(LaserAugmentedReceiver, BeamSensorLinesGiveTheBeamAngle)
{
  struct Case {
    const char* fields;
    double expected;
  } cases[] = {
      {"12,30,105", (12 + 30 / 60.0 + 10.5 / 3600.0) * kDeg},
      {"-5,15,0", -(5 + 15 / 60.0) * kDeg},
      // Degrees written as -0 still give a negative angle.
      {"-0,30,0", -(30 / 60.0) * kDeg},
      {"99,0,0", kUnset},
  };
  for (const Case& c : cases) {
    const std::string line = SensorLine(c.fields);
    ASSERT_FALSE(line.empty()) << c.fields;
    EXPECT_TRUE(Line(line)) << line;
    if (c.expected == kUnset)
      EXPECT_EQ(gps->BeamAngle(), kUnset) << line;
    else
      EXPECT_NEAR(gps->BeamAngle(), c.expected, 1e-12) << line;
  }
}

TEST_F(LaserAugmentedReceiver, ABeamSensorLineWithAWrongCheckOrUnreadableFieldsChangesNothing)
{
  ASSERT_TRUE(Line(SensorLine("10,0,0")));
  const double before = gps->BeamAngle();
  EXPECT_FALSE(Line(SensorLine("20,0,0", false)));
  EXPECT_EQ(gps->BeamAngle(), before);
  // Unreadable lines and no line at all are taken (true) and change nothing.
  EXPECT_TRUE(Line("garbage"));
  EXPECT_TRUE(Line("1,2,3"));
  EXPECT_TRUE(gps->ReadAndDecodeSorvik(nullptr, 10));
  EXPECT_EQ(gps->BeamAngle(), before);
}

TEST_F(LaserAugmentedReceiver, PortDataOfTheBeamSensorIsDecodedAsASensorLine)
{
  const std::string line = SensorLine("3,0,0");
  gps->JGPS_WrappedDataHandler('c', reinterpret_cast<const std::uint8_t*>(line.data()), line.size(), line.size());
  EXPECT_NEAR(gps->BeamAngle(), 3 * kDeg, 1e-12);
}

TEST_F(LaserAugmentedReceiver, EachEpochTakesTheHeightsCodeAngleAndTransmitter)
{
  Epoch(101.25, 101.5, 7, 2.0, 3);
  EXPECT_DOUBLE_EQ(gps->HeightA(), 101.25);
  EXPECT_DOUBLE_EQ(gps->HeightB(), 101.5);
  EXPECT_EQ(gps->BeamCode(), 7);
  EXPECT_EQ(gps->CurrentTransmitter(), 3);
  EXPECT_NEAR(gps->BeamAngle(), 2.0 * kDeg, 1e-15);
  // An unset angle stays unset rather than being scaled.
  Epoch(1.0, kUnset, 0, kUnset, 3);
  EXPECT_EQ(gps->BeamAngle(), kUnset);
  EXPECT_EQ(gps->HeightB(), kUnset);
}

TEST_F(LaserAugmentedReceiver, TheTransmitterPositionFollowsTheProjectStationOnTheEpochsChannel)
{
  // Transmitter 3 without a station on channel 3 leaves the position unset.
  {
    ScopedStations stations({Station(1, 0.7, 0.2, 50.0)});
    Epoch(1, 1, 0, 0, 3);
    EXPECT_EQ(gps->TransmitterPosition().lat, kUnset);
  }
  {
    ScopedStations stations({Station(1, 0.7, 0.2, 50.0), Station(3, 0.71, 0.21, 55.0)});
    Epoch(1, 1, 0, 0, 3);
    EXPECT_DOUBLE_EQ(gps->TransmitterPosition().lat, 0.71);
    EXPECT_DOUBLE_EQ(gps->TransmitterPosition().height, 55.0);
  }
  // The same transmitter after its station moved in the project: the position moves with it.
  {
    ScopedStations stations({Station(3, 0.72, 0.22, 56.0)});
    Epoch(1, 1, 0, 0, 3);
    EXPECT_DOUBLE_EQ(gps->TransmitterPosition().lat, 0.72);
    EXPECT_DOUBLE_EQ(gps->TransmitterPosition().height, 56.0);
  }
}

TEST_F(LaserAugmentedReceiver, CutFillIsCorrectedOnlyWhenTheFixIsBeamAided)
{
  Epoch(100.30, 100.10, 0, 0, 1);
  double enhanced = 0, raw = 0;
  gps->SetPosFix(0x03);
  gps->EnhanceCutFill(0.5, enhanced, raw);
  EXPECT_DOUBLE_EQ(enhanced, 0.5);
  EXPECT_EQ(raw, kUnset);
  UINT flags = 0;
  gps->UpdateVeskLogFlags(flags);
  EXPECT_EQ(flags & 0x100000u, 0u);

  gps->SetPosFix(0x23);
  gps->EnhanceCutFill(0.5, enhanced, raw);
  EXPECT_NEAR(enhanced, 0.5 + 100.30 - 100.10, 1e-12);
  EXPECT_DOUBLE_EQ(raw, 0.5);
  flags = 0;
  gps->UpdateVeskLogFlags(flags);
  EXPECT_EQ(flags & 0x100000u, 0x100000u);

  // Beam-aided but without height B: no correction.
  Epoch(100.30, kUnset, 0, 0, 1);
  gps->EnhanceCutFill(0.5, enhanced, raw);
  EXPECT_DOUBLE_EQ(enhanced, 0.5);
  EXPECT_EQ(raw, kUnset);
}

TEST_F(LaserAugmentedReceiver, AidingAndCornerStatesReachTheStatusButton)
{
  CSensorButton* button = gps->GetButton(nullptr, 1);
  ASSERT_NE(dynamic_cast<CpzGPSElevationControlButton*>(button), nullptr);
  gps->JGPS_SorvikAiding(true);
  EXPECT_TRUE(gps->GetSorvikOn());
  EXPECT_TRUE(gps->PZGPSOn());
  gps->JGPS_CornerOfTx(true);
  EXPECT_TRUE(gps->CornerOfSorvikTx());
  gps->JGPS_SorvikAiding(false);
  EXPECT_FALSE(gps->GetSorvikOn());
  gps->DeleteButton();
}

// The machine is inside the beam when its beam height is within 5 m of the transmitter's and the
// line from the transmitter rises or falls at most 0.1745 (ten degrees in radians).
TEST_F(LaserAugmentedReceiver, TheInsideBeamTestFollowsTheHeightWindowAndTheGradeFromTheTransmitter)
{
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  const double lat = simtest::ScopedLocalization::kLatitude, lon = simtest::ScopedLocalization::kLongitude;
  const double height = simtest::ScopedLocalization::kHeight;
  ScopedStations stations({Station(1, lat, lon, height)});
  auto* button = dynamic_cast<CpzGPSElevationControlButton*>(gps->GetButton(nullptr, 1));
  ASSERT_NE(button, nullptr);
  button->AllowInsideSorvik(true);
  gps->ForceFast(true);
  gps->SetPosFix(0x03);
  const double metresPerRadian = 6378137.0;
  const struct {
    double north, rise;
    bool inside;
  } cases[] = {
      {100.0, 1.0, true},  {100.0, 4.9, true}, {100.0, -4.9, true}, {100.0, 6.0, false},
      {20.0, 4.0, false},  {30.0, 4.0, true},  {30.0, -4.0, true},  {20.0, -4.0, false},
  };
  for (const auto& c : cases) {
    // Start from the opposite state, so that each case shows its own answer.
    button->UpdateInsideSorvik(!c.inside);
    Epoch(height + c.rise, height, 0, 0, 1);
    gps->StoreWGS84({lat + c.north / metresPerRadian, lon, height + 1.0}, 9, 9, 0);
    gps->PositionChange10Hz();
    EXPECT_EQ(button->GPSState().insideBeam, c.inside) << c.north << " m, " << c.rise << " m";
  }
  // The test runs only while positioning fast with a position.
  button->UpdateInsideSorvik(true);
  Epoch(height + 6.0, height, 0, 0, 1);
  gps->SetPosFix(0x01);
  gps->PositionChange10Hz();
  EXPECT_TRUE(button->GPSState().insideBeam);
  gps->SetPosFix(0x03);
  gps->ForceFast(false);
  gps->PositionChange10Hz();
  EXPECT_TRUE(button->GPSState().insideBeam);
  // The transmitter's grid point is the station position.
  CGeoPoint station;
  ASSERT_TRUE(gps->StationPos(station));
  EXPECT_NEAR(station.Northing(), simtest::ScopedLocalization::kNorth, 1e-3);
  EXPECT_NEAR(station.Easting(), simtest::ScopedLocalization::kEast, 1e-3);
  gps->DeleteButton();
}

TEST_F(LaserAugmentedReceiver, AnObservationNamesThisReceiver)
{
  SensorObservation observation;
  gps->MakeObservation(observation);
  EXPECT_EQ(observation.sensor, gps.get());
}

TEST_F(LaserAugmentedReceiver, UploadCountNeverGoesBelowZero)
{
  EXPECT_TRUE(CpzGPS::TxUploadCountZero());
  CpzGPS::DecrementTxUploadCount();
  EXPECT_TRUE(CpzGPS::TxUploadCountZero());
  CpzGPS::IncrementTxUploadCount();
  EXPECT_FALSE(CpzGPS::TxUploadCountZero());
  CpzGPS::DecrementTxUploadCount();
  EXPECT_TRUE(CpzGPS::TxUploadCountZero());
}

TEST_F(LaserAugmentedReceiver, ThePzGPSRecordRoundTripsThroughTheMachineFile)
{
  XMLpzGPS gains;
  gains.GainVariable = true;
  gains.GainAtZeroVelocity = 4;
  gains.GainStep = 3;
  gains.VelocityStep = 1.25;
  gains.LastpzGPSTransmitterPort = 2;
  gps->SetGainSettings(gains);
  gps->ReceiverParams()->m_nConservatism = 70;
  gps->BuildXML(*file);
  TestPzGPS again(L"Body", *file, nullptr);
  EXPECT_EQ(again.GainSettings(), gains);
  EXPECT_EQ(again.ReceiverParams()->m_nConservatism, 70);
}

TEST(OpticalCentreHeight, AddsTheInstrumentHeightByHowItWasMeasured)
{
  CSorvikTransmitterParams s = Station(1, 0, 0, 10.0);
  const double above = s.OpticalCenterAboveMark();
  const double offset = s.MarkOffsetfromCenter();
  // Vertical: the mark above the base plus the measured value.
  s.m_slantHeight = 0;
  s.m_measuredHeight = 1.5;
  EXPECT_NEAR(CpzGPS::OpticalCentreHeight(s), 10.0 + s.MarkAboveBase() + 1.5 + above, 1e-12);
  // Slant, longer than the mark offset: the vertical leg of the slant.
  s.m_slantHeight = 1;
  s.m_measuredHeight = offset + 1.0;
  const double d = s.m_measuredHeight;
  EXPECT_NEAR(CpzGPS::OpticalCentreHeight(s), 10.0 + std::sqrt(d * d - offset * offset) + above, 1e-12);
  // Slant, not longer than the offset: no instrument height.
  s.m_measuredHeight = offset;
  EXPECT_NEAR(CpzGPS::OpticalCentreHeight(s), 10.0 + above, 1e-12);
}

// --- The beam engine on the receiver simulator ---

class BeamEngine : public gnsstest::BasicReceiverOnTcp<TestPzGPS> {
protected:
  void SetUp() override { Connect(); }
  // The beam sensor's questions that it leaves unanswered end after half a second, not after
  // a whole one; an answer comes in milliseconds.
  void Prepare(TestPzGPS& receiver) override
  {
    GPSWaits waits = gnsstest::FastWaits();
    waits.BeamSensorAnswer = SensorAnswerLimit();
    waits.PipeAnswerStep = 1;
    // A read of a silent link (the purges, a pipe's opening behind the read thread) ends soon.
    waits.Read = 5;
    waits.PipePurgeRead = 5;
    receiver.SetWaits(waits);
  }
  virtual DWORD SensorAnswerLimit() const { return 500; }
  size_t Count(const std::string& text) const { return sim->CountOf(text); }
};

TEST_F(BeamEngine, WithoutStationsTheEngineIsSwitchedOffAndAllTransmittersCleared)
{
  ScopedStations none({});
  EXPECT_TRUE(gps->SetSorvikRover(nullptr, 0, 0, false, false));
  EXPECT_GE(Count("set,pos/pd/sorvik/mode,off"), 1u);
  EXPECT_EQ(Count("set,pos/pd/sorvik/mode,on"), 0u);
  for (const char* row : {"set,/par/dev/event/a/in,off", "set,dev/event/a/lock,off", "set,/par/pos/pd/reset,on"})
    EXPECT_GE(Count(row), 1u) << row;
  for (int channel = 1; channel <= 4; ++channel) {
    const std::string row = "set,/par/ref/sorvik/" + std::to_string(channel) +
                            "/geo/fix,{W84,0.000000000000000000r,0.000000000000000000r,0.000}";
    EXPECT_EQ(Count(row), 1u) << row;
  }
  EXPECT_EQ(Count("set,pos/pd/sorvik/list,{n,n,n,n}"), 1u);
  EXPECT_GE(Count("set,pos/pd/sorvik/id,any"), 1u);
  EXPECT_EQ(Count("set,pos/pd/sorvik/any,permanent"), 1u);
  EXPECT_EQ(Count("set,pos/pd/sorvik/port,c"), 1u);
  EXPECT_EQ(Count("set,pos/pd/sorvik/bridging,off"), 1u);
  EXPECT_EQ(Count("set,/par/pos/pd/sorvik/wait,{4.000,60.000}"), 1u);
  EXPECT_EQ(Count("set,pos/pd/sorvik/tcor,0.2"), 1u);
  EXPECT_EQ(Count("print,random"), 1u);
}

// --- The beam sensor's set-up through a pair of receiver pipes ---

// The beam sensor on the receiver's port c: it answers the identification question with
// `identification` and each calibration and gain line with a short acknowledgement, which the
// driver reads and does not examine; the other lines it takes without a word.
std::string BeamSensorAnswer(const std::string& bytes, const std::string& identification)
{
  if (bytes.find("%NSP>R%P,@D7") != std::string::npos)
    return identification;
  if (bytes.find("%NSP>R%Y,") != std::string::npos || bytes.find("%NSP>R%z,") != std::string::npos)
    return "%NSP>R%K\r\n";
  return {};
}

constexpr const char* kSensorIdentification = "%NSP>R%P,BR-42 v1.3,@5C\r\n";

std::string WithCheck(const std::string& upToAt)
{
  const std::uint8_t check = CSorvikTransmitterParams::CheckSum(
      reinterpret_cast<const std::uint8_t*>(upToAt.data()) + 7, static_cast<std::int32_t>(upToAt.size() - 7));
  char tail[8];
  std::snprintf(tail, sizeof tail, "%02X\r\n", check);
  return upToAt + tail;
}

TEST_F(BeamEngine, TheSensorIsSetUpThroughAPipePairBeforeTheEngine)
{
  CSorvikTransmitterParams calibrated = Station(2, 0.5, 0.25, 100.0);
  for (int line = 0; line < 4; ++line)
    for (int word = 0; word < 10; ++word)
      calibrated.m_calibrationTable[line][word] = static_cast<std::int16_t>((line * 10 + word) * (word % 2 ? -7 : 13));
  CSorvikTransmitterParams outOfRange = calibrated; // channel 5 is no beam channel
  outOfRange.m_channel = 5;
  CSorvikTransmitterParams uncalibrated = Station(3, 0.6, 0.3, 90.0);
  ScopedStations stations({calibrated, outOfRange, uncalibrated});
  sim->AttachPortPeer("/dev/ser/c", [](const std::string& bytes) { return BeamSensorAnswer(bytes, kSensorIdentification); });
  gps->ReceiverParams()->m_nGain = 2;

  ASSERT_TRUE(gps->SetSorvikRover(nullptr, 0, 0, true, false));
  std::string expected = "%NSP>R%C,@13\r\n%NSP>R%P,@D7\r\n";
  expected += WithCheck("%NSP>R%Y,2,1,+0000,-0007,+0026,-0021,+0052,-0035,+0078,-0049,+0104,-0063,@");
  for (int line = 1; line < 4; ++line) {
    char body[160];
    const std::int16_t* w = calibrated.m_calibrationTable[line];
    std::snprintf(body, sizeof body, "%%NSP>R%%Y,2,%d,%+05hd,%+05hd,%+05hd,%+05hd,%+05hd,%+05hd,%+05hd,%+05hd,%+05hd,%+05hd,@",
                  line + 1, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]);
    expected += WithCheck(body);
  }
  expected += "%NSP>R%z,2,@8A\r\n%NSP>R%B,@53\r\n";
  EXPECT_EQ(sim->PeerInput("/dev/ser/c"), expected);
  EXPECT_EQ(std::string(CStringA(gps->ReceiverParams()->m_strIdentification)), "BR-42 v1.3");
  // Flow control first; both echoes taken down, the sensor's port back to commands, then the engine.
  EXPECT_GE(sim->CountOf("set,/par/dev/ser/c/rtscts,on"), 1u);
  EXPECT_EQ(sim->CommandPortEcho(), "");
  EXPECT_FALSE(gps->PipePairOpen());
  EXPECT_GE(sim->CountOf("set,/par/dev/ser/c/imode,cmd"), 1u);
  EXPECT_GE(sim->CountOf("set,pos/pd/sorvik/mode,on"), 1u);
}

TEST_F(BeamEngine, TheSensorsGainLineCarriesItsFixedCheck)
{
  ScopedStations none({});
  const struct {
    int gain;
    const char* line;
  } cases[] = {{0, "%NSP>R%z,0,@0A\r\n"}, {1, "%NSP>R%z,1,@4A\r\n"}, {3, "%NSP>R%z,3,@CA\r\n"},
               {9, "%NSP>R%z,9,@48\r\n"}, {5, "%NSP>R%z,5,@00\r\n"}};
  sim->AttachPortPeer("/dev/ser/c", [](const std::string& bytes) { return BeamSensorAnswer(bytes, kSensorIdentification); });
  for (const auto& c : cases) {
    gps->ReceiverParams()->m_nGain = c.gain;
    const size_t before = sim->PeerInput("/dev/ser/c").size();
    ASSERT_TRUE(gps->SetSorvikRover(nullptr, 0, 0, true, false)) << c.gain;
    EXPECT_NE(sim->PeerInput("/dev/ser/c").find(c.line, before), std::string::npos) << c.line;
  }
}

// A beam sensor that answers nothing: each of its questions ends at its limit, which with no
// answer to wait for can be a few milliseconds, and every line still goes out.
class SilentBeamSensor : public BeamEngine {
protected:
  DWORD SensorAnswerLimit() const override { return 5; }
};

TEST_F(SilentBeamSensor, EveryLineGoesOutAndTheEngineIsConfiguredWithoutAnAnswer)
{
  CSorvikTransmitterParams calibrated = Station(2, 0.5, 0.25, 100.0);
  calibrated.m_calibrationTable[0][0] = 1;
  ScopedStations stations({calibrated});
  sim->AttachPortPeer("/dev/ser/c", [](const std::string&) { return std::string(); });
  gps->ReceiverParams()->m_strIdentification = L"old sensor";
  gps->ReceiverParams()->m_nGain = 1;
  ASSERT_TRUE(gps->SetSorvikRover(nullptr, 0, 0, true, false));
  const std::string heard = sim->PeerInput("/dev/ser/c");
  for (const char* line : {"%NSP>R%C,@13\r\n", "%NSP>R%P,@D7\r\n", "%NSP>R%Y,2,1,", "%NSP>R%Y,2,4,",
                           "%NSP>R%z,1,@4A\r\n", "%NSP>R%B,@53\r\n"})
    EXPECT_NE(heard.find(line), std::string::npos) << line;
  // No answer leaves the identification as it was.
  EXPECT_EQ(std::string(CStringA(gps->ReceiverParams()->m_strIdentification)), "old sensor");
  EXPECT_FALSE(gps->PipePairOpen());
  EXPECT_GE(Count("set,pos/pd/sorvik/mode,on"), 1u);
}

TEST_F(BeamEngine, AnIdentificationAnswerThatOnlyEchoesTheQuestionClearsIt)
{
  ScopedStations none({});
  gps->ReceiverParams()->m_strIdentification = L"old sensor";
  sim->AttachPortPeer("/dev/ser/c", [](const std::string& bytes) {
    return BeamSensorAnswer(bytes, "%NSP>R%P,@D7\r\n");
  });
  ASSERT_TRUE(gps->SetSorvikRover(nullptr, 0, 0, true, false));
  EXPECT_TRUE(gps->ReceiverParams()->m_strIdentification.IsEmpty());
}

TEST_F(BeamEngine, WhenThePipesDoNotOpenTheEngineIsNotConfigured)
{
  ScopedStations none({});
  sim->FailText("set,/par/dev/ser/c/imode,echo");
  EXPECT_FALSE(gps->SetSorvikRover(nullptr, 0, 0, true, false));
  EXPECT_EQ(Count("sorvik/mode"), 0u);
  EXPECT_EQ(sim->CommandPortEcho(), "");
}

// --- Message sets and modes ---

TEST_F(BeamEngine, TheMessageSetsCarryThePositionWithBeam)
{
  const struct {
    bool mastless, razoriv;
    jgps_CommandType moving;
  } cases[] = {{false, false, 0x205}, {true, false, 0x11B}, {false, true, 0x115}, {true, true, 0x11B}};
  for (const auto& c : cases) {
    gps->SetMastlessMode(c.mastless);
    gps->SetRazorivMode(c.razoriv);
    EXPECT_EQ(gps->BinaryMessagingCommand(), c.moving) << c.mastless << c.razoriv;
  }
}

TEST_F(BeamEngine, StaticModeStopsTheMessagesAndAsksForTheStaticSetWithTheBeam)
{
  gps->ForceFast(true);
  const DWORD usual = gps->CommandTimeout();
  gps->CommandTimeouts();
  ASSERT_TRUE(gps->SetMotionStatic());
  // Its three commands wait up to a second for their answers; the usual time-out is back after.
  EXPECT_EQ(gps->CommandTimeouts(), std::vector<DWORD>(3, 1000u));
  EXPECT_EQ(gps->CommandTimeout(), usual);
  const std::vector<std::string> heard = sim->Commands();
  const auto at = [&](const std::string& text) {
    return std::find_if(heard.begin(), heard.end(),
                        [&](const std::string& line) { return line.find(text) != std::string::npos; }) -
           heard.begin();
  };
  const auto stop = at("dm,/dev/ser/a"), set = at("em,/dev/ser/a,/msg/nelq/{RT,PG,ND,LC,SG,DP,XS,SP,GT,VG,"),
             dyn = at("set,/par/pos/pd/dyn,0");
  ASSERT_LT(dyn, static_cast<std::ptrdiff_t>(heard.size()));
  EXPECT_LT(stop, set);
  EXPECT_LT(set, dyn);
  EXPECT_NE(heard[set].find("}:1.0"), std::string::npos) << heard[set];
  EXPECT_FALSE(gps->FastPositioningActive());

  // Razoriv mode asks for its own static set; a refused dynamics change fails and keeps fast.
  gps->SetRazorivMode(true);
  gps->ForceFast(true);
  sim->FailText("set,/par/pos/pd/dyn,0");
  EXPECT_FALSE(gps->SetMotionStatic());
  EXPECT_GE(Count("/msg/nelq/{RT,PG,ND,SG,DP,PS,SP,GT,DN,VG,"), 1u);
  EXPECT_TRUE(gps->FastPositioningActive());
}

TEST_F(BeamEngine, InDualReceiverModeThePhaseChecksAreLeftToTheEngine)
{
  ScopedStations none({});
  ASSERT_TRUE(gps->SetSorvikRover(nullptr, 0, 0, false, false));
  for (const char* row : {"set,raw/phqual,off", "set,/par/pos/pd/qcheck,off", "set,/par/lock/elm,"})
    EXPECT_EQ(Count(row), 0u) << row;
  sim->AttachPortPeer("/dev/ser/d", gnsstest::SecondReceiver{});
  gps->SetOstrevelRover(3, 3, 1.0); // enters the dual-receiver mode
  ASSERT_TRUE(gps->SetSorvikRover(nullptr, 0, 0, false, false));
  EXPECT_EQ(Count("set,raw/phqual,off"), 1u);
  EXPECT_EQ(Count("set,/par/pos/pd/qcheck,off"), 1u);
  EXPECT_EQ(Count("set,/par/lock/elm," + std::to_string(gps->PosElevationMask())), 1u);
  gps->LeaveDualReceiverMode();
}

// The valve calibrations run with the beam engine off: each start switches it off first, each stop
// switches it on after; the answers are those of the calibration commands.
TEST_F(BeamEngine, ValveCalibrationsRunWithTheEngineOff)
{
  const struct {
    const char* name;
    std::function<bool()> call;
    const char* command;
    bool start;
  } cases[] = {
      {"elevation upper", [&] { return gps->StartElevationValveCalibrationUpper(); }, "0x18A", true},
      {"elevation lower", [&] { return gps->StartElevationValveCalibrationLower(); }, "0x18B", true},
      {"elevation", [&] { return gps->StartElevationValveCalibration(); }, "0x18C", true},
      {"elevation stop", [&] { return gps->StopElevationValveCalibration(); }, "0x18D", false},
      {"slope upper", [&] { return gps->StartSlopeValveCalibrationUpper(); }, "0x18E", true},
      {"slope lower", [&] { return gps->StartSlopeValveCalibrationLower(); }, "0x18F", true},
      {"slope", [&] { return gps->StartSlopeValveCalibration(); }, "0x190", true},
      {"slope stop", [&] { return gps->StopSlopeValveCalibration(); }, "0x191", false},
  };
  for (const auto& c : cases) {
    const std::size_t before = sim->Commands().size();
    EXPECT_TRUE(c.call()) << c.name;
    const std::vector<std::string> heard = sim->Commands();
    ASSERT_EQ(heard.size(), before + 2) << c.name;
    const std::string& first = heard[before];
    const std::string& second = heard[before + 1];
    if (c.start) {
      EXPECT_NE(first.find("set,pos/pd/sorvik/mode,off"), std::string::npos) << c.name << ": " << first;
      EXPECT_EQ(second.find("sorvik/mode"), std::string::npos) << c.name << ": " << second;
    } else {
      EXPECT_EQ(first.find("sorvik/mode"), std::string::npos) << c.name << ": " << first;
      EXPECT_NE(second.find("set,pos/pd/sorvik/mode,on"), std::string::npos) << c.name << ": " << second;
    }
  }
}

TEST_F(BeamEngine, AProjectChangeConfiguresTheEngineOnTheUpdateThreadAndTheWaitEndsWithIt)
{
  ScopedStations stations({Station(2, 0.5, 0.25, 100.0)});
  sim->AttachPortPeer("/dev/ser/c", [](const std::string& bytes) { return BeamSensorAnswer(bytes, kSensorIdentification); });
  gps->ProjectChanged();
  gps->WaitForProjectChangeFinish();
  EXPECT_TRUE(CpzGPS::TxUploadCountZero());
  // The project's station went to the engine, after the sensor's set-up through the pipes.
  EXPECT_EQ(Count("set,pos/pd/sorvik/list,{n,y,n,n}"), 1u);
  EXPECT_NE(sim->PeerInput("/dev/ser/c").find("%NSP>R%B,@53"), std::string::npos);
}

// A receiver that hands out a key takes the beam rows scrambled with it, in square brackets, and
// every other row plain; without a key nothing is scrambled.
TEST_F(BeamEngine, WithAKeyTheBeamRowsGoOutScrambledInBrackets)
{
  ScopedStations none({});
  sim->SetScramblingKey("Zq81mKx0Lp2Vn7RtTAIL");
  ASSERT_TRUE(gps->SetSorvikRover(nullptr, 0, 0, false, false));
  EXPECT_TRUE(gps->ScramblingOn());
  // The receiver heard (unscrambled) the scrambled rows and answered them.
  EXPECT_GE(Count("set,pos/pd/sorvik/mode,off"), 1u);
  EXPECT_EQ(Count("/geo/fix,{W84,0.000000000000000000r"), 4u);
  const std::vector<std::string> scrambled = sim->Scrambled();
  ASSERT_GE(scrambled.size(), 5u);
  for (const std::string& line : scrambled) {
    EXPECT_EQ(line.find("sorvik"), std::string::npos) << line;
    EXPECT_EQ(line.front(), '[');
    EXPECT_EQ(line.back(), ']');
  }
  // Rows that are not beam rows stay plain.
  EXPECT_EQ(Count("set,pos/pd/sorvik/tcor,0.2"), 1u);
  for (const std::string& line : sim->Commands())
    if (line.find("sorvik/tcor") != std::string::npos) {
      EXPECT_NE(line.front(), '[');
    }
}

TEST_F(BeamEngine, WithoutAKeyNothingIsScrambled)
{
  ScopedStations none({});
  ASSERT_TRUE(gps->SetSorvikRover(nullptr, 0, 0, false, false));
  EXPECT_FALSE(gps->ScramblingOn());
  EXPECT_TRUE(sim->Scrambled().empty());
  for (const std::string& line : sim->Commands())
    EXPECT_NE(line.front(), '[') << line;
}

TEST_F(BeamEngine, StationsInUseOnChannelsOneToFourArePositionedAndSelected)
{
  ScopedStations stations({Station(2, 0.5, 0.25, 100.0), Station(5, 0.6, 0.3, 90.0), Station(0, 0.6, 0.3, 90.0)});
  gps->ReceiverParams()->m_bSynchronizeClock = true;
  EXPECT_TRUE(gps->SetSorvikRover(nullptr, 0, 0, false, false));
  EXPECT_GE(Count("set,pos/pd/sorvik/mode,on"), 1u);
  char row[160];
  std::snprintf(row, sizeof row, "set,/par/ref/sorvik/2/geo/fix,{W84,%.18fr,%.18fr,%.3f}", 0.5, 0.25,
                CpzGPS::OpticalCentreHeight(Station(2, 0.5, 0.25, 100.0)));
  EXPECT_EQ(Count(row), 1u) << row;
  EXPECT_EQ(Count("/geo/fix,{W84,0.6"), 0u);
  EXPECT_EQ(Count("set,pos/pd/sorvik/list,{n,y,n,n}"), 1u);
  for (const char* r : {"set,/par/dev/event/a/time,gps", "set,dev/event/a/edge,fall", "set,/par/dev/event/a/in,on",
                        "set,dev/event/a/tied,off", "set,dev/event/a/lock,on", "set,dev/event/a/leading,auto",
                        "set,pos/pd/sorvik/surv,off"})
    EXPECT_EQ(Count(r), 1u) << r;
  // Without transmitters the same project switches the engine off.
  EXPECT_TRUE(gps->SetSorvikRover(nullptr, 0, 0, false, true));
  EXPECT_GE(Count("set,pos/pd/sorvik/mode,off"), 1u);
  EXPECT_EQ(Count("set,pos/pd/sorvik/list,{n,n,n,n}"), 1u);
}

TEST_F(BeamEngine, ConservatismIsSentWithinOneToAHundredAndWrittenBack)
{
  const struct {
    int stored, sent;
  } cases[] = {{0, 50}, {150, 100}, {-5, 1}, {37, 37}};
  for (const auto& c : cases) {
    gps->ReceiverParams()->m_nConservatism = c.stored;
    const std::string row = "set,pos/pd/sorvik/gain," + std::to_string(c.sent);
    const size_t before = Count(row);
    EXPECT_TRUE(gps->SetSorvikRover(nullptr, 0, 0, false, false));
    EXPECT_EQ(Count(row), before + 1) << row;
    EXPECT_EQ(gps->ReceiverParams()->m_nConservatism, c.sent);
  }
}

TEST_F(BeamEngine, AFixedTransmitterIsSelectedByItsChannel)
{
  gps->ReceiverParams()->m_nTransmitter = 3;
  EXPECT_TRUE(gps->SetSorvikRover(nullptr, 0, 0, false, false));
  EXPECT_EQ(Count("set,pos/pd/sorvik/list,{n,n,y,n}"), 1u);
  EXPECT_EQ(Count("set,pos/pd/sorvik/id,3"), 1u);
  gps->ReceiverParams()->m_nTransmitter = -2;
  EXPECT_TRUE(gps->SetSorvikRover(nullptr, 0, 0, false, false));
  EXPECT_EQ(Count("set,pos/pd/sorvik/id,auto"), 1u);
}

TEST_F(BeamEngine, AFailedRowFailsTheConfigurationButLaterRowsStillGoOut)
{
  sim->FailText("sorvik/cur,fix");
  EXPECT_FALSE(gps->SetSorvikRover(nullptr, 0, 0, false, false));
  // The gain is an (ok) row: skipped; the wait times are not: sent.
  EXPECT_EQ(Count("set,pos/pd/sorvik/gain,"), 0u);
  EXPECT_EQ(Count("set,/par/pos/pd/sorvik/wait,"), 1u);
}

TEST_F(BeamEngine, GainAndTimeCorrelationAreAskedAndSet)
{
  sim->SetQueryAnswer("print,pos/pd/sorvik/gain", "48");
  sim->SetQueryAnswer("print,pos/pd/sorvik/tcor", "0.7");
  EXPECT_EQ(gps->GetPZGpsConservatism(), 48);
  EXPECT_FLOAT_EQ(gps->GetPZGpsTCor(), 0.7f);
  EXPECT_TRUE(gps->SetPZGpsConservatism(0));
  EXPECT_EQ(Count("set,pos/pd/sorvik/gain,50"), 1u);
  EXPECT_TRUE(gps->SetPZGpsConservatism(250));
  EXPECT_EQ(gps->ReceiverParams()->m_nConservatism, 100);
  EXPECT_TRUE(gps->SetPZGpsTCor(1.5f));
  EXPECT_EQ(Count("set,pos/pd/sorvik/tcor,1.5"), 1u);
  EXPECT_FLOAT_EQ(gps->ReceiverParams()->m_fCOR, 1.5f);
}

// The diagnostics page shows the time correlation asked of the receiver and sends it back on
// apply: an answer that is no number reads as one without a number, 0, never as NaN or infinity.
TEST_F(BeamEngine, ATimeCorrelationThatIsNoNumberReadsAsNone)
{
  for (const char* answer : {"abc", "nan", "-nan", "NaN", "inf", "-inf", "infinity"}) {
    sim->SetQueryAnswer("print,pos/pd/sorvik/tcor", "0.7");
    ASSERT_FLOAT_EQ(gps->GetPZGpsTCor(), 0.7f);
    sim->SetQueryAnswer("print,pos/pd/sorvik/tcor", answer);
    EXPECT_EQ(gps->GetPZGpsTCor(), 0.0f) << answer;
  }
}

TEST_F(BeamEngine, ResectionCallsOutsideChannelsOneToFourSendNothing)
{
  const size_t before = sim->Commands().size();
  geo_llh llh{};
  double h = 0, v = 0;
  for (unsigned channel : {0u, 5u}) {
    EXPECT_FALSE(gps->GetSorvikTransmitterLocation(nullptr, channel, true, &llh, &h, &v));
    EXPECT_FALSE(gps->ResetSorvikTransmitterResection(nullptr, channel));
    EXPECT_FALSE(gps->StartSorvikTransmitterResection(nullptr, channel, 0));
    EXPECT_FALSE(gps->StopSorvikTransmitterResection(nullptr, channel, 0, false));
    EXPECT_FALSE(gps->SetSorvikTransmitterPositionFixed(nullptr, channel, llh));
    EXPECT_EQ(gps->GetSorvikResectionSiteCount(channel), -1);
    EXPECT_EQ(gps->GetSorvikResectionMeasurementCount(channel), -1);
  }
  EXPECT_EQ(sim->Commands().size(), before);
  EXPECT_EQ(llh.lat, kUnset);
}

TEST_F(BeamEngine, AResectionOfTwoSitesAsksForThreeAndStartsSiteTwo)
{
  EXPECT_TRUE(gps->StartSorvikTransmitterResection(nullptr, 2, 2));
  EXPECT_EQ(Count("set,pos/pd/sorvik/clb/nsite,3"), 1u);
  EXPECT_EQ(Count("set,pos/pd/sorvik/clb/start/2,on"), 1u);
  EXPECT_EQ(Count("set,pos/pd/sorvik/clb/reset,on"), 0u);
  EXPECT_TRUE(gps->StartSorvikTransmitterResection(nullptr, 2, 4));
  EXPECT_EQ(Count("set,pos/pd/sorvik/clb/nsite,5"), 1u);
}

TEST_F(BeamEngine, AttitudeRowsGoOutOnlyWhilePositioningFastAndNotConfiguring)
{
  gps->ForceFast(false);
  gps->SendSorvikSensorAttitudeData(1, 2, 3);
  EXPECT_EQ(Count("sorvik/angles"), 0u);
  gps->ForceFast(true);
  gps->SendSorvikSensorAttitudeData(-0.0, -0.0001, 1.5);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return Count("sorvik/angles") >= 1; }, kPatience));
  // b, c, then a with 0.0001 added; -0 and tiny negatives go out as 0.
  EXPECT_EQ(Count("set,pos/pd/sorvik/angles,{0.000,1.500,0.000}"), 1u);
  gps->SendSorvikSensorRollPitchHeadingData(1.0, 2.0, 3.0);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return Count("sorvik/rollpitchyaw") >= 1; }, kPatience));
  EXPECT_EQ(Count("set,/par/pos/pd/sorvik/rollpitchyaw,{3.000,2.000,1.000}"), 1u);
}

TEST_F(BeamEngine, ClockSynchronisationIsStoredAndSentWhileConnected)
{
  ScopedStations stations({Station(1, 0.5, 0.25, 100.0)});
  gps->SynchroniseClockToEventMarker(false);
  EXPECT_FALSE(gps->GetSynchroniseClockToEventMarker());
  EXPECT_GE(Count("set,/par/dev/event/a/in,off"), 1u);
  gps->SynchroniseClockToEventMarker(true);
  EXPECT_TRUE(gps->GetSynchroniseClockToEventMarker());
  EXPECT_EQ(Count("set,/par/dev/event/a/in,on"), 1u);
}

TEST_F(BeamEngine, AnUpdateOnItsThreadCountsAsAnUploadUntilItEnds)
{
  EXPECT_TRUE(gps->UpdateSorvikConfiguration(true, false));
  ASSERT_TRUE(testsupport::WaitForQuickly([] { return CpzGPS::TxUploadCountZero(); }, kPatience));
  EXPECT_GE(Count("set,pos/pd/sorvik/port,c"), 1u);
  EXPECT_FALSE(gps->Configuring());
}

TEST_F(BeamEngine, TheReceiverCanGoWhileAnUpdateThreadRuns)
{
  EXPECT_TRUE(gps->UpdateSorvikConfiguration(true, false));
  gps.reset();
  EXPECT_TRUE(CpzGPS::TxUploadCountZero());
}

TEST_F(BeamEngine, ClosingLeavesTheBeamSensorPortTakingCommands)
{
  gps->CloseComms();
  EXPECT_EQ(Count("set,/par/dev/ser/c/imode,cmd"), 1u);
}

} // namespace

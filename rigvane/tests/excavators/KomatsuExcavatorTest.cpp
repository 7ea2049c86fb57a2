// The machine-interface excavator made from fixture files: the chooser's cases (control type or
// sensor input naming the interface, or the record's flag; a saved file chosen again), the zero
// point under the boom foot, the path fed by the position updates, the moving flag of the
// position report (a move of exactly the threshold is not one, more is, 3 s without clears it),
// the controller's angle conversions and records, and the records set from another thread while
// the event thread's side reads them.
#include "rigvane/excavators/KomatsuExcavator.h"

#include "pemrin/XMLMachineFile.h"
#include "dovrel/compass/TnrCompass.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/propulsion/2Track.h"
#include "rigvane/excavators/KomatsuJ1939.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/excavators/KomatsuExcavatorTestSupport.h"
#include "rigvane/tests/support/StoppedTickClock.h"
#include "testsupport/WaitFor.h"
#include "vesk/data/VeskMachinePosition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>

namespace komatsu_excavator_test {

constexpr double kUnset = 2e-308;

using komatsutest::File;
using komatsutest::OpenKomatsu;

std::unique_ptr<CMachine> Choose(CXMLMachineFile& file)
{
  std::unique_ptr<CMachine> machine(CExcavator::CreateExcavatorFamily(L"Digger", &file, false));
  if (machine)
    machine->UpdateParametersFromXML(file);
  return machine;
}

TEST(KomatsuExcavator, TheChooserMakesItForTheInterfacesFilesOnly)
{
  const struct {
    const char* name;
    const wchar_t* control;
    const wchar_t* sensor;
    bool flag;
    const wchar_t* position;
    bool komatsu;
  } cases[] = {
      {"control type", L"Komatsu", L"", false, L"", true},
      {"sensor input", L"None", L"Komatsu", false, L"", true},
      {"record flag", L"None", L"DO1", true, L"", true},
      {"position input alone does not choose", L"None", L"DO1", false, L"Komatsu", false},
      {"a plain excavator", L"None", L"DO1", false, L"Generic", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = File(c.control, c.sensor, c.flag, c.position);
    auto machine = Choose(*file);
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(dynamic_cast<CKomatsuExcavator*>(machine.get()) != nullptr, c.komatsu);
    EXPECT_NE(dynamic_cast<CExcavator*>(machine.get()), nullptr);
  }
}

TEST(KomatsuExcavator, ASavedFileNamesTheInterfaceAndIsChosenAgain)
{
  auto file = File(L"None", L"DO1", true);
  auto machine = Choose(*file);
  ASSERT_NE(dynamic_cast<CKomatsuExcavator*>(machine.get()), nullptr);
  EXPECT_EQ(machine->SensorInput(), L"Komatsu");
  CXMLMachineFile saved;
  saved.NewDocument();
  machine->BuildXML(saved);
  XMLExcavator record;
  ASSERT_TRUE(saved.ExtractRecord(record));
  record.KomatsuInterface = false; // only the header says so now
  ASSERT_TRUE(saved.ModifyRecord(record, true));
  XMLMachine header;
  ASSERT_TRUE(saved.ExtractMachineParameters(header));
  EXPECT_EQ(header.CurrentSensorInput, L"Komatsu");
  EXPECT_TRUE(CExcavator::NamesMachineInterface(saved));
}

class KomatsuExcavatorModelTest : public testing::Test {
protected:
  void SetUp() override
  {
    file = File(L"Komatsu", L"", false);
    machine = std::make_unique<CKomatsuExcavator>(L"Digger", *file);
    machine->UpdateParametersFromXML(*file);
  }
  // The machine's antenna at (north, east) with heading 0 and a level body.
  void MoveTo(double north, double east)
  {
    CGeoPoint antenna(north, east, 100.0);
    machine->UpdatePosition(antenna, 0.0, 0.0, 0.0, 0.0);
  }
  CGeoPoint Pivot()
  {
    CGeoPoint boom, stick, bucket;
    machine->GetPivotPoints(boom, stick, bucket, true);
    return boom;
  }
  static double Distance(CGeoPoint a, CGeoPoint b)
  {
    return std::sqrt(std::pow(a.Northing() - b.Northing(), 2) + std::pow(a.Easting() - b.Easting(), 2) +
                     std::pow(a.Elevation() - b.Elevation(), 2));
  }
  bool Report(std::uint64_t time)
  {
    qelv_vesk::VeskMachinePosition record{};
    record.timeStamp = time;
    machine->UpdateVeskMachineData(record);
    return (record.statusFlags & CKomatsuExcavator::kMovingFlag) != 0;
  }
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CKomatsuExcavator> machine;
};

TEST(KomatsuExcavator, TheZeroPointLiesUnderTheBoomFootByTheInterfacesOffsets)
{
  auto file = File(L"Komatsu", L"", false);
  // Before a reload: the model's own offsets, here with the main antenna at the origin.
  OpenKomatsu fresh(L"Digger", *file);
  fresh.Record().MainOffsetAhead = fresh.Record().MainOffsetRight = fresh.Record().MainOffsetAbove = 0.0;
  double ahead = 0.0, right = 0.0, above = 0.0;
  fresh.GetKomatsuZeroPointOffsetFromBoomFootPivot(ahead, right, above);
  EXPECT_DOUBLE_EQ(ahead, 0.09);
  EXPECT_DOUBLE_EQ(right, -0.04);
  EXPECT_DOUBLE_EQ(above, 0.8795);
  CGeoPoint origin;
  fresh.GetOriginPoint(origin, false);
  EXPECT_DOUBLE_EQ(origin.Northing(), -0.09);
  EXPECT_DOUBLE_EQ(origin.Easting(), -0.04);
  EXPECT_DOUBLE_EQ(origin.Elevation(), -0.8795);
  EXPECT_TRUE(fresh.DogboneCalibratedOK());
  EXPECT_EQ(fresh.GetKomatsuJ1939(), nullptr);
  fresh.CloseComms(); // without a link

  // A reload takes the record's offsets, and the main antenna's offsets move the point.
  XMLExcavator record;
  ASSERT_TRUE(file->ExtractRecord(record));
  record.KomatsuBoomPivotAheadZeroPoint = 0.2;
  record.KomatsuBoomPivotRightZeroPoint = 0.1;
  record.KomatsuBoomPivotAboveZeroPoint = 0.5;
  record.MainOffsetAhead = 1.0;
  record.MainOffsetRight = -0.5;
  record.MainOffsetAbove = 2.0;
  record.KomatsuGpsOffsetX = 0.3;
  record.KomatsuGpsOffsetY = 0.4;
  ASSERT_TRUE(file->ModifyRecord(record, true));
  CKomatsuExcavator reloaded(L"Digger", *file);
  reloaded.UpdateParametersFromXML(*file);
  reloaded.GetOriginPoint(origin, false);
  EXPECT_DOUBLE_EQ(origin.Northing(), -1.0 - 0.2);
  EXPECT_DOUBLE_EQ(origin.Easting(), 0.1 + 0.5);
  EXPECT_DOUBLE_EQ(origin.Elevation(), -2.0 - 0.5);
  EXPECT_DOUBLE_EQ(reloaded.gpsOffset().north, 0.4);
  EXPECT_DOUBLE_EQ(reloaded.gpsOffset().east, 0.3);
}

TEST_F(KomatsuExcavatorModelTest, PositionUpdatesFeedThePathWithTheZeroPointInGrid)
{
  MoveTo(1000.0, 2000.0);
  EXPECT_EQ(machine->Path().Count(), 1);
  CGeoPoint first = machine->Path().LatestPoint();
  CGeoPoint origin;
  machine->GetOriginPoint(origin, true);
  EXPECT_NEAR(first.Northing(), origin.Northing(), 1e-9);
  EXPECT_NEAR(first.Easting(), origin.Easting(), 1e-9);
  MoveTo(1000.0, 2000.01); // 1 cm: not taken
  EXPECT_EQ(machine->Path().Count(), 1);
  MoveTo(1000.0, 2001.0);
  EXPECT_EQ(machine->Path().Count(), 2);
  EXPECT_NEAR(machine->Path().PathHeading(), std::numbers::pi / 2.0, 1e-9) << "travel due east";
}

TEST_F(KomatsuExcavatorModelTest, TheMovingFlagFollowsTheBoomPivotsTravel)
{
  MoveTo(1000.0, 2000.0);
  const CGeoPoint start = Pivot();
  EXPECT_FALSE(Report(0)) << "the first report only takes the reference (its time stays 0)";
  // The threshold is the pivot's travel of the first step exactly, as the model measures it.
  MoveTo(1000.0, 2000.5);
  machine->setMovementThreshold(Distance(start, Pivot()));
  const struct {
    const char* step;
    double east; // of the antenna
    std::uint64_t time;
    bool moving;
  } steps[] = {
      {"exactly the threshold is no move", 2000.5, 100, false},
      {"more than the threshold is a move at once", 2000.51, 200, true},
      {"3000 ms standing keeps it", 2000.51, 3200, true},
      {"more than 3000 ms standing clears it", 2000.51, 3201, false},
      {"a move again", 2001.2, 3300, true},
      {"a clock that went back counts as expired", 2001.2, 3000, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    MoveTo(1000.0, s.east);
    EXPECT_EQ(Report(s.time), s.moving);
    EXPECT_EQ(machine->Moving(), s.moving);
  }
}

TEST_F(KomatsuExcavatorModelTest, TheControllersAnglesAreConvertedAndClamped)
{
  machine->SetInflectionLineAngles(0.1, 0.2, 0.3, 0.0);
  const QelvToKMTData stored = machine->GetQelvToKMTData();
  EXPECT_DOUBLE_EQ(stored.fields[16], 0.1);
  EXPECT_DOUBLE_EQ(stored.fields[17], -0.2);
  EXPECT_DOUBLE_EQ(stored.fields[18], -0.3);
  EXPECT_DOUBLE_EQ(stored.fields[19], 1.5707963);
  double a = 0, b = 0, c = 0, d = 1;
  machine->GetInflectionLineAngles(a, b, c, d);
  EXPECT_DOUBLE_EQ(a, 0.1);
  EXPECT_DOUBLE_EQ(b, -0.2);
  EXPECT_DOUBLE_EQ(c, -0.3);
  EXPECT_EQ(d, 0.0) << "within 1e-6 of zero back";

  const struct {
    double tilt, stored;
  } tilts[] = {{2.0, 0.0}, {-3.0, 3.1415926}, {0.5, 1.5707963 - 0.5}};
  for (const auto& t : tilts) {
    SCOPED_TRACE(t.tilt);
    machine->SetInflectionLocalEdgeCoordinates(1.0, 2.0, 3.0, t.tilt);
    double x = 0, y = 0, z = 0, tilt = 0;
    machine->GetInflectionLocalEdgeCoordinates(x, y, z, tilt);
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(z, 3.0);
    EXPECT_DOUBLE_EQ(tilt, t.stored) << "not converted back";
  }
  machine->SetRawTiltAngleOnly(0.25);
  const QelvToKMTData raw = machine->GetQelvToKMTData();
  EXPECT_EQ(raw.fields[20], kUnset);
  EXPECT_EQ(raw.fields[22], kUnset);
  EXPECT_DOUBLE_EQ(raw.fields[23], 0.25);
  machine->SetInflectionLineAnglesInvalid();
  EXPECT_EQ(machine->GetQelvToKMTData().fields[19], kUnset);
}

TEST_F(KomatsuExcavatorModelTest, CutFillAndInflectionPointsStartUnsetAndInvalidate)
{
  const QelvToKMTData fresh = machine->GetQelvToKMTData();
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ(fresh.fields[i], kUnset) << i;
  double cutFill = 0.0;
  EXPECT_FALSE(machine->GetBucketCutFill(cutFill));
  machine->SetBucketCutFill(-0.12);
  EXPECT_TRUE(machine->GetBucketCutFill(cutFill));
  EXPECT_DOUBLE_EQ(cutFill, -0.12);
  for (int point = 1; point <= 4; ++point) {
    SCOPED_TRACE(point);
    machine->SetBucketInflectionPoint(point, point, point + 0.5, -point);
    double a = 0, b = 0, c = 0;
    machine->GetBucketInflectionPoint(point, a, b, c);
    EXPECT_DOUBLE_EQ(a, point);
    EXPECT_DOUBLE_EQ(b, point + 0.5);
    EXPECT_DOUBLE_EQ(c, -point);
    EXPECT_DOUBLE_EQ(machine->GetQelvToKMTData().fields[4 + 3 * (point - 1)], point);
  }
  machine->SetBucketInflectionPointInvalid(3);
  EXPECT_EQ(machine->GetQelvToKMTData().fields[10], kUnset);
  EXPECT_DOUBLE_EQ(machine->GetQelvToKMTData().fields[13], 4.0) << "point 4 stays";
  machine->SetBucketCutFillInvalid();
  EXPECT_FALSE(machine->GetBucketCutFill(cutFill));
}

TEST_F(KomatsuExcavatorModelTest, TheControllerRecordsHaveTheirDefaultsAndTakeTheirBytes)
{
  const KomatsuMachineControl control = machine->GetKomatsuMachineControl();
  EXPECT_EQ(control.value, 320.0);
  for (std::uint8_t byte : control.bytes)
    EXPECT_EQ(byte, 0);
  KomatsuCalibrationState state;
  ASSERT_TRUE(machine->GetKomatsuCalibrationState(state));
  EXPECT_EQ(state.bytes[0], 0);
  EXPECT_EQ(state.bytes[1], 1);
  EXPECT_EQ(state.bytes[2], 1);
  EXPECT_EQ(state.errorCode, 0u);
  machine->SetDataCollectingID(0x1234);
  machine->SetMonitorSwitchPressingSignal(7);
  machine->SetErrorCode(99);
  EXPECT_EQ(machine->GetKomatsuMachineControl().bytes[2], 0x34) << "the low byte";
  EXPECT_EQ(machine->GetKomatsuMachineControl().bytes[1], 7);
  ASSERT_TRUE(machine->GetKomatsuCalibrationState(state));
  EXPECT_EQ(state.errorCode, 99u);
}

TEST_F(KomatsuExcavatorModelTest, TheRecordsTakeSettersFromAnotherThread)
{
  std::atomic<bool> stop{false};
  std::thread link([&] {
    for (int i = 0; !stop.load(); ++i) {
      machine->SetKomatsuTiltSensorData(i, -i);
      machine->SetDataCollectingID(i);
      KomatsuCalibrationState state;
      state.errorCode = static_cast<std::uint32_t>(i);
      machine->SetKomatsuCalibrationState(state);
    }
  });
  for (int i = 0; i < 2000; ++i) {
    double first = 0.0, second = 0.0;
    machine->GetKomatsuTiltSensorData(first, second);
    EXPECT_EQ(first, -second) << "a pair is written whole";
    KomatsuCalibrationState state;
    machine->GetKomatsuCalibrationState(state);
    (void)machine->GetKomatsuMachineControl();
  }
  stop = true;
  link.join();
}

TEST_F(KomatsuExcavatorModelTest, TheNewAngleDataEventRunsOnePositionHandlingAndOthersAreIgnored)
{
  ASSERT_NE(machine->NewAngleDataEvent(), nullptr);
  CKomatsuJ1939 link;
  link.SetNewAngleDataEvent(machine->NewAngleDataEvent());
  EXPECT_EQ(link.NewAngleDataEvent(), machine->NewAngleDataEvent());
  machine->EventOccurred(nullptr);
  EXPECT_FALSE(machine->HandlingNewAngleData());
  machine->EventOccurred(link.NewAngleDataEvent());
  EXPECT_FALSE(machine->HandlingNewAngleData()) << "set only while the handling runs";
}

TEST(KomatsuExcavator, TheHeadingSensorSettingReachesTheCompassOnlyWhenItChanges)
{
  auto file = File(L"Komatsu", L"", false);
  OpenKomatsu machine(L"Digger", *file);
  machine.UpdateParametersFromXML(*file);
  CTnrCompass compass(*file);
  machine.LendCompass(&compass);
  compass.SetInUse(false);
  ASSERT_TRUE(machine.IsKomatsuHeadingSensorInUse());
  const struct {
    bool set;
    bool compassInUse;
  } steps[] = {
      {true, false}, // the value it holds: the compass is left as it is
      {false, false},
      {true, true},
      {true, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.set);
    machine.SetKomatsuHeadingSensorInUse(step.set);
    EXPECT_EQ(machine.IsKomatsuHeadingSensorInUse(), step.set);
    EXPECT_EQ(compass.InUse(), step.compassInUse);
  }
  machine.LendCompass(nullptr);
}

// ---- The reload ----

// The file's compass record, changed after the machine was made: the interface's reload makes no
// compass of it (the excavator's takes the sensor factory's), and the compass the machine has
// re-reads its settings from the file.
TEST(KomatsuExcavatorReload, ItMakesNoCompassAndTheMachinesCompassRereadsTheFile)
{
  auto file = File(L"Komatsu", L"Komatsu", false);
  XMLTnrCompass record;
  record.ComPortNum = 7;
  record.Enabled = true;
  file->CreateRecord(record);
  OpenKomatsu machine(L"Digger", *file);
  machine.UpdateParametersFromXML(*file);
  EXPECT_EQ(machine.Compass(), nullptr) << "the file's compass record made no compass";

  CTnrCompass compass(*file);
  ASSERT_TRUE(compass.EnabledByUser());
  machine.LendCompass(&compass);
  record.Enabled = false; // the same port: the compass stays closed
  ASSERT_TRUE(file->ModifyRecord(record, 0));
  machine.UpdateParametersFromXML(*file);
  EXPECT_EQ(machine.Compass(), &compass) << "the machine keeps its compass";
  EXPECT_FALSE(compass.EnabledByUser()) << "the compass re-read the file";
  machine.LendCompass(nullptr);
}

// In 2D without a compass the excavator's reload fixes the track's heading to north; the
// interface's reload leaves the heading to the interface: the track's override stays as the
// track's own reload leaves it (none).
TEST(KomatsuExcavatorReload, In2DWithoutACompassItFixesNoHeading)
{
  const auto reloaded = [](auto& machine, CXMLMachineFile& file) {
    machine.Enter2D(true);
    machine.Track()->SetHeadingOverride(HEADING_OVERRIDE_UP_STATIONING, 0.7);
    machine.UpdateParametersFromXML(file);
    MachineHeadingOverride kind = HEADING_OVERRIDE_UP_STATIONING;
    double azimuth = -1.0;
    machine.Track()->GetHeadingOverride(kind, azimuth);
    machine.Enter2D(false);
    return kind;
  };
  {
    SCOPED_TRACE("excavator");
    auto file = excavatortest::ExcavatorFile();
    auto machine = excavatortest::OpenExcavator::FromFile(*file);
    EXPECT_EQ(reloaded(*machine, *file), HEADING_OVERRIDE_FIXED_AZIMUTH);
  }
  {
    SCOPED_TRACE("interface");
    auto file = File(L"Komatsu", L"Komatsu", false);
    OpenKomatsu machine(L"Digger", *file);
    machine.UpdateParametersFromXML(*file);
    EXPECT_EQ(reloaded(machine, *file), HEADING_OVERRIDE_NONE);
  }
}

// The save writes the hub's and the IMU compass's records from the machine's copies: the
// interface's reload reads them, so a save puts back what the file had, not the defaults.
TEST(KomatsuExcavatorReload, ASaveWritesBackTheFilesHubAndImuRecords)
{
  auto file = File(L"Komatsu", L"Komatsu", false);
  XMLVendrak hub;
  hub.IpAddr = L"10.1.2.3";
  hub.TcpPort = 4100;
  hub.UdpPort = 4101;
  file->CreateRecord(hub);
  XMLImuCompass imu;
  imu.StasisEnergy = 0.75;
  file->CreateRecord(imu);
  OpenKomatsu machine(L"Digger", *file);
  machine.UpdateParametersFromXML(*file);
  machine.BuildXML(*file);
  XMLVendrak savedHub;
  XMLImuCompass savedImu;
  ASSERT_TRUE(file->ExtractRecord(savedHub, 0));
  ASSERT_TRUE(file->ExtractRecord(savedImu, 0));
  EXPECT_EQ(savedHub, hub);
  EXPECT_EQ(savedImu, imu);
}

// A controller link signals the new-angle-data event from its own thread while the machine's
// event thread runs and another thread sets the controller's records: each signal runs one
// position handling, with the handling flag set only inside it (run under TSan).
class AngleCountingKomatsu : public OpenKomatsu {
public:
  using OpenKomatsu::OpenKomatsu;
  ~AngleCountingKomatsu() override { ShutDownEventThread(false); }
  void CalcMainCrossSlope(CGeoPoint& position) override
  {
    if (HandlingNewAngleData())
      ++angleHandlings;
    OpenKomatsu::CalcMainCrossSlope(position);
  }
  std::atomic<int> angleHandlings{0};
};

TEST(KomatsuExcavator, TheLinksNewAngleDataRunsOnTheEventThread)
{
  // The clock outlives the machine, whose simulator waits on it.
  rigvanetest::StoppedTickClock clock;
  auto file = File(L"Komatsu", L"", false);
  AngleCountingKomatsu machine(L"Digger", *file);
  machine.UpdateParametersFromXML(*file);
  // Time-outs come quickly too: none of their passes counts as an angle handling.
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  machine.SetEventTiming(timing);
  // On its own simulator, which stays put: no receiver link to open or to wait for.
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = rigvanetest::StoppedTickClock::kTick;
  machine.SetSimulatorSeams(seams);
  ASSERT_TRUE(machine.StartSimulator());
  machine.OpenComms();
  ASSERT_TRUE(machine.EventThreadRunning());

  std::atomic<bool> stop{false};
  std::thread setters([&] {
    for (int i = 0; !stop.load(); ++i) {
      machine.SetKomatsuTiltSensorData(i, -i);
      machine.SetMonitorSwitchPressingSignal(i);
      machine.SetErrorCode(static_cast<unsigned long>(i));
    }
  });
  CKomatsuJ1939 link;
  link.SetNewAngleDataEvent(machine.NewAngleDataEvent());
  bool handled = true;
  std::thread linkThread([&] {
    for (int signal = 1; signal <= 5 && handled; ++signal) {
      ::SetEvent(link.NewAngleDataEvent());
      // The event resets itself: the next signal waits until this one was handled.
      handled = testsupport::WaitFor([&] { return machine.angleHandlings.load() >= signal; }, std::chrono::seconds(20));
    }
  });
  linkThread.join();
  EXPECT_TRUE(handled);
  machine.ShutDownEventThread(false);
  stop = true;
  setters.join();
  EXPECT_EQ(machine.angleHandlings.load(), 5) << "one handling per signal, and none from the time-outs";
  EXPECT_FALSE(machine.HandlingNewAngleData());
  machine.CloseComms();
}

} // namespace komatsu_excavator_test

namespace komatsu_excavator_end_to_end_test {

using komatsutest::File;

// The factory's side: the machine interface's file gives the default machine as a machine of
// this platform and the interface's excavator as the office's virtual machine, which runs on its
// simulator and reports itself moving while its boom pivot travels.
TEST(KomatsuExcavatorEndToEnd, TheOfficesVirtualMachineIsTheInterfacesExcavatorAndReportsItsTravel)
{
  auto file = File(L"Komatsu", L"", false);
  CMachineFactory* factory = CMachineFactory::Instance();
  std::unique_ptr<CMachine> machine(factory->CreateMachine(L"Digger", file.get()));
  EXPECT_EQ(dynamic_cast<CExcavator*>(machine.get()), nullptr) << "not offered as a machine here";

  std::unique_ptr<CVirtualMachine> office(factory->CreateVirtualMachine(L"Digger", file.get()));
  ASSERT_NE(office, nullptr);
  auto* komatsu = dynamic_cast<CKomatsuExcavator*>(office->Machine());
  ASSERT_NE(komatsu, nullptr);
  EXPECT_TRUE(komatsu->IsVirtualMachine());
  komatsu->setMovementThreshold(0.05);

  // The wrapped machine placed, then moved on by the position updates the office gives it.
  const auto report = [&](std::uint64_t time) {
    qelv_vesk::VeskMachinePosition record{};
    record.timeStamp = time;
    komatsu->UpdateVeskMachineData(record);
    return (record.statusFlags & CKomatsuExcavator::kMovingFlag) != 0;
  };
  CGeoPoint start(5000.0, 3000.0, 100.0);
  komatsu->UpdatePosition(start, 0.5, 0.0, 0.0, 0.0);
  EXPECT_FALSE(report(0));
  office->EmulatePositionChangeEvent();
  CGeoPoint moved(5001.0, 3000.5, 100.0);
  komatsu->UpdatePosition(moved, 0.5, 0.0, 0.0, 0.0);
  EXPECT_TRUE(report(100)) << "a metre of travel";
  EXPECT_EQ(komatsu->Path().Count(), 2);
  EXPECT_GT(komatsu->Path().PathHeading(), 0.0);
  EXPECT_TRUE(report(3100));
  EXPECT_FALSE(report(3101)) << "standing for more than 3 s";
}

} // namespace komatsu_excavator_end_to_end_test

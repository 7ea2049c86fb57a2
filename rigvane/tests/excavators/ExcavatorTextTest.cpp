// The excavator's text, simulator and log rules: the arrows of the design cross slope at the
// bucket, the simulated receiver's antenna-pair bearing and the five arm angles of a log record
// through the record and the log file.
#include "rigvane/excavators/ExcavatorTextRules.h"

#include "dovrel/comms/AsciiIO.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/UdpPeer.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "rigvane/tests/excavators/ExcavatorCabTestSupport.h"
#include "rigvane/tests/support/MachineSimulatorTestSupport.h"

#include "pemrin/QuantityUnits.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/machine/MachinePositionLogFile.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

// Given with enough digits for the nearest double. The bearings and the step of the packed log
// angles are computed from it.
constexpr double kTextTestPi = 3.14159265358979323846;

// The comparison is strict: a slope of exactly 0.0005 in either direction still counts as level,
// and 0.00050005 already gets an arrow. Positive slopes point down to the left, negative ones down
// to the right, and a level one returns the character 0.
TEST(ExcavatorCrossSlopeText, ArrowsBeyondHalfTheLastDecimal)
{
  const double threshold = 0.0005;
  struct Case {
    double g;
    wchar_t arrow;
  } cases[] = {{0.0, 0},
               {threshold, 0},
               {-threshold, 0},
               {threshold * 1.0001, L'\u2199'},
               {-threshold * 1.0001, L'\u2198'},
               {0.3, L'\u2199'},
               {-0.3, L'\u2198'}};
  for (const Case& c : cases)
    EXPECT_EQ(ExcavatorCrossSlopeArrow(c.g, threshold), c.arrow) << c.g;
}

TEST(ExcavatorCrossSlopeText, SuffixInTheUsersGrade)
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  ASSERT_NE(units, nullptr);
  // The units object is shared by the whole process. The current grade and precision are kept here
  // so that the test can put them back at the end.
  const units_Grade grade = units->Grade();
  const units_Precision precision = units->GradePrecision();
  units->SetGrade(grade_Percent);
  units->SetGradePrecision(prec_2dp);
  // The conversion works in the grade unit in force, so it has to come after SetGrade. With two
  // decimals the last step is 0.01, and half of it is 0.005.
  const double half = units->GradeToRadians(0.005); // half of the last shown decimal
  wchar_t buffer[80];
  // Each result is kept in a CString of its own, so the same buffer can serve the next call
  // without changing the first text.
  const CString two = units->FormatGrade(0.02, 2, buffer, 80);
  const CString zero = units->FormatGrade(0.0, 2, buffer, 80);
  EXPECT_EQ(ExcavatorCrossSlopeSuffix(0.02, units), CString(L" (\u2199") + two + L")");
  // The figure is the same as for the positive slope. The sign is not printed, and the arrow alone
  // tells the direction.
  EXPECT_EQ(ExcavatorCrossSlopeSuffix(-0.02, units), CString(L" (\u2198") + two + L")");
  // A level slope still gets its bracketed figure, just without an arrow.
  EXPECT_EQ(ExcavatorCrossSlopeSuffix(0.0, units), CString(L" (") + zero + L")");
  // The two sides of the limit in numbers: 1.5 halves are 0.0075 percent and get the arrow, 0.5
  // halves are 0.0025 percent and get none.
  EXPECT_TRUE(ExcavatorCrossSlopeSuffix(half * 1.5, units).Find(L'\u2199') >= 0);
  EXPECT_TRUE(ExcavatorCrossSlopeSuffix(half * 0.5, units).Find(L'\u2199') < 0);
  // An unset slope or missing units give an empty text, so the caller can append the suffix
  // without asking first.
  EXPECT_TRUE(ExcavatorCrossSlopeSuffix(GEO_UNSET, units).IsEmpty());
  EXPECT_TRUE(ExcavatorCrossSlopeSuffix(0.02, nullptr).IsEmpty());
  // No ASSERT stands between the change of the units and this point, so a failed check above still
  // reaches the restoring lines.
  units->SetGrade(grade);
  units->SetGradePrecision(precision);
}

// The bearing is the angle of the vector from main to aux, counted from the machine's right
// towards ahead. It runs upward from 0: an aux antenna behind the main one gives 1.5 pi and not
// -pi/2. Height plays no part, as the second row shows with 2.0 against 2.3.
TEST(ExcavatorSimulatorStart, AntennaPairBearingFromTheOffsets)
{
  struct Case {
    geo_vector main, aux;
    double bearing;
  } cases[] = {
      {{0.0, 0.0, 0.0}, {2.5, 0.0, 0.0}, 0.0},                // the default: aux 2.5 m right of main
      {{-1.25, 0.4, 2.0}, {1.25, 0.4, 2.3}, 0.0},             // only the difference counts
      {{0.0, 0.0, 0.0}, {0.0, 2.5, 0.0}, kTextTestPi / 2.0},  // aux ahead
      {{0.0, 0.0, 0.0}, {-2.5, 0.0, 0.0}, kTextTestPi},       // aux on the left
      {{0.0, 1.0, 0.0}, {0.0, 0.0, 0.0}, 1.5 * kTextTestPi},  // aux behind
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ExcavatorSimulatorAntennaBearing(c.main, c.aux), c.bearing, 1e-12) << c.aux.x << "," << c.aux.y;
}

TEST(ExcavatorLogAngles, FiveAnglesInTheirOrderThroughRecordAndPacking)
{
  // Five different values, so that two angles swapped in the record cannot go unnoticed.
  const ExcavatorArmAngles angles{0.41, -0.12, -1.05, 2.6, -0.3};
  mblog_Position record;
  ExcavatorStoreLogAngles(angles, record);
  EXPECT_EQ(record.componentAngles[0], 0.41);
  EXPECT_EQ(record.componentAngles[1], -0.12);
  EXPECT_EQ(record.componentAngles[2], -1.05);
  EXPECT_EQ(record.componentAngles[3], 2.6);
  EXPECT_EQ(record.componentAngles[4], -0.3);
  // Reading back must be the exact inverse of storing. The record keeps full doubles, so nothing
  // is lost until an angle is packed.
  const ExcavatorArmAngles back = ExcavatorLoggedAngles(record);
  EXPECT_EQ(back.boom, angles.boom);
  EXPECT_EQ(back.secondaryBoom, angles.secondaryBoom);
  EXPECT_EQ(back.stick, angles.stick);
  EXPECT_EQ(back.attachment, angles.attachment);
  EXPECT_EQ(back.attachmentRoll, angles.attachmentRoll);

  // Packed as the log file keeps them: within half a step of a 16-bit half turn.
  const double step = kTextTestPi / 32768.0;
  for (double a : record.componentAngles)
    EXPECT_NEAR(UnpackLogAngle(PackLogAngle(a)), a, step / 2.0 + 1e-15) << a;
}

TEST(ExcavatorLogAngles, LogFileKeepsTheFiveArmAngles)
{
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("excavator_log_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / "arm.ml3";
  const ExcavatorArmAngles angles{0.5, 0.0, -0.8, -2.1, 0.05};
  {
    // The writing object lives in its own block and is closed before the file is opened again, so
    // the second object reads what really reached the file.
    CMachinePositionLogFile file;
    ASSERT_NE(file.Open(CString(path.wstring().c_str()), CFile::modeCreate | CFile::modeReadWrite), 0);
    mblog_Position position;
    position.time = 1'700'000'000'000ull;
    position.easting = 1000.0;
    position.northing = 2000.0;
    ExcavatorStoreLogAngles(angles, position);
    ASSERT_EQ(file.WritePosition(position), 1);
    file.Close();
  }
  CMachinePositionLogFile file;
  ASSERT_NE(file.Open(CString(path.wstring().c_str()), CFile::modeRead), 0);
  // The position records are not read from the start of the file: the reader is first moved to the
  // first of them.
  ASSERT_EQ(file.SeekToFirstPosition(), 1);
  mblog_Position read;
  ASSERT_EQ(file.ReadPosition(read), 1);
  file.Close();
  const ExcavatorArmAngles back = ExcavatorLoggedAngles(read);
  // One full step is allowed here, twice the rounding error of a single packing.
  const double tolerance = kTextTestPi / 32768.0;
  EXPECT_NEAR(back.boom, angles.boom, tolerance);
  EXPECT_NEAR(back.secondaryBoom, angles.secondaryBoom, tolerance);
  EXPECT_NEAR(back.stick, angles.stick, tolerance);
  EXPECT_NEAR(back.attachment, angles.attachment, tolerance);
  EXPECT_NEAR(back.attachmentRoll, angles.attachmentRoll, tolerance);
  std::error_code ignored;
  // With the error code the removal reports a failure instead of throwing, so a folder that cannot
  // be deleted does not fail the test.
  std::filesystem::remove_all(dir, ignored);
}

// ---- The excavator's own operations ----





constexpr ULONGLONG kArmPlaybackT0 = 1709647503000ull;

// The path under test runs from the arm angles in a log record through playback to the machine's
// angles and then to the reference points. The stepped clock drives the playback, so the test does
// not depend on real time.
TEST(ExcavatorPlayback, APlayedRecordPosesTheArm)
{
  XMLExcavator record;
  record.BoomLength = 5.0;
  record.StickLength = 3.0;
  record.Attachments = {excavtest::Bucket(L"Ditch", 1.2, 1.0)};
  record.CurrentBucket = L"Ditch";
  auto file = excavtest::DiggerFile(&record);
  excavtest::CabExcavator machine(*file);
  auto* sensor = new rigvanetest::SimulatorCallSensor;
  machine.ReplacePrimary(sensor);
  dovreltest::SteppedClock clock;
  machine.SetEventClock(&clock);

  // The records lie 200 apart in time and 1.0 apart in one coordinate, the order in which playback
  // is to place them.
  std::vector<mblog_Position> records = {rigvanetest::PlaybackRecordAt(kArmPlaybackT0, 100.0, 200.0, 30.0),
                                         rigvanetest::PlaybackRecordAt(kArmPlaybackT0 + 200, 101.0, 200.0, 30.0)};
  const ExcavatorArmAngles first{0.3, 0.0, -0.6, -1.2, 0.0};
  // Each of the five angles differs from the first record's, so the checks below show that the
  // second record was applied and that no angle was left over from the first.
  const ExcavatorArmAngles second{0.45, 0.01, -0.9, -1.7, 0.05};
  // The angles go into the records before the playback log is made from them.
  ExcavatorStoreLogAngles(first, records[0]);
  ExcavatorStoreLogAngles(second, records[1]);
  machine.SetSimulatorPlaybackFile(L"Digger_05Mar2024_140503.ml3", 0, 0);
  ASSERT_TRUE(machine.BeginSimulatorPlayback(std::make_unique<rigvanetest::MemoryPlaybackLog>(records)));
  // The clock is moved on only once two waits have been registered. Stepping it earlier could pass
  // before anyone was waiting for it.
  ASSERT_TRUE(clock.AwaitWaits(2));
  ASSERT_TRUE(clock.Cycle());
  ASSERT_TRUE(clock.Cycle());
  // Playback is ended before the angles are read, so the values compared are those of a machine at
  // rest.
  machine.EndSimulatorPlayback();
  ASSERT_GE(sensor->PlacedCount(), 2u);

  // Exact equality is possible because these records come from memory as full doubles. The tests
  // through a log file have to allow for the 16-bit packing.
  EXPECT_EQ(machine.ExcavatorBoomAngle(), second.boom);
  EXPECT_EQ(machine.ExcavatorSecondaryBoomAngle(), second.secondaryBoom);
  EXPECT_EQ(machine.ExcavatorStickAngle(), second.stick);
  EXPECT_EQ(machine.ExcavatorAttachmentAngle(), second.attachment);
  EXPECT_EQ(machine.ExcavatorAttachmentRoll(), second.attachmentRoll);
  // The arm stands where those angles put it: on a level body, pivot + boom, then the stick.
  machine.UpdatePOIs();
  CGeoPoint pivot = machine.ReferencePoint(CExcavator::BoomPivotPoint);
  CGeoPoint stick = machine.ReferencePoint(CExcavator::StickPivotPoint);
  CGeoPoint bucket = machine.ReferencePoint(CExcavator::BucketPivotPoint);
  // With a boom of 5.0 and an angle of 0.45 the stick pivot lies 5 cos 0.45 = 4.502 ahead of the
  // boom pivot and 5 sin 0.45 = 2.175 above it. The secondary boom's 0.01 does not enter.
  EXPECT_NEAR(stick.Northing() - pivot.Northing(), 5.0 * std::cos(second.boom), 1e-9);
  EXPECT_NEAR(stick.Elevation() - pivot.Elevation(), 5.0 * std::sin(second.boom), 1e-9);
  // The stick's angle is measured from the horizontal and not from the boom. At -0.9 the stick of
  // 3.0 reaches 1.865 further ahead and 2.350 down.
  EXPECT_NEAR(bucket.Northing() - stick.Northing(), 3.0 * std::cos(second.stick), 1e-9);
  EXPECT_NEAR(bucket.Elevation() - stick.Elevation(), 3.0 * std::sin(second.stick), 1e-9);
}

TEST(ExcavatorLogging, TheLogCarriesTheFiveArmAnglesThroughTheMachinesEncoding)
{
  auto file = excavtest::DiggerFile();
  excavtest::CabExcavator machine(*file);
  machine.UpdateArmAngles(0.5, -0.25, -1.0, -2.5, 0.125);
  mblog_Position record;
  machine.OnDoMachineLogging(&record);
  // A null record must be accepted without effect, and the record filled just before stays as it
  // is.
  machine.OnDoMachineLogging(nullptr); // nothing to write into
  const ExcavatorArmAngles logged = ExcavatorLoggedAngles(record);
  EXPECT_EQ(logged.boom, 0.5);
  EXPECT_EQ(logged.secondaryBoom, -0.25);
  EXPECT_EQ(logged.stick, -1.0);
  EXPECT_EQ(logged.attachment, -2.5);
  EXPECT_EQ(logged.attachmentRoll, 0.125);

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("excavator_machine_log_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const CString path((dir / "digger.ml3").wstring().c_str());
  // The time is set by the test after the logging call, before the record goes to the file.
  record.time = 1'700'000'000'000ull;
  {
    CMachinePositionLogFile log;
    ASSERT_NE(log.Open(path, CFile::modeCreate | CFile::modeReadWrite), 0);
    // The machine is passed on writing and again on reading below, so that both directions go
    // through the same machine's encoding.
    ASSERT_EQ(log.WritePosition(record, &machine), 1);
    log.Close();
  }
  CMachinePositionLogFile log;
  ASSERT_NE(log.Open(path, CFile::modeRead), 0);
  ASSERT_EQ(log.SeekToFirstPosition(), 1);
  mblog_Position read;
  ASSERT_EQ(log.ReadPosition(read, &machine), 1);
  log.Close();
  const ExcavatorArmAngles back = ExcavatorLoggedAngles(read);
  const double step = kTextTestPi / 32768.0;
  // The exact comparison above was made on the record in memory. From here on the angles have been
  // packed to 16 bits, so one step of difference is allowed.
  EXPECT_NEAR(back.boom, 0.5, step);
  EXPECT_NEAR(back.secondaryBoom, -0.25, step);
  EXPECT_NEAR(back.stick, -1.0, step);
  EXPECT_NEAR(back.attachment, -2.5, step);
  EXPECT_NEAR(back.attachmentRoll, 0.125, step);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

TEST(ExcavatorMachineText, AttachmentNameJoinsTheAreasWithBit24)
{
  XMLExcavator record;
  record.Attachments = {excavtest::Bucket(L"Ditch", 1.2, 1.0), excavtest::Bucket(L"Grading", 1.4, 2.0)};
  record.CurrentBucket = L"Grading";
  auto file = excavtest::DiggerFile(&record);
  excavtest::CabExcavator machine(*file);
  // With true the attachment's name is left out, and the text is still empty afterwards. The call
  // with false fills it in, which makes the order of the two calls part of the test.
  machine.DoMachineTextUpdate(true); // the base's part only: no name yet
  EXPECT_TRUE(machine.AttachmentText().IsEmpty());
  machine.DoMachineTextUpdate(false);
  EXPECT_EQ(machine.AttachmentText(), CString(L"Grading"));

  // Each area is asked twice, first with all bits clear and then with bit 24 alone. The plain list
  // serves as the baseline, so the one extra entry can come only from that bit.
  for (int area = 0; area < 9; ++area) {
    machine.TextFlags(area) = 0;
    std::vector<CString*> plain;
    machine.GetMachineText(plain, static_cast<ContextSource>(area));
    machine.TextFlags(area) = 1u << 24;
    std::vector<CString*> named;
    machine.GetMachineText(named, static_cast<ContextSource>(area));
    ASSERT_EQ(named.size(), plain.size() + 1) << area;
    // The name is added at the end, behind the texts the area already had.
    EXPECT_EQ(*named.back(), CString(L"Grading")) << area;
    std::vector<CString> copies;
    // The same content is asked for as copies instead of pointers, and here too the name has to
    // come last.
    machine.GetMachineTextCopies(copies, static_cast<ContextSource>(area));
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(copies.back(), CString(L"Grading"));
  }
  // The navigation area has no flag word: nothing more.
  std::vector<CString*> navigation{nullptr};
  machine.GetMachineText(navigation, ContextNavigationText);
  for (CString* text : navigation)
    EXPECT_NE(text, nullptr);
}

TEST(ExcavatorSimulator, PlacingTheMachineSetsTheHeightOffsetAboveTheTracks)
{
  XMLExcavator record;
  // The two heights add up to the expected offset: 1.25 + 1.75 = 3.0. All three are exact in
  // binary, so the test can compare without a tolerance.
  record.MainOffsetAbove = 1.25;
  record.BoomPivotHeightAboveTracks = 1.75;
  auto file = excavtest::DiggerFile(&record);
  excavtest::CabExcavator machine(*file);
  auto* sensor = new rigvanetest::SimulatorCallSensor;
  machine.ReplacePrimary(sensor);

  // Not simulating: every sensor is put at the point itself.
  CGeoPoint target(1000.0, 2000.0, 50.0);
  machine.ChangePosition(target);
  ASSERT_EQ(sensor->PlacedCount(), 1u);
  EXPECT_EQ(sensor->PlacedAt()[0].north, 1000.0);
  // Placing the machine sets the height offset even when no simulation is active.
  EXPECT_EQ(sensor->heightOffset.load(), 3.0);
  // A value the machine would not compute is put in, so the next call is seen to leave the offset
  // alone.
  sensor->heightOffset.store(-1.0);
  machine.SetSimulatorHeightOffset(0.0);
  EXPECT_EQ(sensor->heightOffset.load(), -1.0); // only while simulating

  // Simulating without a design: the boom pivot lands on the point, the sensor behind it by
  // the pivot's offset, turned by the bearing.
  machine.SetSimulatorActive(true);
  machine.SetSimulatorHeightOffset(0.0);
  EXPECT_EQ(sensor->heightOffset.load(), 3.0);
  const double bearing = 0.5;
  // With the body at the origin and level, only the bearing of 0.5 turns the pivot's offset, which
  // keeps the expected position simple.
  machine.SetBodyPose(0.0, 0.0, 0.0, 0.0, 0.0, bearing);
  machine.ChangePosition(target);
  ASSERT_EQ(sensor->PlacedCount(), 2u);
  CGeoPoint pivot = machine.ReferencePoint(CExcavator::BoomPivotPoint);
  const auto placed = sensor->PlacedAt()[1];
  // The frame turns the pivot's ahead/right offsets clockwise by the bearing.
  const double ahead = pivot.Northing(), right = pivot.Easting();
  // A pivot 1.0 ahead and 0 to the right would be turned to 0.878 north and 0.479 east at this
  // bearing. The sensor then stands that much south and west of the target, which brings the pivot
  // onto it.
  EXPECT_NEAR(placed.north, 1000.0 - (ahead * std::cos(bearing) - right * std::sin(bearing)), 1e-9);
  EXPECT_NEAR(placed.east, 2000.0 - (ahead * std::sin(bearing) + right * std::cos(bearing)), 1e-9);
  EXPECT_NEAR(placed.elevation, 50.0 - pivot.Elevation(), 1e-9);
  machine.SetSimulatorActive(false);
}

TEST(ExcavatorSimulator, StartingIn3DPutsADualAntennaSimulatorInThePrimarysPlace)
{
  auto file = excavtest::DiggerFile();
  excavtest::CabExcavator machine(*file);
  dovreltest::SteppedClock clock;
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  machine.SetSimulatorSeams(seams);
  // The name is taken before the start, because the start puts another sensor in the primary's
  // place. The new one has to carry the same name.
  const CString name = machine.PrimarySensor()->Name();
  ASSERT_FALSE(machine.In2DMode());
  ASSERT_TRUE(machine.StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(machine.PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  EXPECT_EQ(simulator->Name(), name);
  // Being in the list exactly once, together with a list size of 1, shows that the old sensor was
  // taken out and not merely joined by the simulator.
  EXPECT_EQ(std::count(machine.PositionSensors().begin(), machine.PositionSensors().end(),
                       static_cast<CPositionSensor*>(simulator)),
            1);
  EXPECT_EQ(machine.PositionSensors().size(), 1u);
  ASSERT_NE(machine.Track(), nullptr);
  EXPECT_TRUE(machine.Track()->AllowAlignmentSteering());
  // The simulator uses the test's clock, which is declared after the machine and so destroyed
  // before it. It is closed here while the clock still exists.
  simulator->CloseComms();
}

// The ASCII output gets the boom pivot in grid as its second position and the offsets from the
// pivot to the bucket's primary point in the machine frame.
TEST(ExcavatorAsciiOutput, BoomPivotAndBucketOffsetsGoOut)
{
  // The peer comes first because its port goes into the output record below.
  dovreltest::UdpPeer peer;
  XMLExcavator record;
  record.Attachments = {excavtest::Bucket(L"Ditch", 1.2, 1.0)};
  record.CurrentBucket = L"Ditch";
  auto file = excavtest::DiggerFile(&record);
  XMLAsciiIO ascii;
  ascii.Comms.ConnectionType = L"UDP";
  ascii.Comms.ListenIPAddress = dovreltest::UdpPeer::Address();
  // Port 0 lets the system choose a free port, so the test does not collide with a program already
  // listening.
  ascii.Comms.ListenPort = 0;
  ascii.Comms.DestinationIPAddress = dovreltest::UdpPeer::Address();
  ascii.Comms.DestinationPort = peer.Port();
  ascii.Format = L"N2=NORTHING2 E2=EASTING2 Z2=ELEVATION2 DX=IMPLDX DY=IMPLDY DZ=IMPLDZ";
  // The identifiers are listed in the order in which they appear in the format above.
  ascii.Identifier = {L"NORTHING2", L"EASTING2", L"ELEVATION2", L"IMPLDX", L"IMPLDY", L"IMPLDZ"};
  ascii.RateWithoutMovement = 0;
  file->CreateRecord(ascii, nullptr);
  excavtest::CabExcavator machine(*file);
  CAsciiIO* output = machine.AsciiOutput();
  ASSERT_NE(output, nullptr);
  // Before the connection is open this call must simply return. The test does not wait for a
  // packet from it.
  machine.DoAsciiDataOutput(); // not connected: nothing filled
  ASSERT_TRUE(output->OpenComms());

  // A level body with bearing 0 leaves the axes unturned, so a grid position is just the body's
  // position plus the point's offset in the machine frame. The expected text below relies on this.
  machine.SetBodyPose(5000.0, 3000.0, 100.0, 0.0, 0.0, 0.0);
  machine.UpdateArmAngles(0.2, 0.0, -1.0, -2.0, 0.0);
  machine.UpdatePOIs();
  CGeoPoint pivot = machine.ReferencePoint(CExcavator::BoomPivotPoint);
  CGeoPoint poi;
  // The bucket's point is taken in the machine frame, like the pivot, so the two can be subtracted
  // directly.
  ASSERT_TRUE(machine.PrimaryPointOfInterest(poi, false));
  output->SendPacket();
  machine.DoAsciiDataOutput();
  // The grid position goes out in the user's distance units, the offsets in metres.
  const CQuantityUnits* units = CQuantityUnits::Instance();
  ASSERT_NE(units, nullptr);
  char expected[200];
  std::snprintf(expected, sizeof expected, "N2=%0.3f E2=%0.3f Z2=%0.3f DX=%0.3f DY=%0.3f DZ=%0.3f",
                units->MetresToHDistance(5000.0 + pivot.Northing()), units->MetresToHDistance(3000.0 + pivot.Easting()),
                units->MetresToVDistance(100.0 + pivot.Elevation()),
                poi.Easting() - pivot.Easting(), poi.Northing() - pivot.Northing(),
                poi.Elevation() - pivot.Elevation());
  bool seen = false;
  // Up to five packets are looked at, since an early one may still carry other values. Each wait
  // lasts at most 5000 ms, and the first wait without a packet ends the search.
  for (int i = 0; i < 5 && !seen; ++i) {
    const std::optional<std::string> packet = peer.Receive(std::chrono::milliseconds(5000));
    if (!packet)
      break;
    // The expected text may stand anywhere in the packet, so a line ending or other text around it
    // does no harm.
    seen = packet->find(expected) != std::string::npos;
  }
  EXPECT_TRUE(seen) << expected;
  output->CloseComms();
}

} // namespace

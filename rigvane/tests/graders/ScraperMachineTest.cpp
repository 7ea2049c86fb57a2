// The scraper machine: the receivers' records it makes when missing, single and dual mode from
// the bowl record, the valve control it configures, the steer grid's offset, the knobs, the
// survey receiver and the records it writes.
#include "rigvane/graders/ScraperMachine.h"
#include "dovrel/comms/TCPComms.h"
#include "dovrel/gnss/AntennaCatalogue.h"
#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSElevationAdjustDlg.h"
#include "dovrel/gnss/GPSLiveSimulator.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/AgScraper.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemvis/SensorButton.h"
#include "project/SiteParameters.h"
#include "rigvane/graders/ScraperMachineSim.h"
#include "rigvane/setup/AgMachineSetupDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/tests/graders/TowScraperTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineNetworkRegistry.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurfaceIterator.h"
#include "testsupport/FuzzSeeds.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>

namespace scrapermachinetest {

// The machine with its combination reachable.
class ScraperUnderTest : public CScraperMachine {
public:
  using CScraperMachine::CScraperMachine;
  // Puts `front` and `rear` in place of the receivers and `frontBowl`, `rearBowl` in place of
  // the bowls (the machine's own deleted; the machine owns the new ones).
  void UseParts(CGPS* front, CGPS* rear, CAgScraper* frontBowl, CAgScraper* rearBowl)
  {
    // The old parts are deleted before the fields are overwritten, since the raw pointers here are
    // the last hold on them. The primary and survey sensors, the implement and the sensor list are
    // then pointed at the new parts as well; one left out would still refer to a deleted object.
    delete m_frontReceiver;
    delete m_rearReceiver;
    delete m_frontScraper;
    delete m_rearScraper;
    m_frontReceiver = front;
    m_rearReceiver = rear;
    m_primarySensor = front;
    m_surveySensor = front;
    m_frontScraper = frontBowl;
    m_rearScraper = rearBowl;
    m_implement = frontBowl;
    // Both receivers are listed whatever mode the file chose, so a single-mode test has to narrow
    // the list afterwards with ListSensors.
    m_positionSensors = {front, rear};
  }
  // Writes the field directly. SelectSurveySensor also sets the combination in dual mode, so a
  // test that uses both must call this one last.
  void SetCombination(unsigned combination) { m_currentCombination = combination; }
  void ListSensors(std::vector<CPositionSensor*> sensors) { m_positionSensors = std::move(sensors); }
  bool SensorAdjustOpen() const { return m_sensorAdjustOpen.load(); }
  CSensorButtonList* ButtonList() const { return m_sensorButtonList; }
  unsigned Combination() const { return m_currentCombination; }
  CPathCalc& MachinePath() { return m_path; }
};

// Builds a machine file in memory with the header and whichever records the test asks for. Zero
// bowls means no bowl record at all, not a record that holds 0, and `receivers` adds the front and
// rear records together or neither.
std::unique_ptr<CXMLMachineFile> ScraperFile(int bowls, bool receivers)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CScraperMachine::StaticIdentifier();
  header.Name = L"Leveller 2";
  header.CurrentSensorType = L"GPS";
  file->CreateHeader(header);
  if (bowls) {
    XMLAgScraper record;
    // The count is stored as given and not checked here: 1 reads back as single mode and 2 as
    // dual, provided the rear receiver's record is there too.
    record.Scrapers = static_cast<DWORD>(bowls);
    file->CreateRecord(record);
  }
  if (receivers)
    for (const wchar_t* name : {CScraperMachine::kFrontReceiverName, CScraperMachine::kRearReceiverName}) {
      XMLGPS gps;
      gps.Name = name;
      // UDP on port 9000 differs on purpose from the TCP on port 8002 of the records the machine
      // makes itself, so a test can tell a kept record from a made one.
      gps.Comms.ConnectionType = L"UDP";
      gps.Comms.Port = 9000;
      file->CreateRecord(gps);
    }
  return file;
}

// Makes the machine in two steps, construction and then reading the parameters, both from the same
// file. The file is not const because the machine may add to it: receiver records that were
// missing are found in `file` after this call.
std::unique_ptr<ScraperUnderTest> MakeScraper(CXMLMachineFile& file)
{
  auto machine = std::make_unique<ScraperUnderTest>(L"Leveller 2", file);
  machine->UpdateParametersFromXML(file);
  return machine;
}

// A machine made from `file` writes itself into it; the text of that, after which a second
// machine made from the file has written itself into it again.
CStringA ReadAndWrittenTwice(CXMLMachineFile& file)
{
  // Each temporary machine is gone at the end of its statement, so the second one knows nothing
  // but what the first left in the file. The caller compares the returned text with the file's
  // text as it stands afterwards; equal texts mean that reading and writing lose and add nothing.
  MakeScraper(file)->BuildXML(file);
  const CStringA first = file.WriteToStringUtf8(false);
  MakeScraper(file)->BuildXML(file);
  return first;
}

// Gives its test the Set calls that put network settings in place before a machine is made. The
// plain TEST cases below do without it.
class ScraperMachineRecords : public rigvanetest::MachineNetworkRegistry {};

// A receiver whose fix word and position the test sets.
class FixedReceiver : public CGPS {
public:
  // The event is handed on to CGPS. Tests pass the machine's PositionEvent for the front and its
  // ScraperEvent for the rear, as the machine tells by the event which receiver has news.
  FixedReceiver(const wchar_t* name, CXMLMachineFile& file, HANDLE event) : CGPS(name, file, event) {}
  WORD PosFix() override { return fix; }
  bool GetPosition(CGeoPoint& out) override
  {
    // The position succeeds whatever the fix word is, so a test that changes `fix` sees the effect
    // of the fix alone.
    out = CGeoPoint(1000.0, 2000.0, 100.0);
    return true;
  }
  // Starts at 0, no fix, so a test that forgets to set it gets no control data sent.
  WORD fix = 0;
};

// A bowl whose control step succeeds and whose sends are counted.
class CountingBowl : public CAgScraper {
public:
  CountingBowl(const wchar_t* name, CXMLMachineFile& file, bool front) : CAgScraper(name, file, front) {}
  bool CalcControlData(CGeoSurfaceIterator*) override
  {
    // Counted before the result is returned, so a calculation set to fail through `calcResult` is
    // counted as well.
    ++calcs;
    return calcResult;
  }
  bool SendControlData() override
  {
    // Reports success without sending anything; the count is what the tests look at.
    ++sent;
    return true;
  }
  bool calcResult = true;
  int calcs = 0;
  int sent = 0;
};

// Each row runs the front path through CalcControlData and the rear path through the scraper
// event. Rows two and three differ only in bit 0x10, which alone turns the front count from 0 to
// 1. The last row clears the site flag: the front still sends, the rear does not even calculate.
TEST(ScraperMachine, ControlDataGoOutOnlyWithAFixedSolutionAndRearPositionsNeedTheSiteToo)
{
  CSiteParameters* site = CSiteParameters::Instance();
  ASSERT_NE(site, nullptr);
  // The site is one shared instance, so its flag is saved here and put back at the end for the
  // tests that follow. The loop uses EXPECT and not ASSERT, so a failed row does not skip the
  // restoring.
  const bool flagBefore = site->ControlFlag();
  // Whether the site has a localization depends on the state the test is run in, so the third
  // row's rear expectation is taken from it and not written as a constant.
  const bool localised = site->Localization() != nullptr;
  struct Case {
    WORD fix;
    bool siteReady;
    int frontSent;
    bool rearActs;
  };
  const Case cases[] = {
      {0x02, true, 0, false},
      {0x02 | 0x08, true, 0, false},
      {0x02 | 0x08 | 0x10, true, 1, localised},
      {0x02 | 0x08 | 0x10, false, 1, false},
  };
  for (const Case& c : cases) {
    // The fix word appears in decimal in a failure: 2, 10 or 26 for the rows' hexadecimal values.
    SCOPED_TRACE(testing::Message() << c.fix << (c.siteReady ? " ready" : " not ready"));
    site->SetControlFlag(c.siteReady);
    auto file = ScraperFile(2, true);
    auto machine = MakeScraper(*file);
    // Machine, receivers and bowls are made anew for each row, so the counts start at 0 and the
    // expected numbers need no subtraction. UseParts hands all four to the machine, which is why
    // nothing here deletes them.
    auto* front = new FixedReceiver(CScraperMachine::kFrontReceiverName, *file, machine->PositionEvent());
    auto* rear = new FixedReceiver(CScraperMachine::kRearReceiverName, *file, machine->ScraperEvent());
    auto* frontBowl = new CountingBowl(CScraperMachine::kFrontScraperName, *file, true);
    auto* rearBowl = new CountingBowl(CScraperMachine::kRearScraperName, *file, false);
    machine->UseParts(front, rear, frontBowl, rearBowl);
    front->fix = c.fix;
    rear->fix = c.fix;
    // True in all four rows, also with fix 0x02 where nothing is sent: the return value tells of
    // the calculation and `sent` tells of the sending.
    EXPECT_TRUE(machine->CalcControlData()) << "the calculation stands without a fixed solution";
    EXPECT_EQ(frontBowl->sent, c.frontSent);
    // Delivers the rear receiver's event by hand. The rear bowl is handled from here and not from
    // CalcControlData above, so its counts are checked after this call.
    machine->EventOccurred(machine->ScraperEvent());
    EXPECT_EQ(rearBowl->calcs, c.rearActs ? 1 : 0);
    EXPECT_EQ(rearBowl->sent, c.rearActs ? 1 : 0);
    // Follows the rear bowl and not the front: in the last row the front has sent once, and the
    // condition still counts as not met.
    EXPECT_EQ(machine->CalcControlConditionNotMet(), !c.rearActs);
  }
  site->SetControlFlag(flagBefore);
}

TEST_F(ScraperMachineRecords, AFileWithoutReceiverRecordsGainsBothOnTCPWithTheMakersAntenna)
{
  // The settings must be in place before MakeScraper, as the missing records are filled in while
  // the machine is being made. The two addresses differ so that a swap of front and rear would
  // show.
  Set(L"FirstReceiverAddress", L"10.9.0.2");
  Set(L"SecondReceiverAddress", L"10.9.0.3");
  Set(L"DevicePassword", L"QVX");
  auto file = ScraperFile(0, false);
  auto machine = MakeScraper(*file);
  const struct {
    const wchar_t* name;
    const wchar_t* address;
  } receivers[] = {{CScraperMachine::kFrontReceiverName, L"10.9.0.2"},
                   {CScraperMachine::kRearReceiverName, L"10.9.0.3"}};
  for (const auto& r : receivers) {
    SCOPED_TRACE(CStringA(r.name).GetString());
    XMLGPS gps;
    gps.Name = r.name;
    // The name is put in the record to say which one is wanted and compared again afterwards, so a
    // record of another name cannot pass for it.
    ASSERT_TRUE(file->ExtractRecord(gps, 0));
    ASSERT_EQ(gps.Name, CString(r.name));
    EXPECT_EQ(gps.Comms.ConnectionType, CTCPComms::StaticIdentifier());
    EXPECT_EQ(gps.Comms.Port, 8002);
    EXPECT_EQ(gps.Comms.IPAddress, gnss_page::AddressValue(r.address).value());
    EXPECT_EQ(gps.Comms.Password, CString(L"QVX"));
    EXPECT_EQ(gps.Antenna.Type, CString(CAntennaHalvexMCType1::StaticIdentifier().c_str()));
  }
  // Records already there are kept as they are.
  auto kept = ScraperFile(0, true);
  // The addresses and the password set above still hold here, so this shows that the file's own
  // record wins over them: the front keeps UDP and 9000 and is not turned into TCP and 8002.
  auto other = MakeScraper(*kept);
  XMLGPS gps;
  gps.Name = CScraperMachine::kFrontReceiverName;
  ASSERT_TRUE(kept->ExtractRecord(gps, 0));
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"UDP"));
  EXPECT_EQ(gps.Comms.Port, 9000);
}

// Runs no bowl record, one bowl and two bowls, each with both receiver records present. Missing
// and one both give single mode. The second part then takes the rear record away while the count
// stays at two.
TEST(ScraperMachine, TheBowlRecordChoosesSingleOrDualModeAndTheRearNeedsItsReceiverRecord)
{
  struct Case {
    int bowls;
    bool dual;
  };
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.bowls);
    auto file = ScraperFile(c.bowls, true);
    auto machine = MakeScraper(*file);
    EXPECT_EQ(machine->DualScraperMode(), c.dual);
    ASSERT_NE(machine->FrontReceiver(), nullptr);
    // The mode decides whether the rear receiver is listed, not whether it exists, so code that
    // holds the pointer must look at the list or DualScraperMode before acting on it.
    ASSERT_NE(machine->RearReceiver(), nullptr) << "made in both modes";
    std::vector<CPositionSensor*> expected{machine->FrontReceiver()};
    if (c.dual)
      expected.push_back(machine->RearReceiver());
    // Compares order as well as content: the front comes first and, in dual mode, the rear second.
    EXPECT_EQ(machine->PositionSensors(), expected);
    EXPECT_EQ(machine->Implement(), machine->FrontScraper());
    EXPECT_NE(dynamic_cast<CWheels*>(machine->Propulsion()), nullptr);
    EXPECT_EQ(machine->SurveySensor(), machine->FrontReceiver());
    // The receiver's own path and the machine's path keep separate tolerances, 0.015 and 0.5, so a
    // change to one must not leak into the other.
    EXPECT_DOUBLE_EQ(machine->FrontReceiver()->SensorPath().MinPosTolerance(), 0.015);
    EXPECT_DOUBLE_EQ(machine->MachinePath().MinPosTolerance(), 0.5);
    EXPECT_EQ(machine->MachinePath().MaxRegressionCount(), 5);
    ASSERT_NE(machine->Propulsion()->SteerGrid(), nullptr);
    EXPECT_DOUBLE_EQ(machine->Propulsion()->SteerGrid()->GridInterval(), 6.096);
  }
  // Two bowls in a file without the rear receiver's record: single.
  auto dual = ScraperFile(2, true);
  // The same machine is dual first and is then given a file without receiver records. Reading
  // parameters must therefore work the mode out afresh and drop the rear from the list, leaving
  // one sensor, and not just add to what it had.
  auto machine = MakeScraper(*dual);
  ASSERT_TRUE(machine->DualScraperMode());
  auto noRear = ScraperFile(2, false);
  machine->UpdateParametersFromXML(*noRear);
  EXPECT_FALSE(machine->DualScraperMode());
  EXPECT_EQ(machine->PositionSensors().size(), 1u);
}

// With theta 0 the grid lines run north and the offset is measured to the east. An east of 2l + 1
// lies 1 right of the second line and gives 1.0; 3l - 1 lies 1 left of the third and gives -1.0.
// With a bearing of pi the first becomes -1.0, since right and left change places.
TEST(ScraperMachine, TheSteerOffsetIsTheDistanceToTheNearestGridLineSignedByTheDirectionOfTravel)
{
  const double l = CScraperMachine::kSteerGridInterval;
  const geo_nee origin{0.0, 0.0, 0.0};
  struct Case {
    const char* name;
    double north, east;
    double theta;
    double bearing;
    double expected;
  };
  const double unset = GEO_UNSET;
  // In the half-way row no line is nearer than the other, so the answer is the unset value and not
  // plus or minus l / 2. In the turned row the lines run east, so a north of -(l + 1) is l + 1
  // across the grid, 1 past the first line, and the 50 east counts for nothing.
  const Case cases[] = {
      {"just right of a line", 100.0, 2 * l + 1.0, 0.0, 0.0, 1.0},
      {"just left of a line", 100.0, 3 * l - 1.0, 0.0, 0.0, -1.0},
      {"left of the origin's line", 100.0, -0.5, 0.0, 0.0, -0.5},
      {"exactly half an interval from two lines", 100.0, 2.5 * l, 0.0, 0.0, unset},
      {"travelling against the grid flips the sign", 100.0, 2 * l + 1.0, 0.0, std::numbers::pi, -1.0},
      {"a quarter turn off is not against it", 100.0, 2 * l + 1.0, 0.0, std::numbers::pi / 2, 1.0},
      // A grid turned a quarter to the east: across runs south.
      {"a turned grid", -(l + 1.0), 50.0, std::numbers::pi / 2, std::numbers::pi / 2, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double offset =
        CScraperMachine::SteerGridOffset(CGeoPoint(c.north, c.east, 0.0), origin, c.theta, l, c.bearing);
    // The unset value is a marker and is compared exactly; the real offsets come out of
    // trigonometry and get a tolerance.
    if (c.expected == unset)
      EXPECT_EQ(offset, unset);
    else
      EXPECT_NEAR(offset, c.expected, 1e-9);
  }
}

// Goes the whole way from the bowl's frame through CalcSteering to the offset held by the
// propulsion. For -(2l + 1) the nearest line is the one at -2l, so the expected offset is -1.0.
TEST(ScraperMachine, SteeringTakesTheFrontBowlOntoTheNearestLineOfItsSteerGrid)
{
  const double l = CScraperMachine::kSteerGridInterval;
  struct Case {
    double east; // of the bowl's middle edge on the grid
    double expected;
  };
  // (The exact half-interval case is the offset's own table: the frame's sums round it.)
  for (const Case& c : {Case{3 * l + 0.75, 0.75}, Case{3 * l - 0.5, -0.5}, Case{-(2 * l + 1.0), -1.0}}) {
    SCOPED_TRACE(c.east);
    auto file = ScraperFile(1, true);
    auto machine = MakeScraper(*file);
    // The frame that puts the middle edge at (1000, east).
    machine->FrontScraper()->Trans() = CGeo7PTrans(0.0, 0.0, 0.0);
    // With the frame at zero, MidEdge gives the edge's place relative to the frame's origin.
    // Subtracting that from the wanted place gives the shift which puts the edge there; this works
    // because the second frame differs from the first by a shift alone. The frame takes east
    // before north, whereas CGeoPoint takes north first.
    CGeoPoint local;
    ASSERT_TRUE(machine->FrontScraper()->MidEdge(local, true));
    machine->FrontScraper()->Trans() =
        CGeo7PTrans(c.east - local.Easting(), 1000.0 - local.Northing(), 100.0);
    CGeoPoint position(1000.0, c.east, 100.0);
    machine->CalcSteering(position);
    // CalcSteering leaves its result with the propulsion, so the offset is read from there after
    // the call.
    const double offset = machine->Propulsion()->AdditionalSteerOffset();
    EXPECT_NEAR(offset, c.expected, 1e-9);
  }
}

// In single mode the right knob moves nothing and the combination stays as it was, while the left
// knob and the choice of survey receiver work in both modes.
TEST(ScraperMachine, TheRightKnobAndTheSurveyCombinationActOnlyInDualMode)
{
  for (const bool dual : {false, true}) {
    SCOPED_TRACE(dual ? "dual" : "single");
    auto file = ScraperFile(dual ? 2 : 1, true);
    auto machine = MakeScraper(*file);
    sensortest::RecordingWindows windows;
    CWnd* window = windows.Make();
    machine->Attach(window);
    // Empties the message queue before counting. The count runs on from the start and is not reset
    // between calls, so an unchanged 3 later on means that no further message came.
    const auto changes = [&] {
      windows.Pump();
      return windows.Count(window, 0x802B);
    };
    const double rearBefore = machine->RearReceiver()->AdditionalElevationOffset();
    const double frontBefore = machine->FrontReceiver()->AdditionalElevationOffset();
    // A positive turn lowers the receiver's offset by that amount: 0.2 in dual mode gives
    // rearBefore - 0.2. In single mode the rear receiver exists, so the call could reach it, but
    // its offset must stay.
    machine->KnobRight(0.2);
    EXPECT_DOUBLE_EQ(machine->RearReceiver()->AdditionalElevationOffset(),
                     dual ? rearBefore - 0.2 : rearBefore);
    machine->KnobLeft(0.1);
    EXPECT_DOUBLE_EQ(machine->FrontReceiver()->AdditionalElevationOffset(), frontBefore - 0.1);

    const unsigned before = machine->Combination();
    // The first argument picks the receiver, 0 front and 1 rear; the second says whether it is
    // used alone. In dual mode (1, true) gives 13012, (0, true) gives 13011 and (0, false) gives
    // 13007. In single mode the survey sensor still changes, but the combination does not.
    machine->SelectSurveySensor(1, true);
    EXPECT_EQ(machine->SurveySensor(), machine->RearReceiver());
    EXPECT_EQ(machine->Combination(), dual ? 13012u : before);
    machine->SelectSurveySensor(0, true);
    EXPECT_EQ(machine->SurveySensor(), machine->FrontReceiver());
    EXPECT_EQ(machine->Combination(), dual ? 13011u : before);
    machine->SelectSurveySensor(0, false);
    EXPECT_EQ(machine->Combination(), dual ? 13007u : before);
    // One message for each change of the combination.
    EXPECT_EQ(changes(), dual ? 3u : 0u);
    // Repeats the call just made, so the combination is already 13007 and the count must not rise.
    machine->SelectSurveySensor(0, false);
    EXPECT_EQ(changes(), dual ? 3u : 0u) << "no change, no message";
    // `windows` is declared after the machine and so is destroyed first; without this the machine
    // would be left attached to a window that is gone.
    machine->Detach(window);
  }
}

TEST(ScraperMachine, TheSwitchConfigurationIsTheControlBoxRecordsOnlyWhenItHoldsOne)
{
  struct Case {
    const char* name;
    bool record;
    DWORD stored;
    int expected;
  };
  // The second row takes its number from a freshly made record, so it follows the record's default
  // if that changes, and must still come out as 1. The row with 3 is the one that proves the
  // stored value is read, since 1 is also the answer without a record.
  const Case cases[] = {
      {"no control-box record", false, 0, 1},
      {"a record holding none", true, XMLKordel().SwitchConfiguration, 1},
      {"a record holding the smart knobs", true, 3, 3},
      {"a record holding the simple switches", true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = ScraperFile(1, true);
    if (c.record) {
      XMLKordel box;
      box.SwitchConfiguration = c.stored;
      file->CreateRecord(box);
    }
    // Read at construction and again with the file's parameters.
    CScraperMachine constructed(L"Leveller 2", *file);
    EXPECT_EQ(constructed.SwitchConfiguration(), c.expected);
    constructed.UpdateParametersFromXML(*file);
    EXPECT_EQ(constructed.SwitchConfiguration(), c.expected);
  }
}

TEST(ScraperMachine, TheValveControlIsConfiguredAndADualFileGivesTheRearReceiverTheFrontsRadio)
{
  auto file = ScraperFile(2, true);
  XMLGPS front;
  front.Name = CScraperMachine::kFrontReceiverName;
  ASSERT_TRUE(file->ExtractRecord(front, 0));
  // The radio is written to the front record alone, before the machine is made. The rear record
  // has none of it, so the modem and the 38400 found there later can only have come through the
  // machine.
  front.Radio.RadioType = L"Network Modem";
  front.Radio.BaudRate = 38400;
  ASSERT_TRUE(file->ModifyRecord(front, 0));
  auto machine = MakeScraper(*file);
  EXPECT_EQ(machine->ValveControlMode(), 0u);
  // The valve mode is 0 until this call, so reading the parameters is not enough to configure it.
  machine->ConfigValveControlModes();
  EXPECT_EQ(machine->ValveControlMode(), 0x5004Du);
  EXPECT_EQ(machine->ControlBoxOptions(), 1u);
  EXPECT_EQ(machine->SwitchConfiguration(), 1);

  // Writing is the step that gives the rear record the front's radio; until then the file still
  // holds the rear record as ScraperFile made it.
  machine->BuildXML(*file);
  XMLGPS rear;
  rear.Name = CScraperMachine::kRearReceiverName;
  ASSERT_TRUE(file->ExtractRecord(rear, 0));
  EXPECT_EQ(rear.Radio.RadioType, CString(L"Network Modem"));
  EXPECT_EQ(rear.Radio.BaudRate, 38400u);
  XMLAgScraper bowls;
  ASSERT_TRUE(file->ExtractRecord(bowls, 0));
  EXPECT_EQ(bowls.Scrapers, 2u);

  // Written, read and written again: the same bytes.
  const CStringA first = ReadAndWrittenTwice(*file);
  EXPECT_EQ(file->WriteToStringUtf8(false), first);
  testsupport::LeaveFuzzSeed("hostobject", "scraper-machine-dual.mx3", std::string(first.GetString()));
}

TEST(ScraperMachine, SingleAndDualFilesAndOneWithoutReceiverRecordsWriteBackByteIdentical)
{
  struct Case {
    const char* name;
    int bowls;
    bool receivers;
    bool dual;
  };
  // The names are also used in the seed files' names further down. The last row has neither bowl
  // nor receiver records and must still come back as a complete single-mode file.
  const Case cases[] = {
      {"single", 1, true, false}, {"dual", 2, true, true}, {"without-records", 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = ScraperFile(c.bowls, c.receivers);
    auto machine = MakeScraper(*file);
    // The hand-made file may lack records that the machine adds, so this write comes first and
    // only later writes are compared with each other.
    machine->BuildXML(*file);
    // Written, read and written again: the same bytes, and the same machine.
    const CStringA first = ReadAndWrittenTwice(*file);
    EXPECT_EQ(file->WriteToStringUtf8(false), first);
    EXPECT_EQ(MakeScraper(*file)->DualScraperMode(), c.dual);
    XMLAgScraper bowls;
    ASSERT_TRUE(file->ExtractRecord(bowls, 0)) << "the bowl count is written";
    // A bowl record is written even if the file had none: the row with 0 bowls comes back with 1.
    EXPECT_EQ(bowls.Scrapers, c.dual ? 2u : 1u);
    for (const wchar_t* name : {CScraperMachine::kFrontReceiverName, CScraperMachine::kRearReceiverName}) {
      XMLGPS gps;
      gps.Name = name;
      EXPECT_TRUE(file->ExtractRecord(gps, 0) && gps.Name == name) << CStringA(name).GetString();
    }
    testsupport::LeaveFuzzSeed("hostobject", std::string("scraper-machine-written-") + c.name + ".mx3",
                               std::string(first.GetString()));
  }
}

// The bowls stand 10 m apart in northing, 1000 and 990, so the northing alone shows which bowl the
// machine's point was taken from. Their eastings and elevations are equal and would not show a
// mix-up.
TEST(ScraperMachine, ThePrimaryPointIsTheSurveyBowlsAndTheBasePositionNeedsADifferentialFix)
{
  auto file = ScraperFile(2, true);
  auto machine = MakeScraper(*file);
  machine->FrontScraper()->Trans() = CGeo7PTrans(2000.0, 1000.0, 100.0);
  machine->RearScraper()->Trans() = CGeo7PTrans(2000.0, 990.0, 100.0);
  for (const int survey : {0, 1}) {
    SCOPED_TRACE(survey);
    // Without the alone flag this changes the survey receiver and leaves the combination for both,
    // so the primary point must follow the survey receiver and not the combination.
    machine->SelectSurveySensor(survey, false);
    CAgScraper* bowl = survey ? machine->RearScraper() : machine->FrontScraper();
    CGeoPoint expected, point, plan, profile, section;
    ASSERT_TRUE(bowl->GetPrimaryPOI(expected, true));
    ASSERT_TRUE(machine->PrimaryPointOfInterest(point, true));
    EXPECT_DOUBLE_EQ(point.Northing(), expected.Northing());
    machine->GetViewPoints(plan, profile, section);
    EXPECT_DOUBLE_EQ(plan.Northing(), expected.Northing());
  }
  // A receiver without a solution has no base position to give.
  geo_llh base{};
  EXPECT_FALSE(machine->GetBroadcastBasePosition(base));
}

// A receiver that observes where the test says, or fails to.
class ObservingReceiver : public FixedReceiver {
public:
  using FixedReceiver::FixedReceiver;
  bool MakeObservation(SensorObservation& observation) override
  {
    // The sensor and the count are set before the outcome is decided, so an attempt that fails is
    // counted too and leaves `point` as it was.
    observation.sensor = this;
    ++observations;
    if (!observes)
      return false;
    observation.point = observed;
    return true;
  }
  void EndSensorAdjust() override
  {
    // Counts the call and then passes it on, so that the receiver still ends its adjustment as
    // CGPS does.
    ++adjustEnds;
    FixedReceiver::EndSensorAdjust();
  }
  CGeoPoint observed;
  bool observes = true;
  int observations = 0;
  int adjustEnds = 0;
};

TEST(ScraperMachine, AnObservationIsTheSurveyReceiversLoweredOrCarriedToItsOwnBowlsPrimaryPoint)
{
  auto file = ScraperFile(2, true);
  auto machine = MakeScraper(*file);
  auto* front = new ObservingReceiver(CScraperMachine::kFrontReceiverName, *file, machine->PositionEvent());
  auto* rear = new ObservingReceiver(CScraperMachine::kRearReceiverName, *file, machine->ScraperEvent());
  auto* frontBowl = new CAgScraper(CScraperMachine::kFrontScraperName, *file, true);
  auto* rearBowl = new CAgScraper(CScraperMachine::kRearScraperName, *file, false);
  machine->UseParts(front, rear, frontBowl, rearBowl);
  // The two bowls differ in every way an observation could mix them up: the receivers' heights,
  // places over the bowls, and the bowls' headings.
  frontBowl->ChangeSensorOffset(2.5, 0.8, 0.3);
  rearBowl->ChangeSensorOffset(3.25, -0.6, 0.0);
  CGeoPoint frontAt(5000.0, 3000.0, 120.0), rearAt(4990.0, 3000.0, 119.0);
  // Each bowl gets its heading first and then its place from its own receiver, the front facing
  // east and the rear 30 degrees east of north. `frontAt` and `rearAt` are kept as the receivers'
  // last places, from which the shift below is measured.
  frontBowl->SetHeading(std::numbers::pi / 2.0);
  frontBowl->UpdateTrans(frontAt, CScraperMachine::kFrontReceiverName, 0.0, 0.0, false, 0.0, 0.0);
  rearBowl->SetHeading(std::numbers::pi / 6.0);
  rearBowl->UpdateTrans(rearAt, CScraperMachine::kRearReceiverName, 0.0, 0.0, false, 0.0, 0.0);

  struct Case {
    int survey;
    bool reduce, move;
  };
  // The two survey choices with each setting of the two flags, eight rows. With both flags set the
  // result must equal that of lowering alone.
  const Case cases[] = {{0, false, false}, {0, true, false}, {0, false, true}, {0, true, true},
                        {1, false, false}, {1, true, false}, {1, false, true}, {1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "survey " << c.survey << " reduce " << c.reduce << " move " << c.move);
    machine->SelectSurveySensor(c.survey, false);
    ObservingReceiver* receiver = c.survey ? rear : front;
    CAgScraper* bowl = c.survey ? rearBowl : frontBowl;
    // Observed 1.5 m north and 2 m east of where the bowl last stood.
    CGeoPoint at = c.survey ? rearAt : frontAt;
    // For the front this gives an observation at 5001.5 north, 3002 east and 119.75 high, from
    // 5000, 3000 and 120. As no part of the shift is zero, an axis that was dropped or swapped
    // would show.
    CGeoPoint shift(1.5, 2.0, -0.25);
    receiver->observed = CGeoPoint(at.Northing() + shift.Northing(), at.Easting() + shift.Easting(),
                                   at.Elevation() + shift.Elevation());
    // The receivers live through all eight rows and their counts add up, so each row looks at the
    // difference: one observation by the survey receiver and none by the other.
    const int frontBefore = front->observations, rearBefore = rear->observations;
    SensorObservation observation;
    observation.reduceBySensorHeight = c.reduce;
    observation.moveToPrimaryPOI = c.move;
    ASSERT_TRUE(machine->MakeObservation(observation));
    EXPECT_EQ(front->observations - frontBefore, c.survey ? 0 : 1);
    EXPECT_EQ(rear->observations - rearBefore, c.survey ? 1 : 0);
    CGeoPoint expected = receiver->observed;
    if (c.reduce) {
      // Lowered by the height of its own receiver over this bowl; lowering wins over carrying.
      expected = CGeoPoint(expected.Northing(), expected.Easting(), expected.Elevation() - bowl->SensorOffsetAbove());
    } else if (c.move) {
      // Carried with the bowl's own attitude: where the bowl's primary point stands now, shifted
      // as the observation is from the receiver's last place.
      CGeoPoint primary;
      // Read after the observation was made, so the sum below also relies on MakeObservation
      // leaving the bowl's frame where it stood. Had the frame moved along, the shift would be
      // counted twice.
      ASSERT_TRUE(bowl->GetPrimaryPOI(primary, true));
      expected = CGeoPoint(primary.Northing() + shift.Northing(), primary.Easting() + shift.Easting(),
                           primary.Elevation() + shift.Elevation());
    }
    EXPECT_NEAR(observation.point.Northing(), expected.Northing(), 1e-9);
    EXPECT_NEAR(observation.point.Easting(), expected.Easting(), 1e-9);
    EXPECT_NEAR(observation.point.Elevation(), expected.Elevation(), 1e-9);
  }

  // The front bowl's primary point, heading east: behind the receiver is west of it.
  machine->SelectSurveySensor(0, false);
  front->observed = frontAt;
  SensorObservation carried;
  carried.moveToPrimaryPOI = true;
  ASSERT_TRUE(machine->MakeObservation(carried));
  CGeoPoint local;
  ASSERT_TRUE(frontBowl->GetPrimaryPOI(local, false));
  EXPECT_NEAR(carried.point.Easting(), frontAt.Easting() + local.Northing(), 1e-9);
  EXPECT_NEAR(carried.point.Northing(), frontAt.Northing() - local.Easting(), 1e-9);
  EXPECT_NEAR(carried.point.Elevation(), frontAt.Elevation() + local.Elevation(), 1e-9);

  // An observation the receiver cannot make is no observation.
  rear->observes = false;
  machine->SelectSurveySensor(1, false);
  SensorObservation failed;
  failed.moveToPrimaryPOI = true;
  EXPECT_FALSE(machine->MakeObservation(failed));
}

TEST(ScraperMachine, EachReceiversButtonOpensItsDialogOnTheBowlUnderItAndItsEndClosesIt)
{
  for (const int bowls : {1, 2}) {
    SCOPED_TRACE(bowls);
    auto file = ScraperFile(bowls, true);
    auto machine = MakeScraper(*file);
    auto* front = new ObservingReceiver(CScraperMachine::kFrontReceiverName, *file, machine->PositionEvent());
    auto* rear = new ObservingReceiver(CScraperMachine::kRearReceiverName, *file, machine->ScraperEvent());
    // The two bowls are made in the call and belong to the machine from then on; the cases below
    // fetch them back through its accessors.
    machine->UseParts(front, rear, new CAgScraper(CScraperMachine::kFrontScraperName, *file, true),
                      new CAgScraper(CScraperMachine::kRearScraperName, *file, false));
    // In single mode the rear receiver is out of the sensor list, yet its bowl is always made.
    if (bowls == 1)
      machine->ListSensors({front});
    struct Case {
      const wchar_t* button;
      ObservingReceiver* receiver;
      CAgScraper* bowl;
    };
    const Case cases[] = {{CScraperMachine::kFrontReceiverName, front, machine->FrontScraper()},
                          {CScraperMachine::kRearReceiverName, rear, machine->RearScraper()}};
    for (const Case& c : cases) {
      SCOPED_TRACE(CStringA(c.button).GetString());
      CNoSensorButton button(nullptr, 0);
      // The identifier is what links a button to its receiver, by name. The rear's button must
      // work in single mode too, although its receiver is not in the sensor list then.
      button.SetIdentifier(c.button);
      CSensorAdjustDlg* dialog = nullptr;
      ASSERT_TRUE(machine->GetSensorAdjustDialog(&button, &dialog, nullptr, 15011));
      ASSERT_NE(dynamic_cast<CGPSElevationAdjustDlg*>(dialog), nullptr);
      EXPECT_EQ(dialog->Implement(), c.bowl);
      EXPECT_TRUE(machine->SensorAdjustOpen()) << "the switches leave the offsets alone meanwhile";
      // The count is taken before the end of the adjustment, so the check holds for the receiver
      // of this row whatever was ended earlier.
      const int ends = c.receiver->adjustEnds;
      machine->EndSensorAdjust(&button, dialog);
      EXPECT_EQ(c.receiver->adjustEnds, ends + 1) << "the receiver that opened it ends it";
      EXPECT_FALSE(machine->SensorAdjustOpen());
    }
    // A button no receiver stands behind opens nothing and clears the caller's pointer.
    for (const wchar_t* name : {L"Implement Right", L"GPS", L""}) {
      SCOPED_TRACE(CStringA(name).GetString());
      CNoSensorButton stray(nullptr, 0);
      stray.SetIdentifier(name);
      // The pointer starts out as something other than null, so that the clearing can be seen. The
      // address is merely a filler and is not used as a dialog.
      CSensorAdjustDlg* dialog = reinterpret_cast<CSensorAdjustDlg*>(&stray);
      EXPECT_FALSE(machine->GetSensorAdjustDialog(&stray, &dialog, nullptr, 15011));
      EXPECT_EQ(dialog, nullptr);
    }
    // The same for a missing button: the call must give false and clear the pointer, and must not
    // leave the adjustment marked as open, which would hold the switches back.
    CSensorAdjustDlg* dialog = reinterpret_cast<CSensorAdjustDlg*>(machine.get());
    EXPECT_FALSE(machine->GetSensorAdjustDialog(nullptr, &dialog, nullptr, 15011));
    EXPECT_EQ(dialog, nullptr);
    EXPECT_FALSE(machine->SensorAdjustOpen());
    // A dialog left open goes with its receiver (the sanitiser run sees no leak).
    CNoSensorButton left(nullptr, 0);
    left.SetIdentifier(CScraperMachine::kRearReceiverName);
    ASSERT_TRUE(machine->GetSensorAdjustDialog(&left, &dialog, nullptr, 15011));
  }
}

TEST(ScraperMachine, ItsThreeCombinationsAreEachReceiverAloneAndBothWithTheFrontAloneTheDefault)
{
  for (const bool dual : {false, true}) {
    SCOPED_TRACE(dual ? "dual" : "single");
    auto file = ScraperFile(dual ? 2 : 1, true);
    auto machine = MakeScraper(*file);
    rigvanetest::MachineWindows windows;
    CWnd* parent = windows.Make();
    std::vector<unsigned> templates{500u, 501u};
    // The button list is looked up after this call, which supplies the parent window and the two
    // templates that the list hands back below.
    machine->AddButtonTemplate(parent, templates, true);
    CSensorButtonList* list = machine->ButtonList();
    ASSERT_NE(list, nullptr);
    std::vector<unsigned> ids;
    list->Combinations(ids);
    EXPECT_EQ(ids, (std::vector<unsigned>{13007u, 13011u, 13012u}));
    EXPECT_EQ(list->DefaultCombination(), 13011u);
    // The list's default is the front alone in both modes, but a dual machine starts with both.
    // The machine's combination and the list's default are therefore not interchangeable.
    EXPECT_EQ(machine->Combination(), dual ? 13007u : 13011u);
    unsigned id = 13007u;
    std::vector<SensorButtonID> buttons;
    ASSERT_EQ(list->GetButtonList(id, buttons), parent);
    ASSERT_EQ(buttons.size(), 2u);
    // The order matters: for the combination of both, the rear's button comes before the front's,
    // the reverse of the sensor list.
    EXPECT_EQ(buttons[0].identifier, CString(CScraperMachine::kRearReceiverName));
    EXPECT_EQ(buttons[1].identifier, CString(CScraperMachine::kFrontReceiverName));
  }
}

TEST(ScraperMachine, TheTypeAnswersAsAnAgriculturalScraperMachine)
{
  auto file = ScraperFile(1, true);
  auto machine = MakeScraper(*file);
  EXPECT_EQ(machine->Identifier(), CString(L"ScraperMachine"));
  EXPECT_EQ(machine->StringID(), 13885u);
  EXPECT_EQ(machine->MenuIconID(), 0u);
  EXPECT_TRUE(machine->PlatformOK());
  EXPECT_TRUE(machine->IsAgMachine());
  EXPECT_TRUE(machine->CanUseGPS());
  EXPECT_TRUE(machine->CanUsepzGPS());
  EXPECT_TRUE(machine->RaiseImplementViewPoint());
  EXPECT_FALSE(machine->Allow3DView());
  // Mounting left and right is answered by the sensor type: GPS may, pzGPS may not, although the
  // machine can use both.
  EXPECT_TRUE(machine->SensorLeftAndRightMountOK(L"GPS"));
  EXPECT_FALSE(machine->SensorLeftAndRightMountOK(L"pzGPS"));
  EXPECT_TRUE(machine->SensorMidMountOK(L"TotalStation"));
}

TEST(ScraperMachine, TheSixPagesComeInTheirOrderForTheTwoReceivers)
{
  auto file = ScraperFile(2, true);
  auto machine = MakeScraper(*file);
  // The list goes in with one null entry and must come out with six pages and the first of them at
  // index 0, so the null may not stay in front.
  std::vector<CRigvanePage*> list{nullptr};
  machine->GetSetupPages(list, L"GPS", SMP_IMPLEMENT_MIDDLE, nullptr);
  // Takes ownership before the first ASSERT, so the pages are deleted also when the test returns
  // early.
  std::vector<std::unique_ptr<CRigvanePage>> owned(list.begin(), list.end());
  ASSERT_EQ(owned.size(), 6u);
  auto* system = dynamic_cast<CAgMachineSetupDlg*>(owned[0].get());
  auto* front = dynamic_cast<CGPSImplementDlg*>(owned[1].get());
  auto* frontComms = dynamic_cast<CGPSCommsDlg*>(owned[2].get());
  auto* radio = dynamic_cast<CGNSSRadioDlg*>(owned[3].get());
  auto* rear = dynamic_cast<CGPSImplementDlg*>(owned[4].get());
  auto* rearComms = dynamic_cast<CGPSCommsDlg*>(owned[5].get());
  // All six casts are checked together before any page is used, as a page out of order gives a
  // null pointer here.
  ASSERT_TRUE(system && front && frontComms && radio && rear && rearComms);
  EXPECT_EQ(system->m_rearGPSName, CString(L"GPS - Rear"));
  EXPECT_EQ(system->m_rearImplementName, CString(L"Scraper - Rear"));
  // The system page's jump leads to the radio page, fourth in the list, so the two must be linked
  // after both are made.
  EXPECT_EQ(system->m_jumpFromPage, radio);
  EXPECT_EQ(front->m_titleID, 13461u);
  EXPECT_EQ(front->m_gpsName, CString(L"GPS - Front"));
  EXPECT_EQ(front->m_implementName, CString(L"Scraper - Front"));
  EXPECT_EQ(front->m_implementType, CString(L"Ag Scraper"));
  EXPECT_EQ(frontComms->m_titleID, 14152u);
  EXPECT_EQ(radio->m_titleID, 13484u);
  EXPECT_EQ(rear->m_titleID, 13842u);
  EXPECT_EQ(rear->m_gpsName, CString(L"GPS - Rear"));
  // The rear's pages are marked as secondary and name the front as the source of the radio, in
  // keeping with the record that is written with the front's radio settings.
  EXPECT_TRUE(rear->m_secondaryComms);
  EXPECT_EQ(rear->m_radioSourceName, CString(L"GPS - Front"));
  EXPECT_EQ(rearComms->m_titleID, 14195u);
  EXPECT_TRUE(rearComms->m_secondary);
  // Both antennas are placed behind ("Behind (3)", stored negated) and inside ("Inside (2)", as
  // entered) the bowl's middle.
  for (CGPSImplementDlg* antenna : {front, rear}) {
    EXPECT_TRUE(antenna->m_behindNegated);
    EXPECT_EQ(antenna->m_insideSign, 2);
  }
}

TEST(ScraperMachine, ThePlanFillsTheBowlsByTheCombinationAndTheSurveyReceiver)
{
  constexpr COLORREF kBackground = RGB(20, 40, 60);
  constexpr COLORREF kTyres = RGB(50, 50, 50);
  constexpr COLORREF kBody = RGB(240, 175, 0);
  struct Case {
    const char* name;
    int bowls;
    unsigned combination;
    int survey; // 0 front, 1 rear
    bool frontFilled;
    bool rearFilled;
  };
  // The filling follows the receivers in use: 13011 fills the front, 13012 the rear and 13007
  // both. The single row must not fill the rear, although that bowl exists.
  const Case cases[] = {
      {"single", 1, 13011, 0, true, false},
      {"dual, both", 2, 13007, 0, true, true},
      {"dual, front alone", 2, 13011, 0, true, false},
      {"dual, rear alone", 2, 13012, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = ScraperFile(c.bowls, true);
    auto machine = MakeScraper(*file);
    // The bowls share an easting and stand 6 m apart in northing, so that each has its own spot on
    // the plan to look at.
    machine->FrontScraper()->Trans() = CGeo7PTrans(2000.0, 1000.0, 100.0);
    machine->RearScraper()->Trans() = CGeo7PTrans(2000.0, 994.0, 100.0);
    // The order counts here. In dual mode this call sets a combination of its own, 13011 or 13012,
    // and the next line replaces it with the row's; the other way round the row for both would be
    // drawn as the front alone.
    machine->SelectSurveySensor(c.survey, true);
    machine->SetCombination(c.combination);
    drawtest::Canvas canvas(600, 900, kBackground);
    drawtest::PlanView view = drawtest::PlanViewAt(1000.0, 2000.0, 50.0, 300, 500);
    machine->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    // A check on the chosen colours: if the body colour were the background's complement as well,
    // a pixel in that colour would not prove a filled bowl.
    ASSERT_NE(_complementarycolor(kBackground), kBody);
    EXPECT_FALSE(canvas.BoxOf(kTyres).Empty()) << "the tractor's tyres";
    // The middle of each bowl's cutting edge, 0.15 m behind the edge.
    const auto filledAt = [&](CAgScraper* bowl) {
      // The middle is taken in the bowl's own coordinates and moved back by 0.15, off the edge
      // line and into the body. Map then applies the bowl's frame, so one pixel inside the shape
      // decides between filled and empty.
      CGeoPoint middle;
      bowl->MidEdge(middle, false);
      POINT w{};
      drawtest::PlanView::Map(&view, CGeoPoint(middle.Northing() - 0.15, middle.Easting(), 0.0),
                              &bowl->Trans(), w);
      return canvas.Is(w.x, w.y, kBody);
    };
    EXPECT_EQ(filledAt(machine->FrontScraper()), c.frontFilled);
    EXPECT_EQ(filledAt(machine->RearScraper()), c.rearFilled);
  }
}

} // namespace scrapermachinetest

namespace scrapersimulatortest {

using scrapermachinetest::ScraperFile;

// The machine starts with receivers read from the file, and StartSimulator puts simulators in
// their place. Pointers to the receivers, the primary sensor, the survey sensor and the list must
// all follow, so each is checked.
TEST(ScraperMachineSimulators, StartingTheSimulatorMakesBothSimulatorsAndListsTheRearOnlyInDualMode)
{
  for (const bool dual : {false, true}) {
    SCOPED_TRACE(dual ? "dual" : "single");
    auto file = ScraperFile(dual ? 2 : 1, true);
    // Declared before the machine, so it outlives it: the simulators work with a pointer to this
    // clock.
    towscrapertest::HeldTickClock clock;
    auto machine = std::make_unique<CScraperMachine>(L"Leveller 2", *file);
    machine->UpdateParametersFromXML(*file);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.TickMs = towscrapertest::HeldTickClock::kTickMs;
    // The clock and the tick have to be set before StartSimulator, which makes the simulators that
    // use them.
    machine->SetSimulatorSeams(seams);
    ASSERT_TRUE(machine->StartSimulator());
    auto* front = dynamic_cast<CGPSSimulator*>(machine->FrontReceiver());
    auto* rear = dynamic_cast<CGPSSimulator*>(machine->RearReceiver());
    ASSERT_NE(front, nullptr);
    ASSERT_NE(rear, nullptr) << "the rear simulator always exists";
    EXPECT_EQ(machine->PrimarySensor(), front);
    EXPECT_EQ(machine->SurveySensor(), front);
    std::vector<CPositionSensor*> expected{front};
    if (dual)
      expected.push_back(rear);
    EXPECT_EQ(machine->PositionSensors(), expected);
    // Starting the simulator gives both paths the tighter 0.005, whether or not the rear is
    // listed; the machine's ordinary receivers have 0.015.
    EXPECT_DOUBLE_EQ(rear->SensorPath().MinPosTolerance(), 0.005);
    EXPECT_DOUBLE_EQ(front->SensorPath().MinPosTolerance(), 0.005);
  }
}

TEST(ScraperMachineSimulators, ThePlainSimulatorRunsAsOneOnceItsSensorsHaveConnected)
{
  auto file = ScraperFile(2, true);
  // This type has simulators as its receivers from the start, with no call to StartSimulator, and
  // they keep the ordinary tolerance of 0.015.
  CScraperMachineSim machine(L"Leveller 2", *file);
  machine.UpdateParametersFromXML(*file);
  EXPECT_EQ(machine.Identifier(), CString(L"ScraperMachineSim"));
  EXPECT_EQ(machine.StringID(), 13886u);
  EXPECT_NE(dynamic_cast<CGPSSimulator*>(machine.FrontReceiver()), nullptr);
  EXPECT_NE(dynamic_cast<CGPSSimulator*>(machine.RearReceiver()), nullptr);
  EXPECT_DOUBLE_EQ(machine.RearReceiver()->SensorPath().MinPosTolerance(), 0.015);
  EXPECT_FALSE(machine.SimulatorActive());
  // Having simulators is not yet running as one: SimulatorActive turns true when the sensors'
  // connecting is reported as finished, and not before.
  machine.SensorConnectFinished();
  EXPECT_TRUE(machine.SimulatorActive());
}

TEST(ScraperMachineSimulators, TheLiveSimulatorNeverTakesAKeyAndHeadsNorthWithoutAFrontHeading)
{
  auto file = ScraperFile(1, true);
  CScraperMachineLiveSim machine(L"Leveller 2", *file);
  machine.UpdateParametersFromXML(*file);
  EXPECT_EQ(machine.Identifier(), CString(L"ScraperMachineLiveSim"));
  // The string number is the same as the plain simulator's, so the identifier is what tells the
  // two types apart.
  EXPECT_EQ(machine.StringID(), 13886u);
  EXPECT_NE(dynamic_cast<CGPSLiveSimulator*>(machine.FrontReceiver()), nullptr);
  EXPECT_NE(dynamic_cast<CGPSLiveSimulator*>(machine.RearReceiver()), nullptr);
  for (unsigned char key :
       {static_cast<unsigned char>('W'), static_cast<unsigned char>('S'), static_cast<unsigned char>(' ')})
    EXPECT_FALSE(machine.KeyPressed(key));
  // No heading has come from the front receiver yet, so the bearing must be set to 0, north, and
  // not left at an unset value.
  machine.CalcHeading(0.015);
  EXPECT_DOUBLE_EQ(machine.Bearing(), 0.0);
}

} // namespace scrapersimulatortest

// The test machine: its position logs (headers, rows, the 2 s thinning, the rollover after
// 60000 rows, a second machine appending to the first files, the log folder), its steering on a
// straight read back from its RD3 image, its identity and its outlines.
#include "rigvane/smallmachines/TestMachine.h"

#include "dovrel/can/SNet.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"
#include "sabrel/LogFile.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace test_machine_test {

using namespace pavertest;

// A laser-augmented receiver whose position, fix, time and heights the test sets.
class PlacedPz : public CpzGPS {
public:
  PlacedPz(const CString& name, CXMLMachineFile& file, HANDLE event)
      : CGPS(name, file, event, &CpzGPS::CreateButton), CpzGPS(name, file, event)
  {
  }
  bool GetPosition(CGeoPoint& out) override
  {
    out = position;
    return true;
  }
  WORD PosFix() override { return fix; }
  double PosHeight() override { return height; }
  bool GPSTime(WORD& w, DWORD& ms) override
  {
    w = week;
    ms = timeOfWeek;
    return true;
  }
  bool OpenSensorComms(bool) override { return true; }
  void SetWithinDesignArea(bool within) override
  {
    withinCalls.push_back(within);
    CpzGPS::SetWithinDesignArea(within);
  }
  std::vector<bool> withinCalls;
  CGeoPoint position{0.0, 0.0, 0.0};
  WORD fix = 0;
  double height = 0.0;
  WORD week = 0;
  DWORD timeOfWeek = 0;
};

// A screed whose right side's control calculation answers as the test says.
class ControlledScreed : public CScreed {
public:
  explicit ControlledScreed(CXMLMachineFile& file) : CScreed(CScreed::StaticIdentifier(), file) {}
  bool CalcControlDataRight(CGeoSurfaceIterator*) override { return inDesign; }
  bool SendControlDataRight() override
  {
    ++sends;
    return true;
  }
  bool inDesign = false;
  int sends = 0;
};

class TestTestMachine : public CTestMachine {
public:
  using CTestMachine::CTestMachine;
  ControlledScreed* UseControlledScreed(CXMLMachineFile& file)
  {
    auto* screed = new ControlledScreed(file);
    delete m_screed;
    m_screed = screed;
    m_implement = screed;
    return screed;
  }
  bool CalcControlConditionNotMet() override { return false; }
  // A recording two-track in place of the machine's, steered by the same controller.
  RecordingTwoTrack* UseRecordingTrack(CXMLMachineFile& file)
  {
    auto track = std::make_unique<RecordingTwoTrack>(file);
    RecordingTwoTrack* recording = track.get();
    track->SetControlInterface(m_controller.get());
    m_track = std::move(track);
    m_propulsion = recording;
    return recording;
  }
  // Receivers the test places in place of the machine's (same names, events and roles).
  void UsePlacedReceivers(CXMLMachineFile& file)
  {
    auto* left = new PlacedPz(kLeftName, file, m_positionEvent);
    auto* right = new PlacedPz(kRightName, file, m_ownEvent);
    m_positionSensors.clear();
    delete m_left;
    delete m_right;
    m_left = placedLeft = left;
    m_right = placedRight = right;
    m_primarySensor = left;
    m_secondarySensor = right;
    m_positionSensors = {left};
  }
  PlacedPz* placedLeft = nullptr;
  PlacedPz* placedRight = nullptr;
  // The main file as full as it may get.
  void FillMainFile() { m_mainRows = kMaxRows; }
  double bearing = 0.0;
  double Bearing() override { return bearing; }
  using CMachine::SetEventClock;
};

std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::vector<std::string> Columns(const std::string& line)
{
  std::vector<std::string> columns;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = line.find(", ", at);
    columns.push_back(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos)
      break;
    at = comma + 2;
  }
  return columns;
}

// The lines of a log that are rows (they start with a time stamp digit).
std::vector<std::string> Rows(const std::filesystem::path& path)
{
  std::vector<std::string> rows;
  for (const std::string& line : Lines(ReadFile(path)))
    if (!line.empty() && line[0] >= '0' && line[0] <= '9')
      rows.push_back(line);
  return rows;
}

class TestMachineLogs : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.Made());
    CTestMachine::SetLogFolder(CString(folder.Path().wstring().c_str()));
    PaverFileSpec setup;
    setup.machineType = L"CTestMachine";
    setup.sensorFamily = L"pzGPS";
    setup.controlType = L"VAra";
    file = PaverFile(setup);
    road = steeringtest::StraightRoad();
    ASSERT_NE(road, nullptr);
  }
  void TearDown() override
  {
    CLogFile::DestroyInstance();
    CTestMachine::SetLogFolder(L"D:\\");
  }
  std::unique_ptr<TestTestMachine> Make()
  {
    auto machine = std::make_unique<TestTestMachine>(L"Paver 3", *file);
    machine->UsePlacedReceivers(*file);
    machine->SetEventClock(&clock);
    machine->SetSteeringSurface(road.get(), false);
    // The screed's middle on the straight's centre line, 50 m along it.
    CGeoPoint on = steeringtest::OnLead(50.0, 0.0);
    machine->Screed()->UpdateTrans(on, CTestMachine::kLeftName, 0.0, 0.0, false, 0.0, 0.0);
    return machine;
  }
  void Cycle(TestTestMachine& machine, DWORD advance)
  {
    clock.tick += advance;
    CGeoPoint point = machine.placedLeft->position;
    machine.CalcSteering(point);
  }
  std::filesystem::path Main(int n) { return folder.Path() / ("PositionLogMain_" + std::to_string(n) + ".csv"); }
  std::filesystem::path Thin(int n) { return folder.Path() / ("PositionLog2s_" + std::to_string(n) + ".csv"); }

  testsupport::TempFolder folder{"test-machine-logs"};
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CGeoRoad> road;
  PaverClock clock;
};

TEST_F(TestMachineLogs, TheFirstFilesStartWithTheBannerAndTheirHeadersInTheSettingsFolder)
{
  {
    auto machine = Make();
    EXPECT_EQ(machine->Identifier(), CString(L"CTestMachine"));
    EXPECT_EQ(machine->StringID(), 14061u);
    EXPECT_TRUE(machine->SensorDualOK(L"anything"));
  }
  const std::vector<std::string> main = Lines(ReadFile(Main(0)));
  ASSERT_GE(main.size(), 3u);
  EXPECT_EQ(main[0], "");
  EXPECT_EQ(main[1].rfind("Logging enabled", 0), 0u);
  EXPECT_EQ(main[2], CTestMachine::kMainHeader);
  EXPECT_EQ(Columns(main[2]).size(), 22u);
  const std::vector<std::string> thin = Lines(ReadFile(Thin(0)));
  ASSERT_GE(thin.size(), 4u);
  EXPECT_EQ(thin[1].rfind("Logging enabled", 0), 0u);
  EXPECT_EQ(thin[2], "Local CLogFile opened");
  EXPECT_EQ(thin[3], CTestMachine::kThinHeader);
  EXPECT_EQ(Columns(thin[3]).size(), 14u);
}

TEST_F(TestMachineLogs, CyclesHalfASecondApartGiveAThinRowEveryFourthAndTheirTimeDifference)
{
  auto machine = Make();
  machine->placedLeft->position = CGeoPoint(5050.25, 2998.5, 101.125);
  machine->placedLeft->fix = 0x8012;
  machine->placedLeft->week = 2345;
  machine->placedLeft->timeOfWeek = 123456789;
  machine->placedRight->position = CGeoPoint(5050.75, 3001.5, 101.5);
  machine->placedRight->height = 44.5;
  Cycle(*machine, 2000);
  for (int i = 0; i < 8; ++i)
    Cycle(*machine, 500);
  machine.reset();

  const std::vector<std::string> rows = Rows(Main(0));
  ASSERT_EQ(rows.size(), 9u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<std::string> c = Columns(rows[i]);
    ASSERT_EQ(c.size(), 22u);
    EXPECT_EQ(c[1], "2345");
    EXPECT_EQ(c[2], "123456789");
    EXPECT_EQ(c[5], "2998.500000");
    EXPECT_EQ(c[6], "5050.250000");
    EXPECT_EQ(c[7], "101.125000");
    EXPECT_EQ(c[10], "3001.500000");
    EXPECT_EQ(c[13], "44.500000");
    EXPECT_EQ(c[19], std::to_string(0x8012));
    // The first row counts from the construction's tick, on the machine's own clock then.
    if (i > 0) {
      EXPECT_EQ(c[21], "500");
    }
  }
  // Rows at 2000, 2500, ..., 6000 ms: the thin log takes the first and every fourth after it.
  const std::vector<std::string> thin = Rows(Thin(0));
  ASSERT_EQ(thin.size(), 3u);
  for (std::size_t i = 0; i < thin.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<std::string> c = Columns(thin[i]);
    ASSERT_EQ(c.size(), 14u);
    EXPECT_EQ(c[1], "2998.500000");
    EXPECT_EQ(c[4], "3001.500000");
    EXPECT_EQ(c[11], std::to_string(0x8012));
    if (i > 0) {
      EXPECT_EQ(c[13], "2000");
    }
  }
}

TEST_F(TestMachineLogs, OnAStraightTheSteerRadiusIsZeroAndTheCrossTrackGoesToTheNavigationData)
{
  auto machine = Make();
  RecordingTwoTrack* track = machine->UseRecordingTrack(*file);
  machine->SetSteeringSurface(road.get(), false);
  Cycle(*machine, 100);
  EXPECT_DOUBLE_EQ(track->steerRadius, 0.0) << "a straight steers with radius 0";
  // The screed's middle against the straight north from its start.
  CGeoPoint mid;
  ASSERT_TRUE(machine->Screed()->MidEdge(mid, true));
  double station = -1.0, crossTrack = -1.0, radius = -1.0;
  bool filled = false;
  ASSERT_TRUE(machine->GetNavigationDataFront(station, crossTrack, radius, filled));
  EXPECT_DOUBLE_EQ(radius, 0.0);
  // The look-ahead station and cross-track of the tracks at the screed's middle.
  double front = 0.0, body = 0.0, ahead = 0.0, rear = 0.0, roadRadius = 0.0;
  ASSERT_TRUE(machine->Track()->CrossTrack(mid, 0.0, front, body, ahead, rear, roadRadius, 1.0, 1.0));
  EXPECT_EQ(roadRadius, steeringtest::kStraight);
  EXPECT_NEAR(station, ahead, 1e-9);
  EXPECT_GT(station, mid.Northing() - steeringtest::kN0);
  EXPECT_NEAR(crossTrack, mid.Easting() - steeringtest::kE0, 1e-6);
  EXPECT_NEAR(machine->BodyCrossTrack(), crossTrack, 1e-12);
  ASSERT_TRUE(machine->GetNavigationDataRear(station, crossTrack, radius, filled));
  EXPECT_DOUBLE_EQ(station, 0.0);
  EXPECT_EQ(machine->MainRows(), 1);
}

TEST_F(TestMachineLogs, WithoutASteeringRoadNoRowIsWritten)
{
  auto machine = Make();
  machine->SetSteeringSurface(nullptr, false);
  Cycle(*machine, 100);
  EXPECT_EQ(machine->MainRows(), 0);
  machine.reset();
  EXPECT_TRUE(Rows(Main(0)).empty());
}

TEST_F(TestMachineLogs, TheRowAfterAFullFileOpensTheNextNumberWithTheBannerOnly)
{
  auto machine = Make();
  Cycle(*machine, 100);
  machine->FillMainFile();
  Cycle(*machine, 100);
  EXPECT_EQ(machine->MainRows(), 1);
  EXPECT_EQ(machine->NextMainNumber(), 2);
  machine.reset();
  EXPECT_EQ(Rows(Main(0)).size(), 1u);
  const std::vector<std::string> rolled = Lines(ReadFile(Main(1)));
  ASSERT_GE(rolled.size(), 3u);
  EXPECT_EQ(rolled[1].rfind("Logging enabled", 0), 0u);
  EXPECT_EQ(Columns(rolled[2]).size(), 22u) << "a row, no header";
  EXPECT_EQ(Rows(Main(1)).size(), 1u);
}

TEST_F(TestMachineLogs, ASecondMachineAppendsToTheFirstFilesAndWritesItsHeadersAgain)
{
  for (int run = 0; run < 2; ++run) {
    auto machine = Make();
    Cycle(*machine, 100);
  }
  const std::string main = ReadFile(Main(0));
  std::size_t headers = 0;
  for (const std::string& line : Lines(main))
    headers += line == CTestMachine::kMainHeader;
  EXPECT_EQ(headers, 2u);
  EXPECT_EQ(Rows(Main(0)).size(), 2u);
  std::size_t thinHeaders = 0;
  for (const std::string& line : Lines(ReadFile(Thin(0))))
    thinHeaders += line == CTestMachine::kThinHeader;
  EXPECT_EQ(thinHeaders, 2u);
  EXPECT_FALSE(std::filesystem::exists(Main(1)));
}

TEST_F(TestMachineLogs, ARowLongerThanTheLogsLineIsWrittenWhole)
{
  auto machine = Make();
  // Far coordinates and heights make a row of more than 256 bytes.
  for (PlacedPz* receiver : {machine->placedLeft, machine->placedRight}) {
    receiver->position = CGeoPoint(123456789012.123, 987654321098.5, 123456789.25);
    receiver->height = 123456789.75;
  }
  Cycle(*machine, 100);
  machine.reset();
  const std::vector<std::string> rows = Rows(Main(0));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GT(rows[0].size(), 256u);
  const std::vector<std::string> c = Columns(rows[0]);
  ASSERT_EQ(c.size(), 22u);
  EXPECT_EQ(c[5], "987654321098.500000");
  EXPECT_EQ(c[20], "0") << "the last columns too";
}

TEST_F(TestMachineLogs, EachMachineTellsItsRightReceiverOnlyOfItsOwnChangesInAndOutOfTheDesign)
{
  auto first = Make();
  ControlledScreed* firstScreed = first->UseControlledScreed(*file);
  auto second = Make();
  ControlledScreed* secondScreed = second->UseControlledScreed(*file);

  firstScreed->inDesign = true;
  first->EventOccurred(first->OwnEvent());
  EXPECT_EQ(first->placedRight->withinCalls, std::vector<bool>{true});
  EXPECT_EQ(firstScreed->sends, 1);
  // The second machine has not been in the design: staying out of it tells nothing.
  secondScreed->inDesign = false;
  second->EventOccurred(second->OwnEvent());
  EXPECT_TRUE(second->placedRight->withinCalls.empty());
  EXPECT_EQ(secondScreed->sends, 0);
  secondScreed->inDesign = true;
  second->EventOccurred(second->OwnEvent());
  EXPECT_EQ(second->placedRight->withinCalls, std::vector<bool>{true});
  // Once per change; another machine's event is not this one's.
  first->EventOccurred(first->OwnEvent());
  first->EventOccurred(second->OwnEvent());
  EXPECT_EQ(first->placedRight->withinCalls, std::vector<bool>{true});
  firstScreed->inDesign = false;
  first->EventOccurred(first->OwnEvent());
  EXPECT_EQ(first->placedRight->withinCalls, (std::vector<bool>{true, false}));
}

TEST_F(TestMachineLogs, TheSimulatorStartPutsSimulatorsInTheReceiversPlaces)
{
  auto machine = Make();
  ASSERT_TRUE(machine->StartSimulator());
  auto* left = dynamic_cast<CpzGPSSimulator*>(machine->LeftReceiver());
  auto* right = dynamic_cast<CpzGPSSimulator*>(machine->RightReceiver());
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->Name(), CString(CTestMachine::kLeftName));
  EXPECT_EQ(right->Name(), CString(CTestMachine::kRightName));
  EXPECT_EQ(left->MountPosition(), static_cast<int>(SMP_IMPLEMENT_LEFT));
  EXPECT_EQ(right->MountPosition(), static_cast<int>(SMP_IMPLEMENT_RIGHT));
  EXPECT_EQ(machine->PrimarySensor(), static_cast<CPositionSensor*>(left));
}

TEST_F(TestMachineLogs, TheSetupPagesComeInTheirOrderWithTheirTitles)
{
  auto machine = Make();
  std::vector<CRigvanePage*> pages;
  machine->GetSetupPages(pages, L"pzGPS", SMP_IMPLEMENT_LEFT, nullptr);
  const std::vector<CRigvanePage*> expected = {
      machine->m_trackPage,          machine->m_leftImplementPage,  machine->m_radioPage,
      machine->m_leftPrecisionsPage, machine->m_leftCommsPage,      machine->m_leftSorvikPage,
      machine->m_rightImplementPage, machine->m_rightPrecisionsPage, machine->m_rightCommsPage,
      machine->m_rightSorvikPage};
  EXPECT_EQ(pages, expected);
  EXPECT_EQ(std::count(pages.begin(), pages.end(), nullptr), 0);
  EXPECT_EQ(machine->m_leftImplementPage->m_gpsName, CString(L"Implement Left"));
  EXPECT_EQ(machine->m_rightImplementPage->m_gpsName, CString(L"Implement Right"));
  EXPECT_EQ(machine->m_rightImplementPage->m_implementName, CString(L"AsphaltTable"));
  EXPECT_TRUE(machine->m_rightCommsPage->m_secondary);
  EXPECT_FALSE(machine->m_leftCommsPage->m_secondary);
  EXPECT_EQ(machine->m_rightPrecisionsPage->m_titleID, 14199u);
  for (CRigvanePage* page : pages)
    delete page;
}

TEST_F(TestMachineLogs, OnTwoSimulatorsAlongTheRoadItsEventThreadWritesTheRows)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  dovreltest::SteppedClock simulatorClock;
  rigvanetest::MachineWindows windows;
  CWnd* window = windows.Make();
  auto machine = std::make_unique<CTestMachine>(L"Paver 3", *file);
  GPSSimulatorSeams seams;
  seams.Clock = &simulatorClock;
  machine->SetSimulatorSeams(seams);
  ASSERT_TRUE(machine->StartSimulator());
  auto* left = dynamic_cast<CGPSSimulator*>(machine->LeftReceiver());
  ASSERT_NE(left, nullptr);
  machine->SetSteeringSurface(road.get(), false);
  CGeoPoint start = steeringtest::OnLead(20.0, 0.0);
  left->ChangeSimulatorPos(start);
  left->SetSimulatorVelocity(0.5);
  ASSERT_TRUE(rigvanetest::DriveSimulatorOnEventThread(*machine, *left, simulatorClock, windows, window, 4));
  const int rows = machine->MainRows();
  machine.reset();

  const std::vector<std::string> written = Rows(Main(0));
  ASSERT_GE(rows, 1);
  ASSERT_EQ(written.size(), static_cast<std::size_t>(rows));
  // The left receiver's grid position along the road, north from where it started.
  const std::vector<std::string> last = Columns(written.back());
  ASSERT_EQ(last.size(), 22u);
  EXPECT_NEAR(std::atof(last[5].c_str()), steeringtest::kE0, 1e-3);
  EXPECT_GT(std::atof(last[6].c_str()), start.Northing());
}

TEST(TestMachine, TheOutlinesFollowTheBodyAndTheTrackLegs)
{
  PaverFileSpec setup;
  setup.sensorFamily = L"pzGPS";
  setup.screedWidth = 3.0;
  auto file = PaverFile(setup);
  testsupport::TempFolder folder{"test-machine-outlines"};
  ASSERT_TRUE(folder.Made());
  CTestMachine::SetLogFolder(CString(folder.Path().wstring().c_str()));
  {
    CTestMachine machine(L"Paver 3", *file);
    // A 3 m screed: the body 0.6 narrower; the default legs stand 1.5 ahead.
    EXPECT_DOUBLE_EQ(machine.BodyWidth(), 2.4);
    EXPECT_DOUBLE_EQ(machine.BodyLength(), 3.0);
    auto body = machine.OutlinePoints(CTestMachine::kBody);
    ASSERT_EQ(body.size(), 4u);
    EXPECT_DOUBLE_EQ(body[2].Northing() - body[0].Northing(), 1.5);
    EXPECT_DOUBLE_EQ(body[1].Easting() - body[0].Easting(), 2.4);
    auto left = machine.OutlinePoints(CTestMachine::kLeftTrack);
    ASSERT_EQ(left.size(), 4u);
    // The strips reach 0.4 body lengths either side of the legs.
    EXPECT_DOUBLE_EQ(left[2].Northing() - left[0].Northing(), 2.4);
    EXPECT_DOUBLE_EQ(left[1].Easting() - left[0].Easting(), 0.2);
    EXPECT_EQ(machine.OutlinePoints(CTestMachine::kCrossLine).size(), 2u);
  }
  CLogFile::DestroyInstance();
  CTestMachine::SetLogFolder(L"D:\\");
}

} // namespace test_machine_test

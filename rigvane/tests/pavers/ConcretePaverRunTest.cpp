// The concrete paver's run: a "Gomaco G+" paver on the CAN emulator, its receiver simulators
// driven along a straight road read back from its RD3 image, the site's current alignment. The
// inserter is set from station 0 to 10 by 5 through the cab's inserter dialog (typed and chosen
// on its points page, OK clicked); the paver then runs past the inserts and back again. The
// insert-bar frames decoded at the controller's end of the emulator come once per insert, in
// both directions, and none on the first pass. The test runs the passes on its own thread, as
// the event thread runs them on the sensors' position events, one per simulator tick (the
// simulators' own ticks are held), so that every tick is a pass of its own.
#include "rigvane/tests/pavers/ConcretePaverTestSupport.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/TotalStationSimulator.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/tests/dialogs/CabDialogsTestSupport.h"
#include "rigvane/views/InserterDlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

namespace concrete_paver_run {

using namespace concretetest;

// The simulators' threads wait on this clock for their ticks, which never come: the test ticks.
class HeldClock : public CSensorClock {
public:
  static constexpr DWORD kTickMs = 777;
  DWORD Wait(HANDLE event, DWORD wait) const override
  {
    return ::WaitForSingleObject(event, wait == kTickMs ? INFINITE : 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0
                                                                                         : WAIT_TIMEOUT;
  }
};

// A concrete paver whose Gomaco G+ the test puts on the emulator's port pair.
class RunPaver : public RecordingControllerSwap<TestConcretePaver> {
public:
  using RecordingControllerSwap::RecordingControllerSwap;
  using CMachine::PositionChangeEventOccurred;
  const std::vector<CPositionSensor*>& SensorList() const { return m_positionSensors; }
  CPositionSensor* Primary() const { return m_primarySensor; }
  CpzGPS* LeftReceiver() const { return m_primarypzGPS; }
  CpzGPS* RightReceiver() const { return m_rightpzGPS; }
};

// Starts the paver's simulated receivers on `clock`: they tick only when the test ticks them.
void StartHeldSimulators(RunPaver& paver, const HeldClock& clock)
{
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = HeldClock::kTickMs;
  seams.Random = [] { return 0; };
  paver.SetSimulatorSeams(seams);
  paver.SimulatorRequested();
}

constexpr const wchar_t* kRoadName = L"Main";
constexpr std::uint32_t kInsertBarsExtended = 0x18FF4308, kInsertBarsStandard = 0x512;

class ConcretePaverRun : public cabdlgtest::CabDialogsFixture {
protected:
  void SetUp() override
  {
    CabDialogsFixture::SetUp();
    std::unique_ptr<CGeoRoad> built = steeringtest::StraightRoad();
    ASSERT_NE(built, nullptr);
    built->SetName(kRoadName);
    road = built.get();
    ASSERT_GE(project->AddAlignment(built.release(), 0, 0, 0, 0), 0);
    project->SetCurrentAlignmentIndex(0);
    site->m_pProject = project.get();

    PaverFileSpec choices;
    choices.receivers = {{L"Implement Left", L"", 0}, {L"Implement Right", L"", 0}};
    file = PaverFile(choices);
    XMLMachine header;
    ASSERT_TRUE(file->ExtractHeader(header, 0));
    header.Type = CConcretePaver::StaticIdentifier();
    file->ModifyHeader(header, 0);
    paver = std::make_unique<RunPaver>(L"Paver 3", *file);
    paver->UpdateParametersFromXML(*file);
    gplus = paver->UseRecordingGPlus(*file);
    ASSERT_TRUE(bus.Bound());
    gplus->UsePortBase(bus.PortBase());
    gplus->SetClock(controllerClock);
    GuidanceWorkerTiming workers;
    workers.WaitTimeout = 5;
    paver->SetGuidanceWorkerTiming(workers);

    StartHeldSimulators(*paver, simulatorClock);
    primary = dynamic_cast<CGPSSimulator*>(paver->Primary());
    ASSERT_NE(primary, nullptr);
    paver->SetSteeringSurface(road, false);
    ASSERT_TRUE(gplus->OpenComms());
    for (CPositionSensor* sensor : paver->SensorList())
      sensor->OpenComms(true);
  }
  void TearDown() override
  {
    if (paver) {
      paver->StopSimulator();
      paver->CloseComms();
      paver->SetSteeringSurface(nullptr, false);
      paver.reset();
    }
    site->m_pProject = previous;
    CabDialogsFixture::TearDown();
  }

  // The inserter entry of the cab menu: its dialog, given start, end and interval by typing on
  // its points page, then OK; the paver takes the dialog's settings.
  void SetInserterThroughTheDialog(const wchar_t* start, const wchar_t* end, const wchar_t* interval, int kind)
  {
    std::vector<MenuTree> menu;
    paver->GetControlMenuIDs(700, menu);
    std::optional<unsigned> id;
    for (const MenuTree& entry : menu)
      for (const MenuTree& child : entry.children)
        if (child.text == L"Inserter")
          id = child.commandId;
    ASSERT_TRUE(id.has_value()) << "a Gomaco G+ machine lists the inserter";
    CWnd* opened = nullptr;
    unsigned result = 0;
    ASSERT_TRUE(paver->MenuRequest(*id, &opened, nullptr, 0, result));
    CInserterDlg* dialog = paver->InserterDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(opened, dialog);
    std::wstring alignment;
    const INT_PTR answer = RunModal(*dialog, [&] {
      // The points page in front.
      ASSERT_TRUE(dialog->Tabs().SetActiveTab(1));
      dlgtest::Pump();
      CInserterPointsDlg& points = *dialog->PointsPage();
      alignment = Text(Item(points, CInserterPointsDlg::kAlignment));
      TypeInto(points, CInserterPointsDlg::kStart, start);
      TypeInto(points, CInserterPointsDlg::kEnd, end);
      TypeInto(points, CInserterPointsDlg::kInterval, interval);
      // The kind list opens on the stored kind (the first): down to `kind`.
      ::SetFocus(Item(points, CInserterPointsDlg::kType));
      for (int i = 0; i < kind; ++i)
        dlgtest::Key(VK_DOWN);
      dlgtest::Pump();
      ClickWindow(Item(*dialog, CInserterDlg::kOk));
    });
    EXPECT_EQ(answer, IDOK);
    // The dialog offers the site's design: its current alignment is the one shown.
    EXPECT_EQ(alignment, std::wstring(kRoadName));
    bool save = false;
    ASSERT_TRUE(paver->EndMenuRequest(*id, static_cast<int>(answer), save));
  }

  // One simulator tick along `heading` (the simulator leads the right receiver with it), then
  // the right side's pass and the machine's position pass; the insert-bar codes that reached the
  // emulator in the pass.
  std::vector<int> Tick(double heading)
  {
    {
      CSingleLock hold(&primary->ThreadSync(), TRUE);
      primary->SetSimHeading(heading);
      primary->UpdatePosition();
    }
    controllerClock.tick += 200; // past every rate limit of the controller
    paver->EventOccurred(paver->RightPositionEvent());
    paver->PositionChangeEventOccurred();
    std::vector<int> codes;
    while (std::optional<tagCAN_PACKET> frame = bus.NextFrame(0))
      if (frame->id == kInsertBarsExtended || frame->id == kInsertBarsStandard)
        codes.push_back(frame->data[0]);
    return codes;
  }
  // Places the simulation's antenna on the road's line at `station`, standing still.
  void PlaceAt(double station)
  {
    CGeoPoint at(steeringtest::kN0 + station, steeringtest::kE0, 40.0);
    CSingleLock hold(&primary->ThreadSync(), TRUE);
    primary->ChangeSimulatorPos(at);
    primary->SetSimHeading(0.0);
    // One metre a tick.
    primary->SetSimulatorVelocity(5.0);
  }

  // Receivers give valid positions only on a calibrated site.
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  CSiteParameters* site = CSiteParameters::Instance();
  CQJ3File* previous = site->m_pProject;
  std::unique_ptr<CQJ3File> project = std::make_unique<CQJ3File>();
  CGeoRoad* road = nullptr; // the project's
  dovreltest::ControllerBusPeer bus;
  HeldClock simulatorClock;
  PaverClock controllerClock;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<RunPaver> paver;
  RecordingGPlus* gplus = nullptr;
  CGPSSimulator* primary = nullptr;
};

constexpr double kNorth = 0.0, kSouth = 3.14159265358979323846;

// Each run starts on a pass of its own, with an insert behind the paver where there is one, then
// paves on and turns round between two inserts, before the first or beyond the last. An insert's frame goes out
// on the first pass past it (the stations lie half-way between whole metres: no pass stands on
// an insert), once in each direction.
TEST_F(ConcretePaverRun, InsertBarFramesComeOncePerStationBothWaysAndNoneOnTheFirstPass)
{
  struct Leg {
    double heading;
    int ticks;
  };
  struct Crossing {
    double station; // the pass's station
    int code;
  };
  const struct {
    const char* label;
    double start;
    std::vector<Leg> legs;
    std::vector<double> crossings; // the stations of the passes that send
  } cases[] = {
      // With the stationing from 2.5 (first pass 3.5, past 0) to 8.5, then against it to -2.5.
      {"with the stationing first", 2.5, {{kNorth, 6}, {kSouth, 11}}, {5.5, 4.5, -0.5}},
      // Against it from 7.5 (first pass 6.5, past 10) to -1.5, then with it to 10.5.
      {"against the stationing first", 7.5, {{kSouth, 9}, {kNorth, 12}}, {4.5, -0.5, 0.5, 5.5, 10.5}},
      // Against it from beyond the last insert: 10 is ahead.
      {"against from beyond the end", 12.5, {{kSouth, 5}}, {9.5}},
      // With it from 7.5 past the last insert to 14.5, then back against it to -0.5: the last
      // insert is passed again on the way back, as the others are.
      {"turning back beyond the end", 7.5, {{kNorth, 7}, {kSouth, 15}}, {10.5, 9.5, 4.5, -0.5}},
      // Against it from beyond the end to 11.5, with it to 13.5: 10 stays behind and sends
      // nothing; turned again to 8.5, the paver passes it once.
      {"turning twice beyond the end", 12.5, {{kSouth, 1}, {kNorth, 2}, {kSouth, 5}}, {9.5}},
  };
  // The dowel bar, chosen on the dialog's points page.
  SetInserterThroughTheDialog(L"0", L"10", L"5", 1);
  ASSERT_EQ(paver->InsertPoints().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(paver->InsertPoints()[i].station, 5.0 * static_cast<double>(i)) << i;
    EXPECT_EQ(paver->InsertPoints()[i].code, inserter_DowelBar) << i;
  }
  const std::vector<InserterPoint> points = paver->InsertPoints();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new list starts its walk over, as the dialog's OK does.
    paver->SetInsertPoints(points);
    PlaceAt(c.start);
    std::vector<Crossing> sent;
    double station = c.start;
    for (const Leg& leg : c.legs)
      for (int i = 0; i < leg.ticks; ++i) {
        const std::vector<int> codes = Tick(leg.heading);
        station += leg.heading == kNorth ? 1.0 : -1.0;
        // The pass's station is the simulation's, a metre on.
        ASSERT_NEAR(paver->Stationing(), station, 1e-3);
        for (const int code : codes)
          sent.push_back({station, code});
      }
    // The whole sequence compared, so that every case shows what it sent.
    std::vector<double> stations;
    for (const Crossing& crossing : sent) {
      stations.push_back(crossing.station);
      EXPECT_EQ(crossing.code, inserter_DowelBar) << crossing.station;
    }
    EXPECT_EQ(stations, c.crossings);
  }
}

// Position noise on the run, without a turn: each pass is placed a metre short of its station
// and ticked on along the paving direction, so that the station steps back a few centimetres
// across the insert just passed (and once creeps back over one by more than a metre) with the
// heading unchanged. Each insert's frame goes out once, on the first pass beyond it.
TEST_F(ConcretePaverRun, InsertBarFramesComeOncePerInsertThroughPositionNoise)
{
  const struct {
    const char* label;
    double heading;
    std::vector<double> passes;
    std::vector<double> crossings; // the stations of the passes that send
  } cases[] = {
      {"with the stationing", kNorth,
       {2.5, 3.5, 4.5, 5.03, 4.97, 5.04, 4.98, 6.5, 3.9, 5.2, 9.0, 10.05, 9.98, 10.02, 11.5},
       {5.03, 10.05}},
      {"against the stationing", kSouth,
       {12.5, 11.5, 9.96, 10.03, 9.97, 10.02, 7.5, 4.97, 5.04, 4.99, 6.1, 4.8, 2.5, -0.03, 0.02, -1.5},
       {9.96, 4.97, -0.03}},
  };
  SetInserterThroughTheDialog(L"0", L"10", L"5", 1);
  const std::vector<InserterPoint> points = paver->InsertPoints();
  ASSERT_EQ(points.size(), 3u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    paver->SetInsertPoints(points);
    const double step = c.heading == kNorth ? 1.0 : -1.0;
    std::vector<double> stations;
    for (const double pass : c.passes) {
      PlaceAt(pass - step);
      const std::vector<int> codes = Tick(c.heading);
      ASSERT_NEAR(paver->Stationing(), pass, 1e-3);
      for (const int code : codes) {
        stations.push_back(pass);
        EXPECT_EQ(code, inserter_DowelBar) << pass;
      }
    }
    EXPECT_EQ(stations, c.crossings);
  }
}

// The pzLPS assist on its simulators: the two laser-augmented receivers of a "Dual Sensors"
// paver simulated (standing still, level), and a total-station simulator as the right station
// (tracking its prism over the screed's left edge, a little higher on each pass). The station's
// moves signal the assist event; the test runs the assist pass and the machine's position pass
// after each move, as the event thread would. Once the user drops the prism (the simulator's
// lock key), each receiver gets as its elevation bias the mean of the last 20 samples of its
// side: the side's dual-calibration height plus the height of the station's assist point above
// the receiver.
class ConcretePaverAssistRun : public testing::Test {
protected:
  static constexpr double kLA = 0.1, kRA = 0.2; // the sides' dual-calibration heights
  static constexpr double kWidth = 3.0;
  static constexpr double kMidAbove = 0.04;
  void SetUp() override
  {
    file = PaverFile(ConcreteChoices());
    paver = std::make_unique<RunPaver>(L"Paver 3", *file);
    paver->UpdateParametersFromXML(*file);
    paver->Screed()->DualCalibrationComplete(kLA, 0.0, 0.0, kRA, 0.0, 0.0);
    StartHeldSimulators(*paver, simulatorClock);
    left = dynamic_cast<CpzGPSSimulator*>(paver->LeftReceiver());
    right = dynamic_cast<CpzGPSSimulator*>(paver->RightReceiver());
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    for (CPositionSensor* sensor : paver->SensorList())
      sensor->OpenComms(true);
    {
      CSingleLock hold(&left->ThreadSync(), TRUE);
      CGeoPoint start(kNorth0, kEast0, kGround);
      left->SetSteadyElevation(true);
      right->SetSteadyElevation(true);
      left->ChangeSimulatorPos(start);
      left->SetSimHeading(0.0);
      left->SetSimulatorVelocity(0.0);
    }
    // The right station of the set, waking the assist event with each position; it moves only
    // when the test moves it.
    CGeoPoint at(kNorth0, kEast0, kGround);
    station = std::make_unique<CTotalStationSimulator>(L"Implement Middle", *file, paver->AssistEvent(), at,
                                                       std::vector<CPositionSensorSimulator*>{},
                                                       CHalvexRoboticTS::StaticIdentifier());
    station->SetSteadyElevation(true);
    station->StartFastPositioning();
    paver->UseStation(station.get());
    ASSERT_TRUE(paver->HasCompletepzLPSSet());
    // The station's prism stands kMidAbove above the screed's middle edge.
    std::vector<XMLOffset3D> offsets{{CImplement::kMiddle, 0, kMidAbove, 0.0, kWidth / 2}};
    paver->Screed()->SetAntennaOffsets(offsets);
    // Both sides on their own receiver's 3D elevation, as the cab's mode choice sets it: the
    // screed on two sensors, with its assist points.
    paver->ComboIDChange(13007);
  }
  void TearDown() override
  {
    if (paver) {
      paver->UseStation(nullptr);
      paver->StopSimulator();
      paver->CloseComms();
      paver.reset();
    }
    station.reset();
  }
  // The receivers' tick, the station's prism `above` the left receiver, then the passes. The
  // left and right samples the pass should have taken.
  std::pair<double, double> Pass(double above)
  {
    {
      CSingleLock hold(&left->ThreadSync(), TRUE);
      left->UpdatePosition();
    }
    CGeoPoint l, r;
    EXPECT_TRUE(left->GetPosition(l));
    EXPECT_TRUE(right->GetPosition(r));
    CGeoPoint prism(l.Northing(), l.Easting(), l.Elevation() + above);
    station->ChangeSimulatorPos(prism);
    paver->EventOccurred(paver->AssistEvent());
    paver->EventOccurred(paver->RightPositionEvent());
    paver->PositionChangeEventOccurred();
    // The assist points are the screed's edges on the station's frame, kMidAbove below the prism.
    const double edge = prism.Elevation() - kMidAbove;
    return {kLA + edge - l.Elevation(), kRA + edge - r.Elevation()};
  }

  static constexpr double kNorth0 = 5000.0, kEast0 = 3000.0, kGround = 40.0;
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  HeldClock simulatorClock;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<RunPaver> paver;
  std::unique_ptr<CTotalStationSimulator> station;
  CpzGPSSimulator* left = nullptr;
  CpzGPSSimulator* right = nullptr;
};

TEST_F(ConcretePaverAssistRun, ADroppedPrismGivesBothReceiversTheMeanOfTheirLastTwentySamples)
{
  // 25 tracking passes, the prism 1 mm higher on each: the first five fall out of the mean.
  std::vector<double> lefts, rights;
  for (int k = 0; k < 25; ++k) {
    const auto [l, r] = Pass(0.05 + 0.001 * k);
    lefts.push_back(l);
    rights.push_back(r);
    ASSERT_EQ(paver->LeftAssistHistory().size(), std::min<std::size_t>(k + 1, 20)) << k;
    // Every tracking pass clears the biases.
    EXPECT_DOUBLE_EQ(left->ElevationBias(), 0.0);
    EXPECT_DOUBLE_EQ(right->ElevationBias(), 0.0);
  }
  const auto lastTwenty = [](const std::vector<double>& samples) {
    return std::accumulate(samples.end() - 20, samples.end(), 0.0) / 20.0;
  };
  EXPECT_NEAR(paver->LeftAssistHistory().back(), lefts.back(), 1e-6);
  EXPECT_NEAR(paver->RightAssistHistory().back(), rights.back(), 1e-6);

  // The user drops the prism: the station stays connected but tracks nothing.
  ASSERT_TRUE(station->KeyPressed('L'));
  Pass(0.5);
  EXPECT_NEAR(left->ElevationBias(), lastTwenty(lefts), 1e-6);
  EXPECT_NEAR(right->ElevationBias(), lastTwenty(rights), 1e-6);
  // The mean is the newest twenty's: all 25 would give 2 mm less.
  EXPECT_NEAR(lastTwenty(lefts), kLA + 0.05 + 0.001 * 14.5 - kMidAbove, 1e-6);
  // A lost pass learns nothing.
  EXPECT_EQ(paver->LeftAssistHistory().size(), 20u);
  EXPECT_NEAR(paver->LeftAssistHistory().back(), lefts.back(), 1e-6);
}

} // namespace concrete_paver_run

// The machine's set points: the slope and elevation bumps of the switch box with their sound,
// the travel limits of 2D sensors, the surveys that take the present value, the knobs, the
// steering bump and the three presets the momentary right switch steps through, saved to the
// machine file and told to the windows; the switch box's preset steps on the event thread while
// the screen turns a knob.
#include "pemrin/tests/AudioTestSupport.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/tests/support/KeptLogChannel.h"
#include "rigvane/tests/support/SetPointsTestSupport.h"
#include "tessam/GeoPlane.h"

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace machine_setpoints_test {
namespace {

using namespace rigvanetest;
using Names = std::vector<std::wstring>;
constexpr double kQuarterTurn = 0.7853981633974483;
constexpr double kIncrement = 0.01524; // the machine's default grade set-point increment

class SetPointsTest : public audio_test::AudioTest {
protected:
  void SetUp() override
  {
    AudioTest::SetUp();
    // The reporter plays on the sinks of its making: a new one on the recording sinks.
    CAudioReporter::DestroyInstance();
    ASSERT_EQ(sounds.Known(), 3u) << "the feedback sounds are the library's resources";
    machine.SetImplement(&implement);
    machine.SetPropulsion(&propulsion);
    machine.SetPrimary(&primary);
    window = windows.Make();
    machine.Attach(window);
  }
  void TearDown() override
  {
    CAudioReporter::DestroyInstance();
    AudioTest::TearDown();
  }

  // The sounds played since the last call: a marker queued behind them ends the list.
  Names SoundsSinceLast()
  {
    // A feedback sound plays on without end in the recording sink, and a queued report waits
    // for silence: the feedback sound counts as played.
    m_sounds->Wait();
    CAudioReporter::Instance()->Announce(audio_Siren, 0);
    Names names;
    bool marked = false;
    for (size_t n = 1; !marked && m_sounds->WaitForStarted(n, std::chrono::seconds(5)); ++n) {
      names = sounds.Of(m_sounds->Started());
      marked = !names.empty() && names.back() == L"SIREN";
    }
    m_sounds->Clear();
    EXPECT_TRUE(marked) << "the marker behind the sounds played";
    if (marked)
      names.pop_back();
    return names;
  }
  size_t OffsetMessages()
  {
    windows.Pump();
    return windows.Count(window, MM_OFFSET_CHANGE);
  }

  SoundNames sounds;
  std::unique_ptr<CXMLMachineFile> file = PlainMachineFile();
  SetPointImplement implement{*file};
  SetPointPropulsion propulsion{*file};
  SetPointPositionSensor primary{5};
  MachineWindows windows;
  CWnd* window = nullptr;
  SetPointMachine machine{L"Test", *file};
};

// ---- slope bumps ----

TEST_F(SetPointsTest, SlopeBumpMovesTheFixedSlopeInTenthsOfAPercentUpToFortyFiveDegrees)
{
  struct Case {
    bool slopeOnLeft;
    double from;
    int steps;
    double expected;
  };
  const Case cases[] = {
      {false, 0.0, 1000, kQuarterTurn},  // atan(1), exactly
      {false, 0.0, 1001, kQuarterTurn},  // beyond: clamped
      {false, 0.5, 1000, kQuarterTurn},  // clamped
      {true, 0.0, 1000, -kQuarterTurn},  // the left side counts the other way
      {true, -0.1, 5000, -kQuarterTurn}, // clamped below
      {false, 0.1, -10, 0.1 - std::atan(0.01)}, {true, 0.1, 3, 0.1 - std::atan(0.003)},
  };
  for (const Case& c : cases) {
    machine.slope2DLeft = c.slopeOnLeft;
    implement.fixed = c.from;
    machine.SlopeSetpointBump(c.steps);
    if (std::fabs(c.expected) == kQuarterTurn)
      EXPECT_EQ(implement.fixed.load(), c.expected) << c.from << " by " << c.steps;
    else
      EXPECT_DOUBLE_EQ(implement.fixed.load(), c.expected) << c.from << " by " << c.steps;
  }
  // Each bump is announced once, as a set-point change.
  EXPECT_EQ(SoundsSinceLast(), Names(std::size(cases), L"BEEP"));
}

TEST_F(SetPointsTest, SlopeBumpWithoutTheFixedSlopeInUseChangesNothingAndIsSilent)
{
  implement.fixedInUse = false;
  implement.fixed = 0.02;
  machine.SlopeSetpointBump(50);
  machine.SlopeSetpointBump(-50);
  EXPECT_EQ(implement.fixedSets.load(), 0);
  EXPECT_EQ(implement.fixed.load(), 0.02);
  EXPECT_EQ(SoundsSinceLast(), Names{});
}

// ---- elevation bumps ----

TEST_F(SetPointsTest, ElevationBumpStopsAtTheEndOfA2DSensorsTravel)
{
  struct Case {
    bool movable, atMax, atMin;
    int steps;
    bool applied;
  };
  const Case cases[] = {
      {false, true, false, 2, false}, // a fixed sensor at its top cannot raise the set point
      {false, true, false, -2, true}, {false, false, true, -2, false},
      {false, false, true, 2, true},  {true, true, false, 2, true}, // a movable mast the other way round
      {true, true, false, -2, false}, {true, false, true, 2, false},
      {true, false, true, -2, true},  {false, false, false, 3, true},
  };
  for (bool right : {false, true}) {
    for (const Case& c : cases) {
      SetPoint2DSensor side(right ? 6 : 5), other(right ? 1 : 2);
      side.movable = c.movable;
      side.atMax = c.atMax;
      side.atMin = c.atMin;
      side.offset = 0.4;
      side.display = 0.1;
      SetPointMachine m(L"Test", *file);
      m.Add2D(&other);
      m.Add2D(&side);
      m.SetCombination(13013);
      if (right)
        m.RightElevationSetpointBump(c.steps);
      else
        m.LeftElevationSetpointBump(c.steps);
      const double d = c.applied ? c.steps * kIncrement : 0.0;
      EXPECT_DOUBLE_EQ(side.offset.load(), 0.4 + d)
          << right << " " << c.movable << c.atMax << c.atMin << c.steps;
      EXPECT_DOUBLE_EQ(side.display.load(), 0.1 + d);
      EXPECT_EQ(other.offset.load(), 0.0) << "the other side keeps its offset";
    }
  }
  // A bump at the end of the travel is announced all the same.
  EXPECT_EQ(SoundsSinceLast(), Names(2 * std::size(cases), L"BEEP"));
}

TEST_F(SetPointsTest, LeftElevationBumpInThicknessModeMovesOnlyTheThicknessOffset)
{
  SetPoint2DSensor left(5);
  left.thickness = true;
  left.offset = 0.3;
  left.SetThicknessOffsetDirect(0.02);
  // A paving layer is under way: the bump moves the offset itself, not the offset less the
  // thickness laid.
  left.SetLastThickness(0.1);
  machine.Add2D(&left);
  machine.SetCombination(13014);
  machine.LeftElevationSetpointBump(2);
  EXPECT_DOUBLE_EQ(left.ThicknessOffset(), 0.02 + 2 * kIncrement);
  EXPECT_EQ(left.offset.load(), 0.3);
  EXPECT_EQ(left.display.load(), 0.0);
}

TEST_F(SetPointsTest, ElevationBumpOn3DSidesMovesTheSensorOfThatSide)
{
  SetPointPositionSensor secondary{6};
  machine.SetSecondary(&secondary);
  SetPoint2DSensor left(5), right(6);
  machine.Add2D(&left);
  machine.Add2D(&right);
  struct Case {
    unsigned combination;
    bool rightSide;
    double primaryMoves, secondaryMoves;
  };
  const Case cases[] = {
      {13005, false, 1, 0}, {13007, false, 1, 0}, {13010, false, 1, 0}, {13018, false, 1, 0},
      {13006, true, 1, 0},  {13010, true, 1, 0},  {13019, true, 1, 0},  {13007, true, 0, 1},
      {13005, true, 0, 0}, // the right side of 13005 is no elevation: its 2D sensor, at the most
  };
  for (const Case& c : cases) {
    primary.offset = 0.1;
    secondary.offset = 0.2;
    machine.SetCombination(c.combination);
    if (c.rightSide)
      machine.RightElevationSetpointBump(4);
    else
      machine.LeftElevationSetpointBump(4);
    EXPECT_DOUBLE_EQ(primary.offset.load(), 0.1 + c.primaryMoves * 4 * kIncrement) << c.combination;
    EXPECT_DOUBLE_EQ(secondary.offset.load(), 0.2 + c.secondaryMoves * 4 * kIncrement) << c.combination;
  }
  EXPECT_EQ(left.offset.load(), 0.0) << "3D elevation on the left leaves the 2D sensor";
}

// ---- surveys ----

TEST_F(SetPointsTest, SurveyIn2DWithAMovableMastChangesNothingAndIsSilent)
{
  SetPoint2DSensor left(5);
  left.movable = true;
  left.offset = 0.25;
  left.display = 0.05;
  left.matchOffset = -1.0;
  machine.Add2D(&left);
  machine.SetCombination(13013);
  machine.LeftElevationSurvey();
  EXPECT_EQ(left.matches.load(), 0);
  EXPECT_EQ(left.offset.load(), 0.25);
  EXPECT_EQ(left.display.load(), 0.05);
  EXPECT_EQ(machine.saves.load(), 0);
  EXPECT_EQ(SoundsSinceLast(), Names{});
}

TEST_F(SetPointsTest, SurveyIn2DMatchesFixedSensorsOfTheSideAndKeepsTheShownOffsetInStep)
{
  SetPoint2DSensor left(5), right(2), movable(1);
  movable.movable = true;
  for (SetPoint2DSensor* s : {&left, &right, &movable}) {
    s->offset = 0.25;
    s->display = 0.05;
    s->matchOffset = 0.4;
    machine.Add2D(s);
  }
  machine.SetCombination(13013);
  machine.RightElevationSurvey();
  EXPECT_EQ(right.matches.load(), 1);
  EXPECT_DOUBLE_EQ(right.display.load(), 0.05 - 0.25 + 0.4);
  EXPECT_EQ(left.matches.load(), 0);
  EXPECT_EQ(SoundsSinceLast(), Names{L"SUCCESS"});
  machine.LeftElevationSurvey();
  EXPECT_EQ(left.matches.load(), 1);
  EXPECT_EQ(movable.matches.load(), 0);
  EXPECT_EQ(SoundsSinceLast(), Names{L"SUCCESS"});
  EXPECT_EQ(machine.saves.load(), 0) << "a 2D match is the controller's, not the machine file's";
}

TEST_F(SetPointsTest, SurveyIn3DTakesTheImplementsDeviationIntoTheSensorsOffsetAndSaves)
{
  SetPointPositionSensor secondary{6};
  machine.SetSecondary(&secondary);
  implement.elevations = {{5, 0.05}, {6, -0.02}};
  primary.offset = 0.2;
  secondary.offset = 0.3;
  machine.SetCombination(13005);
  machine.LeftElevationSurvey();
  EXPECT_DOUBLE_EQ(primary.offset.load(), 0.15);
  EXPECT_EQ(machine.saves.load(), 1);
  machine.SetCombination(13007);
  machine.RightElevationSurvey();
  EXPECT_DOUBLE_EQ(secondary.offset.load(), 0.32);
  EXPECT_DOUBLE_EQ(primary.offset.load(), 0.15);
  EXPECT_EQ(machine.saves.load(), 2);
  EXPECT_EQ(SoundsSinceLast(), (Names{L"SUCCESS", L"SUCCESS"}));
}

TEST_F(SetPointsTest, SurveyIn3DMovesEveryDesignSurfaceOfTheProjectByTheNewOffset)
{
  CSiteParameters* site = CSiteParameters::Instance();
  ASSERT_EQ(site->m_pSurfaceIterators, nullptr);
  CGeoSurfaceIterator iterators[3];
  iterators[2].SetAdditionalOffset(9.0); // one beyond the project's surfaces
  site->m_pSurfaceIterators = iterators;
  site->m_pProject->AddPlane(new CGeoPlane, 0, 0, 0, 0);
  site->m_pProject->AddPlane(new CGeoPlane, 0, 0, 0, 0);
  implement.elevations = {{5, 0.05}};
  primary.offset = 0.2;
  machine.SetCombination(13018);
  machine.LeftElevationSurvey();
  EXPECT_DOUBLE_EQ(iterators[0].AdditionalOffset(), 0.15);
  EXPECT_DOUBLE_EQ(iterators[1].AdditionalOffset(), 0.15);
  EXPECT_EQ(iterators[2].AdditionalOffset(), 9.0);
  site->m_pProject->RemovePlane(1);
  site->m_pProject->RemovePlane(0);
  site->m_pSurfaceIterators = nullptr;
}

TEST_F(SetPointsTest, EveryOffsetSetOnThePrimarySensorIsTraced)
{
  Poco::Logger& log = Poco::Logger::get("Rigvane.Machine");
  Poco::AutoPtr<KeptLogChannel> kept(new KeptLogChannel);
  Poco::AutoPtr<Poco::Channel> previous(log.getChannel(), true);
  const int level = log.getLevel();
  log.setChannel(kept);
  log.setLevel(Poco::Message::PRIO_TRACE);
  machine.SetCombination(13005);
  machine.LeftElevationSetpointBump(1);
  machine.KnobLeft(0.01);
  machine.KnobRight(0.01);
  machine.LeftElevationSurvey();
  machine.OffsetChange(true);
  log.setLevel(level);
  log.setChannel(previous);
  const std::vector<std::string> expected = {
      "CMachine::LeftElevationSetpointBump SetElevationOffset", "CMachine::KnobLeft SetElevationOffset",
      "CMachine::KnobRight SetElevationOffset", "CMachine::LeftElevationSurvey SetElevationOffset",
      "CMachine::OffsetChange SetElevationOffset"};
  EXPECT_EQ(kept->Texts(), expected);
}

TEST_F(SetPointsTest, SlopeSurveyTakesTheMeasuredSlopeAcrossTheMachine)
{
  CSlopeSensor cross(L"Blade Cross", SLOPE_AXIS_CROSS);
  CSlopeSensor bodyMain(L"Body Main", SLOPE_AXIS_MAIN);
  implement.SetCrossSlopeSensor(&cross);
  machine.SetBodyMainSlopeSensor(&bodyMain);
  cross.NewSlope(0.03);
  bodyMain.NewSlope(0.05);

  machine.SlopeSurvey();
  EXPECT_EQ(implement.fixed.load(), 0.03) << "an implement that does not rotate";

  implement.rotates = true;
  implement.rotation = 0.4;
  machine.SlopeSurvey();
  EXPECT_EQ(implement.fixed.load(), machine.True2PerpSlope(0.03, 0.05, 0.4)) << "across the machine";
  EXPECT_NE(implement.fixed.load(), 0.03);
  implement.fixed = 0.0;
  implement.rotation = 0.0;
  machine.SlopeSurvey();
  EXPECT_EQ(implement.fixed.load(), 0.03) << "no rotation, no conversion";

  implement.fixedInUse = false;
  implement.fixed = 0.01;
  machine.SlopeSurvey();
  EXPECT_EQ(implement.fixed.load(), 0.01);
  EXPECT_EQ(SoundsSinceLast(), (Names{L"SUCCESS", L"SUCCESS", L"SUCCESS"}));
  implement.SetCrossSlopeSensor(nullptr);
}

// ---- knobs ----

TEST_F(SetPointsTest, KnobsMoveTheSideTheCombinationControls)
{
  SetPointPositionSensor secondary{6};
  secondary.installed = true;
  machine.SetSecondary(&secondary);
  SetPoint2DSensor left(5), right(6);
  machine.Add2D(&left);
  machine.Add2D(&right);

  // Slope: one increment of knob is a grade of one per thousand of it; the right knob turns the
  // other way; neither passes 45 degrees.
  machine.slope2DLeft = true;
  machine.KnobLeft(kIncrement * 1000.0);
  EXPECT_EQ(implement.fixed.load(), kQuarterTurn);
  machine.KnobLeft(1.0);
  EXPECT_EQ(implement.fixed.load(), kQuarterTurn);
  machine.slope2DLeft = false;
  machine.slope3DRight = true;
  implement.fixed = 0.0;
  machine.KnobRight(kIncrement * 100.0);
  EXPECT_DOUBLE_EQ(implement.fixed.load(), -std::atan(0.1));
  // A 3D slope without the fixed slope in use has nothing to turn.
  implement.fixedInUse = false;
  machine.KnobRight(kIncrement * 100.0);
  EXPECT_DOUBLE_EQ(implement.fixed.load(), -std::atan(0.1));
  machine.slope3DRight = false;

  // Thickness.
  machine.thicknessLeft = true;
  left.SetThicknessOffsetDirect(0.05);
  machine.KnobLeft(0.01);
  EXPECT_DOUBLE_EQ(left.ThicknessOffset(), 0.04);
  machine.thicknessLeft = false;

  // 2D elevation, stopped at the top of the travel.
  machine.elevation2DRight = true;
  right.offset = 0.2;
  machine.KnobRight(0.05);
  EXPECT_DOUBLE_EQ(right.offset.load(), 0.15);
  EXPECT_DOUBLE_EQ(right.display.load(), -0.05);
  right.atMax = true;
  machine.KnobRight(0.05);
  EXPECT_DOUBLE_EQ(right.offset.load(), 0.15);
  machine.KnobRight(-0.05);
  EXPECT_DOUBLE_EQ(right.offset.load(), 0.2);
  machine.elevation2DRight = false;

  // 3D elevation: the primary sensor, or on the right of 13007 and 13019 the fitted secondary.
  primary.offset = 0.1;
  machine.SetCombination(13005);
  machine.KnobLeft(0.02);
  machine.KnobRight(0.01);
  EXPECT_DOUBLE_EQ(primary.offset.load(), 0.07);
  for (unsigned combination : {13007u, 13019u}) {
    machine.SetCombination(combination);
    secondary.offset = 0.3;
    machine.KnobRight(0.02);
    EXPECT_DOUBLE_EQ(secondary.offset.load(), 0.28) << combination;
  }
  secondary.installed = false;
  machine.KnobRight(0.02);
  EXPECT_DOUBLE_EQ(primary.offset.load(), 0.05) << "no secondary fitted";
  EXPECT_EQ(left.offset.load(), 0.0);
  EXPECT_EQ(SoundsSinceLast(), Names{}) << "a knob is not announced";
}

TEST_F(SetPointsTest, SlopeKnobWithoutAnIncrementLeavesTheSlope)
{
  machine.slope2DLeft = true;
  machine.SetGradeSetPointIncrement(0.0);
  implement.fixed = 0.02;
  machine.KnobLeft(0.0);
  machine.KnobLeft(3.0);
  EXPECT_EQ(implement.fixed.load(), 0.02);
  EXPECT_EQ(implement.fixedSets.load(), 0);
}

TEST_F(SetPointsTest, SteeringBumpFollowsTheDirectionOfTravel)
{
  struct Case {
    bool right, against;
    double expected;
  };
  const Case cases[] = {{false, false, 0.06}, {true, false, 0.04}, {false, true, 0.04}, {true, true, 0.06}};
  for (const Case& c : cases) {
    propulsion.SetAdditionalSteerOffset(0.05);
    propulsion.SetAgainstStationing(c.against);
    machine.BumpSteering(c.right);
    EXPECT_DOUBLE_EQ(propulsion.AdditionalSteerOffset(), c.expected) << c.right << c.against;
  }
}

// ---- the combinations' own sides ----

// The switch box's keys and the knobs with the sides the current combination gives.
TEST_F(SetPointsTest, KeysAndKnobsMoveWhatTheCurrentCombinationControls)
{
  MachineClock clock;
  TestSwitches switches;
  machine.SetEventClock(&clock);
  machine.SetSwitches(&switches);
  machine.baseSides = true;
  SetPoint2DSensor left(5), right(6);
  machine.Add2D(&left);
  machine.Add2D(&right);
  using S = TestSwitches;
  const double g = std::atan(0.002); // two presses of slope
  const double e = 2 * kIncrement;   // two presses of elevation
  struct Case {
    unsigned combination;
    S::Switch key; // S::Count: the left knob turned by 0.01 instead
    double fixed, primaryOffset, leftOffset, rightOffset;
  };
  const Case cases[] = {
      {13016, S::RaiseLeft, -g, 0, 0, 0},  // 2D slope on the left
      {13016, S::RaiseRight, 0, 0, 0, e},  // 2D elevation on the right
      {13017, S::RaiseRight, g, 0, 0, 0},  // slope on both sides: the right key counts the other way
      {13015, S::RaiseRight, g, 0, 0, 0},  // 2D slope on the right only
      {13015, S::LowerLeft, 0, 0, -e, 0},  // 2D elevation on the left
      {13005, S::RaiseLeft, 0, e, 0, 0},   // 3D elevation on the left
      {13005, S::LowerRight, -g, 0, 0, 0}, // 3D slope on the right
      {13019, S::RaiseRight, 0, e, 0, 0},  // 3D elevation on the right
      {13013, S::Count, 0, 0, -0.01, 0},   // the knob on a 2D elevation
      {13010, S::Count, 0, -0.01, 0, 0},   // the knob on the 3D elevation
      {13016, S::Count, std::atan(0.01 / (kIncrement * 1000.0)), 0, 0, 0},
  };
  for (const Case& c : cases) {
    implement.fixed = 0.0;
    primary.offset = 0.0;
    left.offset = 0.0;
    right.offset = 0.0;
    machine.SetCombination(c.combination);
    if (c.key == S::Count) {
      machine.KnobLeft(0.01);
    } else {
      switches.Set(c.key, true, false, true, 2);
      clock.Advance(200);
      machine.HandleSwitches();
      switches.Set(c.key, false, false, false);
    }
    EXPECT_DOUBLE_EQ(implement.fixed.load(), c.fixed) << c.combination << " key " << c.key;
    EXPECT_DOUBLE_EQ(primary.offset.load(), c.primaryOffset) << c.combination << " key " << c.key;
    EXPECT_DOUBLE_EQ(left.offset.load(), c.leftOffset) << c.combination << " key " << c.key;
    EXPECT_DOUBLE_EQ(right.offset.load(), c.rightOffset) << c.combination << " key " << c.key;
  }
  machine.SetSwitches(nullptr);
}

// ---- presets ----

class SetPointsPresetTest : public SetPointsTest {
protected:
  void SetUp() override
  {
    SetPointsTest::SetUp();
    implement.SetCrossSlopeSensor(&cross);
    machine.Add2D(&left);
    machine.Add2D(&right);
    ASSERT_TRUE(machine.SaveXML(saved.path, false));
    machine.saves = 0;
  }
  void TearDown() override
  {
    implement.SetCrossSlopeSensor(nullptr);
    SetPointsTest::TearDown();
  }
  // The preset index and the presets as the machine file holds them.
  int StoredIndex()
  {
    XMLMachine header;
    saved.Read(&header);
    return header.SetPointIndex;
  }
  XMLGradeSetPoint StoredPreset(int index)
  {
    const auto reading = saved.Read();
    XMLGradeSetPoint record;
    for (int i = 0; reading->ExtractRecord(record, i); ++i)
      if (record.Index == index)
        return record;
    ADD_FAILURE() << "no preset " << index;
    return record;
  }

  SetPointsMachineFile saved{"machinesetpoints"};
  CSlopeSensor cross{L"Blade Cross", SLOPE_AXIS_CROSS};
  SetPoint2DSensor left{5}, right{2};
};

TEST_F(SetPointsPresetTest, ThreeStepsReturnToTheFirstPresetEachSavedAndToldOnce)
{
  primary.offset = 0.3;
  left.offset = 0.1;
  right.offset = 0.2;
  for (int step = 1; step <= 3; ++step) {
    machine.OffsetChange(true);
    EXPECT_EQ(machine.ActivePresetSetPoint(), step % 3);
    EXPECT_EQ(machine.saves.load(), step) << "step " << step;
    EXPECT_EQ(OffsetMessages(), static_cast<size_t>(step));
    EXPECT_EQ(StoredIndex(), step % 3);
    EXPECT_EQ(SoundsSinceLast(), Names{L"SUCCESS"});
    if (step == 1) {
      // The first preset kept what the machine had; the second was never stored: all zero.
      const XMLGradeSetPoint first = StoredPreset(0);
      EXPECT_EQ(first.ElevationOffset3D, 0.3);
      EXPECT_EQ(first.ElevationOffset2DLeft, 0.1);
      EXPECT_EQ(first.ElevationOffset2DRight, 0.2);
      EXPECT_EQ(first.Slope, GEO_UNSET) << "the cross slope was not locked";
      EXPECT_EQ(primary.offset.load(), 0.0);
      EXPECT_EQ(left.offset.load(), 0.0);
      EXPECT_EQ(right.offset.load(), 0.0);
    }
  }
  EXPECT_EQ(primary.offset.load(), 0.3);
  EXPECT_EQ(left.offset.load(), 0.1);
  EXPECT_EQ(right.offset.load(), 0.2);
  EXPECT_FALSE(machine.OffsetChangePending());
}

TEST_F(SetPointsPresetTest, APresetWithACombinationLocksItsCrossSlopeOrUnlocksIt)
{
  machine.Preset(1) = {13005, 0.0, 0.0, 0.0, 0.02};
  machine.Preset(2) = {13005, 0.0, 0.0, 0.0, GEO_UNSET};
  cross.SetLockedSlope(true, 0.07);
  machine.OffsetChange(true);
  double locked = 0.0;
  EXPECT_TRUE(cross.LockedSlope(locked, true));
  EXPECT_EQ(locked, 0.02);
  EXPECT_EQ(StoredPreset(0).Slope, 0.07) << "the locked slope the first preset left";
  machine.OffsetChange(true);
  EXPECT_FALSE(cross.LockedSlope(locked, true));
  // Back to a preset without a combination: the lock stays as it is.
  cross.SetLockedSlope(true, 0.03);
  machine.OffsetChange(true);
  EXPECT_TRUE(cross.LockedSlope(locked, true));
  EXPECT_EQ(locked, 0.03);
  // False applies the active preset again without stepping.
  machine.OffsetChange(false);
  EXPECT_EQ(machine.ActivePresetSetPoint(), 0);
  EXPECT_EQ(OffsetMessages(), 4u);
}

// The switch box steps the presets on the event thread while the screen turns the left knob.
TEST_F(SetPointsPresetTest, SwitchBoxStepsPresetsWhileTheKnobTurns)
{
  MachineClock clock;
  TestSwitches switches;
  machine.SetEventClock(&clock);
  machine.SetSwitches(&switches);
  machine.OpenComms();
  const HANDLE changed = machine.SwitchEvent();
  auto handled = [&] {
    // Each handling reads the momentary right switch once.
    const int before = switches.Queries(TestSwitches::MomentaryRight);
    clock.Advance(200);
    ::SetEvent(changed);
    return windows.PumpUntil([&] {
      machine.KnobLeft(0.001);
      return switches.Queries(TestSwitches::MomentaryRight) > before;
    });
  };
  for (int press = 0; press < 3; ++press) {
    switches.Set(TestSwitches::MomentaryRight, true, true, true);
    ASSERT_TRUE(handled());
    ASSERT_TRUE(windows.PumpUntil([&] { return OffsetMessages() == static_cast<size_t>(press + 1); }));
    switches.Set(TestSwitches::MomentaryRight, true, true, false);
    ASSERT_TRUE(handled());
  }
  machine.ShutDownEventThread(false);
  EXPECT_EQ(OffsetMessages(), 3u) << "one message per press; nothing was pending at the releases";
  EXPECT_EQ(machine.ActivePresetSetPoint(), 0);
  EXPECT_EQ(machine.saves.load(), 3);
}

} // namespace
} // namespace machine_setpoints_test

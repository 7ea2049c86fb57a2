// The machine's light bars handed to the implement and the propulsion by what each shows, turned
// off in their order, and the grade and steering indicator settings: saved to the machine file
// when they change, read back from it, and refused by a single-point implement.
#include "rigvane/tests/support/SetPointsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace machine_lightbars_test {
namespace {

using namespace rigvanetest;
using Call = SetPointImplement::Call;

// Runs a machine against a test implement and a test propulsion that write their calls into one
// shared log, so a test can compare the order of calls across both. The base fixture wires the
// three together, and the light bar tests compare the log with an exact list. The derived fixture
// first writes the machine to a file and zeroes the save counter. Its tests then call setters and
// check three things: the counter, the records in a fresh reading of the file, and the value the
// machine reports.
class LightBarsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Both write to the same vector. With a log each, nothing would show whether the propulsion
    // was called before the implement.
    implement.shared = &log;
    propulsion.shared = &log;
    machine.SetImplement(&implement);
    machine.SetPropulsion(&propulsion);
  }
  // Opaque bars: the machine hands them on and never looks into them.
  ILightBar* Bar(int n) { return reinterpret_cast<ILightBar*>(&bars[n]); }

  // Declaration order matters here: the implement, propulsion and machine are all built from the
  // file, so it comes first. Destruction runs in reverse, so the machine goes while the objects it
  // was given still exist.
  std::unique_ptr<CXMLMachineFile> file = PlainMachineFile();
  std::vector<Call> log;
  SetPointImplement implement{*file};
  SetPointPropulsion propulsion{*file};
  SetPointMachine machine{L"Test", *file};
  // Only the addresses count: each element stands for one distinguishable bar. The cast pointers
  // must never be dereferenced, as no light bar lives there.
  int bars[12] = {};
};

TEST_F(LightBarsTest, EveryBarGoesWhereItsNameSaysThenAllAreTurnedOff)
{
  // The position in this array is the bar's number in the expected calls. Two names lead to each
  // side, so bars 0 and 1 both end up left. "Wheel" (bar 9) and lower-case "slope" (bar 10) get no
  // call, which shows that names are matched with regard to case.
  const wchar_t* names[] = {L"Implement Left", L"CutFillLeft", L"Implement Right", L"CutFillRight", L"Slope",
                            L"Direction",      L"Mainfall",    L"CutFill",         L"Steering",     L"Wheel",
                            L"slope"};
  for (int i = 0; i < static_cast<int>(std::size(names)); ++i)
    machine.AddLightBar(Bar(i), names[i]);
  machine.AddLightBar(nullptr, L"Slope"); // a record whose bar was not made
  machine.SetupLightBars();
  // Two removals, nine bars and four turn-off calls make 15 entries. The comparison covers length
  // as well as order, so an extra call for bar 9, bar 10 or the null bar would fail it.
  const std::vector<Call> expected = {
      {"implement remove", nullptr},        {"propulsion remove", nullptr},
      {"implement left", Bar(0)},           {"implement left", Bar(1)},
      {"implement right", Bar(2)},          {"implement right", Bar(3)},
      {"implement slope", Bar(4)},          {"implement heading", Bar(5)},
      {"implement mainfall", Bar(6)},       {"implement cutfill", Bar(7)},
      {"propulsion steering", Bar(8)},      {"propulsion off", nullptr},
      {"implement off elevation", nullptr}, {"implement off slope", nullptr},
      {"implement off mainfall", nullptr},
  };
  EXPECT_EQ(log, expected);

  // Set up again, the bars are handed on once more after the old ones are removed.
  log.clear();
  // No bar is added again here, so the machine must have kept its list from the first setup.
  machine.SetupLightBars();
  // Stops the test before the indexing below could run past the end of a short log.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], (Call{"implement remove", nullptr}));
  EXPECT_EQ(log[2], (Call{"implement left", Bar(0)}));
}

TEST_F(LightBarsTest, TurningOffReachesThePropulsionFirst)
{
  machine.TurnOffLightBars();
  const std::vector<Call> expected = {{"propulsion off", nullptr},
                                      {"implement off elevation", nullptr},
                                      {"implement off slope", nullptr},
                                      {"implement off mainfall", nullptr}};
  EXPECT_EQ(log, expected);
  log.clear();
  machine.SetLightBarBrightness();
  machine.UpdateLightBars(true);
  EXPECT_TRUE(machine.Update2DLightBars().empty());
  EXPECT_TRUE(log.empty()) << "the base machine drives no bar of its own on a pass";
}

// ---- indicator settings ----

class IndicatorSettingsTest : public LightBarsTest {
protected:
  void SetUp() override
  {
    LightBarsTest::SetUp();
    ASSERT_TRUE(machine.SaveXML(saved.path, false));
    // Writing the starting file may itself count as a save. From zero, the tests can expect exact
    // totals.
    machine.saves = 0;
  }
  std::unique_ptr<CXMLMachineFile> Saved() { return saved.Read(); }

  SetPointsMachineFile saved{"machinelightbars"};
};

TEST_F(IndicatorSettingsTest, AChangedSettingIsSavedAndAnUnchangedOneIsNot)
{
  // "stored" looks at the records in the file and "holds" at the machine's getter, so a value that
  // reaches only one of them is noticed.
  struct Case {
    const char* name;
    std::function<void(CMachine&)> set;
    std::function<bool(const XMLGradeIndicator&, const XMLSteeringButton&)> stored;
    std::function<bool(CMachine&)> holds;
  };
  // A value in a new row must differ from what the machine already holds, or its first set is no
  // change and the expected save never comes.
  const Case cases[] = {
      {"grade extents", [](CMachine& m) { m.SetGradeIndicatorExtents(1.5); },
       [](const XMLGradeIndicator& g, const XMLSteeringButton&) { return g.Extents == 1.5; },
       [](CMachine& m) { return m.GradeIndicatorExtents() == 1.5; }},
      {"grade dead band", [](CMachine& m) { m.SetGradeIndicatorDeadband(0.03); },
       [](const XMLGradeIndicator& g, const XMLSteeringButton&) { return g.Deadband == 0.03; },
       [](CMachine& m) { return m.GradeIndicatorDeadband() == 0.03; }},
      {"inverted", [](CMachine& m) { m.SetGradeIndicatorInverted(true); },
       [](const XMLGradeIndicator& g, const XMLSteeringButton&) { return g.InvertColors; },
       [](CMachine& m) { return m.GradeIndicatorInverted(); }},
      {"arrow style", [](CMachine& m) { m.SetGradeIndicatorArrowStyle(true); },
       [](const XMLGradeIndicator& g, const XMLSteeringButton&) { return g.ArrowStyle; },
       [](CMachine& m) { return m.GradeIndicatorArrowStyle() != 0; }},
      {"grade increment", [](CMachine& m) { m.SetGradeSetPointIncrement(0.005); },
       [](const XMLGradeIndicator& g, const XMLSteeringButton&) { return g.SetPointIncrement == 0.005; },
       [](CMachine& m) { return m.GradeSetPointIncrement() == 0.005; }},
      {"left arrows", [](CMachine& m) { m.EnableGradeSetPointArrowsLeft(true); },
       [](const XMLGradeIndicator& g, const XMLSteeringButton&) { return g.SetPointArrowsLeftEnabled; },
       [](CMachine& m) { return m.GradeSetPointArrowsLeftEnabled(); }},
      {"right arrows", [](CMachine& m) { m.EnableGradeSetPointArrowsRight(true); },
       [](const XMLGradeIndicator& g, const XMLSteeringButton&) { return g.SetPointArrowsRightEnabled; },
       [](CMachine& m) { return m.GradeSetPointArrowsRightEnabled(); }},
      {"steering arrows", [](CMachine& m) { m.EnableSteeringSetPointArrows(true); },
       [](const XMLGradeIndicator& g, const XMLSteeringButton&) { return g.SetPointArrowsSteeringEnabled; },
       [](CMachine& m) { return m.SteeringSetPointArrowsEnabled(); }},
      {"steering increment", [](CMachine& m) { m.SetSteeringSetPointIncrement(0.02); },
       [](const XMLGradeIndicator& g, const XMLSteeringButton&) {
         // The steering increment is kept in the grade indicator record, not in the steering one.
         return g.SetPointSteeringIncrement == 0.02;
       },
       [](CMachine& m) { return m.SteeringSetPointIncrement() == 0.02; }},
      {"steering offset", [](CMachine& m) { m.SetSteeringSetPointOffset(-0.1); },
       [](const XMLGradeIndicator&, const XMLSteeringButton& s) { return s.SetPointOffset == -0.1; },
       [](CMachine& m) { return m.SteeringSetPointOffset() == -0.1; }},
      {"steering extents", [](CMachine& m) { m.SetSteeringExtents(4.5); },
       [](const XMLGradeIndicator&, const XMLSteeringButton& s) { return s.Extents == 4.5; },
       [](CMachine& m) { return m.SteeringExtents() == 4.5; }},
      {"steering zone 1", [](CMachine& m) { m.SetSteeringZone1(0.5); },
       [](const XMLGradeIndicator&, const XMLSteeringButton& s) { return s.Zone1 == 0.5; },
       [](CMachine& m) { return m.SteeringZone1() == 0.5; }},
      {"steering zone 2", [](CMachine& m) { m.SetSteeringZone2(2.5); },
       [](const XMLGradeIndicator&, const XMLSteeringButton& s) { return s.Zone2 == 2.5; },
       [](CMachine& m) { return m.SteeringZone2() == 2.5; }},
      {"steering flags", [](CMachine& m) { m.SetSteeringFlags(6); },
       [](const XMLGradeIndicator&, const XMLSteeringButton& s) { return s.Flags == 6; },
       [](CMachine& m) { return m.SteeringFlags() == 6; }},
  };
  int saves = 0;
  for (const Case& c : cases) {
    c.set(machine);
    // The expected total rises by one per case: 1 after the first, 2 after the second. A setter
    // that saved twice would fail here.
    EXPECT_EQ(machine.saves.load(), ++saves) << c.name;
    const auto reading = Saved();
    XMLGradeIndicator grade;
    XMLSteeringButton steering;
    EXPECT_TRUE(reading->ExtractRecord(grade, 0));
    EXPECT_TRUE(reading->ExtractRecord(steering, 0));
    EXPECT_TRUE(c.stored(grade, steering)) << c.name;
    EXPECT_TRUE(c.holds(machine)) << c.name << " after the save read it back";
    // The same value again is no change.
    c.set(machine);
    EXPECT_EQ(machine.saves.load(), saves) << c.name << " set twice";
  }

  // A machine read from the saved file holds every setting.
  const auto reading = Saved();
  SetPointMachine reread(L"Test", *reading);
  reread.UpdateParametersFromXML(*reading);
  // The file now carries all the cases' values together, so a later save that lost an earlier
  // setting shows up here.
  for (const Case& c : cases)
    EXPECT_TRUE(c.holds(reread)) << c.name << " read back";
}

TEST_F(IndicatorSettingsTest, LateralOffsetsSaveEveryTimeUnlessTheImplementIsAPoint)
{
  machine.SetLeftGradeLateralOffset(0.4);
  machine.SetLeftGradeLateralOffset(0.4);
  machine.SetRightGradeLateralOffset(-0.4);
  // Three calls give three saves, although the second repeats 0.4: these setters do not compare
  // with the old value.
  EXPECT_EQ(machine.saves.load(), 3);
  XMLGradeIndicator grade;
  ASSERT_TRUE(Saved()->ExtractRecord(grade, 0));
  // The opposite signs would reveal left and right being swapped.
  EXPECT_EQ(grade.LeftLateralOffset, 0.4);
  EXPECT_EQ(grade.RightLateralOffset, -0.4);

  machine.singlePoint = true;
  machine.SetLeftGradeLateralOffset(1.0);
  machine.SetRightGradeLateralOffset(1.0);
  EXPECT_EQ(machine.saves.load(), 3);
  // The getters are checked besides the counter, since a refusal that only skipped the save would
  // leave 1.0 in the machine.
  EXPECT_EQ(machine.LeftGradeLateralOffset(), 0.4);
  EXPECT_EQ(machine.RightGradeLateralOffset(), -0.4);
}

} // namespace
} // namespace machine_lightbars_test

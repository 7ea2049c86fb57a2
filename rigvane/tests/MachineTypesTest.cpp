// The eight machine classes defined with the factory: their identity and display names, the
// answers by which the factory offers them, the sensor-angle rule of three of them and the
// small accessors of the range pole and the snow groomer.
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/graders/MiningDozer.h"
#include "rigvane/graders/MiningGrader.h"
#include "rigvane/graders/SurfaceMiner.h"
#include "rigvane/graders/TowScraper.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/pavers/RotaryMixer.h"
#include "rigvane/smallmachines/RangePole.h"
#include "rigvane/smallmachines/SnowGroomer.h"
#include "rigvane/smallmachines/WheelLoader.h"
#include "rigvane/tests/support/MachineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <numbers>

using namespace rigvanetest;

namespace {

constexpr double kTypesPi = std::numbers::pi;

template <class Machine> std::unique_ptr<CMachine> Make(CXMLMachineFile& file)
{
  return std::make_unique<Machine>(L"Unit", file);
}

struct TypeCase {
  std::function<std::unique_ptr<CMachine>(CXMLMachineFile&)> make;
  const wchar_t* identifier;
  UINT stringId;
  bool platformOK;
  const wchar_t* text;
  // gnss, pzGPS, sbas, generic NMEA, built-in, code differential, prism, Hobrisk, auxiliary.
  std::vector<int> positioning;
  // The mount sets (by index) that take every sensor.
  std::vector<int> mounts;
  // The machine list's bitmap; 0: none.
  UINT menuIcon = 0;
  // Mount sets (by index) that take only some of the sensors, with those sensors.
  std::map<int, std::set<CString>> someSensors = {};
};

const std::vector<TypeCase>& TypeCases()
{
  static const std::vector<TypeCase> cases = {
      {&Make<CRangePole>, L"Range Pole", 13835, false, L"Range pole", {1, 1, 1, 0, 1, 1, 1, 0, 0}, {5}},
      {&Make<CWheelLoader>, L"Wheel Loader", 14280, true, L"Wheel Loader", {1, 0, 0, 0, 0, 0, 0, 0, 1}, {1}, 13228},
      {&Make<CRotaryMixer>, L"Rotary Mixer", 13871, true, L"Rotary Mixer", {1, 0, 0, 0, 0, 0, 0, 0, 1}, {1}, 13286},
      {&Make<CSnowGroomer>,
       L"SnowGroomer",
       14009,
       true,
       L"Snow Groomer",
       {1, 0, 0, 0, 0, 0, 0, 0, 0},
       {1, 16},
       13288},
      // Two antennas on one bowl take a plain receiver, one receiver on each bowl a GNSS one.
      {&Make<CTowScraper>,
       L"TowScraper",
       14237,
       false,
       L"Tow Scraper",
       {1, 1, 0, 0, 0, 0, 1, 0, 0},
       {0},
       13022,
       {{4, {L"GPS"}}, {11, {L"GPS"}}}},
      {&Make<CSurfaceMiner>,
       L"SurfaceMiner",
       14037,
       true,
       L"Surface Miner",
       {1, 0, 0, 0, 0, 0, 0, 0, 0},
       {4},
       13293},
      // The bulldozer's plain GNSS receivers, front and rear.
      {&Make<CMiningDozer>, L"Mining Dozer", 13670, true, L"Mine Dozer", {1, 0, 0, 0, 0, 0, 0, 0, 0}, {15}},
      // The motor grader's plain GNSS receiver only.
      {&Make<CMiningGrader>, L"Mining Grader", 13671, true, L"Mine Grader", {1, 0, 0, 0, 0, 0, 0, 0, 0}, {6}},
  };
  return cases;
}

} // namespace

TEST(MachineTypes, EachTypeNamesItselfAndItsDisplayText)
{
  auto file = PlainMachineFile();
  for (const TypeCase& c : TypeCases()) {
    SCOPED_TRACE(CStringA(c.identifier).GetString());
    const auto machine = c.make(*file);
    EXPECT_EQ(machine->Identifier(), CString(c.identifier));
    EXPECT_EQ(machine->StringID(), c.stringId);
    EXPECT_EQ(machine->MenuIconID(), c.menuIcon);
    EXPECT_EQ(machine->PlatformOK(), c.platformOK);
    EXPECT_FALSE(machine->IsAgMachine());
    EXPECT_TRUE(machine->ShowInMachineList());
    CString text;
    ASSERT_TRUE(text.LoadString(c.stringId));
    EXPECT_EQ(text, CString(c.text));
  }
}

TEST(MachineTypes, TheAnswersThatDecideWhereATypeIsOffered)
{
  auto file = PlainMachineFile();
  const std::vector<CString> sensors = {L"GPS", L"TotalStation"};
  const std::set<CString> every(sensors.begin(), sensors.end());
  for (const TypeCase& c : TypeCases()) {
    SCOPED_TRACE(CStringA(c.identifier).GetString());
    const auto machine = c.make(*file);
    const MachineSensorConfiguration s = CMachineFlags(machine.get(), sensors).sensors;
    EXPECT_EQ((std::vector<int>{s.gnss, s.pzGPS, s.sbas, s.genericNMEA, s.builtInGNSS, s.codeDifferential,
                                s.totalStation, s.reserved, s.dualAntenna}),
              c.positioning);
    for (int set = 0; set < 17; ++set) {
      const bool taken = std::find(c.mounts.begin(), c.mounts.end(), set) != c.mounts.end();
      const auto some = c.someSensors.find(set);
      const std::set<CString> expected = taken ? every : some != c.someSensors.end() ? some->second : std::set<CString>();
      EXPECT_EQ(s.locations[set], expected) << "set " << set;
    }
  }
}

TEST(MachineTypes, SensorAnglesComeBackWithinOneTurnCorrectedAtMostOnceEachWay)
{
  struct Case {
    double angle;
    double expected;
  };
  const Case cases[] = {
      {4.0, 4.0 - 2 * kTypesPi},     {-4.0, -4.0 + 2 * kTypesPi},
      {kTypesPi, kTypesPi},          {-kTypesPi, -kTypesPi},
      {10.0, 10.0 - 2 * kTypesPi}, // still above pi
      {-10.0, -10.0 + 2 * kTypesPi}, {0.5, 0.5},
  };
  const std::vector<std::pair<const char*, double (*)(double)>> rules = {
      {"wheel loader", &CWheelLoader::NormaliseSensorAngle},
      {"rotary mixer", &CRotaryMixer::NormaliseSensorAngle},
      {"snow groomer", &CSnowGroomer::NormaliseSensorAngle},
  };
  for (const auto& [name, rule] : rules)
    for (const Case& c : cases)
      EXPECT_EQ(rule(c.angle), c.expected) << name << " " << c.angle;
  EXPECT_GT(CWheelLoader::NormaliseSensorAngle(10.0), kTypesPi);
}

TEST(MachineTypes, TheRangePoleStakesOutWithoutAControlMenuAndIsNotDrawn)
{
  auto file = PlainMachineFile();
  CRangePole pole(L"Pole", *file);
  std::vector<MenuTree> menus;
  EXPECT_EQ(pole.GetControlMenuIDs(500, menus), -1);
  EXPECT_TRUE(menus.empty());
  EXPECT_TRUE(pole.CanStakeoutPoint());
  EXPECT_FALSE(pole.ShowMachineOnScreen());
  // A new pole's height is measured to the antenna base.
  EXPECT_TRUE(pole.MeasureToBase());
  pole.SetPoleHeight(1.8);
  EXPECT_EQ(pole.PoleHeight(), 1.8);
}

TEST(MachineTypes, TheSnowGroomerIsAnchoredOnlyToAValidPointAndBuildsOnItsBody)
{
  auto file = PlainMachineFile();
  CSnowGroomer groomer(L"Groomer", *file);
  EXPECT_FALSE(groomer.IsAnchored());
  groomer.SetAnchorPoint(CGeoPoint(100.0, 200.0, 5.0));
  EXPECT_TRUE(groomer.IsAnchored());
  groomer.SetAnchorPoint(CGeoPoint());
  EXPECT_FALSE(groomer.IsAnchored());
  EXPECT_EQ(groomer.AsBuiltReferenceFrame(), &groomer.Body());
  EXPECT_FALSE(groomer.CanDoElevationGuidance());
  EXPECT_FALSE(groomer.CanDoSteeringSetpoints());
  EXPECT_TRUE(groomer.CanDoLightBars());
}

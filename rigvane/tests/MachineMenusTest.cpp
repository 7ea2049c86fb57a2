// The machine's menus: the display-text context menus of every text area in 3D and 2D, the
// control menu with and without the calibrate submenu, its end with the 3D/2D item, the tool
// menu's position check and firmware item, the order in which menu requests and diagnostics go
// to the contributors, the shared save flag, and the predicates the menus and views ask.
#include "rigvane/tests/support/MachineMenusTestSupport.h"

#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "tessam/road/GeoRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace menutest;

namespace {

// String id of the name the tests give the implement's primary point of interest ("Drill Tip").
constexpr UINT kMachineMenusPOIString = 15265;

class MachineMenusFixture : public testing::Test {
protected:
  MachineMenusFixture()
      : file(rigvanetest::PlainMachineFile()), implement(*file, Script("implement")),
        sensorA(Script("sensorA")), sensorB(Script("sensorB")), controller(Script("controller")),
        machine(std::make_unique<MenuMachine>(L"Test", *file))
  {
    machine->SetImplementForTest(&implement);
    machine->AddPositionSensor(&sensorA, true);
    machine->AddPositionSensor(&sensorB, false);
    machine->AddController(&controller);
  }
  ~MachineMenusFixture() override { machine.reset(); }

  MenuScript Script(const char* who)
  {
    MenuScript script;
    script.who = who;
    script.log = &log;
    return script;
  }

  CallLog log;
  std::unique_ptr<CXMLMachineFile> file;
  MenuImplement implement;
  MenuSensor sensorA;
  MenuSensor sensorB;
  MenuController controller;
  std::unique_ptr<MenuMachine> machine;
};

// ---- Context menus ----

struct ContextCase {
  int source;
  bool in2D;
  std::vector<int> headOffsets; // empty: no "Display text" head
  std::vector<int> planOffsets; // the machine-image (and station path) items after it
};

std::ostream& operator<<(std::ostream& os, const ContextCase& c)
{
  return os << "source " << c.source << (c.in2D ? " in 2D" : " in 3D");
}

class MachineMenusContext : public MachineMenusFixture, public testing::WithParamInterface<ContextCase> {};

TEST_P(MachineMenusContext, OffersTheItemsOfItsTextArea)
{
  // Every condition that can hold holds: distance to the transmitter, softwand, a total station
  // as primary sensor; the operator name is not offered, as no machine-side site client exists here.
  const ContextCase& c = GetParam();
  machine->distanceToTransmitter = true;
  machine->softwand = true;
  sensorA.identifier = CTotalStation::StaticIdentifier();
  machine->Set2DMode(c.in2D, true);
  constexpr int b = 1000;

  std::vector<MenuTree> menu;
  EXPECT_EQ(b + 21, machine->GetContextMenuIDs(static_cast<ContextSource>(c.source), b, menu));
  EXPECT_EQ(c.source, machine->LastContextSource());
  EXPECT_EQ(b, machine->ContextBaseId());

  size_t next = 0;
  if (!c.headOffsets.empty()) {
    ASSERT_LT(next, menu.size());
    const MenuTree& head = menu[next++];
    EXPECT_EQ(0u, head.commandId);
    EXPECT_EQ("Display text", MenuNarrow(head.text));
    EXPECT_EQ(13294u, head.bitmapId);
    std::vector<int> offsets;
    for (int id : Ids(head.children))
      offsets.push_back(id - b);
    EXPECT_EQ(c.headOffsets, offsets);
  }
  std::vector<int> plan;
  for (; next < menu.size(); ++next)
    plan.push_back(static_cast<int>(menu[next].commandId) - b);
  EXPECT_EQ(c.planOffsets, plan);
}

const std::vector<int> kLeft3D = {8, 3, 10, 16, 12, 15, 5, 6, 13};
const std::vector<int> kMid3D = {12, 20, 19, 15, 5, 6, 13};
const std::vector<int> kRight3D = {12, 9, 4, 11, 15, 5, 6, 13};
const std::vector<int> kPlan = {0, 1, 18};

INSTANTIATE_TEST_SUITE_P(
    EveryTextArea, MachineMenusContext,
    testing::Values(ContextCase{0, false, kLeft3D, {}}, ContextCase{1, false, kMid3D, {}},
                    ContextCase{2, false, kRight3D, {}}, ContextCase{3, false, kLeft3D, {}},
                    ContextCase{4, false, kMid3D, {}}, ContextCase{5, false, kRight3D, {}},
                    ContextCase{6, false, kLeft3D, kPlan}, ContextCase{7, false, kMid3D, kPlan},
                    ContextCase{8, false, kRight3D, kPlan},
                    // The text view: "Show cut" and the common items, never the front offset.
                    ContextCase{9, false, {14, 5, 6, 13}, {}},
                    // The navigation text area has no flag word and is no plan view here.
                    ContextCase{12, false, {}, {}},
                    // In 2D only the section and profile areas get the head, with the cross slope.
                    ContextCase{0, true, {13}, {}}, ContextCase{1, true, {13}, {}},
                    ContextCase{2, true, {13}, {}}, ContextCase{3, true, {13}, {}},
                    ContextCase{4, true, {13}, {}}, ContextCase{5, true, {13}, {}},
                    ContextCase{6, true, {}, kPlan}, ContextCase{7, true, {}, kPlan},
                    ContextCase{8, true, {}, kPlan}, ContextCase{9, true, {}, {}},
                    ContextCase{12, true, {}, {}}));

TEST_F(MachineMenusFixture, ContextMenuLabelsTicksAndSingleEdgeNames)
{
  machine->distanceToTransmitter = true;
  machine->softwand = true;
  // Left area of the section view: bits 7 (elevation), 12 (steering offset) and 2 (offset to line).
  machine->ContextFlags(0) = (1u << 7) | (1u << 12) | (1u << 2);
  std::vector<MenuTree> menu;
  machine->GetContextMenuIDs(ContextSectionViewLeft, 0, menu);
  ASSERT_EQ(1u, menu.size());
  const std::vector<MenuTree>& items = menu[0].children;
  EXPECT_EQ((std::vector<std::string>{"Elev. left edge", "Cut/fill left edge", "Left edge to TX",
                                      "Surface name", "Steering offset", "Front Offset to line",
                                      "Offset to line", "Stationing", "Cross-slope"}),
            Texts(items));
  std::vector<int> ticked;
  for (const MenuTree& item : items)
    if (item.ticked)
      ticked.push_back(static_cast<int>(item.commandId));
  EXPECT_EQ((std::vector<int>{8, 12, 5}), ticked);

  // A single-edged implement names its primary point instead of the edge.
  implement.singleEdge = true;
  implement.primaryPOIStringId = kMachineMenusPOIString;
  for (auto [source, expected] :
       {std::pair{ContextSectionViewLeft,
                  std::vector<std::string>{"Show elev Drill Tip", "Show cut Drill Tip",
                                           "Distance to TX Drill Tip", "Surface name", "Steering offset",
                                           "Front Offset to line", "Offset to line", "Stationing",
                                           "Cross-slope"}},
        std::pair{ContextProfileViewMid,
                  std::vector<std::string>{"Steering offset", "Show elev Drill Tip", "Show cut Drill Tip",
                                           "Front Offset to line", "Offset to line", "Stationing",
                                           "Cross-slope"}},
        std::pair{ContextPlanViewRight,
                  std::vector<std::string>{"Steering offset", "Show elev Drill Tip", "Show cut Drill Tip",
                                           "Distance to TX Drill Tip", "Front Offset to line",
                                           "Offset to line", "Stationing", "Cross-slope"}}}) {
    SCOPED_TRACE(source);
    menu.clear();
    machine->GetContextMenuIDs(source, 0, menu);
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(expected, Texts(menu[0].children));
  }
}

TEST_F(MachineMenusFixture, ContextMenuLeavesOutItemsWhoseConditionFails)
{
  // No transmitter distance, no softwand: the left area loses "Left edge to TX" and the front
  // offset, the right area "Right edge to TX".
  std::vector<MenuTree> menu;
  machine->GetContextMenuIDs(ContextSectionViewLeft, 100, menu);
  ASSERT_EQ(1u, menu.size());
  EXPECT_EQ((std::vector<int>{108, 103, 116, 112, 105, 106, 113}), Ids(menu[0].children));
  menu.clear();
  machine->GetContextMenuIDs(ContextSectionViewRight, 100, menu);
  ASSERT_EQ(1u, menu.size());
  EXPECT_EQ((std::vector<int>{112, 109, 104, 105, 106, 113}), Ids(menu[0].children));
}

TEST_F(MachineMenusFixture, TextViewContextHoldsShowCutAndTheCommonItems)
{
  machine->softwand = true; // the front offset belongs to the views' areas only
  std::vector<MenuTree> menu;
  EXPECT_EQ(521, machine->GetContextMenuIDs(ContextTextViewLeft, 500, menu));
  ASSERT_EQ(1u, menu.size());
  EXPECT_EQ((std::vector<int>{514, 505, 506, 513}), Ids(menu[0].children));
  EXPECT_EQ((std::vector<std::string>{"Show cut", "Offset to line", "Stationing", "Cross-slope"}),
            Texts(menu[0].children));
}

TEST_F(MachineMenusFixture, PlanViewItemsFollowTheRenderFlagsAndTheStationPath)
{
  *machine->RenderFlags() = 2; // cross hair on, transparency off
  machine->SetShowTotalStationPath(true);
  std::vector<MenuTree> menu;
  machine->GetContextMenuIDs(ContextPlanViewMid, 40, menu);
  // A receiver is no total station: no station path.
  ASSERT_EQ(3u, menu.size());
  for (int i : {1, 2}) {
    EXPECT_EQ("Machine image", MenuNarrow(menu[i].groupText));
    EXPECT_EQ(777u, menu[i].groupBitmapId);
  }
  EXPECT_EQ((std::vector<std::string>{"Transparent", "Cross-hair"}),
            (std::vector<std::string>{MenuNarrow(menu[1].text), MenuNarrow(menu[2].text)}));
  EXPECT_FALSE(menu[1].ticked);
  EXPECT_TRUE(menu[2].ticked);

  sensorA.identifier = CTotalStation::StaticIdentifier();
  menu.clear();
  machine->GetContextMenuIDs(ContextPlanViewMid, 40, menu);
  ASSERT_EQ(4u, menu.size());
  EXPECT_EQ(58u, menu[3].commandId);
  EXPECT_EQ("TotalStation Path", MenuNarrow(menu[3].text));
  EXPECT_TRUE(menu[3].ticked);
  EXPECT_TRUE(menu[3].groupText.IsEmpty());
}

TEST_F(MachineMenusFixture, ContextFlagWordsExistForSourcesZeroToNineOnly)
{
  for (int source = 0; source < 10; ++source)
    EXPECT_EQ(&machine->ContextFlags(source),
              machine->GetContextMenuFlags(static_cast<ContextSource>(source)));
  for (int source : {-1, 10, 11, 12})
    EXPECT_EQ(nullptr, machine->GetContextMenuFlags(static_cast<ContextSource>(source))) << source;
}

TEST_F(MachineMenusFixture, ContextMenuForgetsTheIdsOfTheMenuBuiltBefore)
{
  std::vector<MenuTree> menu;
  machine->GetToolMenuIDs(10, menu);
  machine->GetControlMenuIDsEnd(30, menu);
  ASSERT_NE(0, machine->PositionCheckId());
  machine->GetContextMenuIDs(ContextPlanViewLeft, 60, menu);
  EXPECT_EQ(0, machine->PositionCheckId());
  EXPECT_EQ(0, machine->ControlMenuEndBaseId());
  EXPECT_EQ(0, machine->AlignmentCalibrateId());
  EXPECT_EQ(60, machine->ContextBaseId());
}

// ---- Control menu ----

TEST_F(MachineMenusFixture, ControlMenuAsksEveryoneInOrderAndRemembersItsOwnIds)
{
  machine->surfaceSwitching = true;
  machine->lightBars = true;
  std::vector<MenuTree> menu;
  // implement 10, surface control 11, sensors 12 and 13, light bars 14, controller 15; the
  // calibrate block: "Alignment" takes 16, the result is 17.
  EXPECT_EQ(17, machine->GetControlMenuIDs(10, menu));
  EXPECT_EQ((CallLog{"implement:Control", "sensorA:Control", "sensorB:Control", "controller:Control"}), log);
  EXPECT_EQ(11, machine->SurfaceControlId());
  EXPECT_EQ(0, machine->SteerIndicationId()); // no project alignment
  EXPECT_EQ(14, machine->LightBarsId());
  EXPECT_EQ(16, machine->AlignmentCalibrateId());
  // The secondary sensor is the null one (not installed): the controller's item stays in the menu
  // and no calibrate submenu is built.
  ASSERT_EQ(9u, menu.size());
  EXPECT_EQ((std::vector<int>{10, 11, 12, 13, 14, 0, 15, 0, 0}), Ids(menu));
  EXPECT_EQ("Surface control...", MenuNarrow(menu[1].text));
  EXPECT_EQ(14864u, menu[1].bitmapId);
  EXPECT_EQ("Lightbars...", MenuNarrow(menu[4].text));
  EXPECT_EQ(13429u, menu[4].bitmapId);
  // Separators after the light bars, after the controllers and at the end of the block.
  for (size_t i : {5u, 7u, 8u})
    EXPECT_TRUE(IsSeparator(menu[i])) << i;
}

TEST_F(MachineMenusFixture, ControlMenuIn2DLeavesOutSurfaceControlAndSensorsWithoutThicknessControl)
{
  machine->surfaceSwitching = true;
  machine->Set2DMode(true, false);
  std::vector<MenuTree> menu;
  machine->GetControlMenuIDs(10, menu);
  EXPECT_EQ((CallLog{"implement:Control", "controller:Control"}), log);
  EXPECT_EQ(0, machine->SurfaceControlId());

  log.clear();
  machine->thicknessControl = true;
  menu.clear();
  machine->GetControlMenuIDs(10, menu);
  EXPECT_EQ((CallLog{"implement:Control", "sensorA:Control", "sensorB:Control", "controller:Control"}), log);
}

TEST_F(MachineMenusFixture, SteerIndicationNeedsTheProjectsAlignmentAndA3DOrThicknessMachine)
{
  CQJ3File* project = CSiteParameters::Instance()->m_pProject;
  ASSERT_NE(nullptr, project);
  ASSERT_EQ(nullptr, project->CurrentAlignment());
  project->AddAlignment(new CGeoRoad, 0xFFFF, 0x100, 0, 0);
  project->SetCurrentAlignmentIndex(0);
  // The site's project is the process's: the alignment goes again whatever the outcome.
  struct RemoveAlignment {
    CQJ3File* project;
    ~RemoveAlignment() { project->RemoveAlignment(0); }
  } removeAlignment{project};
  ASSERT_NE(nullptr, project->CurrentAlignment());

  struct Case {
    const char* what;
    bool in2D;
    bool thickness;
    bool slopeProfilesOnly;
    bool offered;
  };
  const Case cases[] = {
      {"3D", false, false, false, true},
      {"3D, slope profiles only", false, false, true, true},
      {"2D without thickness control", true, false, false, false},
      {"2D with thickness control", true, true, false, true},
      {"2D with thickness control, slope profiles only", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machine->Set2DMode(c.in2D, !c.in2D);
    machine->thicknessControl = c.thickness;
    machine->slopeProfilesOnly = c.slopeProfilesOnly;
    std::vector<MenuTree> menu;
    machine->GetControlMenuIDs(10, menu);
    // The implement's item is 10; the steer indication follows it.
    if (c.offered) {
      EXPECT_EQ(11, machine->SteerIndicationId());
      ASSERT_GE(menu.size(), 2u);
      EXPECT_EQ(11u, menu[1].commandId);
      EXPECT_EQ("Steer indication...", MenuNarrow(menu[1].text));
      EXPECT_EQ(13292u, menu[1].bitmapId);
    } else {
      EXPECT_EQ(0, machine->SteerIndicationId());
      for (const MenuTree& item : menu)
        EXPECT_NE("Steer indication...", MenuNarrow(item.text));
    }
  }
}

TEST_F(MachineMenusFixture, NoCalibrateMenuDropsTheControllersAndTheCalibrateSubmenu)
{
  machine->noCalibrateMenu = true;
  machine->lightBars = true;
  MenuSensor secondary(Script("secondary"));
  machine->SetSecondary(&secondary); // would otherwise call for the calibrate submenu
  std::vector<MenuTree> menu;
  // implement 10, sensors 11 and 12, light bars 13: the next free id 14, plus 1.
  EXPECT_EQ(15, machine->GetControlMenuIDs(10, menu));
  EXPECT_EQ((CallLog{"implement:Control", "sensorA:Control", "sensorB:Control"}), log);
  EXPECT_EQ((std::vector<int>{10, 11, 12, 13, 0}), Ids(menu));
  EXPECT_TRUE(IsSeparator(menu.back()));
  EXPECT_EQ(0, machine->AlignmentCalibrateId());
}

TEST_F(MachineMenusFixture, CalibrateSubmenuGathersTheHeldItemsWithASecondarySensor)
{
  // Two controllers: one with plain items, one whose items belong to a group; the second returns
  // its ids out of order (a next free id below the ids it used).
  MenuScript plainScript = Script("plain");
  plainScript.itemsPerMenu = 2;
  MenuController plain(plainScript);
  MenuScript groupedScript = Script("grouped");
  groupedScript.groupText = L"Valves";
  groupedScript.itemsPerMenu = 3;
  groupedScript.returnedIdBump = -2;
  MenuController grouped(groupedScript);
  machine->AddController(&plain);
  machine->AddController(&grouped);
  MenuSensor secondary(Script("secondary"));
  machine->SetSecondary(&secondary);
  machine->dualItems = 1;

  std::vector<MenuTree> menu;
  // implement 10, sensors 11-12; controllers: "controller" 13, plain 14-15, grouped 16-18 but
  // returns 17; the dual calibration takes 17 and "Alignment" 18; the largest id seen is 18.
  EXPECT_EQ(19, machine->GetControlMenuIDs(10, menu));
  EXPECT_EQ(18, machine->AlignmentCalibrateId());

  // implement, sensors, separator; the controllers' block: separator, the grouped items, the
  // head, separator.
  ASSERT_EQ(10u, menu.size());
  EXPECT_EQ((std::vector<int>{10, 11, 12, 0, 0, 16, 17, 18, 0, 0}), Ids(menu));
  for (size_t i : {5u, 6u, 7u})
    EXPECT_EQ("Valves", MenuNarrow(menu[i].groupText)) << i;
  const MenuTree& head = menu[8];
  EXPECT_EQ("Calibrate...", MenuNarrow(head.text));
  EXPECT_EQ(13157u, head.bitmapId);
  // The plain items, then the dual list, then "Alignment".
  EXPECT_EQ((std::vector<int>{13, 14, 15, 17, 18}), Ids(head.children));
  EXPECT_EQ("Alignment", MenuNarrow(head.children.back().text));
  EXPECT_EQ(13280u, head.children.back().bitmapId);
  EXPECT_TRUE(IsSeparator(menu[3]));
  EXPECT_TRUE(IsSeparator(menu[4]));
  EXPECT_TRUE(IsSeparator(menu[9]));
}

TEST_F(MachineMenusFixture, CalibrateBlockTakesTheLargestIdAContributorUsed)
{
  // Held items numbered above the next free id their controller returns.
  MenuScript farScript = Script("far");
  farScript.itemsPerMenu = 3;
  farScript.returnedIdBump = -3; // uses 14-16, returns 14
  MenuController far(farScript);
  machine->AddController(&far);
  MenuSensor secondary(Script("secondary"));
  machine->SetSecondary(&secondary);
  std::vector<MenuTree> menu;
  // implement 10, sensors 11-12, controller 13, far 14-16 returning 14: "Alignment" 14, the
  // largest seen 16, the result 17.
  EXPECT_EQ(17, machine->GetControlMenuIDs(10, menu));
  EXPECT_EQ(14, machine->AlignmentCalibrateId());
  const MenuTree& head = menu[menu.size() - 2];
  EXPECT_EQ((std::vector<int>{13, 14, 15, 16, 14}), Ids(head.children));
}

TEST_F(MachineMenusFixture, WithoutACalibrateSubmenuHeldItemsAreDropped)
{
  // A total station with the dual input on a one-sided mount does not show dual calibrations; an
  // installed secondary sensor always does. With no installed secondary the items stay in the
  // menu, so dropping needs an override.
  struct NoDualMachine : MenuMachine {
    using MenuMachine::MenuMachine;
    bool ShowDualCalibrations() override { return false; }
  };
  MenuSensor secondary(Script("secondary"));
  MenuController held(Script("held"));
  NoDualMachine other(L"Other", *file);
  other.AddController(&held);
  other.SetSecondary(&secondary);
  other.dualItems = 2;
  std::vector<MenuTree> menu;
  // implement's null items none; held 10; dual 11-12; "Alignment" would be 13: the result 14.
  EXPECT_EQ(14, other.GetControlMenuIDs(10, menu));
  for (const MenuTree& item : menu)
    EXPECT_TRUE(IsSeparator(item));
}

TEST_F(MachineMenusFixture, ControlMenuEndOffersTheModeItemOnlyWithA2DCombination)
{
  std::vector<MenuTree> menu;
  // No button list.
  EXPECT_EQ(51, machine->GetControlMenuIDsEnd(50, menu));
  EXPECT_TRUE(menu.empty());
  EXPECT_EQ(50, machine->ControlMenuEndBaseId());

  // Every combination 3D.
  std::vector<unsigned> templates{201, 202};
  auto* list = new CSensorButtonList(nullptr, templates);
  std::vector<SensorButtonID> buttons(1);
  buttons[0].identifier = L"Implement Left";
  buttons[0].is3D = true;
  list->AddButtonCombination(13010, buttons);
  machine->SetButtonList(list);
  EXPECT_EQ(61, machine->GetControlMenuIDsEnd(60, menu));
  EXPECT_TRUE(menu.empty());

  // A 2D combination as well.
  std::vector<SensorButtonID> twoD(2);
  twoD[0].identifier = twoD[1].identifier = L"2DSensor";
  list->AddButtonCombination(13013, twoD);
  EXPECT_EQ(73, machine->GetControlMenuIDsEnd(70, menu));
  ASSERT_EQ(2u, menu.size());
  EXPECT_TRUE(IsSeparator(menu[0]));
  EXPECT_EQ(72u, menu[1].commandId);
  EXPECT_EQ("3D/2D control...", MenuNarrow(menu[1].text));
  EXPECT_EQ(13000u, menu[1].bitmapId);
  EXPECT_EQ(70, machine->ControlMenuEndBaseId());
}

// ---- Tool and setup menus ----

class MachineMenusTool : public MachineMenusFixture {
protected:
  void SetUp() override { m_wasSupervisor = CQuantityUnits::Instance()->SupervisorModeActive(); }
  void TearDown() override { CQuantityUnits::Instance()->SetSupervisorModeActive(m_wasSupervisor); }
  bool m_wasSupervisor = false;
};

TEST_F(MachineMenusTool, PositionCheckFollowsTheContributors)
{
  std::vector<MenuTree> menu;
  // implement 20, sensors 21-22, controller 23; position check 24; result 25.
  EXPECT_EQ(25, machine->GetToolMenuIDs(20, menu));
  EXPECT_EQ((CallLog{"implement:Tool", "sensorA:Tool", "sensorB:Tool", "controller:Tool"}), log);
  EXPECT_EQ(24, machine->PositionCheckId());
  ASSERT_FALSE(menu.empty());
  EXPECT_EQ(24u, menu.back().commandId);
  EXPECT_EQ("Position check...", MenuNarrow(menu.back().text));
  EXPECT_EQ(13266u, menu.back().bitmapId);
  EXPECT_EQ((std::vector<int>{20, 21, 22, 0, 23, 0, 24}), Ids(menu));

  // In 2D without thickness control: no sensor items and no position check.
  log.clear();
  menu.clear();
  machine->Set2DMode(true, false);
  EXPECT_EQ(23, machine->GetToolMenuIDs(20, menu));
  EXPECT_EQ((CallLog{"implement:Tool", "controller:Tool"}), log);
  EXPECT_EQ((std::vector<int>{20, 0, 21, 0}), Ids(menu));
}

TEST_F(MachineMenusTool, FirmwareItemNeedsSupervisorRequiredFirmwareAndTheInput)
{
  struct Case {
    const char* what;
    bool supervisor;
    bool required;
    const wchar_t* positionInput;
    const wchar_t* sensorInput;
    bool offered;
  };
  const Case cases[] = {
      {"all hold (position input)", true, true, L"Pindlow", L"None", true},
      {"all hold (sensor input)", true, true, L"Generic", L"Pindlow", true},
      {"no supervisor", false, true, L"Pindlow", L"Pindlow", false},
      {"no firmware required", true, false, L"Pindlow", L"Pindlow", false},
      {"another input", true, true, L"Generic", L"Kordel", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQuantityUnits::Instance()->SetSupervisorModeActive(c.supervisor);
    machine->requiredFirmware = c.required;
    machine->SetPositionInput(c.positionInput);
    machine->SetSensorInput(c.sensorInput);
    std::vector<MenuTree> menu;
    const int result = machine->GetToolMenuIDs(20, menu);
    ASSERT_EQ(24, machine->PositionCheckId());
    if (c.offered) {
      EXPECT_EQ(125, result);
      ASSERT_FALSE(menu.empty());
      EXPECT_EQ(124u, menu.back().commandId);
      EXPECT_EQ("Pindlow Firmware...", MenuNarrow(menu.back().text));
      EXPECT_EQ(14873u, menu.back().bitmapId);
    } else {
      EXPECT_EQ(25, result);
      EXPECT_EQ(24u, menu.back().commandId);
    }
  }
}

TEST_F(MachineMenusFixture, SetupMenuIsTheImplementsThenEachSensors)
{
  std::vector<MenuTree> menu;
  machine->Set2DMode(true, false); // the setup menu asks the sensors in every mode
  EXPECT_EQ(33, machine->GetSetupMenuIDs(30, menu));
  EXPECT_EQ((CallLog{"implement:Setup", "sensorA:Setup", "sensorB:Setup"}), log);
  EXPECT_EQ((std::vector<int>{30, 31, 32}), Ids(menu));
}

// ---- Requests ----

TEST_F(MachineMenusFixture, MenuRequestStopsAtTheFirstContributorThatTakesIt)
{
  sensorB.m_script.handles = {7};
  controller.m_script.handles = {7, 8};
  CWnd* dialog = nullptr;
  unsigned result = 0;
  EXPECT_TRUE(machine->MenuRequest(7, &dialog, nullptr, 0, result));
  EXPECT_EQ((CallLog{"implement:MenuRequest", "sensorA:MenuRequest", "sensorB:MenuRequest"}), log);

  log.clear();
  EXPECT_TRUE(machine->MenuRequest(8, &dialog, nullptr, 0, result));
  EXPECT_EQ((CallLog{"implement:MenuRequest", "sensorA:MenuRequest", "sensorB:MenuRequest",
                     "controller:MenuRequest"}),
            log);

  log.clear();
  EXPECT_FALSE(machine->MenuRequest(9, &dialog, nullptr, 0, result));
  EXPECT_EQ(4u, log.size());

  // 2D without thickness control passes the sensors by.
  log.clear();
  machine->Set2DMode(true, false);
  EXPECT_TRUE(machine->MenuRequest(7, &dialog, nullptr, 0, result));
  EXPECT_EQ((CallLog{"implement:MenuRequest", "controller:MenuRequest"}), log);
}

TEST_F(MachineMenusFixture, EndMenuRequestSavesOnceWhenAnyContributorAskedForIt)
{
  // The first sensor changed a setting but does not handle the id; the controller handles it.
  sensorA.m_script.setsSaveFor = {5};
  controller.m_script.handles = {5};
  bool save = false;
  EXPECT_TRUE(machine->EndMenuRequest(5, 1, save));
  EXPECT_TRUE(save);
  EXPECT_EQ(1, machine->saves.load());
  EXPECT_EQ((CallLog{"implement:EndMenuRequest", "sensorA:EndMenuRequest", "sensorB:EndMenuRequest",
                     "controller:EndMenuRequest"}),
            log);

  // Handled by the implement without a change: no save, the others are not asked.
  log.clear();
  implement.m_script.handles = {6};
  save = true; // a stale value from the caller is not taken for a change
  EXPECT_TRUE(machine->EndMenuRequest(6, 1, save));
  EXPECT_FALSE(save);
  EXPECT_EQ(1, machine->saves.load());
  EXPECT_EQ((CallLog{"implement:EndMenuRequest"}), log);

  // Nobody handles it and nobody changed anything.
  log.clear();
  EXPECT_FALSE(machine->EndMenuRequest(99, 1, save));
  EXPECT_EQ(1, machine->saves.load());
  EXPECT_EQ(4u, log.size());
}

// ---- Diagnostics and flags ----

TEST_F(MachineMenusFixture, DiagnosticsGoControllersImplementSensorsAndEndInAnotherOrder)
{
  std::vector<VU21TabDialog*> pages;
  machine->GetDiagnosticPages(pages, nullptr);
  EXPECT_EQ((CallLog{"controller:Pages", "implement:Pages", "sensorA:Pages", "sensorB:Pages"}), log);
  log.clear();
  machine->EndDiagnostics();
  EXPECT_EQ((CallLog{"sensorA:EndDiagnostics", "sensorB:EndDiagnostics", "controller:EndDiagnostics",
                     "implement:EndDiagnostics"}),
            log);
}

TEST_F(MachineMenusFixture, SurveyAndSetupFlagsCombineTheSensors)
{
  sensorA.m_script.surveyFlags = 0x5;
  sensorB.m_script.surveyFlags = 0x12;
  sensorA.m_script.setupFlags = 0x100;
  EXPECT_EQ(0x17u, machine->GetSurveyMenuFlags());
  EXPECT_EQ(0x100u, machine->GetSetupMenuFlags());
}

// ---- Predicates ----

TEST_F(MachineMenusFixture, PredicatesOfSensorsAndCompass)
{
  EXPECT_FALSE(machine->SorvikUsed());
  sensorB.sorvik = true;
  EXPECT_TRUE(machine->SorvikUsed());

  EXPECT_FALSE(machine->ShowTSInPlan());
  EXPECT_FALSE(machine->AllowPrismSearch());
  sensorA.identifier = CTotalStation::StaticIdentifier();
  EXPECT_TRUE(machine->ShowTSInPlan());
  EXPECT_TRUE(machine->AllowPrismSearch());
  EXPECT_FALSE(machine->AllowGradeArrows());

  EXPECT_FALSE(machine->HasCompass());
  EXPECT_FALSE(machine->ShowCompass());
  CHeadingSensor compass;
  compass.SetInUse(true);
  compass.SetOnline(true);
  compass.SetEnabled(true);
  machine->SetHeadingSensor(&compass);
  EXPECT_TRUE(machine->HasCompass());
  EXPECT_FALSE(machine->ShowCompass()); // 3D
  machine->Set2DMode(true, false);
  EXPECT_TRUE(machine->ShowCompass());
  compass.SetOnline(false);
  EXPECT_FALSE(machine->ShowCompass());
  machine->SetHeadingSensor(nullptr);
}

TEST_F(MachineMenusFixture, DualCalibrationsWithASecondSensorOrATwoSidedTotalStation)
{
  struct Case {
    const char* what;
    bool secondaryInstalled;
    const wchar_t* controlSystem;
    const wchar_t* positionInput;
    int mount;
    bool shown;
  };
  const CString ts = CTotalStation::StaticIdentifier();
  const Case cases[] = {
      {"installed secondary", true, L"GPS", L"Generic", 5, true},
      {"total station, implement left and right", false, ts, L"Dostrel-Teskar", 7, true},
      {"total station, dual curber", false, ts, L"Dostrel-Teskar", 12, true},
      {"total station, dual sensors", false, ts, L"Dostrel-Teskar", 13, true},
      {"total station, implement left", false, ts, L"Dostrel-Teskar", 5, false},
      {"total station, other input", false, ts, L"Dostrel", 7, false},
      {"receiver, dual input", false, L"GPS", L"Dostrel-Teskar", 7, false},
  };
  MenuSensor secondary(Script("secondary"));
  machine->SetSecondary(&secondary);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    secondary.installed = c.secondaryInstalled;
    machine->SetControlSystem(c.controlSystem);
    machine->SetPositionInput(c.positionInput);
    machine->SetMountPoint(c.mount);
    EXPECT_EQ(c.shown, machine->ShowDualCalibrations());
  }
}

TEST_F(MachineMenusFixture, ControlMenuLabelIsControlOutput)
{
  CString text;
  text.LoadString(machine->ControlMenuLabelStringID());
  EXPECT_EQ(13297u, machine->ControlMenuLabelStringID());
  EXPECT_EQ("Control Output :", MenuNarrow(text));
}

} // namespace

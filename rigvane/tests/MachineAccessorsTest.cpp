// The base answers of a machine type that overrides none of them, the guidance-setting defaults,
// and the few answers derived from the machine's state.
#include "rigvane/tests/support/MachineTestSupport.h"

#include "dovrel/sensor/MenuTree.h"

#include <gtest/gtest.h>

namespace machine_accessors_test {
namespace {

using namespace rigvanetest;

// Each test gets a fresh machine built from a plain machine file and reads its answers without
// opening communications or starting the event thread, so what it sees are the starting values and
// the effect of its own setters.
class MachineAccessors : public ::testing::Test {
protected:
  // Declared before the machine because the machine is constructed from `*file`.
  std::unique_ptr<CXMLMachineFile> file = PlainMachineFile();
  RecordingMachine machine{L"Test", *file};
};

TEST_F(MachineAccessors, ABareMachineTypeHasNoSensorCapabilitiesButDoesAsBuiltAndElevation)
{
  CMachine& m = machine;
  // The answers are gathered into one list and checked in a loop, so a failure says that some
  // answer was true but not which one.
  for (bool can : {m.CanUseGPS(), m.CanUseGPSAux(), m.CanUsepzGPS(), m.CanUseAugmentedGPS(), m.CanUseGenericNMEAGPS(),
                   m.CanUseBuiltInGPSSensor(), m.CanUseCodeDifferentialGPS(), m.CanUsePrism(), m.CanUseHobrisk(),
                   m.CanUsepzGPSAndLPS(), m.CanUseLPSAndGPS(), m.CanUsepzGPSAndGPS(), m.CanUseQuolvern(),
                   m.CanUsePrismAndHobrisk(), m.CanDoVolumeCalculations(), m.CanDoAudibleGuidance(),
                   m.SensorMidMountOK(L"GPS"), m.SensorOnCabOK(L"GPS"), m.SensorBoomOK(L"GPS"), m.IsAgMachine(),
                   m.UsesSoftwand(), m.CanDoSteeringSetpoints(), m.CanDoLightBars(), m.SinglePointImplement()})
    EXPECT_FALSE(can);
  for (bool can : {m.CanDoAsBuilt(), m.ShowInMachineList(), m.Allow3DView(), m.ShortcutsNoTopRow(),
                   m.NoShortcutTopRow(), m.CanDoElevationGuidance(), m.ShowMachineOnScreen()})
    EXPECT_TRUE(can);
  EXPECT_EQ(m.GetOptionsPage(L"Any", SensorMountPoint{}), nullptr);
  EXPECT_EQ(m.GetDensityOverviewRenderer(), nullptr);
  EXPECT_EQ(m.GetMaterialThickness(), 0.0);
  EXPECT_EQ(m.JDStatus(), 0);
  // GEO_UNSET marks a value that does not exist, which a caller must be able to tell from a real
  // offset of 0.0.
  EXPECT_EQ(m.HorizontalOffset(), GEO_UNSET);
  EXPECT_EQ(m.VerticalOffset(), GEO_UNSET);
  // The temporary point lives until the end of the full expression, long enough for the call.
  // Without a surface there is no elevation to average.
  EXPECT_EQ(m.AverageDesignElevation(nullptr, *std::make_unique<CGeoPoint>()), GEO_UNSET);
  // The base applies no correction: the angle passed in comes back as it is.
  EXPECT_EQ(m.CalculateBladeAngle(0.25), 0.25);
  MenuTree menu;
  // The id passed in is the next free one, and getting it back unchanged means that no submenu
  // took an id.
  EXPECT_EQ(m.GetDualCalibrateSubMenus(700, menu), 700);
  std::vector<MenuTree> menus;
  // A bare machine's control menu holds only its separators; the calibrate block's "Alignment"
  // id (300, not offered without dual calibrations) is taken, so the next free id is 301.
  EXPECT_EQ(m.GetControlMenuIDs(300, menus), 301);
  EXPECT_EQ(menus.size(), 3u);
  // A separator is recognised by having no command, no text and no children.
  for (const MenuTree& item : menus)
    EXPECT_TRUE(item.commandId == 0 && item.text.IsEmpty() && item.children.empty());
}

TEST_F(MachineAccessors, GuidanceSettingsHaveTheirDefaults)
{
  EXPECT_EQ(machine.SteeringSetPointOffset(), 0.0);
  EXPECT_EQ(machine.SteeringExtents(), 3.0);
  EXPECT_EQ(machine.SteeringZone1(), 1.0);
  EXPECT_EQ(machine.SteeringZone2(), 2.0);
  EXPECT_EQ(machine.SteeringFlags(), 1);
  EXPECT_EQ(machine.LeftGradeLateralOffset(), GEO_UNSET);
  EXPECT_EQ(machine.RightGradeLateralOffset(), GEO_UNSET);
  EXPECT_EQ(machine.GradeIndicatorExtents(), 0.9144);
  EXPECT_EQ(machine.GradeIndicatorDeadband(), 0.06096);
  EXPECT_EQ(machine.GradeSetPointIncrement(), 0.01524);
  EXPECT_FALSE(machine.GradeIndicatorInverted());
  EXPECT_EQ(machine.GradeIndicatorArrowStyle(), 0);
  EXPECT_FALSE(machine.GradeSetPointArrowsLeftEnabled());
  EXPECT_FALSE(machine.GradeSetPointArrowsRightEnabled());
  EXPECT_FALSE(machine.SteeringSetPointArrowsEnabled());
  EXPECT_EQ(machine.SteeringSetPointIncrement(), 0.01);
  // A COLORREF holds red in its lowest byte, then green, then blue: 45040 is 175 * 256 + 240, so
  // red 240, green 175, blue 0. The propulsion's 5263440 has 80 in all three bytes, a dark grey.
  EXPECT_EQ(machine.GetBodyColor(), COLORREF(45040));
  EXPECT_EQ(machine.GetPropulsionColor(), COLORREF(5263440));
  EXPECT_EQ(*machine.RenderFlags(), 0u);
  // The cross track starts as unset while the stationing starts at a real 0.0, so the two cannot
  // be tested for "no value" in the same way.
  EXPECT_EQ(machine.BodyCrossTrack(), GEO_UNSET);
  EXPECT_EQ(machine.Stationing(), 0.0);
  EXPECT_EQ(machine.LeftDesignXSlope(), GEO_UNSET);
  EXPECT_FALSE(machine.In2DMode());
  EXPECT_TRUE(machine.DisplaySurfaceIn2D());
  EXPECT_TRUE(machine.Is3DSensorActive());
  EXPECT_FALSE(machine.MachineLoggingEnabled());
  EXPECT_FALSE(machine.SimulatorActive());
  EXPECT_NE(machine.GetNavigationDataFront(), nullptr);
}

TEST_F(MachineAccessors, RenderFlagsAreChangedInPlace)
{
  *machine.RenderFlags() |= 0x2;
  // The flags are handed out by pointer, so the change made through it is in the machine at once,
  // with no setter to call.
  EXPECT_EQ(*machine.RenderFlags(), 0x2u);
  machine.SetBodyColor(RGB(1, 2, 3));
  EXPECT_EQ(machine.GetBodyColor(), RGB(1, 2, 3));
}

TEST_F(MachineAccessors, SecondEntryIntoAnAvoidanceAreaKeepsTheFirstEntryTime)
{
  // Zero means that the machine has not entered an area yet.
  EXPECT_EQ(machine.EntryTimeIntoAvoidanceArea(), 0u);
  machine.SetInsideAvoidanceArea(true);
  const ULONGLONG first = machine.EntryTimeIntoAvoidanceArea();
  EXPECT_GT(first, 0u);
  // Reporting "inside" again without having left must not restart the time, or a machine that
  // repeats the report would seem to have just arrived.
  machine.SetInsideAvoidanceArea(true);
  EXPECT_EQ(machine.EntryTimeIntoAvoidanceArea(), first);
  machine.SetInsideAvoidanceArea(false);
  // Leaving keeps the time too, so a time other than zero does not by itself mean that the machine
  // is inside.
  EXPECT_EQ(machine.EntryTimeIntoAvoidanceArea(), first);
}

TEST_F(MachineAccessors, NavigationIn2DIsAllowedOnlyWithThicknessControl)
{
  EXPECT_TRUE(machine.AllowNavigation());
  EXPECT_TRUE(machine.CanDoStaticTopoSurvey());
  // 2D mode alone turns off both navigation and the static topo survey.
  machine.Set2DMode(true, false);
  EXPECT_FALSE(machine.AllowNavigation());
  EXPECT_FALSE(machine.CanDoStaticTopoSurvey());
  // Set directly on the test machine. It brings navigation back while the machine stays in 2D
  // mode.
  machine.thicknessControl = true;
  EXPECT_TRUE(machine.AllowNavigation());
}

TEST_F(MachineAccessors, RequestFlagsAreAnsweredOnceAndTheInhibitFlagIsKept)
{
  // No request was made, so both answers are false from the start.
  EXPECT_FALSE(machine.ProjectChangedAfterRequest());
  EXPECT_FALSE(machine.ViewLayoutChangedAfterRequest());
  machine.InhibitControlLoop(true);
  EXPECT_TRUE(machine.ControlLoopInhibited());
  machine.InhibitControlLoop(false);
  EXPECT_FALSE(machine.ControlLoopInhibited());
  // True stands for reversing, so the argument is not a "forward" flag.
  machine.SetDirection(true);
  EXPECT_TRUE(machine.IsReversing());
}

} // namespace
} // namespace machine_accessors_test

// The blades: the fixed blade's cab menu and dialog, the rotating blade's headings, send modes
// and body-derived main slope, the dozer blade's wear, and the six-way blade posed from its two
// measured corners.
#include "dovrel/implement/BladeControlDlg.h"
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/implement/FixedBlade.h"
#include "dovrel/implement/GraderBlade.h"
#include "dovrel/implement/RotationSensor.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "platform/gui/Controls.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace implementtest;

namespace {

// No screen is set up here: dialogs are requested and inspected as objects, but these tests never
// show them. The file member outlives the blades built on it.
class Blades : public ::testing::Test {
protected:
  std::unique_ptr<CXMLMachineFile> file_ = EmptyMachineFile();
};

} // namespace

// The entry is listed only when blade control is possible and the blade is not in 2D; either
// condition alone removes it.
TEST_F(Blades, TheFixedBladeControlsByBestFitAndOffersOneMenuEntry)
{
  CFixedBlade blade(L"Blade", *file_);
  EXPECT_EQ(blade.Identifier(), L"Fixed Blade");
  EXPECT_TRUE(blade.IsBestFitElevationControl());
  EXPECT_TRUE(blade.BladeControlEnabled());
  EXPECT_EQ(blade.BitmapID(), 15014u);
  EXPECT_FALSE(blade.SlopeFixed());
  EXPECT_TRUE(blade.IllustrationLRSwap());
  const struct {
    bool canDo, in2D;
    std::size_t entries;
  } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
  for (const auto& c : cases) {
    blade.SetCanDoBladeControl(c.canDo);
    blade.Set2DMode(c.in2D, false, false, false);
    std::vector<MenuTree> menus;
    // One id is taken whether or not the entry is listed, so the numbering that follows does not
    // depend on the mode.
    EXPECT_EQ(blade.GetControlMenuIDs(100, menus), 101);
    ASSERT_EQ(menus.size(), c.entries);
    // With no entries the list is empty and must not be indexed.
    if (c.entries) {
      EXPECT_EQ(menus[0].commandId, 100u);
      EXPECT_EQ(menus[0].text, L"Blade control...");
    }
  }
}

TEST_F(Blades, TheMenuRequestOpensTheBladeDialogAndItsEndReportsOk)
{
  CFixedBlade blade(L"Blade", *file_);
  std::vector<MenuTree> menus;
  // MenuRequest is not told the first id, so the blade has to learn it here; without this call 200
  // would mean nothing to it.
  blade.GetControlMenuIDs(200, menus);
  CWnd* dialog = nullptr;
  UINT extra = 0;
  EXPECT_FALSE(blade.MenuRequest(201, &dialog, nullptr, 0, extra));
  EXPECT_EQ(dialog, nullptr);
  // The fourth argument, 7, reaches the dialog as its style.
  ASSERT_TRUE(blade.MenuRequest(200, &dialog, nullptr, 7, extra));
  auto* opened = dynamic_cast<CBladeControlDlg*>(dialog);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->Mode(), CBladeControlDlg::MODE_BLADE);
  EXPECT_EQ(opened->Style(), 7u);
  bool changed = false;
  // An id that is not the blade's is refused and leaves the open request alone, so the next call
  // can still end it.
  EXPECT_FALSE(blade.EndMenuRequest(201, IDOK, changed));
  EXPECT_TRUE(blade.EndMenuRequest(200, IDCANCEL, changed));
  EXPECT_FALSE(changed);
  ASSERT_TRUE(blade.MenuRequest(200, &dialog, nullptr, 0, extra));
  EXPECT_TRUE(blade.EndMenuRequest(200, IDOK, changed));
  // OK alone counts as a change, even though nothing in the dialog was touched.
  EXPECT_TRUE(changed);
}

// Blade heading is machine heading less rotation, and setting either heading derives the other.
// Without a valid rotation the two are equal.
TEST_F(Blades, ARotatingBladeTurnsItsHeadingAwayFromTheMachineByItsRotation)
{
  CRotatingBlade blade(L"Blade", *file_);
  EXPECT_EQ(blade.Identifier(), L"Rotating Blade");
  EXPECT_TRUE(blade.Rotates());
  EXPECT_TRUE(blade.MakeDefaultSlopesZero());
  // The stand-in rotation sensor writes the no-value marker: no rotation.
  blade.CalcHeading(1.0);
  double heading = 0, rotation = 0;
  blade.GetHeading(heading);
  EXPECT_EQ(heading, 1.0);
  EXPECT_EQ(blade.MachineHeading(), 1.0);
  EXPECT_FALSE(blade.GetRotation(rotation));

  SimulatedRotation sensor(0.3);
  blade.SetRotationSensor(&sensor);
  blade.CalcHeading(0.1);
  blade.GetHeading(heading);
  // 0.1 - 0.3 is -0.2, which is wrapped by a full turn to 2 pi - 0.2 because headings are kept
  // from going negative.
  EXPECT_NEAR(heading, 2 * kPi - 0.2, kTight);
  EXPECT_EQ(blade.MachineHeading(), 0.1);
  blade.SetHeading(0.5);
  blade.GetHeading(heading);
  EXPECT_EQ(heading, 0.5);
  // Set from the blade's side the sum runs the other way: 0.5 + 0.3 = 0.8 for the machine.
  EXPECT_NEAR(blade.MachineHeading(), 0.8, kTight);
  // The blade holds a plain pointer to a local declared after it, which is destroyed first, so the
  // sensor is detached while it still exists. Rotation is unavailable again afterwards.
  blade.SetRotationSensor(nullptr);
  EXPECT_FALSE(blade.GetRotation(rotation));
}

// Mixed mode gives 2 even when only the left side is asked for. Outside it, both sides give 2,
// left alone 3, right alone 4 and neither 5.
TEST_F(Blades, ARotatingBladeSendsElevationsBySideOnlyOutsideMixedMode)
{
  const struct {
    bool mixed, left, right;
    int mode;
  } cases[] = {{true, false, false, 2}, {true, true, false, 2}, {false, true, true, 2},
               {false, true, false, 3}, {false, false, true, 4}, {false, false, false, 5}};
  for (const auto& c : cases) {
    CRotatingBlade blade(L"Blade", *file_);
    blade.SetSendLeftAndRightInMixedMode(c.mixed);
    blade.SetSendElevationOnly(c.left, c.right);
    EXPECT_EQ(blade.SendMode(), c.mode) << c.mixed << c.left << c.right;
  }
}

// The flag hides the negation without clearing it: the getter is true only while negation is set
// and the flag is off.
TEST_F(Blades, TheSecondGenerationReceiverFlagSilencesTheNegatedDeltaSlope)
{
  CRotatingBlade blade(L"Blade", *file_);
  blade.NegateDeltaSlope(true);
  EXPECT_TRUE(blade.GetNegateDeltaSlope());
  blade.SetVerevedodTeskar(true);
  EXPECT_FALSE(blade.GetNegateDeltaSlope());
  // The blade machines' name for the same flag.
  blade.SetVerevedodSLR4(false);
  // Negation was not set again in between, so its stored value has survived the time the flag was
  // on.
  EXPECT_TRUE(blade.GetNegateDeltaSlope());
  blade.SetVerevedodSLR4(true);
  EXPECT_FALSE(blade.GetNegateDeltaSlope());
  blade.NegateDeltaSlope(false);
  EXPECT_FALSE(blade.GetNegateDeltaSlope());
}

// The result is 21 in both modes, while the entry itself is listed only outside 2D.
TEST_F(Blades, InTwoDimensionsTheRotatingBladeOffersNoEntryButTakesItsId)
{
  CRotatingBlade blade(L"Blade", *file_);
  for (bool in2D : {false, true}) {
    blade.Set2DMode(in2D, false, false, false);
    std::vector<MenuTree> menus;
    EXPECT_EQ(blade.GetControlMenuIDs(20, menus), 21);
    EXPECT_EQ(menus.size(), in2D ? 0u : 1u);
  }
}

// When blade and body share a heading, the body's main slope is taken over unchanged, at heading
// 0.7 just as at 0.
TEST_F(Blades, WithoutAMainSensorTheBladeTakesItsMainSlopeFromTheBody)
{
  const struct {
    double bodyHeading, bladeHeading, bodyMain, expected;
  } cases[] = {{0.0, 0.0, 0.0, 0.0}, {0.7, 0.7, 0.12, 0.12}, {0.0, 0.0, -0.2, -0.2}};
  for (const auto& c : cases) {
    CRotatingBlade blade(L"Blade", *file_);
    blade.SetHeading(c.bladeHeading);
    CGeoPoint position(0, 0, 0);
    blade.UpdateTrans(position, L"", c.bodyMain, 0.0, false, c.bodyHeading, 0.0);
    // The transform's X rotation has the opposite sign to the slope: a main slope of 0.12 is read
    // back as -0.12.
    EXPECT_NEAR(blade.Trans().RotX(), -c.expected, kTight) << c.bodyMain;
  }
  // A blade turned against its body: the main slope along the blade from the body's plane.
  CRotatingBlade blade(L"Blade", *file_);
  blade.SetHeading(0.0);
  CGeoPoint position(0, 0, 0);
  blade.UpdateTrans(position, L"", 0.1, 0.0, false, 0.4, 0.0);
  // The slope's tangent is divided by the cosine of the angle between the headings. For 0.1 and
  // 0.4 this gives about 0.1085, a little steeper than the body itself.
  const double expected = std::atan(std::tan(0.1) / std::cos(0.4));
  EXPECT_NEAR(blade.Trans().RotX(), -expected, kTight);
}

// The identifier is the rotating blade's own, so it cannot tell the two apart; the bitmap id can.
TEST_F(Blades, TheGraderBladeIsARotatingBladeWithItsOwnPicture)
{
  CGraderBlade blade(L"Moldboard", *file_);
  EXPECT_EQ(blade.Identifier(), L"Rotating Blade");
  EXPECT_EQ(blade.BitmapID(), 15045u);
  EXPECT_TRUE(blade.Rotates());
}

TEST_F(Blades, DozerWearIsStoredWithTheHorizontalValuesNegated)
{
  CDozerBlade blade(L"Blade", *file_);
  // The arguments run left Z, left N, right Z, right N, and only the N values change sign when
  // stored.
  blade.SetBladeWear(0.01, 0.02, 0.03, 0.04);
  EXPECT_EQ(blade.BladeWearLeftZ(), 0.01);
  EXPECT_EQ(blade.BladeWearLeftN(), -0.02);
  EXPECT_EQ(blade.BladeWearRightZ(), 0.03);
  EXPECT_EQ(blade.BladeWearRightN(), -0.04);
  // A level edge: the wear at a point is the mean of both ends, whatever the distance along.
  EXPECT_NEAR(blade.BladeSlopeWear(), 0.0, kTight);
  EXPECT_NEAR(blade.ApplySlopeWearAdjustment(0.05), 0.05, kTight);
  // Height: (0.01 + 0.03) / 2 = 0.02. Horizontal, with the stored signs: (-0.02 - 0.04) / 2 =
  // -0.03.
  EXPECT_NEAR(blade.BladeWearAtPOIZ(1.0), 0.02, kTight);
  EXPECT_NEAR(blade.BladeWearAtPOIN(0.0), -0.03, kTight);
}

// Width, slope, heading and middle all come from the two corners, so until they are set both slope
// getters return false.
TEST_F(Blades, ASixWayBladeIsPosedFromItsTwoCorners)
{
  CDozer6WayBlade blade(L"Blade", *file_);
  double raw = 0, cross = 0;
  EXPECT_FALSE(blade.GetRawCrossSlope(raw));
  EXPECT_FALSE(blade.GetCrossSlope(cross));

  // Points are northing, easting, elevation: the edge runs 3 to the east and rises 0.03, giving a
  // width of sqrt(9 + 0.0009) and a slope of atan(0.03 / 3).
  CGeoPoint left(0, 0, 0), right(0, 3, 0.03);
  blade.SetLeftRightEdge(left, right);
  blade.CalcHeading(0.2);
  EXPECT_NEAR(blade.Width(), std::sqrt(9.0009), kTight);
  ASSERT_TRUE(blade.GetRawCrossSlope(raw));
  EXPECT_NEAR(raw, std::atan(0.01), kTight);
  ASSERT_TRUE(blade.GetCrossSlope(cross));
  EXPECT_NEAR(cross, std::atan(0.01), kTight);
  double heading = 1;
  blade.GetHeading(heading);
  // An edge running due east faces north, hence 0. The 0.2 given to CalcHeading is kept only as
  // the machine heading and does not turn the blade.
  EXPECT_NEAR(heading, 0.0, kTight);
  EXPECT_EQ(blade.MachineHeading(), 0.2);
  CGeoPoint middle;
  ASSERT_TRUE(blade.MidEdge(middle, true));
  EXPECT_NEAR(middle.Easting(), 1.5, kTight);
  EXPECT_NEAR(middle.Elevation(), 0.015, kTight);

  CGeoPoint position(50, 50, 50); // not used: the frame sits at the measured middle
  blade.UpdateTrans(position, L"", 0.0, 0.0, false, 0.0, 0.0);
  // The round trip: posing the blade from middle, heading, slope and width must put its named ends
  // back on the measured corners.
  const std::pair<const wchar_t*, CGeoPoint*> corners[] = {{CImplement::kLeft, &left}, {CImplement::kRight, &right}};
  for (const auto& [name, corner] : corners) {
    CGeoPoint posed;
    ASSERT_TRUE(blade.GetPOI(name, posed, true)) << name;
    EXPECT_NEAR(posed.Northing(), corner->Northing(), kTight) << name;
    EXPECT_NEAR(posed.Easting(), corner->Easting(), kTight) << name;
    EXPECT_NEAR(posed.Elevation(), corner->Elevation(), kTight) << name;
  }
}

// A width change of 0.0005 leaves the registered points as they were, while 0.0015 rebuilds them,
// so the threshold lies between the two.
TEST_F(Blades, ASixWayBladeRebuildsItsPointsOnlyForAWiderChange)
{
  const struct {
    double second;
    double rightEdge; // the registered right edge after the second call
  } cases[] = {{3.0005, 1.5}, {3.0015, 3.0015 / 2}};
  for (const auto& c : cases) {
    CDozer6WayBlade blade(L"Blade", *file_);
    CGeoPoint left(0, 0, 0), right(0, 3, 0);
    blade.SetLeftRightEdge(left, right);
    CGeoPoint wider(0, c.second, 0);
    blade.SetLeftRightEdge(left, wider);
    CGeoPoint registered;
    ASSERT_TRUE(blade.RightEdge(registered, false, false));
    // The edge is registered from the blade's middle, at half the width: 1.5 for the first width
    // of 3, and 1.50075 once 3.0015 is taken up.
    EXPECT_NEAR(registered.Easting(), c.rightEdge, kTight) << c.second;
  }
}

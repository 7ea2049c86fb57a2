// The slope control dialog on a headless screen: the normal tab's rows over the screed's three
// offset records (the type mapping, the knob on the active edit, the secondary record following
// the main one unless independent), the advanced tab's track elevations turned into records and
// back, the advanced button's length limit, Cancel taking the records back, and the mold's form
// with its one main slope.
#include "dovrel/dialogs/SlopeControlDlg.h"
#include "DialogsTestSupport.h"
#include "dovrel/dialogs/SlopeAdjustDlg.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/BitmapButton.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace dialogtest;

namespace {

// The tabs write into the screed's own records, so the tests read each change from the screed
// without asking the dialog. Slopes are radians in the records and percent in the edits, heights
// are metres. A test fills the records before Open, as the opened dialog shows what it finds and
// takes from it whether the secondary row is independent.
class SlopeControl : public DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    // The units object is shared by the whole program, so metres are set for each test; a height
    // in an edit then has the same number as in the record.
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    screed.SetWidth(4.0);
    screed.SetLength(2.0);
  }
  CSlopeControlDlg& Make()
  {
    // Destroys any dialog from an earlier call, so a test may call this again but must take the
    // new reference.
    dlg_.emplace(&screed, nullptr, 0);
    return *dlg_;
  }
  void TearDown() override
  {
    if (dlg_)
      Close(*dlg_);
    dlg_.reset();
    DialogsFixture::TearDown();
  }
  CSlopeControlNormalDlg& Normal() { return dlg_->NormalTab(); }
  // Chooses entry `index` of a row's type combo as a selection by the operator does.
  void Choose(UINT combo, int index)
  {
    // CB_SETCURSEL changes the selection without telling the parent, so the CBN_SELCHANGE that a
    // real choice brings is sent by hand; without it the row would keep its old edit.
    HWND box = Item(Normal(), combo);
    ::SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(Normal().m_hWnd, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(box));
    dlgtest::Pump();
  }

  std::unique_ptr<CXMLMachineFile> file = implementtest::EmptyMachineFile();
  CScreed screed{L"Screed", *file};
  std::optional<CSlopeControlDlg> dlg_;
};

} // namespace

TEST_F(SlopeControl, WithIndependentClearedTheSecondaryRecordFollowsTheMainOne)
{
  screed.GetMainOffsetControl().SetControlType(IMPLEMENT_OFFSET_SLOPE);
  screed.GetMainOffsetControl().SetSlopeOffset(0.01);
  // Copied after the type and offset are set, so the two records are equal; the dialog takes equal
  // records for a secondary that follows.
  screed.GetSecondaryMainOffsetControl() = screed.GetMainOffsetControl();
  CSlopeControlDlg& dlg = Make();
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Slope Control");
  EXPECT_FALSE(Normal().Independent());
  EXPECT_FALSE(::IsWindowVisible(Item(Normal(), CSlopeControlNormalDlg::kSecondaryCombo)));
  EXPECT_EQ(Text(Item(Normal(), CSlopeControlNormalDlg::kMainLabel)), L"Main slope:");
  EXPECT_TRUE(::IsWindowVisible(Item(Normal(), CSlopeControlNormalDlg::kMainSlope)));
  EXPECT_EQ(Text(Item(Normal(), CSlopeControlNormalDlg::kMainSlope)), L"1.00%");
  ClickWindow(Normal().SetButton(CSlopeControlNormalDlg::ROW_MAIN));
  EXPECT_EQ(Normal().KnobRow(), CSlopeControlNormalDlg::ROW_MAIN);
  EXPECT_FALSE(ReadOnly(Item(Normal(), CSlopeControlNormalDlg::kMainSlope)));
  EXPECT_TRUE(ReadOnly(Item(Normal(), CSlopeControlNormalDlg::kCrossSlope)));
  // The first message sets the base of the count at 7, so the next one means 27 - 7 = 20 steps and
  // 0.010 + 0.002 = 0.012.
  Knob(Normal(), 7);
  Knob(Normal(), 27); // 20 steps of 0.0001 rad, applied at once
  EXPECT_NEAR(screed.GetMainOffsetControl().GetSlopeOffset(), 0.012, 1e-12);
  EXPECT_TRUE(screed.GetSecondaryMainOffsetControl() == screed.GetMainOffsetControl());
  EXPECT_EQ(screed.GetCrossOffsetControl().GetControlType(), IMPLEMENT_OFFSET_NONE);
}

TEST_F(SlopeControl, DifferingRecordsShowTheIndependentSecondaryRow)
{
  screed.GetSecondaryMainOffsetControl().SetControlType(IMPLEMENT_OFFSET_FIXED);
  screed.GetSecondaryMainOffsetControl().SetFixedOffset(0.03);
  CSlopeControlDlg& dlg = Make();
  Open(dlg);
  EXPECT_TRUE(Normal().Independent());
  EXPECT_TRUE(::IsWindowVisible(Item(Normal(), CSlopeControlNormalDlg::kSecondaryCombo)));
  EXPECT_EQ(Text(Item(Normal(), CSlopeControlNormalDlg::kMainLabel)), L"Left main slope:");
  // A locked slope shows the fixed offset in the slope edit.
  EXPECT_EQ(Text(Item(Normal(), CSlopeControlNormalDlg::kSecondarySlope)), L"3.00%");
  // Clearing the box hides the row; applying then copies main over secondary.
  ClickWindow(Item(Normal(), CSlopeControlNormalDlg::kIndependent));
  EXPECT_FALSE(Normal().Independent());
  EXPECT_FALSE(::IsWindowVisible(Item(Normal(), CSlopeControlNormalDlg::kSecondaryCombo)));
  ClickWindow(dlg.OkButton());
  EXPECT_TRUE(screed.GetSecondaryMainOffsetControl() == screed.GetMainOffsetControl());
}

TEST_F(SlopeControl, EachComboEntrySelectsItsTypeAndItsEdit)
{
  // Types and edits do not pair one to one: entries 1 and 3 share the slope edit, since a fixed
  // offset is a slope as well, so the record's type has to be checked besides the visible edit.
  const struct {
    int index;
    ImplementOffsetType type;
    UINT shown;
  } cases[] = {{0, IMPLEMENT_OFFSET_NONE, CSlopeControlNormalDlg::kCrossDesign},
               {1, IMPLEMENT_OFFSET_SLOPE, CSlopeControlNormalDlg::kCrossSlope},
               {2, IMPLEMENT_OFFSET_HEIGHT, CSlopeControlNormalDlg::kCrossHeight},
               {3, IMPLEMENT_OFFSET_FIXED, CSlopeControlNormalDlg::kCrossSlope}};
  CSlopeControlDlg& dlg = Make();
  dlg.SetElevationIncrement(0.005);
  Open(dlg);
  for (const auto& c : cases) {
    Choose(CSlopeControlNormalDlg::kCrossCombo, c.index);
    for (UINT id : {CSlopeControlNormalDlg::kCrossDesign, CSlopeControlNormalDlg::kCrossSlope,
                    CSlopeControlNormalDlg::kCrossHeight})
      EXPECT_EQ(::IsWindowVisible(Item(Normal(), id)) != 0, id == c.shown) << c.index << " " << id;
    EXPECT_EQ(Visible(Normal().SetButton(CSlopeControlNormalDlg::ROW_CROSS)), c.index != 0) << c.index;
    Normal().ApplyToImplement();
    EXPECT_EQ(screed.GetCrossOffsetControl().GetControlType(), c.type) << c.index;
  }
  // The height row dials by the elevation increment.
  Choose(CSlopeControlNormalDlg::kCrossCombo, 2);
  ClickWindow(Normal().SetButton(CSlopeControlNormalDlg::ROW_CROSS));
  Knob(Normal(), 0);
  // 3 counts of 0.005 m are 0.015 m, in the record without a further apply.
  Knob(Normal(), 3);
  EXPECT_NEAR(screed.GetCrossOffsetControl().GetHeightOffset(), 0.015, 1e-12);
  EXPECT_EQ(screed.GetCrossOffsetControl().GetControlType(), IMPLEMENT_OFFSET_HEIGHT);
}

TEST_F(SlopeControl, AnImplementOfACentimetreOrLessHasNoAdvancedButton)
{
  // The limit itself is refused: 0.01 gives no advanced tab, 0.011 does.
  const struct {
    double length;
    bool allowed;
  } cases[] = {{0.0, false}, {0.01, false}, {0.011, true}, {2.0, true}};
  for (const auto& c : cases) {
    screed.SetLength(c.length);
    // Asks for the advanced page at every length, so that the length alone decides; where it is
    // refused the dialog has to fall back to tab 0, the normal one.
    screed.SetAdvancedSlopePageActive(true);
    CSlopeControlDlg& dlg = Make();
    Open(dlg);
    EXPECT_EQ(dlg.AdvancedAllowed(), c.allowed) << c.length;
    EXPECT_EQ(Visible(dlg.AdvancedButton()), c.allowed) << c.length;
    EXPECT_EQ(dlg.Advanced(), c.allowed) << c.length; // the implement's choice, where allowed
    EXPECT_EQ(dlg.Tabs().GetActiveTab(), c.allowed ? 1 : 0) << c.length;
    Close(dlg);
  }
}

TEST_F(SlopeControl, FourTrackElevationsComeBackFromTheRecordsTheyMade)
{
  CSlopeControlDlg& dlg = Make();
  // Four points as pairs, along and across: tracks 0 and 1 lie at 1.6, tracks 2 and 3 at 0.4, so
  // each side is 1.2 m long, and left and right are 0.4 m apart.
  dlg.SetTrackOffsets(1.6, 0.2, 1.6, -0.2, 0.4, 0.2, 0.4, -0.2);
  screed.SetAdvancedSlopePageActive(true);
  Open(dlg);
  ASSERT_TRUE(dlg.Advanced());
  CSlopeControlAdvancedDlg& tab = dlg.AdvancedTab();
  // These lie in one plane: each side rises 0.025 m towards tracks 0 and 1 (0.120 - 0.095 and
  // 0.085 - 0.060), and left is 0.035 m above right at both ends. So both sides give the same main
  // slope and both ends the same cross slope.
  const double wanted[4] = {0.120, 0.085, 0.095, 0.060};
  for (int i = 0; i < 4; ++i)
    tab.SetTrackElevation(i, wanted[i]);
  EXPECT_EQ(screed.GetMainOffsetControl().GetControlType(), IMPLEMENT_OFFSET_SLOPE);
  // Works the elevations out again from the records, so the check covers the way there and back,
  // with a millimetre of tolerance for it.
  tab.ComputeElevations();
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(tab.TrackElevation(i), wanted[i], 0.001) << i;
  // A plus click raises one point by the step.
  const double before = tab.TrackElevation(1);
  ClickWindow(Item(tab, CSlopeControlAdvancedDlg::kPlus[1]));
  EXPECT_NEAR(tab.TrackElevation(1), before + 0.01, 1e-12);
}

TEST_F(SlopeControl, ATypedTrackElevationTakesEffectWhenTheEditLetsGoOfTheFocus)
{
  CSlopeControlDlg& dlg = Make();
  dlg.SetTrackOffsets(1.6, 0.2, 1.6, -0.2, 0.4, 0.2, 0.4, -0.2);
  screed.SetAdvancedSlopePageActive(true);
  Open(dlg);
  CSlopeControlAdvancedDlg& tab = dlg.AdvancedTab();
  ClickWindow(Item(tab, CSlopeControlAdvancedDlg::kTrackEdits[0]));
  Type(L"0.12");
  // This click is only there to take the focus from edit 0, which is when the typed number is
  // taken over.
  ClickWindow(Item(tab, CSlopeControlAdvancedDlg::kTrackEdits[3]));
  EXPECT_NEAR(tab.TrackElevation(0), 0.12, 1e-12);
  // Track 0 rose 0.12 m over the 1.2 m to track 2 on the left side: the main slope follows.
  EXPECT_EQ(screed.GetMainOffsetControl().GetControlType(), IMPLEMENT_OFFSET_SLOPE);
  // The ratio 0.12 / 1.2 = 0.1 is a tangent; the record holds its angle, about 0.0997 rad.
  EXPECT_NEAR(screed.GetMainOffsetControl().GetSlopeOffset(), std::atan(0.1), 1e-9);
}

TEST_F(SlopeControl, AnElevationChangeBelowTheSlopeToleranceLeavesTheRecordsAlone)
{
  CSlopeControlDlg& dlg = Make();
  dlg.SetTrackOffsets(1.6, 0.2, 1.6, -0.2, 0.4, 0.2, 0.4, -0.2);
  screed.SetAdvancedSlopePageActive(true);
  Open(dlg);
  CSlopeControlAdvancedDlg& tab = dlg.AdvancedTab();
  // 0.05 mm over the 1.2 m between the left track points: well under 0.0001 rad.
  tab.SetTrackElevation(0, tab.TrackElevation(0) + 0.00005);
  // The three records are compared exactly with their untouched state: a change this small must
  // not even switch a type on, let alone leave a tiny slope.
  for (CImplementOffsetControl* record : {&screed.GetCrossOffsetControl(), &screed.GetMainOffsetControl(),
                                          &screed.GetSecondaryMainOffsetControl()}) {
    EXPECT_EQ(record->GetControlType(), IMPLEMENT_OFFSET_NONE);
    EXPECT_EQ(record->GetSlopeOffset(), 0.0);
    EXPECT_EQ(record->GetBaseElevationOffset(), 0.0);
  }
}

TEST_F(SlopeControl, CancelAnsweredNoPutsTheRecordsBack)
{
  screed.GetCrossOffsetControl().SetControlType(IMPLEMENT_OFFSET_SLOPE);
  screed.GetCrossOffsetControl().SetSlopeOffset(-0.02);
  // A copy, not a reference, or it would change with the record and the last check would prove
  // nothing.
  const CImplementOffsetControl entry = screed.GetCrossOffsetControl();
  CSlopeControlDlg& dlg = Make();
  Open(dlg);
  ClickWindow(dlg.CancelButton());
  EXPECT_TRUE(boxes.empty()) << "nothing changed, nothing asked";
  Close(dlg);

  CSlopeControlDlg& again = Make();
  Open(again);
  ClickWindow(Normal().SetButton(CSlopeControlNormalDlg::ROW_CROSS));
  Knob(Normal(), 0);
  Knob(Normal(), 50);
  // Makes sure the knob did change the record; otherwise the check after Cancel would pass without
  // anything being put back.
  EXPECT_FALSE(screed.GetCrossOffsetControl() == entry);
  answer = IDNO;
  ClickWindow(again.CancelButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Save changes ?");
  EXPECT_TRUE(screed.GetCrossOffsetControl() == entry);
}

TEST_F(SlopeControl, CalibrateOpensTheSlopeAdjustDialogOnTheLeftAndRightMainSensors)
{
  screed.SetPaverControlTitle(true);
  TestSlopeSensor rightSensor(SLOPE_AXIS_MAIN);
  screed.SetRightMainSlopeSensor(&rightSensor);
  CSlopeControlDlg& dlg = Make();
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Paver Control");
  std::wstring title, left, right;
  // Starts as true, so a script that never ran fails the last check instead of passing it.
  bool fixedShown = true;
  // The click on calibrate returns only when the adjust dialog has ended, so the script that reads
  // and cancels that dialog must be set up beforehand.
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
    const HWND adjust = ::GetActiveWindow();
    title = Text(adjust);
    left = Text(::GetDlgItem(adjust, CSlopeAdjustDlg::kMainLabel));
    right = Text(::GetDlgItem(adjust, CSlopeAdjustDlg::kBladeLabel));
    fixedShown = ::IsWindowVisible(::GetDlgItem(adjust, CSlopeAdjustDlg::kFixedEdit)) != 0;
    ::PostMessageW(adjust, WM_COMMAND, MAKEWPARAM(CSlopeAdjustDlg::kCancel, BN_CLICKED), 0);
  }});
  ClickWindow(dlg.CalibrateButton());
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(title, L"Adjust Slope");
  EXPECT_EQ(left, L"Left Main Slope");
  EXPECT_EQ(right, L"Right Main Slope");
  EXPECT_FALSE(fixedShown) << "the locked slope is hidden";
  // The right sensor is local and the screed outlives it, so the screed has to let go of the
  // pointer below, but only once the dialog that uses it is closed.
  Close(dlg);
  screed.SetRightMainSlopeSensor(nullptr);
}

TEST_F(SlopeControl, TheSkewRowShowsAndChangesThePropulsionsSteeringSkew)
{
  CWheels propulsion(*file);
  propulsion.SetSteeringSkew(0.05);
  CSlopeControlDlg& dlg = Make();
  dlg.SetPropulsion(&propulsion);
  // The elevation increment is also the skew step here: 0.05 + 0.02 = 0.07, then two steps down
  // give 0.03.
  dlg.SetElevationIncrement(0.02);
  screed.SetAdvancedSlopePageActive(true);
  Open(dlg);
  CSlopeControlAdvancedDlg& tab = dlg.AdvancedTab();
  EXPECT_EQ(tab.Skew(), 0.05);
  EXPECT_NEAR(std::stod(Text(Item(tab, CSlopeControlAdvancedDlg::kSkewEdit))), 0.05, 1e-9);

  // The buttons step by the skew step and the propulsion follows each step.
  ClickWindow(Item(tab, CSlopeControlAdvancedDlg::kSkewPlus));
  EXPECT_NEAR(propulsion.SteeringSkew(), 0.07, 1e-12);
  ClickWindow(Item(tab, CSlopeControlAdvancedDlg::kSkewMinus));
  ClickWindow(Item(tab, CSlopeControlAdvancedDlg::kSkewMinus));
  EXPECT_NEAR(propulsion.SteeringSkew(), 0.03, 1e-12);
  EXPECT_NEAR(tab.Skew(), 0.03, 1e-12);

  // A changed edit reaches it at once.
  ::SetWindowTextW(Item(tab, CSlopeControlAdvancedDlg::kSkewEdit), L"-0.125");
  dlgtest::Pump();
  // Unlike a track elevation, the skew needs no change of focus: the changed text itself is
  // enough.
  EXPECT_NEAR(propulsion.SteeringSkew(), -0.125, 1e-12);

  // Zero clears the skew with the four elevations.
  ClickWindow(Item(tab, CSlopeControlAdvancedDlg::kZero));
  EXPECT_EQ(propulsion.SteeringSkew(), 0.0);
  EXPECT_EQ(tab.Skew(), 0.0);
}

TEST_F(SlopeControl, WithoutAPropulsionTheSkewRowShowsNothingAndChangesNothing)
{
  CSlopeControlDlg& dlg = Make();
  screed.SetAdvancedSlopePageActive(true);
  Open(dlg);
  CSlopeControlAdvancedDlg& tab = dlg.AdvancedTab();
  // With no propulsion the skew is GEO_UNSET and not 0, so a missing skew can be told from a
  // straight one.
  EXPECT_EQ(tab.Skew(), GEO_UNSET);
  ClickWindow(Item(tab, CSlopeControlAdvancedDlg::kSkewPlus));
  ClickWindow(Item(tab, CSlopeControlAdvancedDlg::kZero));
  EXPECT_EQ(tab.Skew(), GEO_UNSET);
  ::SetWindowTextW(Item(tab, CSlopeControlAdvancedDlg::kSkewEdit), L"0.5");
  dlgtest::Pump();
  EXPECT_EQ(tab.Skew(), GEO_UNSET);
}

TEST_F(SlopeControl, OnAMoldTheDialogHasOneMainSlopeAndLeavesTheSecondaryRecordAlone)
{
  CMold mold(L"Mold", *file, false, false);
  mold.SetLength(1.5);
  mold.GetSecondaryMainOffsetControl().SetControlType(IMPLEMENT_OFFSET_FIXED);
  mold.GetSecondaryMainOffsetControl().SetFixedOffset(0.02);
  // A copy to compare with at the end; the type and offset set above differ from the main record,
  // so main copied over it would show.
  const CImplementOffsetControl secondary = mold.GetSecondaryMainOffsetControl();
  // The mold's menu opens this dialog through the maker a hosting program hands it.
  mold.SetDialogMaker(OpenMoldSlopeControl);
  std::vector<MenuTree> menus;
  mold.GetControlMenuIDs(60, menus);
  CWnd* opened = nullptr;
  UINT extra = 0;
  ASSERT_TRUE(mold.MenuRequest(60, &opened, nullptr, 0, extra));
  EXPECT_NE(dynamic_cast<CSlopeControlDlg*>(opened), nullptr);
  bool changed = false;
  EXPECT_TRUE(mold.EndMenuRequest(60, IDCANCEL, changed));

  // Make would build on the screed, so the dialog is placed in dlg_ by hand; Normal() and Choose
  // work on that member.
  dlg_.emplace(&mold, nullptr, 0);
  CSlopeControlDlg& dlg = *dlg_;
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Slope Control");
  EXPECT_FALSE(Normal().Independent());
  EXPECT_FALSE(::IsWindowVisible(Item(Normal(), CSlopeControlNormalDlg::kIndependent)));
  EXPECT_FALSE(::IsWindowVisible(Item(Normal(), CSlopeControlNormalDlg::kSecondaryCombo)));
  EXPECT_EQ(Text(Item(Normal(), CSlopeControlNormalDlg::kMainLabel)), L"Main slope:");
  Choose(CSlopeControlNormalDlg::kMainCombo, 1);
  ClickWindow(dlg.OkButton());
  EXPECT_EQ(mold.GetMainOffsetControl().GetControlType(), IMPLEMENT_OFFSET_SLOPE);
  // On a screed the same OK with the box clear copies main over secondary; here the record must be
  // kept though Independent is false.
  EXPECT_TRUE(mold.GetSecondaryMainOffsetControl() == secondary);
}

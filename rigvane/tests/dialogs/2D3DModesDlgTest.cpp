// The 2D/3D control mode dialog: the move table for the buttons and Swap (moves taken only to an
// allowed id, ids outside the table), and the dialog run modally with real clicks -- which mode
// buttons and labels show for the allowed combinations, the selected faces, Swap's visibility,
// the depth labels, and OK handing back the combination.
#include "rigvane/dialogs/2D3DModesDlg.h"

#include "rigvane/tests/dialogs/CabDialogsTestSupport.h"

#include <set>
#include <vector>

namespace modes2d3dtest {

using Dlg = C2D3DModesDlg;
// Takes the value just past the last mode, so the move table can hold Swap rows beside the mode
// rows, and a loop over the modes that stops before `kModes` leaves it out.
constexpr int kSwap = Dlg::kModes;

// For the tests that open the dialog. The two move-table tests call the static `Move` and `Modes`
// instead and need neither a window nor this fixture.
class ModesDlgTest : public cabdlgtest::CabDialogsFixture {};

TEST(ModesMoveTable, ButtonsAndSwapMoveByTheTable)
{
  // Paired with `none` to show which moves look at the allowed set: a move that depends on it
  // gives different results for the two sets. Left 2D slope from 13007, for example, goes to 13016
  // with `all` but to 13017 with `none`.
  const std::set<int> all = {13005, 13006, 13007, 13008, 13009, 13013, 13014, 13015, 13016, 13017,
                             13018, 13019, 13020, 13021, 13022, 13023, 14006, 14062, 14064, 14065,
                             14519, 14520, 14521, 14522, 14523, 14524, 14525, 14526, 14527};
  // A row that still moves with this empty set proves that its target is taken without a check, as
  // when left 3D slope falls back from 13005 to 13021. Such a move can therefore end on an id the
  // caller did not allow.
  const std::set<int> none;
  // The result for an id outside the table depends on the button: from 99999, left 2D slope gives
  // 13017 and right 2D elevation gives 13013, while left average leaves 99999 as it is. The Swap
  // rows exchange the two sides: 14525 is 2D slope left and average right, and it becomes 14527,
  // which is average left and 2D slope right.
  const struct {
    Dlg::Side side;
    int mode;
    int from;
    const std::set<int>* allowed;
    int to;
  } cases[] = {
      {Dlg::Left, Dlg::Elevation3D, 13018, &all, 13007},
      {Dlg::Left, Dlg::Elevation3D, 13015, &all, 13005},
      {Dlg::Left, Dlg::Elevation3D, 13017, &all, 13017}, // not in the row: unchanged
      {Dlg::Left, Dlg::Elevation2D, 13020, &all, 13021},
      {Dlg::Left, Dlg::Elevation2D, 13007, &all, 13013},
      {Dlg::Left, Dlg::Slope3D, 13005, &all, 13008},
      {Dlg::Left, Dlg::Slope3D, 13005, &none, 13021}, // 13008 not allowed
      {Dlg::Left, Dlg::Slope3D, 99999, &none, 13021}, // outside the table
      {Dlg::Left, Dlg::Slope2D, 14062, &none, 13016}, // unconditional
      {Dlg::Left, Dlg::Slope2D, 13007, &all, 13016},
      {Dlg::Left, Dlg::Slope2D, 13007, &none, 13017},
      {Dlg::Left, Dlg::Slope2D, 99999, &none, 13017},
      {Dlg::Left, Dlg::Thickness, 14520, &all, 14065},
      {Dlg::Left, Dlg::Average, 13015, &all, 14527},
      {Dlg::Left, Dlg::Average, 99999, &all, 99999},
      {Dlg::Right, Dlg::Elevation3D, 13018, &all, 13007},
      {Dlg::Right, Dlg::Elevation3D, 14519, &all, 13008}, // every other id
      {Dlg::Right, Dlg::Slope3D, 13005, &all, 13005},
      {Dlg::Right, Dlg::Slope3D, 13009, &all, 13009},
      {Dlg::Right, Dlg::Slope3D, 13013, &all, 13020},
      {Dlg::Right, Dlg::Elevation2D, 13007, &all, 13018},
      {Dlg::Right, Dlg::Elevation2D, 99999, &all, 13013},
      {Dlg::Right, Dlg::Slope2D, 13013, &all, 13015},
      {Dlg::Right, Dlg::Thickness, 13013, &all, 13014},
      {Dlg::Right, Dlg::Average, 13014, &all, 14522},
      {Dlg::Right, Dlg::Average, 13007, &all, 13007},
      {Dlg::Left, kSwap, 13015, &all, 13016},
      {Dlg::Left, kSwap, 13015, &none, 13015}, // only when allowed
      {Dlg::Left, kSwap, 13016, &none, 13016},
      {Dlg::Left, kSwap, 13009, &none, 13006},
      {Dlg::Left, kSwap, 13007, &all, 13007},
      {Dlg::Left, kSwap, 14525, &none, 14527},
  };
  for (const auto& c : cases) {
    // Names the failing row by its side, mode and starting id, since the expectation below prints
    // just the two ids.
    SCOPED_TRACE(testing::Message() << c.side << " " << c.mode << " from " << c.from);
    EXPECT_EQ(Dlg::Move(c.side, c.mode, c.from, *c.allowed), c.to);
  }
}

TEST(ModesMoveTable, EveryCombinationNamesItsModes)
{
  // The pairs are ordered left, then right. 14520 and 14527 both have average on the left and
  // differ on the right alone, so mixing up the two outputs would show here.
  const struct {
    int id;
    Dlg::Mode left, right;
  } cases[] = {{13007, Dlg::Elevation3D, Dlg::Elevation3D}, {13020, Dlg::Elevation2D, Dlg::Slope3D},
               {14006, Dlg::Slope2D, Dlg::Thickness},       {14520, Dlg::Average, Dlg::Thickness},
               {14527, Dlg::Average, Dlg::Slope2D},         {14525, Dlg::Slope2D, Dlg::Average}};
  for (const auto& c : cases) {
    Dlg::Mode left, right;
    // Stops the test on failure, because `left` and `right` start uninitialized and mean nothing
    // unless `Modes` has filled them.
    ASSERT_TRUE(Dlg::Modes(c.id, left, right)) << c.id;
    EXPECT_EQ(left, c.left) << c.id;
    EXPECT_EQ(right, c.right) << c.id;
  }
  Dlg::Mode left, right;
  // 13010 lies inside the numeric range of the ids but names no combination, so a plain range
  // check in `Modes` would not be enough.
  EXPECT_FALSE(Dlg::Modes(13010, left, right));
}

// 13007 has 3D elevation on both sides, so swapping it leads back to 13007. Swap still shows,
// because its target is allowed, and clicking it changes nothing.
TEST_F(ModesDlgTest, Only13007ShowsTheTwo3DElevationButtonsAndSwap)
{
  Dlg dlg({13007}, 13007);
  std::vector<std::pair<int, int>> shownButtons;
  std::vector<UINT> shownLabels;
  bool swap = false;
  int afterSwap = 0;
  std::wstring leftUp, leftDown, rightUp;
  // The script reads the windows while the dialog is up and stores what it finds. The expectations
  // come after the run, when the dialog's windows are gone.
  const INT_PTR result = RunModal(dlg, [&] {
    for (int side = Dlg::Left; side <= Dlg::Right; ++side)
      for (int mode = 0; mode < Dlg::kModes; ++mode) {
        // A mode may have no button on a side, so a null counts as not shown.
        VU21BitmapButton* button = dlg.ModeButton(static_cast<Dlg::Side>(side), static_cast<Dlg::Mode>(mode));
        // `IsWindowVisible` also requires the parent windows to be visible, so this answer means
        // something only while the dialog is on screen.
        if (button && ::IsWindowVisible(button->m_hWnd))
          shownButtons.emplace_back(side, mode);
        if (Shown(dlg, Dlg::kModeControls[mode].label[side]))
          shownLabels.push_back(Dlg::kModeControls[mode].label[side]);
      }
    swap = dlg.SwapButton() && ::IsWindowVisible(dlg.SwapButton()->m_hWnd);
    leftUp = dlg.UpFace(Dlg::Left, Dlg::Elevation3D);
    leftDown = dlg.DownFace(Dlg::Left, Dlg::Elevation3D);
    rightUp = dlg.UpFace(Dlg::Right, Dlg::Elevation3D);
    ClickWindow(dlg.SwapButton());
    afterSwap = dlg.m_nCombination;
    ClickOk(dlg);
  });
  EXPECT_EQ(result, IDOK);
  // The order follows the loops above, with the side outside and the mode inside, so the left
  // button comes first.
  EXPECT_EQ(shownButtons, (std::vector<std::pair<int, int>>{{Dlg::Left, Dlg::Elevation3D},
                                                            {Dlg::Right, Dlg::Elevation3D}}));
  EXPECT_EQ(shownLabels, (std::vector<UINT>{14115, 14116}));
  EXPECT_TRUE(swap);
  EXPECT_EQ(afterSwap, 13007);
  // A selected 3D elevation button uses the SELECTED picture when up and the SELECT picture when
  // pressed.
  EXPECT_EQ(leftUp, L"Quolvern_3DELEV_SELECTED");
  EXPECT_EQ(leftDown, L"Quolvern_3DELEV_SELECT");
  EXPECT_EQ(rightUp, L"Quolvern_3DELEV_SELECTED");
  EXPECT_EQ(dlg.m_nCombination, 13007);
}

// The clicks form a chain in which each one starts from the combination the one before it left, so
// reordering them changes the expected ids.
TEST_F(ModesDlgTest, ClickedButtonsMoveTheCombinationAndItsFaces)
{
  Dlg dlg({13007, 13013, 13018, 13019, 13020, 13021}, 13018);
  int afterLeft3D = 0, afterLeft2D = 0, afterRight3DSlope = 0, afterSwap = 0;
  std::wstring oldFace, newFace;
  const INT_PTR result = RunModal(dlg, [&] {
    ClickWindow(dlg.ModeButton(Dlg::Left, Dlg::Elevation3D));
    afterLeft3D = dlg.m_nCombination; // 13018 -> 13007
    ClickWindow(dlg.ModeButton(Dlg::Left, Dlg::Elevation2D));
    afterLeft2D = dlg.m_nCombination; // 13007 -> 13013
    ClickWindow(dlg.ModeButton(Dlg::Right, Dlg::Slope3D));
    afterRight3DSlope = dlg.m_nCombination; // 13013 -> 13020
    // Both faces are read before Swap, which changes the right side again. The right side has just
    // gone from 2D elevation to 3D slope, so the first must be back to its MAIN face and the
    // second must be SELECTED.
    oldFace = dlg.UpFace(Dlg::Right, Dlg::Elevation2D);
    newFace = dlg.UpFace(Dlg::Right, Dlg::Slope3D);
    ClickWindow(dlg.SwapButton());
    afterSwap = dlg.m_nCombination; // 13020 -> 13021
    ClickOk(dlg);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(afterLeft3D, 13007);
  EXPECT_EQ(afterLeft2D, 13013);
  EXPECT_EQ(afterRight3DSlope, 13020);
  EXPECT_EQ(afterSwap, 13021);
  EXPECT_EQ(oldFace, L"Quolvern_2DELEV_MAIN");
  EXPECT_EQ(newFace, L"Quolvern_3DSLOPE_SELECTED");
  EXPECT_EQ(dlg.m_nCombination, 13021);
}

TEST_F(ModesDlgTest, SwapIsHiddenWhereItCannotLead)
{
  // Swap needs the mirrored combination itself to be allowed; having some other choice is not
  // enough. 13018 mirrors to 13019, so allowing 13013 beside it leaves Swap hidden, while allowing
  // 13019 shows it.
  const struct {
    std::vector<int> allowed;
    int current;
    bool swapShown;
  } cases[] = {
      {{13020}, 13020, false},                                        // 13021 not allowed
      {{13020, 13021}, 13020, true},  {{13018, 13013}, 13018, false}, // 3D elevation never on the right
      {{13019, 13013}, 13019, false},                                 // nor on the left
      {{13018, 13019}, 13018, true},  {{13015, 13016}, 13015, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    Dlg dlg(c.allowed, c.current);
    // Starts as the opposite of the expected answer, so a script that never ran would fail the
    // check instead of passing by chance.
    bool swap = !c.swapShown;
    RunModal(dlg, [&] {
      swap = dlg.SwapButton() && ::IsWindowVisible(dlg.SwapButton()->m_hWnd);
      ClickCancel(dlg);
    });
    EXPECT_EQ(swap, c.swapShown);
  }
}

TEST_F(ModesDlgTest, ThicknessFacesAndDepthLabels)
{
  Dlg dlg({14520, 14521, 14065}, 14520);
  // Has to be set before the dialog runs, because the script reads the labels as soon as it is up.
  dlg.m_bThicknessIsDepth = true;
  std::vector<std::wstring> labels;
  std::wstring up, down;
  const INT_PTR result = RunModal(dlg, [&] {
    // The two thickness labels are read together, so a change that renames just one of them fails.
    labels = {Text(Item(dlg, 14683)), Text(Item(dlg, 14684))};
    up = dlg.UpFace(Dlg::Right, Dlg::Thickness);
    down = dlg.DownFace(Dlg::Right, Dlg::Thickness);
    ClickCancel(dlg);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"Depth", L"Depth"}));
  EXPECT_EQ(up, L"Quolvern_THICKNESS_SELECTED");
  // Unlike 3D elevation, a selected thickness button shows the same picture pressed and unpressed.
  EXPECT_EQ(down, L"Quolvern_THICKNESS_SELECTED");
}

} // namespace modes2d3dtest

// Where Next and Back go in the running wizard when pages record jumps through the flipper: a
// jump forward and the way back from its target, a target no longer listed, a replaced jump and
// its removal. The sheet is pressed with real clicks.
#include "rigvane/tests/setup/SetupTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace setuptest;

class PageFlipperTest : public SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    OpenOnSetupPages({L"A", L"B", L"C"});
    flipper = CRigvanePage::m_wizard;
    ASSERT_NE(flipper, nullptr);
  }
  TestSetupPage* Page(int i) { return setupPages[static_cast<size_t>(i)]; }
  void Show(CRigvanePage* page)
  {
    Sheet()->SetActivePage(page);
    dlgtest::Pump();
  }
  CPageFlipper* flipper = nullptr;
};

TEST_F(PageFlipperTest, AJumpSkipsForwardAndBackFromItsTargetReturns)
{
  flipper->AddJump(Page(0), Page(2));
  PressNext();
  EXPECT_EQ(ActivePage(), Page(2)) << "Next on A goes to C";
  EXPECT_EQ(Page(1)->activations, 0);
  PressBack();
  EXPECT_EQ(ActivePage(), Page(0)) << "Back on C goes to A";
  Show(Page(1));
  PressBack();
  EXPECT_EQ(ActivePage(), Page(0)) << "Back on B, which no jump names, goes to the index before";
  Show(Page(1));
  PressNext();
  EXPECT_EQ(ActivePage(), Page(2));
}

TEST_F(PageFlipperTest, AJumpToAPageNoLongerListedGoesToTheFollowingIndex)
{
  TestSetupPage stray(L"not listed");
  flipper->AddJump(Page(0), &stray);
  PressNext();
  EXPECT_EQ(ActivePage(), Page(1));
  flipper->AddJump(&stray, Page(2));
  Show(Page(2));
  PressBack();
  EXPECT_EQ(ActivePage(), Page(1)) << "nor does Back go to a page no longer listed";
}

TEST_F(PageFlipperTest, ASecondJumpFromAPageReplacesTheFirstAndTheOldWayBackStaysUntilRemoved)
{
  flipper->AddJump(Page(0), Page(2));
  flipper->AddJump(Page(0), Page(1));
  Show(Page(0));
  PressNext();
  EXPECT_EQ(ActivePage(), Page(1));
  Show(Page(2));
  PressBack();
  EXPECT_EQ(ActivePage(), Page(0)) << "C keeps its way back to A";

  flipper->RemoveJump(Page(1), Page(0)); // B has no way back recorded: nothing changes
  Show(Page(2));
  PressBack();
  EXPECT_EQ(ActivePage(), Page(0));
  flipper->RemoveJump(Page(0), Page(2)); // keys of both maps, though not one pair
  Show(Page(2));
  PressBack();
  EXPECT_EQ(ActivePage(), Page(1));
  Show(Page(0));
  PressNext();
  EXPECT_EQ(ActivePage(), Page(1)) << "A's forward entry went with the removal";
  Show(Page(1));
  PressBack();
  EXPECT_EQ(ActivePage(), Page(0));
}

} // namespace

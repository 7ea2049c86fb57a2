// The drill-hole position details on the headless screen: the navigation target's pattern, hole
// and surface shown read-only (empty and open to typing without a target), "Top of hole" first
// with the depth hidden, "Bottom of hole" showing the depth and its label, and OK taking the
// choices without asking for a layer.
#include "rigvane/drills/DrillTopoPointDetailsDlg.h"
#include "rigvane/tests/drills/DrillTestSupport.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "tessam/GeoNavIterator.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace drill_topo_dlg_test {

using Dlg = CDrillTopoPointDetailsDlg;

// Drives the modal dialog from inside its own message loop: the steps are handed to a script
// before DoModal blocks, and they read or operate the controls while the windows exist. The tests
// check the results after the dialog has closed.
class DrillTopoPointDetailsTest : public dialogtest::DialogsFixture {
protected:
  INT_PTR Run(Dlg& dlg, std::vector<std::function<void()>> steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const INT_PTR result = dlg.DoModal();
    // A script that gave up would leave the recorded values at their defaults, so this failure
    // explains the ones that follow it.
    EXPECT_FALSE(script.GaveUp());
    return result;
  }
  // IsWindowVisible also needs visible parents, so this is meaningful only in a step, while the
  // dialog is up.
  static bool Shown(Dlg& dlg, UINT id) { return ::IsWindowVisible(Item(dlg, id)) != FALSE; }
  // Presses one arrow key, up for entry 0 and down for any other, so it relies on a list of two
  // entries and on the selection standing at the other one.
  void Choose(Dlg& dlg, int entry)
  {
    HWND combo = Item(dlg, Dlg::kLocation);
    ::SetFocus(combo);
    dlgtest::Pump();
    dlgtest::Key(entry == 0 ? VK_UP : VK_DOWN);
    dlgtest::Pump();
  }
  void ClickOk(Dlg& dlg)
  {
    ::SetFocus(Item(dlg, Dlg::kOk));
    // Lets the focus change be handled before the click arrives.
    dlgtest::Pump();
    dialogtest::ClickCentre(Item(dlg, Dlg::kOk));
  }
};

} // namespace drill_topo_dlg_test

using namespace drill_topo_dlg_test;

TEST_F(DrillTopoPointDetailsTest, TheTargetsTextsAreShownReadOnlyAndTheBottomAsksForTheDepth)
{
  const auto drill = drilltest::DrillFromRecord(XMLDrill());
  CGeoNavIterator navigation;
  CGeoPoint hole(1000.0, 2000.0, 100.0);
  navigation.SetTargetPt(hole, L"H17");
  // The first text is expected back as the surface and the third as the pattern.
  navigation.SetTargetReferences(L"Bench 3", L"", L"Pattern A");
  drill->navigation = &navigation;
  Dlg dlg(drill.get(), nullptr, 0);
  // The flags and the location start at the opposite of what is expected, or at -1, so a step that
  // never ran cannot pass as a success.
  struct Seen {
    std::wstring pattern, hole, surface, title;
    bool readOnly = false, depthShown = true, bottomDepth = false, bottomLabel = false, topAgain = true;
    int location = -1;
  } seen;
  const INT_PTR result =
      Run(dlg, {[&] {
                  seen.pattern = Text(Item(dlg, Dlg::kPattern));
                  seen.hole = Text(Item(dlg, Dlg::kHole));
                  seen.surface = Text(Item(dlg, Dlg::kSurface));
                  seen.readOnly = ReadOnly(Item(dlg, Dlg::kPattern)) && ReadOnly(Item(dlg, Dlg::kHole)) &&
                                  ReadOnly(Item(dlg, Dlg::kSurface));
                  seen.location =
                      static_cast<int>(::SendMessageW(Item(dlg, Dlg::kLocation), CB_GETCURSEL, 0, 0));
                  // Joined with "or", so the result is false only when both the depth and its
                  // label are hidden.
                  seen.depthShown = Shown(dlg, Dlg::kDepth) || Shown(dlg, Dlg::kDepthLabel);
                  CString title;
                  dlg.GetWindowText(title);
                  seen.title = title.GetString();
                  Choose(dlg, 1);
                  seen.bottomDepth = Shown(dlg, Dlg::kDepth);
                  seen.bottomLabel = Shown(dlg, Dlg::kDepthLabel);
                  Choose(dlg, 0);
                  seen.topAgain = Shown(dlg, Dlg::kDepth) || Shown(dlg, Dlg::kDepthLabel);
                  // Ends on the bottom, which differs from the opening choice, so the location
                  // checked after OK must have come from the combo.
                  Choose(dlg, 1);
                },
                [&] { ClickOk(dlg); }});
  // The iterator is declared after the drill and is destroyed before it, so the drill must not
  // keep pointing at it.
  drill->navigation = nullptr;
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(seen.pattern, L"Pattern A");
  EXPECT_EQ(seen.hole, L"H17");
  EXPECT_EQ(seen.surface, L"Bench 3");
  EXPECT_TRUE(seen.readOnly);
  EXPECT_EQ(seen.title, L"Position Details");
  EXPECT_EQ(seen.location, Dlg::kTopOfHole);
  EXPECT_FALSE(seen.depthShown) << "the top of the hole has no depth";
  EXPECT_TRUE(seen.bottomDepth);
  EXPECT_TRUE(seen.bottomLabel);
  EXPECT_FALSE(seen.topAgain);
  EXPECT_EQ(dlg.m_location, Dlg::kBottomOfHole);
  EXPECT_EQ(dlg.m_hole, CString(L"H17"));
  EXPECT_TRUE(boxes.empty()) << "no layer asked for";
}

TEST_F(DrillTopoPointDetailsTest, WithoutATargetTheTextsAreEmptyAndOpenToTyping)
{
  const auto drill = drilltest::DrillFromRecord(XMLDrill());
  // Makes the drill answer null; leaving only its navigation pointer null would fall back to the
  // machine's own iterator.
  drill->noNavigation = true;
  Dlg dlg(drill.get(), nullptr, 0);
  bool empty = false, editable = false;
  const INT_PTR result =
      Run(dlg, {[&] {
                  empty = Text(Item(dlg, Dlg::kPattern)).empty() && Text(Item(dlg, Dlg::kHole)).empty() &&
                          Text(Item(dlg, Dlg::kSurface)).empty();
                  editable = !ReadOnly(Item(dlg, Dlg::kPattern)) && !ReadOnly(Item(dlg, Dlg::kHole)) &&
                             !ReadOnly(Item(dlg, Dlg::kSurface));
                  ::SetWindowTextW(Item(dlg, Dlg::kHole), L"H2");
                },
                [&] { ClickOk(dlg); }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(empty);
  EXPECT_TRUE(editable);
  // No step touches the location here, so OK returns the opening choice along with the typed hole
  // name.
  EXPECT_EQ(dlg.m_location, Dlg::kTopOfHole);
  EXPECT_EQ(dlg.m_hole, CString(L"H2"));
}

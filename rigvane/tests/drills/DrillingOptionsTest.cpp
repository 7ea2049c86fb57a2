// The drilling options: the control menu's entry opening a new dialog on every request (held by
// the machine), the dialog on the headless screen always opening on "From pattern" with empty
// manual values, its choices made with keys and taken on OK, and neither OK nor Cancel changing
// the machine; and the end of an elevation adjustment of the simulated receiver putting the
// tracks on the design.
#include "rigvane/drills/DrillingOptionsDlg.h"
#include "rigvane/tests/drills/DrillTestSupport.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSElevationAdjustDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "pemrin/QuantityUnits.h"
#include "pemvis/SensorButton.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace drilling_options_test {

using Dlg = CDrillingOptionsDlg;
using drilltest::OpenDrill;

// Writes the machine into a fresh document and returns it as text, so two calls can be compared to
// see whether anything changed. It notices only what BuildXML writes.
std::string FileText(CDrillMachine& drill)
{
  CXMLMachineFile file;
  file.NewDocument();
  drill.BuildXML(file);
  return file.WriteToStringUtf8(false).GetString();
}

class DrillingOptionsTest : public dialogtest::DialogsFixture {
protected:
  // What the dialog shows on opening, before any step has touched it. The selections start at -1,
  // which is also what CB_GETCURSEL returns when nothing is selected, so an unread combo cannot
  // match a real entry.
  struct Seen {
    std::vector<std::wstring> directions, angles;
    int direction = -1, angle = -1;
    std::wstring directionValue, inclinationValue, title;
    std::vector<std::wstring> labels;
  };
  static std::vector<std::wstring> Items(HWND combo)
  {
    std::vector<std::wstring> items;
    // On failure the count is -1, the loop does not run and the list comes back empty.
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // CB_GETLBTEXT is given no buffer size, so an entry must fit in 63 characters and the
      // terminator; the longest expected here, "Perp. to alignment", has 18.
      wchar_t text[64] = {};
      ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.push_back(text);
    }
    return items;
  }
  // Runs the dialog modally; what it shows is read first, then the steps run.
  INT_PTR Run(Dlg& dlg, Seen& seen, std::vector<std::function<void()>> steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    // The reading step is put in front of the caller's steps, so the values in Seen are those of
    // the opening and not of a later choice.
    std::vector<std::function<void()>> all{[&] {
      seen.directions = Items(Item(dlg, Dlg::kDirectionSource));
      seen.angles = Items(Item(dlg, Dlg::kAngleSource));
      seen.direction = static_cast<int>(::SendMessageW(Item(dlg, Dlg::kDirectionSource), CB_GETCURSEL, 0, 0));
      seen.angle = static_cast<int>(::SendMessageW(Item(dlg, Dlg::kAngleSource), CB_GETCURSEL, 0, 0));
      seen.directionValue = Text(Item(dlg, Dlg::kDirection));
      seen.inclinationValue = Text(Item(dlg, Dlg::kInclination));
      CString title;
      dlg.GetWindowText(title);
      seen.title = title.GetString();
      for (UINT id :
           {Dlg::kDirectionSourceLabel, Dlg::kAngleSourceLabel, Dlg::kDirectionLabel, Dlg::kInclinationLabel})
        seen.labels.push_back(Text(Item(dlg, id)));
    }};
    all.insert(all.end(), steps.begin(), steps.end());
    script.Run(all);
    const INT_PTR result = dlg.DoModal();
    EXPECT_FALSE(script.GaveUp());
    return result;
  }
  void Focus(Dlg& dlg, UINT id)
  {
    ::SetFocus(Item(dlg, id));
    dlgtest::Pump();
  }
  // Replaces the whole content: the selection from 0 to -1 covers all the text and Delete removes
  // it. The keys go to the focused window, so the focus must be on the edit before the typing.
  void TypeInto(Dlg& dlg, UINT id, const wchar_t* text)
  {
    HWND edit = Item(dlg, id);
    ::SetFocus(edit);
    dlgtest::Pump();
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    Type(text);
  }
  // The focus goes to OK even when Cancel is to be clicked, so that the edit typed into last has
  // lost it before the click.
  void Click(Dlg& dlg, UINT id)
  {
    ::SetFocus(Item(dlg, Dlg::kOk));
    dlgtest::Pump();
    dialogtest::ClickCentre(Item(dlg, id));
  }
};

// A receiver's elevation adjustment whose matching a test sets.
class Adjustment : public CGPSElevationAdjustDlg {
public:
  // Never shown as a window; it only carries the two states that the drill looks at when an
  // adjustment ends.
  Adjustment(bool matched, bool changed) : CGPSElevationAdjustDlg(nullptr, nullptr, nullptr, nullptr, 0)
  {
    m_bMatched = matched;
    SetChanged(changed);
  }
};

} // namespace drilling_options_test

using namespace drilling_options_test;

// One drill is asked twice for its dialog, first to be closed with OK and then with Cancel. The
// order matters: if the manual choices accepted in the first pass were kept, the second opening
// would show them instead of "From pattern" and empty values.
TEST_F(DrillingOptionsTest, TheEntryOpensANewDialogOnEveryRequestOnFromPatternAndLeavesTheMachineAlone)
{
  XMLDrill record;
  record.BoomLength = 4.0;
  const auto drill = drilltest::DrillFromRecord(record);
  std::vector<MenuTree> menu;
  drill->GetControlMenuIDs(100, menu);
  // Read after the menu has been built with ids from 100, and it must not be 0.
  const unsigned command = drill->DrillingOptionsCommand();
  ASSERT_NE(command, 0u);
  // Taken before any dialog exists; both passes are compared with this one text.
  const std::string before = FileText(*drill);

  // Another id is not the drill's; no dialog is made.
  CWnd* shown = nullptr;
  unsigned result = 0;
  EXPECT_FALSE(drill->MenuRequest(command + 1, &shown, nullptr, 0, result));
  EXPECT_EQ(shown, nullptr);
  EXPECT_EQ(drill->DrillingOptionsDialog(), nullptr);

  struct Pass {
    const char* what;
    bool ok;
  };
  for (const Pass& pass : {Pass{"choices made, OK", true}, Pass{"choices made, Cancel", false}}) {
    SCOPED_TRACE(pass.what);
    ASSERT_TRUE(drill->MenuRequest(command, &shown, nullptr, 0, result));
    auto* dlg = dynamic_cast<Dlg*>(shown);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg, drill->DrillingOptionsDialog());
    Seen seen;
    const INT_PTR answer = Run(*dlg, seen,
                               {[&] {
                                  // The direction from a manual bearing, the angle manual too.
                                  Focus(*dlg, Dlg::kDirectionSource);
                                  // Two steps down lead from "From pattern" over "Perp. to
                                  // alignment" to "Manual override"; the angle list has no middle
                                  // entry and needs one.
                                  dlgtest::Key(VK_DOWN);
                                  dlgtest::Key(VK_DOWN);
                                  Focus(*dlg, Dlg::kAngleSource);
                                  dlgtest::Key(VK_DOWN);
                                  TypeInto(*dlg, Dlg::kDirection, L"45");
                                  TypeInto(*dlg, Dlg::kInclination, L"12.5");
                                },
                                [&] { Click(*dlg, pass.ok ? Dlg::kOk : Dlg::kCancel); }});
    EXPECT_EQ(answer, pass.ok ? IDOK : IDCANCEL);
    // Every opening: both combos on "From pattern", the manual values empty.
    EXPECT_EQ(seen.directions,
              (std::vector<std::wstring>{L"From pattern", L"Perp. to alignment", L"Manual override"}));
    EXPECT_EQ(seen.angles, (std::vector<std::wstring>{L"From pattern", L"Manual override"}));
    EXPECT_EQ(seen.direction, Dlg::kDirectionFromPattern);
    EXPECT_EQ(seen.angle, Dlg::kAngleFromPattern);
    EXPECT_EQ(seen.directionValue, L"");
    EXPECT_EQ(seen.inclinationValue, L"");
    EXPECT_EQ(seen.title, L"Drilling Options");
    EXPECT_EQ(seen.labels,
              (std::vector<std::wstring>{L"Hole direction:", L"Hole angle:", L"Direction (0\u00B0=North):",
                                         L"Inclination (0\u00B0=Vertical):"}));
    // The machine holds the dialog, so its members can still be read after DoModal has returned.
    if (pass.ok) {
      EXPECT_EQ(dlg->m_directionSource, Dlg::kDirectionManual);
      EXPECT_EQ(dlg->m_angleSource, Dlg::kAngleManual);
      // Typed in degrees and kept in radians: 45 becomes about 0.7854 and 12.5 about 0.2182.
      EXPECT_NEAR(dlg->m_direction, 45.0 * dialogtest::kPi / 180.0, 1e-9);
      EXPECT_NEAR(dlg->m_inclination, 12.5 * dialogtest::kPi / 180.0, 1e-9);
    } else {
      // After Cancel the members still hold their opening values, although the same keys were
      // typed.
      EXPECT_EQ(dlg->m_directionSource, Dlg::kDirectionFromPattern);
      EXPECT_EQ(dlg->m_direction, GEO_UNSET);
    }
    // Nothing of the machine changed.
    EXPECT_EQ(FileText(*drill), before);
  }
}

// The first row meets every condition: simulating, changed, matched and the receiver's own button.
// Each other row breaks exactly one of them and must leave the offset alone.
TEST(DrillSensorAdjust, AMatchedAdjustmentOfTheSimulatedReceiverPutsTheTracksOnTheDesign)
{
  struct Case {
    const char* what;
    bool simulating, changed, matched;
    const wchar_t* button;
    bool set;
  };
  // Declared before the cases because their button pointers refer to this string's characters.
  const CString receiver = CGPS::StaticIdentifier();
  const Case cases[] = {
      {"matched in the simulator", true, true, true, receiver, true},
      {"not in the simulator", false, true, true, receiver, false},
      {"nothing changed", true, false, true, receiver, false},
      {"changed without matching", true, true, false, receiver, false},
      {"another sensor's button", true, true, true, L"Boom", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMLDrill record;
    record.MainOffsetAbove = 0.75;
    record.BoomPivotHeightAboveTracks = 2.5;
    const auto drill = drilltest::DrillFromRecord(record);
    ASSERT_NE(drill->Receiver(), nullptr);
    // A starting offset other than zero, so that an untouched offset can be told from one reset to
    // zero.
    drill->Receiver()->ElevationIterator().SetAdditionalOffset(0.125);
    drill->SetSimulating(c.simulating);
    CNoSensorButton button(nullptr, 0);
    button.SetIdentifier(c.button);
    Adjustment dialog(c.matched, c.changed);
    drill->EndSensorAdjust(&button, &dialog);
    // The new offset is minus the antenna's height above the tracks, -(0.75 + 2.5) = -3.25. It
    // replaces the old 0.125; added to it, the result would be -3.125.
    EXPECT_DOUBLE_EQ(drill->Receiver()->ElevationIterator().AdditionalOffset(), c.set ? -3.25 : 0.125);
  }
  // No dialog or no button: the machine's end only.
  const auto drill = drilltest::DrillFromRecord(XMLDrill());
  // Simulating is on, so only the missing button and dialog can keep the offset at 0.
  drill->SetSimulating(true);
  drill->EndSensorAdjust(nullptr, nullptr);
  EXPECT_DOUBLE_EQ(drill->Receiver()->ElevationIterator().AdditionalOffset(), 0.0);
}

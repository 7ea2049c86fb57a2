// The steering options dialog run modally on the headless screen: what it shows for the
// propulsion it edits (the soft-wand controls, the heading override's entries, the Gain button),
// the points of interest's entries and the selection, OK refusing an empty additional offset,
// what OK writes back (heading override by entry, soft wand taken over from its dialog), and the
// owner's "changed" query.
#include "rigvane/dialogs/SteeringOptionsDlg.h"

#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/tests/support/implement/RecordingSteering.h"
#include "pemrin/KeypadIds.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/dialogs/SoftWandDlg.h"
#include "rigvane/dialogs/TransitionDlg.h"
#include "rigvane/tests/dialogs/CabDialogsTestSupport.h"

#include <cmath>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace steeringoptionstest {

using Dlg = CSteeringOptionsDlg;

// Stands in for the propulsion's control interface when a case needs to choose the answer about
// gain; everything else comes from RecordingSteering. The Gain button depends on both parts: an
// interface that answers false hides it just as having no interface does.
class GainSteering : public implementtest::RecordingSteering {
public:
  bool CanDoSteerinGain() override { return canGain; }
  bool canGain = true;
};

// The visible child of `parent` with control id `id` (a button made at run time sits over its
// hidden template control and carries the same id).
HWND VisibleItem(HWND parent, UINT id)
{
  // Carries the id into the enumeration and the window out of it through the LPARAM, because a
  // lambda that is to serve as a plain callback cannot capture. EnumChildWindows returns only when
  // the enumeration is over, so a local is enough.
  struct Search {
    UINT id;
    HWND found = nullptr;
  } search{id};
  ::EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        // Matching the id alone could return the hidden template control. IsWindowVisible also
        // asks about the parents, so nothing is found while the dialog itself is hidden.
        if (static_cast<UINT>(::GetDlgCtrlID(child)) == s->id && ::IsWindowVisible(child)) {
          s->found = child;
          // FALSE ends the enumeration, so the first visible match is the one kept; with no match
          // the result stays null, which the tests read as "not shown".
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class SteeringOptionsDlgTest : public cabdlgtest::CabDialogsFixture {
protected:
  // The six figures all differ, so a value that lands in the wrong field or comes back from the
  // wrong one fails a comparison. The file has to exist first because the propulsion is
  // constructed on it.
  void SetUp() override
  {
    CabDialogsFixture::SetUp();
    file = implementtest::EmptyMachineFile();
    propulsion = std::make_unique<C2Track>(*file);
    propulsion->SetAdditionalSteerOffset(0.5);
    propulsion->SetSteerOffsetAhead(1.5);
    propulsion->SetSoftWand(4.0);
    propulsion->SetSoftWandInRadius(3.0);
    propulsion->SetRearSoftWand(-2.0);
    propulsion->SetRearSoftWandInRadius(-1.0);
  }
  // The assertion leaves only this function, not the test that called it: after a missing button
  // the caller's next steps still run, with the failure already recorded.
  void Press(CWnd& dlg, UINT id)
  {
    HWND button = VisibleItem(dlg.m_hWnd, id);
    ASSERT_NE(button, nullptr) << id;
    ClickWindow(button);
  }
  // Moves the selection of a drop-down list `steps` entries down with the arrow key.
  static void ArrowDown(CWnd& dlg, UINT id, int steps)
  {
    ::SetFocus(Item(dlg, id));
    // The focus change is handled before the first key goes out, so that the arrows reach the list
    // and not the control that had the focus before.
    dlgtest::Pump();
    for (int i = 0; i < steps; ++i)
      dlgtest::Key(VK_DOWN);
    dlgtest::Pump();
  }
  static std::vector<std::wstring> Entries(CWnd& dlg, UINT id)
  {
    std::vector<std::wstring> entries;
    HWND combo = Item(dlg, id);
    // A hidden list still answers these messages, so the entries can be read whether or not it
    // shows. An error count of -1 skips the loop and gives no entries.
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // CB_GETLBTEXT is told no buffer size, so an entry has to fit in 127 characters and its
      // terminator.
      wchar_t text[128] = {};
      ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      entries.emplace_back(text);
    }
    return entries;
  }

  // Declared before the propulsion so that it is destroyed after it: members go in reverse order,
  // and the propulsion was built on this file.
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<C2Track> propulsion;
};

TEST_F(SteeringOptionsDlgTest, ShowsTheControlsThePropulsionCallsFor)
{
  // Allowing alignment steering is what brings up the override list, and the enforced fixed
  // azimuth swaps its first entry: "None" in the first case, "Fixed Heading" in the second. The
  // third case allows no alignment steering, so the list is hidden.
  const struct {
    bool softWand;
    bool alignmentSteering;
    bool fixedAzimuth;
    bool steering;
    bool canGain;
    std::vector<std::wstring> overrides; // empty: combo hidden
  } cases[] = {
      {true, true, false, true, true, {L"None", L"Up Station", L"Down Station"}},
      {false, true, true, true, false, {L"Fixed Heading", L"Up Station", L"Down Station"}},
      {true, false, false, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.softWand << c.alignmentSteering << c.fixedAzimuth << c.canGain);
    propulsion->SetAllowAlignmentSteering(c.alignmentSteering);
    propulsion->SetEnforceFixedAzimuth(c.fixedAzimuth);
    GainSteering steering;
    steering.canGain = c.canGain;
    propulsion->SetControlInterface(c.steering ? &steering : nullptr);
    Dlg dlg(nullptr, propulsion.get(), c.softWand);
    // The windows exist only while the dialog is up, so the script copies what it sees into these
    // locals and the comparisons follow once the dialog has closed.
    bool softWandShown = false, transitionsShown = false, aheadShown = false, aheadLabelShown = false;
    bool overrideShown = false, gainShown = false;
    std::vector<std::wstring> overrides;
    std::wstring title, offset, ahead;
    RunModal(dlg, [&] {
      softWandShown = VisibleItem(dlg.m_hWnd, Dlg::kSoftWand) != nullptr;
      transitionsShown = VisibleItem(dlg.m_hWnd, Dlg::kTransitions) != nullptr;
      gainShown = VisibleItem(dlg.m_hWnd, Dlg::kGain) != nullptr;
      aheadShown = Shown(dlg, Dlg::kOffsetAhead);
      aheadLabelShown = Shown(dlg, Dlg::kOffsetAheadLabel);
      overrideShown = Shown(dlg, Dlg::kOverride) && Shown(dlg, Dlg::kOverrideLabel);
      overrides = Entries(dlg, Dlg::kOverride);
      offset = Text(Item(dlg, Dlg::kAdditionalOffset));
      ahead = Text(Item(dlg, Dlg::kOffsetAhead));
      ClickCancel(dlg);
    });
    // The steering object ends with this pass of the loop while the propulsion lives on, so the
    // pointer is taken back before then.
    propulsion->SetControlInterface(nullptr);
    EXPECT_EQ(softWandShown, c.softWand);
    EXPECT_EQ(transitionsShown, c.softWand);
    EXPECT_EQ(aheadShown, c.softWand);
    EXPECT_EQ(aheadLabelShown, c.softWand);
    EXPECT_EQ(overrideShown, !c.overrides.empty());
    // The hidden list's entries are read as well but not compared; only a list that should show
    // has its texts checked.
    if (!c.overrides.empty()) {
      EXPECT_EQ(overrides, c.overrides);
    }
    EXPECT_EQ(gainShown, c.steering && c.canGain);
    // Metres to three decimals (the unit shows while the edit has no focus).
    EXPECT_EQ(offset.rfind(L"0.500", 0), 0u) << offset;
    // Checked in the second case too, where the control is hidden: the value is filled in whether
    // or not it shows.
    EXPECT_EQ(ahead.rfind(L"1.500", 0), 0u) << ahead;
  }
}

TEST_F(SteeringOptionsDlgTest, AnEmptyAdditionalOffsetIsRefused)
{
  Dlg dlg(nullptr, propulsion.get(), true);
  bool stillUp = false;
  bool gaveUp = false;
  // The refused OK leaves the modal loop running, so the script has to cancel to end it. IDCANCEL
  // as the result then confirms that OK did not close the dialog.
  const INT_PTR result = RunModal(
      dlg,
      [&] {
        TypeInto(dlg, Dlg::kAdditionalOffset, L"");
        ClickOk(dlg);
        stillUp = ::IsWindowVisible(dlg.m_hWnd) != FALSE;
        ClickCancel(dlg);
      },
      &gaveUp);
  EXPECT_FALSE(gaveUp);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(stillUp);
  // An assertion rather than an expectation, because the next lines index the first box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
  EXPECT_NE(boxes[0].type & MB_ICONSTOP, 0u);
  // Still the figure from SetUp: neither the emptied edit nor the cancel reached the propulsion.
  EXPECT_DOUBLE_EQ(propulsion->AdditionalSteerOffset(), 0.5);
}

TEST_F(SteeringOptionsDlgTest, OkWritesTheOffsetsAndTheHeadingOverride)
{
  // The arrows count from the entry that stands for the earlier override: "Up Station" is the
  // second entry, so one step down gives "Down Station". With no arrows the override must survive
  // OK, even a fixed azimuth that is not enforced, for which the list offers "None" in place of
  // "Fixed Heading".
  const struct {
    MachineHeadingOverride before;
    bool fixedAzimuth;
    int arrowsDown;
    MachineHeadingOverride after;
  } cases[] = {
      {HEADING_OVERRIDE_NONE, false, 0, HEADING_OVERRIDE_NONE},
      {HEADING_OVERRIDE_NONE, false, 1, HEADING_OVERRIDE_UP_STATIONING},
      {HEADING_OVERRIDE_NONE, false, 2, HEADING_OVERRIDE_DOWN_STATIONING},
      {HEADING_OVERRIDE_UP_STATIONING, false, 1, HEADING_OVERRIDE_DOWN_STATIONING},
      {HEADING_OVERRIDE_FIXED_AZIMUTH, false, 0, HEADING_OVERRIDE_FIXED_AZIMUTH},
      {HEADING_OVERRIDE_DOWN_STATIONING, true, 0, HEADING_OVERRIDE_DOWN_STATIONING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " " << c.arrowsDown);
    propulsion->SetAllowAlignmentSteering(true);
    propulsion->SetEnforceFixedAzimuth(c.fixedAzimuth);
    propulsion->SetHeadingOverride(c.before, 0.25);
    // The propulsion is shared by the cases and the one before left -1.25 here. Without the reset,
    // typing -1.25 again would change nothing and the check of Changed() would no longer rest on
    // the offset.
    propulsion->SetAdditionalSteerOffset(0.5);
    Dlg dlg(nullptr, propulsion.get(), true);
    const INT_PTR result = RunModal(dlg, [&] {
      TypeInto(dlg, Dlg::kAdditionalOffset, L"-1.25");
      TypeInto(dlg, Dlg::kOffsetAhead, L"2.5");
      if (c.arrowsDown)
        ArrowDown(dlg, Dlg::kOverride, c.arrowsDown);
      ClickOk(dlg);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_DOUBLE_EQ(propulsion->AdditionalSteerOffset(), -1.25);
    EXPECT_DOUBLE_EQ(propulsion->SteerOffsetAhead(), 2.5);
    MachineHeadingOverride kind = HEADING_OVERRIDE_NONE;
    double azimuth = 0.0;
    propulsion->GetHeadingOverride(kind, azimuth);
    EXPECT_EQ(kind, c.after);
    // No case types a heading, so the stored 0.25 has to come through OK unchanged, whichever
    // entry is chosen.
    EXPECT_DOUBLE_EQ(azimuth, 0.25);
    EXPECT_TRUE(dlg.Changed()); // the additional offset moved
  }
}

TEST_F(SteeringOptionsDlgTest, PointsOfInterestShowTheirEntriesAndTheChoiceIsTheSelection)
{
  Dlg dlg(nullptr, propulsion.get(), true);
  // The flag marks the point that is selected when the dialog opens; the other two are added
  // without it.
  dlg.AddPointOfInterest({L"Blade", L"Left", L"", {}}, true);
  dlg.AddPointOfInterest({L"", L"Right", L"Screed edge", {}});
  dlg.AddPointOfInterest({L"", L"Front", L"", {}});
  std::vector<std::wstring> entries;
  const INT_PTR result = RunModal(dlg, [&] {
    entries = Entries(dlg, Dlg::kPointOfInterest);
    // One step down from the first point selects the second, which is the only true in the
    // selections expected below.
    ArrowDown(dlg, Dlg::kPointOfInterest, 1);
    ClickOk(dlg);
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1], L"Screed edge");
  // Checks that the entry ends in ": Left" without fixing what stands before it. "Blade: Left" has
  // 11 characters, and 11 - 2 - 4 = 5 is where the ": " begins. The second point's own text
  // replaces this built form altogether.
  EXPECT_EQ(entries[0].rfind(L": "), entries[0].size() - 2 - std::wstring(L"Left").size() + 0u);
  // No offset was typed, so the moved selection alone makes the dialog report a change.
  EXPECT_TRUE(dlg.Changed());
  Dlg::PointOfInterest poi;
  bool selected = false;
  std::vector<bool> selections;
  // The restart flag is true for the first call only; later calls carry on from where the last one
  // stopped, and false ends the walk. Leaving the flag true would return the first point for ever.
  for (bool restart = true; dlg.NextPointOfInterest(poi, selected, restart); restart = false)
    selections.push_back(selected);
  EXPECT_EQ(selections, (std::vector<bool>{false, true, false}));
  // Restartable: the first point comes again.
  ASSERT_TRUE(dlg.NextPointOfInterest(poi, selected, true));
  EXPECT_EQ(poi.name, L"Blade");
}

TEST_F(SteeringOptionsDlgTest, UnchangedOptionsReportNoChange)
{
  Dlg dlg(nullptr, propulsion.get(), true);
  // The counterpart of the tests that expect a change: one point, already selected, and OK without
  // touching anything.
  dlg.AddPointOfInterest({L"Blade", L"Left", L"", {}}, true);
  EXPECT_EQ(RunModal(dlg, [&] { ClickOk(dlg); }), IDOK);
  EXPECT_FALSE(dlg.Changed());
}

TEST_F(SteeringOptionsDlgTest, TheSoftWandDialogsValuesAreTakenOverOnOk)
{
  // The typed 6 is stored only if the soft wand dialog is closed with OK; after its Cancel the 4.0
  // set before each case remains, although the options dialog itself is closed with OK both times.
  const struct {
    bool softWandOk;
    double straight;
  } cases[] = {{true, 6.0}, {false, 4.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.softWandOk);
    propulsion->SetSoftWand(4.0);
    Dlg dlg(nullptr, propulsion.get(), true);
    // The script is laid down before DoModal, which does not return until the dialog closes. Its
    // steps follow the windows: the first acts on the options dialog, the second on the soft wand
    // dialog opened from it, the third on the options dialog again.
    testsupport::ModalScript script(200, testsupport::ModalScript::Start::Dialog);
    std::wstring poiText;
    script.Run({[&] { Press(dlg, Dlg::kSoftWand); },
                [&] {
                  HWND wand = ::GetActiveWindow();
                  // The test holds no object for the inner dialog and knows it only as the active
                  // window. Should it not have opened, this stops the step before it types into
                  // the options dialog.
                  ASSERT_NE(wand, dlg.m_hWnd);
                  poiText = Text(::GetDlgItem(wand, CSoftWandDlg::kPoi));
                  ::SetFocus(::GetDlgItem(wand, CSoftWandDlg::kStraight));
                  dlgtest::Pump();
                  ::SendMessageW(::GetDlgItem(wand, CSoftWandDlg::kStraight), EM_SETSEL, 0, -1);
                  // The whole text is selected and deleted first, so the 6 replaces the preset
                  // value and is not added to its digits.
                  dlgtest::Key(VK_DELETE);
                  Type(L"6");
                  dlgtest::Pump();
                  HWND button = VisibleItem(wand, c.softWandOk ? CSoftWandDlg::kOk : CSoftWandDlg::kCancel);
                  ASSERT_NE(button, nullptr);
                  ClickWindow(button);
                },
                [&] { ClickOk(dlg); }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_DOUBLE_EQ(propulsion->SoftWand(), c.straight);
    // Only the straight value was typed; the others must return as SetUp gave them, which shows
    // that taking over one value does not disturb the rest.
    EXPECT_DOUBLE_EQ(propulsion->SoftWandInRadius(), 3.0);
    EXPECT_DOUBLE_EQ(propulsion->RearSoftWand(), -2.0);
    // This dialog was given no point of interest, so the inner one has none to name.
    EXPECT_EQ(poiText, L"");
  }
}

TEST_F(SteeringOptionsDlgTest, AFixedHeadingTypedOnTheKeypadIsStoredWithTheFixedOverride)
{
  // Only a finite number confirmed with the keypad's OK replaces the stored 0.25. 1E400 lies
  // beyond the largest double, about 1.8e308, and so reads as infinite although it is written in
  // digits.
  const struct {
    bool keypadOk;
    const wchar_t* typed;
    double stored;
  } cases[] = {{true, L"12.5", 12.5},
               {false, L"12.5", 0.25},
               {true, L"", 0.25},
               // A text the C library reads as not a number or infinite holds no heading: the
               // value stays, as for one without digits (typed as keys, so in capitals).
               {true, L"NAN", 0.25},
               {true, L"INF", 0.25},
               {true, L"-INFINITY", 0.25},
               {true, L"1E400", 0.25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keypadOk << " " << std::wstring(c.typed));
    propulsion->SetAllowAlignmentSteering(true);
    propulsion->SetEnforceFixedAzimuth(true);
    // Starting on the second entry leaves the first one step up; the keypad opens on that move.
    // The call also puts the heading back to 0.25 after the case that stored 12.5.
    propulsion->SetHeadingOverride(HEADING_OVERRIDE_UP_STATIONING, 0.25);
    Dlg dlg(nullptr, propulsion.get(), true);
    testsupport::ModalScript script(200, testsupport::ModalScript::Start::Dialog);
    std::wstring preset;
    script.Run({[&] {
                  // From "Up Station" back to the first entry, "Fixed Heading": the keypad opens.
                  ::SetFocus(Item(dlg, Dlg::kOverride));
                  dlgtest::Pump();
                  dlgtest::Key(VK_UP);
                },
                [&] {
                  HWND keypad = ::GetActiveWindow();
                  ASSERT_NE(keypad, dlg.m_hWnd);
                  HWND edit = ::GetDlgItem(keypad, IDC_KEYPAD_EDIT);
                  preset = Text(edit);
                  ::SetFocus(edit);
                  dlgtest::Pump();
                  ::SendMessageW(edit, EM_SETSEL, 0, -1);
                  dlgtest::Key(VK_DELETE);
                  Type(c.typed);
                  dlgtest::Pump();
                  if (c.keypadOk) {
                    HWND ok = VisibleItem(keypad, IDC_KEYPAD_OK);
                    ASSERT_NE(ok, nullptr);
                    ClickWindow(ok);
                  } else {
                    dlgtest::Key(VK_ESCAPE);
                  }
                },
                [&] { ClickOk(dlg); }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(script.GaveUp());
    // The keypad opens with the stored heading, to three decimals, before anything is typed.
    EXPECT_EQ(preset, L"0.250");
    MachineHeadingOverride kind = HEADING_OVERRIDE_NONE;
    double azimuth = 0.0;
    propulsion->GetHeadingOverride(kind, azimuth);
    // Holds for the escaped keypad too: the entry stays chosen and is stored, and only the number
    // is left as it was.
    EXPECT_EQ(kind, HEADING_OVERRIDE_FIXED_AZIMUTH);
    EXPECT_DOUBLE_EQ(azimuth, c.stored);
  }
}

// An implement whose points of interest all stand at one place the test moves.
class PlacedImplement : public implementtest::PlainImplement {
public:
  explicit PlacedImplement(CXMLMachineFile& file) : PlainImplement(L"Placed", file) {}
  // Answers every name with the same place and notes the name, so a test can check both where the
  // point was taken to be and which point was asked for.
  bool GetPOI(CString name, CGeoPoint& point, bool) override
  {
    asked.push_back(std::wstring(name.GetString()));
    point = at;
    return true;
  }
  CGeoPoint at;
  std::vector<std::wstring> asked;
};

// The site's project for one test, holding one alignment as the current one; the old project
// comes back however the test ends.
class CurrentAlignment {
public:
  // By the time this body runs the members are set, so the site's old project is already
  // remembered when the new one takes its place.
  explicit CurrentAlignment(bool withTemplate)
  {
    site->m_pProject = project.get();
    auto* road = new CGeoRoad;
    if (withTemplate) {
      roadtest::StraightRoad(*road);
    } else {
      // A road without a template: 200 m of straight line from (1000, 2000), with a height of 100
      // at both ends, so the profile is level.
      roadtest::RoadBuilder(*road, 1000, 2000, 0.0).Line(200.0);
      road->AddVertical(georoad_VertPoint, 0.0, 100.0, 0, nullptr);
      road->AddVertical(georoad_VertPoint, 200.0, 100.0, 0, nullptr);
    }
    EXPECT_NE(project->AddAlignment(road, 0, 0, 0, 0), 0);
    project->SetCurrentAlignmentIndex(0);
  }
  // The body runs before the members are destroyed, so the site points at its old project again
  // before this one goes.
  ~CurrentAlignment()
  {
    site->m_pProject = previous;
  }

private:
  // The order counts: the old project is read through the site pointer, so that pointer has to be
  // initialised first.
  CSiteParameters* site = CSiteParameters::Instance();
  CQJ3File* previous = site->m_pProject;
  std::unique_ptr<CQJ3File> project = std::make_unique<CQJ3File>();
};

TEST_F(SteeringOptionsDlgTest, TheChosenFeatureIsTheSteeringFeatureAndMatchAddsItsOffset)
{
  // The point stands 1 m right of the centre line; the template's edges are 3.5 m out. The
  // feature's offset counts against the centre line's on the right side.
  const struct {
    int key;
    const wchar_t* entry;
    int side;
    double matched;
  } cases[] = {
      {VK_DOWN, L"EP - Right", 2, 1.0 - roadtest::kHalfWidth},
      {VK_UP, L"EP - Left", 1, 1.0 + roadtest::kHalfWidth},
  };
  CurrentAlignment alignment(true);
  PlacedImplement implement(*file);
  implement.at = CGeoPoint(1050.0, 2001.0, 100.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.entry));
    // Puts the list back on "Centerline", from which one key reaches either edge. Left on the
    // right edge by the first case, the second case's up arrow would stop at the centre line.
    propulsion->SetRoadFeature(CPropulsion::RoadFeature{});
    Dlg dlg(&implement, propulsion.get(), true);
    dlg.AddPointOfInterest({L"Blade", L"Left", L"", {}}, true);
    std::vector<std::wstring> features;
    std::wstring chosen, centreOnly;
    const INT_PTR result = RunModal(dlg, [&] {
      features = Entries(dlg, Dlg::kFeature);
      Press(dlg, Dlg::kMatch);
      centreOnly = Text(Item(dlg, Dlg::kAdditionalOffset));
      ::SetFocus(Item(dlg, Dlg::kFeature));
      dlgtest::Pump();
      dlgtest::Key(c.key);
      dlgtest::Pump();
      chosen = Text(Item(dlg, Dlg::kFeature));
      Press(dlg, Dlg::kMatch);
      ClickOk(dlg);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(features, (std::vector<std::wstring>{L"EP - Left", L"Centerline", L"EP - Right"}));
    EXPECT_EQ(centreOnly.rfind(L"1.000", 0), 0u) << centreOnly; // the centre line has no offset
    EXPECT_EQ(chosen, c.entry);
    // The second Match replaces the 1.000 that the first one put in; added to it, the right edge
    // would give -1.5 instead of -2.5.
    EXPECT_NEAR(propulsion->AdditionalSteerOffset(), c.matched, 1e-6);
    EXPECT_EQ(propulsion->GetRoadFeature().name, CString(L"EP"));
    EXPECT_EQ(propulsion->GetRoadFeature().side, c.side);
    EXPECT_TRUE(dlg.Changed());
  }
}

TEST_F(SteeringOptionsDlgTest, MatchPutsThePointsCentreLineOffsetIntoTheAdditionalOffset)
{
  CurrentAlignment alignment(false);

  // One implement serves both cases, so the names it was asked for add up over the loop.
  PlacedImplement implement(*file);
  const struct {
    double east; // the road runs north from (1000, 2000)
  } cases[] = {{2003.0}, {1997.5}};
  std::vector<double> matched;
  for (const auto& c : cases) {
    implement.at = CGeoPoint(1050.0, c.east, 100.0);
    Dlg dlg(&implement, propulsion.get(), true);
    dlg.AddPointOfInterest({L"Blade", L"Left", L"", {}}, true);
    const INT_PTR result = RunModal(dlg, [&] {
      Press(dlg, Dlg::kMatch);
      dlgtest::Pump();
      ClickOk(dlg);
    });
    EXPECT_EQ(result, IDOK);
    matched.push_back(propulsion->AdditionalSteerOffset());
  }
  ASSERT_EQ(matched.size(), 2u);
  // The points lie 3 m and 2.5 m from the line at east 2000. Only the sizes are fixed here; the
  // product below then needs the signs to differ, without saying which side is positive.
  EXPECT_NEAR(std::abs(matched[0]), 3.0, 1e-6);
  EXPECT_NEAR(std::abs(matched[1]), 2.5, 1e-6);
  EXPECT_LT(matched[0] * matched[1], 0.0); // opposite sides of the centre line
  // One question for each press of Match, by the point's first text and not by its second, "Left".
  EXPECT_EQ(implement.asked, (std::vector<std::wstring>{L"Blade", L"Blade"}));
}

TEST_F(SteeringOptionsDlgTest, TheTransitionDialogsValuesReachThePropulsionOnlyOnItsOk)
{
  // The options dialog is cancelled in both cases, yet the 12 is kept after the transition
  // dialog's OK: these values go to the propulsion at once and do not wait for the outer OK.
  const struct {
    bool transitionOk;
    double exitLength;
  } cases[] = {{true, 12.0}, {false, 8.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.transitionOk);
    // Undoes the 12 stored by the first case, so that the second can show its 8 surviving the
    // cancel.
    propulsion->SetTransitionExitMaxLength(8.0);
    Dlg dlg(nullptr, propulsion.get(), true);
    testsupport::ModalScript script(200, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] { Press(dlg, Dlg::kTransitions); },
                [&] {
                  HWND transitions = ::GetActiveWindow();
                  ASSERT_NE(transitions, dlg.m_hWnd);
                  HWND edit = ::GetDlgItem(transitions, CTransitionDlg::kExitLength);
                  ::SetFocus(edit);
                  dlgtest::Pump();
                  ::SendMessageW(edit, EM_SETSEL, 0, -1);
                  dlgtest::Key(VK_DELETE);
                  Type(L"12");
                  dlgtest::Pump();
                  HWND button = VisibleItem(transitions, c.transitionOk ? CTransitionDlg::kOk : CTransitionDlg::kCancel);
                  ASSERT_NE(button, nullptr);
                  ClickWindow(button);
                },
                [&] { ClickCancel(dlg); }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_DOUBLE_EQ(propulsion->TransitionExitMaxLength(), c.exitLength);
  }
}

} // namespace steeringoptionstest

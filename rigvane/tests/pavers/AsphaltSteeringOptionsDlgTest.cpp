// The asphalt paver's steering options dialog run modally on the headless screen with real
// clicks and keys: the edge offsets shown and stored negated while the machine heads against the
// alignment, the direction override (a kept heading survives "None"), the transitions written at
// once while the soft wand waits for OK, an empty offset refused, the steering wizard's fixed-
// and variable-width ways, and whether the centre's settings changed.
#include "rigvane/pavers/AsphaltSteeringOptionsDlg.h"

#include "dovrel/implement/AsphaltTable.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "rigvane/dialogs/SoftWandDlg.h"
#include "rigvane/dialogs/SteeringWizardDlg.h"
#include "rigvane/dialogs/TransitionDlg.h"
#include "rigvane/tests/pavers/AsphaltDialogsTestSupport.h"

#include <cwchar>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace asphaltsteeringtest {

using Dlg = CAsphaltSteeringOptionsDlg;
using Page = CSteeringWizardDlg;

// A propulsion whose heading against the alignment the test sets.
class HeadedTrack : public C2Track {
public:
  using C2Track::C2Track;
  // Writes the base's flag directly, so a test picks the heading without any position or
  // alignment. Dialogs built afterwards read the propulsion in that state, and the value stays
  // until the next call, which is why looped tests set it for every row.
  void HeadAgainstAlignment(bool against) { m_againstStationing = against; }
};

// Holds one table and one propulsion built on an empty machine file. The dialog gets raw pointers
// to both, so a test runs the dialog and then reads the stored result straight from these objects.
// Nothing resets them between the rows of a loop: a row that stores something must be undone by
// the test itself.
class AsphaltSteeringOptionsDlgTest : public asphaltdlgtest::AsphaltDialogsFixture {
protected:
  // Gives every setting its own value, so that a value written to the wrong place shows. Tests
  // that set nothing themselves rely on these numbers: left 1.5, right -0.5, centre 0.25, soft
  // wand 4 with 3 in radius, rear -2 with -1 in radius.
  void SetUp() override
  {
    AsphaltDialogsFixture::SetUp();
    file = implementtest::EmptyMachineFile();
    table = std::make_unique<CAsphaltTable>(L"Table", *file);
    table->SetLeftSteeringOffset(1.5);
    table->SetRightSteeringOffset(-0.5);
    propulsion = std::make_unique<HeadedTrack>(*file);
    propulsion->SetAdditionalSteerOffset(0.25);
    propulsion->SetSoftWand(4.0);
    propulsion->SetSoftWandInRadius(3.0);
    propulsion->SetRearSoftWand(-2.0);
    propulsion->SetRearSoftWandInRadius(-1.0);
  }
  // Runs the dialog with one script step per entry (each after the previous step's effects).
  INT_PTR Run(Dlg& dlg, std::vector<std::function<void()>> steps)
  {
    // The script has to be set going before DoModal, because DoModal returns only once the dialog
    // has closed. The steps therefore run inside the modal loop, and one of them must close the
    // dialog.
    testsupport::ModalScript script(200, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const INT_PTR result = dlg.DoModal();
    // Checked here for every test, so that a script which did not get through is reported as such
    // and not only as a wrong result further down.
    EXPECT_FALSE(script.GaveUp());
    return result;
  }
  // Moves the direction combo's selection with the arrow keys.
  void Direction(Dlg& dlg, int key, int times)
  {
    ::SetFocus(Item(dlg, Dlg::kOverride));
    // The focus change is pumped through before the first key, so the arrows reach the combo and
    // not the control that had the focus before.
    dlgtest::Pump();
    for (int i = 0; i < times; ++i)
      dlgtest::Key(key);
    dlgtest::Pump();
  }
  // Returns only the kind and drops the azimuth. A test that also cares about the kept azimuth has
  // to call GetHeadingOverride itself.
  MachineHeadingOverride Override() const
  {
    MachineHeadingOverride kind = HEADING_OVERRIDE_NONE;
    double azimuth = 0.0;
    propulsion->GetHeadingOverride(kind, azimuth);
    return kind;
  }

  // Declared before the table and the propulsion because both are constructed from it: members are
  // destroyed in reverse order, so the file goes last.
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CAsphaltTable> table;
  std::unique_ptr<HeadedTrack> propulsion;
};

TEST_F(AsphaltSteeringOptionsDlgTest, EdgeOffsetsAreShownAndStoredNegatedAgainstTheAlignment)
{
  // The typed value is read in the sense shown. Heading against the alignment, -2 typed on the
  // left is stored as 2.0; heading along it, the same -2 is stored as -2.0. The rows with nothing
  // typed check that a plain OK negates twice and so gives back 1.5 and -0.5.
  const struct {
    bool against;
    const wchar_t* leftShown;
    const wchar_t* rightShown;
    const wchar_t* typedLeft; // null: left as shown
    double leftStored;
    double rightStored;
  } cases[] = {
      {true, L"-1.500", L"0.500", nullptr, 1.5, -0.5},
      {false, L"1.500", L"-0.500", nullptr, 1.5, -0.5},
      {true, L"-1.500", L"0.500", L"-2", 2.0, -0.5},
      {false, L"1.500", L"-0.500", L"-2", -2.0, -0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.against << " " << (c.typedLeft ? "typed" : "shown"));
    // Set again for each row, since a row that types a left offset leaves 2.0 or -2.0 in the
    // table.
    table->SetLeftSteeringOffset(1.5);
    table->SetRightSteeringOffset(-0.5);
    propulsion->HeadAgainstAlignment(c.against);
    // A recognisable feature on the centre, so the checks at the end can tell "left alone" from
    // "overwritten with an empty one".
    propulsion->SetRoadFeature(CPropulsion::RoadFeature{L"Kerb", 2, 1, 25});
    Dlg dlg(table.get(), propulsion.get(), 0.0);
    // The texts are copied out during the script because the controls exist only while the dialog
    // is up. After Run there is no window left to read.
    std::wstring left, right, centre;
    const INT_PTR result = Run(dlg, {[&] {
                                 left = Text(Item(dlg, Dlg::kLeftOffset));
                                 right = Text(Item(dlg, Dlg::kRightOffset));
                                 centre = Text(Item(dlg, Dlg::kCentreOffset));
                                 if (c.typedLeft)
                                   TypeInto(dlg, Dlg::kLeftOffset, c.typedLeft);
                                 ClickOk(dlg);
                               }});
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(Shows(left, c.leftShown)) << left;
    EXPECT_TRUE(Shows(right, c.rightShown)) << right;
    EXPECT_TRUE(Shows(centre, L"0.250")) << centre; // the centre is never negated
    // The table keeps one sign convention whatever the heading. Only the edits turn round, so the
    // two untyped rows must end with the same stored numbers.
    EXPECT_DOUBLE_EQ(table->LeftSteeringOffset(), c.leftStored);
    EXPECT_DOUBLE_EQ(table->RightSteeringOffset(), c.rightStored);
    EXPECT_DOUBLE_EQ(propulsion->AdditionalSteerOffset(), 0.25);
    // What the owner reads after OK: the edits' values as shown.
    EXPECT_DOUBLE_EQ(dlg.m_dLeftSteerOffset, c.against ? -c.leftStored : c.leftStored);
    // Without a current alignment the combos are empty: the features stay as they were.
    EXPECT_EQ(CString(table->LeftRoadFeature().name), L"ScreedLeft");
    // The names ScreedLeft and ScreedRight are what the table already had, as this test never sets
    // them. An OK that stored the empty combo selection would lose them.
    EXPECT_EQ(CString(table->RightRoadFeature().name), L"ScreedRight");
    EXPECT_EQ(propulsion->GetRoadFeature().name, L"Kerb");
    EXPECT_EQ(propulsion->GetRoadFeature().index, 2);
  }
}

TEST_F(AsphaltSteeringOptionsDlgTest, TheDirectionOverrideFollowsTheChoiceAndNoneKeepsAKeptHeading)
{
  // The entries stand in the order None, Up Station, Down Station, which the key counts depend on:
  // two presses of Down from None reach Down Station. A fixed azimuth has no entry of its own and
  // is shown as None, so an untouched None must keep it, while None chosen by moving up from Up
  // Station clears the override.
  const struct {
    bool allowed;
    MachineHeadingOverride before;
    int key; // 0: the preset entry stays
    int times;
    const wchar_t* preset;
    MachineHeadingOverride after;
  } cases[] = {
      {true, HEADING_OVERRIDE_FIXED_AZIMUTH, 0, 0, L"None", HEADING_OVERRIDE_FIXED_AZIMUTH},
      {true, HEADING_OVERRIDE_FIXED_AZIMUTH, VK_DOWN, 1, L"None", HEADING_OVERRIDE_UP_STATIONING},
      {true, HEADING_OVERRIDE_UP_STATIONING, VK_UP, 1, L"Up Station", HEADING_OVERRIDE_NONE},
      {true, HEADING_OVERRIDE_NONE, VK_DOWN, 2, L"None", HEADING_OVERRIDE_DOWN_STATIONING},
      {true, HEADING_OVERRIDE_DOWN_STATIONING, 0, 0, L"Down Station", HEADING_OVERRIDE_DOWN_STATIONING},
      {false, HEADING_OVERRIDE_UP_STATIONING, 0, 0, L"", HEADING_OVERRIDE_UP_STATIONING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allowed << " " << c.before << " " << c.times);
    // When alignment steering is not allowed, the combo and its label are hidden. OK must then
    // leave the stored override alone, which the last row checks with Up Station.
    propulsion->SetAllowAlignmentSteering(c.allowed);
    // The azimuth 0.75 goes in with every kind, not just the fixed one, so each row can check that
    // it comes through OK unchanged.
    propulsion->SetHeadingOverride(c.before, 0.75);
    Dlg dlg(table.get(), propulsion.get(), 0.0);
    bool shown = false;
    std::wstring preset;
    const INT_PTR result = Run(dlg, {[&] {
                                 shown = Shown(dlg, Dlg::kOverride) && Shown(dlg, Dlg::kOverrideLabel);
                                 preset = Text(Item(dlg, Dlg::kOverride));
                                 if (c.key)
                                   Direction(dlg, c.key, c.times);
                                 ClickOk(dlg);
                               }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown, c.allowed);
    // With the combo hidden its text is of no interest, so the last row's empty preset is not
    // compared.
    if (c.allowed) {
      EXPECT_EQ(preset, c.preset);
    }
    EXPECT_EQ(Override(), c.after);
    // Read once more in full, because Override() gives no azimuth. Both variables start at values
    // the 0.75 check would not accept.
    MachineHeadingOverride kind = HEADING_OVERRIDE_NONE;
    double azimuth = 0.0;
    propulsion->GetHeadingOverride(kind, azimuth);
    EXPECT_DOUBLE_EQ(azimuth, 0.75);
  }
}

// Transitions go into the propulsion as soon as their dialog's OK is pressed; the soft wand
// only with the steering dialog's own OK.
TEST_F(AsphaltSteeringOptionsDlgTest, TransitionsAreWrittenAtOnceAndTheSoftWandOnlyOnOk)
{
  // The same clicks run twice, ending once in Cancel and once in OK. The 6 typed for the soft wand
  // survives only in the second run; the transition lengths are expected to be the same in both.
  const struct {
    bool ok;
    double softWand;
  } cases[] = {{false, 4.0}, {true, 6.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ok);
    // Put back for each run. Without this the second run would start with the lengths 12 and 9
    // already stored by the first, and its checks would pass even if nothing were written.
    propulsion->SetSoftWand(4.0);
    propulsion->SetTransitionExitMaxLength(8.0);
    propulsion->SetTransitionEntryMaxLength(8.0);
    Dlg dlg(table.get(), propulsion.get(), 0.0);
    // Starts as true, the opposite of what is expected, so the check fails if the soft wand step
    // never gets as far as looking.
    bool rearShown = true;
    // Pressing a button that opens a further dialog is a step of its own. The new window is looked
    // up in the next step, once the press has taken effect.
    const INT_PTR result = Run(dlg, {[&] { Press(dlg.m_hWnd, Dlg::kTransitions); },
                                     [&] {
                                       HWND transitions = Opened(dlg.m_hWnd);
                                       // A failed ASSERT leaves only this lambda. The steps after
                                       // it still run, so the last one can still close the
                                       // steering dialog.
                                       ASSERT_NE(transitions, nullptr);
                                       TypeIn(transitions, CTransitionDlg::kExitLength, L"12");
                                       TypeIn(transitions, CTransitionDlg::kEntryLength, L"9");
                                       Press(transitions, CTransitionDlg::kOk);
                                     },
                                     [&] { Press(dlg.m_hWnd, Dlg::kSoftWand); },
                                     [&] {
                                       HWND wand = Opened(dlg.m_hWnd);
                                       ASSERT_NE(wand, nullptr);
                                       rearShown = VisibleItem(wand, CSoftWandDlg::kRearStraight) != nullptr;
                                       TypeIn(wand, CSoftWandDlg::kStraight, L"6");
                                       // This OK closes only the soft wand dialog. The 6 is then
                                       // held by the steering dialog, and whether it reaches the
                                       // propulsion depends on the last step.
                                       Press(wand, CSoftWandDlg::kOk);
                                     },
                                     [&] {
                                       if (c.ok)
                                         ClickOk(dlg);
                                       else
                                         ClickCancel(dlg);
                                     }});
    EXPECT_EQ(result, c.ok ? IDOK : IDCANCEL);
    // Not tied to c.ok: even after Cancel the lengths stay at 12 and 9, in the maximum as well as
    // in the current length.
    EXPECT_DOUBLE_EQ(propulsion->TransitionExitMaxLength(), 12.0);
    EXPECT_DOUBLE_EQ(propulsion->TransitionExitCurrentLength(), 12.0);
    EXPECT_DOUBLE_EQ(propulsion->TransitionEntryMaxLength(), 9.0);
    EXPECT_DOUBLE_EQ(propulsion->TransitionEntryCurrentLength(), 9.0);
    EXPECT_DOUBLE_EQ(propulsion->SoftWand(), c.softWand);
    // Only the straight value was typed. The in-radius value and both rear values must come
    // through the soft wand dialog and the OK as SetUp left them.
    EXPECT_DOUBLE_EQ(propulsion->SoftWandInRadius(), 3.0);
    EXPECT_DOUBLE_EQ(propulsion->RearSoftWand(), -2.0);
    EXPECT_FALSE(rearShown); // the paver has no rear soft wand
  }
}

TEST_F(AsphaltSteeringOptionsDlgTest, AnEmptyOffsetIsRefusedAndNothingIsWritten)
{
  // Each edit is emptied in turn, so each has its own refusal and none can rely on another edit
  // being checked first.
  for (UINT id : {Dlg::kCentreOffset, Dlg::kLeftOffset, Dlg::kRightOffset}) {
    SCOPED_TRACE(id);
    // The recorded message boxes pile up in the fixture. Without clearing them, the second pass
    // would find two where exactly one is expected.
    boxes.clear();
    Dlg dlg(table.get(), propulsion.get(), 0.0);
    bool stillUp = false;
    const INT_PTR result = Run(dlg, {[&] {
                                 // A valid new centre value goes in first. When it is an edge that
                                 // is empty, the centre still holds 1, so a stored 0.25 afterwards
                                 // proves that nothing is written before all the edits have been
                                 // accepted. In the centre's own pass the 1 is wiped again by the
                                 // next line.
                                 TypeInto(dlg, Dlg::kCentreOffset, L"1");
                                 TypeInto(dlg, id, L"");
                                 ClickOk(dlg);
                                 // Read between OK and Cancel: the refused OK must leave the
                                 // dialog open. Cancel then ends the modal loop, which would
                                 // otherwise have nothing to close it.
                                 stillUp = ::IsWindowVisible(dlg.m_hWnd) != FALSE;
                                 ClickCancel(dlg);
                               }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(stillUp);
    // An ASSERT and not an EXPECT, because the next lines index into the vector and must not run
    // when it is empty.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Null value not allowed");
    // The mask picks the icon bits out of the box type, so the check does not depend on which
    // buttons the box has.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_DOUBLE_EQ(propulsion->AdditionalSteerOffset(), 0.25);
    EXPECT_DOUBLE_EQ(table->LeftSteeringOffset(), 1.5);
    EXPECT_FALSE(dlg.SettingsChanged());
  }
}

TEST_F(AsphaltSteeringOptionsDlgTest, SettingsChangedOnlyWhenTheCentreOffsetOrFeatureMoved)
{
  // Declared outside the loop so that it outlives every dialog. With an alignment present the
  // feature combos have entries, which the rows that press a key need.
  asphaltdlgtest::SiteAlignment alignment;
  // What counts is the value, not the typing: 0.25 typed over 0.25 is no change, 1 is one. Moving
  // the centre feature counts by itself, and after Cancel the answer is false even though both
  // were altered.
  const struct {
    const wchar_t* typedCentre; // null: left as it is
    int featureKey;             // 0: the centre feature stays
    bool ok;
    bool changed;
  } cases[] = {
      {nullptr, 0, true, false},    {L"0.25", 0, true, false},   {L"1", 0, true, true},
      {nullptr, VK_UP, true, true}, {L"1", VK_UP, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.typedCentre ? "typed " : "") << c.featureKey << " " << c.ok);
    Dlg dlg(table.get(), propulsion.get(), 0.0);
    std::wstring alignmentName;
    const INT_PTR result = Run(dlg, {[&] {
                                 alignmentName = Text(Item(dlg, Dlg::kAlignment));
                                 if (c.typedCentre)
                                   TypeInto(dlg, Dlg::kCentreOffset, c.typedCentre);
                                 if (c.featureKey) {
                                   ::SetFocus(Item(dlg, Dlg::kCentreFeature));
                                   dlgtest::Pump();
                                   dlgtest::Key(c.featureKey);
                                   dlgtest::Pump();
                                 }
                                 if (c.ok)
                                   ClickOk(dlg);
                                 else
                                   ClickCancel(dlg);
                               }});
    EXPECT_EQ(result, c.ok ? IDOK : IDCANCEL);
    EXPECT_EQ(dlg.SettingsChanged(), c.changed);
    EXPECT_EQ(alignmentName, L"Main Street");
    // Undoes what the row stored. After the row that stores 1, the next one would otherwise start
    // from 1 and not from 0.25, and the feature chosen with the key would remain as well.
    propulsion->SetAdditionalSteerOffset(0.25);
    propulsion->SetRoadFeature(CPropulsion::RoadFeature{});
  }
}

TEST_F(AsphaltSteeringOptionsDlgTest, OkStoresTheChosenFeaturesOfBothEdgesAndTheCentre)
{
  asphaltdlgtest::SiteAlignment alignment;
  Dlg dlg(table.get(), propulsion.get(), 0.0);
  // Holds the left combo's text, then the right one's, in the order the loop visits them.
  std::vector<std::wstring> chosen;
  const INT_PTR result =
      Run(dlg, {[&] {
            // Every combo starts on the centre line: left edge one up, right edge one down.
            for (auto [id, key] : {std::pair{Dlg::kLeftFeature, VK_UP}, {Dlg::kRightFeature, VK_DOWN}}) {
              ::SetFocus(Item(dlg, id));
              dlgtest::Pump();
              dlgtest::Key(key);
              dlgtest::Pump();
              chosen.push_back(Text(Item(dlg, id)));
            }
            ClickOk(dlg);
          }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(chosen, (std::vector<std::wstring>{L"EP - Left", L"EP - Right"}));
  EXPECT_EQ(CString(table->LeftRoadFeature().name), L"EP");
  // The entry's text splits into a name and a side: "EP - Left" is stored as EP with side 1 and
  // "EP - Right" as EP with side 2. The untouched centre combo gives side 3, the centre line.
  EXPECT_EQ(table->LeftRoadFeature().side, 1);
  EXPECT_EQ(CString(table->RightRoadFeature().name), L"EP");
  EXPECT_EQ(table->RightRoadFeature().side, 2);
  EXPECT_EQ(propulsion->GetRoadFeature().side, 3);
  // Both edge features have changed here, yet the answer is false: only the centre's offset and
  // feature count.
  EXPECT_FALSE(dlg.SettingsChanged());
}

TEST_F(AsphaltSteeringOptionsDlgTest, APolylineAlignmentTakesNoCentreOffset)
{
  // The ordinary alignment is the counter-check. It shows that the centre edit is disabled because
  // of the polyline and not in general.
  for (const wchar_t* name : {L"Polyline alignment", L"Main Street"}) {
    SCOPED_TRACE(std::wstring(name));
    // Lives for one pass only, so the first alignment is gone before the second one is set up.
    asphaltdlgtest::SiteAlignment alignment(name);
    Dlg dlg(table.get(), propulsion.get(), 0.0);
    bool centre = false, left = false;
    std::wstring shown;
    const INT_PTR result = Run(dlg, {[&] {
                                 shown = Text(Item(dlg, Dlg::kAlignment));
                                 centre = Enabled(dlg, Dlg::kCentreOffset);
                                 left = Enabled(dlg, Dlg::kLeftOffset);
                                 ClickCancel(dlg);
                               }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(shown, name);
    EXPECT_EQ(centre, std::wstring(name) != L"Polyline alignment");
    // The left edge's edit stays enabled for both alignments; the restriction concerns the centre
    // alone.
    EXPECT_TRUE(left);
  }
}

// A table whose edges and middle stand where the test puts them.
class PlacedTable : public CAsphaltTable {
public:
  explicit PlacedTable(CXMLMachineFile& file) : CAsphaltTable(L"Table", file) {}
  // The comma operator fills the point first and then yields true, so every edge counts as found.
  // The bool arguments are ignored: the test's point comes back whatever is asked for.
  bool LeftEdge(CGeoPoint& point, bool, bool) override { return point = left, true; }
  bool MidEdge(CGeoPoint& point, bool) override { return point = middle, true; }
  bool RightEdge(CGeoPoint& point, bool, bool) override { return point = right, true; }
  CGeoPoint left, middle, right;
};

// Match: each point's offset from the centre line plus its feature's offset there (the road
// runs north from (1000, 2000), its "EP" 3.5 m either side).
TEST_F(AsphaltSteeringOptionsDlgTest, MatchTakesTheOffsetsFromWhereTheScreedStands)
{
  // The table that the dialog gets in this test, in place of the fixture's own, which plays no
  // part here.
  PlacedTable placed(*file);
  placed.SetLeftSteeringOffset(9.0);
  placed.SetRightSteeringOffset(9.0);
  // Worked through: the road's line lies at 2000 in the second coordinate. The left edge is at -2
  // and its EP at -3.5, which gives 1.5. The right edge is at 3 and its EP at 3.5, which gives
  // -0.5. The middle is at 0.5 with the centre line as its feature, so it stays 0.5. The 1050 only
  // places the points 50 m along the road.
  placed.left = CGeoPoint(1050.0, 1998.0, 100.0);
  placed.middle = CGeoPoint(1050.0, 2000.5, 100.0);
  placed.right = CGeoPoint(1050.0, 2003.0, 100.0);
  const struct {
    bool alignment;
    bool against;
    const wchar_t* leftShown;
    double left, centre, right; // stored after OK
  } cases[] = {
      {true, false, L"1.500", 1.5, 0.5, -0.5},
      {true, true, L"-1.500", 1.5, 0.5, -0.5},
      {false, false, L"9.000", 9.0, 0.25, 9.0}, // no alignment: nothing to match
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alignment << " " << c.against);
    // Optional, so that the last row can run with no alignment at all. Being local to the pass, it
    // is removed again before the next row.
    std::optional<asphaltdlgtest::SiteAlignment> alignment;
    if (c.alignment)
      alignment.emplace();
    propulsion->HeadAgainstAlignment(c.against);
    // All three offsets start each row at values that Match would not produce. The last row
    // expects exactly these back, which also shows that its press of Match did nothing.
    propulsion->SetAdditionalSteerOffset(0.25);
    placed.SetLeftSteeringOffset(9.0);
    placed.SetRightSteeringOffset(9.0);
    Dlg dlg(&placed, propulsion.get(), 0.0);
    std::wstring left;
    const INT_PTR result =
        Run(dlg, {[&] {
              if (c.alignment)
                for (auto [id, key] : {std::pair{Dlg::kLeftFeature, VK_UP}, {Dlg::kRightFeature, VK_DOWN}}) {
                  ::SetFocus(Item(dlg, id));
                  dlgtest::Pump();
                  dlgtest::Key(key);
                  dlgtest::Pump();
                }
              // Pressed only after the edge features are chosen, since the offsets are worked out
              // from them. With the centre line as feature the left edge would come to -2 and not
              // 1.5.
              Press(dlg.m_hWnd, Dlg::kMatch);
              // Read after Match and before OK, so it is the edit's own sign that is checked:
              // heading against the alignment it shows -1.500, while 1.5 is stored.
              left = Text(Item(dlg, Dlg::kLeftOffset));
              ClickOk(dlg);
            }});
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(Shows(left, c.leftShown)) << left;
    // Compared with a tolerance because the offsets come out of a geometric calculation and not
    // from typed text.
    EXPECT_NEAR(placed.LeftSteeringOffset(), c.left, 1e-6);
    EXPECT_NEAR(propulsion->AdditionalSteerOffset(), c.centre, 1e-6);
    EXPECT_NEAR(placed.RightSteeringOffset(), c.right, 1e-6);
  }
}

// Which side the fixed-width page proposes as the reference and what its Finish makes of the
// offset and the width it shows.
TEST_F(AsphaltSteeringOptionsDlgTest, TheFixedWidthWizardProposesTheReferenceNearestTheFeature)
{
  asphaltdlgtest::SiteAlignment alignment;
  // The width shown is the distance between the edges without its sign, and Finish lays the screed
  // out from the proposed side. First row: width 4 - 2 = 2, centre kept at 0.5, edges 1 to each
  // side at -0.5 and 1.5. Second row: left kept at 0.25, width 2.75, so the centre goes to 0.25 +
  // 1.375 = 1.625 and the right edge to 3. Third row: right kept at 0.5, width 1.5, so the centre
  // goes to -0.25 and the left edge to -1.
  const struct {
    double left, centre, right; // the table's (stored) offsets and the centre's
    bool against;
    UINT proposed;
    const wchar_t* offset; // the page's preset offset
    const wchar_t* width;
    double leftAfter, centreAfter, rightAfter; // stored, after Finish and OK
  } cases[] = {
      {2.0, 0.5, 4.0, false, Page::kChoice2, L"0.500", L"2.000", -0.5, 0.5, 1.5},
      {0.25, 1.0, 3.0, false, Page::kChoice1, L"0.250", L"2.750", 0.25, 1.625, 3.0},
      {2.0, 1.0, 0.5, false, Page::kChoice3, L"0.500", L"1.500", -1.0, -0.25, 0.5},
      // The right side must come nearer than the centre, not only nearer than the left.
      {3.0, 1.0, 2.0, false, Page::kChoice2, L"1.000", L"1.000", 0.5, 1.0, 1.5},
      // Against the alignment the edits show the offsets negated; the wizard works on the
      // stored ones.
      {2.0, 0.5, 4.0, true, Page::kChoice2, L"0.500", L"2.000", -0.5, 0.5, 1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " " << c.centre << " " << c.right << " " << c.against);
    table->SetLeftSteeringOffset(c.left);
    table->SetRightSteeringOffset(c.right);
    propulsion->SetAdditionalSteerOffset(c.centre);
    propulsion->HeadAgainstAlignment(c.against);
    Dlg dlg(table.get(), propulsion.get(), 0.0);
    // thirdShown starts as true because false is expected, and the other two the other way round.
    // A step that never ran therefore cannot satisfy the checks.
    bool fixedPreset = false, variableShown = false, thirdShown = true;
    UINT proposed = 0;
    std::wstring heading, offset, width, finish;
    const INT_PTR result = Run(dlg, {[&] { Press(dlg.m_hWnd, Dlg::kWizard); },
                                     [&] {
                                       HWND select = Opened(dlg.m_hWnd);
                                       ASSERT_NE(select, nullptr);
                                       // All three combos on the centre line: one feature.
                                       fixedPreset = Checked(select, Page::kChoice1);
                                       // The selection page has only two ways to offer, so the
                                       // third choice must not be visible on it.
                                       variableShown = VisibleItem(select, Page::kChoice2) != nullptr;
                                       thirdShown = VisibleItem(select, Page::kChoice3) != nullptr;
                                       Press(select, Page::kChoice1);
                                       Press(select, Page::kForward);
                                     },
                                     [&] {
                                       HWND fixed = Opened(dlg.m_hWnd);
                                       ASSERT_NE(fixed, nullptr);
                                       heading = ItemText(fixed, Page::kHeading);
                                       // Notes which choice the page came up with, before anything
                                       // is pressed. If none is checked, proposed stays 0 and the
                                       // comparison fails.
                                       for (UINT id : {Page::kChoice1, Page::kChoice2, Page::kChoice3})
                                         if (Checked(fixed, id))
                                           proposed = id;
                                       offset = ItemText(fixed, Page::kOffset);
                                       width = ItemText(fixed, Page::kWidth);
                                       // The same button that leads on from the selection page
                                       // ends the wizard here, and its text changes to match.
                                       finish = Text(VisibleItem(fixed, Page::kForward));
                                       Press(fixed, Page::kForward);
                                     },
                                     [&] { ClickOk(dlg); }});
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(fixedPreset);
    EXPECT_TRUE(variableShown);
    EXPECT_FALSE(thirdShown);
    EXPECT_EQ(heading, L"Fixed Width Screed");
    EXPECT_EQ(proposed, c.proposed);
    EXPECT_TRUE(Shows(offset, c.offset)) << offset;
    EXPECT_TRUE(Shows(width, c.width)) << width;
    EXPECT_EQ(finish, L"Finish");
    // The sums involve halves of the width and go through the dialog's values, hence a small
    // tolerance and not an exact comparison.
    EXPECT_NEAR(table->LeftSteeringOffset(), c.leftAfter, 1e-9);
    EXPECT_NEAR(propulsion->AdditionalSteerOffset(), c.centreAfter, 1e-9);
    EXPECT_NEAR(table->RightSteeringOffset(), c.rightAfter, 1e-9);
  }
}

TEST_F(AsphaltSteeringOptionsDlgTest, ACancelledWizardPageChangesNothing)
{
  asphaltdlgtest::SiteAlignment alignment;
  // 0 cancels on the selection page, 1 goes on and cancels on the page after it. Both must leave
  // the dialog as it was before the wizard.
  for (int cancelAt : {0, 1}) {
    SCOPED_TRACE(cancelAt);
    Dlg dlg(table.get(), propulsion.get(), 0.0);
    std::wstring left;
    const INT_PTR result = Run(dlg, {[&] { Press(dlg.m_hWnd, Dlg::kWizard); },
                                     [&] {
                                       HWND select = Opened(dlg.m_hWnd);
                                       ASSERT_NE(select, nullptr);
                                       // Forward is pressed without making a choice, so the preset
                                       // way is taken. With all three combos on the centre line
                                       // that is the fixed-width one.
                                       Press(select, cancelAt == 0 ? Page::kCancel : Page::kForward);
                                     },
                                     [&] {
                                       // An if and not an ASSERT: when the first page was
                                       // cancelled no second page is open, and the step has
                                       // nothing to do.
                                       if (HWND fixed = Opened(dlg.m_hWnd)) {
                                         // A width is typed before cancelling, so that there is an
                                         // input which could wrongly get through. Otherwise an
                                         // unchanged offset would prove little.
                                         TypeIn(fixed, Page::kWidth, L"9");
                                         Press(fixed, Page::kCancel);
                                       }
                                     },
                                     [&] {
                                       left = Text(Item(dlg, Dlg::kLeftOffset));
                                       // Closed with OK and not Cancel, so the edits really are
                                       // stored. Had the cancelled wizard changed one of them, the
                                       // table or the propulsion would show it.
                                       ClickOk(dlg);
                                     }});
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(Shows(left, L"1.500")) << left;
    EXPECT_DOUBLE_EQ(table->LeftSteeringOffset(), 1.5);
    EXPECT_DOUBLE_EQ(table->RightSteeringOffset(), -0.5);
    EXPECT_DOUBLE_EQ(propulsion->AdditionalSteerOffset(), 0.25);
  }
}

// The variable-width pages' presets by which features the three follow and where they stand:
// 3 follows its feature, 1 and 2 fixed to another side; the centre page's preset offset.
TEST_F(AsphaltSteeringOptionsDlgTest, TheVariableWidthPagesArePresetFromTheFeaturesAndOffsets)
{
  asphaltdlgtest::SiteAlignment alignment;
  // The presets are listed in page order: left, right, centre. Where the centre follows its
  // feature, the offset shown is its own, such as 0.500 for 0.5. Where it is fixed to the right
  // side, it is the distance to that side: 1.000 for a centre at 1 and a right edge at 2, 0.250
  // for 0.5 and 0.25.
  const struct {
    int leftKey, rightKey; // 0: the centre line, else the key that moves off it to "EP"
    double left, centre, right;
    std::vector<UINT> presets;
    const wchar_t* centreOffset;
  } cases[] = {
      // One feature for all three.
      {0, 0, 0.2, 0.5, 2.0, {Page::kChoice3, Page::kChoice1, Page::kChoice1}, L"1.500"},
      {0, 0, -1.0, 0.5, 2.0, {Page::kChoice2, Page::kChoice2, Page::kChoice3}, L"0.500"},
      {0, 0, 3.0, 1.0, 2.0, {Page::kChoice1, Page::kChoice3, Page::kChoice2}, L"1.000"},
      // The left edge and the centre on one feature, the right edge on another.
      {0, VK_DOWN, 0.2, 0.5, 2.0, {Page::kChoice3, Page::kChoice3, Page::kChoice1}, L"1.500"},
      {0, VK_DOWN, -1.0, 0.5, 2.0, {Page::kChoice2, Page::kChoice3, Page::kChoice3}, L"0.500"},
      // The right edge and the centre on one feature.
      {VK_UP, 0, -1.0, 0.5, 0.25, {Page::kChoice3, Page::kChoice3, Page::kChoice2}, L"0.250"},
      {VK_UP, 0, -1.0, 0.5, 2.0, {Page::kChoice3, Page::kChoice2, Page::kChoice3}, L"0.500"},
      // Three features.
      {VK_UP, VK_DOWN, -1.0, 0.5, 2.0, {Page::kChoice3, Page::kChoice3, Page::kChoice3}, L"0.500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leftKey << " " << c.rightKey << " " << c.left << " " << c.right);
    table->SetLeftSteeringOffset(c.left);
    table->SetRightSteeringOffset(c.right);
    propulsion->SetAdditionalSteerOffset(c.centre);
    Dlg dlg(table.get(), propulsion.get(), 0.0);
    std::vector<UINT> presets;
    std::wstring centreOffset;
    bool variablePreset = false;
    // Appends the checked choice. A page with none checked, or with two, makes the list a
    // different length, so the comparison with the expected three also covers that.
    auto preset = [&](HWND page) {
      for (UINT id : {Page::kChoice1, Page::kChoice2, Page::kChoice3})
        if (Checked(page, id))
          presets.push_back(id);
    };
    // Builds a step that finds the open page, lets look read it and then goes forward. look is
    // captured by value because it is a parameter of next and is gone by the time the script runs
    // the step; the objects captured by reference belong to the test and are still alive then.
    auto next = [&](std::function<void(HWND)> look) {
      return [&, look] {
        // Looked up when the step runs and not when it is built, as each page is a window that
        // does not exist until the previous one has been left.
        HWND page = Opened(dlg.m_hWnd);
        ASSERT_NE(page, nullptr);
        look(page);
        Press(page, Page::kForward);
      };
    };
    const INT_PTR result = Run(
        dlg,
        {[&] {
           for (auto [id, key] : {std::pair{Dlg::kLeftFeature, c.leftKey}, {Dlg::kRightFeature, c.rightKey}})
             if (key) {
               ::SetFocus(Item(dlg, id));
               dlgtest::Pump();
               dlgtest::Key(key);
               dlgtest::Pump();
             }
           Press(dlg.m_hWnd, Dlg::kWizard);
         },
         next([&](HWND select) {
           // The preset is read before the press that selects the variable way. In the other order
           // it would be true for every row.
           variablePreset = Checked(select, Page::kChoice2);
           Press(select, Page::kChoice2);
         }),
         next(preset), next(preset),
         [&] {
           // Written out without next because this page is left with Cancel, and its offset is
           // wanted as well.
           HWND centre = Opened(dlg.m_hWnd);
           ASSERT_NE(centre, nullptr);
           preset(centre);
           centreOffset = ItemText(centre, Page::kOffset);
           Press(centre, Page::kCancel);
         },
         [&] { ClickCancel(dlg); }});
    EXPECT_EQ(result, IDCANCEL);
    // As soon as one edge is moved off the centre line the features differ and the wizard starts
    // on the variable way. With one feature for all three it starts on the fixed way.
    EXPECT_EQ(variablePreset, c.leftKey || c.rightKey);
    EXPECT_EQ(presets, c.presets);
    EXPECT_TRUE(Shows(centreOffset, c.centreOffset)) << centreOffset;
    // The last page cancelled: nothing changed.
    EXPECT_DOUBLE_EQ(table->LeftSteeringOffset(), c.left);
  }
}

// The variable-width way: three pages, each side following its feature or fixed to another.
TEST_F(AsphaltSteeringOptionsDlgTest, TheVariableWidthWizardFixesEachSideAsChosen)
{
  asphaltdlgtest::SiteAlignment alignment;
  // Chosen so that no result can be mistaken for a starting value: the test ends at 1.25, 4.25 and
  // 2.75.
  table->SetLeftSteeringOffset(-1.0);
  table->SetRightSteeringOffset(2.0);
  propulsion->SetAdditionalSteerOffset(0.5);
  Dlg dlg(table.get(), propulsion.get(), 0.0);
  std::vector<UINT> presets;
  std::vector<std::wstring> headings;
  bool rightFirstShown = false, centreFixedShown = false;
  auto preset = [&](HWND page) {
    for (UINT id : {Page::kChoice1, Page::kChoice2, Page::kChoice3})
      if (Checked(page, id))
        presets.push_back(id);
    // The headings are collected together with the presets, so the comparison also proves that the
    // pages come in the order left, right, centre.
    headings.push_back(ItemText(page, Page::kHeading));
  };
  const INT_PTR result = Run(dlg, {[&] { Press(dlg.m_hWnd, Dlg::kWizard); },
                                   [&] {
                                     HWND select = Opened(dlg.m_hWnd);
                                     ASSERT_NE(select, nullptr);
                                     // Needed because with a single feature the fixed-width way is
                                     // preset; going straight on would open the other page.
                                     Press(select, Page::kChoice2); // "Variable Width Screed"
                                     Press(select, Page::kForward);
                                   },
                                   [&] {
                                     // Left: follows its feature at 1.25 (typed over the preset -1).
                                     HWND left = Opened(dlg.m_hWnd);
                                     ASSERT_NE(left, nullptr);
                                     preset(left);
                                     // The left side is fixed to the centre by preset, so it has
                                     // to be switched to following before the typed offset can
                                     // count as its own.
                                     Press(left, Page::kChoice3);
                                     TypeIn(left, Page::kOffset, L"1.25");
                                     Press(left, Page::kForward);
                                   },
                                   [&] {
                                     // Right: fixed 3 m from the left side (the left follows, so the choice
                                     // is offered).
                                     HWND right = Opened(dlg.m_hWnd);
                                     ASSERT_NE(right, nullptr);
                                     preset(right);
                                     rightFirstShown = VisibleItem(right, Page::kChoice1) != nullptr;
                                     Press(right, Page::kChoice1);
                                     TypeIn(right, Page::kWidth, L"3");
                                     Press(right, Page::kForward);
                                   },
                                   [&] {
                                     // Centre: fixed to the left side, 1.5 from it.
                                     HWND centre = Opened(dlg.m_hWnd);
                                     ASSERT_NE(centre, nullptr);
                                     preset(centre);
                                     centreFixedShown = VisibleItem(centre, Page::kChoice1) != nullptr &&
                                                        VisibleItem(centre, Page::kChoice2) != nullptr;
                                     Press(centre, Page::kChoice1);
                                     TypeIn(centre, Page::kOffset, L"1.5");
                                     // On the last page this button ends the wizard. The following
                                     // step finds the steering dialog on its own again and
                                     // confirms it.
                                     Press(centre, Page::kForward);
                                   },
                                   [&] { ClickOk(dlg); }});
  EXPECT_EQ(result, IDOK);
  // One feature for all three, |L| > |C| and then |R| >= |L|: left fixed to the centre, right
  // fixed to the centre, centre following.
  EXPECT_EQ(presets, (std::vector<UINT>{Page::kChoice2, Page::kChoice2, Page::kChoice3}));
  EXPECT_EQ(headings,
            (std::vector<std::wstring>{L"Left Side of Screed", L"Right Side of Table", L"Center of Table"}));
  EXPECT_TRUE(rightFirstShown);
  EXPECT_TRUE(centreFixedShown);
  EXPECT_NEAR(table->LeftSteeringOffset(), 1.25, 1e-9);               // Lv
  // The widths are added to the left side's new offset, not to the old -1: the right edge comes to
  // 1.25 + 3 = 4.25 and the centre to 1.25 + 1.5 = 2.75. Counted from -1 they would be 2 and 0.5,
  // the values the test started with, and a wizard that did nothing could not be told apart.
  EXPECT_NEAR(table->RightSteeringOffset(), 1.25 + 3.0, 1e-9);        // Lv + Rw
  EXPECT_NEAR(propulsion->AdditionalSteerOffset(), 1.5 + 1.25, 1e-9); // Cv + Lv
}

} // namespace asphaltsteeringtest

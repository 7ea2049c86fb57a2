// The blade wear geometry, the blade measurement dialog (rows from the implement's wear sets,
// measurements checked as typed, OK storing the sets and moving the antenna offsets of the same
// names) and the blade wear picture dialog, on the headless screen with message boxes answered
// by the test.
#include "rigvane/calibration/BladeWear.h"
#include "rigvane/calibration/BladeWearAdjustmentDlg.h"
#include "rigvane/calibration/BladeWearDlg.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace bladeweartest {

using sorviktxtest::ClickCentre;
using sorviktxtest::Press;

// The argument order is the storage order of a wear set: e0 is the height that the vertical edge
// distance is added to, e1 the length that the horizontal one is subtracted from, e2 and e3 the
// new edge's vertical and horizontal distances, e4 the arc's sagitta, e5 its chord and e6 the
// current slope distance, where 0 means not measured.
std::vector<double> Set(double e0, double e1, double e2, double e3, double e4, double e5, double e6)
{
  return {e0, e1, e2, e3, e4, e5, e6};
}

// The radius follows from sagitta s and chord c as (c/2)²/(2s) + s/2: for 0.02 and 0.40 that is
// 0.04/0.04 + 0.01 = 1.01. No chord of a circle is longer than its diameter, so 2.02 is the
// largest measurement accepted. With a radius of 0 there is no upper limit, but the value must
// still be above 0.
TEST(BladeWearGeometry, ArcRadiusAndTheMeasurementsItAccepts)
{
  const struct {
    double sagitta, chord, radius;
    double measured;
    bool accepted;
  } cases[] = {
      {0.02, 0.40, 1.01, 2.1, false},  // longer than the diameter 2.02
      {0.02, 0.40, 1.01, 0.35, true},  //
      {0.02, 0.40, 1.01, 2.02, true},  // the diameter itself
      {0.02, 0.40, 1.01, 0.0, false},  // not measured
      {0.02, 0.40, 1.01, -0.1, false}, //
      {0.0, 0.40, 0.0, 5.0, true},     // a flat moldboard: no arc to check against
      {0.02, 0.0, 0.0, 5.0, true},     // no chord: no arc either
      {0.0, 0.40, 0.0, 0.0, false},    //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sagitta << " / " << c.chord << " measured " << c.measured);
    // The set starts with a current distance of 0.3, which no case measures, so a rejected value
    // that was stored anyway would show up below.
    CBladeWear wear(Set(0.5, 0.3, 0.35, 0.2, c.sagitta, c.chord, 0.3));
    EXPECT_NEAR(wear.ArcRadius(), c.radius, 1e-12);
    EXPECT_EQ(wear.SetCurrentSlopeDistance(c.measured), c.accepted);
    EXPECT_EQ(wear.CurrentSlopeDistance(), c.accepted ? c.measured : 0.3) << "a rejected value is not stored";
  }
}

// The three blocks cover the three ways the distances are found: taken as stored when nothing is
// measured, turned round the arc when there is one, and scaled along the chord when the moldboard
// is flat.
TEST(BladeWearGeometry, EdgeDistancesFollowTheWornEdgeAlongTheArc)
{
  const double e2 = 0.3, e3 = 0.25, e4 = 0.02, e5 = 0.40;
  {
    SCOPED_TRACE("not measured: the new edge's distances as they stand");
    CBladeWear wear(Set(0.5, 0.3, e2, e3, e4, e5, 0.0));
    EXPECT_EQ(wear.VerticalToEdge(), e2);
    EXPECT_EQ(wear.HorizontalToEdge(), e3);
    EXPECT_EQ(wear.InitialSlopeDistance(), e5);
  }
  {
    SCOPED_TRACE("measured on the arc");
    CBladeWear wear(Set(0.5, 0.3, e2, e3, e4, e5, 0.35));
    const double r = 1.01;
    const double chordAngle = std::asin(e2 / e5);
    // The angle between a chord of length x and the radius at its end, in a circle of radius r. It
    // grows as x shrinks, which is what turns the shorter edge.
    auto b = [r](double x) { return std::numbers::pi / 2 - std::asin(x / (2 * r)); };
    // With these numbers the chord angle is asin(0.75), about 0.848 rad, and the arc adds about
    // 0.025, giving t of about 0.873. The vertical distance is then about 0.268, against 0.2625 if
    // the edge had merely been shortened along the old chord.
    const double t = chordAngle + b(0.35) - b(e5);
    EXPECT_NEAR(wear.VerticalToEdge(), 0.35 * std::sin(t), 1e-12);
    EXPECT_NEAR(wear.HorizontalToEdge(), 0.35 * std::cos(t), 1e-12);
    // A shorter edge turns further round the arc than the chord: steeper than the chord angle.
    EXPECT_GT(t, chordAngle);
  }
  {
    SCOPED_TRACE("a flat moldboard keeps the chord's angle");
    CBladeWear wear(Set(0.5, 0.3, e2, e3, 0.0, e5, 0.2));
    // A sagitta of 0 gives a radius of 0, so the arc term has to be left out rather than divided
    // by it. The distances are 0.2 × 0.75 = 0.15 vertically and about 0.132 horizontally.
    const double a = std::asin(e2 / e5);
    EXPECT_NEAR(wear.VerticalToEdge(), 0.2 * std::sin(a), 1e-12);
    EXPECT_NEAR(wear.HorizontalToEdge(), 0.2 * std::cos(a), 1e-12);
  }
}

// Both arcsines are driven out of their domain: 0.5/0.40 is 1.25 and 3.0/2.02 is about 1.49.
// Loading a set does not pass through the check in SetCurrentSlopeDistance, so the distance
// methods must cope with such values themselves. The results need only be finite; no particular
// value is promised.
TEST(BladeWearGeometry, StoredValuesOutsideTheArcGiveNumbersNotNaN)
{
  // A vertical distance longer than the chord and a current distance beyond the diameter, as a
  // hand-edited machine file may hold them.
  CBladeWear wear(Set(0.0, 0.0, 0.5, 0.2, 0.02, 0.40, 3.0));
  EXPECT_TRUE(std::isfinite(wear.VerticalToEdge()));
  EXPECT_TRUE(std::isfinite(wear.HorizontalToEdge()));
}

// A short list is filled up with zeros, so its current distance reads as not measured, and an
// eighth value is dropped. The long set also shows that loading keeps values as they are: its
// current distance 7 exceeds the diameter 6.8 that sagitta 5 and chord 6 give, and it still comes
// back.
TEST(BladeWearGeometry, LoadsSevenValuesAndCopiesThemOut)
{
  CBladeWear shortSet(std::vector<double>{1.0, 2.0});
  EXPECT_EQ(shortSet.Values(), Set(1.0, 2.0, 0, 0, 0, 0, 0));
  CBladeWear longSet(std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(longSet.Values(), Set(1, 2, 3, 4, 5, 6, 7));
}

// An implement whose antenna offsets are a plain list the test reads.
class WearImplement : public implementtest::PlainImplement {
public:
  using PlainImplement::PlainImplement;
  void GetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override { offsets = antennas; }
  void SetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override
  {
    // The whole list is replaced on each call, and the count lets a test tell "written back
    // unchanged" from "not written at all".
    antennas = offsets;
    ++stores;
  }
  std::vector<XMLOffset3D> antennas;
  int stores = 0;
};

// The machine the dialog is given, holding `implement`.
class WearMachine : public rigvanetest::RecordingMachine {
public:
  // The machine is handed a pointer to an implement the test owns, so the implement has to be
  // declared before it and outlive it.
  explicit WearMachine(CImplement* implement) { SetImplementForTest(implement); }
};

class BladeMeasurementTest : public dialogtest::DialogsFixture {
protected:
  // The units object is a shared instance, so each test sets it. Typed text such as 0.35 is then
  // in metres and the edits show three decimals, as the tests expect.
  void SetUp() override
  {
    DialogsFixture::SetUp();
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->SetLength(length_Meters);
    units->SetDistancePrecision(prec_3dp);
  }
  static std::wstring ItemText(CWnd& dlg, UINT id) { return Text(Item(dlg, id)); }
  static bool Shown(CWnd& dlg, UINT id) { return ::IsWindowVisible(Item(dlg, id)) != FALSE; }
  // Types `text` over the whole of edit `id`.
  static void TypeInto(CWnd& dlg, UINT id, const wchar_t* text)
  {
    HWND edit = Item(dlg, id);
    // The click gives the edit the focus, and the selection that follows makes the typed text
    // replace the old content instead of being added to it. The focus stays in the edit
    // afterwards, so the value is typed but not yet entered.
    ClickCentre(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    Type(text);
    dlgtest::Pump();
  }

  // The order of these members matters: the implement is built from the file and the machine
  // points at the implement, and they are destroyed in reverse.
  std::unique_ptr<CXMLMachineFile> file = implementtest::MachineFileWith(L"");
  WearImplement implement{L"Blade", *file};
  WearMachine machine{&implement};
  testsupport::ModalScript script{500, testsupport::ModalScript::Start::Dialog};
};

TEST_F(BladeMeasurementTest, RowsLabelsAndPictureFollowTheNumberOfWearSets)
{
  const struct {
    std::vector<const wchar_t*> names;
    std::vector<std::wstring> labels;
    UINT picture;
  } cases[] = {
      {{L"Slope"}, {L"Slope"}, CBladeWearAdjustmentDlg::kOnePicture},
      {{L"Left", L"Right"}, {L"Right (1)", L"Left (2)"}, CBladeWearAdjustmentDlg::kTwoPicture},
      // A third set is neither shown nor touched.
      {{L"A", L"B", L"C"}, {L"Right (1)", L"Left (2)"}, CBladeWearAdjustmentDlg::kTwoPicture},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.size());
    // A new file and implement for each case, so that wear sets of an earlier case do not add to
    // the row count.
    auto caseFile = implementtest::MachineFileWith(L"");
    WearImplement blade(L"Blade", *caseFile);
    WearMachine owner(&blade);
    // The two-row labels do not come from the set names: "A" and "B" get the same texts as "Left"
    // and "Right".
    for (const wchar_t* name : c.names)
      blade.SetAdvanceWearData(name, Set(0.5, 0.3, 0.3, 0.25, 0.02, 0.40, 0.0));
    CBladeWearAdjustmentDlg dlg(&owner);
    std::vector<std::wstring> labels;
    std::vector<bool> shown;
    std::wstring title;
    // The steps are set up before DoModal blocks and run while the dialog is open. Window texts
    // and visibility are copied out there because the controls are gone once it returns.
    script.Run({[&] {
      for (size_t i = 0; i < 2; ++i) {
        labels.push_back(ItemText(dlg, CBladeWearAdjustmentDlg::kLabels[i]));
        shown.push_back(Shown(dlg, CBladeWearAdjustmentDlg::kEdits[i]));
      }
      title = Text(dlg.m_hWnd);
      Press(dlg.m_hWnd, CBladeWearAdjustmentDlg::kOk);
    }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(title, L"Blade Measurement");
    EXPECT_EQ(dlg.Rows().size(), c.labels.size());
    EXPECT_EQ(dlg.PictureId(), c.picture);
    for (size_t i = 0; i < 2; ++i) {
      const bool row = i < c.labels.size();
      EXPECT_EQ(shown[i], row) << i;
      if (row) {
        EXPECT_EQ(labels[i], c.labels[i]);
      }
    }
    if (c.names.size() == 3) {
      // OK has stored the shown rows by now, so this catches a store that also reaches the third
      // set.
      EXPECT_EQ(blade.AdvancedWearData(L"C"), Set(0.5, 0.3, 0.3, 0.25, 0.02, 0.40, 0.0));
    }
  }
}

TEST_F(BladeMeasurementTest, EditsShowTheCurrentDistanceOrTheNewOneWhenNotMeasured)
{
  implement.SetAdvanceWearData(L"Left", Set(0.5, 0.3, 0.3, 0.25, 0.02, 0.40, 0.0));
  implement.SetAdvanceWearData(L"Right", Set(0.5, 0.3, 0.3, 0.25, 0.02, 0.40, 0.333));
  CBladeWearAdjustmentDlg dlg(&machine);
  std::wstring first, second;
  script.Run({[&] {
    first = ItemText(dlg, CBladeWearAdjustmentDlg::kEdits[0]);
    second = ItemText(dlg, CBladeWearAdjustmentDlg::kEdits[1]);
    Press(dlg.m_hWnd, CBladeWearAdjustmentDlg::kCancel);
  }});
  // The first edit falls back to the chord, 0.40, because its current distance is 0; the second
  // shows its own 0.333. Searching for the digits leaves open what else the edit's text holds.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The names come in order: "Left" first.
  EXPECT_NE(first.find(L"0.400"), std::wstring::npos) << first;
  EXPECT_NE(second.find(L"0.333"), std::wstring::npos) << second;
}

TEST_F(BladeMeasurementTest, TypedMeasurementsAreCheckedAgainstTheArc)
{
  const struct {
    const wchar_t* typed;
    bool rejected;
    double stored;
  } cases[] = {{L"2.1", true, 0.0}, {L"0.35", false, 0.35}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The fixture gathers message boxes over the whole test, so the box from the 2.1 case would
    // otherwise be counted against the 0.35 case.
    boxes.clear();
    auto caseFile = implementtest::MachineFileWith(L"");
    WearImplement blade(L"Blade", *caseFile);
    WearMachine owner(&blade);
    blade.SetAdvanceWearData(L"Slope", Set(0.5, 0.3, 0.3, 0.25, 0.02, 0.40, 0.0));
    CBladeWearAdjustmentDlg dlg(&owner);
    script.Run({[&] {
                  TypeInto(dlg, CBladeWearAdjustmentDlg::kEdits[0], c.typed);
                },
                [&] { Press(dlg.m_hWnd, CBladeWearAdjustmentDlg::kOk); }});
    // Pressing OK takes the focus from the edit, which is when the measurement is checked. A
    // rejected 2.1 does not keep the dialog open: it closes with IDOK and the set keeps its former
    // 0.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    const bool invalidShown =
        std::any_of(boxes.begin(), boxes.end(), [](const dialogtest::ShownBox& b) { return b.text == L"Invalid Measurement"; });
    EXPECT_EQ(invalidShown, c.rejected);
    for (const auto& box : boxes)
      EXPECT_EQ(box.type & 0xF0, static_cast<UINT>(MB_ICONERROR));
    // Compared with a tolerance because the value has gone through text and unit conversion.
    EXPECT_NEAR(blade.AdvancedWearData(L"Slope")[CBladeWear::kCurrent], c.stored, 1e-9);
  }
}

// The offsets start at 9 so that a value left over from before cannot pass for a computed one.
// Above becomes e0 plus the vertical edge distance, about 0.5 + 0.268 for "Right", and Ahead
// becomes e1 minus the horizontal one, while the sideways value stays.
TEST_F(BladeMeasurementTest, OkStoresTheSetsAndMovesOnlyTheAntennaOffsetsOfTheSameName)
{
  const std::vector<double> right = Set(0.5, 0.3, 0.3, 0.25, 0.02, 0.40, 0.35);
  const std::vector<double> left = Set(0.6, 0.4, 0.3, 0.25, 0.02, 0.40, 0.0);
  implement.SetAdvanceWearData(L"Right", right);
  implement.SetAdvanceWearData(L"Left", left);
  implement.antennas = {implementtest::AntennaOffset(L"Right", 9, 9, 1.5),
                        implementtest::AntennaOffset(L"Left", 9, 9, -1.5),
                        implementtest::AntennaOffset(L"Mast", 2, 1, 0)};
  CBladeWearAdjustmentDlg dlg(&machine);
  script.Run({[&] { Press(dlg.m_hWnd, CBladeWearAdjustmentDlg::kOk); }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // All the moved offsets go back in a single call, not one call per wear set.
  ASSERT_EQ(implement.stores, 1);
  const CBladeWear worn(right);
  const auto& a = implement.antennas;
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].Name, L"Right");
  EXPECT_NEAR(a[0].Above, 0.5 + worn.VerticalToEdge(), 1e-12);
  EXPECT_NEAR(a[0].Ahead, 0.3 - worn.HorizontalToEdge(), 1e-12);
  EXPECT_EQ(a[0].Right, 1.5);
  // Not measured: the new edge's distances e2 and e3 as they stand.
  EXPECT_NEAR(a[1].Above, 0.6 + 0.3, 1e-12);
  EXPECT_NEAR(a[1].Ahead, 0.4 - 0.25, 1e-12);
  EXPECT_EQ(a[2], implementtest::AntennaOffset(L"Mast", 2, 1, 0)) << "an offset without a wear set is left alone";
  EXPECT_EQ(implement.AdvancedWearData(L"Right"), right);
  // The edit showed the chord 0.400 for this unmeasured set, yet its current distance must still
  // be 0: pressing OK must not turn the displayed fallback into a measurement.
  EXPECT_EQ(implement.AdvancedWearData(L"Left"), left);
}

// The dialog works on copies of the wear sets. A measurement reaches the copy when the focus
// leaves the edit, and the implement when OK is pressed, so Cancel has just the copy to drop.
TEST_F(BladeMeasurementTest, CancelChangesNothingAfterAnAcceptedMeasurement)
{
  implement.SetAdvanceWearData(L"Slope", Set(0.5, 0.3, 0.3, 0.25, 0.02, 0.40, 0.0));
  implement.antennas = {implementtest::AntennaOffset(L"Slope", 9, 9, 0)};
  CBladeWearAdjustmentDlg dlg(&machine);
  double working = 0;
  script.Run({[&] {
                TypeInto(dlg, CBladeWearAdjustmentDlg::kEdits[0], L"0.35");
                EXPECT_EQ(dlg.Rows().at(0).wear->CurrentSlopeDistance(), 0.0) << "checked once entered, not while typed";
                ::SetFocus(dlg.m_hWnd);
                // Handles what the focus change set off, so that the working copy is read after
                // the check and not before it.
                dlgtest::Pump();
                working = dlg.Rows().at(0).wear->CurrentSlopeDistance();
              },
              [&] { Press(dlg.m_hWnd, CBladeWearAdjustmentDlg::kCancel); }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_NEAR(working, 0.35, 1e-9) << "the typed value reached the working copy";
  EXPECT_EQ(implement.AdvancedWearData(L"Slope")[CBladeWear::kCurrent], 0.0);
  EXPECT_EQ(implement.stores, 0);
  EXPECT_EQ(implement.antennas[0].Above, 9);
}

TEST_F(BladeMeasurementTest, AnImplementWithoutWearSetsShowsNoRowAndStoresNone)
{
  implement.antennas = {implementtest::AntennaOffset(L"Slope", 9, 9, 0)};
  CBladeWearAdjustmentDlg dlg(&machine);
  // Starts as true so that the test fails if the script step never runs.
  bool anyShown = true;
  script.Run({[&] {
    anyShown = Shown(dlg, CBladeWearAdjustmentDlg::kEdits[0]) || Shown(dlg, CBladeWearAdjustmentDlg::kEdits[1]);
    Press(dlg.m_hWnd, CBladeWearAdjustmentDlg::kOk);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(anyShown);
  // OK with no rows must not create a set; the antenna offset named "Slope" has no wear set to
  // match and keeps its 9.
  EXPECT_TRUE(implement.AdvancedWearDataNames().empty());
  EXPECT_EQ(implement.antennas[0].Above, 9);
}

// Which edits are locked depends on the offset value: at 0, edit 14013 can be typed into and
// 14014, 14011 and 14012 are read-only, and at 0.12 it is the other way round. Edit 14008 stays
// open in both cases.
TEST_F(BladeMeasurementTest, WearDialogLabelsLocksAndPicture)
{
  const struct {
    double offset;
    bool secondPicture;
  } cases[] = {{0.0, false}, {0.12, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    CBladeWearDlg dlg(1.5, L"kept", c.secondPicture, true);
    dlg.m_values = {0.5, 0.3, 0.35, 0.2, 0.3, c.offset, 0.01};
    std::vector<std::wstring> labels;
    std::map<UINT, bool> readOnly;
    std::wstring title;
    bool stayedOpenOnOk = false;
    script.Run({[&] {
                  for (UINT id : CBladeWearDlg::kLabels)
                    labels.push_back(ItemText(dlg, id));
                  for (UINT id : CBladeWearDlg::kEdits)
                    readOnly[id] = ReadOnly(Item(dlg, id));
                  title = Text(dlg.m_hWnd);
                  Press(dlg.m_hWnd, CBladeWearDlg::kOk);
                },
                [&] {
                  // Looked at in a step of its own, after the OK press of the previous step has
                  // been handled. Cancel is then needed to end DoModal.
                  stayedOpenOnOk = ::IsWindowVisible(dlg.m_hWnd) != FALSE;
                  Press(dlg.m_hWnd, CBladeWearDlg::kCancel);
                }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpenOnOk) << "OK does nothing";
    EXPECT_EQ(title, L"Blade Wear");
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Above (1)", L"Behind (2)", L"Slope (3)", L"Horz (4)", L"Vert (5)",
                                                 L"Offset (6)", L"Wear (3)"}));
    const bool entered = c.offset == 0;
    EXPECT_EQ(readOnly[14013], !entered);
    for (UINT id : {14014u, 14011u, 14012u})
      EXPECT_EQ(readOnly[id], entered) << id;
    EXPECT_FALSE(readOnly[14008]);
    EXPECT_EQ(dlg.PictureId(), c.secondPicture ? 13031u : 13030u);
    // The constructor's value, name and flag are kept as given, through the OK press and the
    // closing alike.
    EXPECT_EQ(dlg.m_value, 1.5);
    EXPECT_EQ(dlg.m_name, L"kept");
    EXPECT_TRUE(dlg.m_flag);
  }
}

// The opener reads m_values after DoModal. The typed lengths are there although the dialog was
// left with Cancel, so the IDCANCEL result does not mean that nothing changed. A refused entry
// leaves the former value: -0.25 typed for index 1 leaves 0.3.
TEST_F(BladeMeasurementTest, WearDialogHandsTypedLengthsBackToItsOpener)
{
  const struct {
    int index;
    const wchar_t* typed;
    double kept;
  } cases[] = {
      {0, L"0.75", 0.75},  //
      {0, L"-0.25", -0.25}, // above the bolts may be negative
      {1, L"-0.25", 0.3},   // behind: positive only
      {6, L"-0.01", 0.01},  // wear: positive only
      {6, L"0.02", 0.02},   //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " " << c.typed);
    CBladeWearDlg dlg(0.0, L"", false, false);
    dlg.m_values = {0.5, 0.3, 0.35, 0.2, 0.3, 0.0, 0.01};
    script.Run({[&] { TypeInto(dlg, CBladeWearDlg::kEdits[c.index], c.typed); },
                [&] { Press(dlg.m_hWnd, CBladeWearDlg::kCancel); }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_NEAR(dlg.m_values[c.index], c.kept, 1e-9);
    // An exact comparison, since a value nobody typed must not be rewritten from its rounded text
    // or worked out anew from the edited one.
    EXPECT_EQ(dlg.m_values[2], 0.35) << "the others as given";
  }
}

} // namespace bladeweartest

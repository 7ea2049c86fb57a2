// The translation, feet/metres and small TIN edit dialogs, run modally from the program's own
// templates on a headless screen and driven by real keys and clicks, both on their own and behind
// the project document's commands that open them.
#include "velmora/dialogs/AdjustElevationsDlg.h"
#include "velmora/dialogs/ConsolidateTINPointsDlg.h"
#include "velmora/dialogs/ContinuousTINRegionDlg.h"
#include "velmora/dialogs/DeleteLongTrianglesDlg.h"
#include "velmora/dialogs/EditPointCodeDlg.h"
#include "velmora/dialogs/FeetMetersConversionDlg.h"
#include "velmora/dialogs/TranslationXYZDlg.h"

#include "pemrin/PemrinStrings.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/Input.h"
#include "project/tests/QJ3TestSupport.h"
#include "testsupport/ModalScript.h"
#include "velmora/commands/CommandSupport.h"
#include "velmora/resources/PlanViewEditResource.h"
#include "velmora/resources/PointDialogsResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using velmora::test::DocFixture;
using velmora::test::TestDoc;

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

// The exact text of the message for a refused value. Refusals() compares whole messages with it,
// so a change of wording in the program must be made here too.
constexpr const wchar_t* kNullValue = L"Null value not allowed";

// Looks the control up in whichever window is active at the time of the call. It therefore works
// only inside a script step, and reaches the inner dialog when one modal dialog has opened
// another.
HWND ActiveItem(int id)
{
  return ::GetDlgItem(::GetActiveWindow(), id);
}

// A click in the middle of a control of the active (modal) window.
void Press(int id)
{
  // GetWindowRect gives screen coordinates, so the click lands on the control wherever the dialog
  // was placed.
  RECT r{};
  ::GetWindowRect(ActiveItem(id), &r);
  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The control's text replaced by typed text (a click on a quantity edit could open its keypad,
// so the edit takes the focus directly).
void Type(int id, const wchar_t* text)
{
  ::SetFocus(ActiveItem(id));
  ::SendMessageW(ActiveItem(id), EM_SETSEL, 0, -1);
  // The whole text is selected by now. Typing replaces a selection, but an empty string types
  // nothing, so the Delete key has to remove the old text.
  if (!*text)
    platform::gui::InjectKeyPress(VK_DELETE);
  for (const wchar_t* c = text; *c; ++c)
    platform::gui::InjectChar(*c);
}

std::wstring TextOf(HWND window)
{
  // Text longer than 127 characters is cut off, which leaves room for the terminating null.
  wchar_t text[128] = {};
  ::GetWindowTextW(window, text, 128);
  return text;
}

std::wstring ComboText(HWND combo, int item)
{
  // The length is negative when there is no such item, also for the -1 that CB_GETCURSEL returns
  // with nothing chosen. The marker text then makes the comparison fail readably.
  const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, item, 0);
  if (length < 0)
    return L"<none>";
  // The message writes a terminating null as well, so the buffer has one extra character, which
  // the resize below removes again.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::SendMessageW(combo, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Chooses an item of a drop-down list with the keyboard: Home, then Down item times, then Enter
// closes it, which ends the selection with OK.
void ChooseItem(int id, int item)
{
  ::SetFocus(ActiveItem(id));
  platform::gui::InjectKeyPress(VK_HOME);
  // The item number counts from zero: item 0 is where Home has already put the selection, and item
  // 2 takes two Down keys.
  for (int i = 0; i < item; ++i)
    platform::gui::InjectKeyPress(VK_DOWN);
}

// Base for the dialog tests. It sets known units, runs a modal dialog with a list of steps and
// counts the refusals among the recorded messages.
class PointDialogs : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    CQuantityUnits& units = *CQuantityUnits::Instance();
    // The unit system is one object for the whole process. This copy is taken before any change,
    // so TearDown can put the old settings back and a test's units do not leak into the next.
    saved = CQuantityUnits::LocalInstance();
    // Edits typed into rather than opening their keypad, metres, north first, three dimensions.
    units.EnablePopUps(0);
    units.SetHorizontalDistance(hdist_Meters);
    units.SetVerticalDistance(vdist_Meters);
    units.SetCoords(coords_NEE);
    units.SetDimension(dimension_3D);
  }
  void TearDown() override
  {
    platform::gui::ResetInputState();
    *CQuantityUnits::Instance() = *saved;
    // The copy is released only after its values have been written back on the line above.
    CQuantityUnits::DestroyLocalInstance(saved);
    DocFixture::TearDown();
  }
  // Runs the steps while the modal dialog that `open` starts is up; the script cancels a dialog
  // still up when they are done (and the test fails).
  void WhileModal(const std::vector<std::function<void()>>& steps, const std::function<void()>& open)
  {
    // A modal dialog does not return until it closes, so the script gets its steps before open()
    // is called. Locals that the steps capture by reference are still alive when they run, because
    // this method returns only after open() has.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    open();
    EXPECT_FALSE(script.GaveUp());
  }
  // Counts over all messages since the test began, not since the last call. A test that runs
  // several dialogs therefore takes the count beforehand and works with the difference.
  int Refusals() const
  {
    int n = 0;
    for (const std::wstring& m : Messages())
      n += m == kNullValue ? 1 : 0;
    return n;
  }

  CQuantityUnits* saved = nullptr;
};

} // namespace

// ----- Feet/metres ---------------------------------------------------------------------------------

TEST_F(PointDialogs, TheFactorOfATargetUnitMakesTheShownNumbersThoseOfTheTarget)
{
  // The factor is the target unit's length in metres turned round against the display unit's:
  // international feet to metres is 1 / 0.3048 = 3.2808399. A stored 30.48 m, shown as 100 feet,
  // becomes 100 m after scaling, so the number stays and the unit changes.
  const struct {
    units_HorizontalDistance display;
    // The unit constants are used directly as item numbers, so the target list must keep the order
    // of their values.
    int target; // item of the target list
    const wchar_t* factor;
  } cases[] = {
      {hdist_IntFeet, hdist_Meters, L"3.2808399"},       {hdist_USSurveyFeet, hdist_Meters, L"3.2808333"},
      {hdist_Meters, hdist_IntFeet, L"0.3048000"},       {hdist_Meters, hdist_USSurveyFeet, L"0.3048006"},
      {hdist_IntFeet, hdist_USSurveyFeet, L"1.0000020"}, {hdist_Meters, hdist_Meters, L"1.0000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_wstring(c.display) + L" -> " + std::to_wstring(c.target));
    // Set before the dialog exists, because the dialog presents the display unit in force as its
    // current unit.
    CQuantityUnits::Instance()->SetHorizontalDistance(c.display);
    CFeetMetersConversionDlg dialog;
    std::wstring current, shown, custom;
    bool factorEnabled = true, currentEnabled = true;
    WhileModal({[&] {
                  HWND list = ActiveItem(IDC_PD_CURRENT_UNITS);
                  currentEnabled = ::IsWindowEnabled(list) != FALSE;
                  current = ComboText(list, static_cast<int>(::SendMessageW(list, CB_GETCURSEL, 0, 0)));
                  // Item 4 is the entry for a typed factor; the units come before it.
                  custom = ComboText(ActiveItem(IDC_PD_TARGET_UNITS), 4);
                  ChooseItem(IDC_PD_TARGET_UNITS, c.target);
                },
                [&] {
                  // Read in a step of its own, after the choice made in the step before has
                  // reached the dialog.
                  shown = TextOf(ActiveItem(IDC_PD_SCALE_FACTOR));
                  factorEnabled = ::IsWindowEnabled(ActiveItem(IDC_PD_SCALE_FACTOR)) != FALSE;
                  Press(IDOK);
                }},
               [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
    EXPECT_FALSE(currentEnabled);
    EXPECT_EQ(current, std::wstring(PemrinString(CQuantityUnits::Instance()->HorizontalDistanceString(c.display))));
    EXPECT_EQ(custom, L"Custom scale factor");
    EXPECT_EQ(shown, c.factor);
    // With a listed unit as target the factor is derived, so its edit is locked; the next test
    // shows it open for the custom entry.
    EXPECT_FALSE(factorEnabled);
    // The dialog hands over the seven decimals it shows, not the unrounded quotient, so the points
    // are scaled by exactly the number the user saw.
    EXPECT_DOUBLE_EQ(dialog.m_factor, std::wcstod(c.factor, nullptr));
    // The application's unit system is not changed by choosing a target.
    EXPECT_EQ(CQuantityUnits::Instance()->HorizontalDistance(), c.display);
    EXPECT_EQ(dialog.PrivateUnits(), nullptr);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(PointDialogs, ACustomFactorIsTypedAndZeroOrNoNumberIsRefused)
{
  CFeetMetersConversionDlg dialog;
  bool enabled = false;
  std::wstring kept;
  std::vector<int> refusedAfter;
  std::vector<std::function<void()>> steps = {[&] {
                                                // A listed unit comes first, so the edit holds
                                                // 0.3048000 and the test can see whether the switch
                                                // to the custom entry keeps it.
                                                ChooseItem(IDC_PD_TARGET_UNITS, 2); // Int. feet
                                              },
                                              [&] {
                                                // End goes straight to the last item.
                                                ::SetFocus(ActiveItem(IDC_PD_TARGET_UNITS));
                                                platform::gui::InjectKeyPress(VK_END);
                                              },
                                              [&] {
                                                enabled = ::IsWindowEnabled(ActiveItem(IDC_PD_SCALE_FACTOR)) != FALSE;
                                                kept = TextOf(ActiveItem(IDC_PD_SCALE_FACTOR));
                                              }};
  // Besides zero and plain non-numbers the list has "inf" and "nan", which wcstod reads as
  // numbers. A check for a parsed, non-zero value would let those two through.
  for (const wchar_t* refused : {L"0", L"abc", L"", L"0.0000", L"inf", L"nan"}) {
    // The pointer is captured by value because the loop variable is gone by the time the script
    // runs the step.
    steps.push_back([refused] { Type(IDC_PD_SCALE_FACTOR, refused); });
    steps.push_back([] { Press(IDOK); });
    steps.push_back([&] { refusedAfter.push_back(Refusals()); });
  }
  // The leading number counts and the trailing letter is ignored; a negative factor is accepted.
  steps.push_back([] { Type(IDC_PD_SCALE_FACTOR, L"-2.5x"); });
  steps.push_back([] { Press(IDOK); });
  // A single DoModal call covers all six refusals and the final OK, so a refused value must leave
  // the dialog open.
  WhileModal(steps, [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_TRUE(enabled);
  EXPECT_EQ(kept, L"0.3048000"); // the factor last shown stays
  // One more after each OK: each refused text gives exactly one message, neither none nor two.
  EXPECT_EQ(refusedAfter, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_DOUBLE_EQ(dialog.m_factor, -2.5);
}

// ----- Translation ---------------------------------------------------------------------------------

TEST_F(PointDialogs, TranslationTakesZeroAndRefusesAnEmptyComponent)
{
  CTranslationXYZDlg dialog;
  std::vector<std::wstring> labels;
  // Starts at -1, so a step that never ran is not mistaken for zero refusals.
  int refusedAfterEmpty = -1;
  WhileModal({[&] {
                for (int id : {IDC_PD_FIRST_LABEL, IDC_PD_SECOND_LABEL, IDC_PD_ELEVATION_LABEL})
                  labels.push_back(TextOf(ActiveItem(id)));
                Type(IDC_PD_FIRST, L"0");
              },
              [] { Type(IDC_PD_SECOND, L""); }, [] { Type(IDC_PD_ELEVATION, L"-1.5"); },
              [] { Press(IDOK); }, [&] { refusedAfterEmpty = Refusals(); },
              [] { Type(IDC_PD_SECOND, L"2.25"); }, [] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(refusedAfterEmpty, 1);
  // Still one at the end: the second OK, with 2.25 in place of the empty text, passed without a
  // message.
  EXPECT_EQ(Refusals(), 1);
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"North", L"East", L"Elev"}));
  // A typed 0 is a value and means no shift along that axis; only the empty edit was refused.
  EXPECT_EQ(dialog.m_point.Northing(), 0.0);
  EXPECT_EQ(dialog.m_point.Easting(), 2.25);
  EXPECT_EQ(dialog.m_point.Elevation(), -1.5);
}

TEST_F(PointDialogs, TranslationFollowsTheCoordinateOrderAndDimension)
{
  // East comes first in this order, so the 7 typed into the first edit must arrive as the easting
  // and the 3 as the northing.
  CQuantityUnits::Instance()->SetCoords(coords_ENE);
  CQuantityUnits::Instance()->SetDimension(dimension_2D);
  CTranslationXYZDlg dialog;
  std::wstring first;
  bool elevationShown = true;
  WhileModal({[&] {
                first = TextOf(ActiveItem(IDC_PD_FIRST_LABEL));
                elevationShown = ::IsWindowVisible(ActiveItem(IDC_PD_ELEVATION)) != FALSE;
                Type(IDC_PD_FIRST, L"7");
              },
              [] { Type(IDC_PD_SECOND, L"3"); },
              [] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(first, L"East");
  // In two dimensions the elevation edit is hidden. OK must then not demand a value from it, or
  // the dialog could not be confirmed.
  EXPECT_FALSE(elevationShown);
  EXPECT_EQ(dialog.m_point.Easting(), 7.0);
  EXPECT_EQ(dialog.m_point.Northing(), 3.0);
  EXPECT_EQ(dialog.m_point.Elevation(), 0.0); // kept as the opener set it
  EXPECT_TRUE(Messages().empty());
}

// ----- The value dialogs ---------------------------------------------------------------------------

TEST_F(PointDialogs, ValueDialogsRefuseEmptyAndWhereNeededNegativeValues)
{
  // The grade is held as an angle but shown in per cent: atan(0.05) must appear as 5.
  const double grade = std::atan(0.05);
  // One row for each dialog derived from CSingleValueDlg. Only the elevation adjustment accepts a
  // negative number, since it can lower as well as raise; the tolerance, the edge length and the
  // grade refuse it but take 0.
  const struct {
    const char* name;
    std::function<std::unique_ptr<CSingleValueDlg>()> make;
    int edit;
    double given;            // the value the opener sets
    double opening;          // the number the edit shows when the dialog opens (GEO_UNSET: empty)
    std::vector<const wchar_t*> refused;
    const wchar_t* accepted;
    double value;
  } cases[] = {
      {"adjust elevations", [] { return std::make_unique<CAdjustElevationsDlg>(); }, IDC_PD_ADJUST_ELEVATION, 0.0,
       0.0, {L""}, L"-0.25", -0.25},
      {"consolidate points", [] { return std::make_unique<CConsolidateTINPointsDlg>(); },
       IDC_PD_DUPLICATE_TOLERANCE, GEO_UNSET, GEO_UNSET, {L"", L"-0.01"}, L"0", 0.0},
      {"delete triangles", [] { return std::make_unique<CDeleteLongTrianglesDlg>(); }, IDC_PD_MAXIMUM_EDGE, 30.0,
       30.0, {L"", L"-1"}, L"0", 0.0},
      {"continuous region", [] { return std::make_unique<CContinuousTINRegionDlg>(); }, IDC_PD_MAXIMUM_GRADE,
       grade, 5.0, {L"", L"-1"}, L"0", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CSingleValueDlg> dialog = c.make();
    // A given value of 0 leaves the dialog as it was constructed, so that row also checks that a
    // new dialog opens with 0.
    if (c.given != 0.0)
      dialog->m_value = c.given;
    std::wstring opening;
    std::vector<int> refusedAfter;
    std::vector<std::wstring> keptText;
    // Messages from the earlier rows are still in the list, so the refusals of this row are
    // counted from here.
    const int before = Refusals();
    std::vector<std::function<void()>> steps = {[&] { opening = TextOf(ActiveItem(c.edit)); }};
    for (const wchar_t* text : c.refused) {
      // The row is captured by reference because it lives until the dialog has closed; the text is
      // captured by value because the inner loop ends before the script starts.
      steps.push_back([&c, text] { Type(c.edit, text); });
      steps.push_back([] { Press(IDOK); });
      steps.push_back([&] {
        refusedAfter.push_back(Refusals() - before);
        keptText.push_back(TextOf(ActiveItem(c.edit)));
      });
    }
    steps.push_back([&c] { Type(c.edit, c.accepted); });
    steps.push_back([] { Press(IDOK); });
    WhileModal(steps, [&] { EXPECT_EQ(dialog->DoModal(), IDOK); });
    // GEO_UNSET stands for no value and must show as an empty edit, not as a number.
    if (c.opening == GEO_UNSET)
      EXPECT_EQ(opening, L"");
    else
      EXPECT_NEAR(std::wcstod(opening.c_str(), nullptr), c.opening, 1e-9) << opening; // the grade in per cent
    // The running count after each refused text: {1} for a row with one text, {1, 2} for a row
    // with two.
    std::vector<int> expected;
    for (std::size_t i = 0; i < c.refused.size(); ++i)
      expected.push_back(static_cast<int>(i) + 1);
    EXPECT_EQ(refusedAfter, expected);
    for (std::size_t i = 0; i < keptText.size(); ++i)
      EXPECT_NE(keptText[i].find(c.refused[i]), std::wstring::npos) << "the entered text stays";
    EXPECT_NEAR(dialog->m_value, c.value, 1e-12);
  }
}

TEST_F(PointDialogs, CancelLeavesTheValueAsTheOpenerSetIt)
{
  CDeleteLongTrianglesDlg dialog;
  dialog.m_value = 12.5;
  // A valid 3 is typed before Cancel, so the unchanged 12.5 shows that the edit is not written to
  // the value while typing.
  WhileModal({[] { Type(IDC_PD_MAXIMUM_EDGE, L"3"); }, [] { Press(IDCANCEL); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
  EXPECT_EQ(dialog.m_value, 12.5);
}

// ----- Behind the document's commands ---------------------------------------------------------------

namespace {

// Runs the dialogs through the document: Run() sends a command, the steps fill in its dialog, and
// the test then reads the project and the text of the undo step. The document and its layer are
// members, so a test with several cases can replace them.
class TransformCommands : public PointDialogs {
protected:
  void SetUp() override
  {
    PointDialogs::SetUp();
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    layer = doc->Project()->CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  }
  // A current TIN of two triangles over a 10 × 10 square with a distinct elevation per corner.
  CGeoTIN& AddTin()
  {
    // In the order north, east, elevation. The triangles share the diagonal from (0, 0) to (10,
    // 10), and the plane of each rises by 0.1 per metre, which the cuts expected below rely on.
    const std::vector<geo_nee> corners = {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 0, 1}, {10, 10, 3}, {0, 10, 4}};
    auto* tin = new CGeoTIN();
    geotin_Error error = geotin_NoError;
    EXPECT_TRUE(tin->CreateTriangles(2, corners.data(), nullptr, nullptr, &error, 0.0));
    tin->SetName(CString(L"Ground"));
    EXPECT_TRUE(velmora::commands::AddCurrentTin(*doc->Project(), tin));
    // Records the state that already has the TIN. Undo of the next command then returns to it and
    // not to the empty project, and the default text marks that no command has recorded a step
    // since.
    doc->PushUndoState(IDS_UNDO_DEFAULT, IDS_REDO_DEFAULT);
    return *doc->Project()->CurrentTin();
  }
  std::vector<geo_nee> Vertices(CGeoTIN& tin)
  {
    std::vector<geo_nee> out;
    for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i) {
      geo_nee p{};
      tin.GetNEE(i, p);
      out.push_back(p);
    }
    return out;
  }
  // Returns the index of the new point. It is appended, so that is the layer's count less one.
  int AddPoint(double north, double east, double elevation, bool selected)
  {
    CQJ3File& project = *doc->Project();
    qj3_test::AddGridPoint(project, layer, north, east, elevation);
    if (selected)
      project.SelectPoint(layer, project.NumberOfPoints(layer, 1) - 1, qjfile_MainSelection);
    return project.NumberOfPoints(layer, 1) - 1;
  }
  geo_nee Point(int index) { return doc->Project()->PointNEZ(layer, static_cast<std::uint32_t>(index)); }
  // Runs the command with the steps in its dialog.
  void Run(UINT command, const std::vector<std::function<void()>>& steps)
  {
    // Command returns once its dialog has closed, so the project can be read as soon as Run is
    // back.
    WhileModal(steps, [&] { EXPECT_TRUE(doc->Command(command)); });
  }

  std::unique_ptr<TestDoc> doc;
  std::uint16_t layer = 0;
};

} // namespace

TEST_F(TransformCommands, TranslationMovesEveryTinVertexByExactlyTheShiftInTheSavedFile)
{
  // Without a current TIN the command is not available; adding one enables it.
  EXPECT_FALSE(doc->Enabled(ID_TIN_TRANSLATE_XYZ));
  CGeoTIN& tin = AddTin();
  ASSERT_TRUE(doc->Enabled(ID_TIN_TRANSLATE_XYZ));
  // Copies of the coordinates, so the command cannot change what the results are compared with.
  const std::vector<geo_nee> before = Vertices(tin);
  Run(ID_TIN_TRANSLATE_XYZ, {[] { Type(IDC_PD_FIRST, L"1"); }, [] { Type(IDC_PD_SECOND, L"2"); },
                             [] { Type(IDC_PD_ELEVATION, L"3"); }, [] { Press(IDOK); }});
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_PD_UNDO_TRANSFORMATION));
  // Undo brings the TIN back where it was, Redo moves it again.
  doc->Undo();
  // The TIN is fetched from the project again, so the test does not depend on the earlier
  // reference after Undo.
  const std::vector<geo_nee> undone = Vertices(*doc->Project()->CurrentTin());
  ASSERT_EQ(undone.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(undone[i].north, before[i].north) << i;
  doc->Redo();
  const std::filesystem::path file = Folder() / "moved.qj3";
  ASSERT_TRUE(doc->OnSaveDocument(Wide(file)));
  // Reading the saved file back proves that the shift was stored and not just applied in memory.
  std::unique_ptr<TestDoc> reopened = OpenDocument(file);
  ASSERT_NE(reopened, nullptr);
  ASSERT_NE(reopened->Project()->CurrentTin(), nullptr);
  const std::vector<geo_nee> after = Vertices(*reopened->Project()->CurrentTin());
  ASSERT_EQ(after.size(), before.size());
  // Exact comparison works because small whole numbers and their sums have no rounding error in a
  // double: corner (10, 10, 3) becomes (11, 12, 6).
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].north, before[i].north + 1.0) << i;
    EXPECT_EQ(after[i].east, before[i].east + 2.0) << i;
    EXPECT_EQ(after[i].elev, before[i].elev + 3.0) << i;
  }
}

TEST_F(TransformCommands, CancelledDialogsChangeNothingAndTakeNoUndoStep)
{
  CGeoTIN& tin = AddTin();
  // The commands on points need a selection and those on the TIN need a TIN; with both there, all
  // the commands in the loop are enabled.
  AddPoint(5, 5, 5, true);
  const std::vector<geo_nee> before = Vertices(tin);
  for (UINT command : {ID_TIN_TRANSLATE_XYZ, ID_TIN_FEET_METERS, ID_TIN_ADJUST_ELEVATIONS, ID_SELECTION_TRANSLATE_XYZ,
                       ID_POINTS_FEET_METERS, ID_POINTS_ADJUST_ELEVATIONS, ID_TIN_DELETE_LONG_TRIANGLES,
                       ID_TIN_CONSOLIDATE}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(doc->Enabled(command));
    Run(command, {[] { Press(IDCANCEL); }});
    // Still the text that AddTin recorded: a cancelled command must not leave an undo step that
    // would undo nothing.
    EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_DEFAULT));
  }
  const std::vector<geo_nee> after = Vertices(*doc->Project()->CurrentTin());
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(after[i].elev, before[i].elev);
  EXPECT_EQ(Point(0).elev, 5.0);
  // The length last used for deleting triangles is remembered only when the dialog is confirmed.
  EXPECT_EQ(doc->m_dDefaultSpacing, 30.0);
}

TEST_F(TransformCommands, SelectedPointsAreAdjustedScaledAndTranslated)
{
  EXPECT_FALSE(doc->Enabled(ID_POINTS_ADJUST_ELEVATIONS));
  const int moved = AddPoint(100, 200, 10, true);
  // An unselected point beside the selected one, so a transformation applied to the whole layer
  // would be noticed.
  const int kept = AddPoint(50, 60, 7, false);
  ASSERT_TRUE(doc->Enabled(ID_POINTS_ADJUST_ELEVATIONS));
  Run(ID_POINTS_ADJUST_ELEVATIONS, {[] { Type(IDC_PD_ADJUST_ELEVATION, L"-0.25"); }, [] { Press(IDOK); }});
  EXPECT_EQ(Point(moved).north, 100.0);
  EXPECT_EQ(Point(moved).east, 200.0);
  EXPECT_NEAR(Point(moved).elev, 9.75, 1e-12);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_PD_UNDO_TRANSFORMATION));

  // Shown in international feet, made the same numbers in metres.
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_IntFeet);
  // Item 0 is metres. The factor also applies to the elevation: north goes from 100 to 328.08399
  // and the elevation from 9.75 to about 31.988.
  Run(ID_POINTS_FEET_METERS, {[] { ChooseItem(IDC_PD_TARGET_UNITS, 0); }, [] { Press(IDOK); }});
  EXPECT_NEAR(Point(moved).north, 100.0 * 3.2808399, 1e-9);
  EXPECT_NEAR(Point(moved).east, 200.0 * 3.2808399, 1e-9);
  EXPECT_NEAR(Point(moved).elev, 9.75 * 3.2808399, 1e-9);

  // Back to metres, so the shifts typed next are in the same unit as the stored coordinates they
  // are compared with.
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  const geo_nee scaled = Point(moved);
  Run(ID_SELECTION_TRANSLATE_XYZ, {[] { Type(IDC_PD_FIRST, L"1"); }, [] { Type(IDC_PD_SECOND, L"-2"); },
                                   [] { Type(IDC_PD_ELEVATION, L"0"); }, [] { Press(IDOK); }});
  EXPECT_NEAR(Point(moved).north, scaled.north + 1.0, 1e-9);
  EXPECT_NEAR(Point(moved).east, scaled.east - 2.0, 1e-9);
  EXPECT_NEAR(Point(moved).elev, scaled.elev, 1e-9);
  // The point that is not selected never moved.
  EXPECT_EQ(Point(kept).north, 50.0);
  EXPECT_EQ(Point(kept).east, 60.0);
  EXPECT_EQ(Point(kept).elev, 7.0);
  EXPECT_TRUE(Messages().empty());
}

// A point labelled with its cut to the current TIN: once the TIN is raised or moved under it, the cut is the
// one to the TIN as it now is, not as it was (and none once the TIN has moved away from under the point).
TEST_F(TransformCommands, APointsCutToTheTinFollowsTheTinsTransformation)
{
  struct Case {
    const char* name;
    UINT command;
    std::vector<std::function<void()>> steps;
    double cut; // GEO_UNSET: off the TIN
  };
  // Raised by 0.5 the TIN is at 2.5 under the point, so the cut is 7 - 2.5 = 4.5. Moved 100 north
  // it covers north 100 to 110, and the point at north 5 is no longer over it.
  const std::vector<Case> cases = {
      {"raised",
       ID_TIN_ADJUST_ELEVATIONS,
       {[] { Type(IDC_PD_ADJUST_ELEVATION, L"0.5"); }, [] { Press(IDOK); }},
       4.5},
      {"moved",
       ID_TIN_TRANSLATE_XYZ,
       {[] { Type(IDC_PD_FIRST, L"100"); }, [] { Type(IDC_PD_SECOND, L"0"); },
        [] { Type(IDC_PD_ELEVATION, L"0"); }, [] { Press(IDOK); }},
       GEO_UNSET},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh document for each case, so the second one does not start from the TIN that the first
    // has raised.
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    CQJ3File& project = *doc->Project();
    layer = project.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    project.SetLayerState(layer, project.LayerState(layer) | qjfile_LayerTinCut);
    AddTin();
    // On the diagonal from (0, 0, 1) to (10, 10, 3), where the TIN is at 2 m.
    const int point = AddPoint(5, 5, 7, false);
    // Gives the starting cut of 7 - 2 = 5. The test does not call this again after the command, so
    // the new cut has to come from the command itself.
    project.RecalcPointSurfaceCuts(nullptr);
    ASSERT_NEAR(project.PointSurfaceCut(layer, static_cast<std::uint32_t>(point)), 5.0, 1e-9);
    Run(c.command, c.steps);
    ASSERT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_PD_UNDO_TRANSFORMATION));
    const double cut = doc->Project()->PointSurfaceCut(layer, static_cast<std::uint32_t>(point));
    // GEO_UNSET is a marker and is compared exactly; a real cut gets a tolerance.
    if (c.cut == GEO_UNSET)
      EXPECT_EQ(cut, GEO_UNSET);
    else
      EXPECT_NEAR(cut, c.cut, 1e-6);
  }
}

TEST_F(TransformCommands, LengthZeroDeletesEveryTriangleWithASideLongerThanZero)
{
  CGeoTIN& tin = AddTin();
  ASSERT_TRUE(doc->Enabled(ID_TIN_DELETE_LONG_TRIANGLES));
  std::wstring proposed;
  Run(ID_TIN_DELETE_LONG_TRIANGLES, {[&] { proposed = TextOf(ActiveItem(IDC_PD_MAXIMUM_EDGE)); },
                                     [] { Type(IDC_PD_MAXIMUM_EDGE, L"0"); }, [] { Press(IDOK); }});
  EXPECT_NEAR(std::wcstod(proposed.c_str(), nullptr), 30.0, 1e-9); // the length used last
  // Deleted triangles keep their place in the TIN and only get a flag, so NumberOfTriangles still
  // counts them and the live ones must be counted by flag.
  std::uint32_t live = 0;
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t)
    live += (tin.NthTriangle(t)->flags & GEOTIN_TRI_DELETED) ? 0 : 1;
  EXPECT_EQ(live, 0u);
  // The confirmed 0 replaces the 30 that the dialog proposed at first, so 0 is remembered like any
  // other length.
  EXPECT_EQ(doc->m_dDefaultSpacing, 0.0); // proposed next time
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_DELETE_TRIANGLES));
}

// A point labelled with its cut to the current TIN over a triangle that is then deleted, by its
// sides' length or as a selected triangle: the point has no cut to the TIN any more.
TEST_F(TransformCommands, APointOverADeletedTriangleHasNoCutToTheTin)
{
  // Two ways to delete the triangle: length 0 removes both triangles through the dialog, while the
  // selection removes just the first and opens no dialog.
  const struct {
    const char* name;
    UINT command;
    bool dialog;
  } cases[] = {{"long sides", ID_TIN_DELETE_LONG_TRIANGLES, true},
               {"selected", ID_TIN_DELETE_SELECTED_TRIANGLES, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    CQJ3File& project = *doc->Project();
    layer = project.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    project.SetLayerState(layer, project.LayerState(layer) | qjfile_LayerTinCut);
    CGeoTIN& tin = AddTin();
    // Inside the triangle (0, 0, 1), (10, 0, 2), (10, 10, 3), the TIN's first.
    const int point = AddPoint(7, 2, 7, false);
    project.RecalcPointSurfaceCuts(nullptr);
    ASSERT_NE(project.PointSurfaceCut(layer, static_cast<std::uint32_t>(point)), GEO_UNSET);
    if (c.dialog) {
      Run(c.command, {[] { Type(IDC_PD_MAXIMUM_EDGE, L"0"); }, [] { Press(IDOK); }});
    } else {
      // The selection holds triangle indices. Index 0 is the triangle under the point: at north 7,
      // east 2 it lies on the side of the diagonal where north exceeds east.
      tin.SelectedTriangles().push_back(0);
      ASSERT_TRUE(doc->Command(c.command));
    }
    CGeoTIN* after = doc->Project()->CurrentTin();
    // Even with all triangles deleted the project keeps its current TIN, so the missing cut comes
    // from the flagged triangle and not from a missing TIN.
    ASSERT_NE(after, nullptr);
    std::uint32_t live = 0;
    for (std::uint32_t t = 0; t < after->NumberOfTriangles(); ++t)
      live += (after->NthTriangle(t)->flags & GEOTIN_TRI_DELETED) ? 0 : 1;
    // Checked before the cut, so a failure to delete is not reported as a stale cut.
    ASSERT_LT(live, 2u) << "the triangle under the point was deleted";
    EXPECT_EQ(doc->Project()->PointSurfaceCut(layer, static_cast<std::uint32_t>(point)), GEO_UNSET);
  }
}

TEST_F(TransformCommands, ConsolidateTakesToleranceZeroAndRecordsItsStep)
{
  CGeoTIN& tin = AddTin();
  // Taken before the command: at tolerance 0 no two distinct corners of the square may merge, so
  // the number of triangles must not change.
  const std::uint32_t triangles = tin.NumberOfTriangles();
  Run(ID_TIN_CONSOLIDATE, {[] { Type(IDC_PD_DUPLICATE_TOLERANCE, L"-0.01"); }, [] { Press(IDOK); },
                           [] { Type(IDC_PD_DUPLICATE_TOLERANCE, L"0"); }, [] { Press(IDOK); }});
  EXPECT_EQ(Refusals(), 1);
  ASSERT_NE(doc->Project()->CurrentTin(), nullptr);
  EXPECT_EQ(doc->Project()->CurrentTin()->NumberOfTriangles(), triangles);
  // Consolidation must keep the name of the TIN as well as its triangles.
  EXPECT_EQ(doc->Project()->CurrentTin()->Name(), CString(L"Ground"));
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_PD_UNDO_CONSOLIDATION));
}

// ----- The point dialog behind "New point..." and "Edit point..." ---------------------------------

TEST_F(TransformCommands, NewPointRefusesEmptyCoordinatesAndAddsTheEnteredPoint)
{
  // The layer's index also serves below as the item number in the dialog's layer list, so that
  // list must follow the project's layer order.
  const std::uint16_t second = doc->Project()->CreateNewLayer(CString(L"Second"), 2, nullptr, nullptr);
  ASSERT_TRUE(doc->Enabled(ID_POINTS_NEW));
  std::wstring caption;
  int layerChosen = -1, layerCount = 0;
  // The first step confirms the untouched dialog. It is refused and stays open, and the following
  // steps fill in that same dialog.
  Run(ID_POINTS_NEW, {[&] {
                        caption = TextOf(::GetActiveWindow());
                        layerChosen = static_cast<int>(::SendMessageW(ActiveItem(IDC_PD_POINT_LAYER), CB_GETCURSEL, 0, 0));
                        layerCount = static_cast<int>(::SendMessageW(ActiveItem(IDC_PD_POINT_LAYER), CB_GETCOUNT, 0, 0));
                        Press(IDOK);
                      },
                      [] { Type(IDC_PD_NAME, L"P7"); }, [] { Type(IDC_PD_FIRST, L"12.5"); },
                      [] { Type(IDC_PD_SECOND, L"40"); }, [] { Type(IDC_PD_ELEVATION, L"0"); },
                      [=] { ChooseItem(IDC_PD_POINT_LAYER, second); }, [] { Press(IDOK); }});
  EXPECT_EQ(caption, L"Add/edit point");
  EXPECT_EQ(layerChosen, 0);
  EXPECT_EQ(layerCount, doc->Project()->NumberOfLayers());
  EXPECT_EQ(Refusals(), 1); // the first OK, with no coordinates
  CQJ3File& project = *doc->Project();
  ASSERT_EQ(project.NumberOfPoints(second, 0), 1u);
  EXPECT_EQ(CString(project.PointName(second, 0)), CString(L"P7"));
  EXPECT_EQ(project.PointNEZ(second, 0).north, 12.5);
  EXPECT_EQ(project.PointNEZ(second, 0).east, 40.0);
  EXPECT_EQ(project.PointNEZ(second, 0).elev, 0.0); // an elevation of 0 is a value
  EXPECT_EQ(project.PointFlags(second, 0) & 0x40009u, 0x40009u);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_PD_UNDO_ADD_POINT));
}

// A new point on a layer labelled with its cut to the current TIN has that cut as soon as it is
// added, as an edited point has, not only after the next recalculation.
TEST_F(TransformCommands, ANewPointHasItsCutToTheTinAtOnce)
{
  CQJ3File& project = *doc->Project();
  project.SetLayerState(layer, project.LayerState(layer) | qjfile_LayerTinCut);
  AddTin();
  // On the diagonal from (0, 0, 1) to (10, 10, 3), where the TIN is at 2 m.
  Run(ID_POINTS_NEW, {[] { Type(IDC_PD_NAME, L"N1"); }, [] { Type(IDC_PD_FIRST, L"5"); },
                      [] { Type(IDC_PD_SECOND, L"5"); }, [] { Type(IDC_PD_ELEVATION, L"7"); },
                      [this] { ChooseItem(IDC_PD_POINT_LAYER, layer); }, [] { Press(IDOK); }});
  ASSERT_EQ(doc->Project()->NumberOfPoints(layer, 0), 1u);
  ASSERT_EQ(doc->Project()->PointNEZ(layer, 0).elev, 7.0);
  // The test never calls RecalcPointSurfaceCuts, so this cut of 7 - 2 = 5 can only come from the
  // command that added the point.
  EXPECT_NEAR(doc->Project()->PointSurfaceCut(layer, 0), 5.0, 1e-9);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_PD_UNDO_ADD_POINT));
}

TEST_F(TransformCommands, EditingAPointOntoAnotherLayerMovesItWithTheEnteredValues)
{
  const std::uint16_t other = doc->Project()->CreateNewLayer(CString(L"Other"), 3, nullptr, nullptr);
  AddPoint(1, 2, 3, true);
  ASSERT_TRUE(doc->Enabled(ID_POINTS_EDIT));
  // With a second point selected the command is disabled, so the selection is then rebuilt with
  // the first point alone.
  AddPoint(4, 5, 6, true);
  EXPECT_FALSE(doc->Enabled(ID_POINTS_EDIT)); // exactly one point
  doc->Project()->ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  doc->Project()->SelectPoint(layer, 0, qjfile_MainSelection);
  std::wstring shownNorth;
  // Only the elevation and the layer are changed; name and coordinates travel with the point from
  // the values the dialog was opened with.
  Run(ID_POINTS_EDIT, {[&] {
                         shownNorth = TextOf(ActiveItem(IDC_PD_FIRST));
                         Type(IDC_PD_ELEVATION, L"9");
                       },
                       [=] { ChooseItem(IDC_PD_POINT_LAYER, other); }, [] { Press(IDOK); }});
  EXPECT_NEAR(std::wcstod(shownNorth.c_str(), nullptr), 1.0, 1e-9);
  CQJ3File& project = *doc->Project();
  EXPECT_EQ(project.NumberOfPoints(layer, 0), 1u); // only the other point stays
  // The remaining point has moved down to index 0, so its north of 4 tells it apart from the moved
  // one, which had 1.
  EXPECT_EQ(project.PointNEZ(layer, 0).north, 4.0);
  ASSERT_EQ(project.NumberOfPoints(other, 0), 1u);
  EXPECT_EQ(project.PointNEZ(other, 0).north, 1.0);
  EXPECT_EQ(project.PointNEZ(other, 0).east, 2.0);
  EXPECT_EQ(project.PointNEZ(other, 0).elev, 9.0);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_PV_UNDO_EDIT_POINT));
}

// A point given its own colour keeps it through the Edit point command, as it does through the
// plan view's Edit point item and the point list's cell edits: only its entered values change.
TEST_F(TransformCommands, EditingAPointInItsLayerKeepsItsOwnColour)
{
  CQJ3File& project = *doc->Project();
  const int index = AddPoint(1, 2, 3, true);
  const std::uint32_t point = static_cast<std::uint32_t>(index);
  project.PointSetColorIdx(layer, point, 3);
  // Makes sure the point really has its own colour before the edit; otherwise the checks
  // afterwards could pass without showing anything.
  ASSERT_EQ(project.PointColor(layer, point), project.GetColorPalette()[3]);
  Run(ID_POINTS_EDIT, {[] { Type(IDC_PD_ELEVATION, L"9"); }, [] { Press(IDOK); }});
  ASSERT_EQ(project.NumberOfPoints(layer, 0), 1u);
  EXPECT_EQ(project.PointNEZ(layer, point).elev, 9.0);
  // The flag is checked as well as the index, because the index alone does not show that the point
  // still counts as having its own colour.
  EXPECT_EQ(project.PointFlags(layer, point) & qjfile_PtColorSet, qjfile_PtColorSet);
  EXPECT_EQ(project.PointColorIdx(layer, point), 3u);
  EXPECT_EQ(project.PointColor(layer, point), project.GetColorPalette()[3]);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_PV_UNDO_EDIT_POINT));
}

TEST_F(TransformCommands, CancellingTheAttributeDialogKeepsTheCodesAndOkTakesThem)
{
  CQJ3File& project = *doc->Project();
  // Four different texts, so a code that is shown or stored in the wrong place is noticed.
  std::vector<CString> codes = {L"a1", L"a2", L"a3", L"a4"};
  CGeoPoint at(geo_nee{1, 1, 1});
  project.AddPoint(L"C", L"", at, layer, 0x40009, 0, 6, L"", &codes);
  project.SelectPoint(layer, 0, qjfile_MainSelection);
  std::vector<std::wstring> labels, shown;
  // Open the attributes, change one and cancel; open them again, change one and confirm.
  Run(ID_POINTS_EDIT,
      {[] { Press(IDC_PD_ATTRIBUTES); },
       [&] {
         // By this step the attribute dialog is the active window, on top of the point dialog, so
         // ActiveItem finds its controls. The ids come from the dialog class, by attribute number
         // from 0 to 3.
         for (int k = 0; k < 4; ++k) {
           labels.push_back(TextOf(ActiveItem(velmora::CEditPointCodeDlg::LabelId(k))));
           shown.push_back(TextOf(ActiveItem(velmora::CEditPointCodeDlg::EditId(k))));
         }
         Type(velmora::CEditPointCodeDlg::EditId(1), L"changed");
       },
       [] { Press(IDCANCEL); }, [] { Press(IDC_PD_ATTRIBUTES); },
       [] { Type(velmora::CEditPointCodeDlg::EditId(2), L"third"); }, [] { Press(IDOK); }, [] { Press(IDOK); }});
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"Attribute1", L"Attribute2", L"Attribute3", L"Attribute4"}));
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"a1", L"a2", L"a3", L"a4"}));
  // Cancel discarded the second code's change, while the third came through two OKs: the first
  // closes the attributes and the second closes the point dialog, which applies the edit.
  EXPECT_EQ(project.PointExtendedCode(layer, 0, 0), CString(L"a1"));
  EXPECT_EQ(project.PointExtendedCode(layer, 0, 1), CString(L"a2")); // the cancelled change is gone
  EXPECT_EQ(project.PointExtendedCode(layer, 0, 2), CString(L"third"));
  EXPECT_EQ(project.PointExtendedCode(layer, 0, 3), CString(L"a4"));
}

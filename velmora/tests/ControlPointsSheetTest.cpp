// The "Control points" sheet on a headless screen: its frame and working copy, the coordinate
// system page over the shipped catalogue, the grid/ground scale, the localization shown, the
// control points list (sorting, deleting, residual columns) and the dialog of one point driven
// by real keys and clicks, and the project document's command that takes the edits with an undo
// step.
#include "velmora/dialogs/ControlPointsSheet.h"
#include "velmora/dialogs/EditControlPointDlg.h"

#include "morvath/ProjectionFactory.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/CommDlg.h"
#include "platform/gui/Input.h"
#include "platform/gui/PropSheet.h"
#include "project/QJ3File.h"
#include "testsupport/ModalScript.h"
#include "testsupport/ServeQueue.h"
#include "testsupport/WaitFor.h"
#include "velmora/commands/ProjectCommands.h"
#include "velmora/resources/ControlPointsResource.h"
#include "velmora/resources/CustomProjectionResource.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/tests/ControlPointFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using velmora::test::DocFixture;

namespace platform::gui {
// Declared by hand because the tests call it directly; namespace and signature must match the
// definition, or the test program does not link.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

// Count compares whole texts, so this must equal the dialog's refusal message character for
// character. With a differing text each count would be 0, and the cases that expect a refusal
// would fail.
constexpr const wchar_t* kNullValue = L"Null value not allowed";
// Degrees to radians: the positions in geo_llh are built in radians here, so latitude 52 is stored
// as about 0.9076.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Reads at most 255 characters and the terminator; a longer text comes back cut. The buffer starts
// zeroed, so a call that writes nothing gives an empty string, and a wrong control id can look
// like an empty edit.
std::wstring TextOf(HWND window)
{
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

// Looks among the page's own direct children. A property page is a dialog of its own inside the
// sheet, so its controls are asked from the page and not from the sheet.
HWND Item(CWnd& page, int id)
{
  return ::GetDlgItem(page.GetSafeHwnd(), id);
}

// Finds a control of the modal dialog that is up at the moment. The tests hold no object for such
// a dialog when a button opened it, so this relies on the dialog being the active window and
// belongs inside a step that runs while it is open.
HWND ActiveItem(int id)
{
  return ::GetDlgItem(::GetActiveWindow(), id);
}

// A control's text replaced by typed text (the edit takes the focus directly: a click on a
// quantity edit could open its keypad).
void Type(HWND edit, const wchar_t* text)
{
  ::SetFocus(edit);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  // Removes the selected old text first, so the result is the typed text alone, and typing an
  // empty string would leave the edit empty. Injected keys go through the edit's normal input
  // handling, so the dialog notices a change as it would from a user.
  platform::gui::InjectKeyPress(VK_DELETE);
  // One injected character per wchar_t up to the terminator. The tests read the effect of typing
  // in a later step of the modal script, when the dialog's loop has had the chance to handle the
  // input.
  for (const wchar_t* c = text; *c; ++c)
    platform::gui::InjectChar(*c);
}

// BM_CLICK is sent, not posted: the call returns after the button's handler has run. When that
// handler opens a modal dialog, Click comes back once the dialog is closed, so the steps for the
// dialog must be set up beforehand.
void Click(HWND button)
{
  ::SendMessageW(button, BM_CLICK, 0, 0);
}

// Serves check boxes and radio buttons alike. An indeterminate box counts as not checked.
bool Checked(HWND button)
{
  return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Lists the entries in the combo box's own order, which the tests compare with the catalogue
// order. An error from CB_GETCOUNT is negative, so the loop does not run and the list is empty.
std::vector<std::wstring> ComboItems(HWND combo)
{
  std::vector<std::wstring> items;
  const int n = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // CB_GETLBTEXT takes no buffer length, so an entry may have at most 127 characters here.
    wchar_t text[128] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    items.emplace_back(text);
  }
  return items;
}

// A calibration point with a name and description, used in both localizations.
morvath_CalibrationPoint NamedPoint(const wchar_t* name, const wchar_t* description, double north)
{
  // Value initialization zeroes the members that are not set below.
  morvath_CalibrationPoint p{};
  // The counts are the limits passed for the two text fields, 32 and 66 characters. A shorter text
  // is padded with nulls and so ends properly; the names and descriptions used in these tests are
  // far shorter.
  std::wcsncpy(p.name, name, 32);
  std::wcsncpy(p.description, description, 66);
  // `north` moves the WGS84 position by 1e-7 radians per unit, about 0.64 m on the ground, and the
  // local position by one unit. Points made with 0 therefore share one place, while 0 to 4 give
  // five different ones.
  p.wgs84 = geo_llh{52.0 * kDeg + north * 1e-7, 5.0 * kDeg, 40.0};
  p.local = geo_nee{1000.0 + north, 2000.0, 10.0};
  // GEO_UNSET marks a value as not known. Zero would be a real coordinate or a real residual, so
  // the zeroed members must be overwritten.
  p.alternate = p.projected = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  p.hResidual = p.vResidual = GEO_UNSET;
  // Neither CALPT_HORIZONTAL nor CALPT_VERTICAL is set, so a point made here takes part in no
  // localization until a test changes its flags. The list tests can add such points without
  // getting a calibration from them.
  p.flags = CALPT_ENTERED | CALPT_HAS_WGS84;
  return p;
}

// The common ground of the sheet's tests: a headless screen, the projection catalogue, metric
// units in north, east, elevation order, and message boxes answered without a user. The units
// object is shared by the whole process, so SetUp saves a copy before changing it and TearDown
// puts it back. The message boxes' texts collect in m_texts, which Count searches; a test with
// several cases clears it at the start of each one.
class ControlPointsSheet : public DocFixture {
protected:
  void SetUp() override
  {
    // The base fixture comes first, as TearDown ends with it in turn: the part set up first is
    // taken down last.
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(1024, 768);
    // Keys or buttons that an earlier test left pressed would change what the injected input
    // means, for example turn a plain click into a Ctrl click. TearDown resets them as well.
    platform::gui::ResetInputState();
    // The shipped catalogue beside the test program.
    std::error_code error;
    // The path comes from the running program and not from the working directory, so the tests can
    // be started from anywhere. If the link cannot be read, `exe` is empty and the catalogue path
    // becomes the relative "CoordSys".
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Has to happen before a test calls SetProjection or opens the coordinate system page, since
    // names such as "UTM31N" are looked up in this catalogue.
    jp_Calvoro::GetProjectionFactory().SetXmlPath((exe.parent_path() / "CoordSys").wstring().c_str());
    CQuantityUnits& units = *CQuantityUnits::Instance();
    // A separate copy of the units, taken before the settings below change the shared object. The
    // fixture owns it until TearDown has copied it back and destroyed it.
    m_savedUnits = CQuantityUnits::LocalInstance();
    units.EnablePopUps(0);
    // The numbers in the tests rest on these settings: "100" typed into a local edit is expected
    // as 100.0 metres, and the first coordinate edit is the northing, labelled "North".
    units.SetHorizontalDistance(hdist_Meters);
    units.SetVerticalDistance(vdist_Meters);
    units.SetCoords(coords_NEE);
    units.SetDimension(dimension_3D);
    // Questions are answered Yes; every text is kept.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      // A message box without a text is recorded as an empty string, because a std::wstring must
      // not be built from a null pointer.
      m_texts.emplace_back(text ? text : L"");
      // The low four bits of the type hold the button set, while icon and default button flags lie
      // above them. MB_YESNO combined with a question icon is thus still answered Yes; other
      // button sets get OK.
      return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    });
  }
  void TearDown() override
  {
    platform::gui::ResetInputState();
    *CQuantityUnits::Instance() = *m_savedUnits;
    // Only after the copy back: the saved units are read by the assignment and must not be
    // destroyed before it.
    CQuantityUnits::DestroyLocalInstance(m_savedUnits);
    DocFixture::TearDown();
  }
  CQuantityUnits* Units() { return CQuantityUnits::Instance(); }
  // Counts exact matches among the texts gathered since m_texts was last cleared. Comparing the
  // number, and not mere presence, also catches a question that is asked twice.
  int Count(const wchar_t* text) const
  {
    // The sum grows by one for each equal text, so a message that never appeared gives 0.
    int n = 0;
    for (const std::wstring& t : m_texts)
      n += t == text ? 1 : 0;
    return n;
  }
  // The tree item with this text under `parent` (the root items when null).
  static HTREEITEM Child(CTreeCtrl& tree, HTREEITEM parent, const wchar_t* text)
  {
    // Walks the siblings of one level and does not descend. A null parent stands for the root
    // level, so a nested lookup whose outer search found nothing goes on among the roots instead
    // of stopping.
    for (HTREEITEM h = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h))
      if (tree.GetItemText(h) == CString(text))
        return h;
    return nullptr;
  }
  // Follows Global, UTM North, Zone 31, the place in the tree of the projection that the
  // transformation calls "UTM31N".
  static HTREEITEM Utm31North(CTreeCtrl& tree)
  {
    HTREEITEM group = Child(tree, Child(tree, nullptr, L"Global"), L"UTM North");
    // Without this check a missing group would be passed on as null, and Child would search the
    // root items for "Zone 31".
    return group ? Child(tree, group, L"Zone 31") : nullptr;
  }
  // Runs the steps while the modal dialog that `open` starts is up.
  static void WhileModal(const std::vector<std::function<void()>>& steps, const std::function<void()>& open)
  {
    // The script must exist and hold its steps before `open` is called, because `open` does not
    // return until the modal dialog has closed.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    // The steps run in order while the dialog is up, and one of them has to close it. Splitting
    // work into several steps lets the dialog handle the input of one before the next looks at the
    // result.
    script.Run(steps);
    open();
    // A dialog that the steps did not close by themselves makes the test fail here, even when the
    // checks after it would pass.
    EXPECT_FALSE(script.GaveUp());
  }

  // Owned by the fixture between SetUp and TearDown.
  CQuantityUnits* m_savedUnits = nullptr;
  // Filled by the message box hook in the order in which the boxes appear.
  std::vector<std::wstring> m_texts;
};

} // namespace

// ----- The sheet's frame -----------------------------------------------------------------------

TEST_F(ControlPointsSheet, TheWorkingCopyIsNamedWhileTheSheetLivesAndTheProjectChangesOnlyWithOk)
{
  CQJ3File project;
  velmora::test::CalibrateAround52North(project.Transformation(), L"P");
  EXPECT_EQ(ControlPointsWorkingTransform(), nullptr);
  {
    // The inner scope ends the sheet's life before the last two checks: the working copy is
    // unregistered when the sheet object goes, not merely when its window is destroyed.
    CControlPointsSheet sheet(project, Units(), L"/geoids");
    ASSERT_EQ(ControlPointsWorkingTransform(), &sheet.Working());
    // Two separate objects. If the sheet worked on the project's own transformation, the deletion
    // below would reach the project in spite of Cancel.
    EXPECT_NE(&sheet.Working(), &project.Transformation());
    EXPECT_EQ(sheet.Working().NumberOfPoints(), 3);
    ASSERT_TRUE(sheet.Create());
    // The order of the pages is part of the contract: the transmitters test at the end of these
    // tests selects its page by index 4, the last one here.
    const std::vector<CPropertyPage*> order = {&sheet.m_controlPoints, &sheet.m_coordSystem, &sheet.m_localization,
                                               &sheet.m_gridGround, &sheet.m_transmitters};
    ASSERT_EQ(sheet.GetPageCount(), 5);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(sheet.GetPage(i), order[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(TextOf(sheet.GetSafeHwnd()), L"Control points");
    // A button that is absent and one that exists but is hidden are both accepted.
    HWND apply = ::GetDlgItem(sheet.GetSafeHwnd(), ID_APPLY_NOW);
    EXPECT_TRUE(!apply || !::IsWindowVisible(apply)) << "the sheet has no Apply button";
    morvath_Error error{};
    // Changes the working copy directly, without the list page, so that Cancel has something to
    // discard: the copy now has two points, the project still three.
    ASSERT_EQ(sheet.Working().DeleteNthPoint(0, &error), 1);
    // The sheet was opened with Create and not as a modal dialog, so the test presses the button
    // and then destroys the window itself.
    sheet.PressButton(PSBTN_CANCEL);
    sheet.DestroyWindow();
  }
  EXPECT_EQ(ControlPointsWorkingTransform(), nullptr) << "cleared when the sheet ends";
  EXPECT_EQ(project.Transformation().NumberOfPoints(), 3) << "Cancel leaves the project as it was";
}

// ----- "Coord. System" ---------------------------------------------------------------------------

TEST_F(ControlPointsSheet, TheModeFollowsWgs84AndThenProjectionUse)
{
  // The projection decides first: with it in use the mode is 2 whether WGS84 is on or off. Without
  // it WGS84 gives mode 1, and neither gives mode 0.
  const struct {
    bool wgs84, projection;
    int mode;
  } cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 2}, {false, true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.wgs84) + " " + std::to_string(c.projection));
    CQJ3File project;
    jp_Calvoro::CStdTransform& t = project.Transformation();
    // Setting a projection and using it are separate states. Here it is set in each case, so the
    // page has a name and datum to show even where the projection is switched off.
    ASSERT_EQ(t.SetProjection(L"UTM31N", L"ETRS89"), 1);
    t.SetUseProjection(c.projection ? 1 : 0);
    t.SetUseWGS84System(c.wgs84);
    CControlPointsSheet sheet(project, Units(), L"");
    ASSERT_TRUE(sheet.Create());
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_coordSystem));
    CProjectCoordSystemDlg& page = sheet.m_coordSystem;
    EXPECT_EQ(page.m_mode, c.mode);
    // Listed in the order of the mode numbers, so that the index into this array can be compared
    // with c.mode. Checking all three buttons also shows that the other two are off.
    const int radios[3] = {IDC_CP_MODE_LOCAL, IDC_CP_MODE_GPS, IDC_CP_MODE_PROJECTION};
    for (int m = 0; m < 3; ++m)
      EXPECT_EQ(Checked(Item(page, radios[m])), m == c.mode) << m;
    // The tree finds the project's projection and its datum whatever the mode.
    EXPECT_EQ(TextOf(Item(page, IDC_CP_PROJECTION_NAME)), L"UTM North-Zone 31");
    // ETRS89 and not the WGS84 that other tests use, so the check tells the project's datum apart
    // from a fixed choice.
    EXPECT_EQ(TextOf(Item(page, IDC_CP_DATUM_LIST)), L"ETRS89");
    EXPECT_EQ(TextOf(Item(page, IDC_CP_ELLIPSOID_NAME)), L"GRS80");
    // The tree and the Custom button follow the use of the projection, not its presence.
    // IsWindowEnabled returns a BOOL, and the comparison with FALSE turns it into the bool that
    // c.projection is.
    EXPECT_EQ(::IsWindowEnabled(Item(page, IDC_CP_PROJECTION_TREE)) != FALSE, c.projection);
    EXPECT_EQ(::IsWindowEnabled(Item(page, IDC_CP_CUSTOM)) != FALSE, c.projection);
    sheet.PressButton(PSBTN_CANCEL);
    sheet.DestroyWindow();
  }
}

// Selects a folder first and a leaf afterwards on the same page. The folder empties what is
// displayed but leaves the projection system of the working copy, the leaf replaces it, and Cancel
// finally leaves the project with the one it began with.
TEST_F(ControlPointsSheet, AFolderShowsNoneAndKeepsThePreviousProjectionSystem)
{
  CQJ3File project;
  project.Transformation().SetProjection(L"UTM31N", L"WGS84");
  project.Transformation().SetUseProjection(1);
  CControlPointsSheet sheet(project, Units(), L"");
  ASSERT_TRUE(sheet.Create());
  ASSERT_TRUE(sheet.SetActivePage(&sheet.m_coordSystem));
  CProjectCoordSystemDlg& page = sheet.m_coordSystem;
  HTREEITEM global = Child(page.m_tree, nullptr, L"Global");
  ASSERT_NE(global, nullptr);
  // Selecting the item from code runs the page's selection handling, as the changed texts below
  // show.
  page.m_tree.SelectItem(Child(page.m_tree, global, L"UTM North"));
  EXPECT_EQ(TextOf(Item(page, IDC_CP_PROJECTION_NAME)), L"<none>");
  EXPECT_EQ(ComboItems(Item(page, IDC_CP_DATUM_LIST)), std::vector<std::wstring>{L"<none>"});
  EXPECT_EQ(TextOf(Item(page, IDC_CP_ELLIPSOID_NAME)), L"<none>");
  // -1 stands for no projection selected, which is the case while a folder is highlighted.
  EXPECT_EQ(page.m_selectedProjection, -1);
  // The empty name is recorded, the projection system in use stays.
  EXPECT_EQ(sheet.Working().ProjectionName(), CString());
  CString projection, datum;
  // Asks for the projection system in use, in contrast to ProjectionName above, which gives the
  // recorded name. The two differ after a folder has been selected.
  ASSERT_EQ(sheet.Working().GetProjectionName(projection, datum), 1);
  EXPECT_EQ(projection, CString(L"UTM31N"));

  // A leaf lists its datums in catalogue order and is set on the working copy at once; the
  // datum is kept when the new projection offers it.
  HTREEITEM zone32 = Child(page.m_tree, Child(page.m_tree, global, L"UTM North"), L"Zone 32");
  ASSERT_NE(zone32, nullptr);
  page.m_tree.SelectItem(zone32);
  EXPECT_EQ(TextOf(Item(page, IDC_CP_PROJECTION_NAME)), L"UTM North-Zone 32");
  std::vector<CString> datums, ellipsoids;
  // The expected datums come from the catalogue itself and not from a list in the test, so the
  // test follows the catalogue when it changes.
  jp_Calvoro::GetProjectionFactory().GetAvailableDatumsPerProjection(L"UTM32N", &datums, &ellipsoids);
  const std::vector<std::wstring> shown = ComboItems(Item(page, IDC_CP_DATUM_LIST));
  // Must stop the test when the sizes differ, because the loop indexes `shown` by the positions of
  // `datums`.
  ASSERT_EQ(shown.size(), datums.size());
  for (size_t i = 0; i < datums.size(); ++i)
    EXPECT_EQ(shown[i], std::wstring(datums[i].GetString()));
  // The sheet is still open and no page has been left: the leaf has already reached the working
  // copy.
  ASSERT_EQ(sheet.Working().GetProjectionName(projection, datum), 1);
  EXPECT_EQ(projection, CString(L"UTM32N"));
  EXPECT_EQ(datum, CString(L"WGS84"));
  EXPECT_EQ(TextOf(Item(page, IDC_CP_ELLIPSOID_NAME)), L"WGS84");
  sheet.PressButton(PSBTN_CANCEL);
  sheet.DestroyWindow();
  // `projection` and `datum` are used again, now for the project's own transformation.
  ASSERT_EQ(project.Transformation().GetProjectionName(projection, datum), 1);
  EXPECT_EQ(projection, CString(L"UTM31N")) << "Cancel discards the projection chosen";
}

TEST_F(ControlPointsSheet, CustomOpensTheProjectionDialogAndTheTreeIsFilledAgainAfterIt)
{
  CQJ3File project;
  project.Transformation().SetProjection(L"UTM31N", L"WGS84");
  project.Transformation().SetUseProjection(1);
  CControlPointsSheet sheet(project, Units(), L"");
  ASSERT_TRUE(sheet.Create());
  ASSERT_TRUE(sheet.SetActivePage(&sheet.m_coordSystem));
  CProjectCoordSystemDlg& page = sheet.m_coordSystem;
  // Another item chosen meanwhile: the refilled tree selects the transformation's projection.
  page.m_tree.SelectItem(Child(page.m_tree, nullptr, L"Global"));
  std::wstring caption;
  // The button's handler stays inside the custom projection dialog until it closes, so the caption
  // has to be read in the step, before the click on Cancel. It is kept in a variable and checked
  // afterwards.
  WhileModal({[&] {
                caption = TextOf(::GetActiveWindow());
                Click(ActiveItem(IDCANCEL));
              }},
             [&] { Click(Item(page, IDC_CP_CUSTOM)); });
  EXPECT_EQ(caption, L"Custom Projection Definitiion");
  EXPECT_NE(page.m_tree.GetCount(), 0u);
  ASSERT_NE(page.m_tree.GetSelectedItem(), nullptr);
  // The zone is looked up again by its texts. Filling the tree anew creates new items, so a handle
  // taken before the dialog could not be compared.
  EXPECT_EQ(page.m_tree.GetSelectedItem(), Utm31North(page.m_tree));
  EXPECT_EQ(TextOf(Item(page, IDC_CP_PROJECTION_NAME)), L"UTM North-Zone 31");
  sheet.PressButton(PSBTN_CANCEL);
  sheet.DestroyWindow();
}

TEST_F(ControlPointsSheet, AGeoidOtherThanGffOrJffKeepsThePage)
{
  // What counts is the extension of the last path component, without regard to case: "model.GFF"
  // passes, and "/geoids.gff/model" does not, since its dot belongs to the folder.
  const struct {
    const wchar_t* path;
    bool accepted;
  } cases[] = {{L"/geoids/model.txt", false}, {L"/geoids/model", false}, {L"/geoids.gff/model", false},
               {L"/geoids/model.GFF", true},  {L"/geoids/model.jff", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.path));
    m_texts.clear();
    CQJ3File project;
    CControlPointsSheet sheet(project, Units(), L"");
    ASSERT_TRUE(sheet.Create());
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_coordSystem));
    CProjectCoordSystemDlg& page = sheet.m_coordSystem;
    // GPS mode is chosen explicitly, because the accepted cases also expect WGS84 to be in use. In
    // local mode the geoid controls would be disabled.
    Click(Item(page, IDC_CP_MODE_GPS));
    Click(Item(page, IDC_CP_USE_GEOID));
    EXPECT_TRUE(::IsWindowEnabled(Item(page, IDC_CP_GEOID_BROWSE)));
    EXPECT_FALSE(::GetWindowLongW(Item(page, IDC_CP_GEOID_PATH), GWL_STYLE) & ES_READONLY);
    ::SetWindowTextW(Item(page, IDC_CP_GEOID_PATH), c.path);
    // Going to another page makes the current one check and store its values. A refusal keeps the
    // old page active, so the result is read from the active page and the call itself is not
    // asserted.
    sheet.SetActivePage(&sheet.m_gridGround);
    EXPECT_EQ(Count(L"Invalid geoid file name !"), c.accepted ? 0 : 1);
    // The casts give both branches the common base type; pointers to two different page classes
    // cannot be mixed in a conditional expression.
    EXPECT_EQ(sheet.GetActivePage(), c.accepted ? static_cast<CPropertyPage*>(&sheet.m_gridGround)
                                                : static_cast<CPropertyPage*>(&sheet.m_coordSystem));
    if (c.accepted) {
      EXPECT_TRUE(sheet.Working().IsGeoidUsed());
      EXPECT_TRUE(sheet.Working().IsWGS84SystemUsed());
      // The typed path is stored in two parts: "/geoids/model.jff" becomes the file name
      // "model.jff" and the folder "/geoids/", which keeps its trailing slash.
      const std::filesystem::path path(c.path);
      EXPECT_EQ(std::wstring(sheet.Working().GetGeoidFileName().GetString()), path.filename().wstring());
      EXPECT_EQ(std::wstring(sheet.Working().GetGeoidFolder().GetString()), L"/geoids/");
    }
    sheet.PressButton(PSBTN_CANCEL);
    sheet.DestroyWindow();
  }
}

// The project file holds 64 UTF-16 units of the geoid's name: a longer name would be saved cut and
// name another file, so the page refuses it; a name that fits is saved and read back whole.
TEST_F(ControlPointsSheet, AGeoidNameLongerThanTheProjectFileHoldsKeepsThePage)
{
  // Outside the Basic Multilingual Plane, so it is a surrogate pair in UTF-16. Where wchar_t has
  // 32 bits the same text is a single element, which is what makes it useful for the length cases
  // below.
  const std::wstring clef = L"\U0001D11E"; // two UTF-16 units
  // The limit is counted in UTF-16 units with the extension included. 60 + 4 = 64 fits and 61 + 4
  // = 65 does not; with the clef 58 + 2 + 4 = 64 fits and 59 + 2 + 4 = 65 does not. With a 32-bit
  // wchar_t that last name has 64 elements, so a check of the string's size alone would wrongly
  // let it through.
  const struct {
    std::wstring name;
    bool accepted;
  } cases[] = {{std::wstring(60, L'g') + L".gff", true},
               {std::wstring(61, L'g') + L".gff", false},
               {std::wstring(58, L'g') + clef + L".gff", true},
               {std::wstring(59, L'g') + clef + L".gff", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_texts.clear();
    CQJ3File project;
    CControlPointsSheet sheet(project, Units(), L"");
    ASSERT_TRUE(sheet.Create());
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_coordSystem));
    CProjectCoordSystemDlg& page = sheet.m_coordSystem;
    Click(Item(page, IDC_CP_MODE_GPS));
    Click(Item(page, IDC_CP_USE_GEOID));
    ::SetWindowTextW(Item(page, IDC_CP_GEOID_PATH), (L"/geoids/" + c.name).c_str());
    sheet.SetActivePage(&sheet.m_gridGround);
    EXPECT_EQ(Count(L"Invalid geoid file name !"), c.accepted ? 0 : 1);
    EXPECT_EQ(sheet.GetActivePage(), c.accepted ? static_cast<CPropertyPage*>(&sheet.m_gridGround)
                                                : static_cast<CPropertyPage*>(&sheet.m_coordSystem));
    if (c.accepted) {
      // A second project takes the working copy and goes through the file format in memory. The
      // accepted name must come back unchanged, which shows that the page's limit agrees with what
      // the file can hold.
      CQJ3File saved;
      saved.Transformation() = sheet.Working();
      std::vector<std::uint8_t> bytes;
      ASSERT_EQ(saved.WriteToMemory(bytes, nullptr), 1);
      CQJ3File read;
      ASSERT_EQ(read.ReadFromMemory(bytes.data(), bytes.size(), nullptr), 1);
      EXPECT_EQ(std::wstring(read.Transformation().GetGeoidFileName().GetString()), c.name);
    } else {
      // After a refusal the working copy must not hold the long name.
      EXPECT_NE(std::wstring(sheet.Working().GetGeoidFileName().GetString()), c.name);
    }
    sheet.PressButton(PSBTN_CANCEL);
    sheet.DestroyWindow();
  }
}

TEST_F(ControlPointsSheet, TheGeoidBrowserPutsTheChosenFileIntoThePathAndLeavingTakesIt)
{
  // The folder does not exist yet and the file name contains a space, so the path also shows that
  // the dialog and the page take such a name whole.
  const std::filesystem::path model = Folder() / "geoid" / "site model.gff";
  std::filesystem::create_directories(model.parent_path());
  // The temporary stream closes at the end of the statement, so the file is on the disk before the
  // browser opens. Its content is of no account here; the expectations concern the name and the
  // path.
  std::ofstream(model) << "not a real geoid";
  CQJ3File project;
  CControlPointsSheet sheet(project, Units(), L"");
  ASSERT_TRUE(sheet.Create());
  ASSERT_TRUE(sheet.SetActivePage(&sheet.m_coordSystem));
  CProjectCoordSystemDlg& page = sheet.m_coordSystem;
  EXPECT_FALSE(::IsWindowEnabled(Item(page, IDC_CP_GEOID_BROWSE))) << "only with the geoid in use";
  Click(Item(page, IDC_CP_USE_GEOID));
  ASSERT_TRUE(::IsWindowEnabled(Item(page, IDC_CP_GEOID_BROWSE)));
  testsupport::ModalScript script;
  // The step puts the full path into the name edit and posts IDOK. Posting lets the step return
  // before the dialog begins to close, whereas a sent message would close it from inside the step.
  script.Run({[&] {
    HWND dialog = ::GetActiveWindow();
    ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, model.wstring().c_str());
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }});
  // Returns when the file dialog has closed, so the path edit can be read right after it.
  Click(Item(page, IDC_CP_GEOID_BROWSE));
  EXPECT_FALSE(script.GaveUp()) << "the file dialog needed cancelling";
  EXPECT_EQ(TextOf(Item(page, IDC_CP_GEOID_PATH)), model.wstring());
  // Leaving the page moves the path to the working copy; until then it is merely text in the edit.
  // The page change must succeed, hence the assertion.
  ASSERT_TRUE(sheet.SetActivePage(&sheet.m_localization));
  EXPECT_TRUE(sheet.Working().IsGeoidUsed());
  EXPECT_EQ(std::wstring(sheet.Working().GetGeoidFileName().GetString()), L"site model.gff");
  EXPECT_EQ(Count(L"Invalid geoid file name !"), 0);
  sheet.PressButton(PSBTN_CANCEL);
  sheet.DestroyWindow();
}

// Starts with WGS84 and a projection both in use, so that local mode has something to switch off.
// The click disables the controls at once, and the working copy is checked after the page has been
// left.
TEST_F(ControlPointsSheet, LocalModeDisablesTheGeoidAndSwitchesWgs84AndTheProjectionOffWhenLeft)
{
  CQJ3File project;
  jp_Calvoro::CStdTransform& t = project.Transformation();
  t.SetProjection(L"UTM31N", L"ETRS89");
  t.SetUseProjection(1);
  t.SetUseWGS84System(true);
  CControlPointsSheet sheet(project, Units(), L"");
  ASSERT_TRUE(sheet.Create());
  ASSERT_TRUE(sheet.SetActivePage(&sheet.m_coordSystem));
  CProjectCoordSystemDlg& page = sheet.m_coordSystem;
  Click(Item(page, IDC_CP_MODE_LOCAL));
  for (int id : {IDC_CP_GEOID_PATH, IDC_CP_GEOID_BROWSE, IDC_CP_USE_GEOID, IDC_CP_PROJECTION_TREE, IDC_CP_DATUM_LIST})
    EXPECT_FALSE(::IsWindowEnabled(Item(page, id))) << id;
  ASSERT_TRUE(sheet.SetActivePage(&sheet.m_localization));
  EXPECT_FALSE(sheet.Working().IsWGS84SystemUsed());
  EXPECT_FALSE(sheet.Working().IsProjectionUsed());
  CString projection, datum;
  // Switching the projection off must not forget which one it was; the name is still there when
  // the user turns the projection on again.
  ASSERT_EQ(sheet.Working().GetProjectionName(projection, datum), 1);
  EXPECT_EQ(projection, CString(L"UTM31N")) << "the chosen projection stays set";
  sheet.PressButton(PSBTN_CANCEL);
  sheet.DestroyWindow();
}

// ----- "Grid/Ground" -------------------------------------------------------------------------------

TEST_F(ControlPointsSheet, TheGridGroundScaleTakesPointNineToOnePointOneAndStoresItsReciprocal)
{
  // Both limits belong to the accepted range, and values just outside them, 0.8999 and 1.1001, are
  // refused. Zero has no reciprocal, and an empty edit holds no number; both are refused as well.
  const struct {
    const wchar_t* typed;
    bool accepted;
  } cases[] = {{L"0.9", true},     {L"1.1", true},     {L"1.0004", true}, {L"0.8999", false},
               {L"1.1001", false}, {L"0", false},      {L"", false},      {L"-1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.typed));
    m_texts.clear();
    CQJ3File project;
    // The stored factor is the reciprocal of the one shown: 0.8 appears as 1 / 0.8 = 1.25. That
    // lies outside the range accepted from typing, so the start value can be told apart from each
    // accepted one.
    project.Transformation().SetDefaultGridGroundValues(0.8, 0.0);
    CControlPointsSheet sheet(project, Units(), L"");
    ASSERT_TRUE(sheet.Create());
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_gridGround));
    CProjectGridGroundDlg& page = sheet.m_gridGround;
    EXPECT_EQ(TextOf(Item(page, IDC_CP_SCALE)), L"1.250000000000") << "the reciprocal of the stored scale";
    EXPECT_EQ(ComboItems(Item(page, IDC_CP_CONVERSION_LIST)), std::vector<std::wstring>{L"Known scale factor"});
    ::SetWindowTextW(Item(page, IDC_CP_SCALE), c.typed);
    // Leaving the page triggers the check. The page that stays active then tells whether the typed
    // scale was taken.
    sheet.SetActivePage(&sheet.m_controlPoints);
    EXPECT_EQ(Count(L"Scale must be between 0.9 and 1.0"), c.accepted ? 0 : 1);
    EXPECT_EQ(sheet.GetActivePage() == &sheet.m_gridGround, !c.accepted);
    // An accepted value is stored inverted: 1.0004 typed gives about 0.9996 in the working copy. A
    // refused one must leave the 0.8 from before, not a partly taken value.
    if (c.accepted)
      EXPECT_DOUBLE_EQ(sheet.Working().DefaultGridGroundScaleFactor(), 1.0 / std::wcstod(c.typed, nullptr));
    else
      EXPECT_DOUBLE_EQ(sheet.Working().DefaultGridGroundScaleFactor(), 0.8);
    sheet.PressButton(PSBTN_CANCEL);
    sheet.DestroyWindow();
  }
}

// ----- "Localization" ------------------------------------------------------------------------------

TEST_F(ControlPointsSheet, TheLocalizationShowsTheComputedAdjustmentsOrLeavesTheEditsEmpty)
{
  // The same page is opened with and without a calibration. The second pass shows that missing
  // adjustments leave the edits empty instead of showing zeros.
  for (bool calibrated : {true, false}) {
    SCOPED_TRACE(calibrated);
    CQJ3File project;
    if (calibrated)
      velmora::test::CalibrateAround52North(project.Transformation(), L"L");
    CControlPointsSheet sheet(project, Units(), L"");
    ASSERT_TRUE(sheet.Create());
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_localization));
    CProjectLocalizationDlg& page = sheet.m_localization;
    const CGeoHorizontalAdjustment* h = sheet.Working().GetGeoHorizontalAdjustment();
    const CGeoVerticalAdjustment* v = sheet.Working().GetGeoVerticalAdjustment();
    // The adjustments are null exactly when the project is not calibrated. The assertion also
    // guards the dereferences in the calibrated branch below.
    ASSERT_EQ(h != nullptr, calibrated);
    ASSERT_EQ(v != nullptr, calibrated);
    EXPECT_EQ(TextOf(Item(page, IDC_CP_ORIGIN_FIRST_LABEL)), L"North");
    EXPECT_EQ(TextOf(Item(page, IDC_CP_SHIFT_SECOND_LABEL)), L"East");
    if (!calibrated) {
      for (int id : {IDC_CP_SCALE, IDC_CP_ROTATION, IDC_CP_INCLINE_EAST, IDC_CP_VERTICAL_OFFSET, IDC_CP_ORIGIN_FIRST})
        EXPECT_EQ(TextOf(Item(page, id)), L"") << id;
    } else {
      CString scale;
      // Eight decimals, the format the page uses for the scale.
      scale.Format(L"%0.8f", h->Scale());
      EXPECT_EQ(TextOf(Item(page, IDC_CP_SCALE)), std::wstring(scale.GetString()));
      wchar_t text[64];
      // The expected text comes from the same units object as the page uses. `text` serves two
      // expectations in turn, which works because each comparison is finished before the next call
      // writes to the buffer.
      EXPECT_EQ(TextOf(Item(page, IDC_CP_INCLINE_EAST)), Units()->FormatPercentGrade(v->SlopeEast(), 5, text, 64));
      EXPECT_EQ(TextOf(Item(page, IDC_CP_INCLINE_NORTH)), Units()->FormatPercentGrade(v->SlopeNorth(), 5, text, 64));
      // Exact equality is meant: the page takes these values from the adjustment as they are, with
      // no calculation that could round them.
      EXPECT_EQ(page.m_origin.Northing(), h->Origin().north);
      EXPECT_EQ(page.m_shift.Easting(), h->ShiftEast());
      EXPECT_EQ(page.m_verticalOffset.m_value, v->VerticalShift());
      EXPECT_FALSE(TextOf(Item(page, IDC_CP_ORIGIN_FIRST)).empty());
    }
    // The shown values are results and not input, so the edits are read-only in the calibrated and
    // in the empty case.
    for (int id : {IDC_CP_SCALE, IDC_CP_ORIGIN_FIRST, IDC_CP_INCLINE_NORTH, IDC_CP_VERTICAL_OFFSET})
      EXPECT_TRUE(::GetWindowLongW(Item(page, id), GWL_STYLE) & ES_READONLY) << id;
    sheet.PressButton(PSBTN_CANCEL);
    sheet.DestroyWindow();
  }
}

// A document whose northing is X turns its calibration's reference frame by half a turn. The
// sheet's working copy must solve in that frame too, or the page shows a rotation half a turn
// away from the one the project converts with.
TEST_F(ControlPointsSheet, TheLocalizationShowsTheRotationOfTheProjectsReferenceFrame)
{
  // Three points and a single one are both tried, because the reference frame must be respected
  // also when one point is all the calibration has.
  for (const int points : {3, 1})
    for (const double frame : {0.0, std::numbers::pi}) {
      SCOPED_TRACE(testing::Message() << points << " points, frame rotation " << frame);
      CQJ3File project;
      jp_Calvoro::CStdTransform& own = project.Transformation();
      // Set before the points are added, so that the calibration is solved in this frame.
      own.SetReferenceFrameRotation(frame);
      velmora::test::CalibrateAround52North(own, L"F");
      morvath_Error error{};
      // Deletes from the end, so that the remaining points keep their indexes and the first one is
      // the point left in the single point case.
      while (own.NumberOfPoints() > points)
        ASSERT_EQ(own.DeleteNthPoint(own.NumberOfPoints() - 1, &error), 1);
      ASSERT_EQ(own.IsCalibrated(), 1);
      CControlPointsSheet sheet(project, Units(), L"");
      // The frame has to be there as soon as the sheet is constructed, before a page reads the
      // rotation.
      EXPECT_EQ(sheet.Working().ReferenceFrameRotation(), frame);
      ASSERT_TRUE(sheet.Create());
      ASSERT_TRUE(sheet.SetActivePage(&sheet.m_localization));
      // The remainder brings the difference to between minus and plus half a turn. Angles that
      // differ by a full turn count as equal, while a wrong frame leaves about 3.14 and fails.
      EXPECT_NEAR(std::remainder(sheet.m_localization.m_rotation.m_value - own.HorizontalRotation(),
                                 2 * std::numbers::pi),
                  0.0, 1e-9);
      // A place among the control points. Converting it with both transformations shows that the
      // working copy also calculates like the project and does not merely display the same angle.
      const geo_llh inside{52.002 * kDeg, 5.002 * kDeg, 45.0};
      geo_nee expected{}, shown{};
      ASSERT_EQ(own.Forward(inside, expected), 1);
      ASSERT_EQ(sheet.Working().Forward(inside, shown), 1);
      EXPECT_NEAR(shown.north, expected.north, 1e-6);
      EXPECT_NEAR(shown.east, expected.east, 1e-6);
      sheet.PressButton(PSBTN_CANCEL);
      sheet.DestroyWindow();
    }
}

// ----- "Control points" ----------------------------------------------------------------------------

TEST(ControlPointOrder, NamesWithoutLettersByValueOthersAsTextResidualsByNumber)
{
  // Column 1 compares names: without letters by their leading number, so 2 comes before 10, "007"
  // equals "7" and "12-3" equals "12". With a letter in a name the texts decide, so "a2" follows
  // "a10". Column 2 is plain text, where "10" precedes "9" and capitals come before small letters.
  // Columns 3 and 4 are numeric, with an empty text before each number, even -0.5.
  const struct {
    int column;
    const wchar_t* a;
    const wchar_t* b;
    int sign;
  } cases[] = {
      {1, L"2", L"10", -1},      {1, L"10", L"A1", -1},     {1, L"2", L"A1", -1},    {1, L"007", L"7", 0},
      {1, L"a2", L"a10", 1},     {1, L"B", L"a", -1},       {1, L"12-3", L"12", 0},  {1, L"", L"1", -1},
      {1, L"99999999999", L"1", 1}, {2, L"kerb", L"Kerb", 1}, {2, L"10", L"9", -1},  {3, L"", L"0.5", -1},
      {3, L"", L"", 0},          {3, L"0.010000", L"0.002000", 1}, {4, L"-0.5", L"", 1}, {4, L"-0.5", L"0.1", -1},
  };
  for (const auto& c : cases) {
    // The size of the result carries no meaning, so it is reduced to -1, 0 or 1 before the
    // comparison.
    const int r = CompareControlPointTexts(c.column, c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.column << " '" << std::wstring(c.a) << "' '" << std::wstring(c.b) << "'";
  }
  morvath_CalibrationPoint p = NamedPoint(L"K1", L"kerb", 0);
  p.hResidual = 0.0125;
  p.vResidual = -0.5;
  // The flags decide whether a residual has a text, although the point holds both values
  // throughout: the horizontal one needs CALPT_HORIZONTAL, the vertical one CALPT_VERTICAL, and an
  // excluded point shows both. A point in neither localization gives two empty texts.
  const struct {
    std::uint32_t flags;
    const wchar_t* h;
    const wchar_t* v;
  } texts[] = {{CALPT_HORIZONTAL, L"0.012500", L""},
               {CALPT_VERTICAL, L"", L"-0.500000"},
               {CALPT_EXCLUDED, L"0.012500", L"-0.500000"},
               {CALPT_ENTERED | CALPT_HAS_WGS84, L"", L""}};
  for (const auto& t : texts) {
    p.flags = t.flags;
    EXPECT_EQ(ControlPointSortText(p, 3), CString(t.h)) << t.flags;
    EXPECT_EQ(ControlPointSortText(p, 4), CString(t.v)) << t.flags;
  }
  EXPECT_EQ(ControlPointSortText(p, 1), CString(L"K1"));
  EXPECT_EQ(ControlPointSortText(p, 2), CString(L"kerb"));
}

// A press and release of the mouse on the list header's first title. The messages go to the
// header itself: on this screen the sheet's tab control lies over its pages and takes the
// pointer wherever it is.
void ClickFirstTitle(CListCtrl& list)
{
  CHeaderCtrl* header = list.GetHeaderCtrl();
  ASSERT_TRUE(header);
  RECT item{};
  ASSERT_TRUE(header->GetItemRect(0, &item));
  // The middle of the title, in the header's client coordinates. A press near the edge of a title
  // would take hold of the divider and resize the column instead of sorting.
  const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  ::SendMessageW(header->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(header->GetSafeHwnd(), WM_LBUTTONUP, 0, at);
}

TEST_F(ControlPointsSheet, ClickingTheNameHeaderSortsNumbersByValueBeforeNames)
{
  CQJ3File project;
  morvath_Error error{};
  // Entered in an order that is neither ascending nor descending by text, so that the list before
  // the first click can be told from a sorted one.
  for (const wchar_t* name : {L"A1", L"10", L"2"}) {
    const morvath_CalibrationPoint p = NamedPoint(name, L"", 0);
    project.Transformation().AddPoint(&p, &error);
  }
  CControlPointsSheet sheet(project, Units(), L"");
  ASSERT_TRUE(sheet.Create());
  CProjectControlPointsDlg& page = sheet.m_controlPoints;
  // Reads the list from top to bottom. CellText counts columns from 0, where the name is, whereas
  // the sort functions number the name 1 and the description 2.
  const auto names = [&] {
    std::vector<std::wstring> shown;
    for (int row = 0; row < page.m_list.GetItemCount(); ++row)
      shown.emplace_back(page.CellText(row, 0).GetString());
    return shown;
  };
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"A1", L"10", L"2"}));
  ClickFirstTitle(page.m_list);
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"2", L"10", L"A1"}));
  // A second click sorts the other way, and the marked point's row follows it.
  page.m_list.SetSelectionMark(2);
  page.m_list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED); // "A1"
  ClickFirstTitle(page.m_list);
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"A1", L"10", L"2"}));
  // "A1" has moved from row 2 to row 0. The mark must go with it, or a command that uses the
  // marked row would act on "2", the point that now stands in row 2.
  EXPECT_EQ(page.m_list.GetSelectionMark(), 0);
  EXPECT_EQ(page.m_list.GetSelectedCount(), 1u);
  // Sorting rearranges the rows alone; the working copy still has "A1" as its first point.
  EXPECT_EQ(std::wstring(sheet.Working().NthPoint(0)->name), L"A1") << "the points keep their order";
  sheet.PressButton(PSBTN_CANCEL);
  sheet.DestroyWindow();
}

TEST_F(ControlPointsSheet, DeletingSeveralSortedRowsRemovesExactlyTheirPoints)
{
  CQJ3File project;
  morvath_Error error{};
  // Descriptions in the reverse order of the names, so that the sorted rows differ from the points.
  const wchar_t* names[] = {L"P1", L"P2", L"P3", L"P4", L"P5"};
  const wchar_t* descriptions[] = {L"e", L"d", L"c", L"b", L"a"};
  for (int i = 0; i < 5; ++i) {
    const morvath_CalibrationPoint p = NamedPoint(names[i], descriptions[i], i);
    project.Transformation().AddPoint(&p, &error);
  }
  CControlPointsSheet sheet(project, Units(), L"");
  ASSERT_TRUE(sheet.Create());
  CProjectControlPointsDlg& page = sheet.m_controlPoints;
  // Makes row and point index differ: row 1 is point 3 and row 3 is point 1. A deletion that took
  // row numbers for point numbers would remove the same two points here, but one that ignored the
  // shift of later indexes after the first deletion would not leave P1, P3 and P5.
  page.m_list.SortItemList(&page, 2, INT_MAX); // by description: P5, P4, P3, P2, P1
  ASSERT_EQ(std::wstring(page.CellText(0, 0).GetString()), L"P5");
  // Rows 1 and 3 (P4 and P2) selected.
  for (int row : {1, 3})
    page.m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  // One question covers the whole selection, however many rows it has; the hook answers it with
  // Yes.
  Click(Item(page, IDC_CP_DELETE));
  EXPECT_EQ(Count(L"Confirm deletion of this point ?"), 1);
  std::vector<std::wstring> left;
  for (int i = 0; i < sheet.Working().NumberOfPoints(); ++i)
    left.emplace_back(sheet.Working().NthPoint(i)->name);
  EXPECT_EQ(left, (std::vector<std::wstring>{L"P1", L"P3", L"P5"}));
  EXPECT_EQ(page.m_list.GetItemCount(), 3);
  // The row at the last selected position (3) is past the end: the one above it is selected.
  EXPECT_EQ(page.m_list.GetSelectionMark(), 2);
  EXPECT_EQ(page.m_list.GetSelectedCount(), 1u);

  // Nothing selected: no question, nothing deleted.
  page.m_list.SetItemState(-1, 0, LVIS_SELECTED);
  Click(Item(page, IDC_CP_DELETE));
  // Still 1 from the first deletion: the second click asked nothing.
  EXPECT_EQ(Count(L"Confirm deletion of this point ?"), 1);
  EXPECT_EQ(sheet.Working().NumberOfPoints(), 3);
  sheet.PressButton(PSBTN_CANCEL);
  sheet.DestroyWindow();
  // The deletions touched the working copy, and Cancel dropped them.
  EXPECT_EQ(project.Transformation().NumberOfPoints(), 5);
}

// Control points selected in the plan view stay selected, and only they, when the sheet deletes
// points before, between or among them: a Cut that deletes the selected control points then
// deletes those, not the points that came to their places.
TEST_F(ControlPointsSheet, PointsDeletedOnTheSheetLeaveThePlanSelectionOnItsPoints)
{
  // Both lists hold point indexes as they are before the deletion. For selected {1, 3} and deleted
  // {0}, P2 and P4 must still be the selected ones afterwards, although they now have indexes 0
  // and 2.
  struct Case {
    const char* what;
    std::vector<int> selected; // in the plan view, by point
    std::vector<int> deleted;  // on the sheet, by point
  };
  const Case cases[] = {
      {"apart, a point before both deleted", {1, 3}, {0}},
      {"apart, the point between them deleted", {1, 3}, {2}},
      {"side by side, the two before them deleted", {2, 3}, {0, 1}},
      {"with the last point", {2, 4}, {1}},
      {"a selected point deleted on the sheet", {1, 2, 4}, {0, 2}},
  };
  const wchar_t* names[] = {L"P1", L"P2", L"P3", L"P4", L"P5"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQJ3File project;
    morvath_Error error{};
    for (int i = 0; i < 5; ++i) {
      const morvath_CalibrationPoint p = NamedPoint(names[i], L"", i);
      project.Transformation().AddPoint(&p, &error);
    }
    // Before the sheet is constructed: the selection belongs to the project, and the sheet begins
    // with a copy of the project's transformation.
    for (const int point : c.selected)
      project.SelectControlPoint(point);
    CControlPointsSheet sheet(project, Units(), L"");
    ASSERT_TRUE(sheet.Create());
    CProjectControlPointsDlg& page = sheet.m_controlPoints;
    // The rows are found by name, so the test does not depend on the order in which the list shows
    // the points.
    for (int row = 0; row < page.m_list.GetItemCount(); ++row)
      for (const int point : c.deleted)
        if (std::wstring(page.CellText(row, 0).GetString()) == names[point])
          page.m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    Click(Item(page, IDC_CP_DELETE));
    ASSERT_EQ(sheet.Working().NumberOfPoints(), 5 - static_cast<int>(c.deleted.size()));
    CString lastGeoidPath;
    // Calls the function that moves the working copy into the project directly, without pressing
    // OK. It has to run while the sheet object, which owns the working copy, still exists.
    TakeControlPointEdits(project, sheet.Working(), lastGeoidPath);
    sheet.DestroyWindow();

    // What must remain are the points neither selected in the plan view nor deleted on the sheet.
    // For selected {1, 2, 4} and deleted {0, 2} that is P4 alone.
    std::vector<std::wstring> expected;
    for (int i = 0; i < 5; ++i)
      if (std::find(c.selected.begin(), c.selected.end(), i) == c.selected.end() &&
          std::find(c.deleted.begin(), c.deleted.end(), i) == c.deleted.end())
        expected.emplace_back(names[i]);
    // Shows where the selection ended up: had it stayed on the old indexes, other points would be
    // missing from the result.
    project.DeleteSelectedControlPoints();
    std::vector<std::wstring> left;
    for (int i = 0; i < project.Transformation().NumberOfPoints(); ++i) {
      left.emplace_back(project.Transformation().NthPoint(i)->name);
      EXPECT_FALSE(project.Transformation().NthPoint(i)->flags & CALPT_SELECTED)
          << "left selected: " << names[i];
    }
    EXPECT_EQ(left, expected);
    // The count of selected points is checked besides the flags, so that the two cannot drift
    // apart.
    EXPECT_EQ(project.TotalNumberSelectedControlPoints(), 0u);
  }
}

TEST_F(ControlPointsSheet, ResidualColumnsStayEmptyWithoutWgs84)
{
  CQJ3File project;
  velmora::test::CalibrateAround52North(project.Transformation(), L"R", 0.0);
  // A fourth point off the others, so that the residuals are not all zero.
  morvath_CalibrationPoint off = NamedPoint(L"R4", L"", 0);
  off.wgs84 = geo_llh{52.002 * kDeg, 5.003 * kDeg, 46.0};
  // The fixture's formula gives the place that fits the other points, about 222.64 m north and
  // 205.61 m east of the first; 0.05 m is added to the northing. The elevation 3.0 for a height of
  // 46.0 keeps the fixture's difference of 43 m, so the disturbance is horizontal.
  off.local = geo_nee{10000.0 + 0.002 * kDeg * 6378137.0 + 0.05, 20000.0 + 0.003 * kDeg * 6378137.0 * std::cos(52.0 * kDeg), 3.0};
  off.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84;
  morvath_Error error{};
  ASSERT_EQ(project.Transformation().AddPoint(&off, &error), 1);
  for (bool wgs84 : {true, false}) {
    SCOPED_TRACE(wgs84);
    project.Transformation().SetUseWGS84System(wgs84);
    CControlPointsSheet sheet(project, Units(), L"");
    ASSERT_TRUE(sheet.Create());
    CProjectControlPointsDlg& page = sheet.m_controlPoints;
    ASSERT_EQ(page.m_list.GetItemCount(), 4);
    for (int row = 0; row < 4; ++row) {
      // The emptiness of the cells must be the opposite of the use of WGS84, also for points whose
      // residual is tiny: those show a number, not an empty cell.
      EXPECT_EQ(page.CellText(row, 2).IsEmpty(), !wgs84) << row;
      EXPECT_EQ(page.CellText(row, 3).IsEmpty(), !wgs84) << row;
    }
    if (wgs84) {
      wchar_t text[64];
      // The list has not been sorted, so row 3 is point 3, the one moved off its place. The cell
      // must use the project's distance format and precision, not the six decimals of the sort
      // text.
      const double h = sheet.Working().NthPoint(3)->hResidual;
      EXPECT_EQ(std::wstring(page.CellText(3, 2).GetString()),
                Units()->FormatHDistance(h, Units()->HDistPrecision(), text, 64));
    }
    sheet.PressButton(PSBTN_CANCEL);
    sheet.DestroyWindow();
  }
}

// ----- "Control point" ------------------------------------------------------------------------------

TEST_F(ControlPointsSheet, APointInNeitherLocalizationNeedsOnlyAName)
{
  CQJ3File project;
  CControlPointsSheet sheet(project, Units(), L"");
  ASSERT_TRUE(sheet.Create());
  CProjectControlPointsDlg& page = sheet.m_controlPoints;
  std::vector<int> refusals;
  bool horizontalTicked = false, verticalTicked = false;
  // The three steps go through a refusal and a success in the same dialog: OK without a name, then
  // the name, then OK again.
  WhileModal({[&] {
                // The boxes are read before the clicks below toggle them off, and checked after
                // the dialog has closed.
                horizontalTicked = Checked(ActiveItem(IDC_CP_USE_HORIZONTAL));
                verticalTicked = Checked(ActiveItem(IDC_CP_USE_VERTICAL));
                Click(ActiveItem(IDC_CP_USE_HORIZONTAL));
                Click(ActiveItem(IDC_CP_USE_VERTICAL));
                Click(ActiveItem(IDOK));
              },
              [&] {
                // Runs after the first OK has been refused. The dialog is still open, and the
                // message must have appeared once already at this point.
                refusals.push_back(Count(kNullValue)); // no name
                Type(ActiveItem(IDC_CP_NAME), L"Base");
              },
              [&] { Click(ActiveItem(IDOK)); }},
             [&] { Click(Item(page, IDC_CP_ADD)); });
  EXPECT_TRUE(horizontalTicked && verticalTicked) << "a new point takes part in both";
  // Taken together with the next check, this shows that the one message came from the first OK and
  // that the second OK was accepted in silence.
  EXPECT_EQ(refusals, std::vector<int>{1});
  EXPECT_EQ(Count(kNullValue), 1);
  ASSERT_EQ(sheet.Working().NumberOfPoints(), 1);
  const morvath_CalibrationPoint& p = *sheet.Working().NthPoint(0);
  EXPECT_EQ(std::wstring(p.name), L"Base");
  // The boxes were cleared, so the point carries neither flag, and the coordinates that nobody
  // entered are stored as unset, not as zero.
  EXPECT_EQ(p.flags & (CALPT_HORIZONTAL | CALPT_VERTICAL), 0u);
  EXPECT_EQ(p.flags & CALPT_ENTERED, CALPT_ENTERED);
  EXPECT_EQ(p.local.north, GEO_UNSET);
  EXPECT_EQ(p.wgs84.lat, GEO_UNSET);
  EXPECT_EQ(page.m_list.GetItemCount(), 1);
  sheet.PressButton(PSBTN_CANCEL);
  sheet.DestroyWindow();
}

TEST_F(ControlPointsSheet, APointInALocalizationNeedsItsLocalAndWgs84Values)
{
  // What is typed (empty: left empty) with the boxes: whether OK takes it.
  const struct {
    // Horizontal use needs north, east and a WGS84 position; the elevation may stay empty.
    // Vertical use needs the elevation and the position, not north and east. With {false, true,
    // "100", "200", "", "52"} the elevation is missing, so OK is refused although the horizontal
    // values are complete.
    bool horizontal, vertical;
    const wchar_t *north, *east, *elevation, *latitude;
    bool accepted;
  } cases[] = {
      {true, false, L"100", L"200", L"", L"52", true},    {true, false, L"100", L"", L"", L"52", false},
      {true, false, L"", L"200", L"5", L"52", false},     {true, false, L"100", L"200", L"5", L"", false},
      {false, true, L"", L"", L"5", L"52", true},         {false, true, L"100", L"200", L"", L"52", false},
      {false, true, L"", L"", L"5", L"", false},          {true, true, L"100", L"200", L"5", L"52", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_wstring(c.horizontal) + std::to_wstring(c.vertical) + L" " + c.north + L"/" + c.east + L"/" +
                 c.elevation + L"/" + c.latitude);
    m_texts.clear();
    CQJ3File project;
    // No window is created for the sheet. Constructing it is enough to register the working copy
    // that ControlPointsWorkingTransform returns, so it has to live as long as the point dialog.
    CControlPointsSheet sheet(project, Units(), L"");
    morvath_CalibrationPoint p = NamedPoint(L"", L"", 0);
    // All coordinates begin unset, so an edit that is not typed into stays empty and the case
    // tests a missing value.
    p.wgs84 = geo_llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    p.local = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    p.flags = (c.horizontal ? CALPT_HORIZONTAL : 0u) | (c.vertical ? CALPT_VERTICAL : 0u) | CALPT_ENTERED;
    velmora::CEditControlPointDlg dialog;
    // The dialog works on the caller's record through this pointer, so `p` must outlive it.
    dialog.m_pPoint = &p;
    // The name is typed in each case, so that a refusal can come only from the coordinates.
    std::vector<std::function<void()>> steps = {[] { Type(ActiveItem(IDC_CP_NAME), L"C1"); }};
    // Longitude and height are filled in for each case; of the WGS84 values the latitude is the
    // one the table leaves out.
    const std::pair<int, const wchar_t*> typed[] = {{IDC_CP_LOCAL_FIRST, c.north},  {IDC_CP_LOCAL_SECOND, c.east},
                                                    {IDC_CP_LOCAL_ELEVATION, c.elevation}, {IDC_CP_LATITUDE, c.latitude},
                                                    {IDC_CP_LONGITUDE, L"5"},      {IDC_CP_HEIGHT, L"45"}};
    // One step per edit, and none for an empty text. The init-captures copy id and text into the
    // step, because the steps run later, when this loop is over.
    for (const auto& [id, text] : typed)
      if (*text)
        steps.push_back([id = id, text = text] { Type(ActiveItem(id), text); });
    steps.push_back([] { Click(ActiveItem(IDOK)); });
    // A refused OK leaves the dialog open, so a further step has to cancel it; otherwise DoModal
    // would not return by the steps' own doing.
    if (!c.accepted)
      steps.push_back([] { Click(ActiveItem(IDCANCEL)); });
    WhileModal(steps, [&] { EXPECT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL); });
    EXPECT_EQ(Count(kNullValue), c.accepted ? 0 : 1);
    if (c.accepted) {
      EXPECT_EQ(std::wstring(p.name), L"C1");
      EXPECT_EQ((p.flags & CALPT_HORIZONTAL) != 0, c.horizontal);
      EXPECT_EQ((p.flags & CALPT_VERTICAL) != 0, c.vertical);
      // The latitude is typed in degrees and stored in radians.
      EXPECT_NEAR(p.wgs84.lat, 52.0 * kDeg, 1e-12);
      EXPECT_NEAR(p.wgs84.height, 45.0, 1e-9);
      if (*c.north) {
        EXPECT_DOUBLE_EQ(p.local.north, 100.0);
      }
      if (*c.elevation) {
        EXPECT_DOUBLE_EQ(p.local.elev, 5.0);
      }
    } else {
      // The name had been typed before Cancel, so an empty name shows that the texts reach the
      // record with OK and not while typing.
      EXPECT_EQ(std::wstring(p.name), L"") << "Cancel writes nothing";
    }
  }
}

TEST_F(ControlPointsSheet, WithAProjectionTheGridEditsShowTheWgs84PositionAndTypingMarksTheEntry)
{
  for (bool projection : {true, false}) {
    SCOPED_TRACE(projection);
    CQJ3File project;
    jp_Calvoro::CStdTransform& t = project.Transformation();
    ASSERT_EQ(t.SetProjection(L"UTM31N", L"WGS84"), 1);
    t.SetUseProjection(projection ? 1 : 0);
    CControlPointsSheet sheet(project, Units(), L"");
    morvath_CalibrationPoint p = NamedPoint(L"G1", L"gate", 0);
    // CALPT_ENTERED is missing and CALPT_ALTERNATE is present, so that both changes that typing
    // makes to the flags can be seen.
    p.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84 | CALPT_ALTERNATE;
    const morvath_CalibrationPoint before = p;
    double grid[3] = {};
    const double wgs84[3] = {p.wgs84.lat, p.wgs84.lon, p.wgs84.height};
    if (projection) {
      // Converted through the working copy, to have an expected grid position for the edits.
      // Without a projection in use the grid edits stay empty and `grid` is not needed.
      ASSERT_EQ(sheet.Working().WGS_BLh_to_Grid(wgs84, grid), 1);
    }
    velmora::CEditControlPointDlg dialog;
    dialog.m_pPoint = &p;
    std::uint32_t flagsAfterOpening = 0, flagsAfterTyping = 0;
    bool gpsEnabled = false, gridEnabled = false;
    std::wstring gridNorth;
    WhileModal({[&] {
                  // Read before the step types anything: filling the edits on opening also changes
                  // their texts, and that must not count as an entry by the user.
                  flagsAfterOpening = p.flags;
                  gpsEnabled = ::IsWindowEnabled(ActiveItem(IDC_CP_LATITUDE)) != FALSE;
                  gridEnabled = ::IsWindowEnabled(ActiveItem(IDC_CP_GRID_FIRST)) != FALSE;
                  gridNorth = TextOf(ActiveItem(IDC_CP_GRID_FIRST));
                  // Types into an edit that is enabled in this mode: the grid northing with a
                  // projection, the height without one.
                  Type(ActiveItem(projection ? IDC_CP_GRID_FIRST : IDC_CP_HEIGHT), L"7");
                },
                [&] {
                  // The flags change in the caller's record as soon as something is typed, before
                  // OK or Cancel. They are read here, in the next step, when the typing has been
                  // handled.
                  flagsAfterTyping = p.flags;
                  Click(ActiveItem(IDCANCEL));
                }},
               [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
    EXPECT_EQ(flagsAfterOpening, before.flags) << "the dialog's own filling marks nothing";
    EXPECT_EQ(gpsEnabled, !projection);
    EXPECT_EQ(gridEnabled, projection);
    if (projection) {
      EXPECT_NEAR(dialog.m_grid.Northing(), grid[0], 1e-6);
      EXPECT_NEAR(dialog.m_grid.Easting(), grid[1], 1e-6);
      // A wider tolerance than for the member values, because the text on the screen is rounded.
      EXPECT_NEAR(std::wcstod(gridNorth.c_str(), nullptr), grid[0], 1e-3);
      // Typing a grid value makes the grid position the source: CALPT_HAS_PROJECTED replaces
      // CALPT_HAS_WGS84, and CALPT_ALTERNATE goes. Typing a height, in the other branch, keeps
      // CALPT_HAS_WGS84.
      EXPECT_EQ(flagsAfterTyping, CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_ENTERED | CALPT_HAS_PROJECTED);
    } else {
      EXPECT_TRUE(gridNorth.empty());
      EXPECT_EQ(flagsAfterTyping, CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_ENTERED | CALPT_HAS_WGS84);
    }
    // Cancel stores none of the typed grid coordinates: the positions are those the record had.
    EXPECT_EQ(p.local.north, before.local.north);
    EXPECT_EQ(p.projected.north, before.projected.north);
  }
}

// A point entered from grid values (its WGS84 position unset, or one left from before) shows
// those values, and OK without typing into them keeps them.
TEST_F(ControlPointsSheet, WithAProjectionAPointEnteredFromGridValuesShowsAndKeepsThem)
{
  // Whether the point has a WGS84 position and whether it takes part in the localizations.
  const struct {
    // The middle case has a WGS84 position left from before as well as grid values. The flags name
    // the grid values as the source, so the old position must not replace them in the edits.
    bool wgs84Known, used;
  } cases[] = {{false, false}, {true, true}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.wgs84Known) + " " + std::to_string(c.used));
    CQJ3File project;
    jp_Calvoro::CStdTransform& t = project.Transformation();
    ASSERT_EQ(t.SetProjection(L"UTM31N", L"WGS84"), 1);
    t.SetUseProjection(1);
    CControlPointsSheet sheet(project, Units(), L"");
    morvath_CalibrationPoint p = NamedPoint(L"G1", L"gate", 0);
    if (!c.wgs84Known)
      p.wgs84 = geo_llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    // Values with fractions that differ from the grid place of the point's WGS84 position, so a
    // conversion from that position would be noticed.
    p.projected = geo_nee{5762000.25, 640000.5, 47.75};
    p.flags = (c.used ? CALPT_HORIZONTAL | CALPT_VERTICAL : 0u) | CALPT_ENTERED | CALPT_HAS_PROJECTED;
    velmora::CEditControlPointDlg dialog;
    dialog.m_pPoint = &p;
    std::wstring shown[3];
    WhileModal({[&] {
                  shown[0] = TextOf(ActiveItem(IDC_CP_GRID_FIRST));
                  shown[1] = TextOf(ActiveItem(IDC_CP_GRID_SECOND));
                  shown[2] = TextOf(ActiveItem(IDC_CP_GRID_ELEVATION));
                  // An edit away from the coordinates, so that OK has something to store while the
                  // grid values remain untouched.
                  Type(ActiveItem(IDC_CP_DESCRIPTION), L"new gate");
                },
                [] { Click(ActiveItem(IDOK)); }},
               [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
    EXPECT_NEAR(std::wcstod(shown[0].c_str(), nullptr), 5762000.25, 1e-3);
    EXPECT_NEAR(std::wcstod(shown[1].c_str(), nullptr), 640000.5, 1e-3);
    EXPECT_NEAR(std::wcstod(shown[2].c_str(), nullptr), 47.75, 1e-3);
    EXPECT_EQ(std::wstring(p.description), L"new gate");
    // OK keeps the grid position as the source; CALPT_HAS_WGS84 must not appear, even where a
    // WGS84 position is known.
    EXPECT_EQ(p.flags & (CALPT_HAS_PROJECTED | CALPT_HAS_WGS84), CALPT_HAS_PROJECTED);
    EXPECT_NEAR(p.projected.north, 5762000.25, 1e-9);
    EXPECT_NEAR(p.projected.east, 640000.5, 1e-9);
    EXPECT_NEAR(p.projected.elev, 47.75, 1e-9);
  }
}

// Grid values typed for a point of a calibrated project are kept as the point's projected
// position, and the calibration works from them as from the same position given directly.
TEST_F(ControlPointsSheet, WithAProjectionOkKeepsTheTypedGridValuesAndTheCalibrationUsesThem)
{
  // Used for both projects, so that they start with the same projection and the same three points.
  // A later difference can then come only from how the new position was given.
  const auto projectWithProjection = [](CQJ3File& project) {
    jp_Calvoro::CStdTransform& t = project.Transformation();
    ASSERT_EQ(t.SetProjection(L"UTM31N", L"WGS84"), 1);
    t.SetUseProjection(1);
    velmora::test::CalibrateAround52North(t, L"C");
    ASSERT_EQ(t.IsCalibrated(), 1);
  };
  CQJ3File project;
  projectWithProjection(project);
  CControlPointsSheet sheet(project, Units(), L"");
  jp_Calvoro::CStdTransform& working = sheet.Working();
  morvath_CalibrationPoint p{};
  ASSERT_EQ(working.GetNthPoint(0, &p), 1);
  const double wgs84[3] = {p.wgs84.lat, p.wgs84.lon, p.wgs84.height};
  double grid[3] = {};
  ASSERT_EQ(working.WGS_BLh_to_Grid(wgs84, grid), 1);
  // The point's grid place moved 3 m north, 2 m west and half a metre up, to whole millimetres.
  const double typed[3] = {std::round((grid[0] + 3.0) * 1000.0) / 1000.0,
                           std::round((grid[1] - 2.0) * 1000.0) / 1000.0,
                           std::round((grid[2] + 0.5) * 1000.0) / 1000.0};
  // std::to_wstring prints six decimals, so values rounded to millimetres survive the way through
  // the text, and the results can be compared to within 1e-9.
  std::wstring texts[3];
  for (int i = 0; i < 3; ++i)
    texts[i] = std::to_wstring(typed[i]);
  velmora::CEditControlPointDlg dialog;
  dialog.m_pPoint = &p;
  // Each edit gets a step of its own, so the typing in one is handled before the focus moves to
  // the next.
  WhileModal({[&] { Type(ActiveItem(IDC_CP_GRID_FIRST), texts[0].c_str()); },
              [&] { Type(ActiveItem(IDC_CP_GRID_SECOND), texts[1].c_str()); },
              [&] { Type(ActiveItem(IDC_CP_GRID_ELEVATION), texts[2].c_str()); },
              [] { Click(ActiveItem(IDOK)); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(p.flags & (CALPT_HAS_PROJECTED | CALPT_HAS_WGS84), CALPT_HAS_PROJECTED);
  EXPECT_NEAR(p.projected.north, typed[0], 1e-9);
  EXPECT_NEAR(p.projected.east, typed[1], 1e-9);
  EXPECT_NEAR(p.projected.elev, typed[2], 1e-9);

  morvath_Error error{};
  // The dialog has changed the copy `p`, not the transformation. Putting the point back is what
  // brings the new position into the calibration.
  ASSERT_EQ(working.SetNthPoint(0, &p, &error), 1);
  CQJ3File given;
  projectWithProjection(given);
  morvath_CalibrationPoint direct{};
  ASSERT_EQ(given.Transformation().GetNthPoint(0, &direct), 1);
  direct.projected = geo_nee{typed[0], typed[1], typed[2]};
  // The same state the dialog leaves behind: the WGS84 flag cleared, the entered and projected
  // flags set. With both position flags set the two projects would not be given the same input.
  direct.flags = (direct.flags & ~CALPT_HAS_WGS84) | CALPT_ENTERED | CALPT_HAS_PROJECTED;
  ASSERT_EQ(given.Transformation().SetNthPoint(0, &direct, &error), 1);
  ASSERT_EQ(working.IsCalibrated(), 1);
  EXPECT_NEAR(working.HorizontalScale(), given.Transformation().HorizontalScale(), 1e-12);
  for (int i = 0; i < 3; ++i) {
    // Residuals of all three points are compared, since moving one point changes the fit of the
    // others too.
    EXPECT_NEAR(working.NthHResidual(i), given.Transformation().NthHResidual(i), 1e-9) << i;
    EXPECT_NEAR(working.NthVResidual(i), given.Transformation().NthVResidual(i), 1e-9) << i;
  }
  // Guards against a test that passes because nothing moved: had both projects ignored the new
  // position, they would still agree with each other.
  EXPECT_GT(working.NthHResidual(0), 0.1) << "the moved point no longer fits the others exactly";
}

// With a projection the WGS84 edits are disabled: a point typed from grid values needs, for each
// localization it takes part in, the grid values that localization works from instead.
TEST_F(ControlPointsSheet, WithAProjectionAPointInALocalizationNeedsItsGridValues)
{
  // What is typed into the grid edits (empty: left empty) with the boxes: whether OK takes it.
  const struct {
    // Horizontal use needs north and east, vertical use the elevation. North and east without an
    // elevation are enough for the first and not for the second, as the cases {true, false} and
    // {false, true} with the same two values show.
    bool horizontal, vertical;
    const wchar_t *north, *east, *elevation;
    bool accepted;
  } cases[] = {
      {true, false, L"5762000", L"640000", L"", true},  {true, false, L"5762000", L"", L"", false},
      {true, false, L"", L"640000", L"47", false},      {false, true, L"", L"", L"47", true},
      {false, true, L"5762000", L"640000", L"", false}, {true, true, L"5762000", L"640000", L"47", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_wstring(c.horizontal) + std::to_wstring(c.vertical) + L" " + c.north + L"/" +
                 c.east + L"/" + c.elevation);
    m_texts.clear();
    CQJ3File project;
    jp_Calvoro::CStdTransform& t = project.Transformation();
    ASSERT_EQ(t.SetProjection(L"UTM31N", L"WGS84"), 1);
    t.SetUseProjection(1);
    CControlPointsSheet sheet(project, Units(), L"");
    morvath_CalibrationPoint p = NamedPoint(L"", L"", 0);
    // Without a WGS84 position the grid edits open empty, so the typed values are the only ones
    // the point has.
    p.wgs84 = geo_llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    p.flags = (c.horizontal ? CALPT_HORIZONTAL : 0u) | (c.vertical ? CALPT_VERTICAL : 0u) | CALPT_ENTERED;
    velmora::CEditControlPointDlg dialog;
    dialog.m_pPoint = &p;
    std::vector<std::function<void()>> steps = {[] { Type(ActiveItem(IDC_CP_NAME), L"C1"); }};
    const std::pair<int, const wchar_t*> typed[] = {
        {IDC_CP_GRID_FIRST, c.north}, {IDC_CP_GRID_SECOND, c.east}, {IDC_CP_GRID_ELEVATION, c.elevation}};
    for (const auto& [id, text] : typed)
      if (*text)
        steps.push_back([id = id, text = text] { Type(ActiveItem(id), text); });
    steps.push_back([] { Click(ActiveItem(IDOK)); });
    if (!c.accepted)
      steps.push_back([] { Click(ActiveItem(IDCANCEL)); });
    WhileModal(steps, [&] { EXPECT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL); });
    EXPECT_EQ(Count(kNullValue), c.accepted ? 0 : 1);
    if (c.accepted) {
      EXPECT_EQ(std::wstring(p.name), L"C1");
      EXPECT_EQ(p.flags & (CALPT_HAS_PROJECTED | CALPT_HAS_WGS84), CALPT_HAS_PROJECTED);
      // Checks the values that the localization in question needs; the others may be unset in this
      // case.
      if (c.horizontal) {
        EXPECT_DOUBLE_EQ(p.projected.north, 5762000.0);
        EXPECT_DOUBLE_EQ(p.projected.east, 640000.0);
      }
      if (c.vertical) {
        EXPECT_DOUBLE_EQ(p.projected.elev, 47.0);
      }
    }
  }
}

TEST_F(ControlPointsSheet, EditingARowChangesItsPointAndCancelKeepsIt)
{
  CQJ3File project;
  morvath_Error error{};
  // B is entered before A, so that after the sort row 0 shows point 1. An edit that took the row
  // number for the point number would open B.
  for (const wchar_t* name : {L"B", L"A"}) {
    const morvath_CalibrationPoint p = NamedPoint(name, L"", 0);
    project.Transformation().AddPoint(&p, &error);
  }
  CControlPointsSheet sheet(project, Units(), L"");
  ASSERT_TRUE(sheet.Create());
  CProjectControlPointsDlg& page = sheet.m_controlPoints;
  page.m_list.SortItemList(&page, 1, INT_MAX); // A, B
  // Mark and highlight are set together, as a click on the row would leave them.
  page.m_list.SetSelectionMark(0);
  page.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  std::wstring shownName;
  WhileModal({[&] {
                shownName = TextOf(ActiveItem(IDC_CP_NAME));
                Type(ActiveItem(IDC_CP_DESCRIPTION), L"changed");
              },
              [] { Click(ActiveItem(IDCANCEL)); }},
             [&] { Click(Item(page, IDC_CP_EDIT)); });
  EXPECT_EQ(shownName, L"A") << "the sorted row's point";
  // Index 1 is A in the working copy. Its description was typed over before Cancel and must still
  // be empty.
  EXPECT_EQ(std::wstring(sheet.Working().NthPoint(1)->description), L"");
  WhileModal({[&] { Type(ActiveItem(IDC_CP_DESCRIPTION), L"kerb"); }, [] { Click(ActiveItem(IDOK)); }},
             [&] { Click(Item(page, IDC_CP_EDIT)); });
  EXPECT_EQ(std::wstring(sheet.Working().NthPoint(1)->description), L"kerb");
  EXPECT_EQ(std::wstring(sheet.Working().NthPoint(0)->description), L"");
  // Storing the point refreshes the list; the marked row must still belong to the edited point.
  EXPECT_EQ(page.PointOfRow(page.m_list.GetSelectionMark()), 1);
  sheet.PressButton(PSBTN_CANCEL);
  sheet.DestroyWindow();
}

// Mouse presses sent to the list itself (the sheet's tab control lies over its pages on this
// screen), on a row or, with a negative row, below the rows where no row is.
enum class PointListPress { Left, LeftWithControl, Right, Double };

// Sends the messages that a press and release of the mouse would cause, in the list's client
// coordinates, 10 pixels from the left edge and at half the row's height.
void PressPointList(CListCtrl& list, int row, PointListPress press = PointListPress::Left)
{
  CRect at;
  if (row >= 0) {
    list.GetItemRect(row, &at, LVIR_BOUNDS);
  } else {
    list.GetClientRect(&at);
    // A strip of 12 pixels at the bottom of the list. It counts as below the rows as long as the
    // list is short enough to leave that strip free, which holds for the three points used here.
    at.top = at.bottom - 12;
  }
  const LPARAM point = MAKELPARAM(at.left + 10, (at.top + at.bottom) / 2);
  // The injected key takes effect once the input queue has been served, so the press waits until
  // GetKeyState reports the wanted state. Without the wait the click could come before the key and
  // count as a plain one.
  const auto controlState = [](bool down) {
    platform::gui::InjectKey(VK_CONTROL, down);
    EXPECT_TRUE(testsupport::ServeUntil([&] { return ((::GetKeyState(VK_CONTROL) & 0x8000) != 0) == down; }));
  };
  const HWND window = list.GetSafeHwnd();
  switch (press) {
  case PointListPress::Right:
    ::SendMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, point);
    ::SendMessageW(window, WM_RBUTTONUP, 0, point);
    break;
  case PointListPress::Double:
    ::SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    ::SendMessageW(window, WM_LBUTTONUP, 0, point);
    break;
  // Covers the plain and the Ctrl click. The key is let go after the button, since a key left down
  // would turn later plain clicks into Ctrl clicks.
  default:
    if (press == PointListPress::LeftWithControl)
      controlState(true);
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    ::SendMessageW(window, WM_LBUTTONUP, 0, point);
    if (press == PointListPress::LeftWithControl)
      controlState(false);
    break;
  }
}

// Edit and a double click edit the highlighted point, never the row clicked last: a right click
// below the rows leaves none highlighted and then they open no point, and a Ctrl click that
// takes its row's highlight away leaves the row still highlighted the one edited.
TEST_F(ControlPointsSheet, EditAndADoubleClickTakeTheHighlightedPoint)
{
  CQJ3File project;
  morvath_Error error{};
  for (const wchar_t* name : {L"A", L"B", L"C"}) {
    const morvath_CalibrationPoint p = NamedPoint(name, L"", 0);
    project.Transformation().AddPoint(&p, &error);
  }
  CControlPointsSheet sheet(project, Units(), L"");
  ASSERT_TRUE(sheet.Create());
  CProjectControlPointsDlg& page = sheet.m_controlPoints;
  const auto pressEdit = [&] { Click(Item(page, IDC_CP_EDIT)); };
  const struct {
    const char* what;
    // `clicks` prepares the highlight and `edit` then asks for the point, so that each case names
    // its own way of opening it.
    std::function<void()> clicks;
    std::function<void()> edit;
    const wchar_t* edited; // empty: no point opened
  } cases[] = {
      {"Edit after a right click below the rows",
       [&] { PressPointList(page.m_list, -1, PointListPress::Right); }, pressEdit, L""},
      {"a double click below the rows after a right click there",
       [&] { PressPointList(page.m_list, -1, PointListPress::Right); },
       [&] { PressPointList(page.m_list, -1, PointListPress::Double); }, L""},
      {"Edit after a Ctrl click took C's highlight away",
       [&] {
         // The first Ctrl click adds C to the highlighted A, the second takes C away again. C is
         // then the row clicked last, but A is the one highlighted and must be edited.
         PressPointList(page.m_list, 2, PointListPress::LeftWithControl);
         PressPointList(page.m_list, 2, PointListPress::LeftWithControl);
       },
       pressEdit, L"A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A plain click on A puts each case into the same start state, whatever the previous one left
    // highlighted.
    PressPointList(page.m_list, 0);
    c.clicks();
    std::wstring edited;
    // WhileModal does not fit here: in two of the cases no dialog is expected to open, so its
    // steps would never run.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      edited = TextOf(ActiveItem(IDC_CP_NAME));
      Click(ActiveItem(IDCANCEL));
    }});
    c.edit();
    // Ends the script when no dialog came, so that it does not wait on and act on a dialog of the
    // next case.
    script.Stop();
    // `edited` is still empty when the step never ran, which is how a case without a dialog is
    // recognized.
    EXPECT_EQ(edited, c.edited);
  }
  sheet.PressButton(PSBTN_CANCEL);
  sheet.DestroyWindow();
}

// A sort keeps the highlighted points highlighted, in their new rows, and only them: a Delete
// after it deletes the points the user had highlighted, not the point clicked last alone (nor one
// whose highlight a Ctrl click had taken away).
TEST_F(ControlPointsSheet, ASortKeepsTheHighlightedPointsForDelete)
{
  const struct {
    const char* what;
    // One Ctrl click on row 2 highlights C besides A; a second one on the same row takes that
    // highlight away, so {2, 2} leaves A alone although C was clicked last.
    std::vector<int> controlClicks; // rows Ctrl-clicked after a click on A's row
    std::vector<std::wstring> left;
  } cases[] = {
      {"A and C highlighted", {2}, {L"B"}},
      {"A highlighted after C's highlight was taken away", {2, 2}, {L"B", L"C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CQJ3File project;
    morvath_Error error{};
    for (const wchar_t* name : {L"A", L"B", L"C"}) {
      const morvath_CalibrationPoint p = NamedPoint(name, L"", 0);
      project.Transformation().AddPoint(&p, &error);
    }
    CControlPointsSheet sheet(project, Units(), L"");
    ASSERT_TRUE(sheet.Create());
    CProjectControlPointsDlg& page = sheet.m_controlPoints;
    PressPointList(page.m_list, 0);
    for (int row : c.controlClicks)
      PressPointList(page.m_list, row, PointListPress::LeftWithControl);
    ClickFirstTitle(page.m_list); // A, B, C
    // Two sorts in a row move A from row 0 to row 2 and C the other way. A highlight that stayed
    // with its row number would now be on the wrong point.
    ClickFirstTitle(page.m_list); // C, B, A
    ASSERT_EQ(std::wstring(page.CellText(0, 0).GetString()), L"C");
    Click(Item(page, IDC_CP_DELETE));
    // The points left tell which rows were highlighted when Delete ran: B alone when A and C were,
    // B and C when only A was.
    std::vector<std::wstring> left;
    for (int i = 0; i < sheet.Working().NumberOfPoints(); ++i)
      left.emplace_back(sheet.Working().NthPoint(i)->name);
    EXPECT_EQ(left, c.left);
    sheet.PressButton(PSBTN_CANCEL);
    sheet.DestroyWindow();
  }
}

// ----- The project document's command ---------------------------------------------------------------

TEST_F(ControlPointsSheet, TheCommandTakesTheSheetOnOkWithAnUndoStep)
{
  const std::filesystem::path file = Folder() / "site.qj3";
  {
    // The scope ends this project before the document opens the file it wrote.
    CQJ3File project;
    velmora::test::CalibrateAround52North(project.Transformation(), L"D");
    ASSERT_TRUE(project.Write(file.wstring().c_str(), nullptr) != 0);
  }
  auto doc = OpenDocument(file);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->Project()->Transformation().NumberOfPoints(), 3);
  // Cancel: nothing taken, no undo step.
  WhileModal({[] {
                // The command opens the sheet as a modal dialog, so in contrast to the tests above
                // it is reached through the active window.
                const HWND sheet = ::GetActiveWindow();
                EXPECT_EQ(TextOf(sheet), L"Control points");
                Click(::GetDlgItem(sheet, IDCANCEL));
              }},
             [&] { EXPECT_TRUE(doc->Command(ID_PROJECT_CONTROL_POINTS)); });
  // Cancel must not leave an empty undo step behind, which would make the user's next Undo appear
  // to do nothing.
  EXPECT_FALSE(doc->UndoState().enabled);
  EXPECT_EQ(ControlPointsWorkingTransform(), nullptr);

  // OK after a point is deleted in the sheet: the project takes the copy and Ctrl+Z brings the
  // earlier localization back.
  WhileModal({[] {
                ASSERT_NE(ControlPointsWorkingTransform(), nullptr);
                morvath_Error error{};
                // Edits the registered working copy directly instead of going through the list,
                // because this test is about what the command does with the copy after OK.
                ControlPointsWorkingTransform()->DeleteNthPoint(0, &error);
                Click(::GetDlgItem(::GetActiveWindow(), IDOK));
              }},
             [&] { EXPECT_TRUE(doc->Command(ID_PROJECT_CONTROL_POINTS)); });
  EXPECT_EQ(ControlPointsWorkingTransform(), nullptr);
  EXPECT_EQ(doc->Project()->Transformation().NumberOfPoints(), 2);
  EXPECT_TRUE(doc->UndoState().enabled);
  // The text ids show that the undo step is the one of this command.
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_EDIT_CONTROL_POINTS));
  doc->Undo();
  ASSERT_EQ(doc->Project()->Transformation().NumberOfPoints(), 3);
  // The count alone would also be right if another point had come back; the name shows that the
  // first one has returned to its place.
  EXPECT_EQ(std::wstring(doc->Project()->Transformation().NthPoint(0)->name), L"D1");
  EXPECT_EQ(doc->RedoState().textId, static_cast<UINT>(IDS_REDO_EDIT_CONTROL_POINTS));
}

// A transmitter deleted on the sheet's transmitters page stays in the project although the sheet
// is cancelled; that change is an undo step of its own, so undoing a later change keeps it, Undo
// brings the transmitter back and Redo takes it away again.
TEST_F(ControlPointsSheet, TransmittersChangedBeforeCancelAreAnUndoStepOfTheirOwn)
{
  const std::filesystem::path file = Folder() / "site.qj3";
  {
    CQJ3File project;
    project.SorvikStationData().resize(2);
    project.SorvikStationData()[0].m_name = L"north";
    project.SorvikStationData()[1].m_name = L"south";
    ASSERT_TRUE(project.Write(file.wstring().c_str(), nullptr) != 0);
  }
  auto doc = OpenDocument(file);
  ASSERT_TRUE(doc);
  // A reference into the document's project, used through all the undo steps below. It relies on
  // Undo and Redo changing the contents of this vector and leaving the object itself in place.
  std::vector<CSorvikTransmitterParams>& stations = doc->Project()->SorvikStationData();
  ASSERT_EQ(stations.size(), 2u);
  // The transmitters page is the sheet's fifth; its first row is selected when it opens.
  WhileModal({[] { ::SendMessageW(::GetActiveWindow(), PSM_SETCURSEL, 4, 0); },
              [] {
                // The page is asked from the sheet because its controls are children of the page,
                // and GetDlgItem looks among direct children only.
                const HWND page =
                    reinterpret_cast<HWND>(::SendMessageW(::GetActiveWindow(), PSM_GETCURRENTPAGEHWND, 0, 0));
                Click(::GetDlgItem(page, IDC_LTX_DELETE));
              },
              [] { Click(ActiveItem(IDCANCEL)); }},
             [&] { EXPECT_TRUE(doc->Command(ID_PROJECT_CONTROL_POINTS)); });
  // "north", the first transmitter, is gone although the sheet was cancelled: this page changes
  // the project's own list and not the sheet's working copy.
  ASSERT_EQ(stations.size(), 1u);
  EXPECT_EQ(stations[0].m_name, CString(L"south"));
  EXPECT_TRUE(doc->IsModified());

  velmora::test::CalibrateAround52North(doc->Project()->Transformation(), L"D");
  // The undo step is pushed after the change it stands for, which makes the calibration a second
  // step on top of the transmitter's.
  doc->PushUndoState(IDS_UNDO_EDIT_CONTROL_POINTS, IDS_REDO_EDIT_CONTROL_POINTS);
  doc->Undo();
  // The first Undo takes back the calibration and nothing else. If the deletion had no step of its
  // own, the state restored here would still contain both transmitters.
  EXPECT_EQ(doc->Project()->Transformation().NumberOfPoints(), 0);
  EXPECT_EQ(stations.size(), 1u) << "undoing the later change brought the deleted transmitter back";
  doc->Undo();
  ASSERT_EQ(stations.size(), 2u) << "Undo did not bring the deleted transmitter back";
  EXPECT_EQ(stations[0].m_name, CString(L"north"));
  // One Redo repeats the deletion, the step undone last; the calibration would need another one.
  doc->Redo();
  EXPECT_EQ(stations.size(), 1u) << "Redo did not take the transmitter away again";
}

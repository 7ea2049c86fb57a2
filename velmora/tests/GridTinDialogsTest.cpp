// The grid-from-TIN and pivot line dialogs, the comparison choice dialogs and the grid volume
// result, run modally from the program's own templates on a headless screen and driven by real
// clicks and keys, on their own and behind the project document's commands.
#include "velmora/dialogs/ApplyPivotToGridDlg.h"
#include "velmora/dialogs/GridCompare.h"
#include "velmora/dialogs/GridLoadFromTinDlg.h"
#include "velmora/dialogs/GridSelectForComparisonDlg.h"
#include "velmora/dialogs/SelectSurfaceForComparisonDlg.h"
#include "velmora/production/DozerPushGrid.h"
#include "velmora/resources/DozerProductionResource.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/CommDlg.h"
#include "platform/gui/Input.h"
#include "project/QJ3File.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadTestSupport.h"
#include "testsupport/ModalScript.h"
#include "velmora/commands/CommandSupport.h"
#include "velmora/commands/SurfaceCompare.h"
#include "velmora/resources/GridTinDialogsResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using velmora::test::DocFixture;
using velmora::test::TestDoc;

namespace platform::gui {
// Declared here by hand, so the signature has to stay in step with the definition: a changed
// parameter list still compiles here and shows up as an unresolved symbol at link time.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

// Its own namespace: the test files are compiled together in batches.
namespace grid_tin_dialogs_test {
namespace {

// Count compares the whole text, so these strings must equal the program's messages character for
// character, down to the space before the exclamation mark in the overlap message.
constexpr const wchar_t* kNullValue = L"Null value not allowed";
constexpr const wchar_t* kNoIdenticalGrids =
    L"There are no grids identical to the currently selected grid to compare with.";
constexpr const wchar_t* kNoOverlap = L"Surfaces do not overlap ! No comparison possible.";

// The lookup goes through whichever window is active at the moment of the call. That is why a step
// can read the second dialog of a command with the same helpers, and why these helpers give
// sensible results only inside a modal step.
HWND GtItem(int id)
{
  return ::GetDlgItem(::GetActiveWindow(), id);
}

// Text beyond 255 characters is cut off. The buffer starts zeroed, so a window without text gives
// an empty string.
std::wstring GtText(HWND window)
{
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

std::wstring GtTextOf(int id)
{
  return GtText(GtItem(id));
}

bool GtEnabled(int id)
{
  return ::IsWindowEnabled(GtItem(id)) != FALSE;
}

// The click lands on the centre of the control's screen rectangle and travels through the injected
// input, so the control has to be on the screen and uncovered for the press to reach it.
void GtPress(int id)
{
  RECT r{};
  ::GetWindowRect(GtItem(id), &r);
  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The edit's text replaced by typed text (empty: deleted).
void GtType(int id, const wchar_t* text)
{
  ::SetFocus(GtItem(id));
  ::SendMessageW(GtItem(id), EM_SETSEL, 0, -1);
  // Everything is selected by now, so the first typed character replaces the old text. An empty
  // text types nothing and needs the Delete key to clear the selection.
  if (!*text)
    platform::gui::InjectKeyPress(VK_DELETE);
  for (const wchar_t* c = text; *c; ++c)
    platform::gui::InjectChar(*c);
}

// An entry of a drop-down or list box chosen with the keyboard: Home, then Down item times.
void GtChoose(int id, int item)
{
  ::SetFocus(GtItem(id));
  // Starting from Home makes the result independent of the present selection: item 2 is Home,
  // Down, Down wherever the list stood before.
  platform::gui::InjectKeyPress(VK_HOME);
  for (int i = 0; i < item; ++i)
    platform::gui::InjectKeyPress(VK_DOWN);
}

// The steps choosing an entry of the surface type list: one key a step, since each choice hands
// the focus to the surface list.
std::vector<std::function<void()>> GtChooseTypeSteps(int entry)
{
  // The key code is captured by value because the returned step runs later, inside the modal loop,
  // when this function has long returned.
  auto key = [](int vk) {
    return [vk] {
      ::SetFocus(GtItem(IDC_GT_SURFACE_TYPE));
      platform::gui::InjectKeyPress(vk);
    };
  };
  // End reaches the last of the three entries with one key. Home followed by two Downs would pass
  // through the entry between, with a selection change on the way.
  if (entry == 2)
    return {key(VK_END)};
  std::vector<std::function<void()>> steps{key(VK_HOME)};
  // Entry 1 takes two steps, Home and then Down, each with the focus put back on the type list
  // first. Entry 0 is done after Home.
  if (entry == 1)
    steps.push_back(key(VK_DOWN));
  return steps;
}

// Steps run one after the other.
std::vector<std::function<void()>> GtSteps(std::initializer_list<std::vector<std::function<void()>>> runs)
{
  // The runs are copied, since the elements of an initializer_list are const and cannot be moved
  // from. Their order is the order of execution.
  std::vector<std::function<void()>> steps;
  for (const auto& run : runs)
    steps.insert(steps.end(), run.begin(), run.end());
  return steps;
}

// A drop-down list without a selection answers CB_ERR, which comes back as -1.
int GtSelection(int id)
{
  return static_cast<int>(::SendMessageW(GtItem(id), CB_GETCURSEL, 0, 0));
}

// LB_GETTEXT takes no buffer length, so the entries listed in these tests must stay shorter than
// 128 characters. A failed count is negative, which skips the loop and returns an empty list.
std::vector<std::wstring> GtListEntries(int id)
{
  std::vector<std::wstring> entries;
  const int n = static_cast<int>(::SendMessageW(GtItem(id), LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    wchar_t text[128] = {};
    ::SendMessageW(GtItem(id), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    entries.emplace_back(text);
  }
  return entries;
}

std::vector<std::wstring> GtRows()
{
  std::vector<std::wstring> rows;
  HWND list = GtItem(IDC_GT_SURFACES);
  const int n = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < n; ++row) {
    wchar_t text[128] = {};
    // The zeroed item leaves iSubItem at 0, so the text read is that of the first column. The
    // message takes its row from wParam.
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 128;
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    rows.emplace_back(text);
  }
  return rows;
}

void GtClickRow(int row, bool twice = false)
{
  HWND list = GtItem(IDC_GT_SURFACES);
  RECT r{};
  // LVM_GETITEMRECT reads the wanted part of the row from the left field before it overwrites the
  // rectangle. LVIR_LABEL asks for the text part, so the click falls on the label.
  r.left = LVIR_LABEL;
  ::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  // The rectangle comes back in the list's client coordinates while injected clicks use screen
  // coordinates, hence the conversion that follows.
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(list, &p);
  platform::gui::InjectClick(p.x, p.y);
  // The second click follows in the same step and at the same point, so that the two can count as
  // a double click. Splitting it into a step of its own would put time between them.
  if (twice)
    platform::gui::InjectClick(p.x, p.y);
}

// A TIN of two triangles over the square from (north, east), its corners at the low elevation
// but the far one at the high; the contours drawn at `interval`.
CGeoTIN* SlopedTin(const wchar_t* name, double north, double east, double size, double low, double high,
                   double interval)
{
  // The caller takes over the new TIN, either in a unique_ptr or by adding it to a project.
  auto* tin = new CGeoTIN;
  // The first three corners form a level triangle at the low elevation and the last three one that
  // rises to the far corner. With 80 and 120 the middle elevation is 100; equal values for low and
  // high make the whole TIN flat.
  const geo_nee corners[] = {{north, east, low},        {north + size, east, low}, {north, east + size, low},
                             {north + size, east, low}, {north + size, east + size, high}, {north, east + size, low}};
  geotin_Error error = geotin_NoError;
  EXPECT_TRUE(tin->CreateTriangles(2, corners, nullptr, nullptr, &error, 0.0));
  tin->AllowContourBuilding(1);
  // This is what gives the TIN the interval that ContourInterval() reports and that the load
  // dialog proposes.
  tin->BuildContours(interval, 0.0);
  tin->SetName(CString(name));
  return tin;
}

// The plane is level through its south-west corner, and its perimeter is the square of four
// corners, listed once without repeating the first. The caller owns the result.
CGeoPlane* FlatPlane(const wchar_t* name, double elevation, double north, double east, double size)
{
  auto* plane = new CGeoPlane;
  plane->SetFlatPlane(geo_nee{north, east, elevation});
  CGeoPolyLine boundary;
  boundary.Add(CGeoPoint(north, east, elevation));
  boundary.Add(CGeoPoint(north + size, east, elevation));
  boundary.Add(CGeoPoint(north + size, east + size, elevation));
  boundary.Add(CGeoPoint(north, east + size, elevation));
  plane->SetPerimeter(boundary);
  plane->SetName(CString(name));
  return plane;
}

// A grid of `columns` by `rows` cells of `cell` metres from the origin corner (north, east).
CGeoZGrid* Grid(const wchar_t* name, double north, double east, double cell, int columns, int rows,
                double orientation = 0.0)
{
  // SetGrid takes the easting before the northing, the reverse of this helper's own parameters.
  // The orientation is in radians. No elevations are set here; tests that need volumes fill the
  // cells themselves.
  auto* grid = new CGeoZGrid;
  EXPECT_TRUE(grid->SetGrid(east, north, orientation, cell, columns, rows));
  grid->SetName(CString(name));
  return grid;
}

// A straight alignment due north from (north, east), 100 m long.
CGeoRoad* NorthRoad(const wchar_t* name, double north, double east)
{
  // The caller owns the road. The third number given to the builder is the direction, where 0 is
  // due north, so a road from northing 1000 ends at 1100 with its easting unchanged.
  auto* road = new CGeoRoad;
  roadtest::RoadBuilder(*road, north, east, 0.0).Line(100.0);
  road->SetName(CString(name));
  return road;
}

// One message box as the hook saw it. The type keeps all its flags; Count masks out the icon part.
struct Shown {
  std::wstring text;
  UINT type;
};

// Gives each test a fresh project document, metric units and a headless screen, and records
// message boxes instead of showing them. Dialogs are opened through WhileModal, which plays the
// test's steps while they are up.
class GridTinDialogs : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(1000, 700);
    platform::gui::ResetInputState();
    // Answering at once keeps a message box from becoming one more modal window that the steps
    // would have to close. A null text is recorded as empty because a std::wstring must not be
    // built from a null pointer.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      shown.push_back({text ? text : L"", type});
      return IDOK;
    });
    CQuantityUnits& units = *CQuantityUnits::Instance();
    // Has to come before the setters below, so that TearDown can put back the units as they were
    // before this test changed them.
    saved = CQuantityUnits::LocalInstance();
    units.EnablePopUps(0);
    units.SetHorizontalDistance(hdist_Meters);
    units.SetVerticalDistance(vdist_Meters);
    units.SetVolume(volume_CubicMeters);
    units.SetCoords(coords_NEE);
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override
  {
    // The document goes first, while the units and the base fixture it was made under are still in
    // place.
    doc.reset();
    platform::gui::ResetInputState();
    *CQuantityUnits::Instance() = *saved;
    // Released after its values were assigned back on the line before; the other order would read
    // a destroyed object.
    CQuantityUnits::DestroyLocalInstance(saved);
    DocFixture::TearDown();
  }
  CQJ3File& Project() { return *doc->Project(); }
  // Runs the steps while the modal window that `open` starts is up.
  void WhileModal(const std::vector<std::function<void()>>& steps, const std::function<void()>& open)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    // The steps are handed over before the window opens because open() does not return until the
    // dialog is closed. The last step therefore has to close the last window.
    script.Run(steps);
    open();
    EXPECT_FALSE(script.GaveUp());
  }
  // Counts the recorded messages with exactly this text and this icon. The type is masked because
  // it also carries button flags, so MB_OK or MB_YESNO make no difference to the match.
  int Count(const wchar_t* text, UINT icon) const
  {
    int n = 0;
    for (const Shown& s : shown)
      n += s.text == text && (s.type & MB_ICONMASK) == icon ? 1 : 0;
    return n;
  }

  std::unique_ptr<TestDoc> doc;
  std::vector<Shown> shown;
  // Held from SetUp to TearDown, where it is assigned back to the shared units and then destroyed.
  CQuantityUnits* saved = nullptr;
};

} // namespace

// ----- Load grid from TIN surface ----------------------------------------------------------------

TEST_F(GridTinDialogs, LoadFromTinOpensOnTheCurrentTinsMiddleElevationAndContourInterval)
{
  // The two TINs differ in both proposals, 5 and 1 for the first, 100 and 0.5 for the second, so
  // an edit that kept its old value after the choice would show.
  Project().AddTin(SlopedTin(L"Low", 0, 0, 10, 0, 10, 1.0), 0xFFFF, 0x100, 0, 0);
  Project().AddTin(SlopedTin(L"Pit", 0, 0, 10, 80, 120, 0.5), 0xFFFF, 0x100, 0, 0);
  // The second TIN is made current so that a dialog which simply opened on the first entry would
  // fail.
  Project().SetCurrentTinIndex(1);
  // Checks the test's own data first: if the interval were not stored, the later comparison with
  // 0.5 would say nothing about the dialog.
  ASSERT_EQ(Project().Tin(1)->ContourInterval(), 0.5);
  CGridLoadFromTinDlg dialog(&Project());
  std::wstring caption, origin, interval, chosenOrigin, chosenInterval;
  int selected = -1;
  bool originEnabled = false, intervalEnabled = false, boxesChecked = false;
  // Control texts are collected inside the steps and compared after DoModal has returned, because
  // the controls no longer exist once the dialog has closed.
  WhileModal({[&] {
                caption = GtText(::GetActiveWindow());
                selected = GtSelection(IDC_GT_TIN);
                origin = GtTextOf(IDC_GT_ORIGIN);
                interval = GtTextOf(IDC_GT_INTERVAL);
                originEnabled = GtEnabled(IDC_GT_ORIGIN);
                intervalEnabled = GtEnabled(IDC_GT_INTERVAL);
                boxesChecked = ::SendMessageW(GtItem(IDC_GT_MATCH_ORIGIN), BM_GETCHECK, 0, 0) == BST_CHECKED &&
                               ::SendMessageW(GtItem(IDC_GT_MATCH_INTERVAL), BM_GETCHECK, 0, 0) == BST_CHECKED;
              },
              [] { GtChoose(IDC_GT_TIN, 0); },
              [&] {
                // Read in a step of its own, after the one that pressed the keys, so the change of
                // selection has been handled by then.
                chosenOrigin = GtTextOf(IDC_GT_ORIGIN);
                chosenInterval = GtTextOf(IDC_GT_INTERVAL);
              },
              [] { GtPress(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(caption, L"Load grid from TIN surface");
  EXPECT_EQ(selected, 1);
  // std::stod throws on an empty string, so an empty edit has to end the test here with a plain
  // failure.
  ASSERT_FALSE(origin.empty());
  // The edits are compared as numbers, so the count of decimals and anything written after the
  // number do not matter.
  EXPECT_DOUBLE_EQ(std::stod(origin), 100.0);
  EXPECT_DOUBLE_EQ(std::stod(interval), 0.5);
  EXPECT_TRUE(originEnabled && intervalEnabled && boxesChecked);
  // The other TIN proposes its own values, and OK takes them.
  ASSERT_FALSE(chosenOrigin.empty());
  EXPECT_DOUBLE_EQ(std::stod(chosenOrigin), 5.0);
  EXPECT_DOUBLE_EQ(std::stod(chosenInterval), 1.0);
  EXPECT_EQ(dialog.m_tinIndex, 0);
  EXPECT_DOUBLE_EQ(dialog.m_colorOrigin, 5.0);
  EXPECT_DOUBLE_EQ(dialog.m_colorInterval, 1.0);
  EXPECT_TRUE(shown.empty());
}

// With an empty project the dialog still opens and OK still closes it. The index stays at -1,
// which a caller has to treat as no TIN, and the colouring falls back to origin 0 and interval 1.
TEST_F(GridTinDialogs, LoadFromTinWithoutTinsClosesWithNoTinAndTheDefaultColouring)
{
  CGridLoadFromTinDlg dialog(&Project());
  std::wstring origin, interval;
  WhileModal({[&] {
                origin = GtTextOf(IDC_GT_ORIGIN);
                interval = GtTextOf(IDC_GT_INTERVAL);
              },
              [] { GtPress(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  ASSERT_FALSE(origin.empty());
  EXPECT_DOUBLE_EQ(std::stod(origin), 0.0);
  EXPECT_DOUBLE_EQ(std::stod(interval), 1.0);
  EXPECT_EQ(dialog.m_tinIndex, -1);
  EXPECT_TRUE(shown.empty());
}

// Takes one edit at a time: empty it, press OK, see the message and the dialog still up, then type
// a value and leave with OK.
TEST_F(GridTinDialogs, LoadFromTinRefusesAnEmptyOriginOrIntervalAndStaysOpen)
{
  Project().AddTin(SlopedTin(L"Pit", 0, 0, 10, 80, 120, 0.5), 0xFFFF, 0x100, 0, 0);
  Project().SetCurrentTinIndex(0);
  for (int emptied : {IDC_GT_ORIGIN, IDC_GT_INTERVAL}) {
    SCOPED_TRACE(emptied);
    // Count adds up whatever has been recorded, so the message of the first round would make the
    // second one count 2.
    shown.clear();
    CGridLoadFromTinDlg dialog(&Project());
    std::wstring stillUp;
    WhileModal({[=] { GtType(emptied, L""); }, [] { GtPress(IDOK); },
                [&] { stillUp = GtText(::GetActiveWindow()); },
                // A value typed again is taken.
                [=] { GtType(emptied, L"7.25"); }, [] { GtPress(IDOK); }},
               [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
    // Exactly one message for two presses of OK: the first is refused and the second, with 7.25 in
    // place, goes through silently.
    EXPECT_EQ(Count(kNullValue, MB_ICONSTOP), 1);
    EXPECT_EQ(stillUp, L"Load grid from TIN surface");
    EXPECT_DOUBLE_EQ(emptied == IDC_GT_ORIGIN ? dialog.m_colorOrigin : dialog.m_colorInterval, 7.25);
    // The edit left alone keeps what the TIN proposed: the interval 0.5 when the origin was
    // emptied, the origin 100 when the interval was. A refused OK must not disturb it.
    EXPECT_DOUBLE_EQ(emptied == IDC_GT_ORIGIN ? dialog.m_colorInterval : dialog.m_colorOrigin,
                     emptied == IDC_GT_ORIGIN ? 0.5 : 100.0);
    EXPECT_EQ(dialog.m_tinIndex, 0);
  }
}

// Unchecking the origin box disables the origin edit and leaves the interval edit as it was, so
// each box governs its own edit.
TEST_F(GridTinDialogs, LoadFromTinBoxesEnableTheirEditsWhenCheckedAndCancelKeepsNoTin)
{
  Project().AddTin(SlopedTin(L"Pit", 0, 0, 10, 80, 120, 0.5), 0xFFFF, 0x100, 0, 0);
  CGridLoadFromTinDlg dialog(&Project());
  // Each flag starts at the opposite of what is expected, so a step that never ran makes the test
  // fail.
  bool originAfterUncheck = true, intervalAfterUncheck = false, originAfterRecheck = false;
  WhileModal({[] { GtPress(IDC_GT_MATCH_ORIGIN); },
              [&] {
                originAfterUncheck = GtEnabled(IDC_GT_ORIGIN);
                intervalAfterUncheck = GtEnabled(IDC_GT_INTERVAL);
              },
              [] { GtPress(IDC_GT_MATCH_ORIGIN); }, [&] { originAfterRecheck = GtEnabled(IDC_GT_ORIGIN); },
              [] { GtPress(IDCANCEL); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
  EXPECT_FALSE(originAfterUncheck);
  EXPECT_TRUE(intervalAfterUncheck);
  EXPECT_TRUE(originAfterRecheck);
  EXPECT_EQ(dialog.m_tinIndex, -1);
}

// ProposedColoring is static and needs no window, so this runs without the dialog fixture and can
// cover inputs the dialog would not easily produce.
TEST(GridTinProposedColoring, IsTheTinsMiddleElevationAndContourIntervalOrTheDefaults)
{
  CQJ3File project;
  project.AddTin(SlopedTin(L"Pit", 0, 0, 10, 80, 120, 0.5), 0xFFFF, 0x100, 0, 0);
  // A TIN whose contours were never drawn has no interval of its own.
  CGeoTIN* bare = new CGeoTIN;
  // The elevations 10, 10 and 30 tell the middle of the range, 20, from the mean of the corners,
  // about 16.7.
  const geo_nee corners[] = {{0, 0, 10}, {10, 0, 10}, {0, 10, 30}};
  geotin_Error error = geotin_NoError;
  ASSERT_TRUE(bare->CreateTriangles(1, corners, nullptr, nullptr, &error, 0.0));
  project.AddTin(bare, 0xFFFF, 0x100, 0, 0);
  // The project holds TINs 0 and 1, so -1 and 2 lie just outside on either side. Those two and a
  // null project give the defaults 0 and 1, while TIN 1 has its own origin and takes the default
  // interval alone.
  const struct {
    const CQJ3File* project;
    int tin;
    double origin, interval;
  } cases[] = {
      {&project, 0, 100.0, 0.5}, {&project, 1, 20.0, 1.0}, {&project, -1, 0.0, 1.0},
      {&project, 2, 0.0, 1.0},   {nullptr, 0, 0.0, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tin);
    // No case expects -1, so an output that the function leaves unset is caught.
    double origin = -1, interval = -1;
    CGridLoadFromTinDlg::ProposedColoring(c.project, c.tin, origin, interval);
    EXPECT_DOUBLE_EQ(origin, c.origin);
    EXPECT_DOUBLE_EQ(interval, c.interval);
  }
}

// ----- Apply Pivot To Grid -----------------------------------------------------------------------

TEST(GridTinPivotPolygon, IsTheGridRectangleGrownByOneCellOnEverySide)
{
  // The grid starts at north 1000, east 2000 with 10 columns and 5 rows of 2 m, so it is 20 m by
  // 10 m. One cell more on every side gives 998 to 1012 north and 1998 to 2022 east. The corners
  // start beside the origin and go along the columns first, in the turned case as well.
  const struct {
    double orientation;
    std::vector<geo_nee> corners;
  } cases[] = {
      {0.0, {{998, 1998, 0}, {998, 2022, 0}, {1012, 2022, 0}, {1012, 1998, 0}}},
      // A quarter turn: the columns run south, the rows east.
      {std::numbers::pi / 2, {{1002, 1998, 0}, {978, 1998, 0}, {978, 2012, 0}, {1002, 2012, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    std::unique_ptr<CGeoZGrid> grid(Grid(L"G", 1000, 2000, 2, 10, 5, c.orientation));
    CGeoPolyLine polygon = CApplyPivotToGridDlg::SearchPolygon(*grid);
    EXPECT_TRUE(polygon.IsClosed());
    // Closed, yet four points: the first corner is not repeated at the end.
    ASSERT_EQ(polygon.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
      // The rotation goes through sines and cosines, so the coordinates are compared with a
      // tolerance, unlike the elevation, which must be exactly 0.
      EXPECT_NEAR(polygon[i].Northing(), c.corners[static_cast<std::size_t>(i)].north, 1e-9) << i;
      EXPECT_NEAR(polygon[i].Easting(), c.corners[static_cast<std::size_t>(i)].east, 1e-9) << i;
      EXPECT_EQ(polygon[i].Elevation(), 0.0);
    }
  }
}

TEST_F(GridTinDialogs, PivotLinesAreTheAlignmentsWithinTheChosenGridAndOkWaitsForOne)
{
  // The pads cover north 1010 to 1030, the west one east 1990 to 2010 and the east one 2490 to
  // 2510. Haul at east 2000 and Ramp at 2500 run from 1000 to 1100 north, straight through one pad
  // each; Far meets neither.
  std::unique_ptr<CGeoZGrid> west(Grid(L"West pad", 1010, 1990, 2, 10, 10));
  std::unique_ptr<CGeoZGrid> east(Grid(L"East pad", 1010, 2490, 2, 10, 10));
  std::unique_ptr<CGeoRoad> haul(NorthRoad(L"Haul", 1000, 2000));
  std::unique_ptr<CGeoRoad> ramp(NorthRoad(L"Ramp", 1000, 2500));
  std::unique_ptr<CGeoRoad> far(NorthRoad(L"Far", 5000, 5000));
  // The grids are passed west first while the list shows East pad first, so the dialog has to map
  // a list entry back to its grid instead of using the entry's position as an index.
  CApplyPivotToGridDlg dialog({haul.get(), ramp.get(), far.get()}, {west.get(), east.get()});
  std::vector<std::wstring> grids, linesOfEast, linesOfWest, linesAfterSwitch;
  // Start values are the reverse of the expected ones, as a guard against steps that did not run.
  bool okAtOpening = true, okWithGrid = true, okWithLine = false, okAfterSwitch = true;
  // The grid list is sorted: "East pad" comes first.
  WhileModal({[&] {
                grids = GtListEntries(IDC_GT_GRIDS);
                okAtOpening = GtEnabled(IDOK);
              },
              [] { GtChoose(IDC_GT_GRIDS, 1); },
              [&] {
                linesOfWest = GtListEntries(IDC_GT_PIVOT_LINES);
                okWithGrid = GtEnabled(IDOK);
              },
              [] { GtChoose(IDC_GT_PIVOT_LINES, 0); }, [&] { okWithLine = GtEnabled(IDOK); },
              [] { GtChoose(IDC_GT_GRIDS, 0); },
              [&] {
                linesOfEast = GtListEntries(IDC_GT_PIVOT_LINES);
                okAfterSwitch = GtEnabled(IDOK);
              },
              [] { GtChoose(IDC_GT_PIVOT_LINES, 0); }, [] { GtPress(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(grids, (std::vector<std::wstring>{L"East pad", L"West pad"}));
  EXPECT_FALSE(okAtOpening);
  EXPECT_EQ(linesOfWest, std::vector<std::wstring>{L"Haul"});
  EXPECT_FALSE(okWithGrid);
  EXPECT_TRUE(okWithLine);
  EXPECT_EQ(linesOfEast, std::vector<std::wstring>{L"Ramp"});
  // Choosing another grid refills the line list and drops the chosen line, so OK is disabled again
  // until a line of the new grid is picked.
  EXPECT_FALSE(okAfterSwitch);
  EXPECT_EQ(dialog.SelectedGrid(), east.get());
  EXPECT_EQ(dialog.SelectedPivotLine(), ramp.get());
}

// When either input is empty both lists stay empty, even the one that has something to show. OK
// remains enabled and closes the dialog with null for both results, which callers have to expect
// after IDOK.
TEST_F(GridTinDialogs, PivotDialogWithoutAlignmentsOrGridsListsNothingAndLeavesOkEnabled)
{
  std::unique_ptr<CGeoZGrid> pad(Grid(L"Pad", 1010, 1990, 2, 10, 10));
  std::unique_ptr<CGeoRoad> haul(NorthRoad(L"Haul", 1000, 2000));
  const struct {
    std::vector<CGeoRoad*> alignments;
    std::vector<CGeoZGrid*> grids;
  } cases[] = {{{}, {pad.get()}}, {{haul.get()}, {}}};
  for (const auto& c : cases) {
    CApplyPivotToGridDlg dialog(c.alignments, c.grids);
    // A start value that cannot be mistaken for the expected 0 if the step is skipped.
    std::size_t entries = 99;
    bool ok = false;
    WhileModal({[&] {
                  entries = GtListEntries(IDC_GT_GRIDS).size() + GtListEntries(IDC_GT_PIVOT_LINES).size();
                  ok = GtEnabled(IDOK);
                },
                [] { GtPress(IDOK); }},
               [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
    EXPECT_EQ(entries, 0u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialog.SelectedGrid(), nullptr);
    EXPECT_EQ(dialog.SelectedPivotLine(), nullptr);
  }
}

// ----- Grids (identical grids to compare with) ---------------------------------------------------

TEST_F(GridTinDialogs, IdenticalGridsOpenOnTheFirstAndTheChoiceFollowsTheSelection)
{
  // Both grids have the same origin, cell size and dimensions. The dialog does not check this; it
  // lists whatever candidates it is given.
  std::unique_ptr<CGeoZGrid> a(Grid(L"Before", 0, 0, 1, 4, 4));
  std::unique_ptr<CGeoZGrid> b(Grid(L"After", 0, 0, 1, 4, 4));
  CGridSelectForComparisonDlg dialog;
  dialog.m_candidates = {a.get(), b.get()};
  // Runs parallel to m_candidates, one number for each grid. The result in m_chosen is a position
  // in these lists, so choosing After gives 1 and not 5.
  dialog.m_candidateNumbers = {3, 5};
  std::wstring caption, first, second;
  std::vector<std::wstring> entries;
  WhileModal({[&] {
                caption = GtText(::GetActiveWindow());
                entries = GtListEntries(IDC_GT_IDENTICAL_GRIDS);
                first = GtTextOf(IDC_GT_GRID_NAME);
              },
              [] { GtChoose(IDC_GT_IDENTICAL_GRIDS, 1); }, [&] { second = GtTextOf(IDC_GT_GRID_NAME); },
              [] { GtPress(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(caption, L"Grids");
  EXPECT_EQ(entries, (std::vector<std::wstring>{L"Before", L"After"})); // in list order, unsorted
  EXPECT_EQ(first, L"Name: Before");
  EXPECT_EQ(second, L"Name: After");
  EXPECT_EQ(dialog.m_chosen, 1);
}

// With nothing to list, the label is the bare word without a trailing space, and OK closes with -1
// as the choice.
TEST_F(GridTinDialogs, IdenticalGridsWithoutCandidatesChooseNothing)
{
  CGridSelectForComparisonDlg dialog;
  std::wstring label;
  WhileModal({[&] { label = GtTextOf(IDC_GT_GRID_NAME); }, [] { GtPress(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(label, L"Name:");
  EXPECT_EQ(dialog.m_chosen, -1);
}

// ----- Grid Volume Comparison --------------------------------------------------------------------

TEST_F(GridTinDialogs, GridVolumesShowRoundedInTheVolumeUnitBesideTheNames)
{
  // The four volumes cover the rounding to whole units: 1234.6 goes up to 1235, 0.4 down to 0, the
  // half in 99.5 up to 100, and 10 stays.
  CGridCompare dialog;
  dialog.m_currentName = L"North pad";
  dialog.m_comparedName = L"Survey";
  dialog.m_cutBefore = 1234.6;
  dialog.m_fillBefore = 0.4;
  dialog.m_cutAfter = 99.5;
  dialog.m_fillAfter = 10;
  std::wstring caption, current, compared;
  std::vector<std::wstring> volumes;
  WhileModal({[&] {
                caption = GtText(::GetActiveWindow());
                current = GtTextOf(IDC_GT_CURRENT_GRID);
                compared = GtTextOf(IDC_GT_COMPARED_GRID);
                for (int id : {IDC_GT_CUT_BEFORE, IDC_GT_FILL_BEFORE, IDC_GT_CUT_AFTER, IDC_GT_FILL_AFTER})
                  volumes.push_back(GtTextOf(id));
              },
              [] { GtPress(IDCANCEL); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
  EXPECT_EQ(caption, L"Grid Volume Comparison");
  // The dialog puts one space before each name, so the expected texts have it too.
  EXPECT_EQ(current, L" North pad");
  EXPECT_EQ(compared, L" Survey");
  ASSERT_EQ(volumes.size(), 4u);
  // Whatever follows the four digits of 1235 is taken as the unit text and expected behind the
  // other three volumes, so the test does not depend on how the cubic metre sign is spelt beyond
  // its first letter.
  const std::wstring unit = volumes[0].substr(4);
  EXPECT_EQ(volumes[0].substr(0, 4), L"1235");
  EXPECT_EQ(unit.substr(0, 1), L"m");
  EXPECT_EQ(volumes[1], L"0" + unit);
  EXPECT_EQ(volumes[2], L"100" + unit);
  EXPECT_EQ(volumes[3], L"10" + unit);
  // In cubic yards the same volume shows converted.
  CQuantityUnits::Instance()->SetVolume(volume_CubicYards);
  // A cubic metre is about 1.308 cubic yards: 1234.6 becomes roughly 1614.8 and shows as 1615.
  // Converting after rounding, from 1235, would give 1615 too, so this line proves the conversion
  // and not the order.
  EXPECT_EQ(std::wstring(CGridCompare::VolumeText(*CQuantityUnits::Instance(), 1234.6).GetString()).substr(0, 5),
            L"1615y");
}

// ----- Surfaces (the surface to compare with) ----------------------------------------------------

TEST_F(GridTinDialogs, SurfacesOpenOnTinsThenAlignmentsThenPlanes)
{
  std::unique_ptr<CGeoTIN> tin(SlopedTin(L"Ground", 0, 0, 10, 0, 5, 1));
  std::unique_ptr<CGeoRoad> road(NorthRoad(L"Haul", 0, 0));
  std::unique_ptr<CGeoPlane> plane(FlatPlane(L"Pad", 3, 0, 0, 10));
  // The dialog opens on the first kind that has a surface, in the order TIN, alignment, plane. The
  // third case leaves out the TINs and so lands on the alignment although planes are there as
  // well.
  const struct {
    bool tins, roads, planes;
    const wchar_t* type;
    const wchar_t* row;
  } cases[] = {
      {true, true, true, L"TIN surface", L"Ground"},
      {true, false, false, L"TIN surface", L"Ground"},
      {false, true, true, L"Road alignment surface", L"Haul"},
      {false, false, true, L"Plane surface", L"Pad"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CSelectSurfaceForComparisonDlg dialog;
    if (c.tins)
      dialog.m_tins = {tin.get()};
    if (c.roads)
      dialog.m_alignments = {road.get()};
    if (c.planes)
      dialog.m_planes = {plane.get()};
    std::wstring caption, type, name;
    std::vector<std::wstring> types, rows;
    int count = 0;
    WhileModal({[&] {
                  caption = GtText(::GetActiveWindow());
                  HWND combo = GtItem(IDC_GT_SURFACE_TYPE);
                  count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
                  for (int i = 0; i < count; ++i) {
                    wchar_t text[64] = {};
                    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    types.emplace_back(text);
                  }
                  // Without a selection the index would be -1, which turns into a huge size_t;
                  // at() then throws instead of reading outside the vector.
                  type = types.at(static_cast<std::size_t>(GtSelection(IDC_GT_SURFACE_TYPE)));
                  rows = GtRows();
                  name = GtTextOf(IDC_GT_SURFACE_NAME);
                },
                [] { GtPress(IDCANCEL); }},
               [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
    EXPECT_EQ(caption, L"Surfaces");
    // All three types stay in the list even when the dialog was given no surface of a kind, so
    // entry numbers are the same in every case.
    EXPECT_EQ(types, (std::vector<std::wstring>{L"TIN surface", L"Road alignment surface", L"Plane surface"}));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(rows, std::vector<std::wstring>{c.row});
    EXPECT_EQ(name, c.row);
  }
}

TEST_F(GridTinDialogs, SurfacesReturnTheTypeAndIndexOfTheChosenRow)
{
  std::unique_ptr<CGeoTIN> ground(SlopedTin(L"Ground", 0, 0, 10, 0, 5, 1));
  std::unique_ptr<CGeoTIN> survey(SlopedTin(L"Survey", 0, 0, 10, 0, 5, 1));
  std::unique_ptr<CGeoRoad> haul(NorthRoad(L"Haul", 0, 0));
  std::unique_ptr<CGeoRoad> ramp(NorthRoad(L"Ramp", 0, 50));
  std::unique_ptr<CGeoPlane> pad(FlatPlane(L"Pad", 3, 0, 0, 10));
  std::unique_ptr<CGeoPlane> bench(FlatPlane(L"Bench", 3, 0, 0, 10));
  // Type list entry, row, the type returned; the details of a TIN show its counts.
  const struct {
    int entry;
    int row;
    int type;
    const wchar_t* name;
    const wchar_t* triangles;
    const wchar_t* points;
  } cases[] = {
      {0, 1, 0, L"Survey", L"2", L"4"},
      {1, 1, 2, L"Ramp", L"", L""},
      {2, 1, 1, L"Bench", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSelectSurfaceForComparisonDlg dialog;
    dialog.m_tins = {ground.get(), survey.get()};
    dialog.m_alignments = {haul.get(), ramp.get()};
    dialog.m_planes = {pad.get(), bench.get()};
    std::wstring name, triangles, points;
    WhileModal(GtSteps({GtChooseTypeSteps(c.entry),
                        {[=] { GtClickRow(c.row); },
                         [&] {
                           name = GtTextOf(IDC_GT_SURFACE_NAME);
                           triangles = GtTextOf(IDC_GT_TRIANGLES);
                           points = GtTextOf(IDC_GT_POINTS);
                         },
                         [] { GtPress(IDOK); }}}),
               [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(triangles, c.triangles);
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(dialog.m_chosenType, c.type);
    // The row equals the index in the vector passed in, so the list must stay unsorted. Bench is
    // row 1 behind Pad; sorted by name it would be row 0.
    EXPECT_EQ(dialog.m_chosenIndex, c.row);
  }
}

// First the empty alignment type is chosen and OK pressed, which leaves the dialog up. Then the
// plane type is chosen and its second row double-clicked, which closes the dialog with IDOK
// without the button.
TEST_F(GridTinDialogs, SurfacesOfAnEmptyTypeListNothingAndOkWaitsWhileADoubleClickChooses)
{
  std::unique_ptr<CGeoTIN> ground(SlopedTin(L"Ground", 0, 0, 10, 0, 5, 1));
  std::unique_ptr<CGeoPlane> pad(FlatPlane(L"Pad", 3, 0, 0, 10));
  std::unique_ptr<CGeoPlane> bench(FlatPlane(L"Bench", 3, 0, 0, 10));
  CSelectSurfaceForComparisonDlg dialog;
  dialog.m_tins = {ground.get()};
  dialog.m_planes = {pad.get(), bench.get()};
  // Filled beforehand, because an empty vector is the expected result and would otherwise pass
  // without being read.
  std::vector<std::wstring> roadRows{L"not read"};
  std::wstring afterOk;
  WhileModal(GtSteps({GtChooseTypeSteps(1),
                      {[&] { roadRows = GtRows(); }, [] { GtPress(IDOK); },
                       [&] { afterOk = GtText(::GetActiveWindow()); }},
                      GtChooseTypeSteps(2),
                      {[] { GtClickRow(1, true); }}}),
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_TRUE(roadRows.empty());
  EXPECT_EQ(afterOk, L"Surfaces");
  EXPECT_EQ(dialog.m_chosenType, CSelectSurfaceForComparisonDlg::kPlane);
  EXPECT_EQ(dialog.m_chosenIndex, 1);
}

// ----- The document's commands -------------------------------------------------------------------

TEST_F(GridTinDialogs, LoadFromTinCommandFillsTheCurrentGridWhereTheTinLies)
{
  // The command needs both a current grid and a TIN, and the two checks before the TIN is added
  // cover one missing condition after the other.
  EXPECT_FALSE(doc->Enabled(ID_GRID_LOAD_FROM_TIN));
  // Cells of 1 m from (N 0, E 0): 20 columns east, 10 rows north; the TIN covers the first 10 m.
  Project().AddGrid(Grid(L"Pad", 0, 0, 1, 20, 10), 0xFFFF, 0x100, 0, 0);
  Project().SetCurrentGridIndex(0);
  EXPECT_FALSE(doc->Enabled(ID_GRID_LOAD_FROM_TIN)); // no TIN yet
  velmora::commands::AddCurrentTin(Project(), SlopedTin(L"Ground", 0, 0, 10, 80, 120, 0.5));
  ASSERT_TRUE(doc->Enabled(ID_GRID_LOAD_FROM_TIN));
  WhileModal({[] { GtPress(IDOK); }}, [&] { EXPECT_TRUE(doc->Command(ID_GRID_LOAD_FROM_TIN)); });
  CGeoZGrid* grid = Project().CurrentGrid();
  ASSERT_NE(grid, nullptr);
  // Accepting the dialog unchanged carries its proposal over to the grid: 100 is the middle of 80
  // and 120, and 0.5 the contour interval.
  EXPECT_DOUBLE_EQ(grid->ColorOffset(), 100.0);
  EXPECT_DOUBLE_EQ(grid->ColorInterval(), 0.5);
  // The lower triangle of the TIN is level at 80; cells east of it stay empty.
  EXPECT_NEAR(grid->GridElevation(0, 0), 80.0, 1e-4);
  // The arguments are column, then row. The centre of this cell is at east 2.5, north 6.5; the sum
  // 9 is below 10, so it lies on the level triangle. Column 15 in the next check is 5 m beyond the
  // TIN's edge.
  EXPECT_NEAR(grid->GridElevation(2, 6), 80.0, 1e-4);
  EXPECT_EQ(grid->GridElevation(15, 5), GEO_UNSET);
  // The TIN covers at most 10 by 10 of the 200 cells. The count is bounded and not fixed, which
  // leaves room for how cells on the edge and the diagonal are treated.
  EXPECT_GT(grid->DataCount(), 40u);
  EXPECT_LE(grid->DataCount(), 100u);
  EXPECT_STREQ(doc->UndoState().text.GetString(), L"&Undo load grid\tCtrl+Z");

  // Cancel leaves the grid as it was.
  const std::uint32_t cells = grid->DataCount();
  // Emptied first, so that a load which ran in spite of Cancel would show as filled cells.
  grid->Empty();
  WhileModal({[] { GtPress(IDCANCEL); }}, [&] { doc->Command(ID_GRID_LOAD_FROM_TIN); });
  EXPECT_EQ(grid->DataCount(), 0u);
  // Confirms that the grid did hold data before it was emptied, without which the check above
  // would prove little.
  EXPECT_GT(cells, 0u);
}

TEST_F(GridTinDialogs, GridCompareCommandSaysSoWithoutAnIdenticalGridAndOffersTheIdenticalOnes)
{
  Project().AddGrid(Grid(L"Pad", 0, 0, 1, 20, 10), 0xFFFF, 0x100, 0, 0);
  // Same cell size and dimensions but moved 0.5 m east: a different origin is enough to make a
  // grid not identical.
  Project().AddGrid(Grid(L"Shifted", 0, 0.5, 1, 20, 10), 0xFFFF, 0x100, 0, 0);
  Project().SetCurrentGridIndex(0);
  EXPECT_TRUE(doc->Enabled(ID_GRID_COMPARE_PROJECT));
  // Called without WhileModal, since no dialog opens when there is nothing to offer. The message
  // goes to the hook.
  EXPECT_TRUE(doc->Command(ID_GRID_COMPARE_PROJECT));
  EXPECT_EQ(Count(kNoIdenticalGrids, MB_ICONEXCLAMATION), 1);

  shown.clear();
  Project().AddGrid(Grid(L"Survey", 0, 0, 1, 20, 10), 0xFFFF, 0x100, 0, 0);
  // Two metres of fill on the survey: the volumes of the pair, as the production's push grids
  // give them, in the comparison dialog.
  const float low = 10.0f, high = 12.0f;
  // Every one of the 200 cells gets a value in both grids, 10 m in the current one and 12 m in the
  // survey, in the order column, row.
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 10; ++j) {
      Project().Grid(0)->SetValue(i, j, &low, nullptr, nullptr, nullptr, nullptr);
      Project().Grid(2)->SetValue(i, j, &high, nullptr, nullptr, nullptr, nullptr);
    }
  std::wstring caption, comparison, compared, fill;
  std::vector<std::wstring> entries;
  // Two dialogs follow each other within one command. The steps after the first OK act on the
  // volume dialog, because the helpers look up the active window each time.
  WhileModal({[&] {
                caption = GtText(::GetActiveWindow());
                entries = GtListEntries(IDC_GT_IDENTICAL_GRIDS);
              },
              [] { GtChoose(IDC_GT_IDENTICAL_GRIDS, 0); }, [] { GtPress(IDOK); },
              [&] {
                comparison = GtText(::GetActiveWindow());
                compared = GtTextOf(IDC_GT_COMPARED_GRID);
                fill = GtTextOf(IDC_GT_FILL_AFTER);
              },
              [] { GtPress(IDCANCEL); }},
             [&] { doc->Command(ID_GRID_COMPARE_PROJECT); });
  EXPECT_EQ(caption, L"Grids");
  // Neither the current grid itself nor the shifted one is offered. Entry 0 of this list stands
  // for grid 2 of the project.
  EXPECT_EQ(entries, std::vector<std::wstring>{L"Survey"});
  EXPECT_EQ(comparison, L"Grid Volume Comparison");
  EXPECT_EQ(compared, L" Survey");
  // The expected volume is worked out by the push grid from the same pair and formatted with the
  // dialog's own function, so the texts can be compared exactly.
  CDozerPushGrid reference(*Project().Grid(0));
  const PushVolumes expected = reference.ComparisonVolumes(*Project().Grid(2));
  // The full block would be 200 square metres times 2 m, 400 cubic metres. The floor of 300 keeps
  // the comparison below from passing on two zeros.
  EXPECT_GT(expected.fillOtherSide, 300.0) << "most of 200 square metres two metres up";
  EXPECT_EQ(fill, std::wstring(CGridCompare::VolumeText(*CQuantityUnits::Instance(), expected.fillOtherSide).GetString()));
  EXPECT_TRUE(shown.empty());
}

TEST_F(GridTinDialogs, GridCompareWithAFileOfOtherDimensionsSaysSoAndOfTheSameComparesIt)
{
  Project().AddGrid(Grid(L"Pad", 0, 0, 1, 20, 10), 0xFFFF, 0x100, 0, 0);
  Project().SetCurrentGridIndex(0);
  const float z = 11.0f;
  std::unique_ptr<CGeoZGrid> same(Grid(L"Same", 0, 0, 1, 20, 10));
  // One column more is the sole difference in shape, so the dimension check is tried at its
  // narrowest.
  std::unique_ptr<CGeoZGrid> wider(Grid(L"Wider", 0, 0, 1, 21, 10));
  for (CGeoZGrid* g : {same.get(), wider.get()})
    for (int i = 0; i < g->NCols(); ++i)
      for (int j = 0; j < g->NRows(); ++j)
        g->SetValue(i, j, &z, nullptr, nullptr, nullptr, nullptr);
  const std::filesystem::path sameFile = Folder() / "same.gd3", widerFile = Folder() / "wider.gd3";
  ASSERT_TRUE(same->Write(sameFile.wstring().c_str()));
  ASSERT_TRUE(wider->Write(widerFile.wstring().c_str()));
  auto choose = [](const std::filesystem::path& file) {
    // The path is copied into the step because the step runs later, when the lambda's argument may
    // be gone. The name is set directly as text, so characters in the path do not have to be typed
    // as keys.
    return [typed = file.wstring()] {
      ::SetDlgItemTextW(::GetActiveWindow(), platform::gui::kFileNameEditId, typed.c_str());
      GtPress(IDOK);
    };
  };
  // One step is enough: after the file is chosen, the mismatch ends the command with a message and
  // the volume dialog does not open.
  WhileModal({choose(widerFile)}, [&] { doc->Command(ID_GRID_COMPARE_FILE); });
  EXPECT_EQ(Count(L"Grid models have different dimensions", MB_ICONERROR), 1);

  std::wstring compared;
  WhileModal({choose(sameFile), [&] { compared = GtTextOf(IDC_GT_COMPARED_GRID); }, [] { GtPress(IDCANCEL); }},
             [&] { doc->Command(ID_GRID_COMPARE_FILE); });
  EXPECT_EQ(compared, L" Same");
  // Still the one message from the wider file; comparing the matching file adds none.
  EXPECT_EQ(Count(L"Grid models have different dimensions", MB_ICONERROR), 1);

  // Without a current grid no production grid can be made.
  Project().SetCurrentGridIndex(0xFFFF);
  // No steps are running here, so the command has to report the error before it opens a window
  // that waits for input.
  doc->Command(ID_GRID_COMPARE_FILE);
  EXPECT_EQ(Count(L"Error creating Production Grid", MB_ICONERROR), 1);
}

TEST_F(GridTinDialogs, TinCompareCommandWritesTheCutFillModelOrSaysTheSurfacesDoNotOverlap)
{
  // Low and high are both 10, so this design surface is flat, 2 m above the pad at 8.
  velmora::commands::AddCurrentTin(Project(), SlopedTin(L"Design", 0, 0, 10, 10, 10, 1));
  EXPECT_FALSE(doc->Enabled(ID_TIN_COMPARE_PROJECT)); // one TIN alone
  Project().AddPlane(FlatPlane(L"Far", 3, 500, 500, 10), 0xFFFF, 0x100, 0, 0);
  Project().AddPlane(FlatPlane(L"Pad", 8, 0, 0, 10), 0xFFFF, 0x100, 0, 0);
  ASSERT_TRUE(doc->Enabled(ID_TIN_COMPARE_PROJECT));
  // A file left by an earlier run would make the existence checks meaningless. Removing a file
  // that is not there is no error for std::filesystem::remove.
  const std::filesystem::path handOver = Path(velmora::commands::CutFillHandOverPath());
  std::filesystem::remove(handOver);

  // The plane far away: nothing written, the stop message.
  std::wstring type;
  // OK is pressed without touching a row, so the command takes the first plane, Far, which lies
  // 500 m away in both directions.
  WhileModal({[&] { type = GtTextOf(IDC_GT_SURFACE_TYPE); }, [] { GtPress(IDOK); }},
             [&] { doc->Command(ID_TIN_COMPARE_PROJECT); });
  EXPECT_EQ(type, L"Plane surface"); // no other TIN and no alignment
  EXPECT_EQ(Count(kNoOverlap, MB_ICONSTOP), 1);
  EXPECT_FALSE(std::filesystem::exists(handOver));

  // The plane under it: the model is handed over, without a message.
  shown.clear();
  // Row 1 is Pad, the second plane added, which covers the same square as the TIN.
  WhileModal({[] { GtClickRow(1); }, [] { GtPress(IDOK); }}, [&] { doc->Command(ID_TIN_COMPARE_PROJECT); });
  EXPECT_TRUE(shown.empty());
  ASSERT_TRUE(std::filesystem::exists(handOver));
  CGeoCutFillTIN model;
  geotin_Error error = geotin_NoError;
  // Reading the file back as a cut and fill TIN shows that it is complete and usable, not merely
  // present.
  ASSERT_TRUE(model.Read(handOver.wstring().c_str(), &error));
  EXPECT_GT(model.NumberOfTriangles(), 0u);
  // The result leaves through the file alone: the project still has its two planes, and the
  // current TIN keeps its two triangles.
  EXPECT_EQ(Project().NumberOfPlanes(), 2u);
  EXPECT_EQ(Project().CurrentTin()->NumberOfTriangles(), 2u);
}

TEST_F(GridTinDialogs, PlaneCompareCommandNeedsACurrentPlaneAndOffersTheOtherSurfaces)
{
  Project().AddPlane(FlatPlane(L"Pad", 8, 0, 0, 10), 0xFFFF, 0x100, 0, 0);
  Project().AddTin(SlopedTin(L"Ground", 0, 0, 10, 10, 10, 1), 0xFFFF, 0x100, 0, 0);
  // A plane and a TIN are both in the project, yet the command stays disabled: adding a plane does
  // not make it the current one.
  EXPECT_FALSE(doc->Enabled(ID_PLANE_COMPARE_PROJECT));
  Project().SetCurrentPlaneIndex(0);
  ASSERT_TRUE(doc->Enabled(ID_PLANE_COMPARE_PROJECT));
  std::wstring type;
  std::vector<std::wstring> rows;
  WhileModal({[&] {
                type = GtTextOf(IDC_GT_SURFACE_TYPE);
                rows = GtRows();
              },
              [] { GtPress(IDOK); }},
             [&] { doc->Command(ID_PLANE_COMPARE_PROJECT); });
  EXPECT_EQ(type, L"TIN surface");
  // The TIN is offered although it was never made current, and the dialog opens on it because TINs
  // come first. Ground and Pad cover the same square, so accepting it yields a model and no
  // overlap message.
  EXPECT_EQ(rows, std::vector<std::wstring>{L"Ground"});
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(std::filesystem::exists(Path(velmora::commands::CutFillHandOverPath())));
}

} // namespace grid_tin_dialogs_test

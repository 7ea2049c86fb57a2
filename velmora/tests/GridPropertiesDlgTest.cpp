// The grid properties dialog ("New Grid") and its grid definition page on a headless screen, run
// modally from the program's own templates with real keys: the extents, the rescaling of the
// cell counts when the cell size changes, the refusals on OK, the removal question when the
// geometry of a grid holding cells changes, the tabs and the real-time updates page.
#include "velmora/dialogs/GridPropertiesDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/Input.h"
#include "project/QJ3File.h"
#include "tessam/GeoZGrid.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/GridColorationDlg.h"
#include "velmora/dialogs/GridSurfacesTab.h"
#include "velmora/dialogs/LumbraksDlg.h"
#include "velmora/resources/GridPagesResource.h"
#include "velmora/resources/GridPropertiesResource.h"
#include "velmora/tests/PolylineDialogsFixture.h"

#include <algorithm>
#include <deque>
#include <string>

namespace platform::gui {
void ComposeScreen();
} // namespace platform::gui

namespace {

std::wstring HDistance(double metres, int decimals)
{
  wchar_t text[65] = {};
  CQuantityUnits::Instance()->FormatHDistance(metres, decimals, text, 65);
  return text;
}

class GridPropertiesDlgTest : public velmora::test::PolylineDialogFixture {
protected:
  void SetUp() override
  {
    PolylineDialogFixture::SetUp();
    // Every message box is recorded; questions take the next queued answer (OK when none).
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      messages.push_back(text);
      icons.push_back(type & MB_ICONMASK);
      buttons.push_back(type & MB_TYPEMASK);
      if (answers.empty())
        return IDOK;
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    });
    grid.SetName(CString(L"Pad"));
    grid.SetGrid(1000.0, 2000.0, 0.0, 2.0, 100, 50);
  }

  // Puts a value in one cell (the grid then holds data).
  static void Fill(CGeoZGrid& g)
  {
    const float z = 12.5f;
    g.SetValue(3, 4, &z, nullptr, nullptr, nullptr, nullptr);
  }
  // The definition page's controls are children of the page, itself a child of the dialog.
  static HWND PageItem(CGridPropertiesDlg& d, int id)
  {
    return ::GetDlgItem(d.Tabs().Definition().m_hWnd, id);
  }
  static std::wstring PageText(CGridPropertiesDlg& d, int id)
  {
    wchar_t buffer[256] = {};
    ::GetWindowTextW(PageItem(d, id), buffer, 256);
    return buffer;
  }
  // Replaces a page edit's text by typing (a click would open a keypad).
  static void TypeIn(CGridPropertiesDlg& d, int id, const wchar_t* text)
  {
    ::SetFocus(PageItem(d, id));
    ::SendMessageW(PageItem(d, id), EM_SETSEL, 0, -1);
    if (!*text)
      platform::gui::InjectKeyPress(VK_DELETE);
    for (const wchar_t* k = text; *k; ++k)
      platform::gui::InjectChar(*k);
  }
  // Moves the focus on from an edit, so that its focus-loss handling runs (a step after the
  // typing: the typed keys are handled once the step has returned).
  static void Leave(CGridPropertiesDlg& d, int id)
  {
    ::SetFocus(PageItem(d, id == IDC_GS_NAME ? IDC_GS_ORIGIN_Y : IDC_GS_NAME));
  }

  CQJ3File project;
  CGeoZGrid grid;
  std::deque<int> answers;
  std::vector<UINT> buttons;
};

} // namespace

TEST(GridSurfacesTabRules, CellCountsFollowTheCellSizeCutTowardZero)
{
  const struct {
    double last;
    int dimension;
    double interval;
    int expected;
  } cases[] = {
      {2.0, 100, 0.5, 400}, {2.0, 50, 0.5, 200},  {2.0, 100, 3.0, 66},
      {2.0, 50, 3.0, 33},   {0.5, 400, 2.0, 100}, {1.0, -7, 2.0, -3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CGridSurfacesTab::RescaledDimension(c.last, c.dimension, c.interval), c.expected)
        << c.last << " " << c.dimension << " " << c.interval;
}

// A side of 2^20 cells of 10 m given cells of 0.1 mm would have 1e11 of them: the count stays
// one too large for a grid (refused on OK as too many, not as an empty edit) and keeps its sign.
TEST(GridSurfacesTabRules, CellCountsBeyondTheIntRangeStayTooLarge)
{
  const int side = GD3_MAX_DIMENSION;
  const int up = CGridSurfacesTab::RescaledDimension(10.0, side, 0.0001);
  EXPECT_GT(up, GD3_MAX_DIMENSION);
  EXPECT_NE(up, CGridSurfacesTab::kEmptyInteger);
  EXPECT_LT(CGridSurfacesTab::RescaledDimension(10.0, -side, 0.0001), -GD3_MAX_DIMENSION);
}

// A grid of 100 x 50 cells of 2 m loads with its name, geometry and extents of 200 and 100 in the
// distance unit; the page and the dialog carry the tabs "Parameters" and "Display" only, and the
// focus starts on the name.
TEST_F(GridPropertiesDlgTest, LoadingShowsTheGridAndItsExtents)
{
  CGridPropertiesDlg dialog(&project);
  dialog.m_pGrid = &grid;
  std::wstring name, dimX, dimY, extentX, extentY, caption;
  int tabs = 0;
  bool updatesMadeButHidden = false, nameFocused = false;
  const INT_PTR result = RunModal(dialog, {[&] {
                                    name = PageText(dialog, IDC_GS_NAME);
                                    dimX = PageText(dialog, IDC_GS_DIMENSION_X);
                                    dimY = PageText(dialog, IDC_GS_DIMENSION_Y);
                                    extentX = PageText(dialog, IDC_GS_EXTENT_X);
                                    extentY = PageText(dialog, IDC_GS_EXTENT_Y);
                                    wchar_t text[64] = {};
                                    ::GetWindowTextW(dialog.m_hWnd, text, 64);
                                    caption = text;
                                    tabs = dialog.Tabs().GetItemCount();
                                    CLumbraksDlg& updates = dialog.Tabs().Updates();
                                    updatesMadeButHidden =
                                        updates.m_hWnd && !::IsWindowVisible(updates.m_hWnd);
                                    nameFocused = ::GetFocus() == PageItem(dialog, IDC_GS_NAME);
                                    Press(IDCANCEL);
                                  }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(caption, L"New Grid");
  EXPECT_EQ(name, L"Pad");
  EXPECT_EQ(dimX, L"100");
  EXPECT_EQ(dimY, L"50");
  const int decimals = CQuantityUnits::Instance()->HDistPrecision();
  EXPECT_EQ(extentX, HDistance(200.0, decimals));
  EXPECT_EQ(extentY, HDistance(100.0, decimals));
  EXPECT_EQ(extentX.rfind(L"200", 0), 0u) << "metres";
  EXPECT_EQ(tabs, 2);
  EXPECT_TRUE(updatesMadeButHidden);
  EXPECT_TRUE(nameFocused);
  EXPECT_TRUE(messages.empty());
}

// A new cell size rescales the cell counts so the extents stay about the same; a change under
// 0.0001 leaves the counts, and a size under 0.0001 is put back silently. OK writes the new
// geometry.
TEST_F(GridPropertiesDlgTest, ANewIntervalRescalesTheCellCounts)
{
  const struct {
    const wchar_t* typed;
    double interval; // kept after OK
    int columns, rows;
    const wchar_t* shown; // the interval edit after leaving it
    double extentX;       // shown after leaving the edit
  } cases[] = {
      {L"0.5", 0.5, 400, 200, L"0.500", 200.0},
      {L"3", 3.0, 66, 33, L"3.000", 198.0},
      {L"2.00005", 2.00005, 100, 50, nullptr, 200.0}, // counts and extents stay; OK takes the size typed
      {L"0.00005", 2.0, 100, 50, L"2.000", 200.0},
  };
  for (const auto& c : cases) {
    messages.clear();
    CGeoZGrid g;
    g.SetName(CString(L"Pad"));
    g.SetGrid(1000.0, 2000.0, 0.0, 2.0, 100, 50);
    CGridPropertiesDlg dialog(&project);
    dialog.m_pGrid = &g;
    std::wstring dimX, dimY, extentX, shown;
    const INT_PTR result = RunModal(dialog, {[&] { TypeIn(dialog, IDC_GS_INTERVAL, c.typed); },
                                             [&] { Leave(dialog, IDC_GS_INTERVAL); },
                                             [&] {
                                               dimX = PageText(dialog, IDC_GS_DIMENSION_X);
                                               dimY = PageText(dialog, IDC_GS_DIMENSION_Y);
                                               extentX = PageText(dialog, IDC_GS_EXTENT_X);
                                               shown = PageText(dialog, IDC_GS_INTERVAL);
                                               Press(IDOK);
                                             }});
    ASSERT_EQ(result, IDOK) << c.typed;
    EXPECT_EQ(dimX, std::to_wstring(c.columns)) << c.typed;
    EXPECT_EQ(dimY, std::to_wstring(c.rows)) << c.typed;
    EXPECT_EQ(extentX, HDistance(c.extentX, CQuantityUnits::Instance()->HDistPrecision())) << c.typed;
    if (c.shown) {
      EXPECT_EQ(shown.rfind(c.shown, 0), 0u)
          << c.typed << " shows " << std::string(shown.begin(), shown.end());
    }
    EXPECT_DOUBLE_EQ(g.Interval(), c.interval) << c.typed;
    EXPECT_EQ(g.DimensionX(), c.columns) << c.typed;
    EXPECT_EQ(g.DimensionY(), c.rows) << c.typed;
    EXPECT_TRUE(messages.empty()) << c.typed;
  }
}

// OK refuses, in this order, an empty name, a dimension not above zero and a cell size under
// 0.02 m (shown with four decimals in the distance unit), each with the exclamation icon, the
// focus on the offending edit and the grid untouched; a missing origin or orientation is a
// null value. 0.02 is accepted.
TEST_F(GridPropertiesDlgTest, OkRefusesWhatAGridCannotHave)
{
  const std::wstring tooSmall = L"Grid interval values cannot be less than " + HDistance(0.02, 4) + L".";
  const std::wstring tooMany = L"Grid dimension values cannot be greater than 1048576.";
  const struct {
    int id;
    const wchar_t* typed;
    std::wstring message;
    UINT icon;
    int focus;
  } cases[] = {
      {IDC_GS_NAME, L"", L"Grid name cannot be left empty!", MB_ICONEXCLAMATION, IDC_GS_NAME},
      {IDC_GS_DIMENSION_X, L"0", L"Grid dimension values must be greater than zero.", MB_ICONEXCLAMATION,
       IDC_GS_DIMENSION_X},
      {IDC_GS_DIMENSION_Y, L"-4", L"Grid dimension values must be greater than zero.", MB_ICONEXCLAMATION,
       IDC_GS_DIMENSION_Y},
      // More cells along a side than a grid holds: redefining the grid would fail and leave it
      // empty and without geometry.
      {IDC_GS_DIMENSION_X, L"1048577", tooMany, MB_ICONEXCLAMATION, IDC_GS_DIMENSION_X},
      {IDC_GS_DIMENSION_Y, L"2000000000", tooMany, MB_ICONEXCLAMATION, IDC_GS_DIMENSION_Y},
      {IDC_GS_INTERVAL, L"0.019", tooSmall, MB_ICONEXCLAMATION, IDC_GS_INTERVAL},
      {IDC_GS_ORIGIN_X, L"", L"Null value not allowed", MB_ICONSTOP, 0},
      {IDC_GS_ORIENTATION, L"", L"Null value not allowed", MB_ICONSTOP, 0},
  };
  for (const auto& c : cases) {
    messages.clear();
    icons.clear();
    CGeoZGrid g;
    g.SetName(CString(L"Pad"));
    g.SetGrid(1000.0, 2000.0, 0.0, 2.0, 100, 50);
    CGridPropertiesDlg dialog(&project);
    dialog.m_pGrid = &g;
    bool focused = false;
    const INT_PTR result = RunModal(
        dialog, {[&] { TypeIn(dialog, c.id, c.typed); }, [&] { Leave(dialog, c.id); }, [&] { Press(IDOK); },
                 [&] {
                   focused = c.focus == 0 || ::GetFocus() == PageItem(dialog, c.focus);
                   Press(IDCANCEL);
                 }});
    EXPECT_EQ(result, IDCANCEL) << c.id;
    ASSERT_EQ(messages.size(), 1u) << c.id;
    EXPECT_EQ(messages[0], c.message) << c.id;
    EXPECT_EQ(icons[0], c.icon) << c.id;
    EXPECT_TRUE(focused) << c.id;
    EXPECT_DOUBLE_EQ(g.Interval(), 2.0) << c.id;
    EXPECT_EQ(g.DimensionX(), 100) << c.id;
    EXPECT_EQ(g.OriginX(), 1000.0) << c.id;
  }

  // The smallest cell size is accepted.
  messages.clear();
  CGridPropertiesDlg dialog(&project);
  dialog.m_pGrid = &grid;
  const INT_PTR result = RunModal(dialog, {[&] { TypeIn(dialog, IDC_GS_INTERVAL, L"0.02"); },
                                           [&] { Leave(dialog, IDC_GS_INTERVAL); }, [&] { Press(IDOK); }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(messages.empty());
  EXPECT_DOUBLE_EQ(grid.Interval(), 0.02);
  EXPECT_EQ(grid.DimensionX(), 10000);

  // So is the most cells a side may have.
  CGridPropertiesDlg widest(&project);
  widest.m_pGrid = &grid;
  EXPECT_EQ(RunModal(widest, {[&] { TypeIn(widest, IDC_GS_DIMENSION_Y, L"1048576"); },
                              [&] { Leave(widest, IDC_GS_DIMENSION_Y); }, [&] { Press(IDOK); }}),
            IDOK);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(grid.DimensionY(), 1048576);
  EXPECT_EQ(grid.DimensionX(), 10000);
}

// The smallest cell size its refusal shows, rounded to four decimals of the distance unit (or to
// the inch fraction), typed as shown in feet or in metres: 0.02 m shows as 0.0656 ft, and
// 0.0656 ft (0.019995 m) is taken as the smallest; a step below the shown size is still refused
// with it, the grid untouched.
TEST_F(GridPropertiesDlgTest, TheSmallestCellSizeTypedAsItsRefusalShowsItIsTaken)
{
  CQuantityUnits& units = *CQuantityUnits::Instance();
  // The distance precision of the unit system, given back however the test ends.
  struct KeptPrecision {
    CQuantityUnits& units;
    units_Precision precision;
    ~KeptPrecision() { units.SetDistancePrecision(precision); }
  } kept{units, units.DistancePrecision()};
  const struct {
    units_HorizontalDistance unit;
    units_Precision precision;
    const wchar_t* typed;
    bool taken;
    const wchar_t* shown; // the smallest size in the refusal
  } cases[] = {
      {hdist_USSurveyFeet, prec_3dp, L"0.0656", true, L"0.0656'"},
      {hdist_IntFeet, prec_3dp, L"0.0656", true, L"0.0656'"},
      {hdist_USSurveyFeet, prec_3dp, L"0.0655", false, L"0.0656'"},
      {hdist_FeetInches, prec_2dp, L"0.0.3/4", true, L"0'0\u00be\""},
      {hdist_FeetInches, prec_2dp, L"0.0.1/2", false, L"0'0\u00be\""},
      {hdist_Meters, prec_3dp, L"0.02", true, L"0.0200m"},
      {hdist_Meters, prec_3dp, L"0.0199", false, L"0.0200m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.unit) + " " + std::string(c.typed, c.typed + std::wcslen(c.typed)));
    units.SetHorizontalDistance(c.unit);
    units.SetDistancePrecision(c.precision);
    messages.clear();
    CGeoZGrid g;
    g.SetName(CString(L"Pad"));
    g.SetGrid(1000.0, 2000.0, 0.0, 2.0, 100, 50);
    CGridPropertiesDlg dialog(&project);
    dialog.m_pGrid = &g;
    const INT_PTR result = RunModal(dialog, {[&] { TypeIn(dialog, IDC_GS_INTERVAL, c.typed); },
                                             [&] { Leave(dialog, IDC_GS_INTERVAL); }, [&] { Press(IDOK); },
                                             [&] { Press(IDCANCEL); }});
    if (c.taken) {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(messages.empty());
      EXPECT_DOUBLE_EQ(g.Interval(), units.ParseDistance(c.typed));
    } else {
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], L"Grid interval values cannot be less than " + std::wstring(c.shown) + L".");
      EXPECT_DOUBLE_EQ(g.Interval(), 2.0);
    }
  }
}

// A widest grid of 10 m cells given cells of 0.2 mm would need 5e10 of them along a side: the
// page shows a count too large, and OK refuses it as too many cells, the grid untouched.
TEST_F(GridPropertiesDlgTest, ATinyCellSizeOnAWideGridIsRefusedAsTooManyCells)
{
  grid.SetGrid(1000.0, 2000.0, 0.0, 10.0, GD3_MAX_DIMENSION, 50);
  CGridPropertiesDlg dialog(&project);
  dialog.m_pGrid = &grid;
  std::wstring columns;
  const INT_PTR result = RunModal(dialog, {[&] { TypeIn(dialog, IDC_GS_INTERVAL, L"0.0002"); },
                                           [&] { Leave(dialog, IDC_GS_INTERVAL); },
                                           [&] {
                                             columns = PageText(dialog, IDC_GS_DIMENSION_X);
                                             Press(IDOK);
                                           },
                                           [&] { Press(IDCANCEL); }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_GT(std::stod(columns), double(GD3_MAX_DIMENSION)) << std::string(columns.begin(), columns.end());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Grid dimension values cannot be greater than 1048576.");
  EXPECT_DOUBLE_EQ(grid.Interval(), 10.0);
  EXPECT_EQ(grid.DimensionX(), GD3_MAX_DIMENSION);
}

// A geometry change of a grid that holds cells asks before it removes them: Cancel keeps the
// dialog open and the cells (only the name is written); OK redefines the grid, empty, with its
// colour scale kept. A grid without cells is redefined without a question, and a change of the
// name alone asks nothing and keeps every cell.
TEST_F(GridPropertiesDlgTest, RemovingCellsIsAskedOnlyWhenThereAreCells)
{
  const std::wstring question = L"Grid parameters changed. Confirm removal of all grid data ?";
  const struct {
    const char* what;
    bool cells;
    const wchar_t* originX; // null: only the name changes
    std::deque<int> answers;
    int questions;
    double originAfter;
    bool cellsAfter;
  } cases[] = {
      {"cells, moved 0.001, confirmed", true, L"1000.001", {IDOK}, 1, 1000.001, false},
      {"cells, moved 0.001, refused then cancelled", true, L"1000.001", {IDCANCEL}, 1, 1000.0, true},
      {"no cells, moved 0.001", false, L"1000.001", {}, 0, 1000.001, false},
      {"cells, renamed only", true, nullptr, {}, 0, 1000.0, true},
  };
  for (const auto& c : cases) {
    messages.clear();
    icons.clear();
    buttons.clear();
    answers = c.answers;
    CGeoZGrid g;
    g.SetName(CString(L"Pad"));
    g.SetGrid(1000.0, 2000.0, 0.0, 2.0, 100, 50);
    g.SetColorInterval(0.25);
    g.SetColorOffset(101.5);
    if (c.cells)
      Fill(g);
    CGridPropertiesDlg dialog(&project);
    dialog.m_pGrid = &g;
    const bool refuses = !c.answers.empty() && c.answers.front() == IDCANCEL;
    std::vector<std::function<void()>> steps;
    if (c.originX) {
      steps.push_back([&] { TypeIn(dialog, IDC_GS_ORIGIN_X, c.originX); });
      steps.push_back([&] { Leave(dialog, IDC_GS_ORIGIN_X); });
    }
    steps.push_back([&] { TypeIn(dialog, IDC_GS_NAME, L"Renamed"); });
    steps.push_back([&] { Leave(dialog, IDC_GS_NAME); });
    steps.push_back([&] { Press(IDOK); });
    if (refuses)
      steps.push_back([&] { Press(IDCANCEL); });
    const INT_PTR result = RunModal(dialog, steps);
    EXPECT_EQ(result, refuses ? IDCANCEL : IDOK) << c.what;
    int asked = 0;
    for (std::size_t i = 0; i < messages.size(); ++i)
      if (messages[i] == question) {
        ++asked;
        EXPECT_EQ(icons[i], UINT(MB_ICONERROR)) << c.what;
        EXPECT_EQ(buttons[i], UINT(MB_OKCANCEL)) << c.what;
      }
    EXPECT_EQ(asked, c.questions) << c.what;
    EXPECT_EQ(messages.size(), std::size_t(c.questions)) << c.what;
    EXPECT_NEAR(g.OriginX(), c.originAfter, 1e-9) << c.what;
    EXPECT_EQ(g.DataCount() != 0, c.cellsAfter) << c.what;
    EXPECT_EQ(g.Name(), CString(L"Renamed")) << c.what;
    EXPECT_EQ(g.ColorInterval(), 0.25) << c.what;
    EXPECT_EQ(g.ColorOffset(), 101.5) << c.what;
    EXPECT_EQ(g.DimensionX(), 100) << c.what;
  }
}

// Cancel leaves the grid as it was, whatever was typed.
TEST_F(GridPropertiesDlgTest, CancelWritesNothing)
{
  Fill(grid);
  CGridPropertiesDlg dialog(&project);
  dialog.m_pGrid = &grid;
  const INT_PTR result =
      RunModal(dialog, {[&] { TypeIn(dialog, IDC_GS_NAME, L"Other"); },
                        [&] { TypeIn(dialog, IDC_GS_INTERVAL, L"0.5"); },
                        [&] { Leave(dialog, IDC_GS_INTERVAL); }, [&] { Press(IDCANCEL); }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(grid.Name(), CString(L"Pad"));
  EXPECT_DOUBLE_EQ(grid.Interval(), 2.0);
  EXPECT_EQ(grid.DimensionX(), 100);
  EXPECT_NE(grid.DataCount(), 0u);
}

// Escape in the definition page ends the dialog with Cancel.
TEST_F(GridPropertiesDlgTest, EscapeInThePageCancels)
{
  CGridPropertiesDlg dialog(&project);
  dialog.m_pGrid = &grid;
  const INT_PTR result = RunModal(dialog, {[&] {
                                    ::SetFocus(PageItem(dialog, IDC_GS_NAME));
                                    platform::gui::InjectKeyPress(VK_ESCAPE);
                                  }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(grid.Name(), CString(L"Pad"));
}

// The layer and visibility given load into their boxes ("<no layer>" offered, the three
// visibility words) and come back as chosen after OK.
TEST_F(GridPropertiesDlgTest, LayerAndVisibilityComeBackAsChosen)
{
  project.CreateNewLayer(CString(L"Ground"), 1, nullptr, nullptr);
  const std::uint16_t second = project.CreateNewLayer(CString(L"Design"), 2, nullptr, nullptr);
  CGridPropertiesDlg dialog(&project);
  dialog.m_pGrid = &grid;
  dialog.m_layer = second;
  dialog.m_visibility = 0x200;
  std::wstring layerShown, visibleShown;
  std::vector<std::wstring> visibilityTexts;
  const INT_PTR result = RunModal(dialog, {[&] {
                                    layerShown = PageText(dialog, IDC_GS_LAYER);
                                    visibleShown = PageText(dialog, IDC_GS_VISIBLE);
                                    HWND box = PageItem(dialog, IDC_GS_VISIBLE);
                                    for (int i = 0; i < ::SendMessageW(box, CB_GETCOUNT, 0, 0); ++i) {
                                      wchar_t text[64] = {};
                                      ::SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                                      visibilityTexts.push_back(text);
                                    }
                                    ::SendMessageW(box, CB_SETCURSEL, 2, 0);
                                    CLayerCombo& layers = dialog.Tabs().Definition().m_layer;
                                    for (int i = 0; i < layers.GetCount(); ++i)
                                      if (layers.EntryId(i) == CLayerCombo::kNoLayer)
                                        layers.SetCurSel(i);
                                    Press(IDOK);
                                  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(layerShown, L"Design");
  EXPECT_EQ(visibleShown, L"No");
  EXPECT_EQ(visibilityTexts, (std::vector<std::wstring>{L"Yes", L"No", L"As per layer"}));
  EXPECT_EQ(dialog.m_layer, 0xFFFF) << "<no layer>";
  EXPECT_EQ(dialog.m_visibility, 0x400);
}

// OK with an empty name while "Display" is shown brings "Parameters" back with the refusal and
// keeps the dialog open.
TEST_F(GridPropertiesDlgTest, AFailedOkShowsTheParametersPage)
{
  grid.SetName(CString());
  CGridPropertiesDlg dialog(&project);
  dialog.m_pGrid = &grid;
  bool definitionHiddenOnDisplay = false, definitionShownAfter = false;
  int selectedAfter = -1;
  const INT_PTR result =
      RunModal(dialog, {[&] {
                          dialog.Tabs().SetCurSel(1);
                          dialog.Tabs().ShowSelectedPage();
                          definitionHiddenOnDisplay = !::IsWindowVisible(dialog.Tabs().Definition().m_hWnd);
                          Press(IDOK);
                        },
                        [&] {
                          selectedAfter = dialog.Tabs().GetCurSel();
                          definitionShownAfter =
                              ::IsWindowVisible(dialog.Tabs().Definition().m_hWnd) != FALSE;
                          Press(IDCANCEL);
                        }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(definitionHiddenOnDisplay);
  EXPECT_EQ(selectedAfter, 0);
  EXPECT_TRUE(definitionShownAfter);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Grid name cannot be left empty!");
}

// The "Display" tab is the colouring page: it lists "Dozer productivity" in mine projects only,
// and its real-time box is enabled only for the project's current grid (a new grid is not).
TEST_F(GridPropertiesDlgTest, TheDisplayPageFollowsTheProjectAndTheGrid)
{
  auto* current = new CGeoZGrid;
  current->SetName(CString(L"Current"));
  current->SetGrid(0.0, 0.0, 0.0, 1.0, 10, 10);
  project.AddSurface(geosurf_Grid, current, 0xFFFF, 0x100, 0, 0, nullptr);
  project.SetCurrentGridIndex(0);
  const std::wstring dozer = velmora::ResourceString(IDS_GC_MODE_DOZER).GetString();
  const struct {
    bool mine;
    CGeoZGrid* grid;
    bool realTime;
  } cases[] = {{false, &grid, false}, {true, &grid, false}, {false, current, true}, {true, current, true}};
  for (const auto& c : cases) {
    CGridPropertiesDlg dialog(&project);
    dialog.m_pGrid = c.grid;
    dialog.m_mineProject = c.mine;
    std::vector<std::wstring> modes;
    bool realTime = !c.realTime, made = false;
    RunModal(dialog, {[&] {
               CGridColorationDlg& page = dialog.Tabs().Coloration();
               made = page.m_hWnd != nullptr;
               for (int i = 0; made && i < page.m_modeCombo.GetCount(); ++i) {
                 CString text;
                 page.m_modeCombo.GetLBText(i, text);
                 modes.push_back(text.GetString());
               }
               realTime = made && ::IsWindowEnabled(::GetDlgItem(page.m_hWnd, IDC_GC_REAL_TIME));
               Press(IDCANCEL);
             }});
    ASSERT_TRUE(made);
    EXPECT_FALSE(modes.empty());
    EXPECT_EQ(std::count(modes.begin(), modes.end(), dozer), c.mine ? 1 : 0) << c.mine;
    EXPECT_EQ(realTime, c.realTime) << c.mine << " current " << (c.grid == current);
  }
}

// OK with "Display" shown saves both pages: the definition into the grid and the colouring the
// page holds (here the grid's own, unchanged) back into it.
TEST_F(GridPropertiesDlgTest, OkOnTheDisplayTabSavesBothPages)
{
  grid.SetColorInterval(0.5);
  grid.SetColorOffset(100.0);
  grid.SetType(geogrid_MultiColorElevations);
  CGridPropertiesDlg dialog(&project);
  dialog.m_pGrid = &grid;
  const INT_PTR result = RunModal(dialog, {[&] { TypeIn(dialog, IDC_GS_NAME, L"Shown"); },
                                           [&] {
                                             dialog.Tabs().SetCurSel(1);
                                             dialog.Tabs().ShowSelectedPage();
                                           },
                                           [&] { Press(IDOK); }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(grid.Name(), CString(L"Shown"));
  EXPECT_DOUBLE_EQ(grid.ColorInterval(), 0.5);
  EXPECT_DOUBLE_EQ(grid.ColorOffset(), 100.0);
  EXPECT_EQ(grid.GetType(), geogrid_MultiColorElevations);
  EXPECT_EQ(grid.DimensionX(), 100);
}

// OK with the on-grade tolerance or the pass-difference step emptied on "Display" is refused as
// the Grid Options sheet refuses it: the dialog stays open on "Display" and the grid keeps its
// name, geometry and colouring.
TEST_F(GridPropertiesDlgTest, OkRefusesAnEmptyToleranceOrStepAndWritesNothing)
{
  for (int emptied : {IDC_GC_TOLERANCE, IDC_GC_STEP}) {
    SCOPED_TRACE(emptied);
    messages.clear();
    grid.SetName(CString(L"Pad"));
    grid.SetTolerances(0.05, 0.02);
    grid.SetType(geogrid_PreviousPassHeightDiff);
    CGridPropertiesDlg dialog(&project);
    dialog.m_pGrid = &grid;
    int selectedAfter = -1;
    bool openAfter = false;
    const INT_PTR result = RunModal(dialog, {[&] { TypeIn(dialog, IDC_GS_NAME, L"Renamed"); },
                                             [&] {
                                               dialog.Tabs().SetCurSel(1);
                                               dialog.Tabs().ShowSelectedPage();
                                               HWND edit =
                                                   ::GetDlgItem(dialog.Tabs().Coloration().m_hWnd, emptied);
                                               ::SetFocus(edit);
                                               ::SendMessageW(edit, EM_SETSEL, 0, -1);
                                               platform::gui::InjectKeyPress(VK_DELETE);
                                             },
                                             [&] { Press(IDOK); },
                                             [&] {
                                               openAfter = ::IsWindow(dialog.m_hWnd) != FALSE;
                                               selectedAfter = openAfter ? dialog.Tabs().GetCurSel() : -1;
                                               if (openAfter)
                                                 Press(IDCANCEL);
                                             }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(selectedAfter, 1) << "the page with the empty edit stays shown";
    EXPECT_EQ(messages, (std::vector<std::wstring>{L"Null value not allowed"}));
    EXPECT_EQ(grid.Name(), CString(L"Pad"));
    EXPECT_DOUBLE_EQ(grid.FirstTolerance(), 0.05);
    EXPECT_DOUBLE_EQ(grid.SecondTolerance(), 0.02);
  }
}

// The real-time updates page enables its machine list and its "All" and "None" boxes only while
// its first box is ticked.
TEST_F(GridPropertiesDlgTest, RealTimeUpdatesEnableTheMachineChoices)
{
  CGridPropertiesDlg dialog(&project);
  dialog.m_pGrid = &grid;
  std::vector<bool> seen;
  RunModal(dialog, {[&] {
             HWND page = dialog.Tabs().Updates().m_hWnd;
             auto state = [&] {
               for (int id : {IDC_RTU_MACHINES, IDC_RTU_ALL, IDC_RTU_NONE})
                 seen.push_back(::IsWindowEnabled(::GetDlgItem(page, id)) != FALSE);
             };
             state();
             ::SendMessageW(::GetDlgItem(page, IDC_RTU_SHOW), BM_CLICK, 0, 0);
             state();
             ::SendMessageW(::GetDlgItem(page, IDC_RTU_SHOW), BM_CLICK, 0, 0);
             state();
             Press(IDCANCEL);
           }});
  EXPECT_EQ(seen, (std::vector<bool>{false, false, false, true, true, true, false, false, false}));
}
// The page lies over the tab control's display area and is drawn there: the extent text and
// the cell count show on the screen (the tab control does not paint over them).
TEST_F(GridPropertiesDlgTest, ThePageIsDrawnOverTheTabControl)
{
  CGridPropertiesDlg dialog(&project);
  dialog.m_pGrid = &grid;
  std::vector<int> dark;
  bool inside = false;
  RunModal(dialog, {[&] {},
                    [&] {
                      RECT area{};
                      ::GetWindowRect(dialog.Tabs().m_hWnd, &area);
                      platform::gui::ComposeScreen();
                      HDC screen = ::GetDC(nullptr);
                      for (int id : {IDC_GS_EXTENT_X, IDC_GS_DIMENSION_X, IDC_GS_LAYER}) {
                        RECT r{};
                        ::GetWindowRect(PageItem(dialog, id), &r);
                        inside = r.left > area.left && r.bottom < area.bottom;
                        int n = 0;
                        for (int y = r.top + 1; y < r.bottom - 1; ++y)
                          for (int x = r.left + 1; x < r.right - 1; ++x)
                            n += (::GetPixel(screen, x, y) & 0xFFFFFF) < 0x404040 ? 1 : 0;
                        dark.push_back(n);
                      }
                      ::ReleaseDC(nullptr, screen);
                      Press(IDCANCEL);
                    }});
  EXPECT_TRUE(inside);
  ASSERT_EQ(dark.size(), 3u);
  for (int n : dark)
    EXPECT_GT(n, 5) << "text drawn";
}

// A cell count typed shows its extent once the focus leaves it (count x the cell size).
TEST_F(GridPropertiesDlgTest, ACellCountShowsItsExtentWhenLeft)
{
  CGridPropertiesDlg dialog(&project);
  dialog.m_pGrid = &grid;
  std::wstring extentX, extentY;
  RunModal(dialog,
           {[&] { TypeIn(dialog, IDC_GS_DIMENSION_X, L"25"); }, [&] { Leave(dialog, IDC_GS_DIMENSION_X); },
            [&] { TypeIn(dialog, IDC_GS_DIMENSION_Y, L"7"); }, [&] { Leave(dialog, IDC_GS_DIMENSION_Y); },
            [&] {
              extentX = PageText(dialog, IDC_GS_EXTENT_X);
              extentY = PageText(dialog, IDC_GS_EXTENT_Y);
              Press(IDCANCEL);
            }});
  const int decimals = CQuantityUnits::Instance()->HDistPrecision();
  EXPECT_EQ(extentX, HDistance(50.0, decimals));
  EXPECT_EQ(extentY, HDistance(14.0, decimals));
}

// Without a grid the page is empty and its edits disabled; OK has nothing to save and the
// dialog stays open.
TEST_F(GridPropertiesDlgTest, WithoutAGridThePageIsEmptyAndDisabled)
{
  CGridPropertiesDlg dialog(&project);
  std::vector<bool> enabled;
  std::vector<std::wstring> texts;
  const INT_PTR result = RunModal(
      dialog,
      {[&] {
         for (int id : {IDC_GS_NAME, IDC_GS_LAYER, IDC_GS_VISIBLE, IDC_GS_ORIGIN_X, IDC_GS_ORIGIN_Y,
                        IDC_GS_ORIENTATION, IDC_GS_INTERVAL, IDC_GS_DIMENSION_X, IDC_GS_DIMENSION_Y})
           enabled.push_back(::IsWindowEnabled(PageItem(dialog, id)) != FALSE);
         for (int id : {IDC_GS_NAME, IDC_GS_ORIGIN_X, IDC_GS_INTERVAL, IDC_GS_EXTENT_X, IDC_GS_EXTENT_Y})
           texts.push_back(PageText(dialog, id));
         Press(IDOK);
       },
       [&] { Press(IDCANCEL); }});
  EXPECT_EQ(result, IDCANCEL) << "OK kept the dialog open";
  EXPECT_EQ(enabled, std::vector<bool>(9, false));
  EXPECT_EQ(texts, std::vector<std::wstring>(5, L""));
}

// An emptied cell count stays empty when the cell size changes (nothing to rescale) and OK
// then refuses the missing value.
TEST_F(GridPropertiesDlgTest, AnEmptyCellCountIsNotRescaled)
{
  CGridPropertiesDlg dialog(&project);
  dialog.m_pGrid = &grid;
  std::wstring dimX, dimY;
  const INT_PTR result = RunModal(
      dialog, {[&] { TypeIn(dialog, IDC_GS_DIMENSION_X, L""); }, [&] { Leave(dialog, IDC_GS_DIMENSION_X); },
               [&] { TypeIn(dialog, IDC_GS_INTERVAL, L"0.5"); }, [&] { Leave(dialog, IDC_GS_INTERVAL); },
               [&] {
                 dimX = PageText(dialog, IDC_GS_DIMENSION_X);
                 dimY = PageText(dialog, IDC_GS_DIMENSION_Y);
                 Press(IDOK);
               },
               [&] { Press(IDCANCEL); }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dimX, L"");
  EXPECT_EQ(dimY, L"200");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), L"Null value not allowed");
  EXPECT_EQ(grid.DimensionX(), 100);
  EXPECT_DOUBLE_EQ(grid.Interval(), 2.0);
}

// Enter typed in the cell size edit takes the new size as OK does after leaving the edit: the
// cell counts are rescaled so the grid keeps its extents, they are not kept for the new size.
TEST_F(GridPropertiesDlgTest, EnterInTheIntervalRescalesTheCellCountsAsOkDoes)
{
  const struct {
    const wchar_t* typed;
    double interval;
    int columns, rows;
  } cases[] = {
      {L"0.5", 0.5, 400, 200},
      {L"3", 3.0, 66, 33},
      {L"2.00005", 2.00005, 100, 50},
      {L"0.00005", 2.0, 100, 50},
  };
  for (const auto& c : cases) {
    messages.clear();
    CGeoZGrid g;
    g.SetName(CString(L"Pad"));
    g.SetGrid(1000.0, 2000.0, 0.0, 2.0, 100, 50);
    CGridPropertiesDlg dialog(&project);
    dialog.m_pGrid = &g;
    const INT_PTR result = RunModal(dialog, {[&] { TypeIn(dialog, IDC_GS_INTERVAL, c.typed); },
                                             [&] { platform::gui::InjectKeyPress(VK_RETURN); }});
    ASSERT_EQ(result, IDOK) << c.typed;
    EXPECT_DOUBLE_EQ(g.Interval(), c.interval) << c.typed;
    EXPECT_EQ(g.DimensionX(), c.columns) << c.typed;
    EXPECT_EQ(g.DimensionY(), c.rows) << c.typed;
    EXPECT_TRUE(messages.empty()) << c.typed;
  }
}

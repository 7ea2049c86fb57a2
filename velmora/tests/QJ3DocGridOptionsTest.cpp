// Grid > Options... on the project document: the "Grid Options" sheet run inside the command with
// real input, what it starts from, and the current grid after OK or Cancel.
#include "velmora/QJ3Doc.h"

#include "platform/gui/Input.h"
#include "project/QJ3File.h"
#include "tessam/GeoZGrid.h"
#include "testsupport/ModalScript.h"
#include "velmora/resources/GridPagesResource.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/tests/PolylineDialogsFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using velmora::test::DocFixture;
using velmora::test::TestDoc;

// The page of the active sheet: the child window that holds the display combo.
HWND ActivePage()
{
  HWND sheet = ::GetActiveWindow();
  for (HWND child = ::GetWindow(sheet, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::GetDlgItem(child, IDC_GC_DISPLAY_MODE))
      return child;
  return nullptr;
}

HWND GridOptionsItem(int id)
{
  return ::GetDlgItem(ActivePage(), id);
}

std::wstring TextOf(HWND window)
{
  wchar_t text[128] = {};
  ::GetWindowTextW(window, text, 128);
  return text;
}

// The last item of the display list chosen with the keyboard.
void ChooseLastMode()
{
  ::SetFocus(GridOptionsItem(IDC_GC_DISPLAY_MODE));
  platform::gui::InjectKeyPress(VK_END);
}

void TypeTolerance(const wchar_t* text)
{
  HWND edit = GridOptionsItem(IDC_GC_TOLERANCE);
  ::SetFocus(edit);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  for (const wchar_t* c = text; *c; ++c)
    platform::gui::InjectChar(*c);
}

void Press(int id)
{
  HWND sheet = ::GetActiveWindow();
  ::SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(sheet, id)));
}

class QJ3DocGridOptions : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    units = std::make_unique<velmora::test::MetresTypedIn>();
  }
  void TearDown() override
  {
    doc.reset();
    units.reset();
    platform::gui::ResetInputState();
    DocFixture::TearDown();
  }
  // A document of the type whose current grid shows passes with an on-grade tolerance of 0.05.
  CGeoZGrid* Open(const wchar_t* extension)
  {
    doc = NewDocument(extension);
    if (!doc)
      return nullptr;
    CQJ3File& project = *doc->Project();
    if (!project.CurrentGrid()) {
      project.AddGrid(new CGeoZGrid, 0xFFFF, 0x100, 0, 0);
      project.SetCurrentGridIndex(0);
    }
    CGeoZGrid* grid = project.CurrentGrid();
    if (grid) {
      grid->SetType(geogrid_NumberOfPasses);
      grid->SetTolerances(0.05, 0.02);
    }
    doc->SetModifiedFlag(FALSE);
    return grid;
  }
  bool Run(const std::vector<std::function<void()>>& steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    doc->Command(ID_GRID_OPTIONS);
    const bool done = script.Done() && !script.GaveUp();
    script.Stop();
    return done;
  }
  std::unique_ptr<TestDoc> doc;
  std::unique_ptr<velmora::test::MetresTypedIn> units;
};

} // namespace

TEST_F(QJ3DocGridOptions, OkWritesTheSheetsValuesIntoTheCurrentGrid)
{
  // A grid file lists five displays, a mine project six (the last: dozer productivity).
  const struct {
    const wchar_t* extension;
    int items;
    geogrid_GridType last;
  } cases[] = {{L".gd3", 5, geogrid_PreviousPassHeightDiff}, {L".ms3", 6, geogrid_DozerProductivity}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.extension));
    CGeoZGrid* grid = Open(c.extension);
    ASSERT_NE(grid, nullptr);
    std::wstring caption;
    LRESULT items = 0;
    bool allEnabled = false;
    std::wstring tolerance;
    ASSERT_TRUE(Run({[&] {
                       caption = TextOf(::GetActiveWindow());
                       items = ::SendMessageW(GridOptionsItem(IDC_GC_DISPLAY_MODE), CB_GETCOUNT, 0, 0);
                       tolerance = TextOf(GridOptionsItem(IDC_GC_TOLERANCE));
                       // Every edit is open whatever the mode.
                       allEnabled = true;
                       for (int id : {IDC_GC_TOLERANCE, IDC_GC_ORIGIN, IDC_GC_INTERVAL, IDC_GC_STEP})
                         allEnabled = allEnabled && ::IsWindowEnabled(GridOptionsItem(id));
                       ChooseLastMode();
                     },
                     [] { TypeTolerance(L"0.125"); }, [] { Press(IDOK); }}));
    EXPECT_EQ(caption, L"Grid Options");
    EXPECT_EQ(items, c.items);
    ASSERT_FALSE(tolerance.empty());
    EXPECT_DOUBLE_EQ(std::stod(tolerance), 0.05) << "the page starts from the grid";
    EXPECT_TRUE(allEnabled);
    EXPECT_EQ(grid->GetType(), c.last);
    EXPECT_DOUBLE_EQ(grid->FirstTolerance(), 0.125);
    EXPECT_DOUBLE_EQ(grid->SecondTolerance(), 0.02);
    EXPECT_TRUE(doc->IsModified()) << "the change is there to save";
  }
}

TEST_F(QJ3DocGridOptions, CancelAndARefusedOkLeaveTheGrid)
{
  CGeoZGrid* grid = Open(L".gd3");
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(Run({[] { ChooseLastMode(); }, [] { TypeTolerance(L"0.3"); }, [] { Press(IDCANCEL); }}));
  EXPECT_EQ(grid->GetType(), geogrid_NumberOfPasses);
  EXPECT_DOUBLE_EQ(grid->FirstTolerance(), 0.05);
  EXPECT_FALSE(doc->IsModified());

  // An emptied tolerance is refused and the sheet stays; Cancel then leaves the grid.
  ASSERT_TRUE(Run({[] {
                     HWND edit = GridOptionsItem(IDC_GC_TOLERANCE);
                     ::SetFocus(edit);
                     ::SendMessageW(edit, EM_SETSEL, 0, -1);
                     platform::gui::InjectKeyPress(VK_DELETE);
                   },
                   [] { Press(IDOK); }, [] { Press(IDCANCEL); }}));
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), L"Null value not allowed");
  EXPECT_DOUBLE_EQ(grid->FirstTolerance(), 0.05);
}

// The options OK took are an undo step of their own: Redo of a change undone before cannot put
// the grid back as that change left it, Undo takes back only the options (the change before
// stays), Redo gives them back, and undoing a later change keeps them.
TEST_F(QJ3DocGridOptions, OkIsAnUndoStepOfItsOwn)
{
  ASSERT_NE(Open(L".gd3"), nullptr);
  CQJ3File& project = *doc->Project();
  doc->PushUndoState(IDS_UNDO_EDIT_GRID, IDS_REDO_EDIT_GRID);
  const auto grid = [&] { return project.CurrentGrid(); };
  // A change taken and undone: its Redo waits.
  grid()->SetName(CString(L"Renamed"));
  doc->PushUndoState(IDS_UNDO_EDIT_GRID, IDS_REDO_EDIT_GRID);
  doc->Undo();
  ASSERT_NE(grid(), nullptr);
  ASSERT_NE(grid()->Name(), CString(L"Renamed"));

  ASSERT_TRUE(Run({[] { TypeTolerance(L"0.125"); }, [] { Press(IDOK); }}));
  ASSERT_DOUBLE_EQ(grid()->FirstTolerance(), 0.125);
  doc->Redo();
  ASSERT_NE(grid(), nullptr);
  EXPECT_DOUBLE_EQ(grid()->FirstTolerance(), 0.125) << "Redo of the earlier change lost the options";

  doc->Undo();
  ASSERT_NE(grid(), nullptr);
  EXPECT_DOUBLE_EQ(grid()->FirstTolerance(), 0.05) << "Undo did not take the options back";
  EXPECT_EQ(grid()->GetType(), geogrid_NumberOfPasses);
  doc->Redo();
  ASSERT_NE(grid(), nullptr);
  EXPECT_DOUBLE_EQ(grid()->FirstTolerance(), 0.125) << "Redo did not give the options back";

  // A later change, undone, goes back to the grid as the options left it.
  grid()->SetName(CString(L"Later"));
  doc->PushUndoState(IDS_UNDO_EDIT_GRID, IDS_REDO_EDIT_GRID);
  doc->Undo();
  ASSERT_NE(grid(), nullptr);
  EXPECT_DOUBLE_EQ(grid()->FirstTolerance(), 0.125) << "undoing the later change took the options with it";
  EXPECT_TRUE(doc->IsModified());
}

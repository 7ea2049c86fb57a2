// The alignment table open onto a project's current alignment in the program's main frame on a
// headless screen: the current cell under clicks and keys, the in-place editors and the end of
// an edit, element edits with their conversions, add, insert and delete with their undo texts,
// the command states, the text export against golden files, and the printed page count on the
// PDF printer DC.
#include "velmora/views/AlignmentTableView.h"

#include "pemrin/InPlaceEditors.h"
#include "pemrin/PrintTitleBlock.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/CommDlg.h"
#include "platform/gui/GdiPrint.h"
#include "platform/mfc/Print.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoSpiral.h"
#include "testsupport/ModalScript.h"
#include "velmora/AppSettings.h"
#include "velmora/QJ3Doc.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/AlignmentTableResource.h"
#include "velmora/tests/ListViewTestSupport.h"
#include "velmora/tests/PlanViewFixture.h"
#include "velmora/tests/PrintPageSupport.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace alignment_table_view_test {

using velmora::test::PumpMessages;

// One element of a fixture road, chained from the end of the one before.
struct FixtureElement {
  // One of the georoad_Horz constants. AppendFixtureElement takes a value that is not a line, arc
  // or entry spiral as an exit spiral.
  int type;
  // In metres, the unit the road holds. OpenTable sets the display to metres too, so 100.0 shows
  // as "100.000m".
  double length;
  // Unset for a line, whose case in AppendFixtureElement never reads it. Arcs and spirals must
  // give it.
  double radius = GEO_UNSET;
  // Read for spirals alone. GEO_INFINITE makes a simple spiral that joins a straight; a finite
  // value makes a compound one, which the table names "Spiral CS-SC".
  double radius2 = GEO_INFINITE;
  // 1 turns right, and the table shows it as "Right". Fixtures that need the other hand pass 0.
  int direction = 1;
};

// What the road holds for an element.
struct Shape {
  // The defaults are marks that no real element carries, so a field the element's type lacks stays
  // recognisable: a line keeps radius GEO_UNSET and direction -1, and an arc keeps radius2
  // GEO_UNSET.
  int type = georoad_HorzNone;
  double station = GEO_UNSET, north = GEO_UNSET, east = GEO_UNSET, azimuth = GEO_UNSET;
  double length = GEO_UNSET, radius = GEO_UNSET, radius2 = GEO_UNSET;
  int direction = -1;
};

// Reads the element back from the road itself rather than from the table's cells, so a test can
// tell a change of the data from a change of the display. The result is a copy, which stays valid
// as a "before" value when the road is edited later.
Shape ShapeOf(CGeoRoad* road, int n)
{
  Shape s;
  // A row off either end gives the default Shape. A test that expected an element there then fails
  // on its type or values instead of reading past the road.
  if (!road || n < 0 || n >= road->NumberHorizontalElements())
    return s;
  const unsigned i = static_cast<unsigned>(n);
  // The type has to be known before the element is fetched, because GetNthHorizontal fills an
  // object through a pointer and that object must be of the class that belongs to the type.
  s.type = road->NthHorizontalType(i);
  CGeoPoint start;
  switch (s.type) {
  case georoad_HorzLine: {
    CGeoLine e;
    road->GetNthHorizontal(i, s.type, s.station, start, s.azimuth, &e);
    s.length = e.GridHDistance();
    break;
  }
  case georoad_HorzArc: {
    CGeoArc e;
    road->GetNthHorizontal(i, s.type, s.station, start, s.azimuth, &e);
    s.length = e.GridArcLength();
    s.radius = e.Radius();
    s.direction = e.Direction();
    break;
  }
  case georoad_HorzEntrySpiral: {
    CGeoEntrySpiral e;
    road->GetNthHorizontal(i, s.type, s.station, start, s.azimuth, &e);
    s.length = e.Length();
    s.radius = e.Radius();
    s.radius2 = e.Radius2();
    s.direction = e.Direction();
    break;
  }
  case georoad_HorzExitSpiral: {
    CGeoExitSpiral e;
    road->GetNthHorizontal(i, s.type, s.station, start, s.azimuth, &e);
    s.length = e.Length();
    s.radius = e.Radius();
    s.radius2 = e.Radius2();
    s.direction = e.Direction();
    break;
  }
  default:
    break;
  }
  // The start comes back as a point, so its grid north and east are taken out once here for all
  // element types.
  geo_nee nee{};
  start.GetGrid(nee);
  s.north = nee.north;
  s.east = nee.east;
  return s;
}

// Adds one element at the given start and azimuth. The ASSERT macros need a function returning
// void, and a failure leaves this helper alone: OpenTable carries on with the next element, with
// the test already marked as failed.
void AppendFixtureElement(CGeoRoad& road, const FixtureElement& p, const CGeoPoint& start, double azimuth)
{
  switch (p.type) {
  case georoad_HorzLine: {
    CGeoLine e;
    e.Set(start, azimuth, p.length, 0.0);
    ASSERT_TRUE(road.AddHorizontal(p.type, &e));
    break;
  }
  case georoad_HorzArc: {
    CGeoArc e;
    // The argument order differs between the classes: an arc takes radius, length, direction,
    // while the spirals below take direction, radius, length, radius2. Swapped numbers would still
    // compile.
    e.Set(start, azimuth, p.radius, p.length, p.direction, 0.0);
    ASSERT_TRUE(road.AddHorizontal(p.type, &e));
    break;
  }
  case georoad_HorzEntrySpiral: {
    CGeoEntrySpiral e;
    e.Set(start, azimuth, p.direction, p.radius, p.length, p.radius2);
    ASSERT_TRUE(road.AddHorizontal(p.type, &e));
    break;
  }
  // Handles the exit spiral. The element is always a CGeoExitSpiral here, but the type passed on
  // is still the caller's p.type.
  default: {
    CGeoExitSpiral e;
    e.Set(start, azimuth, p.direction, p.radius, p.length, p.radius2);
    ASSERT_TRUE(road.AddHorizontal(p.type, &e));
    break;
  }
  }
}

// A line, an arc and the two spirals: the fixture most tests open.
const std::vector<FixtureElement> kMixed = {
    {georoad_HorzLine, 100.0},
    {georoad_HorzEntrySpiral, 30.0, 200.0},
    {georoad_HorzArc, 50.0, 200.0},
    {georoad_HorzExitSpiral, 30.0, 200.0},
};
// Three lengths that all differ, so a check on a length also shows which element stands in a row
// after an insert or delete. The stations run 0, 120, 182.5, and the arc turns the other way from
// those of kMixed.
const std::vector<FixtureElement> kThree = {
    {georoad_HorzLine, 120.0},
    {georoad_HorzArc, 62.5, 150.0, GEO_INFINITE, 0},
    {georoad_HorzLine, 80.25},
};

// Shared ground for the table tests. OpenTable builds a road, saves it in a project and opens the
// table over it; the tests then drive the window with messages and read the outcome from the road,
// the cells, the undo text and the recorded message boxes. Road, UndoText and the unit settings
// work on doc, so they need a successful OpenTable first.
class AlignmentTableViewTest : public velmora::test::PlanViewFixture {
protected:
  void SetUp() override
  {
    PlanViewFixture::SetUp();
    CQuantityUnits* units = CQuantityUnits::Instance();
    // The units object is a single instance that outlives the test, so its settings are kept here
    // and put back in TearDown. Otherwise a test that switches to feet and inches could change
    // what the next one displays.
    savedCoords = units->Coords();
    savedH = units->HorizontalDistance();
    // No box is ever shown: its text goes into asked and the call returns at once, which keeps a
    // headless run from waiting. Yes/No questions get the test's chosen answer and the other boxes
    // checked here are simply acknowledged with IDOK.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      asked.emplace_back(text ? text : L"");
      return (type & MB_YESNO) == MB_YESNO ? answer : IDOK;
    });
  }
  void TearDown() override
  {
    // The hook holds this fixture's address, so it goes before the fixture does.
    platform::mfc::SetMessageBoxHook({});
    PlanViewFixture::TearDown();
    // Released after the base teardown, so that a table frame still open until then keeps the
    // template it was created from.
    tableTemplate.reset();
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->SetCoords(savedCoords);
    units->SetHorizontalDistance(savedH);
  }

  // A project whose current alignment "Main line" holds the elements (from N 1000, E 500 on
  // azimuth 0.3), or no alignment at all; the table opened over it.
  CAlignmentTableView* OpenTable(const std::vector<FixtureElement>& elements, bool withAlignment = true,
                                 int coords = 0, const char* projectName = "table.qj3")
  {
    CQJ3File project;
    if (withAlignment) {
      auto* road = new CGeoRoad();
      road->SetName(CString(L"Main line"));
      road->SetPOBInfo(0.0, 1000.0, 500.0, road->StationInterval(), false);
      // The first element starts on the same N 1000, E 500 as the point of beginning set above. If
      // the two differed, the road's start and its first element would disagree.
      CGeoPoint at(1000.0, 500.0, GEO_UNSET);
      double azimuth = 0.3;
      for (const FixtureElement& p : elements) {
        AppendFixtureElement(*road, p, at, azimuth);
        // Each element begins where the road now ends and on the azimuth it ends with, so the
        // fixture is continuous and tangent at each joint. The azimuth edits depend on that, since
        // they look at how a joint behaves afterwards.
        at = road->EndPtHorizontal();
        azimuth = road->EndAzimuthHorizontal();
      }
      // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns
      // a value. The callers' ASSERT_NE on the returned pointer stops the test when opening fails.
      EXPECT_TRUE(project.AddAlignment(road, 0xFFFF, 0x100, 0, 0));
      project.SetCurrentAlignmentIndex(0);
    }
    CQJ3PlanView* plan = Open(project, projectName);
    if (!plan)
      return nullptr;
    doc = plan->GetDocument();
    // Set after the project is open and before the table's frame exists, so the table starts with
    // this coordinate order and with metres.
    doc->Units()->SetCoords(static_cast<units_Coords>(coords));
    doc->Units()->SetHorizontalDistance(hdist_Meters);
    // The table's own window kind over the open project, as the program's template makes it.
    tableTemplate = std::make_unique<CMultiDocTemplate>(IDR_DOC_PROJECT, RUNTIME_CLASS(CQJ3Doc),
                                                        RUNTIME_CLASS(CMDIChildWndEx),
                                                        RUNTIME_CLASS(CAlignmentTableView));
    // Passing the document that is already open makes a second frame over it beside the plan view,
    // so both windows share one project and one undo history.
    CFrameWnd* child = tableTemplate->CreateNewFrame(doc, nullptr);
    if (!child)
      return nullptr;
    // This is the step that sends the views their initial update. CreateNewFrame alone would leave
    // the table without its first filling.
    tableTemplate->InitialUpdateFrame(child, doc, TRUE);
    PumpMessages();
    auto* table = dynamic_cast<CAlignmentTableView*>(child->GetActiveView());
    if (table) {
      // Ten columns of 80 take 800 of the 900 pixels, so every cell can be clicked without
      // scrolling sideways.
      child->MoveWindow(0, 0, 900, 500);
      for (int c = 0; c < CAlignmentTableView::kColumns; ++c)
        table->GetListCtrl().SetColumnWidth(c, 80);
      PumpMessages();
    }
    // Null when the frame's active view is not the table, which the callers catch with ASSERT_NE.
    return table;
  }
  // Looked up afresh at each call, so a check made after an undo or a reopened project does not
  // rest on a road pointer taken earlier.
  CGeoRoad* Road() { return doc->Project()->CurrentAlignment(); }

  static CPoint CellPoint(CAlignmentTableView* table, int row, int column)
  {
    return velmora::test::ListCellPoint(table, row, column, 10);
  }
  static void Click(CAlignmentTableView* table, int row, int column)
  {
    velmora::test::ClickListCell(table, row, column, 10);
  }
  static void Key(CAlignmentTableView* table, UINT key) { velmora::test::PressListKey(table, key); }
  static void Type(CAlignmentTableView* table, wchar_t c)
  {
    // Sends the character alone, with no key-down before it, to reach the path by which typing
    // opens an editor. The messages that this posts are then run before the test looks.
    table->SendMessage(WM_CHAR, c, 1);
    PumpMessages();
  }
  // The open editor over the table, if any.
  static HWND Editor(CAlignmentTableView* table) { return ::GetDlgItem(table->m_hWnd, CCellTableView::kEditorId); }
  static std::wstring TextOf(HWND window)
  {
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
  }
  // The end of an edit as the editors report it: to the top-level window, from the list.
  void EndEdit(CAlignmentTableView* table, int row, int column, const wchar_t* text, UINT state = 0)
  {
    // Reports an end of edit without any editor having been open, which lets a test name a row,
    // column, text and state freely, even a row that does not exist. Tests that leave out the
    // state expect the text to be applied.
    velmora::test::SendEndOfCellEdit(frame, table, CCellTableView::kEditorId, row, column, text, state);
  }
  CString UndoText()
  {
    // Asks the document for the menu item's state the way the frame does before showing the menu.
    // The recorded text names the latest undo step, so comparing it before and after an action
    // shows whether a differently named step was pushed.
    velmora::test::RecordingCmdUI ui;
    ui.m_nID = ID_EDIT_UNDO;
    ui.DoUpdate(doc, TRUE);
    return ui.text;
  }
  static bool Enabled(CAlignmentTableView* table, UINT id)
  {
    velmora::test::RecordingCmdUI ui;
    ui.m_nID = id;
    // TRUE disables a command that finds no handler, so a true result means the command is both
    // handled and allowed at this moment.
    ui.DoUpdate(table, TRUE);
    return ui.enabled;
  }

  // Not owned. It is null until OpenTable, or a test that opens its own window, sets it, and it is
  // replaced each time a loop opens the next project.
  CQJ3Doc* doc = nullptr;
  // Each OpenTable replaces the template and so destroys the one before. Tests that loop therefore
  // close all documents at the end of a round, before the next call.
  std::unique_ptr<CMultiDocTemplate> tableTemplate;
  // The texts of the message boxes in the order they came up. It keeps growing through a test, so
  // loops clear it before each case they count.
  std::vector<std::wstring> asked;
  // What a Yes/No question gets. The default is No, so a test has to ask for the Yes branch
  // explicitly.
  int answer = IDNO;
  units_Coords savedCoords = coords_NEE;
  units_HorizontalDistance savedH = hdist_Meters;
};

// ----- The current cell -----------------------------------------------------------------------

TEST_F(AlignmentTableViewTest, OpensWithTheFirstRowCurrent)
{
  CAlignmentTableView* table = OpenTable(kMixed);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetListCtrl().GetItemCount(), 4);
  EXPECT_EQ(table->CurrentRow(), 0);
  EXPECT_EQ(table->CurrentColumn(), 0);
  const DWORD style = static_cast<DWORD>(table->GetStyle());
  // All four flags must be set, which is why the masked value is compared with the whole mask and
  // not just with zero. With LVS_OWNERDATA the list stores no cell texts but asks the view for
  // them.
  EXPECT_EQ(style & (LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA),
            static_cast<DWORD>(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA));
  EXPECT_EQ(table->CellText(1, 1), L"Spiral TS-SC");
  EXPECT_EQ(table->CellText(2, 1), L"Curve PC-PT");
  EXPECT_EQ(table->CellText(3, 1), L"Spiral SC-ST");
  EXPECT_EQ(table->CellText(0, 2), L"") << "a line has no direction";
  EXPECT_EQ(table->CellText(2, 2), L"Right");
  EXPECT_EQ(table->CellText(0, 4), L"") << "a line's radius is infinite";
  EXPECT_EQ(table->CellText(1, 4), L"") << "an entry spiral from a tangent shows no radius in";
  // Column 4 is the radius at the element's start and column 5 the one at its end. An entry spiral
  // tightens from a straight to 200, so 200 stands in column 5; the exit spiral in row 3 has it in
  // column 4.
  EXPECT_EQ(table->CellText(1, 5), L"200.000m");
  EXPECT_EQ(table->CellText(3, 4), L"200.000m");
  EXPECT_EQ(table->CellText(0, 3), L"100.000m");
}

TEST_F(AlignmentTableViewTest, AClickMovesTheCurrentCellAndASecondClickEdits)
{
  CAlignmentTableView* table = OpenTable(kMixed);
  ASSERT_NE(table, nullptr);
  Click(table, 2, 3);
  EXPECT_EQ(table->CurrentRow(), 2);
  EXPECT_EQ(table->CurrentColumn(), 3);
  EXPECT_EQ(Editor(table), nullptr) << "the first click only moves";
  EXPECT_EQ(table->GetListCtrl().GetItemState(2, LVIS_FOCUSED | LVIS_SELECTED), static_cast<UINT>(LVIS_FOCUSED))
      << "the current row is focused, not selected";
  Click(table, 2, 3);
  HWND edit = Editor(table);
  ASSERT_NE(edit, nullptr) << "the second click edits";
  // The cell itself shows "50.000m"; the editor leaves out the unit, so what is typed is a plain
  // number.
  EXPECT_EQ(TextOf(edit), L"50.000") << "the length in display units";
  DWORD from = 0, to = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  // "50.000" has six characters, so 0 to 6 is all of it and the next key typed replaces it.
  EXPECT_EQ(to, 6u) << "the whole text selected";
  // A click on a cell that may not be edited moves there and opens nothing, even twice.
  table->SetFocus();
  // Giving the table the focus ends the editor opened above, so an editor found after the next
  // clicks could come only from them.
  PumpMessages();
  Click(table, 2, 9);
  Click(table, 2, 9);
  EXPECT_EQ(table->CurrentColumn(), 9);
  EXPECT_EQ(Editor(table), nullptr);
}

TEST_F(AlignmentTableViewTest, ColumnKeysWrapAtBothEnds)
{
  // With ten columns, a step right from 9 comes to 0 and a step left from 0 comes to 9. Tab goes
  // right, and left while Shift is held. The row must stay the same in each case, also when the
  // column wraps.
  struct Case {
    int start;
    UINT key;
    bool shift;
    int expected;
  } cases[] = {
      {9, VK_RIGHT, false, 0}, {0, VK_LEFT, false, 9}, {4, VK_RIGHT, false, 5}, {4, VK_LEFT, false, 3},
      {9, VK_TAB, false, 0},   {0, VK_TAB, true, 9},   {5, VK_TAB, true, 4},
  };
  CAlignmentTableView* table = OpenTable(kMixed);
  ASSERT_NE(table, nullptr);
  for (const Case& c : cases) {
    // Two of the cases start on column 0, where the case before them ended, so this is a second
    // click on the current cell. Row 1 is used because its station cannot be edited: on row 0 that
    // click would open an editor, which would then get the key.
    Click(table, 1, c.start);
    ASSERT_EQ(table->CurrentColumn(), c.start);
    if (c.shift)
      table->SendMessage(WM_KEYDOWN, VK_SHIFT, 1);
    Key(table, c.key);
    if (c.shift)
      table->SendMessage(WM_KEYUP, VK_SHIFT, 1);
    EXPECT_EQ(table->CurrentColumn(), c.expected) << "from " << c.start << " key " << c.key << " shift " << c.shift;
    EXPECT_EQ(table->CurrentRow(), 1);
    // The table follows Shift from the key messages it receives, so the key-up must clear it. If
    // it stayed set, the next plain Tab would go left.
    EXPECT_FALSE(table->ShiftHeld());
  }
}

TEST_F(AlignmentTableViewTest, ARightClickLeavesTheCurrentCell)
{
  CAlignmentTableView* table = OpenTable(kMixed);
  ASSERT_NE(table, nullptr);
  Click(table, 1, 3);
  auto rightClick = [&](int row, int column) {
    const CPoint p = CellPoint(table, row, column);
    // Both halves of the click are sent before any posted messages run, so the check sees the
    // state after a complete right click.
    table->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
    table->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    PumpMessages();
  };
  rightClick(2, 5);
  EXPECT_EQ(table->CurrentRow(), 1);
  EXPECT_EQ(table->CurrentColumn(), 3);
  EXPECT_EQ(table->GetListCtrl().GetItemState(2, LVIS_FOCUSED | LVIS_SELECTED), 0u) << "another row is unmarked";
  // This time the click is in the current row but another column: the row keeps its focus mark and
  // the column stays at 3.
  rightClick(1, 6);
  EXPECT_EQ(table->CurrentColumn(), 3);
  EXPECT_EQ(table->GetListCtrl().GetItemState(1, LVIS_FOCUSED | LVIS_SELECTED), static_cast<UINT>(LVIS_FOCUSED));
  EXPECT_EQ(Editor(table), nullptr);
}

TEST_F(AlignmentTableViewTest, RowKeysMoveTheCurrentRow)
{
  CAlignmentTableView* table = OpenTable(kMixed);
  ASSERT_NE(table, nullptr);
  Click(table, 0, 3);
  Key(table, VK_DOWN);
  EXPECT_EQ(table->CurrentRow(), 1);
  Key(table, VK_END);
  // Row 3 is the last of the four elements. The steps go 0, 1, 3, 2, 0, so each key is seen to
  // move the row from a different place.
  EXPECT_EQ(table->CurrentRow(), 3);
  Key(table, VK_UP);
  EXPECT_EQ(table->CurrentRow(), 2);
  Key(table, VK_HOME);
  EXPECT_EQ(table->CurrentRow(), 0);
  EXPECT_EQ(table->CurrentColumn(), 3) << "the column stays";
  EXPECT_EQ(table->GetListCtrl().GetItemState(0, LVIS_FOCUSED | LVIS_SELECTED), static_cast<UINT>(LVIS_FOCUSED));
}

TEST_F(AlignmentTableViewTest, ATypedCharacterOpensTheEditorWithItAndTheCaretAfter)
{
  CAlignmentTableView* table = OpenTable(kMixed);
  ASSERT_NE(table, nullptr);
  Click(table, 2, 3);
  Type(table, L'7');
  HWND edit = Editor(table);
  ASSERT_NE(edit, nullptr);
  // The character replaces the old length instead of joining it. "50.000" with a 7 added would be
  // a different number.
  EXPECT_EQ(TextOf(edit), L"7");
  DWORD from = 0, to = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  // From and to are both 1: nothing is selected and the caret stands behind the 7. Were the 7
  // selected, a second digit would overwrite it.
  EXPECT_EQ(from, 1u);
  EXPECT_EQ(to, 1u);
  // Enter accepts it: the arc is 7 long now.
  ::SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
  ::SendMessageW(edit, WM_CHAR, VK_RETURN, 1);
  PumpMessages();
  // Leaves the table with the focus, so the edit is certainly over before the road is read.
  table->SetFocus();
  PumpMessages();
  EXPECT_NEAR(ShapeOf(Road(), 2).length, 7.0, 1e-9);
  EXPECT_EQ(UndoText(), L"&Undo edit element\tCtrl+Z");
}

TEST_F(AlignmentTableViewTest, ScrollingCommitsTheOpenEditor)
{
  // Both directions are tried, since scrolling either way would move the cell away from under an
  // editor that stays at its old place.
  for (UINT message : {WM_VSCROLL, WM_HSCROLL}) {
    CAlignmentTableView* table = OpenTable(kMixed);
    ASSERT_NE(table, nullptr);
    Click(table, 0, 3);
    Type(table, L'9');
    ASSERT_NE(Editor(table), nullptr);
    table->SendMessage(message, SB_LINEDOWN, 0);
    PumpMessages();
    EXPECT_EQ(Editor(table), nullptr) << message;
    EXPECT_NEAR(ShapeOf(Road(), 0).length, 9.0, 1e-9) << message;
    // Closes the project before the next round, which opens one of the same name and replaces the
    // table's template.
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

TEST_F(AlignmentTableViewTest, WithoutACurrentRowF2AndTypingDoNothing)
{
  // Here the alignment exists but has no elements, so there is no row to be current. This differs
  // from a project without an alignment, where Add is disabled too.
  CAlignmentTableView* table = OpenTable({});
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->CurrentRow(), -1);
  Key(table, VK_F2);
  Type(table, L'5');
  EXPECT_EQ(Editor(table), nullptr);
  EXPECT_EQ(table->CurrentRow(), -1);
  EXPECT_EQ(Road()->NumberHorizontalElements(), 0);
}

TEST_F(AlignmentTableViewTest, F2EditsTheCurrentCellAndChoiceCellsGetALists)
{
  CAlignmentTableView* table = OpenTable(kMixed);
  ASSERT_NE(table, nullptr);
  Click(table, 2, 1);
  Key(table, VK_F2);
  HWND combo = Editor(table);
  ASSERT_NE(combo, nullptr);
  // The five types are Straight, the curve and the three spiral names TS-SC, SC-ST and CS-SC, with
  // the element's own type already chosen when the list opens.
  EXPECT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 1) << "Curve PC-PT";
  table->SetFocus();
  PumpMessages();
  Click(table, 2, 2);
  Key(table, VK_F2);
  // Fetched again, because the type list was closed when the focus went back to the table and its
  // handle is no longer good.
  combo = Editor(table);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 0) << "Right";
}

TEST_F(AlignmentTableViewTest, AChoiceMadeInTheDropDownListRebuildsTheElement)
{
  CAlignmentTableView* table = OpenTable(kThree);
  ASSERT_NE(table, nullptr);
  Click(table, 2, 1);
  Click(table, 2, 1);
  HWND combo = Editor(table);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 0) << "Straight";
  ::SendMessageW(combo, CB_SETCURSEL, 1, 0);
  // Setting the selection by message notifies nobody, so it is the loss of focus that ends the
  // editor and hands the chosen type over.
  table->SetFocus();
  PumpMessages();
  EXPECT_EQ(Editor(table), nullptr);
  const Shape s = ShapeOf(Road(), 2);
  EXPECT_EQ(s.type, georoad_HorzArc);
  // A straight has no radius to carry over, so its length stands in for it: the third element of
  // kThree is 80.25 long and becomes a curve of radius 80.25.
  EXPECT_NEAR(s.radius, 80.25, 1e-9) << "a line's length becomes the radius";
  EXPECT_EQ(s.direction, 1);
  EXPECT_EQ(table->CellText(2, 1), L"Curve PC-PT");
}

TEST_F(AlignmentTableViewTest, TheEndOfAnEditIsSortedByHowItEnded)
{
  struct Case {
    const wchar_t* text;
    UINT state;
    int row;
    // Whether the "Invalid entry" box must come up. Of all the endings only a refused text is
    // reported to the user.
    bool invalidEntry;
    double length;
  } cases[] = {
      {L"", inplaceEnd_Refused, 2, true, 50.0},    // a refused text says so
      {L"", inplaceEnd_Cancelled, 2, false, 50.0}, // a cancel changes nothing
      {L"", inplaceEnd_Accepted, 2, false, 50.0},  // nor does an accepted empty text
      {L"12", inplaceEnd_Accepted, 4, false, 50.0}, // a row beyond the elements is ignored
      {L"12", inplaceEnd_Accepted, 2, false, 12.0},
  };
  CAlignmentTableView* table = OpenTable(kMixed);
  ASSERT_NE(table, nullptr);
  // The cases share one table, and the edit that takes effect comes last. The ones before it rely
  // on the arc still being 50 long. Row 4 is the first row past the four elements.
  for (const Case& c : cases) {
    asked.clear();
    const CString undoBefore = UndoText();
    EndEdit(table, c.row, 3, c.text, c.state);
    EXPECT_EQ(asked.size(), c.invalidEntry ? 1u : 0u) << c.state << " row " << c.row;
    if (c.invalidEntry && !asked.empty()) {
      EXPECT_EQ(asked[0], L"Invalid entry");
    }
    EXPECT_NEAR(ShapeOf(Road(), 2).length, c.length, 1e-9) << c.state << " row " << c.row;
    // Where the length stays at 50, the undo text must stay as well, so an edit that changed
    // nothing leaves no step for the user to undo.
    if (c.length == 50.0) {
      EXPECT_EQ(UndoText(), undoBefore) << "no undo step";
    }
  }
}

TEST_F(AlignmentTableViewTest, AnEditAppliesToTheRowItNamesAfterACancelledEditElsewhere)
{
  CAlignmentTableView* table = OpenTable({{georoad_HorzLine, 100.0},
                                          {georoad_HorzEntrySpiral, 30.0, 200.0},
                                          {georoad_HorzArc, 50.0, 200.0},
                                          {georoad_HorzExitSpiral, 30.0, 350.0, GEO_INFINITE, 0}});
  ASSERT_NE(table, nullptr);
  // Row 3 is made to differ from row 1 in radius (350 against 200) and in direction, so values
  // left over from the cancelled edit would show up in the spiral edited next.
  Click(table, 3, 3);
  Click(table, 3, 3);
  HWND edit = Editor(table);
  ASSERT_NE(edit, nullptr);
  ::SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 1);
  ::SendMessageW(edit, WM_CHAR, VK_ESCAPE, 1);
  PumpMessages();
  table->SetFocus();
  PumpMessages();
  EXPECT_NEAR(ShapeOf(Road(), 3).length, 30.0, 1e-9) << "the cancel changed nothing";
  const Shape before = ShapeOf(Road(), 1);
  // Names row 1 although row 3 is still the current one. The row in the report decides which
  // element is rebuilt.
  EndEdit(table, 1, 3, L"25");
  const Shape after = ShapeOf(Road(), 1);
  EXPECT_EQ(after.type, georoad_HorzEntrySpiral);
  EXPECT_NEAR(after.length, 25.0, 1e-9);
  EXPECT_NEAR(after.radius, before.radius, 1e-9) << "its own radius, not the cancelled row's";
  EXPECT_EQ(after.direction, before.direction);
  // The start is held while the length goes from 30 to 25, so the change falls on the far end.
  EXPECT_NEAR(after.north, before.north, 1e-9);
  EXPECT_NEAR(after.east, before.east, 1e-9);
}

TEST_F(AlignmentTableViewTest, CurrentCellColoursFollowTheEditabilityRule)
{
  CAlignmentTableView* table = OpenTable(kMixed);
  ASSERT_NE(table, nullptr);
  const COLORREF yellow = RGB(255, 255, 0), red = RGB(255, 0, 0), silver = RGB(192, 192, 192),
                 white = RGB(255, 255, 255);
  // Yellow marks a current cell that can be edited and red one that cannot. Station and start
  // coordinates can be edited in the first row alone. A line has no direction; an arc takes its
  // radius in column 4, a simple entry spiral in column 5 and a simple exit spiral in column 4.
  // The chord of cells in column 9 is never editable.
  struct Case {
    int row, column;
    COLORREF current;
  } cases[] = {
      {0, 0, yellow}, {0, 6, yellow}, {0, 7, yellow}, {1, 0, red},    {1, 6, red},   {1, 7, red},
      {0, 9, red},    {2, 9, red},    {0, 2, red},    {2, 2, yellow}, {2, 4, yellow}, {2, 5, red},
      {1, 4, red},    {1, 5, yellow}, {3, 4, yellow}, {3, 5, red},    {1, 8, yellow}, {3, 1, yellow},
  };
  for (const Case& c : cases) {
    Click(table, c.row, c.column);
    EXPECT_EQ(table->CellBackground(c.row, c.column), c.current) << c.row << "," << c.column;
    // The rest of the current row is silver and the other rows are white. The neighbour column and
    // row are picked so that they never fall on the clicked cell itself.
    EXPECT_EQ(table->CellBackground(c.row, c.column == 0 ? 1 : 0), silver);
    EXPECT_EQ(table->CellBackground(c.row == 0 ? 1 : 0, c.column), white);
  }
}

TEST_F(AlignmentTableViewTest, TheCoordinateOrderRetitlesColumnsAtTheNextRepaint)
{
  CAlignmentTableView* table = OpenTable(kMixed);
  ASSERT_NE(table, nullptr);
  // Reads the title from the list control and not from the view, because the point is whether the
  // control's own header was changed.
  auto heading = [&](int column) {
    wchar_t text[64] = {};
    LVCOLUMN lvc{};
    lvc.mask = LVCF_TEXT;
    lvc.pszText = text;
    lvc.cchTextMax = 64;
    table->GetListCtrl().GetColumn(column, &lvc);
    return std::wstring(text);
  };
  EXPECT_EQ(heading(6), L"Start N");
  EXPECT_EQ(heading(7), L"Start E");
  const CString north = table->CellText(0, 6), east = table->CellText(0, 7);
  EXPECT_EQ(north, L"1000.000m");
  EXPECT_EQ(east, L"500.000m");
  doc->Units()->SetCoords(coords_ENE);
  // Changing the units alone does not touch the table. Asking the list for a cell makes it ask the
  // view for the text, as a repaint does, and the view notices the new order then.
  table->GetListCtrl().GetItemText(0, 0);
  PumpMessages();
  EXPECT_EQ(heading(6), L"Start E");
  EXPECT_EQ(heading(7), L"Start N");
  // The values change places together with the titles: column 6 now shows 500.000m, the east that
  // stood in column 7.
  EXPECT_EQ(table->CellText(0, 6), east);
  doc->Units()->SetCoords(coords_XYZ);
  table->GetListCtrl().GetItemText(0, 0);
  // Checked without running any messages, so the new title is already in place when the request
  // for the cell's text returns.
  EXPECT_EQ(heading(6), L"Start X");
  EXPECT_EQ(heading(7), L"Start Y");
}

// ----- Element edits ----------------------------------------------------------------------

TEST_F(AlignmentTableViewTest, AddOnAnEmptyAlignmentThenCurveThenLength)
{
  CAlignmentTableView* table = OpenTable({});
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(Enabled(table, ID_AT_ADD_ELEMENT));
  EXPECT_FALSE(Enabled(table, ID_AT_INSERT_ELEMENT));
  EXPECT_FALSE(Enabled(table, ID_AT_DELETE_ELEMENT));
  table->SendMessage(WM_COMMAND, ID_AT_ADD_ELEMENT, 0);
  PumpMessages();
  ASSERT_EQ(Road()->NumberHorizontalElements(), 1);
  Shape s = ShapeOf(Road(), 0);
  EXPECT_EQ(s.type, georoad_HorzLine);
  EXPECT_NEAR(s.length, 0.00282843, 1e-12);
  // The first element of an empty road starts at 0, 0 on azimuth 0, not at the N 1000, E 500 that
  // OpenTable gave the road.
  EXPECT_NEAR(s.north, 0.0, 1e-12);
  EXPECT_NEAR(s.east, 0.0, 1e-12);
  EXPECT_NEAR(s.azimuth, 0.0, 1e-12);
  EXPECT_EQ(table->CurrentRow(), 0);
  // The new row becomes current on its length column, so the user can type the real length
  // straight away.
  EXPECT_EQ(table->CurrentColumn(), 3);
  EXPECT_EQ(table->GetListCtrl().GetItemCount(), 1);
  EXPECT_EQ(UndoText(), L"&Undo add element\tCtrl+Z");
  EXPECT_TRUE(Enabled(table, ID_AT_INSERT_ELEMENT));

  EndEdit(table, 0, 1, L"Curve PC-PT");
  s = ShapeOf(Road(), 0);
  EXPECT_EQ(s.type, georoad_HorzArc);
  // For a line this short the curve does not take the length, 0.00282843, as its radius; compare
  // the 80.25 line of kThree, which does.
  EXPECT_NEAR(s.radius, 0.00173205, 1e-12);
  EXPECT_NEAR(s.length, 0.00282843, 1e-9);
  EXPECT_EQ(s.direction, 1) << "a line becomes a right-hand curve";
  EXPECT_EQ(UndoText(), L"&Undo edit element\tCtrl+Z");

  EndEdit(table, 0, 3, L"50");
  s = ShapeOf(Road(), 0);
  EXPECT_EQ(s.type, georoad_HorzArc);
  // The radius follows here: typing a length of 50 into this tiny curve takes its radius from
  // 0.00173205 to 50 as well.
  EXPECT_NEAR(s.radius, 50.0, 1e-9);
  EXPECT_NEAR(s.length, 50.0, 1e-9);

  // Undo takes the length back.
  table->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
  PumpMessages();
  // One Undo takes back one edit: the length returns, while the step that made the line a curve is
  // not undone.
  EXPECT_NEAR(ShapeOf(Road(), 0).length, 0.00282843, 1e-9);
}

TEST_F(AlignmentTableViewTest, TypeAndRadiusEditsConvertSpirals)
{
  // A spiral keeps the smaller radius in radius and the larger in radius2; an entry spiral runs
  // from radius2 in to radius out, an exit spiral the other way. With an entry spiral of 100 and
  // 200, typing 80 as radius in gives 80 in and 100 out, so it now widens and becomes an exit
  // spiral of 80 and 100. Typing 150 gives 150 in and 100 out, which still tightens, so the type
  // stays.
  struct Case {
    const char* what;
    FixtureElement element;
    int column;
    const wchar_t* text;
    int type;
    // GEO_UNSET means the value is not checked in this case, for instance the radius of a line.
    // GEO_INFINITE in radius2 means the spiral must be a simple one.
    double radius, radius2;
  } cases[] = {
      {"arc to compound spiral", {georoad_HorzArc, 40.0, 100.0}, 1, L"Spiral CS-SC", georoad_HorzEntrySpiral, 100.0,
       200.0},
      {"entry spiral, radius in under its radius", {georoad_HorzEntrySpiral, 40.0, 100.0, 200.0}, 4, L"80",
       georoad_HorzExitSpiral, 80.0, 100.0},
      {"entry spiral, radius out over its radius2", {georoad_HorzEntrySpiral, 40.0, 100.0, 200.0}, 5, L"250",
       georoad_HorzExitSpiral, 200.0, 250.0},
      {"exit spiral, radius in over its radius2", {georoad_HorzExitSpiral, 40.0, 100.0, 200.0}, 4, L"250",
       georoad_HorzEntrySpiral, 200.0, 250.0},
      {"exit spiral, radius out under its radius", {georoad_HorzExitSpiral, 40.0, 100.0, 200.0}, 5, L"50",
       georoad_HorzEntrySpiral, 50.0, 100.0},
      {"entry spiral, radius in kept in order", {georoad_HorzEntrySpiral, 40.0, 100.0, 200.0}, 4, L"150",
       georoad_HorzEntrySpiral, 100.0, 150.0},
      {"equal values do not convert", {georoad_HorzExitSpiral, 40.0, 100.0, 200.0}, 4, L"200",
       georoad_HorzExitSpiral, 200.0, 200.0},
      {"compound spiral made simple", {georoad_HorzEntrySpiral, 40.0, 100.0, 200.0}, 1, L"Spiral TS-SC",
       georoad_HorzEntrySpiral, 100.0, GEO_INFINITE},
      {"arc to line keeps its length", {georoad_HorzArc, 40.0, 100.0}, 1, L"Straight", georoad_HorzLine, GEO_UNSET,
       GEO_UNSET},
      {"an unknown type rebuilds nothing", {georoad_HorzArc, 40.0, 100.0}, 1, L"Hairpin", georoad_HorzArc, 100.0,
       GEO_UNSET},
  };
  for (const Case& c : cases) {
    // The element under test comes second, behind a straight, so the edits are made on a row that
    // does not carry the point of beginning.
    CAlignmentTableView* table = OpenTable({{georoad_HorzLine, 20.0}, c.element});
    ASSERT_NE(table, nullptr) << c.what;
    EndEdit(table, 1, c.column, c.text);
    const Shape s = ShapeOf(Road(), 1);
    EXPECT_EQ(s.type, c.type) << c.what;
    if (c.radius != GEO_UNSET) {
      EXPECT_NEAR(s.radius, c.radius, 1e-9) << c.what;
    }
    if (c.radius2 == GEO_INFINITE) {
      // Compared exactly, because GEO_INFINITE is a mark that the code tests for and not a
      // measured value with a tolerance.
      EXPECT_EQ(s.radius2, GEO_INFINITE) << c.what;
    } else if (c.radius2 != GEO_UNSET) {
      EXPECT_NEAR(s.radius2, c.radius2, 1e-9) << c.what;
    }
    // All the cases keep the length of 40, whether the edit changes the type, a radius or nothing.
    EXPECT_NEAR(s.length, 40.0, 1e-9) << c.what;
    // The table uses one name for compound spirals whether they tighten or widen, so the text is
    // checked for both types. The exit spiral with equal radii of 200 counts as compound too.
    const bool compound = (s.type == georoad_HorzEntrySpiral || s.type == georoad_HorzExitSpiral) &&
                          s.radius2 != GEO_INFINITE;
    if (compound) {
      EXPECT_EQ(table->CellText(1, 1), L"Spiral CS-SC") << c.what;
    }
    EXPECT_EQ(UndoText(), L"&Undo edit element\tCtrl+Z") << c.what << ": the undo step is pushed all the same";
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

TEST_F(AlignmentTableViewTest, AzimuthEditsAskAboutTheFollowingElementsOnlyWhenItMatters)
{
  // In radians, the unit of the azimuths. The second case changes the bearing by half of this and
  // must raise no question.
  const double arcSecond = 4.84813681109536e-6;
  struct Case {
    const char* what;
    int row;
    double change;
    int answer;
    bool asks;
    // Whether the element after the edited one must turn with it. It is true only for a real
    // change on a row with followers, answered with Yes.
    bool followsTangent;
  } cases[] = {
      {"the last element never asks", 2, 0.2, IDYES, false, false},
      {"under an arc-second asks nothing", 0, 0.5 * arcSecond, IDYES, false, false},
      {"a real change, Yes", 0, 0.2, IDYES, true, true},
      {"a real change, No", 0, 0.2, IDNO, true, false},
  };
  for (const Case& c : cases) {
    CAlignmentTableView* table = OpenTable(kThree);
    ASSERT_NE(table, nullptr) << c.what;
    asked.clear();
    answer = c.answer;
    const Shape before = ShapeOf(Road(), c.row);
    const Shape nextBefore = ShapeOf(Road(), 1);
    wchar_t text[64] = {};
    // The new azimuth passes through the text the editor would hold, which has a limited number of
    // decimals. What that text reads back as is then the value to expect, not the exact sum.
    doc->Units()->FormatAngleForEdit(before.azimuth + c.change, text, 64);
    const double parsed = doc->Units()->ParseBearing(text);
    EndEdit(table, c.row, 8, text);
    EXPECT_EQ(asked.size(), c.asks ? 1u : 0u) << c.what;
    if (c.asks && !asked.empty()) {
      EXPECT_EQ(asked[0], L"Force all subsequent elements to be tangential ?");
    }
    EXPECT_NEAR(ShapeOf(Road(), c.row).azimuth, parsed, 1e-9) << c.what;
    // Only the two cases with a real change on the first row look at the next element. The last
    // row has none after it, and half an arc-second is too little to tell the outcomes apart.
    if (c.row == 0 && c.change > arcSecond) {
      const Shape first = ShapeOf(Road(), 0);
      // A straight leaves on the azimuth it starts with, so the first element's own azimuth is the
      // one the arc must start on after Yes.
      const double exitAzimuth = first.azimuth;
      if (c.followsTangent) {
        EXPECT_NEAR(ShapeOf(Road(), 1).azimuth, exitAzimuth, 1e-9) << c.what;
      } else {
        // After No the arc keeps its old bearing, and the joint between the first two elements is
        // no longer tangent.
        EXPECT_NEAR(ShapeOf(Road(), 1).azimuth, nextBefore.azimuth, 1e-9) << c.what;
      }
    }
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

TEST_F(AlignmentTableViewTest, StationAndStartCoordinatesMoveThePointOfBeginning)
{
  // 0 puts north in column 6 and 1 puts east there, so the same text typed into the same column
  // must reach a different coordinate.
  for (int coords : {0, 1}) {
    CAlignmentTableView* table = OpenTable(kThree, true, coords);
    ASSERT_NE(table, nullptr);
    EndEdit(table, 0, 0, L"250");
    EXPECT_NEAR(ShapeOf(Road(), 0).station, 250.0, 1e-9);
    // The first straight is 120 long, so with the start at 250 the second element begins at 370.
    EXPECT_NEAR(ShapeOf(Road(), 1).station, 370.0, 1e-9) << "the stations follow";
    EndEdit(table, 0, 6, L"2000");
    const Shape s = ShapeOf(Road(), 0);
    EXPECT_NEAR(coords == 0 ? s.north : s.east, 2000.0, 1e-9) << coords;
    // The coordinate that was not typed keeps its fixture value: east 500 when north was edited,
    // north 1000 when east was.
    EXPECT_NEAR(coords == 0 ? s.east : s.north, coords == 0 ? 500.0 : 1000.0, 1e-9) << coords;
    EXPECT_NEAR(s.station, 250.0, 1e-9);
    // Other rows' starts are not the table's to move.
    EndEdit(table, 1, 0, L"5");
    // Typing a station into the second row must not reach the point of beginning, so the first
    // station is still 250 and not 5.
    EXPECT_NEAR(ShapeOf(Road(), 0).station, 250.0, 1e-9);
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// Under feet and inches a distance cell's editor opens on decimal feet ("%.*f" of the display
// value): accepting it as it stands, or a decimal typed over it, keeps that many feet rather
// than reading the decimals as inches.
TEST_F(AlignmentTableViewTest, FeetAndInchesCellsEditAsTheDecimalFeetTheEditorShows)
{
  constexpr double kFoot = 0.3048006096012192;
  CAlignmentTableView* table = OpenTable(kThree);
  ASSERT_NE(table, nullptr);
  // Switched after the table is open. The road goes on holding metres, so the expected values are
  // in metres whatever the cells show.
  doc->Units()->SetHorizontalDistance(hdist_FeetInches);
  // Taken before the first edit. They stay good for the later cases, because accepting a shown
  // text moves a value by no more than the rounding of that text.
  const Shape first = ShapeOf(Road(), 0), arc = ShapeOf(Road(), 1);
  struct Case {
    int row, column;
    const wchar_t* typed; // null: the editor's own text accepted
    int element;
    // A member pointer lets each case name the field of Shape it checks, so one loop covers
    // coordinates, lengths, radius and station.
    double Shape::*field;
    double expected;
  };
  const Case cases[] = {
      {0, 6, nullptr, 0, &Shape::north, first.north},    {0, 7, nullptr, 0, &Shape::east, first.east},
      {1, 3, nullptr, 1, &Shape::length, arc.length},    {1, 4, nullptr, 1, &Shape::radius, arc.radius},
      {0, 0, L"12.5", 0, &Shape::station, 12.5 * kFoot}, {0, 3, L"100.5", 0, &Shape::length, 100.5 * kFoot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    Click(table, c.row, c.column);
    Click(table, c.row, c.column);
    HWND edit = Editor(table);
    ASSERT_NE(edit, nullptr);
    // Copied before the focus goes back to the table, since that closes the editor and its text is
    // gone. The copy is then reported as an accepted edit.
    const std::wstring text = TextOf(edit);
    table->SetFocus();
    PumpMessages();
    EndEdit(table, c.row, c.column, c.typed ? c.typed : text.c_str());
    // Within the editor's three decimals of a foot.
    EXPECT_NEAR(ShapeOf(Road(), c.element).*c.field, c.expected, 0.0005 * kFoot)
        << std::string(text.begin(), text.end());
  }
}

TEST_F(AlignmentTableViewTest, InsertAndDeleteKeepTheCurrentRowOnTheTable)
{
  CAlignmentTableView* table = OpenTable(kThree);
  ASSERT_NE(table, nullptr);
  Click(table, 1, 8);
  const Shape second = ShapeOf(Road(), 1);
  // Insert puts the new element before the current row. It takes over the start and azimuth of the
  // element that was there and pushes it down to row 2.
  table->SendMessage(WM_COMMAND, ID_AT_INSERT_ELEMENT, 0);
  PumpMessages();
  ASSERT_EQ(Road()->NumberHorizontalElements(), 4);
  const Shape inserted = ShapeOf(Road(), 1);
  EXPECT_EQ(inserted.type, georoad_HorzLine);
  EXPECT_NEAR(inserted.length, 0.003, 1e-12);
  EXPECT_NEAR(inserted.north, second.north, 1e-9);
  EXPECT_NEAR(inserted.east, second.east, 1e-9);
  EXPECT_NEAR(inserted.azimuth, second.azimuth, 1e-9);
  EXPECT_EQ(ShapeOf(Road(), 2).type, georoad_HorzArc) << "the row moved down";
  EXPECT_EQ(table->CurrentRow(), 1);
  EXPECT_EQ(table->CurrentColumn(), 3);
  EXPECT_EQ(UndoText(), L"&Undo insert element\tCtrl+Z");

  // Deleting the last row moves the current row up.
  Click(table, 3, 3);
  table->SendMessage(WM_COMMAND, ID_AT_DELETE_ELEMENT, 0);
  PumpMessages();
  EXPECT_EQ(Road()->NumberHorizontalElements(), 3);
  // Four elements less one leave rows 0 to 2, so the current row 3 has to step back to 2. Left at
  // 3 it would point past the last element.
  EXPECT_EQ(table->CurrentRow(), 2);
  EXPECT_EQ(UndoText(), L"&Undo delete element\tCtrl+Z");
  // A middle row stays current.
  Click(table, 1, 3);
  table->SendMessage(WM_COMMAND, ID_AT_DELETE_ELEMENT, 0);
  PumpMessages();
  // When a row in the middle goes, the next element moves up into it, so the row number can stay
  // as it is.
  EXPECT_EQ(table->CurrentRow(), 1);
  EXPECT_EQ(table->GetListCtrl().GetItemCount(), 2);
}

// Insert and Delete from the tool bar or the menu leave an open editor the focus: the length
// typed into the arc's row goes into the arc before the rows move under the editor, not into the
// element that comes to its row.
TEST_F(AlignmentTableViewTest, InsertAndDeleteFirstEndTheOpenEdit)
{
  const struct {
    const char* name;
    UINT command;
    // Read from the road after the command. In the delete case a 9 that arrived too late would
    // replace the 80.25 of the straight that moves up to row 1; in the insert case it would
    // replace the 0.003 of the new element.
    std::vector<std::pair<int, double>> expected; // type and length of each element
  } cases[] = {
      {"delete", ID_AT_DELETE_ELEMENT, {{georoad_HorzLine, 120.0}, {georoad_HorzLine, 80.25}}},
      {"insert",
       ID_AT_INSERT_ELEMENT,
       {{georoad_HorzLine, 120.0},
        {georoad_HorzLine, 0.003},
        {georoad_HorzArc, 9.0},
        {georoad_HorzLine, 80.25}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAlignmentTableView* table = OpenTable(kThree);
    ASSERT_NE(table, nullptr);
    Click(table, 1, 3);
    Type(table, L'9');
    ASSERT_NE(Editor(table), nullptr);
    // SendMessage returns when the command is done, so an editor that the command itself did not
    // end would still be open at this point and would spoil the lengths checked below.
    table->SendMessage(WM_COMMAND, c.command, 0);
    table->SetFocus(); // whatever editor is still open ends here
    PumpMessages();
    EXPECT_EQ(Editor(table), nullptr);
    ASSERT_EQ(Road()->NumberHorizontalElements(), static_cast<int>(c.expected.size()));
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const Shape shape = ShapeOf(Road(), static_cast<int>(i));
      EXPECT_EQ(shape.type, c.expected[i].first) << i;
      EXPECT_NEAR(shape.length, c.expected[i].second, 1e-9) << i;
    }
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// Undo from the tool bar or the menu ends an open editor first as well: the 9 typed into the
// arc's length is the last change, and Undo takes it back, leaving the first straight deleted.
// Left open, the editor ended after the undo had brought the straight back onto its row, and the
// 9 became the straight's length.
TEST_F(AlignmentTableViewTest, UndoFirstEndsTheOpenEdit)
{
  CAlignmentTableView* table = OpenTable(kThree);
  ASSERT_NE(table, nullptr);
  Click(table, 0, 1);
  table->SendMessage(WM_COMMAND, ID_AT_DELETE_ELEMENT, 0); // the first straight: an undo step
  PumpMessages();
  ASSERT_EQ(Road()->NumberHorizontalElements(), 2);
  // With the first straight gone, row 0 is the arc of 62.5.
  Click(table, 0, 3);
  Type(table, L'9');
  ASSERT_NE(Editor(table), nullptr);
  table->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
  table->SetFocus(); // whatever editor is still open ends here
  PumpMessages();
  EXPECT_EQ(Editor(table), nullptr);
  // Two steps stand on the undo history, the delete and then the 9. Undo must take the newer one,
  // so the arc is back at 62.5 and there are still two elements.
  const std::vector<std::pair<int, double>> expected = {{georoad_HorzArc, 62.5}, {georoad_HorzLine, 80.25}};
  ASSERT_EQ(Road()->NumberHorizontalElements(), static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Shape shape = ShapeOf(Road(), static_cast<int>(i));
    EXPECT_EQ(shape.type, expected[i].first) << i;
    EXPECT_NEAR(shape.length, expected[i].second, 1e-9) << i;
  }
}

// A view of the document that only notes the hints it is updated with.
class AlignmentTableHintSpy : public CView {
public:
  // CView declares it pure virtual, so it must be defined even though the spy never paints.
  void OnDraw(CDC*) override {}
  void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
  // One entry for each update, in order, so a change that announces itself twice is seen as well.
  std::vector<LPARAM> hints;
};

TEST_F(AlignmentTableViewTest, EveryChangeTellsTheOtherViewsTheHorizontalElementsChanged)
{
  CAlignmentTableView* table = OpenTable(kThree);
  ASSERT_NE(table, nullptr);
  AlignmentTableHintSpy spy;
  // Being in the document's list of views is enough to be told of updates; the spy needs no window
  // of its own.
  doc->AddView(&spy);
  const std::vector<std::function<void()>> changes = {
      [&] { table->SendMessage(WM_COMMAND, ID_AT_ADD_ELEMENT, 0); },
      [&] { EndEdit(table, 1, 3, L"70"); },
      [&] { EndEdit(table, 0, 0, L"10"); },
      [&] { table->SendMessage(WM_COMMAND, ID_AT_INSERT_ELEMENT, 0); },
      [&] { table->SendMessage(WM_COMMAND, ID_AT_DELETE_ELEMENT, 0); },
  };
  // The changes build on one another, from adding an element to deleting one. The whole list of
  // hints is compared, so each change must send exactly one update and it must carry the
  // horizontal hint.
  for (std::size_t i = 0; i < changes.size(); ++i) {
    spy.hints.clear();
    changes[i]();
    PumpMessages();
    EXPECT_EQ(spy.hints, std::vector<LPARAM>{CAlignmentTableView::kHorizontalHint}) << "change " << i;
  }
  // Taken off while the spy still lives. It is a local object, and the document must not be left
  // with a pointer to it.
  doc->RemoveView(&spy);
}

TEST_F(AlignmentTableViewTest, DeletingTheOnlyElementLeavesNoCurrentRow)
{
  CAlignmentTableView* table = OpenTable({{georoad_HorzLine, 10.0}});
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->CurrentRow(), 0);
  table->SendMessage(WM_COMMAND, ID_AT_DELETE_ELEMENT, 0);
  PumpMessages();
  EXPECT_EQ(Road()->NumberHorizontalElements(), 0);
  // -1 is the mark for no current row, the same state as a table opened over an empty alignment.
  EXPECT_EQ(table->CurrentRow(), -1);
  EXPECT_FALSE(Enabled(table, ID_AT_DELETE_ELEMENT));
  EXPECT_FALSE(Enabled(table, ID_AT_INSERT_ELEMENT));
  // Nothing more to delete or insert before.
  table->SendMessage(WM_COMMAND, ID_AT_DELETE_ELEMENT, 0);
  table->SendMessage(WM_COMMAND, ID_AT_INSERT_ELEMENT, 0);
  PumpMessages();
  // The commands were sent although they are disabled, so this shows that they do no harm on an
  // empty road.
  EXPECT_EQ(Road()->NumberHorizontalElements(), 0);
}

TEST_F(AlignmentTableViewTest, WithoutACurrentAlignmentTheCommandsAreDisabled)
{
  CAlignmentTableView* table = OpenTable({}, false);
  ASSERT_NE(table, nullptr);
  for (UINT id : {ID_AT_ADD_ELEMENT, ID_AT_INSERT_ELEMENT, ID_AT_DELETE_ELEMENT, ID_AT_SAVE_AS_TEXT})
    EXPECT_FALSE(Enabled(table, id)) << id;
  table->SendMessage(WM_COMMAND, ID_AT_ADD_ELEMENT, 0);
  PumpMessages();
  // Without an alignment the Add command has no road to put an element on, so the table stays
  // empty.
  EXPECT_EQ(table->RowCount(), 0);
  EXPECT_EQ(table->CurrentRow(), -1);
}

// The program's application object, whose settings keep the table's column widths.
class AlignmentTableSettingsTest : public AlignmentTableViewTest {
protected:
  // Replaces the fixture's application object, because the settings with the column widths are
  // reached through CMyVelmoraApp.
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<CMyVelmoraApp>(false); }
};

TEST_F(AlignmentTableSettingsTest, ColumnWidthsComeFromTheSettingsAndGoBackWhenTheTableCloses)
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  ASSERT_TRUE(app && app->Settings());
  // A reference into the application's settings, which outlive the table, so the same object can
  // be read again after the window is gone.
  AlignmentTableLayout& layout = app->Settings()->alignmentTable;
  // Every column gets its own width, from 60 to 69, so a width put into the wrong column is
  // noticed. They must be in place before the table is created, as it reads them while opening.
  for (int c = 0; c < CAlignmentTableView::kColumns; ++c)
    layout.GetColumnWidth(c) = 60 + c;
  // A width never stored takes the default.
  layout.GetColumnWidth(4) = 0;
  // The window is made by hand here, since OpenTable sets every column to 80 and would wipe out
  // the widths under test.
  tableTemplate = std::make_unique<CMultiDocTemplate>(IDR_DOC_PROJECT, RUNTIME_CLASS(CQJ3Doc),
                                                      RUNTIME_CLASS(CMDIChildWndEx),
                                                      RUNTIME_CLASS(CAlignmentTableView));
  CQJ3File project;
  auto* road = new CGeoRoad();
  ASSERT_TRUE(project.AddAlignment(road, 0xFFFF, 0x100, 0, 0));
  project.SetCurrentAlignmentIndex(0);
  CQJ3PlanView* plan = Open(project, "widths.qj3");
  ASSERT_NE(plan, nullptr);
  doc = plan->GetDocument();
  CFrameWnd* child = tableTemplate->CreateNewFrame(doc, nullptr);
  ASSERT_NE(child, nullptr);
  tableTemplate->InitialUpdateFrame(child, doc, TRUE);
  PumpMessages();
  auto* table = dynamic_cast<CAlignmentTableView*>(child->GetActiveView());
  ASSERT_NE(table, nullptr);
  for (int c = 0; c < CAlignmentTableView::kColumns; ++c)
    EXPECT_EQ(table->GetListCtrl().GetColumnWidth(c), c == 4 ? 100 : 60 + c) << c;
  table->GetListCtrl().SetColumnWidth(2, 140);
  // Destroying the frame takes the table with it, and that is when the widths go back into the
  // settings.
  child->DestroyWindow();
  PumpMessages();
  EXPECT_EQ(layout.GetColumnWidth(2), 140);
  // The column that had 0 stored now has the 100 it was shown with, so the default is written back
  // like any other width.
  EXPECT_EQ(layout.GetColumnWidth(4), 100);
  EXPECT_EQ(layout.GetColumnWidth(9), 69);
}

// ----- Text export --------------------------------------------------------------------------

std::string ReadAlignmentTableFile(const std::filesystem::path& path)
{
  // Binary mode leaves CR LF pairs as they are in the file; the checks on line ends depend on it.
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::vector<std::string> SplitCrLfLines(const std::string& text)
{
  // Cuts at CR LF pairs. A pair at the very end adds no empty line, so "a\r\nb\r\n" gives two
  // lines, and an empty text gives none.
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      // A last line without an ending is kept as it is, so a file cut short still shows all its
      // text.
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST_F(AlignmentTableViewTest, TheTextExportMatchesItsGoldenFiles)
{
  struct Case {
    int coords;
    const char* golden;
  } cases[] = {{0, "alignment_table_export.txt"}, {1, "alignment_table_export_ene.txt"}};
  for (const Case& c : cases) {
    CAlignmentTableView* table = OpenTable(kThree, true, c.coords);
    ASSERT_NE(table, nullptr);
    const std::filesystem::path out = Folder() / "export.txt";
    ASSERT_TRUE(table->WriteTextExport(CString(out.wstring().c_str())));
    const std::string text = ReadAlignmentTableFile(out);
    std::vector<std::string> lines = SplitCrLfLines(text);
    // The first LF must come right after the CR of the first pair. A lone LF earlier in the text,
    // or a text with no line ends at all, fails this.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "lines end in CR LF";
    ASSERT_EQ(lines.size(), 8u) << "five header lines and three element lines";
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("Runtime: .+"))) << lines[0];
    const std::string path = CStringA(doc->GetPathName()).GetString();
    EXPECT_EQ(lines[1], "File name: " + path);
    // The time and the path differ from run to run. They have been checked above and are now
    // replaced by the fixed words that the golden files hold.
    lines[0] = "Runtime: <time>";
    lines[1] = "File name: <path>";
    std::string joined;
    // Joined with plain LF, so the golden files are compared with LF line ends, although the
    // export itself writes CR LF.
    for (const std::string& line : lines)
      joined += line + "\n";
    const std::filesystem::path golden = std::filesystem::path(VELMORA_TEST_DATA) / c.golden;
    EXPECT_EQ(joined, ReadAlignmentTableFile(golden)) << c.golden;
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

TEST_F(AlignmentTableViewTest, SaveAsTextFileWritesTheChosenFileOrSaysItCannot)
{
  CAlignmentTableView* table = OpenTable(kThree);
  ASSERT_NE(table, nullptr);
  auto saveAs = [&](const std::filesystem::path& target) {
    // The file dialog is modal, so the command below does not return until it closes. The script
    // is therefore set up first, and fills in the name and presses OK while the command is still
    // running.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[target] {
      HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, target.wstring().c_str());
      ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
    table->SendMessage(WM_COMMAND, ID_AT_SAVE_AS_TEXT, 0);
    // Asked before Stop. A script that gave up means the dialog never came or never closed, and
    // the caller's ASSERT then reports that.
    const bool done = script.Done() && !script.GaveUp();
    script.Stop();
    PumpMessages();
    return done;
  };
  const std::filesystem::path good = Folder() / "chosen.txt";
  ASSERT_TRUE(saveAs(good));
  EXPECT_EQ(SplitCrLfLines(ReadAlignmentTableFile(good)).size(), 8u);
  EXPECT_TRUE(asked.empty());
  // A folder that does not exist: nothing written, and the user is told.
  const std::filesystem::path bad = Folder() / "missing" / "table.txt";
  asked.clear();
  ASSERT_TRUE(saveAs(bad));
  EXPECT_FALSE(std::filesystem::exists(bad));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find(L"could not be written"), std::wstring::npos) << std::string(CStringA(asked[0].c_str()));
  // Called directly, the export reports the failure through its result; the message box belongs to
  // the command.
  EXPECT_FALSE(table->WriteTextExport(CString(bad.wstring().c_str())));
}

// A project whose folder and name hold letters beyond ASCII: the file dialog offers the project's
// name, and the chosen file is written.
TEST_F(AlignmentTableViewTest, SaveAsTextFileOffersTheNameOfAProjectNamedBeyondASCII)
{
  // The folder has to exist before OpenTable, which is given a project name that lies inside it.
  ASSERT_TRUE(std::filesystem::create_directory(Folder() / "Baustelle M\u00fcller"));
  CAlignmentTableView* table = OpenTable(kThree, true, 0, "Baustelle M\u00fcller/Stra\u00dfe.qj3");
  ASSERT_NE(table, nullptr);
  const std::filesystem::path target = Folder() / "chosen.txt";
  std::wstring offered;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&offered, typed = Wide(target)] {
    HWND dialog = ::GetActiveWindow();
    wchar_t name[MAX_PATH] = {};
    ::GetDlgItemTextW(dialog, platform::gui::kFileNameEditId, name, MAX_PATH);
    // Read before the name is overwritten, so this is what the dialog offered by itself.
    offered = name;
    ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, typed);
    ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_NO_THROW(table->SendMessage(WM_COMMAND, ID_AT_SAVE_AS_TEXT, 0));
  EXPECT_TRUE(script.Done() && !script.GaveUp());
  script.Stop();
  PumpMessages();
  // The offered name is the project's without its folder and without the .qj3 ending, with the
  // sharp s intact.
  EXPECT_EQ(offered, L"Stra\u00dfe");
  EXPECT_EQ(SplitCrLfLines(ReadAlignmentTableFile(target)).size(), 8u);
  EXPECT_TRUE(asked.empty());
}

// ----- Printing -----------------------------------------------------------------------------

TEST_F(AlignmentTableViewTest, PrintedPagesAreCountedFromTheRowsAPageHolds)
{
  // Measured on the same kind of PDF output that the table prints to, so the test does not rest on
  // a fixed number of rows that fonts or page size could change.
  const int r = velmora::test::TitleBlockRowsOfAPage(Folder() / "scratch.pdf", 20);
  ASSERT_GT(r, 10);
  // One of a page's r rows goes to the headings, which leaves r - 1 for elements. The counts lie
  // on both sides of each page break: with r = 40 they are 0, 39, 40, 78 and 79.
  for (int rows : {0, r - 1, r, 2 * (r - 1), 2 * (r - 1) + 1}) {
    std::vector<FixtureElement> elements(static_cast<std::size_t>(rows), FixtureElement{georoad_HorzLine, 5.0});
    CAlignmentTableView* table = OpenTable(elements);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->RowCount(), rows);
    CPrintInfo info;
    info.m_pPD = std::make_unique<CPrintDialog>();
    info.m_bDirect = TRUE; // the pages as they print, without the print dialog
    const std::filesystem::path pdf = Folder() / ("table" + std::to_string(rows) + ".pdf");
    info.m_pPD->m_strOutput = CString(pdf.wstring().c_str());
    ASSERT_TRUE(table->OnPreparePrinting(&info));
    ASSERT_TRUE(table->PrintToFile(info));
    // Rounds rows / (r - 1) up, with at least one page for an empty table. With r = 40, 39 rows
    // give 77 / 39 = 1 page, 40 give 78 / 39 = 2, 78 give 116 / 39 = 2 and 79 give 117 / 39 = 3.
    const int expected = std::max(1, (rows + r - 2) / (r - 1));
    EXPECT_EQ(velmora::test::PdfPageCount(pdf), expected) << rows << " rows, " << r << " a page";
    // The count announced to the print job must match the pages really written to the file.
    EXPECT_EQ(static_cast<int>(info.GetMaxPage()), expected);
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

TEST(AlignmentTablePrintout, CellsAndHeadingsAreShortenedForThePage)
{
  // The type column keeps its first word and the direction its first letter, while an empty
  // direction stays empty. The number columns get two blanks at the end, even when the cell is
  // empty.
  struct Case {
    const wchar_t* shown;
    int column;
    const wchar_t* printed;
  } cases[] = {
      {L"Spiral TS-SC", 1, L"Spiral"}, {L"Curve PC-PT", 1, L"Curve"}, {L"Straight", 1, L"Straight"},
      {L"Right", 2, L"R"},             {L"Left", 2, L"L"},            {L"", 2, L""},
      {L"62.500m", 3, L"62.500m  "},   {L"", 4, L"  "},               {L"1+20.000m", 9, L"1+20.000m  "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CAlignmentTableView::PrintedCellText(c.shown, c.column), c.printed) << c.column;
  EXPECT_EQ(CAlignmentTableView::PrintedHeading(2, 0), L"Dir");
  // The second argument is the coordinate order. ExportHeading takes none, so column 6 is always
  // "Start N" there.
  EXPECT_EQ(CAlignmentTableView::PrintedHeading(6, 1), L"Start E") << "the printout follows the coordinate order";
  EXPECT_EQ(CAlignmentTableView::PrintedHeading(7, 3), L"Start Y");
  EXPECT_EQ(CAlignmentTableView::ExportHeading(6), L"Start N") << "the export does not";
}

} // namespace alignment_table_view_test

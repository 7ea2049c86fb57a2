// The point list window opened onto a project in the program's main frame on a headless screen:
// sorting by header clicks, the current point across re-sorts, selection by clicks and keys,
// cell edits through the editors' end-of-edit notification, the coordinate titles, deleting
// and clearing the selection, and the printed page count on the PDF printer DC.
#include "velmora/views/PointListView.h"
#include "pemrin/InPlaceEditors.h"
#include "pemrin/PrintTitleBlock.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/GdiPrint.h"
#include "platform/mfc/Print.h"
#include "tessam/GeoTIN.h"
#include "testsupport/ZoneGuard.h"
#include "velmora/QJ3Doc.h"
#include "velmora/tests/ListViewTestSupport.h"
#include "velmora/tests/PlanViewFixture.h"
#include "velmora/tests/PrintPageSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using velmora::test::PumpMessages;

struct Spot {
  const wchar_t* name;
  double north, east;
};

class PointListViewTest : public velmora::test::PlanViewFixture {
protected:
  void SetUp() override
  {
    PlanViewFixture::SetUp();
    // The documents share the process's unit system: the tests' choices go back afterwards.
    CQuantityUnits* units = CQuantityUnits::Instance();
    savedCoords = units->Coords();
    savedH = units->HorizontalDistance();
    savedV = units->VerticalDistance();
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      asked.emplace_back(text ? text : L"");
      return IDOK;
    });
  }
  void TearDown() override
  {
    platform::mfc::SetMessageBoxHook({});
    PlanViewFixture::TearDown();
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->SetCoords(savedCoords);
    units->SetHorizontalDistance(savedH);
    units->SetVerticalDistance(savedV);
  }

  // A project of layers "Survey" and "Other"; Survey holds the named points at the given
  // north, east (elevation 100 + i), with description "d<name>" and attribute 1 "a<name>".
  CPointListView* OpenList(const std::vector<Spot>& spots, int coords = 0,
                           units_HorizontalDistance distance = hdist_Meters)
  {
    CQJ3File project;
    const std::uint16_t survey = project.CreateNewLayer(L"Survey", 1, L"P1", L"");
    project.CreateNewLayer(L"Other", 2, L"Q1", L"");
    int i = 0;
    for (const Spot& s : spots) {
      CGeoPoint at(s.north, s.east, 100.0 + i);
      std::vector<CString> codes{CString(L"a") + s.name};
      project.AddPoint(s.name, (CString(L"d") + s.name).GetString(), at, survey, qjfile_PtGrid,
                       1000000ull * static_cast<unsigned>(i + 1), 3, L"", &codes);
      ++i;
    }
    CQJ3PlanView* plan = Open(project, "list.qj3");
    if (!plan)
      return nullptr;
    doc = plan->GetDocument();
    doc->Units()->SetCoords(static_cast<units_Coords>(coords));
    doc->Units()->SetHorizontalDistance(distance);
    doc->Units()->SetVerticalDistance(static_cast<units_VerticalDistance>(distance));
    auto* list = dynamic_cast<CPointListView*>(OpenViewOfRow(1, 0, nullptr));
    PumpMessages();
    // Narrow columns: every cell within the window, for the clicks.
    if (list)
      for (int c = 0; c < CPointListView::kColumns; ++c)
        list->GetListCtrl().SetColumnWidth(c, 50);
    return list;
  }
  CQJ3File& Project() { return doc->ProjectFile(); }
  // The names down the list, in display order.
  static std::vector<std::wstring> ShownNames(CPointListView* list)
  {
    std::vector<std::wstring> names;
    for (int row = 0; row < list->RowCount(); ++row)
      names.emplace_back(list->CellText(row, 1).GetString());
    return names;
  }
  static void ClickHeader(CPointListView* list, int column)
  {
    CHeaderCtrl* header = list->GetListCtrl().GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    CRect r;
    header->GetItemRect(column, &r);
    const LPARAM at = MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y);
    header->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    header->SendMessage(WM_LBUTTONUP, 0, at);
    PumpMessages();
  }
  static CPoint CellPoint(CPointListView* list, int row, int column)
  {
    return velmora::test::ListCellPoint(list, row, column, 6);
  }
  static void ClickCell(CPointListView* list, int row, int column) { velmora::test::ClickListCell(list, row, column, 6); }
  static void Key(CPointListView* list, UINT key) { velmora::test::PressListKey(list, key); }
  // The end of an edit as the editors report it: to the top-level window, from the list.
  void EndEdit(CPointListView* list, int row, int column, const wchar_t* text, UINT state = 0)
  {
    velmora::test::SendEndOfCellEdit(frame, list, CPointListView::kEditorId, row, column, text, state);
  }
  // The text of the document's Undo item now.
  CString UndoText()
  {
    velmora::test::RecordingCmdUI ui;
    ui.m_nID = ID_EDIT_UNDO;
    ui.DoUpdate(doc, TRUE);
    return ui.text;
  }
  int RowNamed(CPointListView* list, const wchar_t* name)
  {
    for (int row = 0; row < list->RowCount(); ++row)
      if (list->CellText(row, 1) == name)
        return row;
    return -1;
  }
  bool Selected(CPointListView* list, int row)
  {
    CPointList* sorted = Project().SortedList();
    const int p = list->PositionOfRow(row);
    return (Project().PointFlags(sorted->CallerLayer(p), sorted->CallerPointIndex(p)) & qjfile_PtSelected) !=
           0;
  }

  CQJ3Doc* doc = nullptr;
  std::vector<std::wstring> asked;
  units_Coords savedCoords = coords_NEE;
  units_HorizontalDistance savedH = hdist_Meters;
  units_VerticalDistance savedV = vdist_Meters;
};

const std::vector<Spot> kFive = {{L"B", 5, 50}, {L"D", 1, 10}, {L"A", 4, 40}, {L"E", 2, 20}, {L"C", 3, 30}};

TEST_F(PointListViewTest, OpensAsItsOwnWindowKindOverTheProject)
{
  CPointListView* list = OpenList(kFive);
  ASSERT_NE(list, nullptr);
  EXPECT_NE(dynamic_cast<CPointListFrame*>(list->GetParentFrame()), nullptr);
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(frame->CurrentViewKind(), CMainFrame::kindPointList) << "the point list's tool bar shows";
  EXPECT_EQ(list->RowCount(), 5);
  EXPECT_EQ(list->GetListCtrl().GetItemCount(), 5);
  // A second command makes a second window.
  auto* second = dynamic_cast<CPointListView*>(OpenViewOfRow(1, 0, nullptr));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, list);
  EXPECT_EQ(second->GetDocument(), list->GetDocument());
}

TEST_F(PointListViewTest, HeaderClicksSortAndReverse)
{
  CPointListView* list = OpenList(kFive);
  ASSERT_NE(list, nullptr);
  using Names = std::vector<std::wstring>;
  EXPECT_EQ(ShownNames(list), (Names{L"A", L"B", L"C", L"D", L"E"})) << "by name at first";
  struct Case {
    int column;
    int sortColumn;
    Names order;
  };
  const Case cases[] = {
      {1, -1, {L"E", L"D", L"C", L"B", L"A"}}, // the sorted column again reverses
      {1, 1, {L"A", L"B", L"C", L"D", L"E"}},
      {4, 4, {L"D", L"E", L"C", L"A", L"B"}}, // another column sorts it ascending (north)
      {4, -4, {L"B", L"A", L"C", L"E", L"D"}},
      {6, 6, {L"B", L"D", L"A", L"E", L"C"}}, // elevation: the order the points were made
      {7, 7, {L"B", L"D", L"A", L"E", L"C"}}, // creation time
      {7, -7, {L"C", L"E", L"A", L"D", L"B"}},
  };
  for (const Case& c : cases) {
    ClickHeader(list, c.column);
    EXPECT_EQ(list->SortColumn(), c.sortColumn) << c.column;
    EXPECT_EQ(ShownNames(list), c.order) << "after a click on column " << c.column;
  }
  // The arrows: only the sorted column shows one, descending here.
  CHeaderCtrl* header = list->GetListCtrl().GetHeaderCtrl();
  for (int col = 0; col < CPointListView::kColumns; ++col) {
    HDITEM item{};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    header->GetItem(col, &item);
    EXPECT_EQ((item.fmt & HDF_IMAGE) != 0, col == 7) << col;
    if (col == 7) {
      EXPECT_EQ(item.iImage, 1);
    }
  }
}

TEST_F(PointListViewTest, TheCurrentPointSurvivesAReSort)
{
  CPointListView* list = OpenList(kFive);
  ASSERT_NE(list, nullptr);
  for (const wchar_t* name : {L"A", L"C", L"B"}) { // the first row, a middle one, the first point
    ClickCell(list, RowNamed(list, name), 2);
    ASSERT_EQ(list->CellText(list->CurrentRow(), 1), CString(name));
    for (int column : {4, 1, 1, 7}) {
      ClickHeader(list, column);
      EXPECT_EQ(list->CellText(list->CurrentRow(), 1), CString(name)) << "after column " << column;
      EXPECT_EQ(list->CurrentColumn(), 2);
    }
  }
}

TEST_F(PointListViewTest, ShiftClickSelectsTheShownRangeWithoutTheLowerRow)
{
  CPointListView* list = OpenList(kFive);
  ASSERT_NE(list, nullptr);
  ClickHeader(list, 4); // shown: D E C A B
  ClickCell(list, 3, 0);
  EXPECT_TRUE(Selected(list, 3));
  EXPECT_EQ(list->AnchorRow(), 3);
  ClickCell(list, 0, 0);
  EXPECT_EQ(list->AnchorRow(), 0);
  list->SendMessage(WM_KEYDOWN, VK_SHIFT, 1); // the list's key-down notes Shift
  ClickCell(list, 3, 0);                      // toggles row 3 off, then selects rows 0 to 2
  list->SendMessage(WM_KEYUP, VK_SHIFT, 1);
  EXPECT_EQ(list->AnchorRow(), -1);
  const bool expected[] = {true, true, true, false, false};
  for (int row = 0; row < 5; ++row)
    EXPECT_EQ(Selected(list, row), expected[row])
        << "row " << row << " " << CStringA(list->CellText(row, 1)).GetString();
  EXPECT_EQ(Project().TotalNumberSelectedPoints(), 3u);
}

TEST_F(PointListViewTest, ALayerChangeKeepsTheOtherFields)
{
  CPointListView* list = OpenList(kFive);
  ASSERT_NE(list, nullptr);
  CQJ3File& p = Project();
  const std::uint16_t other = p.NamedLayerIndex(L"Other");
  const int row = RowNamed(list, L"C");
  ClickCell(list, row, 3);
  EndEdit(list, row, 3, L"Other");
  EXPECT_TRUE(asked.empty());
  ASSERT_EQ(p.NumberOfPoints(other, 0), 1u);
  CString name, description;
  CGeoPoint where;
  std::uint32_t flags = 0;
  std::uint64_t created = 0;
  std::uint8_t colour = 0;
  wchar_t format[68] = {};
  std::vector<CString> codes;
  ASSERT_TRUE(p.GetPoint(other, 0, name, description, where, flags, created, &colour, format, &codes));
  geo_nee nez{};
  where.GetGrid(nez);
  EXPECT_EQ(name, CString(L"C"));
  EXPECT_EQ(description, CString(L"dC"));
  EXPECT_DOUBLE_EQ(nez.north, 3);
  EXPECT_DOUBLE_EQ(nez.east, 30);
  EXPECT_DOUBLE_EQ(nez.elev, 104);
  EXPECT_EQ(created, 5000000ull);
  EXPECT_EQ(colour, 3);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes[0], CString(L"aC"));
  EXPECT_EQ(p.NumberOfPoints(p.NamedLayerIndex(L"Survey"), 0), 4u);
  // The current row follows the point; the list shows its new layer.
  ASSERT_GE(list->CurrentRow(), 0);
  EXPECT_EQ(list->CellText(list->CurrentRow(), 1), CString(L"C"));
  EXPECT_EQ(list->CellText(list->CurrentRow(), 3), CString(L"Other"));
  EXPECT_EQ(UndoText(), CString(L"&Undo edit point\tCtrl+Z"));
}

TEST_F(PointListViewTest, EditsChangeTheirFieldAndRefusalsSaySo)
{
  CPointListView* list = OpenList(kFive, 1);
  ASSERT_NE(list, nullptr);
  CQJ3File& p = Project();
  const std::uint16_t survey = p.NamedLayerIndex(L"Survey");
  // Easting first: the fourth column is titled and edits east.
  LVCOLUMN column{};
  wchar_t title[32] = {};
  column.mask = LVCF_TEXT;
  column.pszText = title;
  column.cchTextMax = 32;
  list->GetListCtrl().GetColumn(4, &column);
  EXPECT_STREQ(title, L"Easting");
  list->GetListCtrl().GetColumn(5, &column);
  EXPECT_STREQ(title, L"Northing");
  EXPECT_EQ(CPointListView::ColumnTitle(4, 0), CString(L"Northing"));
  EXPECT_EQ(CPointListView::ColumnTitle(6, 2), CString(L"Z"));
  EXPECT_EQ(CPointListView::ColumnTitle(4, 3), CString(L"X"));

  struct Case {
    const wchar_t* point;
    int column;
    const wchar_t* text;
    double north, east, elev;
    const wchar_t* name;
    const wchar_t* description;
  };
  const Case cases[] = {
      {L"A", 4, L"123.5", 4, 123.5, 102, L"A", L"dA"},
      {L"A", 5, L"7.25", 7.25, 123.5, 102, L"A", L"dA"},
      {L"A", 6, L"-3", 7.25, 123.5, -3, L"A", L"dA"},
      {L"A", 2, L"gate post", 7.25, 123.5, -3, L"A", L"gate post"},
      {L"A", 1, L"Z9", 7.25, 123.5, -3, L"Z9", L"gate post"},
  };
  for (const Case& c : cases) {
    const int row = RowNamed(list, c.point);
    ASSERT_GE(row, 0);
    const int position = list->PositionOfRow(row);
    const std::uint32_t point = p.SortedList()->CallerPointIndex(position);
    EndEdit(list, row, c.column, c.text);
    const geo_nee& nez = p.PointNEZ(survey, point);
    EXPECT_DOUBLE_EQ(nez.north, c.north) << c.column;
    EXPECT_DOUBLE_EQ(nez.east, c.east) << c.column;
    EXPECT_DOUBLE_EQ(nez.elev, c.elev) << c.column;
    EXPECT_EQ(CString(p.PointName(survey, point)), CString(c.name));
    EXPECT_EQ(p.PointDescription(survey, point), CString(c.description));
  }
  EXPECT_TRUE(asked.empty());
  // The name is the sort column: the renamed point moved to the end, and stays current.
  EXPECT_EQ(list->CellText(4, 1), CString(L"Z9"));
  // A cancelled edit and an accepted empty text say nothing; a refused one says "Invalid entry";
  // none changes a point or records an undo step.
  const geo_nee before = p.PointNEZ(survey, 0);
  const CString description = p.PointDescription(survey, 0);
  const CString undo = UndoText();
  struct Empty {
    UINT state;
    bool says;
  };
  for (const Empty& e : {Empty{inplaceEnd_Cancelled, false}, Empty{inplaceEnd_Accepted, false},
                         Empty{inplaceEnd_Refused, true}}) {
    asked.clear();
    EndEdit(list, 0, 4, L"", e.state);
    EndEdit(list, 0, 2, L"", e.state);
    EXPECT_EQ(asked.size(), e.says ? 2u : 0u) << e.state;
    for (const std::wstring& text : asked)
      EXPECT_EQ(text, L"Invalid entry");
    EXPECT_DOUBLE_EQ(p.PointNEZ(survey, 0).east, before.east);
    EXPECT_EQ(p.PointDescription(survey, 0), description);
    EXPECT_EQ(UndoText(), undo);
  }
}

// Both layers labelled with their cut to a TIN at 10 m over 0..100: each edit of the point's
// elevation, place or layer in its cells leaves it the cut of where it now is (none off the TIN).
TEST_F(PointListViewTest, CellEditsGiveThePointTheCutOfWhereItNowIs)
{
  CPointListView* list = OpenList(kFive);
  ASSERT_NE(list, nullptr);
  CQJ3File& p = Project();
  const std::vector<geo_nee> corners = {{0, 0, 10}, {100, 0, 10},   {100, 100, 10},
                                        {0, 0, 10}, {100, 100, 10}, {0, 100, 10}};
  auto* tin = new CGeoTIN;
  geotin_Error error = geotin_NoError;
  ASSERT_TRUE(tin->CreateTriangles(2, corners.data(), nullptr, nullptr, &error, 0.0));
  p.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  p.SetCurrentTinIndex(0);
  for (const wchar_t* name : {L"Survey", L"Other"}) {
    const std::uint16_t layer = p.NamedLayerIndex(name);
    p.SetLayerState(layer, p.LayerState(layer) | qjfile_LayerTinCut);
  }
  p.RecalcPointSurfaceCuts(nullptr);
  auto cutOfA = [&] {
    const int position = list->PositionOfRow(RowNamed(list, L"A"));
    return p.PointSurfaceCut(p.SortedList()->CallerLayer(position),
                             p.SortedList()->CallerPointIndex(position));
  };
  ASSERT_DOUBLE_EQ(cutOfA(), 92.0);
  const struct {
    int column;
    const wchar_t* text;
    double cut;
  } cases[] = {
      {6, L"-3", -13.0},      // elevation
      {5, L"500", GEO_UNSET}, // easting, off the TIN
      {5, L"60", -13.0},      // back over it
      {3, L"Other", -13.0},   // into the other layer
  };
  for (const auto& c : cases) {
    const int row = RowNamed(list, L"A");
    ASSERT_GE(row, 0);
    EndEdit(list, row, c.column, c.text);
    EXPECT_DOUBLE_EQ(cutOfA(), c.cut) << c.column << " " << CStringA(c.text).GetString();
  }
  EXPECT_EQ(p.SortedList()->CallerLayer(list->PositionOfRow(RowNamed(list, L"A"))),
            p.NamedLayerIndex(L"Other"));
  EXPECT_TRUE(asked.empty());
}

// A new coordinate order (the project options' display units) retitles the coordinate columns at
// the list's next repaint, as their cells follow it at once: the column titled "Northing" never
// shows, nor edits, the easting.
TEST_F(PointListViewTest, TheCoordinateOrderRetitlesTheCoordinateColumns)
{
  CPointListView* list = OpenList(kFive, 0);
  ASSERT_NE(list, nullptr);
  auto title = [&](int c) {
    wchar_t text[32] = {};
    LVCOLUMN column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 32;
    list->GetListCtrl().GetColumn(c, &column);
    return std::wstring(text);
  };
  const int row = RowNamed(list, L"B");
  ASSERT_GE(row, 0);
  const CString north = list->CellText(row, 4), east = list->CellText(row, 5);
  const struct {
    units_Coords coords;
    const wchar_t* titles[3];
    CString first;
  } cases[] = {{coords_ENE, {L"Easting", L"Northing", L"Elevation"}, east},
               {coords_XYZ, {L"X", L"Y", L"Z"}, east},
               {coords_NEE, {L"Northing", L"Easting", L"Elevation"}, north}};
  for (const auto& c : cases) {
    doc->Units()->SetCoords(c.coords);
    list->GetListCtrl().GetItemText(row, 4);
    PumpMessages();
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(title(4 + k), c.titles[k]) << c.coords;
    EXPECT_EQ(list->CellText(row, 4), c.first) << c.coords;
  }
}

TEST_F(PointListViewTest, CoordinatesAreEditedInTheDisplayUnit)
{
  CPointListView* list = OpenList(kFive, 0, hdist_IntFeet);
  ASSERT_NE(list, nullptr);
  CQJ3File& p = Project();
  const std::uint16_t survey = p.NamedLayerIndex(L"Survey");
  const int row = RowNamed(list, L"B");
  const std::uint32_t point = p.SortedList()->CallerPointIndex(list->PositionOfRow(row));
  EndEdit(list, row, 4, L"10"); // northing first: ten feet north
  EXPECT_NEAR(p.PointNEZ(survey, point).north, 3.048, 1e-9);
  EXPECT_DOUBLE_EQ(p.PointNEZ(survey, point).east, 50);
}

TEST_F(PointListViewTest, KeysMoveTheCurrentCell)
{
  CPointListView* list = OpenList(kFive);
  ASSERT_NE(list, nullptr);
  struct Case {
    int startColumn;
    UINT key;
    int column;
  };
  const Case cases[] = {
      {7, VK_TAB, 1}, {1, VK_TAB, 2}, {6, VK_RIGHT, 7}, {7, VK_RIGHT, 1}, {1, VK_LEFT, 7}, {4, VK_LEFT, 3},
  };
  for (const Case& c : cases) {
    ClickCell(list, 2, c.startColumn);
    ASSERT_EQ(list->CurrentColumn(), c.startColumn);
    Key(list, c.key);
    EXPECT_EQ(list->CurrentColumn(), c.column) << c.startColumn << " key " << c.key;
    EXPECT_EQ(list->CurrentRow(), 2);
  }
  struct RowCase {
    UINT key;
    int row;
  };
  const RowCase rows[] = {{VK_HOME, 0}, {VK_UP, 0},   {VK_DOWN, 1}, {VK_DOWN, 2},
                          {VK_END, 4},  {VK_DOWN, 4}, {VK_UP, 3}};
  for (const RowCase& r : rows) {
    Key(list, r.key);
    EXPECT_EQ(list->CurrentRow(), r.row) << r.key;
  }
  EXPECT_EQ(Project().TotalNumberSelectedPoints(), 0u) << "moving alone selects nothing";
  // Moving with Shift held selects the rows passed, both ends included; as typed, Shift may
  // come up before the arrow does.
  Key(list, VK_HOME);
  for (int i = 0; i < 2; ++i) {
    list->SendMessage(WM_KEYDOWN, VK_SHIFT, 1);
    list->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
    list->SendMessage(WM_KEYUP, VK_SHIFT, 1);
    list->SendMessage(WM_KEYUP, VK_DOWN, 1);
  }
  EXPECT_EQ(list->CurrentRow(), 2);
  for (int row = 0; row < 5; ++row)
    EXPECT_EQ(Selected(list, row), row <= 2) << row;
  Key(list, VK_DOWN); // without Shift: a move only
  EXPECT_FALSE(Selected(list, 3));
}

TEST_F(PointListViewTest, EscapeClearsTheWholeSelectionAndDeleteRemovesIt)
{
  std::vector<Spot> many;
  static std::vector<std::wstring> names;
  names.clear();
  for (int i = 0; i < 300; ++i)
    names.push_back(L"N" + std::to_wstring(1000 + i));
  for (int i = 0; i < 300; ++i)
    many.push_back({names[static_cast<std::size_t>(i)].c_str(), 1.0 * i, 2.0 * i});
  CPointListView* list = OpenList(many);
  ASSERT_NE(list, nullptr);
  CQJ3File& p = Project();
  // Page Down scrolls a page and makes the top visible row current; Page Up comes back.
  CListCtrl& ctrl = list->GetListCtrl();
  ClickCell(list, 0, 1);
  const int perPage = ctrl.GetCountPerPage();
  ASSERT_GT(perPage, 2);
  Key(list, VK_NEXT);
  EXPECT_GT(ctrl.GetTopIndex(), 0);
  EXPECT_EQ(list->CurrentRow(), ctrl.GetTopIndex());
  Key(list, VK_PRIOR);
  EXPECT_EQ(ctrl.GetTopIndex(), 0);
  EXPECT_EQ(list->CurrentRow(), 0);
  p.SelectAllVisiblePoints(nullptr);
  ASSERT_EQ(p.TotalNumberSelectedPoints(), 300u);
  ClickCell(list, 0, 0); // toggles the first off and makes it the anchor of nothing
  MSG escape{list->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
  EXPECT_TRUE(list->PreTranslateMessage(&escape));
  EXPECT_EQ(p.TotalNumberSelectedPoints(), 0u);
  const std::uint16_t survey = p.NamedLayerIndex(L"Survey");
  for (std::uint32_t i = 0; i < 300; ++i)
    EXPECT_EQ(p.PointFlags(survey, i) & qjfile_PtSelected, 0u) << i;
  EXPECT_EQ(list->AnchorRow(), -1);

  // Delete removes the selected points from the project and the list, as one undo step.
  for (int row : {5, 6, 7})
    ClickCell(list, row, 0);
  MSG del{list->m_hWnd, WM_KEYDOWN, VK_DELETE, 1, 0, {}};
  EXPECT_TRUE(list->PreTranslateMessage(&del));
  PumpMessages();
  EXPECT_EQ(p.NumberOfPoints(survey, 0), 297u);
  EXPECT_EQ(list->RowCount(), 297);
  EXPECT_EQ(list->CellText(5, 1), CString(L"N1008"));
  EXPECT_EQ(p.TotalNumberSelectedPoints(), 0u);
}

// The coordinate columns sort by the coordinate they show: north first by default, east first
// when the convention puts easting first.
TEST_F(PointListViewTest, CoordinateColumnsSortByTheOrdinateTheyShow)
{
  const std::vector<Spot> crossed = {{L"A", 1, 30}, {L"B", 2, 10}, {L"C", 3, 20}};
  struct Case {
    int coords;
    std::vector<std::wstring> byFourth, byFifth;
  };
  const Case cases[] = {
      {0, {L"A", L"B", L"C"}, {L"B", L"C", L"A"}},
      {1, {L"B", L"C", L"A"}, {L"A", L"B", L"C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coords);
    CPointListView* list = OpenList(crossed, c.coords);
    ASSERT_NE(list, nullptr);
    ClickHeader(list, 4);
    EXPECT_EQ(ShownNames(list), c.byFourth);
    ClickHeader(list, 5);
    EXPECT_EQ(ShownNames(list), c.byFifth);
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// A project file can hold a point whose ordinate is no number (its reader takes the stored value
// as it is); sorting by that ordinate still orders every other point, the odd one after them.
TEST_F(PointListViewTest, APointWithoutANumberForItsOrdinateSortsAfterTheOthers)
{
  const double none = std::numeric_limits<double>::quiet_NaN();
  CPointListView* list = OpenList({{L"A", 3, 30}, {L"B", none, 20}, {L"C", 1, 10}});
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(std::isnan(Project().PointNEZ(Project().NamedLayerIndex(L"Survey"), 1).north))
      << "the file kept the point as it was written";
  using Names = std::vector<std::wstring>;
  ClickHeader(list, 4);
  EXPECT_EQ(ShownNames(list), (Names{L"C", L"A", L"B"})) << "northing ascending";
  ClickHeader(list, 4);
  EXPECT_EQ(ShownNames(list), (Names{L"B", L"A", L"C"})) << "northing descending";
  ClickHeader(list, 5);
  EXPECT_EQ(ShownNames(list), (Names{L"C", L"B", L"A"})) << "easting, all numbers";
}

// A point's creation time shows at the zone's offset on its own date: an hour east of UTC in
// winter and two in summer, whatever the season now, and so on its own local day near midnight.
TEST_F(PointListViewTest, CreationTimesShowTheLocalTimeOfTheirOwnDate)
{
  testsupport::ZoneGuard zone("<+01>-1<+02>,M3.5.0,M10.5.0/3");
  struct Case {
    const wchar_t* name;
    std::uint64_t created; // ms since 1970 UTC
    const wchar_t* shown;
  };
  const Case cases[] = {
      {L"W", 1768516200000ULL, L"Thursday, January 15, 2026 23:30:00"}, // 2026-01-15 22:30 UTC
      {L"S", 1784154600000ULL, L"Thursday, July 16, 2026 00:30:00"},    // 2026-07-15 22:30 UTC
  };
  CQJ3File project;
  const std::uint16_t survey = project.CreateNewLayer(L"Survey", 1, L"P1", L"");
  for (const Case& c : cases) {
    CGeoPoint at(1, 2, 3);
    project.AddPointBasic(c.name, L"", at, survey, qjfile_PtGrid, c.created, 3);
  }
  CQJ3PlanView* plan = Open(project, "created.qj3");
  ASSERT_NE(plan, nullptr);
  doc = plan->GetDocument();
  auto* list = dynamic_cast<CPointListView*>(OpenViewOfRow(1, 0, nullptr));
  ASSERT_NE(list, nullptr);
  PumpMessages();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    const int row = RowNamed(list, c.name);
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->CellText(row, 7), CString(c.shown));
  }
}

// Attributes tagged as a vertical distance show and edit in the unit system's form and are
// stored as the parsed value with 12 decimals; untagged ones are plain text.
TEST_F(PointListViewTest, TaggedAttributesShowAndStoreTheirValue)
{
  CQJ3File project;
  const std::uint16_t survey = project.CreateNewLayer(L"Survey", 1, L"T1", L"");
  CGeoPoint at(1, 2, 3);
  std::vector<CString> codes{CString(L"1.5"), CString(L"kerb")};
  project.AddPoint(L"T1", L"", at, survey, qjfile_PtGrid, 0, 0, L"%06 %01 ", &codes);
  CQJ3PlanView* plan = Open(project, "tags.qj3");
  ASSERT_NE(plan, nullptr);
  doc = plan->GetDocument();
  doc->Units()->SetHorizontalDistance(hdist_Meters);
  doc->Units()->SetVerticalDistance(vdist_Meters);
  auto* list = dynamic_cast<CPointListView*>(OpenViewOfRow(1, 0, nullptr));
  ASSERT_NE(list, nullptr);
  PumpMessages();
  CQJ3File& p = Project();
  wchar_t shown[64] = {};
  doc->Units()->FormatVDistance(1.5, doc->Units()->HDistPrecision(), shown, 64);
  EXPECT_EQ(list->CellText(0, 8), CString(shown));
  EXPECT_EQ(list->CellText(0, 9), CString(L"kerb"));
  EndEdit(list, 0, 8, L"2.25");
  EXPECT_EQ(p.PointExtendedCode(survey, 0, 0), CString(L"2.250000000000"));
  EndEdit(list, 0, 9, L"gully");
  EXPECT_EQ(p.PointExtendedCode(survey, 0, 1), CString(L"gully"));
  EXPECT_EQ(p.PointExtendedCode(survey, 0, 0), CString(L"2.250000000000")) << "the other attribute kept";
  EXPECT_TRUE(asked.empty());
}

// The open editor over the list (an edit or a drop-down list), or null.
CWnd* OpenEditor(CPointListView* list)
{
  HWND editor = ::GetDlgItem(list->m_hWnd, CPointListView::kEditorId);
  return editor ? CWnd::FromHandle(editor) : nullptr;
}

// Under feet and inches the coordinate editor opens on decimal feet ("%.*f" of the display
// value), a real number: accepting it as it stands, or a decimal typed over it, keeps that many
// feet rather than reading the decimals as inches.
// The elevation cell shows the vertical unit: its editor opens on, and reads back, that unit,
// though the grid coordinates are in another.
TEST_F(PointListViewTest, TheElevationIsEditedInTheVerticalUnit)
{
  constexpr double kIntFoot = 0.3048;
  CPointListView* list = OpenList({{L"A", 10, 20}}, 0, hdist_Meters);
  ASSERT_NE(list, nullptr);
  doc->Units()->SetVerticalDistance(vdist_IntFeet);
  CQJ3File& p = Project();
  const std::uint16_t survey = p.NamedLayerIndex(L"Survey");
  struct Case {
    const wchar_t* typed; // null: the editor's own text accepted
    double elev;
  };
  const Case cases[] = {{nullptr, 100.0}, {L"200", 200 * kIntFoot}, {nullptr, 200 * kIntFoot}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? CStringA(c.typed).GetString() : "as opened");
    ClickCell(list, 0, 6);
    ClickCell(list, 0, 6);
    CWnd* editor = OpenEditor(list);
    ASSERT_NE(editor, nullptr);
    CString text;
    editor->GetWindowText(text);
    list->SetFocus();
    PumpMessages();
    EndEdit(list, 0, 6, c.typed ? c.typed : text.GetString());
    const geo_nee& nez = p.PointNEZ(survey, 0);
    // Within the editor's decimals of a foot (100 m opens as 328.084).
    EXPECT_NEAR(nez.elev, c.elev, 0.0005 * kIntFoot) << CStringA(text).GetString();
    EXPECT_DOUBLE_EQ(nez.north, 10);
    EXPECT_DOUBLE_EQ(nez.east, 20);
  }
  EXPECT_TRUE(asked.empty());
}

TEST_F(PointListViewTest, FeetAndInchesCoordinatesEditAsTheDecimalFeetTheEditorShows)
{
  constexpr double kFoot = 0.3048006096012192;
  CPointListView* list = OpenList({{L"A", 12.5 * kFoot, 40.25 * kFoot}}, 0, hdist_FeetInches);
  ASSERT_NE(list, nullptr);
  CQJ3File& p = Project();
  const std::uint16_t survey = p.NamedLayerIndex(L"Survey");
  const geo_nee before = p.PointNEZ(survey, 0);
  struct Case {
    int column;
    const wchar_t* typed; // null: the editor's own text accepted
    double north, east, elev;
  };
  const Case cases[] = {
      {4, nullptr, before.north, before.east, before.elev},
      {5, nullptr, before.north, before.east, before.elev},
      {6, nullptr, before.north, before.east, before.elev},
      {4, L"20.25", 20.25 * kFoot, before.east, before.elev},
      {6, L"-3.5", 20.25 * kFoot, before.east, -3.5 * kFoot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    ClickCell(list, 0, c.column);
    ClickCell(list, 0, c.column);
    CWnd* editor = OpenEditor(list);
    ASSERT_NE(editor, nullptr);
    CString text;
    editor->GetWindowText(text);
    list->SetFocus();
    PumpMessages();
    EndEdit(list, 0, c.column, c.typed ? c.typed : text.GetString());
    const geo_nee& nez = p.PointNEZ(survey, 0);
    // Within the editor's three decimals of a foot (the elevation of 100 m shows as 328.083).
    EXPECT_NEAR(nez.north, c.north, 0.0005 * kFoot) << CStringA(text).GetString();
    EXPECT_NEAR(nez.east, c.east, 0.0005 * kFoot) << CStringA(text).GetString();
    EXPECT_NEAR(nez.elev, c.elev, 0.0005 * kFoot) << CStringA(text).GetString();
  }
  EXPECT_TRUE(asked.empty());
}

TEST_F(PointListViewTest, ASecondClickOrATypedCharacterOpensTheCellsEditor)
{
  CPointListView* list = OpenList(kFive);
  ASSERT_NE(list, nullptr);
  // No current row: F2 and typing open nothing.
  Key(list, VK_F2);
  list->SendMessage(WM_CHAR, L'x', 1);
  EXPECT_EQ(OpenEditor(list), nullptr);
  struct Case {
    int column;
    bool opens;
    const wchar_t* text; // the editor's text on a second click
  };
  const int row = RowNamed(list, L"B");
  const Case cases[] = {
      {1, true, L"B"},       {2, true, L"dB"}, {3, true, nullptr},  {4, true, L"5.000"},
      {6, true, L"100.000"}, {8, true, L"aB"}, {0, false, nullptr}, {7, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    ClickCell(list, row, c.column);
    // A click on a cell that was not current only moves there.
    EXPECT_EQ(OpenEditor(list), nullptr);
    EXPECT_EQ(list->CurrentColumn(), c.column);
    ClickCell(list, row, c.column); // in column 0 the two clicks select and deselect the point
    CWnd* editor = OpenEditor(list);
    EXPECT_EQ(editor != nullptr, c.opens);
    if (editor && c.text) {
      CString text;
      editor->GetWindowText(text);
      EXPECT_EQ(text, CString(c.text));
    }
    if (editor && !c.text) {
      EXPECT_NE(dynamic_cast<CComboBox*>(CWnd::FromHandlePermanent(editor->m_hWnd)), nullptr)
          << "the layer list";
    }
    list->SetFocus(); // the editor ends on losing the focus
    PumpMessages();
    EXPECT_EQ(OpenEditor(list), nullptr);
  }
  EXPECT_EQ(Project().TotalNumberSelectedPoints(), 0u);
  // A typed character opens the edit with that character alone and the caret after it.
  ClickCell(list, row, 2);
  list->SendMessage(WM_CHAR, L'q', 1);
  CWnd* editor = OpenEditor(list);
  ASSERT_NE(editor, nullptr);
  CString text;
  editor->GetWindowText(text);
  EXPECT_EQ(text, CString(L"q"));
  DWORD start = 0, end = 0;
  editor->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 1u);
  // Enter ends it: the description is the typed text.
  editor->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  editor->SendMessage(WM_CHAR, VK_RETURN, 1);
  PumpMessages();
  if (OpenEditor(list)) {
    list->SetFocus();
    PumpMessages();
  }
  EXPECT_EQ(list->CellText(row, 2), CString(L"q"));
}

// A header click leaves an open cell editor the focus, and the rows sort under it: the editor
// ends first, on the point it was opened over, so a typed description or a chosen layer is that
// point's, not that of the point the sort brings to its row.
TEST_F(PointListViewTest, AHeaderClickEndsTheOpenEditorOnItsPoint)
{
  const struct {
    int column;
    const wchar_t* text; // typed into the edit; null: the layer list chooses "Other"
  } cases[] = {{2, L"typed"}, {3, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    CPointListView* list = OpenList(kFive);
    ASSERT_NE(list, nullptr);
    CQJ3File& p = Project();
    const std::uint16_t survey = p.NamedLayerIndex(L"Survey");
    const std::uint16_t other = p.NamedLayerIndex(L"Other");
    // Row 0 shows A; the sort by name descending brings E there.
    ASSERT_EQ(RowNamed(list, L"A"), 0);
    ClickCell(list, 0, c.column);
    ClickCell(list, 0, c.column);
    CWnd* editor = OpenEditor(list);
    ASSERT_NE(editor, nullptr);
    if (c.text) {
      editor->SetWindowText(c.text);
    } else {
      auto* combo = dynamic_cast<CComboBox*>(CWnd::FromHandlePermanent(editor->m_hWnd));
      ASSERT_NE(combo, nullptr);
      ASSERT_GE(combo->SelectString(-1, L"Other"), 0);
    }
    ClickHeader(list, 1);
    list->SetFocus(); // whatever editor is still open ends here
    PumpMessages();
    EXPECT_EQ(OpenEditor(list), nullptr);
    EXPECT_EQ(ShownNames(list), (std::vector<std::wstring>{L"E", L"D", L"C", L"B", L"A"}));
    const int a = RowNamed(list, L"A"), e = RowNamed(list, L"E");
    if (c.text) {
      EXPECT_EQ(list->CellText(a, 2), CString(c.text));
      EXPECT_EQ(list->CellText(e, 2), CString(L"dE"));
    } else {
      EXPECT_EQ(list->CellText(a, 3), CString(L"Other"));
      EXPECT_EQ(list->CellText(e, 3), CString(L"Survey"));
      EXPECT_EQ(p.NumberOfPoints(other, 0), 1u);
      EXPECT_EQ(p.NumberOfPoints(survey, 0), 4u);
    }
    EXPECT_TRUE(asked.empty());
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// A layer made after the list opened (by the layers dialog, an import) is one of the layer list's
// choices and the list opens on it for a point there: left as it opened, the point stays on its
// layer rather than going to the first one; chosen for another point, that point goes there.
TEST_F(PointListViewTest, TheLayerListOffersTheLayersTheProjectHasNow)
{
  const struct {
    const char* what;
    const wchar_t* point;
    const wchar_t* chosen; // null: the list is left as it opened
    const wchar_t* layer;  // the point's layer afterwards
  } cases[] = {{"a point on the new layer, the list left as it opened", L"C", nullptr, L"Late"},
               {"the new layer chosen for another point", L"B", L"Late", L"Late"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CPointListView* list = OpenList(kFive);
    ASSERT_NE(list, nullptr);
    CQJ3File& p = Project();
    p.CreateNewLayer(L"Late", 3, L"L1", L"");
    doc->UpdateAllViews(nullptr, 0, nullptr);
    PumpMessages();
    EndEdit(list, RowNamed(list, L"C"), 3, L"Late");
    ASSERT_EQ(list->CellText(RowNamed(list, L"C"), 3), CString(L"Late"));
    const int row = RowNamed(list, c.point);
    ClickCell(list, row, 3);
    ClickCell(list, row, 3);
    CWnd* editor = OpenEditor(list);
    ASSERT_NE(editor, nullptr);
    auto* combo = dynamic_cast<CComboBox*>(CWnd::FromHandlePermanent(editor->m_hWnd));
    ASSERT_NE(combo, nullptr);
    CString opened;
    combo->GetWindowText(opened);
    EXPECT_EQ(opened, list->CellText(row, 3)) << "the list opens on the point's layer";
    if (c.chosen) {
      EXPECT_GE(combo->SelectString(-1, c.chosen), 0) << "the new layer is a choice";
    }
    list->SetFocus();
    PumpMessages();
    EXPECT_EQ(OpenEditor(list), nullptr);
    EXPECT_EQ(list->CellText(RowNamed(list, c.point), 3), CString(c.layer));
    EXPECT_EQ(p.NumberOfPoints(p.NamedLayerIndex(L"Late"), 0), c.chosen ? 2u : 1u);
    EXPECT_TRUE(asked.empty());
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// A menu command leaves an open cell editor the focus as a header click does: Delete points and
// Paste first end it on the point it was opened over, before the rows move under it.
TEST_F(PointListViewTest, DeleteAndPasteFirstEndTheOpenEditorOnItsPoint)
{
  CQJ3File clipboard;
  CPointListView::s_clipboardForTests = &clipboard;
  CQJ3File source;
  const std::uint16_t layer = source.CreateNewLayer(L"Survey", 1, L"X1", L"");
  CGeoPoint at(7, 70, 1);
  source.AddPointBasic(L"0", L"", at, layer, qjfile_PtGrid, 0, 0); // sorts first by name
  source.SelectAllVisiblePoints(nullptr);
  const struct {
    const char* name;
    UINT command;
    int rows;
  } cases[] = {{"delete points", 32914, 4}, {"paste", ID_EDIT_PASTE, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clipboard.Reset();
    clipboard.CopySelectedPoints(source, nullptr);
    CPointListView* list = OpenList(kFive);
    ASSERT_NE(list, nullptr);
    ClickCell(list, RowNamed(list, L"A"), 0); // A selected, for Delete
    const int row = RowNamed(list, L"C");
    ClickCell(list, row, 2);
    ClickCell(list, row, 2);
    CWnd* editor = OpenEditor(list);
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText(L"typed");
    list->SendMessage(WM_COMMAND, c.command, 0);
    list->SetFocus(); // whatever editor is still open ends here
    PumpMessages();
    EXPECT_EQ(OpenEditor(list), nullptr);
    ASSERT_EQ(list->RowCount(), c.rows);
    const std::pair<const wchar_t*, const wchar_t*> descriptions[] = {
        {L"B", L"dB"}, {L"C", L"typed"}, {L"D", L"dD"}};
    for (const auto& [name, description] : descriptions)
      EXPECT_EQ(list->CellText(RowNamed(list, name), 2), CString(description)) << CStringA(name).GetString();
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
  CPointListView::s_clipboardForTests = nullptr;
}

// Undo and Redo from the menu or the tool bar, with a cell editor open, end it first on its point
// as Delete and Paste do: the typed text is the last change, and Undo takes it back. Left open,
// the editor ended on its row after the undo had brought the deleted point back and moved the
// rows under it, and its text went to the point now on that row.
TEST_F(PointListViewTest, UndoFirstEndsTheOpenEditorOnItsPoint)
{
  CPointListView* list = OpenList(kFive);
  ASSERT_NE(list, nullptr);
  ClickCell(list, RowNamed(list, L"A"), 0);
  list->SendMessage(WM_COMMAND, 32914, 0); // A deleted: an undo step
  PumpMessages();
  ASSERT_EQ(list->RowCount(), 4);
  const int row = RowNamed(list, L"C");
  ClickCell(list, row, 2);
  ClickCell(list, row, 2);
  CWnd* editor = OpenEditor(list);
  ASSERT_NE(editor, nullptr);
  editor->SetWindowText(L"typed");
  list->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
  list->SetFocus(); // whatever editor is still open ends here
  PumpMessages();
  EXPECT_EQ(OpenEditor(list), nullptr);
  for (int r = 0; r < list->RowCount(); ++r)
    EXPECT_EQ(list->CellText(r, 2), CString(L"d") + list->CellText(r, 1)) << "row " << r;
  EXPECT_EQ(list->RowCount(), 4) << "the undo took back the typed text, the last change";
  EXPECT_EQ(RowNamed(list, L"A"), -1);
  EXPECT_EQ(UndoText(), CString(L"&Undo delete entities\tCtrl+Z"));
}

TEST_F(PointListViewTest, CommandsWorkOnTheProjectSelection)
{
  CQJ3File clipboard;
  CPointListView::s_clipboardForTests = &clipboard;
  CPointListView* list = OpenList(kFive);
  ASSERT_NE(list, nullptr);
  CQJ3File& p = Project();
  const auto enabled = [&](UINT id) {
    velmora::test::RecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(list, TRUE);
    return ui.enabled;
  };
  const auto command = [&](UINT id) {
    list->SendMessage(WM_COMMAND, id, 0);
    PumpMessages();
  };
  constexpr UINT kCut = ID_EDIT_CUT, kCopy = ID_EDIT_COPY, kPaste = ID_EDIT_PASTE, kSelectAll = 32865,
                 kDelete = 32914, kClear = 32920;
  for (UINT id : {kCut, kCopy, kDelete, kClear, kPaste})
    EXPECT_FALSE(enabled(id)) << id << " without a selection or clipboard";
  EXPECT_TRUE(enabled(kSelectAll));
  command(kSelectAll);
  EXPECT_EQ(p.TotalNumberSelectedPoints(), 5u);
  for (UINT id : {kCut, kCopy, kDelete, kClear})
    EXPECT_TRUE(enabled(id)) << id;
  command(kClear);
  EXPECT_EQ(p.TotalNumberSelectedPoints(), 0u);
  // Copy: the clipboard project holds exactly the selected points.
  ClickCell(list, RowNamed(list, L"A"), 0);
  ClickCell(list, RowNamed(list, L"D"), 0);
  command(kCopy);
  EXPECT_EQ(clipboard.NumberOfPoints(qjfile_AllLayers, 0), 2u);
  EXPECT_TRUE(enabled(kPaste));
  // Cut removes them (it does not copy) and can be undone as one step.
  clipboard.Reset();
  command(kCut);
  EXPECT_EQ(list->RowCount(), 3);
  EXPECT_EQ(clipboard.NumberOfPoints(qjfile_AllLayers, 0), 0u);
  EXPECT_EQ(UndoText(), CString(L"&Undo delete entities\tCtrl+Z"));
  EXPECT_EQ(list->AnchorRow(), -1);
  // Paste adds the clipboard's points back.
  CQJ3File source;
  const std::uint16_t layer = source.CreateNewLayer(L"Survey", 1, L"X1", L"");
  CGeoPoint at(7, 70, 1);
  source.AddPointBasic(L"X1", L"", at, layer, qjfile_PtGrid, 0, 0);
  source.SelectAllVisiblePoints(nullptr);
  clipboard.CopySelectedPoints(source, nullptr);
  command(kPaste);
  EXPECT_EQ(list->RowCount(), 4);
  EXPECT_GE(RowNamed(list, L"X1"), 0);
  EXPECT_EQ(UndoText(), CString(L"&Undo add points\tCtrl+Z"));
  CPointListView::s_clipboardForTests = nullptr;
}

// A point pasted into the list onto a layer labelled with its cut to the current TIN has that cut
// as soon as it is added, as an edited point has.
TEST_F(PointListViewTest, APastedPointHasItsCutToTheTinAtOnce)
{
  CQJ3File clipboard;
  CPointListView::s_clipboardForTests = &clipboard;
  struct Release {
    ~Release() { CPointListView::s_clipboardForTests = nullptr; }
  } release;
  CPointListView* list = OpenList(kFive);
  ASSERT_NE(list, nullptr);
  CQJ3File& p = Project();
  const std::vector<geo_nee> corners = {{0, 0, 10}, {100, 0, 10},   {100, 100, 10},
                                        {0, 0, 10}, {100, 100, 10}, {0, 100, 10}};
  auto* tin = new CGeoTIN;
  geotin_Error error = geotin_NoError;
  ASSERT_TRUE(tin->CreateTriangles(2, corners.data(), nullptr, nullptr, &error, 0.0));
  p.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  p.SetCurrentTinIndex(0);
  const std::uint16_t survey = p.NamedLayerIndex(L"Survey");
  p.SetLayerState(survey, p.LayerState(survey) | qjfile_LayerTinCut);
  p.RecalcPointSurfaceCuts(nullptr);

  CQJ3File source;
  const std::uint16_t layer = source.CreateNewLayer(L"Survey", 1, L"X1", L"");
  CGeoPoint at(7, 70, 1);
  source.AddPointBasic(L"X1", L"", at, layer, qjfile_PtGrid, 0, 0);
  source.SelectAllVisiblePoints(nullptr);
  clipboard.CopySelectedPoints(source, nullptr);
  list->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
  PumpMessages();
  ASSERT_EQ(p.NumberOfPoints(survey, 0), 6u);
  ASSERT_EQ(CString(p.PointName(survey, 5)), L"X1");
  EXPECT_DOUBLE_EQ(p.PointSurfaceCut(survey, 5), -9.0);
}

// The list's Copy names the clipboard after its project, as the plan view's does: the plan view's
// Paste, which refuses content of the same project, is not misled by the name of whatever project
// was copied from before.
TEST_F(PointListViewTest, CopyNamesTheClipboardAfterItsProject)
{
  CQJ3File clipboard;
  clipboard.SetName(CString(L"Earlier"));
  CPointListView::s_clipboardForTests = &clipboard;
  CQJ3PlanView::s_clipboardForTests = &clipboard;
  struct Release {
    ~Release()
    {
      CPointListView::s_clipboardForTests = nullptr;
      CQJ3PlanView::s_clipboardForTests = nullptr;
    }
  } release;
  CPointListView* list = OpenList(kFive);
  ASSERT_NE(list, nullptr);
  POSITION pos = doc->GetFirstViewPosition();
  CQJ3PlanView* plan = nullptr;
  while (pos && !plan)
    plan = dynamic_cast<CQJ3PlanView*>(doc->GetNextView(pos));
  ASSERT_NE(plan, nullptr);
  ASSERT_NE(Project().Name(), CString(L"Earlier"));
  ClickCell(list, RowNamed(list, L"A"), 0);
  list->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
  PumpMessages();
  ASSERT_EQ(clipboard.NumberOfPoints(qjfile_AllLayers, 0), 1u);
  EXPECT_EQ(CString(clipboard.Name()), Project().Name());
  velmora::test::RecordingCmdUI ui;
  ui.m_nID = ID_EDIT_PASTE;
  ui.DoUpdate(plan, TRUE);
  EXPECT_FALSE(ui.enabled) << "the plan view pastes no copy of its own project's points";
}

TEST_F(PointListViewTest, PrintsRowsLessOneOnAPage)
{
  const int r = velmora::test::TitleBlockRowsOfAPage(Folder() / "scratch.pdf", 100);
  ASSERT_GT(r, 10);
  for (int rows : {r - 1, r, 2 * (r - 1), 2 * (r - 1) + 1}) {
    static std::vector<std::wstring> names;
    names.clear();
    std::vector<Spot> spots;
    for (int i = 0; i < rows; ++i)
      names.push_back(L"R" + std::to_wstring(10000 + i));
    for (int i = 0; i < rows; ++i)
      spots.push_back({names[static_cast<std::size_t>(i)].c_str(), 1.0 * i, 1.0 * i});
    CPointListView* list = OpenList(spots);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->RowCount(), rows);
    CPrintInfo info;
    info.m_pPD = std::make_unique<CPrintDialog>();
    const std::filesystem::path pdf = Folder() / ("list" + std::to_string(rows) + ".pdf");
    info.m_pPD->m_strOutput = CString(pdf.wstring().c_str());
    ASSERT_TRUE(list->PrintToFile(info));
    const int expected = (rows + r - 2) / (r - 1);
    EXPECT_EQ(velmora::test::PdfPageCount(pdf), expected) << rows << " rows, " << r << " a page";
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

} // namespace

// The vertical-elements window opened onto a project in the program's main frame on a headless
// screen: its split panes and window kind, the cells (radius rounding among them), the station
// rule with its question and refusals, type, elevation and length edits, add, insert and delete
// with their undo texts, the text export against its golden file, and the printed page count on
// the PDF printer DC.
#include "velmora/views/ProfileTableView.h"

#include "pemrin/InPlaceEditors.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/Print.h"
#include "platform/gui/CommDlg.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "testsupport/ModalScript.h"
#include "velmora/DocTemplates.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/resources/ProfileTableResource.h"
#include "velmora/tests/ListViewTestSupport.h"
#include "velmora/tests/PlanViewFixture.h"
#include "velmora/tests/PrintPageSupport.h"
#include "velmora/views/RoadProfileView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace profile_table_view_test {

namespace fs = std::filesystem;
using velmora::test::PumpMessages;

constexpr double kUnset = 2e-308;

// One vertical element: type, PVI station, PVI elevation, curve length.
struct Vert {
  int type;
  double station;
  double elevation;
  double length;
};

class ProfileTableViewTest : public velmora::test::PlanViewFixture {
protected:
  void SetUp() override
  {
    PlanViewFixture::SetUp();
    // The documents share the process's unit system: metres here, the old choice afterwards.
    CQuantityUnits* units = CQuantityUnits::Instance();
    savedH = units->HorizontalDistance();
    units->SetHorizontalDistance(hdist_Meters);
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      asked.emplace_back(text ? text : L"");
      return (type & 0xF) == MB_YESNO ? answer : IDOK;
    });
  }
  void TearDown() override
  {
    platform::mfc::SetMessageBoxHook({});
    PlanViewFixture::TearDown();
    CQuantityUnits::Instance()->SetHorizontalDistance(savedH);
  }

  // Writes a project whose current alignment has the elements (an alignment without elements
  // when none are given), opens it and the vertical-elements window.
  CProfileTableView* OpenTable(const std::vector<Vert>& elements, bool withAlignment = true,
                               const char* projectName = "road.qj3")
  {
    CQJ3File project;
    if (withAlignment) {
      auto road = std::make_unique<CGeoRoad>();
      road->SetName(L"Main road");
      for (const Vert& v : elements) {
        georoad_Error error{};
        EXPECT_TRUE(road->AddVertical(v.type, v.station, v.elevation, v.length, &error)) << v.station;
      }
      project.AddAlignment(road.release(), 0xFFFF, 0x100, 0, 0);
      project.SetCurrentAlignmentIndex(0);
    }
    CQJ3PlanView* plan = Open(project, projectName);
    doc = plan ? plan->GetDocument() : nullptr;
    if (!doc)
      return nullptr;
    auto* view = dynamic_cast<CProfileTableView*>(OpenViewOfRow(13, 0, nullptr));
    PumpMessages();
    return view;
  }
  CGeoRoad* Road() { return doc->Project()->CurrentAlignment(); }
  // The road's elements now: type, PVI station, PVI elevation, curve length.
  std::vector<Vert> Elements()
  {
    std::vector<Vert> out;
    CGeoRoad* road = Road();
    for (int n = 0; n < road->NumberVerticalElements(); ++n) {
      const int type = road->NthVerticalType(static_cast<unsigned>(n));
      double s = 0, e = 0, z0 = 0, gi = 0, go = 0, ss = 0, es = 0, length = 0;
      road->GetNthVertical(static_cast<unsigned>(n), type, s, e, z0, gi, go, ss, es, length);
      out.push_back({type, s, e, length});
    }
    return out;
  }
  static void ExpectElements(const std::vector<Vert>& actual, const std::vector<Vert>& expected, const char* what)
  {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
      EXPECT_EQ(actual[i].type, expected[i].type) << what << " element " << i;
      EXPECT_NEAR(actual[i].station, expected[i].station, 1e-9) << what << " element " << i;
      EXPECT_NEAR(actual[i].elevation, expected[i].elevation, 1e-9) << what << " element " << i;
      if (expected[i].type != 0) {
        EXPECT_NEAR(actual[i].length, expected[i].length, 1e-9) << what << " element " << i;
      }
    }
  }
  // The end of an edit as the editors report it: to the top-level window, from the list.
  void EndEdit(CProfileTableView* view, int row, int column, const wchar_t* text, UINT state = inplaceEnd_Accepted)
  {
    velmora::test::SendEndOfCellEdit(frame, view, CCellTableView::kEditorId, row, column, text, state);
  }
  // The text of the document's Undo item now.
  CString UndoText()
  {
    velmora::test::RecordingCmdUI ui;
    ui.m_nID = ID_EDIT_UNDO;
    ui.DoUpdate(doc, TRUE);
    return ui.text;
  }
  static bool Enabled(CCmdTarget* target, UINT id)
  {
    velmora::test::RecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(target, TRUE);
    return ui.enabled;
  }

  CQJ3Doc* doc = nullptr;
  std::vector<std::wstring> asked;
  int answer = IDNO;
  units_HorizontalDistance savedH = hdist_Meters;
};

const std::wstring kRejected =
    L"The change could not be applied. Check for consistency between station values and curve lengths.";

// A radius cell rounds in display units to the nearest hundred, halves away from zero, in metres
// and in feet alike; the unset and the infinite radius are shown as they are.
TEST(ProfileTableRadius, RoundsToHundredsOfDisplayUnits)
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  const units_HorizontalDistance saved = units->HorizontalDistance();
  const struct {
    double display;
    double shown;
  } cases[] = {{1234.5, 1200}, {1250, 1300}, {-1250, -1300}, {1249.99, 1200}, {49.9, 0}, {-1234.5, -1200}};
  for (units_HorizontalDistance distance : {hdist_Meters, hdist_IntFeet}) {
    units->SetHorizontalDistance(distance);
    for (const auto& c : cases) {
      const double metres = units->HDistanceToMetres(c.display);
      EXPECT_NEAR(units->MetresToHDistance(CProfileTableView::DisplayedRadius(metres, *units)), c.shown, 1e-6)
          << c.display << " in units " << distance;
    }
  }
  EXPECT_EQ(CProfileTableView::DisplayedRadius(kUnset, *units), kUnset);
  EXPECT_EQ(CProfileTableView::DisplayedRadius(2e100, *units), 2e100);
  units->SetHorizontalDistance(saved);
}

TEST_F(ProfileTableViewTest, OpensSplitAboveTheProfileAsItsOwnKind)
{
  CProfileTableView* view = OpenTable({{0, 0, 100, 0}, {1, 100, 104, 40}, {0, 200, 100, 0}});
  ASSERT_NE(view, nullptr) << "row 13 opens the vertical-elements window";
  auto* child = dynamic_cast<CProfileTableFrame*>(view->GetParentFrame());
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->Table(), view) << "the table is the upper pane";
  ASSERT_NE(child->Drawing(), nullptr) << "the profile drawing is the lower pane";
  EXPECT_EQ(child->Drawing()->GetDocument(), doc);
  EXPECT_EQ(child->Splitter().GetRowCount(), 2);
  EXPECT_EQ(child->Splitter().GetColumnCount(), 1);
  CRect upper, lower;
  view->GetWindowRect(&upper);
  child->Drawing()->GetWindowRect(&lower);
  EXPECT_LE(upper.bottom, lower.top);
  child->ActivateFrame();
  PumpMessages();
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(frame->CurrentViewKind(), CMainFrame::kindProfileTable) << "the vertical-elements tool bar shows";

  CListCtrl& list = view->GetListCtrl();
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(view->CurrentRow(), 0);
  EXPECT_EQ(view->CurrentColumn(), 0);
  const wchar_t* titles[] = {L"Element",          L"Sta @ PVI",   L"Elev @ PVI", L"Curve Length",
                             L"Radius / K-value", L"Grade @ PVT", L"Grade @ PVC"};
  ASSERT_EQ(list.GetHeaderCtrl()->GetItemCount(), 7);
  for (int c = 0; c < 7; ++c) {
    wchar_t text[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = text;
    column.cchTextMax = 64;
    ASSERT_TRUE(list.GetColumn(c, &column));
    EXPECT_STREQ(text, titles[c]);
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT) << c;
  }
  // The cells: names of the types, and the unit system's own texts of the values.
  const CQuantityUnits& units = *doc->Units();
  wchar_t s[64] = {}, e[64] = {}, g[64] = {}, r[64] = {};
  EXPECT_EQ(view->CellText(0, 0), CString(L"Vertical point"));
  EXPECT_EQ(view->CellText(1, 0), CString(L"Sym. parabola"));
  EXPECT_EQ(view->CellText(1, 1), CString(units.FormatStationing(100, units.HDistPrecision(), s, 64)));
  EXPECT_EQ(view->CellText(1, 2), CString(units.FormatHDistance(104, units.HDistPrecision(), e, 64)));
  EXPECT_EQ(view->CellText(1, 3), CString(units.FormatHDistance(40, units.HDistPrecision(), e, 64)));
  EXPECT_EQ(view->CellText(1, 5), CString(units.FormatGrade(std::atan(0.04), 3, g, 64)));
  EXPECT_EQ(view->CellText(1, 6), CString(units.FormatGrade(std::atan(-0.04), 3, g, 64)));
  const double radius = CGeoRoad::VerticalCurveRadius(1, std::atan(0.04), std::atan(-0.04), 40);
  EXPECT_EQ(view->CellText(1, 4),
            CString(units.FormatHDistance(std::round(radius / 100) * 100, units.HDistPrecision(), r, 64)));
  EXPECT_EQ(view->CellText(3, 1), CString()) << "no row beyond the elements";

  // The drawing pane takes its commands whichever pane is active.
  child->SetActiveView(view);
  const double scale = child->Drawing()->Scale();
  child->SendMessage(WM_COMMAND, ID_ZOOM_IN, 0);
  EXPECT_EQ(child->Drawing()->Scale(), scale * 2);
  child->SendMessage(WM_COMMAND, ID_SELECT, 0);
  EXPECT_EQ(child->Drawing()->CursorMode(), 1);
}

// The station of an element must stay between its neighbours' PVI stations; a refused station
// says so with the rejection message and leaves the profile, and an undo step follows either way.
TEST_F(ProfileTableViewTest, StationEditsKeepBetweenTheNeighbours)
{
  const std::vector<Vert> start = {{0, 0, 100, 0}, {0, 100, 102, 0}, {0, 200, 101, 0}, {0, 300, 103, 0}};
  const struct {
    const char* name;
    int row;
    const wchar_t* text;
    bool applied;
  } cases[] = {
      {"middle equal to the previous PVI", 2, L"100", false},
      {"middle equal to the next PVI", 1, L"200", false},
      {"middle between the neighbours", 2, L"150", true},
      {"middle beyond the next", 1, L"250", false},
      {"last equal to the previous", 3, L"200", false},
      {"last beyond the previous", 3, L"350.5", true},
      {"first, answered No, at the second", 0, L"100", false},
      {"first, answered No, before the second", 0, L"-20", true},
  };
  for (const auto& c : cases) {
    CProfileTableView* view = OpenTable(start);
    ASSERT_NE(view, nullptr) << c.name;
    asked.clear();
    answer = IDNO;
    EndEdit(view, c.row, 1, c.text);
    std::vector<Vert> expected = start;
    if (c.applied)
      expected[static_cast<size_t>(c.row)].station = std::wcstod(c.text, nullptr);
    ExpectElements(Elements(), expected, c.name);
    const bool rejected = std::find(asked.begin(), asked.end(), kRejected) != asked.end();
    EXPECT_EQ(rejected, !c.applied) << c.name;
    EXPECT_EQ(UndoText(), CString(L"&Undo edit element\tCtrl+Z")) << c.name;
    EXPECT_EQ(view->CachedElement()[0], kUnset) << c.name << ": the cache is emptied after the edit";
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// A new first station answered Yes moves the whole profile by the difference, in either
// direction, keeping every element's type, elevation and length; the same station asks nothing.
TEST_F(ProfileTableViewTest, ANewFirstStationWithYesMovesEveryElement)
{
  const std::vector<Vert> start = {{0, 0, 100, 0}, {1, 100, 104, 40}, {2, 200, 101, 30}, {0, 300, 103, 0}};
  for (double delta : {12.5, -7.25}) {
    CProfileTableView* view = OpenTable(start);
    ASSERT_NE(view, nullptr);
    asked.clear();
    answer = IDYES;
    CString text;
    text.Format(L"%.3f", delta);
    EndEdit(view, 0, 1, text);
    ASSERT_EQ(asked.size(), 1u) << "only the question";
    EXPECT_EQ(asked[0], L"Do you wish to apply the change to all further stations?");
    std::vector<Vert> expected = start;
    for (Vert& v : expected)
      v.station += delta;
    ExpectElements(Elements(), expected, delta > 0 ? "forward" : "back");
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
  CProfileTableView* view = OpenTable(start);
  ASSERT_NE(view, nullptr);
  asked.clear();
  EndEdit(view, 0, 1, L"0");
  EXPECT_TRUE(asked.empty()) << "the same first station changes nothing and asks nothing";
  ExpectElements(Elements(), start, "unchanged");
}

TEST_F(ProfileTableViewTest, TypeElevationAndLengthEdits)
{
  const std::vector<Vert> start = {{0, 0, 100, 0}, {0, 100, 104, 0}, {1, 200, 100, 40}, {0, 300, 102, 0}};
  struct Case {
    const char* name;
    int row, column;
    const wchar_t* text;
    UINT state;
    std::vector<Vert> expected;
    std::vector<std::wstring> messages;
    bool undoStep;
  } cases[] = {
      {"a point becomes a parabola of length 0.001",
       1,
       0,
       L"Sym. parabola",
       inplaceEnd_Accepted,
       {{0, 0, 100, 0}, {1, 100, 104, 0.001}, {1, 200, 100, 40}, {0, 300, 102, 0}},
       {},
       true},
      {"a curve becomes circular with its length",
       2,
       0,
       L"Circular curve",
       inplaceEnd_Accepted,
       {{0, 0, 100, 0}, {0, 100, 104, 0}, {2, 200, 100, 40}, {0, 300, 102, 0}},
       {},
       true},
      {"the same type again records a step and changes nothing",
       2,
       0,
       L"Sym. parabola",
       inplaceEnd_Accepted,
       start,
       {},
       true},
      {"a point's elevation",
       1,
       2,
       L"99.5",
       inplaceEnd_Accepted,
       {{0, 0, 100, 0}, {0, 100, 99.5, 0}, {1, 200, 100, 40}, {0, 300, 102, 0}},
       {},
       true},
      {"a curve's length",
       2,
       3,
       L"60",
       inplaceEnd_Accepted,
       {{0, 0, 100, 0}, {0, 100, 104, 0}, {1, 200, 100, 60}, {0, 300, 102, 0}},
       {},
       true},
      {"a curve's length that overlaps its neighbour",
       2,
       3,
       L"250",
       inplaceEnd_Accepted,
       start,
       {kRejected},
       true},
      {"a point's length is not a cell of it", 1, 3, L"10", inplaceEnd_Accepted, start, {}, true},
      {"a refused text", 1, 2, L"", inplaceEnd_Refused, start, {L"Invalid entry"}, false},
      {"a cancelled edit", 1, 2, L"", inplaceEnd_Cancelled, start, {}, false},
      {"an accepted empty text", 1, 2, L"", inplaceEnd_Accepted, start, {}, false},
      {"a row beyond the elements", 4, 2, L"5", inplaceEnd_Accepted, start, {}, false},
      {"a first point has no grade in",
       0,
       0,
       L"Sym. parabola",
       inplaceEnd_Accepted,
       start,
       {kRejected},
       true},
  };
  for (const Case& c : cases) {
    CProfileTableView* view = OpenTable(start);
    ASSERT_NE(view, nullptr) << c.name;
    asked.clear();
    EndEdit(view, c.row, c.column, c.text, c.state);
    ExpectElements(Elements(), c.expected, c.name);
    EXPECT_EQ(asked, c.messages) << c.name;
    EXPECT_EQ(UndoText() == CString(L"&Undo edit element\tCtrl+Z"), c.undoStep) << c.name;
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// Add goes 0.003 beyond the last element's PVI and its curve length, 0.003 higher; on an empty
// alignment at station 0, elevation 0. Insert puts a point before the current row; Delete of the
// last row moves the current row up.
TEST_F(ProfileTableViewTest, AddInsertAndDeleteElements)
{
  CProfileTableView* view = OpenTable({});
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->CurrentRow(), -1);
  EXPECT_TRUE(Enabled(view, ID_PT_ADD_ELEMENT));
  EXPECT_FALSE(Enabled(view, ID_PT_INSERT_ELEMENT)) << "nothing to insert before";
  EXPECT_FALSE(Enabled(view, ID_PT_DELETE_RECORD));
  view->SendMessage(WM_COMMAND, ID_PT_ADD_ELEMENT, 0);
  ExpectElements(Elements(), {{0, 0, 0, 0}}, "add on an empty alignment");
  EXPECT_EQ(view->CurrentRow(), 0);
  EXPECT_EQ(view->GetListCtrl().GetItemCount(), 1);
  EXPECT_EQ(UndoText(), CString(L"&Undo add element\tCtrl+Z"));
  AfxGetDocManager()->CloseAllDocuments(TRUE);
  PumpMessages();

  view = OpenTable({{0, 0, 100, 0}, {1, 500, 110, 100}});
  ASSERT_NE(view, nullptr);
  view->SendMessage(WM_COMMAND, ID_TABLE_ADD, 0); // the tool bar's button
  ExpectElements(Elements(), {{0, 0, 100, 0}, {1, 500, 110, 100}, {0, 600.003, 110.003, 0}}, "add after a curve");
  EXPECT_EQ(view->CurrentRow(), 2) << "the new last row is current";
  EXPECT_EQ(view->CurrentColumn(), 0);

  AfxGetDocManager()->CloseAllDocuments(TRUE);
  PumpMessages();
  view = OpenTable({{0, 10, 100, 0}, {0, 110, 104, 0}, {0, 210, 101, 0}});
  ASSERT_NE(view, nullptr);
  // Insert on row 0: 0.003 before and above the first element; the row stays current.
  ASSERT_EQ(view->CurrentRow(), 0);
  EXPECT_TRUE(Enabled(view, ID_PT_INSERT_ELEMENT));
  view->SendMessage(WM_COMMAND, ID_PT_INSERT_ELEMENT, 0);
  ExpectElements(Elements(), {{0, 9.997, 100.003, 0}, {0, 10, 100, 0}, {0, 110, 104, 0}, {0, 210, 101, 0}},
                 "insert on row 0");
  EXPECT_EQ(view->CurrentRow(), 0);
  EXPECT_EQ(UndoText(), CString(L"&Undo insert element\tCtrl+Z"));

  // Delete the last row: the current row moves up with it.
  view->SendMessage(WM_COMMAND, ID_PT_ADD_ELEMENT, 0);
  ASSERT_EQ(view->CurrentRow(), 4);
  view->SendMessage(WM_COMMAND, ID_PT_DELETE_RECORD, 0);
  EXPECT_EQ(view->CurrentRow(), 3);
  EXPECT_EQ(Elements().size(), 4u);
  EXPECT_EQ(view->GetListCtrl().GetItemCount(), 4);
  EXPECT_EQ(UndoText(), CString(L"&Undo delete element\tCtrl+Z"));
  // Insert on a middle row: halfway between it and the row before.
  view->SendMessage(WM_COMMAND, ID_PT_INSERT_ELEMENT, 0);
  ExpectElements(Elements(),
                 {{0, 9.997, 100.003, 0}, {0, 10, 100, 0}, {0, 110, 104, 0}, {0, 160, 101.003, 0}, {0, 210, 101, 0}},
                 "insert on row 3");
}

// Insert before a curve puts its point halfway between the two PVIs; where that lies on the
// curve the alignment refuses it: the table says the change was rejected, as a refused edit
// does, and records no undo step, the profile being as it was.
TEST_F(ProfileTableViewTest, AnInsertTheAlignmentRefusesSaysSoAndRecordsNoStep)
{
  const std::vector<Vert> start = {{0, 0, 100, 0}, {1, 100, 104, 150}, {0, 300, 101, 0}};
  CProfileTableView* view = OpenTable(start);
  ASSERT_NE(view, nullptr);
  view->SetFocus();
  velmora::test::PressListKey(view, VK_DOWN);
  ASSERT_EQ(view->CurrentRow(), 1);
  const CString undo = UndoText();
  asked.clear();
  view->SendMessage(WM_COMMAND, ID_PT_INSERT_ELEMENT, 0);
  ExpectElements(Elements(), start, "refused insert");
  EXPECT_EQ(asked, std::vector<std::wstring>{kRejected});
  EXPECT_EQ(UndoText(), undo) << "no undo step";
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(view->CurrentRow(), 1);
}

// Delete of the first row before a curve would leave the curve first, with no grade in to bend
// from (a road the reader refuses to open again): the table says the change was rejected and
// records no undo step, the profile being as it was. The curve's own row may go.
TEST_F(ProfileTableViewTest, ADeleteTheAlignmentRefusesSaysSoAndRecordsNoStep)
{
  const std::vector<Vert> start = {{0, 0, 100, 0}, {1, 100, 104, 40}, {0, 200, 100, 0}};
  CProfileTableView* view = OpenTable(start);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->CurrentRow(), 0);
  const CString undo = UndoText();
  asked.clear();
  view->SendMessage(WM_COMMAND, ID_PT_DELETE_RECORD, 0);
  ExpectElements(Elements(), start, "refused delete");
  EXPECT_EQ(asked, std::vector<std::wstring>{kRejected});
  EXPECT_EQ(UndoText(), undo) << "no undo step";
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(view->CurrentRow(), 0);
  EXPECT_EQ(view->GetListCtrl().GetItemCount(), 3);

  view->SetFocus();
  velmora::test::PressListKey(view, VK_DOWN);
  ASSERT_EQ(view->CurrentRow(), 1);
  asked.clear();
  view->SendMessage(WM_COMMAND, ID_PT_DELETE_RECORD, 0);
  ExpectElements(Elements(), {{0, 0, 100, 0}, {0, 200, 100, 0}}, "the curve's row");
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(UndoText(), CString(L"&Undo delete element\tCtrl+Z"));
}

// An undo that takes rows away under the current row leaves the last row there is current, so
// Delete and Insert act on a row of the table instead of on none.
TEST_F(ProfileTableViewTest, AnUndoTakingTheCurrentRowAwayLeavesTheLastRowCurrent)
{
  const std::vector<Vert> start = {{0, 0, 100, 0}, {0, 100, 104, 0}, {0, 200, 101, 0}};
  const struct {
    const char* name;
    UINT command;
    std::vector<Vert> expected;
  } cases[] = {
      {"delete", ID_PT_DELETE_RECORD, {{0, 0, 100, 0}, {0, 100, 104, 0}}},
      {"insert",
       ID_PT_INSERT_ELEMENT,
       {{0, 0, 100, 0}, {0, 100, 104, 0}, {0, 150, 101.003, 0}, {0, 200, 101, 0}}},
  };
  for (const auto& c : cases) {
    CProfileTableView* view = OpenTable(start);
    ASSERT_NE(view, nullptr) << c.name;
    view->SendMessage(WM_COMMAND, ID_PT_ADD_ELEMENT, 0);
    ASSERT_EQ(view->CurrentRow(), 3) << c.name;
    doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
    PumpMessages();
    ExpectElements(Elements(), start, c.name);
    EXPECT_EQ(view->CurrentRow(), 2) << c.name;
    view->SendMessage(WM_COMMAND, c.command, 0);
    ExpectElements(Elements(), c.expected, c.name);
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// Insert and Delete from the tool bar or the menu leave an open editor the focus: the text typed
// into row 1's elevation goes into that element before the rows move under the editor, not into
// the element that comes to row 1 with the station of the one that was there.
TEST_F(ProfileTableViewTest, InsertAndDeleteFirstEndTheOpenEdit)
{
  const std::vector<Vert> start = {{0, 0, 100, 0}, {0, 100, 104, 0}, {0, 200, 101, 0}, {0, 300, 103, 0}};
  const struct {
    const char* name;
    UINT command;
    std::vector<Vert> expected;
  } cases[] = {
      {"delete", ID_TABLE_DELETE, {{0, 0, 100, 0}, {0, 200, 101, 0}, {0, 300, 103, 0}}},
      {"insert",
       ID_PT_INSERT_ELEMENT,
       {{0, 0, 100, 0}, {0, 50, 99.003, 0}, {0, 100, 99, 0}, {0, 200, 101, 0}, {0, 300, 103, 0}}},
  };
  for (const auto& c : cases) {
    CProfileTableView* view = OpenTable(start);
    ASSERT_NE(view, nullptr) << c.name;
    view->SetFocus();
    for (UINT vk : {VK_DOWN, VK_RIGHT, VK_RIGHT})
      velmora::test::PressListKey(view, vk);
    ASSERT_EQ(view->CurrentRow(), 1) << c.name;
    ASSERT_EQ(view->CurrentColumn(), 2) << c.name;
    velmora::test::PressListKey(view, VK_F2);
    CWnd* edit = view->GetDlgItem(CCellTableView::kEditorId);
    ASSERT_NE(edit, nullptr) << c.name;
    edit->SetWindowText(L"99");
    view->SendMessage(WM_COMMAND, c.command, 0);
    // Whatever editor is still open ends here.
    view->SetFocus();
    PumpMessages();
    EXPECT_EQ(view->GetDlgItem(CCellTableView::kEditorId), nullptr) << c.name;
    ExpectElements(Elements(), c.expected, c.name);
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// Undo from the tool bar or the menu ends an open editor first as well: the 99 typed into the
// elevation of the element at station 200 is the last change, and Undo takes it back. Left open,
// the editor ended after the undo had brought back the deleted first element, and its 99 went
// into the element then on its row, the one at station 100.
TEST_F(ProfileTableViewTest, UndoFirstEndsTheOpenEdit)
{
  const std::vector<Vert> start = {{0, 0, 100, 0}, {0, 100, 104, 0}, {0, 200, 101, 0}, {0, 300, 103, 0}};
  CProfileTableView* view = OpenTable(start);
  ASSERT_NE(view, nullptr);
  view->SendMessage(WM_COMMAND, ID_PT_DELETE_RECORD, 0); // the first element: an undo step
  const std::vector<Vert> deleted = {{0, 100, 104, 0}, {0, 200, 101, 0}, {0, 300, 103, 0}};
  ExpectElements(Elements(), deleted, "after the delete");
  view->SetFocus();
  for (UINT vk : {VK_DOWN, VK_RIGHT, VK_RIGHT})
    velmora::test::PressListKey(view, vk);
  ASSERT_EQ(view->CurrentRow(), 1);
  ASSERT_EQ(view->CurrentColumn(), 2);
  velmora::test::PressListKey(view, VK_F2);
  CWnd* edit = view->GetDlgItem(CCellTableView::kEditorId);
  ASSERT_NE(edit, nullptr);
  edit->SetWindowText(L"99");
  view->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
  // Whatever editor is still open ends here.
  view->SetFocus();
  PumpMessages();
  EXPECT_EQ(view->GetDlgItem(CCellTableView::kEditorId), nullptr);
  ExpectElements(Elements(), deleted, "after the undo");
}

// A typed digit over the current station cell opens the editor with that digit alone; F2 over
// the type cell opens the list of the three names with the element's own chosen; a point has no
// length cell to edit.
TEST_F(ProfileTableViewTest, EditorsOpenWithTheTypedDigitOrTheTypesList)
{
  CProfileTableView* view = OpenTable({{0, 0, 100, 0}, {2, 100, 104, 40}, {0, 200, 100, 0}});
  ASSERT_NE(view, nullptr);
  view->SetFocus();
  auto key = [&](UINT vk) { velmora::test::PressListKey(view, vk); };
  key(VK_RIGHT);
  ASSERT_EQ(view->CurrentColumn(), 1);
  view->SendMessage(WM_CHAR, L'7', 1);
  PumpMessages();
  CWnd* edit = view->GetDlgItem(CCellTableView::kEditorId);
  ASSERT_NE(edit, nullptr) << "the typed digit opens the editor";
  CString text;
  edit->GetWindowText(text);
  EXPECT_EQ(text, CString(L"7"));
  edit->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
  edit->SendMessage(WM_CHAR, VK_ESCAPE, 1);
  PumpMessages();
  EXPECT_EQ(view->GetDlgItem(CCellTableView::kEditorId), nullptr) << "Escape closes it";
  ExpectElements(Elements(), {{0, 0, 100, 0}, {2, 100, 104, 40}, {0, 200, 100, 0}}, "a cancel changes nothing");

  // Row 1, column 0: the list of the types with the circular curve chosen.
  key(VK_DOWN);
  key(VK_LEFT);
  ASSERT_EQ(view->CurrentRow(), 1);
  ASSERT_EQ(view->CurrentColumn(), 0);
  key(VK_F2);
  CWnd* combo = view->GetDlgItem(CCellTableView::kEditorId);
  ASSERT_NE(combo, nullptr) << "F2 opens the list of types";
  ASSERT_EQ(combo->SendMessage(CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(combo->SendMessage(CB_GETCURSEL, 0, 0), 2);
  wchar_t name[64] = {};
  combo->SendMessage(CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(name));
  EXPECT_STREQ(name, L"Sym. parabola");
  view->SetFocus();
  PumpMessages();

  // The length cell of a point opens nothing; of a curve it opens the length in display units.
  EXPECT_FALSE(view->CellEditable(0, 3));
  EXPECT_TRUE(view->CellEditable(1, 3));
  EXPECT_FALSE(view->CellEditable(1, 4)) << "the radius is computed";
  EXPECT_FALSE(view->CellEditable(1, 5));
  EXPECT_FALSE(view->CellEditable(1, 6));
}

// Under feet and inches a cell's editor opens on decimal feet ("%.*f" of the display value):
// accepting it as it stands keeps the element, and a decimal typed over it is that many feet,
// not feet and inches.
TEST_F(ProfileTableViewTest, FeetAndInchesCellsEditAsTheDecimalFeetTheEditorShows)
{
  constexpr double kFoot = 0.3048006096012192;
  const std::vector<Vert> start = {{0, 0, 100, 0}, {1, 200, 103.5, 40}, {0, 400, 102, 0}};
  CProfileTableView* view = OpenTable(start);
  ASSERT_NE(view, nullptr);
  doc->Units()->SetHorizontalDistance(hdist_FeetInches);
  view->SetFocus();
  auto key = [&](UINT vk) { velmora::test::PressListKey(view, vk); };
  key(VK_DOWN);
  ASSERT_EQ(view->CurrentRow(), 1);
  for (int column = 1; column <= 3; ++column) {
    SCOPED_TRACE(column);
    key(VK_RIGHT);
    ASSERT_EQ(view->CurrentColumn(), column);
    key(VK_F2);
    CWnd* edit = view->GetDlgItem(CCellTableView::kEditorId);
    ASSERT_NE(edit, nullptr);
    CString text;
    edit->GetWindowText(text);
    view->SetFocus();
    PumpMessages();
    EndEdit(view, 1, column, text.GetString());
    const std::vector<Vert> now = Elements();
    ASSERT_EQ(now.size(), start.size());
    // Within the editor's three decimals of a foot.
    EXPECT_NEAR(now[1].station, 200, 0.0005 * kFoot) << CStringA(text).GetString();
    EXPECT_NEAR(now[1].elevation, 103.5, 0.0005 * kFoot) << CStringA(text).GetString();
    EXPECT_NEAR(now[1].length, 40, 0.0005 * kFoot) << CStringA(text).GetString();
  }
  EndEdit(view, 1, 3, L"150.5");
  EXPECT_NEAR(Elements()[1].length, 150.5 * kFoot, 1e-9);
  EXPECT_TRUE(asked.empty());
}

TEST_F(ProfileTableViewTest, CommandsWaitForACurrentAlignment)
{
  CProfileTableView* view = OpenTable({}, false);
  if (!view)
    GTEST_SKIP() << "no window without an alignment";
  EXPECT_FALSE(Enabled(view, ID_PT_ADD_ELEMENT));
  EXPECT_FALSE(Enabled(view, ID_PT_SAVE_TEXT));
  EXPECT_FALSE(Enabled(view, ID_PT_INSERT_ELEMENT));
  view->SendMessage(WM_COMMAND, ID_PT_ADD_ELEMENT, 0);
  EXPECT_EQ(view->RowCount(), 0);
}

// The golden file's lines with the project's path put in.
std::string ProfileTableGolden(const std::string& path)
{
  std::ifstream in(fs::path(VELMORA_TEST_DATA) / "ProfileTableExport.txt", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  const std::string mark = "@PATH@";
  if (const size_t at = text.find(mark); at != std::string::npos)
    text.replace(at, mark.size(), path);
  return text;
}

TEST_F(ProfileTableViewTest, TheTextExportMatchesItsGoldenFile)
{
  CProfileTableView* view = OpenTable({{0, 0, 100, 0}, {1, 100, 104, 40}, {2, 250, 101.5, 60}, {0, 400, 103.25, 0}});
  ASSERT_NE(view, nullptr);
  SYSTEMTIME when{};
  when.wYear = 2021;
  when.wMonth = 6;
  when.wDay = 8;
  when.wDayOfWeek = 2;
  when.wHour = 8;
  when.wMinute = 45;
  const CString text = view->TextTable(when);
  const std::string path = CStringA(doc->GetPathName()).GetString();
  EXPECT_EQ(std::string(CStringA(text).GetString()), ProfileTableGolden(path));

  // File > "Save as text file" into the chosen file: the same lines, ending in CR LF, after the
  // time of the run.
  auto saveAs = [&](const fs::path& target) {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[target] {
      HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, target.wstring().c_str());
      ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
    view->GetParentFrame()->SendMessage(WM_COMMAND, ID_PT_SAVE_TEXT, 0);
    const bool done = script.Done() && !script.GaveUp();
    script.Stop();
    PumpMessages();
    return done;
  };
  const fs::path out = Folder() / "chosen.txt";
  asked.clear();
  ASSERT_TRUE(saveAs(out));
  EXPECT_TRUE(asked.empty());
  std::ifstream in(out, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string expected(CStringA(text).GetString());
  for (size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 2))
    expected.replace(at, 1, "\r\n");
  const std::string written = all.str();
  ASSERT_NE(written.find("\r\n"), std::string::npos);
  EXPECT_EQ(written.substr(written.find("\r\n")), expected.substr(expected.find("\r\n")));
  EXPECT_EQ(written.rfind("Runtime: ", 0), 0u);
  // A folder that is not there: nothing written, and the user is told.
  const fs::path bad = Folder() / "missing" / "table.txt";
  ASSERT_TRUE(saveAs(bad));
  EXPECT_FALSE(fs::exists(bad));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find(L"could not be written"), std::wstring::npos);
  EXPECT_FALSE(view->WriteTextTable(Wide(bad)));
}

// A project whose folder and name hold letters beyond ASCII: "Save as text file" offers the
// project's name, and the chosen file is written.
TEST_F(ProfileTableViewTest, SaveAsTextOffersTheNameOfAProjectNamedBeyondASCII)
{
  ASSERT_TRUE(fs::create_directory(Folder() / "Baustelle M\u00fcller"));
  CProfileTableView* view =
      OpenTable({{0, 0, 100, 0}, {0, 400, 103.25, 0}}, true, "Baustelle M\u00fcller/Stra\u00dfe.qj3");
  ASSERT_NE(view, nullptr);
  const fs::path target = Folder() / "chosen.txt";
  std::wstring offered;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&offered, typed = Wide(target)] {
    HWND dialog = ::GetActiveWindow();
    wchar_t name[MAX_PATH] = {};
    ::GetDlgItemTextW(dialog, platform::gui::kFileNameEditId, name, MAX_PATH);
    offered = name;
    ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, typed);
    ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_NO_THROW(view->GetParentFrame()->SendMessage(WM_COMMAND, ID_PT_SAVE_TEXT, 0));
  EXPECT_TRUE(script.Done() && !script.GaveUp());
  script.Stop();
  PumpMessages();
  EXPECT_EQ(offered, L"Stra\u00dfe");
  EXPECT_TRUE(fs::exists(target));
  EXPECT_TRUE(asked.empty());
}

// A page holds the rows of its map area less the header's: R - 1 rows print on one page, R on
// two; the pages come from the rows, not from a fixed 60 a page.
TEST_F(ProfileTableViewTest, PrintsRowsLessOneOnAPage)
{
  // The title block keeps its default margins of 2 mm.
  const int r = velmora::test::TitleBlockRowsOfAPage(Folder() / "scratch.pdf", 20);
  ASSERT_GT(r, 10);
  for (int rows : {r - 1, r, 2 * (r - 1) + 1}) {
    std::vector<Vert> elements;
    for (int i = 0; i < rows; ++i)
      elements.push_back({0, 10.0 * i, 100 + 0.1 * i, 0});
    CProfileTableView* view = OpenTable(elements);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->RowCount(), rows);
    CPrintInfo info;
    info.m_pPD = std::make_unique<CPrintDialog>();
    info.m_bDirect = TRUE; // the pages as they print, without the print dialog
    const fs::path pdf = Folder() / ("table" + std::to_string(rows) + ".pdf");
    info.m_pPD->m_strOutput = CString(pdf.wstring().c_str());
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    ASSERT_TRUE(view->PrintToFile(info));
    const int expected = (rows + r - 2) / (r - 1);
    EXPECT_EQ(velmora::test::PdfPageCount(pdf), expected) << rows << " rows, " << r << " a page";
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

} // namespace profile_table_view_test

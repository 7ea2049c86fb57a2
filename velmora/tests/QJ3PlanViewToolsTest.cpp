// The project plan view's tools, keys and status panes in the program's main frame on a headless
// screen: the cursor by mode and background, the tool commands and their check marks, deleting
// polylines, the Escape, Enter and Delete keys, the profile line's first click, the left button's
// selection rule, the status panes read from the main frame's status bar, the rotated-grid tool's
// cancelling and the two messages of a profile view.
#include "velmora/views/QJ3PlanView.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/Menu.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"
#include "testsupport/ModalScript.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/tests/PlanViewFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

namespace fs = std::filesystem;

namespace {

using velmora::test::PumpMessages;

// What an update handler set.
class StateUI : public CCmdUI {
public:
  void Enable(BOOL on) override
  {
    enabled = on != FALSE;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check) override { checked = check; }
  void SetText(LPCTSTR value) override { text = value ? value : L""; }
  bool enabled = true;
  int checked = -1;
  CString text;
};

// Records the WM_COMMAND ids the view's window receives, then lets them go on as usual.
class CommandRecorder {
public:
  explicit CommandRecorder(HWND window) : m_window(window)
  {
    ::SetPropW(window, kProp, reinterpret_cast<HANDLE>(this));
    m_old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CommandRecorder::Proc)));
  }
  ~CommandRecorder()
  {
    ::SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_old));
    ::RemovePropW(m_window, kProp);
  }
  std::vector<UINT> commands;

private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
  {
    auto* self = reinterpret_cast<CommandRecorder*>(::GetPropW(window, kProp));
    if (message == WM_COMMAND)
      self->commands.push_back(LOWORD(wParam));
    return ::CallWindowProcW(self->m_old, window, message, wParam, lParam);
  }
  static constexpr const wchar_t* kProp = L"ToolsTestCommandRecorder";
  HWND m_window;
  WNDPROC m_old = nullptr;
};

// The base view's selection shapes, read through members of the view's own class.
struct BaseShapes : CQJ3PlanView {
  static constexpr auto polygon = &BaseShapes::m_polygonPoints;
  static constexpr auto corner1 = &BaseShapes::m_rectCorner1;
  static constexpr auto corner2 = &BaseShapes::m_rectCorner2;
  static constexpr auto rotatedState = &BaseShapes::m_rotRectState;
  static constexpr auto rotatedCapture = &BaseShapes::m_rotRectCapture;
};

class QJ3PlanViewToolsTest : public velmora::test::PlanViewFixture {
protected:
  void SetUp() override
  {
    PlanViewFixture::SetUp();
  }
  void TearDown() override
  {
    PlanViewFixture::TearDown();
  }

  // The project: the fixture's TIN (a 100 m square at elevation 10), two polylines on a layer
  // (the second one crossing the square) and, when asked, a straight road north from (N 1000,
  // E 2000) as the current alignment.
  fs::path WriteProject(bool withRoad)
  {
    CQJ3File project;
    EXPECT_TRUE(project.Read(Wide(WriteTinProject("tin.qj3")), nullptr, nullptr));
    const std::uint16_t layer = project.CreateNewLayer(L"Lines", 1, L"1", L"");
    m_layer = layer;
    for (double north : {20.0, 60.0}) {
      const std::uint16_t pline = project.CreateNewPLine(layer, 0, 0, 0);
      project.AddPLineVertex(layer, pline, geo_nee{north, 10, 0}, 0);
      project.AddPLineVertex(layer, pline, geo_nee{north, 90, 0}, 0);
    }
    if (withRoad) {
      auto* road = new CGeoRoad;
      roadtest::StraightRoad(*road);
      project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
      project.SetCurrentAlignmentIndex(0);
    }
    const fs::path file = Folder() / (withRoad ? "road.qj3" : "site.qj3");
    EXPECT_TRUE(project.Write(Wide(file), nullptr));
    return file;
  }
  CQJ3PlanView* Open(const fs::path& file)
  {
    return PlanViewFixture::Open(file);
  }
  static CQJ3File& ProjectOf(CQJ3PlanView* view) { return *view->GetDocument()->Project(); }
  static void Command(CQJ3PlanView* view, UINT id) { view->SendMessage(WM_COMMAND, id, 0); }
  static StateUI Update(CCmdTarget* target, UINT id)
  {
    StateUI ui;
    ui.m_nID = id;
    ui.DoUpdate(target, TRUE);
    return ui;
  }
  // A key press posted to the view and served as the program's loop serves it: the windows'
  // pre-translation first, then the window itself.
  static void Key(CQJ3PlanView* view, UINT vk)
  {
    view->PostMessage(WM_KEYDOWN, vk, 1);
    view->PostMessage(WM_KEYUP, vk, 0xC0000001);
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
      if (!AfxPreTranslateMessage(&m)) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
      }
  }
  // The mouse over a world position (the base view follows it).
  static CPoint MoveTo(CQJ3PlanView* view, double east, double north)
  {
    int x = 0, y = 0;
    view->WorldToWindow(east, north, x, y);
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    return CPoint(x, y);
  }
  CString Pane(UINT id)
  {
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    frame->StatusBar().SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    return frame->StatusBar().GetPaneText(frame->StatusBar().CommandToIndex(id));
  }
  CString MessagePane() { return frame->StatusBar().GetPaneText(0); }

  std::uint16_t m_layer = 0; // the polylines' layer
};

} // namespace

// The cursor follows the mode and the background: the pan cursor for pan, the white cross where
// the background is dark and the black one where it is light, the cursor left alone in a mode
// that has none, and the arrow whatever the mode while the context menu is open.
TEST_F(QJ3PlanViewToolsTest, TheCursorFollowsTheModeAndTheBackground)
{
  CQJ3PlanView* view = Open(WriteProject(false));
  ASSERT_NE(view, nullptr);
  const HINSTANCE program = AfxGetInstanceHandle();
  for (const wchar_t* name : {L"PAN_CURSOR", L"SEL_CURSOR", L"SEL_CURSOR_BLACK"})
    ASSERT_NE(::LoadCursorW(program, name), nullptr) << name;
  const HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
  struct Case {
    planview_CursorMode mode;
    COLORREF background;
    BOOL menuOpen;
    const wchar_t* cursor; // null: the cursor is left as it was
    const wchar_t* system; // a system cursor instead
  };
  const auto other = static_cast<planview_CursorMode>(4);
  const Case cases[] = {
      {planview_Pan, RGB(0, 0, 0), FALSE, L"PAN_CURSOR", nullptr},
      {planview_Pan, RGB(255, 255, 255), FALSE, L"PAN_CURSOR", nullptr},
      {planview_Select, RGB(0, 0, 0), FALSE, L"SEL_CURSOR", nullptr},
      {planview_Select, RGB(255, 255, 255), FALSE, L"SEL_CURSOR_BLACK", nullptr},
      // 128 * 3 = 384 is still dark; one more step is light.
      {planview_ZoomWindow, RGB(128, 128, 128), FALSE, L"SEL_CURSOR", nullptr},
      {planview_Polygon, RGB(128, 128, 129), FALSE, L"SEL_CURSOR_BLACK", nullptr},
      {planview_RotatedRect, RGB(0, 0, 80), FALSE, L"SEL_CURSOR", nullptr},
      {other, RGB(0, 0, 0), FALSE, nullptr, nullptr},
      {planview_Pan, RGB(0, 0, 0), TRUE, nullptr, IDC_ARROW},
      {planview_Select, RGB(255, 255, 255), TRUE, nullptr, IDC_ARROW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " background " << std::hex << c.background);
    view->SetCursorMode(c.mode);
    view->SetBackgroundColor(c.background);
    view->m_contextMenuOpen = c.menuOpen;
    ::SetCursor(wait);
    EXPECT_TRUE(view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->m_hWnd),
                                  MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    const HCURSOR expected = c.cursor   ? ::LoadCursorW(program, c.cursor)
                             : c.system ? ::LoadCursorW(nullptr, c.system)
                                        : wait;
    EXPECT_EQ(::GetCursor(), expected);
    if (c.cursor || c.system) {
      EXPECT_EQ(view->m_prevCursor, wait);
    }
  }
  view->m_contextMenuOpen = FALSE;
}

// The tool commands from a fresh view (select mode, no tool): the tool flags and cursor mode each
// sequence leaves, and the check marks of the commands.
TEST_F(QJ3PlanViewToolsTest, ToolCommandsSwitchTheToolsAndTheirCheckMarks)
{
  CQJ3PlanView* view = Open(WriteProject(true));
  ASSERT_NE(view, nullptr);
  using V = CQJ3PlanView;
  struct Case {
    const char* what;
    std::vector<UINT> commands;
    int tools;
    planview_CursorMode mode;
  };
  const Case cases[] = {
      {"measure", {V::kCmdMeasure}, toolMeasure, planview_Polygon},
      {"measure ends the surface tips", {V::kCmdSurfaceTips, V::kCmdMeasure}, toolMeasure, planview_Polygon},
      {"measure twice", {V::kCmdMeasure, V::kCmdMeasure}, 0, planview_Polygon},
      {"surface tips", {V::kCmdSurfaceTips}, toolSurfaceTips, planview_Select},
      {"surface tips end measuring", {V::kCmdMeasure, V::kCmdSurfaceTips}, toolSurfaceTips, planview_Select},
      {"surface tips twice", {V::kCmdSurfaceTips, V::kCmdSurfaceTips}, 0, planview_Select},
      {"profile on the TIN", {V::kCmdProfileTin}, toolProfileLine, planview_Polygon},
      // While the tool is on the command is disabled: a second "View profile" never reaches it.
      {"profile twice", {V::kCmdProfileTin, V::kCmdProfileAlignment}, toolProfileLine, planview_Polygon},
      {"profile ends measuring",
       {V::kCmdMeasure, V::kCmdProfileAlignment},
       toolProfileLine,
       planview_Polygon},
      {"grid rectangle", {V::kCmdGridFromRect}, toolGridRect, planview_Select},
      {"rotated grid", {V::kCmdGridFromRotatedRect}, toolGridRotated, planview_RotatedRect},
      {"grid rectangle ends the rotated grid",
       {V::kCmdGridFromRotatedRect, V::kCmdGridFromRect},
       toolGridRect,
       planview_Select},
      {"pan ends measuring", {V::kCmdMeasure, V::kCmdPan}, 0, planview_Pan},
      {"pan keeps the surface tips", {V::kCmdSurfaceTips, V::kCmdPan}, toolSurfaceTips, planview_Pan},
      {"pan ends the rotated grid", {V::kCmdGridFromRotatedRect, V::kCmdPan}, 0, planview_Pan},
      {"select ends measuring", {V::kCmdMeasure, V::kCmdSelect}, 0, planview_Select},
      {"polygon ends the rotated grid",
       {V::kCmdGridFromRotatedRect, V::kCmdSelectPolygon},
       0,
       planview_Polygon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Command(view, V::kCmdSelect);
    view->m_mouseState = 0;
    (view->*BaseShapes::polygon).assign({geo_nee{10, 10, 0}, geo_nee{10, 20, 0}});
    (view->*BaseShapes::corner1) = geo_nee{5, 5, 0};
    for (UINT id : c.commands)
      Command(view, id);
    // Select empties the polygon; the polygon tool unsets the rubber band.
    if (c.commands.back() == V::kCmdSelect || c.commands.back() == V::kCmdSurfaceTips) {
      EXPECT_TRUE((view->*BaseShapes::polygon).empty());
    }
    if (c.mode == planview_Polygon) {
      EXPECT_EQ((view->*BaseShapes::corner1).east, GEO_UNSET);
    }
    EXPECT_EQ(view->m_mouseState, c.tools);
    EXPECT_TRUE(view->TestCursorMode(c.mode));
    EXPECT_EQ(Update(view, V::kCmdMeasure).checked, (c.tools & toolMeasure) ? 1 : 0);
    EXPECT_EQ(Update(view, V::kCmdSurfaceTips).checked, (c.tools & toolSurfaceTips) ? 1 : 0);
    EXPECT_EQ(Update(view, V::kCmdPan).checked, c.mode == planview_Pan ? 1 : 0);
    EXPECT_EQ(Update(view, V::kCmdSelect).checked,
              c.mode == planview_Select || c.mode == planview_RotatedRect ? 1 : 0);
    EXPECT_EQ(Update(view, V::kCmdSelectPolygon).checked, c.mode == planview_Polygon ? 1 : 0);
  }
  // Routed past its update (as the routing does for a caller that does not check), the command
  // ends the profile tool.
  Command(view, V::kCmdProfileTin);
  ASSERT_EQ(view->m_mouseState, toolProfileLine);
  view->OnCmdMsg(V::kCmdProfileTin, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(view->m_mouseState, 0);
}

// "View profile" is enabled with its surface and no profile tool, and checked with its surface
// and the tool; "Delete polyline(s)" only with selected polylines.
TEST_F(QJ3PlanViewToolsTest, ProfileAndDeleteCommandsFollowTheProject)
{
  struct Case {
    bool road;
    bool toolOn;
    bool tinEnabled, tinChecked, roadEnabled, roadChecked;
  };
  const Case cases[] = {
      {false, false, true, false, false, false},
      {false, true, false, true, false, false},
      {true, false, true, false, true, false},
      {true, true, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "road " << c.road << " tool " << c.toolOn);
    CQJ3PlanView* view = Open(WriteProject(c.road));
    ASSERT_NE(view, nullptr);
    if (c.toolOn)
      Command(view, CQJ3PlanView::kCmdProfileTin);
    const StateUI tin = Update(view, CQJ3PlanView::kCmdProfileTin);
    const StateUI road = Update(view, CQJ3PlanView::kCmdProfileAlignment);
    EXPECT_EQ(tin.enabled, c.tinEnabled);
    EXPECT_EQ(tin.checked, c.tinChecked ? 1 : 0);
    EXPECT_EQ(road.enabled, c.roadEnabled);
    EXPECT_EQ(road.checked, c.roadChecked ? 1 : 0);
    EXPECT_FALSE(Update(view, CQJ3PlanView::kCmdDeletePolylines).enabled);
    ProjectOf(view).SelectPLine(m_layer, 0);
    EXPECT_TRUE(Update(view, CQJ3PlanView::kCmdDeletePolylines).enabled);
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// Deleting the selected polyline leaves the other one, names the step in the undo menu, and
// Undo brings it back.
TEST_F(QJ3PlanViewToolsTest, DeletePolylinesRemovesTheSelectedOnesAndCanBeUndone)
{
  CQJ3PlanView* view = Open(WriteProject(false));
  ASSERT_NE(view, nullptr);
  CQJ3Doc* doc = view->GetDocument();
  const std::uint16_t layer = m_layer;
  ASSERT_EQ(ProjectOf(view).NumberOfPLines(layer, 0), 2);
  ProjectOf(view).SelectPLine(layer, 1);
  Command(view, CQJ3PlanView::kCmdDeletePolylines);
  ASSERT_EQ(ProjectOf(view).NumberOfPLines(layer, 0), 1);
  EXPECT_EQ(ProjectOf(view).TotalNumberSelectedPLines(), 0u);
  const StateUI undo = Update(doc, ID_EDIT_UNDO);
  EXPECT_TRUE(undo.enabled);
  EXPECT_STREQ(undo.text, L"&Undo delete entities\tCtrl+Z");
  doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(ProjectOf(view).NumberOfPLines(layer, 0), 2);
  EXPECT_STREQ(Update(doc, ID_EDIT_REDO).text, L"&Redo delete entities\tCtrl+Y");
}

// Escape in the pivot-line tool with two polylines selected only clears the selection and asks
// for a polyline; a second Escape leaves the tool.
TEST_F(QJ3PlanViewToolsTest, EscapeInThePivotToolFirstClearsTheSelectionThenLeaves)
{
  CQJ3PlanView* view = Open(WriteProject(false));
  ASSERT_NE(view, nullptr);
  view->m_mouseState = toolPivotLine;
  ProjectOf(view).SelectPLine(m_layer, 0);
  ProjectOf(view).SelectPLine(m_layer, 1);
  ASSERT_EQ(ProjectOf(view).TotalNumberSelectedPLines(), 2u);
  Key(view, VK_ESCAPE);
  EXPECT_EQ(ProjectOf(view).TotalNumberSelectedPLines(), 0u);
  EXPECT_EQ(view->m_mouseState, toolPivotLine);
  EXPECT_STREQ(view->m_toolTipText, L"Select polyline");
  Key(view, VK_ESCAPE);
  EXPECT_EQ(view->m_mouseState, 0);
}

// Escape and Ctrl+Break end measuring and the grid rectangle and clear every selection: the
// base view's polygon, the project's and the TIN's triangles.
TEST_F(QJ3PlanViewToolsTest, EscapeAndBreakEndTheToolAndClearEverySelection)
{
  CQJ3PlanView* view = Open(WriteProject(false));
  ASSERT_NE(view, nullptr);
  for (UINT key : {UINT(VK_ESCAPE), UINT(VK_CANCEL)})
    for (UINT tool : {CQJ3PlanView::kCmdMeasure, CQJ3PlanView::kCmdGridFromRect}) {
      SCOPED_TRACE(testing::Message() << "key " << key << " tool " << tool);
      Command(view, tool);
      ProjectOf(view).SelectPLine(m_layer, 0);
      // A triangle picked as a click picks it, so that it carries its selected mark.
      geo_nee inside{70, 30, 0};
      view->m_tinIterator.SelectTriangle(inside, 0);
      ASSERT_EQ(ProjectOf(view).CurrentTin()->SelectedTriangles().size(), 1u);
      (view->*BaseShapes::polygon).assign({geo_nee{10, 10, 0}, geo_nee{10, 20, 0}});
      (view->*BaseShapes::corner1) = geo_nee{5, 5, 0};
      Key(view, key);
      EXPECT_TRUE((view->*BaseShapes::polygon).empty());
      EXPECT_EQ((view->*BaseShapes::corner1).east, GEO_UNSET);
      EXPECT_EQ(view->m_mouseState, 0);
      EXPECT_EQ(ProjectOf(view).TotalNumberSelectedPLines(), 0u);
      EXPECT_TRUE(ProjectOf(view).CurrentTin()->SelectedTriangles().empty());
      // Cleared through and through: the same pick selects it again.
      view->m_tinIterator.SelectTriangle(inside, 0);
      EXPECT_EQ(ProjectOf(view).CurrentTin()->SelectedTriangles().size(), 1u);
      ProjectOf(view).CurrentTin()->ClearSelection();
    }
}

// The profile line's first click starts the line at the cursor and says how to remove it;
// Escape removes it and shows "Ready".
TEST_F(QJ3PlanViewToolsTest, EscapeRemovesAStartedProfileLineAndShowsReady)
{
  CQJ3PlanView* view = Open(WriteProject(false));
  ASSERT_NE(view, nullptr);
  Command(view, CQJ3PlanView::kCmdProfileTin);
  const CPoint at = MoveTo(view, 30, 40);
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  ASSERT_EQ(view->m_selectionPolygon.size(), 1u);
  EXPECT_NEAR(view->m_dragStart.east, 30, 1.0 / view->Scale());
  EXPECT_NEAR(view->m_dragStart.north, 40, 1.0 / view->Scale());
  EXPECT_STREQ(MessagePane(), L"Press Esc to remove profile line");
  Key(view, VK_ESCAPE);
  EXPECT_TRUE(view->m_selectionPolygon.empty());
  EXPECT_EQ(view->m_dragStart.north, GEO_UNSET);
  EXPECT_EQ(view->m_dragCurrent.east, GEO_UNSET);
  EXPECT_EQ(view->m_mouseState, 0);
  EXPECT_STREQ(MessagePane(), L"Ready");
}

// The second click ends the line at the cursor: two vertices, half its length kept, the pan tool
// on for dragging it (its profile window comes with the profile view).
TEST_F(QJ3PlanViewToolsTest, TheSecondClickEndsTheProfileLineAndLeavesItToPan)
{
  CQJ3PlanView* view = Open(WriteProject(false));
  ASSERT_NE(view, nullptr);
  Command(view, CQJ3PlanView::kCmdProfileTin);
  for (const auto& [e, n] : {std::pair{30.0, 40.0}, std::pair{70.0, 40.0}}) {
    const CPoint at = MoveTo(view, e, n);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  }
  ASSERT_EQ(view->m_selectionPolygon.size(), 2u);
  EXPECT_NEAR(view->m_dragCurrent.east, 70, 1.0 / view->Scale());
  EXPECT_NEAR(view->m_halfSize, 20, 1.0 / view->Scale());
  EXPECT_EQ(view->m_mouseState, toolProfileLine);
  EXPECT_TRUE(view->TestCursorMode(planview_Pan));
}

// Enter without the pivot tool (or without selected polylines) asks for "Entity info"; Delete
// asks for Cut only when something is selected. Both reach the view's own command routing.
TEST_F(QJ3PlanViewToolsTest, EnterAndDeleteAskForEntityInfoAndCut)
{
  CQJ3PlanView* view = Open(WriteProject(false));
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* what;
    UINT key;
    int tools;
    bool selectLine, selectTriangle;
    std::vector<UINT> commands;
  };
  const Case cases[] = {
      {"enter, nothing selected", VK_RETURN, 0, false, false, {CQJ3PlanView::kCmdEntityInfo}},
      {"enter, a polyline selected", VK_RETURN, 0, true, false, {CQJ3PlanView::kCmdEntityInfo}},
      {"enter, pivot tool, nothing selected",
       VK_RETURN,
       toolPivotLine,
       false,
       false,
       {CQJ3PlanView::kCmdEntityInfo}},
      // The pivot line is built from the polylines; no entity info then.
      {"enter, pivot tool, a polyline selected", VK_RETURN, toolPivotLine, true, false, {}},
      {"delete, nothing selected", VK_DELETE, 0, false, false, {}},
      {"delete, a polyline selected", VK_DELETE, 0, true, false, {ID_EDIT_CUT}},
      {"delete, a triangle selected", VK_DELETE, 0, false, true, {ID_EDIT_CUT}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectOf(view).ClearSelection(0xFFFE, qjfile_MainSelection);
    ProjectOf(view).CurrentTin()->SelectedTriangles().clear();
    view->m_mouseState = c.tools;
    if (c.selectLine)
      ProjectOf(view).SelectPLine(m_layer, 0);
    if (c.selectTriangle)
      ProjectOf(view).CurrentTin()->SelectedTriangles().push_back(0);
    CommandRecorder recorder(view->m_hWnd);
    Key(view, c.key);
    EXPECT_EQ(recorder.commands, c.commands);
  }
}

// A click clears the project's selection and the TIN's triangles, except with Ctrl held or in
// pan mode.
TEST_F(QJ3PlanViewToolsTest, CtrlClickAndPanClickKeepTheSelection)
{
  CQJ3PlanView* view = Open(WriteProject(false));
  ASSERT_NE(view, nullptr);
  struct Case {
    UINT tool;
    UINT flags;
    bool kept;
  };
  const Case cases[] = {
      {CQJ3PlanView::kCmdSelect, MK_LBUTTON, false},
      {CQJ3PlanView::kCmdSelect, MK_LBUTTON | MK_CONTROL, true},
      {CQJ3PlanView::kCmdSelectPolygon, MK_LBUTTON, false},
      {CQJ3PlanView::kCmdSelectPolygon, MK_LBUTTON | MK_CONTROL, true},
      {CQJ3PlanView::kCmdPan, MK_LBUTTON, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.tool << " flags " << c.flags);
    Command(view, c.tool);
    ProjectOf(view).SelectPLine(m_layer, 0);
    ProjectOf(view).CurrentTin()->SelectedTriangles().clear();
    ProjectOf(view).CurrentTin()->SelectedTriangles().push_back(1);
    const CPoint at = MoveTo(view, 50, 50);
    view->SendMessage(WM_LBUTTONDOWN, c.flags, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(ProjectOf(view).TotalNumberSelectedPLines(), c.kept ? 1u : 0u);
    EXPECT_EQ(ProjectOf(view).CurrentTin()->SelectedTriangles().size(), c.kept ? 1u : 0u);
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    ProjectOf(view).ClearSelection(0xFFFE, qjfile_MainSelection);
  }
}

// The five panes at the cursor, read from the main frame's status bar: the elevation of the TIN
// where it has triangles, of the alignment where only it has surface, the unset value's (empty)
// text where nothing covers; station and offset on the alignment, empty without one.
TEST_F(QJ3PlanViewToolsTest, StatusPanesShowTheCursorAndTheSurfaceUnderIt)
{
  for (bool withRoad : {true, false}) {
    SCOPED_TRACE(withRoad ? "with the alignment" : "without alignment");
    CQJ3PlanView* view = Open(WriteProject(withRoad));
    ASSERT_NE(view, nullptr);
    const CQuantityUnits& units = *view->GetDocument()->Units();
    const int decimals = units.DistancePrecision();
    struct Case {
      const char* what;
      double east, north;
      double z;               // GEO_UNSET: no surface
      double station, offset; // on the road; GEO_UNSET off it
    };
    const Case cases[] = {
        {"on the TIN", 50, 50, 10.0, GEO_UNSET, GEO_UNSET},
        {"on the road only", 2001, 1050, withRoad ? roadtest::StraightDesign(50, 1) : GEO_UNSET, 50, 1},
        {"on nothing", 1500, 300, GEO_UNSET, GEO_UNSET, GEO_UNSET},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // The cursor on the window's centre pixel lies on the point itself.
      view->SetView(geo_nee{c.north, c.east, 0}, 10, 0);
      MoveTo(view, c.east, c.north);
      const geo_nee at{c.north, c.east, c.z};
      CString x, y, z;
      units.FormatXOrdinate(at, x, 1, 1);
      units.FormatYOrdinate(at, y, 1, 1);
      units.FormatZOrdinate(at, z, 1, 1);
      EXPECT_STREQ(Pane(657), x);
      EXPECT_STREQ(Pane(658), y);
      EXPECT_STREQ(Pane(659), z);
      EXPECT_EQ(Pane(659).IsEmpty(), c.z == GEO_UNSET);
      if (!withRoad) {
        EXPECT_TRUE(Pane(660).IsEmpty());
        EXPECT_TRUE(Pane(661).IsEmpty());
      } else if (c.station != GEO_UNSET) {
        wchar_t station[64] = {}, offset[64] = {};
        units.FormatStationing(c.station, decimals, station, 64);
        units.FormatHDistance(c.offset, decimals, offset, 64);
        EXPECT_STREQ(Pane(660), CString(L"Sta ") + station);
        EXPECT_STREQ(Pane(661), CString(L"Offset ") + offset);
      }
    }
    CQJ3File& project = ProjectOf(view);
    // A project without a current alignment shows no station or offset.
    project.SetCurrentAlignmentIndex(qjfile_None16);
    view->SetView(geo_nee{1050, 2001, 0}, 10, 0);
    MoveTo(view, 2001, 1050);
    EXPECT_TRUE(Pane(660).IsEmpty());
    EXPECT_TRUE(Pane(661).IsEmpty());
    // A hidden TIN gives no elevation.
    project.Surface(project.ChildSurfaceIndex(0, project.CurrentTinIndex()))->SetFlags(0);
    view->SetView(geo_nee{50, 50, 0}, 10, 0);
    MoveTo(view, 50, 50);
    EXPECT_TRUE(Pane(659).IsEmpty());
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// Esc, a right button release or the loss of the focus end the rotated-rectangle grid tool:
// select mode, "Ready", no rubber band; the same messages leave every other tool alone.
TEST_F(QJ3PlanViewToolsTest, EscRightReleaseAndFocusLossCancelTheRotatedGrid)
{
  CQJ3PlanView* view = Open(WriteProject(false));
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    bool cancels;
  };
  const Case cases[] = {
      {"escape", WM_KEYDOWN, VK_ESCAPE, true},
      {"another key", WM_KEYDOWN, 'A', false},
      {"right release", WM_RBUTTONUP, 0, true},
      {"focus loss", WM_KILLFOCUS, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame->SetMessageText(L"Pick the corners");
    Command(view, CQJ3PlanView::kCmdGridFromRotatedRect);
    MoveTo(view, 40, 40);
    // A rectangle half drawn.
    (view->*BaseShapes::corner1) = geo_nee{40, 40, 0};
    (view->*BaseShapes::corner2) = geo_nee{60, 70, 0};
    (view->*BaseShapes::rotatedState) = 2;
    view->SendMessage(c.message, c.wParam, 0);
    if (c.cancels) {
      EXPECT_EQ((view->*BaseShapes::corner1).east, GEO_UNSET);
      EXPECT_EQ((view->*BaseShapes::corner2).north, GEO_UNSET);
      EXPECT_EQ(view->*BaseShapes::rotatedState, 0);
      EXPECT_EQ(view->m_mouseState, 0);
      EXPECT_TRUE(view->TestCursorMode(planview_Select));
      EXPECT_STREQ(MessagePane(), L"Ready");
      EXPECT_TRUE(view->m_toolTipText.IsEmpty());
    } else {
      EXPECT_EQ(view->*BaseShapes::rotatedState, 2);
      EXPECT_EQ(view->m_mouseState, toolGridRotated);
      EXPECT_TRUE(view->TestCursorMode(planview_RotatedRect));
    }
  }
  // The message only cancels that tool: measuring goes on, and the release takes its default
  // way, which opens the context menu (closed here as soon as it is up).
  Command(view, CQJ3PlanView::kCmdMeasure);
  bool menuShown = false;
  testsupport::ModalScript script(50);
  script.Run({[&] {
    menuShown = platform::gui::IsMenuActive();
    ::EndMenu();
  }});
  view->SendMessage(WM_RBUTTONUP, 0, 0);
  script.Stop();
  EXPECT_TRUE(menuShown);
  EXPECT_EQ(view->m_mouseState, toolMeasure);
}

// Switching to another tool in the middle of a rotated rectangle ends the rotated grid first:
// the mouse is no longer captured and the rectangle is gone.
TEST_F(QJ3PlanViewToolsTest, AnotherToolEndsAHalfDrawnRotatedRectangle)
{
  CQJ3PlanView* view = Open(WriteProject(false));
  ASSERT_NE(view, nullptr);
  struct Case {
    UINT command;
    int tool;
  };
  const Case cases[] = {
      {CQJ3PlanView::kCmdMeasure, toolMeasure},
      {CQJ3PlanView::kCmdSurfaceTips, toolSurfaceTips},
      {CQJ3PlanView::kCmdProfileTin, toolProfileLine},
      {CQJ3PlanView::kCmdGridFromRect, toolGridRect},
      {CQJ3PlanView::kCmdPan, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Command(view, CQJ3PlanView::kCmdGridFromRotatedRect);
    view->SetCapture();
    (view->*BaseShapes::rotatedCapture) = true;
    (view->*BaseShapes::rotatedState) = 2;
    Command(view, c.command);
    EXPECT_EQ(view->m_mouseState, c.tool);
    EXPECT_NE(::GetCapture(), view->m_hWnd);
    EXPECT_FALSE(view->*BaseShapes::rotatedCapture);
    EXPECT_EQ(view->*BaseShapes::rotatedState, 0);
    ::ReleaseCapture();
  }
}

// A profile view's position message re-centres the line square to the road on the new point
// without changing its length; its zoom message by 2 halves the line about the point. The
// record is the receiver's to delete (the sanitiser build finds a leak or a double delete).
TEST_F(QJ3PlanViewToolsTest, ProfileMessagesMoveAndZoomTheLine)
{
  CQJ3PlanView* view = Open(WriteProject(false));
  ASSERT_NE(view, nullptr);
  view->m_halfSize = 20;
  const double east = std::numbers::pi / 2;
  struct Case {
    const char* what;
    UINT message;
    double north, east, azimuth, zoom;
    geo_nee start, end;
  };
  const Case cases[] = {
      {"position, east", CQJ3PlanView::kMsgProfilePosition, 100, 200, east, 1, {100, 180, 0}, {100, 220, 0}},
      {"position, north", CQJ3PlanView::kMsgProfilePosition, 50, 60, 0, 7, {30, 60, 0}, {70, 60, 0}},
      {"zoom by 2", CQJ3PlanView::kMsgProfileZoom, 50, 60, 0, 2, {40, 60, 0}, {60, 60, 0}},
      {"zoom by 4 towards the east", CQJ3PlanView::kMsgProfileZoom, 0, 0, east, 4, {0, -5, 0}, {0, 5, 0}},
      // A zoom of zero would put the ends at infinity: the line keeps its length.
      {"zoom by 0", CQJ3PlanView::kMsgProfileZoom, 0, 0, 0, 0, {-20, 0, 0}, {20, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* record =
        new CQJ3PlanView::ProfilePositionRecord{CGeoPoint(geo_nee{c.north, c.east, 5}), c.azimuth, c.zoom};
    EXPECT_EQ(view->SendMessage(c.message, 0, reinterpret_cast<LPARAM>(record)), 0);
    EXPECT_NEAR(view->m_dragStart.north, c.start.north, 1e-9);
    EXPECT_NEAR(view->m_dragStart.east, c.start.east, 1e-9);
    EXPECT_NEAR(view->m_dragCurrent.north, c.end.north, 1e-9);
    EXPECT_NEAR(view->m_dragCurrent.east, c.end.east, 1e-9);
    ASSERT_GE(view->m_selectionPolygon.size(), 2u);
    geo_nee first{}, second{};
    view->m_selectionPolygon[0].GetGrid(first);
    view->m_selectionPolygon[1].GetGrid(second);
    EXPECT_NEAR(first.north, c.start.north, 1e-9);
    EXPECT_NEAR(second.east, c.end.east, 1e-9);
    EXPECT_EQ(first.elev, 0);
  }
  EXPECT_EQ(view->SendMessage(CQJ3PlanView::kMsgProfilePosition, 0, 0), 0); // no record: nothing
}

// Zoom in doubles and zoom out halves the scale about the same centre, each with a step of the
// zoom history; the wheel reaches the base view's zoom.
TEST_F(QJ3PlanViewToolsTest, ZoomCommandsDoubleAndHalveTheScale)
{
  CQJ3PlanView* view = Open(WriteProject(false));
  ASSERT_NE(view, nullptr);
  struct Case {
    UINT command;
    double factor;
  };
  const Case cases[] = {{32777, 2}, {32786, 2}, {32778, 0.5}, {32787, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const double scale = view->Scale();
    const geo_nee centre = view->Centre();
    const INT_PTR steps = view->m_zoomHistoryScales.GetCount();
    Command(view, c.command);
    EXPECT_DOUBLE_EQ(view->Scale(), scale * c.factor);
    EXPECT_EQ(view->Centre().north, centre.north);
    EXPECT_EQ(view->Centre().east, centre.east);
    EXPECT_EQ(view->m_zoomHistoryScales.GetCount(), std::min<INT_PTR>(steps + 1, 21));
  }
  const double scale = view->Scale();
  CRect client;
  view->GetClientRect(&client);
  CPoint middle = client.CenterPoint();
  view->ClientToScreen(&middle);
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(middle.x, middle.y));
  EXPECT_NE(view->Scale(), scale);
}

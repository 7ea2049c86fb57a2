// The alignment table window in the program's main frame on a headless screen: opened from its
// template row as a split window (the table above and active, the drawing below with the
// alignment at once), counted as the alignment table kind with its tool bar, its menu, and the
// routing of its commands to the pane they act on while the table is the active view.
#include "velmora/views/AlignmentTableFrame.h"

#include "project/QJ3File.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "testsupport/ModalScript.h"
#include "velmora/DocTemplates.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/resources/AlignmentWindowResource.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/tests/FrameTestSupport.h"
#include "velmora/tests/PrintDialogAnswer.h"
#include "velmora/views/AlignmentTableView.h"
#include "velmora/views/AlignmentView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace alignment_table_frame_test {

using velmora::test::PumpMessages;

struct FrameCommandState : CCmdUI {
  BOOL enabled = FALSE;
  int checked = -1;
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
};

class AlignmentTableFrameTest : public velmora::test::FrameFixture {
protected:
  class App : public CWinAppEx {
  public:
    App() : CWinAppEx(TRUE) {}
  };
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<App>(); }

  // Opens a project whose current alignment runs 100 m north and 60 m east from N 1000, E 2000
  // (`legs` false: an alignment without elements), then the alignment table window.
  CAlignmentTableFrame* OpenWindow(bool legs = true)
  {
    CQJ3File project;
    auto* road = new CGeoRoad;
    road->SetName(L"Haul road");
    road->SetPOBInfo(0.0, 1000, 2000, 20.0, false);
    if (legs)
      for (const auto& [azimuth, length] : {std::pair{0.0, 100.0}, std::pair{std::numbers::pi / 2, 60.0}}) {
        CGeoLine line(road->EndPtHorizontal(), azimuth, length, 0.0);
        road->AddHorizontal(georoad_HorzLine, &line);
      }
    project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
    project.SetCurrentAlignmentIndex(0);
    const fs::path file = Folder() / "table.qj3";
    EXPECT_TRUE(project.Write(Wide(file), nullptr));
    if (!AfxGetDocManager()->OpenDocumentFile(Wide(file)))
      return nullptr;
    PumpMessages();
    CView* view = OpenViewOfRow(12, 0, nullptr);
    PumpMessages();
    return view ? dynamic_cast<CAlignmentTableFrame*>(view->GetParentFrame()) : nullptr;
  }
  FrameCommandState StateOf(CCmdTarget* target, UINT id)
  {
    FrameCommandState ui;
    ui.m_nID = id;
    ui.DoUpdate(target, FALSE);
    return ui;
  }
};

TEST_F(AlignmentTableFrameTest, TheRowOpensTheSplitWindowWithTheTableActive)
{
  CAlignmentTableFrame* window = OpenWindow();
  ASSERT_NE(window, nullptr) << "row 12 opens the alignment table window";
  ASSERT_NE(FindDocTemplateOfRow(12), nullptr);
  EXPECT_EQ(window->Splitter().GetRowCount(), 2);
  EXPECT_EQ(window->Splitter().GetColumnCount(), 1);
  CAlignmentTableView* table = window->TablePane();
  CAlignmentView* drawing = window->DrawingPane();
  ASSERT_NE(table, nullptr);
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(window->GetActiveView(), table);
  EXPECT_EQ(table->RowCount(), 2);
  // The drawing shows the alignment without waiting for an update of the elements.
  EXPECT_NE(drawing->GeometryCache(), nullptr);
  EXPECT_GT(drawing->AlignmentDrawPasses(), 0);
  // The table lies above the drawing, both of a useful height.
  CRect top, bottom;
  table->GetWindowRect(&top);
  drawing->GetWindowRect(&bottom);
  EXPECT_LE(top.bottom, bottom.top);
  EXPECT_GT(top.Height(), 100);
  EXPECT_GT(bottom.Height(), 100);

  window->ActivateFrame();
  PumpMessages();
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(frame->CurrentViewKind(), CMainFrame::kindAlignmentTable) << "the alignment table tool bar shows";
  // The drawing pane is a plan view too: the kind stays while it is active.
  window->SetActiveView(drawing);
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(frame->CurrentViewKind(), CMainFrame::kindAlignmentTable) << "whichever pane is active";
}

// The window's menu: its pop-ups and their items' ids in order.
TEST_F(AlignmentTableFrameTest, TheWindowsMenuHoldsItsCommands)
{
  CAlignmentTableFrame* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  window->ActivateFrame();
  PumpMessages();
  CMenu* menu = CMenu::FromHandle(::GetMenu(frame->m_hWnd));
  ASSERT_NE(menu, nullptr);
  const struct {
    const wchar_t* title;
    std::vector<UINT> ids; // 0 a separator, ~0u a pop-up
  } expected[] = {
      {L"&File", {ID_FILE_SAVE, 32949, 0, 32968, 32969, 32970, 32971, ID_FILE_PRINT_SETUP}},
      {L"&Edit", {ID_EDIT_UNDO, ID_EDIT_REDO}},
      {L"&View",
       {32777, 32778, 32906, 32907, 32784, 0, 32788, 32789, 0, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, 0, 32940,
        33217}},
      {L"E&lement", {33031, 33029, ~0u}},
  };
  ASSERT_GE(menu->GetMenuItemCount(), 4u);
  for (int i = 0; i < 4; ++i) {
    CString title;
    menu->GetMenuString(static_cast<UINT>(i), title, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(title), expected[i].title);
    CMenu* popup = menu->GetSubMenu(i);
    ASSERT_NE(popup, nullptr);
    std::vector<UINT> ids;
    for (int k = 0; k < static_cast<int>(popup->GetMenuItemCount()); ++k)
      ids.push_back(popup->GetSubMenu(k) ? ~0u : popup->GetMenuItemID(k));
    EXPECT_EQ(ids, expected[i].ids) << CStringA(title).GetString();
  }
  CMenu* remove = menu->GetSubMenu(3)->GetSubMenu(2);
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->GetMenuItemID(0), 33030u);
}

// With the table active, the view commands reach the drawing pane through the frame.
TEST_F(AlignmentTableFrameTest, ViewCommandsReachTheDrawingPane)
{
  CAlignmentTableFrame* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  CAlignmentView* drawing = window->DrawingPane();
  ASSERT_NE(drawing, nullptr);
  ASSERT_EQ(window->GetActiveView(), window->TablePane());

  EXPECT_FALSE(StateOf(window, ID_ZOOM_PREVIOUS).enabled) << "not zoomed yet";
  // Zoom extents re-centres on the alignment whatever the drawing showed.
  drawing->SetView(geo_nee{0, 0, 0}, 20.0, 0.0);
  window->SendMessage(WM_COMMAND, ID_ZOOM_EXTENTS, 0);
  EXPECT_NEAR(drawing->Centre().north, 1050, 1e-9);
  EXPECT_NEAR(drawing->Centre().east, 2030, 1e-9);
  const struct {
    UINT id;
    double factor;
  } zooms[] = {{32777, 2}, {32786, 2}, {32778, 0.5}, {32787, 0.5}};
  for (const auto& z : zooms) {
    const double before = drawing->Scale();
    window->SendMessage(WM_COMMAND, z.id, 0);
    EXPECT_DOUBLE_EQ(drawing->Scale(), before * z.factor) << z.id;
  }
  EXPECT_TRUE(StateOf(window, ID_ZOOM_PREVIOUS).enabled) << "zoomed: the history has entries";
  const double last = drawing->Scale();
  window->SendMessage(WM_COMMAND, ID_ZOOM_PREVIOUS, 0);
  EXPECT_NE(drawing->Scale(), last) << "zoom previous went back";

  const struct {
    UINT id;
    planview_CursorMode mode;
  } modes[] = {{ID_PAN, planview_Pan}, {ID_ZOOM_WINDOW, planview_ZoomWindow}, {ID_SELECT, planview_Select}};
  for (const auto& m : modes) {
    window->SendMessage(WM_COMMAND, m.id, 0);
    EXPECT_TRUE(drawing->TestCursorMode(m.mode)) << m.id;
    EXPECT_EQ(StateOf(window, m.id).checked, 1) << m.id;
  }
  EXPECT_EQ(StateOf(window, ID_PAN).checked, 0);

  ASSERT_TRUE(drawing->ShowsScaleBar());
  EXPECT_EQ(StateOf(window, ID_MENU_SCALE_BAR).checked, 1);
  window->SendMessage(WM_COMMAND, ID_MENU_SCALE_BAR, 0);
  EXPECT_FALSE(drawing->ShowsScaleBar());
  EXPECT_EQ(StateOf(window, ID_MENU_SCALE_BAR).checked, 0);
  window->SendMessage(WM_COMMAND, ID_ALIGNWIN_SCALE_BAR, 0);
  EXPECT_TRUE(drawing->ShowsScaleBar());
}

// The element commands of the menu and of the tool bar run the table's operations, whichever
// pane is active; insert and delete are offered only while there are elements.
TEST_F(AlignmentTableFrameTest, ElementCommandsRunOnTheTablePane)
{
  CAlignmentTableFrame* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  CAlignmentTableView* table = window->TablePane();
  ASSERT_NE(table, nullptr);
  CGeoRoad* road = table->Road();
  ASSERT_NE(road, nullptr);
  window->SetActiveView(window->DrawingPane());
  ASSERT_EQ(road->NumberHorizontalElements(), 2);
  window->SendMessage(WM_COMMAND, ID_ALIGNWIN_ELEMENT_ADD, 0);
  EXPECT_EQ(road->NumberHorizontalElements(), 3) << "Add from the menu";
  window->SendMessage(WM_COMMAND, ID_TABLE_ADD, 0);
  EXPECT_EQ(road->NumberHorizontalElements(), 4) << "Add from the tool bar";
  for (UINT id : {ID_ALIGNWIN_ELEMENT_INSERT, ID_ALIGNWIN_ELEMENT_DELETE, ID_TABLE_INSERT, ID_TABLE_DELETE})
    EXPECT_TRUE(StateOf(window, id).enabled) << id;
  while (road->NumberHorizontalElements() > 0)
    road->DeleteNthHorizontal(0, 0);
  for (UINT id : {ID_ALIGNWIN_ELEMENT_INSERT, ID_ALIGNWIN_ELEMENT_DELETE, ID_TABLE_INSERT, ID_TABLE_DELETE})
    EXPECT_FALSE(StateOf(window, id).enabled) << id;
  EXPECT_TRUE(StateOf(window, ID_ALIGNWIN_ELEMENT_ADD).enabled);
}

// The window's print commands ask with the print dialog and, on OK, print their pane to the
// platform's PDF printer; the preview commands make their pane the active view and show its
// preview.
TEST_F(AlignmentTableFrameTest, PrintAndPreviewCommandsActOnTheirPane)
{
  CAlignmentTableFrame* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  for (UINT id : {ID_ALIGNWIN_PRINT_TABLE, ID_ALIGNWIN_PRINT_GRAPH}) {
    const fs::path pdf = Folder() / ("printed" + std::to_string(id) + ".pdf");
    ::setenv("VELMORA_PRINT_PDF", pdf.c_str(), 1);
    EXPECT_TRUE(StateOf(window, id).enabled) << id;
    bool asked = false;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({velmora::test::AnswerPrintDialog(IDOK, &asked)});
    window->SendMessage(WM_COMMAND, id, 0);
    script.Stop();
    ::unsetenv("VELMORA_PRINT_PDF");
    EXPECT_TRUE(asked) << id;
    ASSERT_TRUE(fs::exists(pdf)) << id;
    EXPECT_GT(fs::file_size(pdf), 1000u) << id;
  }
  const struct {
    UINT id;
    CView* pane;
  } previews[] = {{ID_ALIGNWIN_PREVIEW_GRAPH, window->DrawingPane()},
                  {ID_ALIGNWIN_PREVIEW_TABLE, window->TablePane()}};
  for (const auto& p : previews) {
    window->SendMessage(WM_COMMAND, p.id, 0);
    EXPECT_EQ(window->GetActiveView(), p.pane) << p.id;
    HWND preview = ::FindWindowW(nullptr, L"Print Preview");
    ASSERT_NE(preview, nullptr) << p.id;
    ::DestroyWindow(preview);
    PumpMessages();
  }
}

// "Horizontal centerline..." is offered while the project has a current alignment: its row is
// registered now (the program's handler opens it; the X test runs it).
TEST_F(AlignmentTableFrameTest, TheCenterlineCommandIsOfferedWithACurrentAlignment)
{
  CAlignmentTableFrame* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  window->SendMessage(WM_CLOSE);
  PumpMessages();
  CDocument* doc = frame->ActiveChildDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(StateOf(doc, ID_VIEW_ALIGNMENT_TABLE).enabled);
}

} // namespace alignment_table_frame_test

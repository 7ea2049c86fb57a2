/*
 * Checks how a command ID finds its handlers through a message map, and how update handlers decide
 * whether a command is enabled, checked or labelled. One target window supplies the map and the
 * state behind it, and the tests reach it three ways: by a direct DoUpdate with a recording
 * command state, by WM_COMMAND messages, and by UpdateDialogControls over real child controls.
 * Changing `canUndo` on the target shows up only when the update handler is next asked.
 */
#include "platform/mfc/Afx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT ID_EDIT_UNDO_TEST = 0x8501;
constexpr UINT ID_VIEW_GRID_TEST = 0x8502;
constexpr UINT ID_NO_HANDLER_TEST = 0x8503;
constexpr UINT ID_PASSED_ON_TEST = 0x8504;
// The range is inclusive at both ends, so it covers five IDs, 0x8510 to 0x8514.
constexpr UINT ID_MODE_FIRST = 0x8510;
constexpr UINT ID_MODE_LAST = 0x8514;

// A command state that records what the update handlers set.
class CRecordingCmdUI : public CCmdUI {
public:
  void Enable(BOOL bOn) override
  {
    enabled = bOn;
    // Tells DoUpdate that a handler has decided the state. Otherwise, when asked to disable
    // commands without a handler, it would call Enable again according to whether a command
    // handler exists, and the undo case would end up enabled.
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int n) override { check = n; }
  void SetRadio(BOOL b) override { radio = b; }
  void SetText(LPCTSTR t) override { text = t; }
  // -1 means the setter was never called, which keeps "not touched" apart from FALSE and TRUE.
  int enabled = -1;
  int check = -1;
  int radio = -1;
  CString text;
};

class CTargetWnd : public CWnd {
public:
  BOOL canUndo = FALSE;
  UINT mode = ID_MODE_FIRST + 2;
  std::vector<std::string> ran;
  void OnUndo() { ran.push_back("undo"); }
  void OnUpdateUndo(CCmdUI* ui) { ui->Enable(canUndo); }
  void OnUpdateGrid(CCmdUI* ui)
  {
    ui->SetCheck(1);
    ui->SetText(L"Grid");
  }
  // With the initial mode 0x8512, ID 0x8512 gets TRUE and 0x8513 gets FALSE. Enable is not called,
  // so the enabled state is left to the command handler lookup.
  void OnUpdateMode(CCmdUI* ui) { ui->SetRadio(ui->m_nID == mode); }
  void OnMode(UINT id) { mode = id; }
  void OnUpdatePassedOn(CCmdUI* ui) { ui->ContinueRouting(); }

protected:
  DECLARE_MESSAGE_MAP()
};

// The gaps matter to the tests: the grid ID has an update handler but no command handler, and
// ID_NO_HANDLER_TEST has no entry at all.
BEGIN_MESSAGE_MAP(CTargetWnd, CWnd)
ON_COMMAND(ID_EDIT_UNDO_TEST, &CTargetWnd::OnUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO_TEST, &CTargetWnd::OnUpdateUndo)
ON_UPDATE_COMMAND_UI(ID_VIEW_GRID_TEST, &CTargetWnd::OnUpdateGrid)
ON_COMMAND_RANGE(ID_MODE_FIRST, ID_MODE_LAST, &CTargetWnd::OnMode)
ON_UPDATE_COMMAND_UI_RANGE(ID_MODE_FIRST, ID_MODE_LAST, &CTargetWnd::OnUpdateMode)
ON_UPDATE_COMMAND_UI(ID_PASSED_ON_TEST, &CTargetWnd::OnUpdatePassedOn)
END_MESSAGE_MAP()

TEST(CCmdUI, UpdateHandlersSetTheCommandState)
{
  CTargetWnd target;
  const struct {
    UINT id;
    BOOL disableIfNoHandler;
    BOOL updated;
    int enabled;
    int check;
    int radio;
  } cases[] = {
      {ID_EDIT_UNDO_TEST, TRUE, TRUE, FALSE, -1, -1},
      {ID_VIEW_GRID_TEST, TRUE, TRUE, FALSE, 1, -1}, // no command handler: disabled
      {ID_VIEW_GRID_TEST, FALSE, TRUE, -1, 1, -1},
      {ID_NO_HANDLER_TEST, TRUE, FALSE, FALSE, -1, -1},
      {ID_NO_HANDLER_TEST, FALSE, FALSE, -1, -1, -1},
      {ID_MODE_FIRST + 2, TRUE, TRUE, TRUE, -1, TRUE},
      {ID_MODE_FIRST + 3, TRUE, TRUE, TRUE, -1, FALSE},
      {ID_PASSED_ON_TEST, FALSE, FALSE, -1, -1, -1}, // ContinueRouting: not handled here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // A new state for each case, so that values recorded for one ID cannot pass for those of the
    // next.
    CRecordingCmdUI ui;
    ui.m_nID = c.id;
    EXPECT_EQ(ui.DoUpdate(&target, c.disableIfNoHandler), c.updated);
    EXPECT_EQ(ui.enabled, c.enabled);
    EXPECT_EQ(ui.check, c.check);
    EXPECT_EQ(ui.radio, c.radio);
  }
}

TEST(CCmdUI, DisabledMenuCommandsDoNotRun)
{
  CTargetWnd target;
  ASSERT_TRUE(target.CreateEx(0, nullptr, L"target", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // A menu or accelerator command (no control) is refused while its update handler disables it.
  target.SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_UNDO_TEST, 0), 0);
  EXPECT_TRUE(target.ran.empty());
  target.canUndo = TRUE;
  // The high word is 1 for an accelerator and 0 for a menu, so both sources are covered.
  target.SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_UNDO_TEST, 1), 0);
  EXPECT_EQ(target.ran, std::vector<std::string>{"undo"});
  // No update handler disables this ID, so the command runs; it is also the last of the range,
  // 0x8514.
  target.SendMessage(WM_COMMAND, MAKEWPARAM(ID_MODE_FIRST + 4, 0), 0);
  EXPECT_EQ(target.mode, ID_MODE_FIRST + 4);
}

TEST(CCmdUI, UpdateDialogControlsEnablesControlsFromTheTarget)
{
  CTargetWnd target;
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CButton undo, grid;
  ASSERT_TRUE(
      undo.Create(L"Undo", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 40, 20), &parent, ID_EDIT_UNDO_TEST));
  ASSERT_TRUE(
      grid.Create(L"Grid", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 30, 40, 50), &parent, ID_VIEW_GRID_TEST));
  // The child controls' IDs are looked up in the target's map, not the parent's, and the results
  // are applied to the controls themselves.
  parent.UpdateDialogControls(&target, TRUE);
  EXPECT_FALSE(undo.IsWindowEnabled());
  EXPECT_EQ(grid.GetCheck(), BST_CHECKED);
  CString text;
  grid.GetWindowText(text);
  EXPECT_EQ(text, CString(L"Grid"));
  target.canUndo = TRUE;
  // The control keeps its old state until another pass asks OnUpdateUndo again.
  parent.UpdateDialogControls(&target, TRUE);
  EXPECT_TRUE(undo.IsWindowEnabled());
}

// Only buttons are disabled for want of a handler: a list or an edit of no command stays enabled.
TEST(CCmdUI, UpdateDialogControlsLeavesControlsOtherThanButtonsEnabled)
{
  CTargetWnd target;
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  CListCtrl list;
  CEdit edit;
  CButton push;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 100, 60), &parent, 578));
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 70, 100, 90), &parent, 579));
  ASSERT_TRUE(push.Create(L"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(110, 0, 150, 20), &parent, 580));
  // None of the IDs 578 to 580 is in the target's map, so only the kind of control can make the
  // results differ. The push button shows that the pass did disable something.
  parent.UpdateDialogControls(&target, TRUE);
  EXPECT_TRUE(list.IsWindowEnabled());
  EXPECT_TRUE(edit.IsWindowEnabled());
  EXPECT_FALSE(push.IsWindowEnabled()) << "a push button without a handler is disabled";
}

} // namespace

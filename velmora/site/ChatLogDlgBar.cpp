/*
 * Builds a dockable chat pane and keeps its tool bar and view arranged and supplied with commands.
 * Create makes the pane window first, since the default button, the view and the tool bar are its
 * children, and ends with a layout. Later size and position changes run the same layout. Command
 * handlers forward to the view only while it has a window, so messages that arrive before the view
 * is created or after its window is gone do nothing.
 */
#include "velmora/site/ChatLogDlgBar.h"

#include "velmora/VeskClientManager.h"
#include "velmora/resources/ChatPaneResource.h"

#include <algorithm>

// ----- The tool bar ------------------------------------------------------------------------------

BOOL ChatLogDlgFrmToolBar::CreateFor(CWnd* pane)
{
  if (!CreateEx(pane, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM, CRect(1, 1, 1, 1),
                AFX_IDW_TOOLBAR))
    return FALSE;
  if (!LoadToolBar(IDR_CHAT_PANE_TOOLBAR, 0, 0, TRUE))
    return FALSE;
  SetPaneStyle(GetPaneStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
  SetPaneStyle(GetPaneStyle() & ~(CBRS_GRIPPER | CBRS_SIZE_DYNAMIC | CBRS_BORDER_ANY));
  SetOwner(pane);
  // By default an MFC tool bar routes its commands through the parent frame. Turning that off
  // sends them to the owner set just above, so the two calls belong together.
  SetRouteCommandsViaFrame(FALSE);
  return TRUE;
}

// ----- The pane ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(ChatLogDlgBar, CDockablePane)

BEGIN_MESSAGE_MAP(ChatLogDlgBar, CDockablePane)
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SETFOCUS()
ON_COMMAND(ID_CHAT_SEND_MESSAGE, &ChatLogDlgBar::OnSendMessage)
ON_COMMAND(IDC_CHAT_DEFAULT_BUTTON, &ChatLogDlgBar::OnSendMessage)
ON_COMMAND(ID_CHAT_SEND_ATTACHED_FILE, &ChatLogDlgBar::OnSendAttachedFile)
ON_COMMAND(ID_CHAT_REMOTE_CONNECTION, &ChatLogDlgBar::OnRemoteConnection)
ON_COMMAND(ID_CHAT_CLEAR_LOG, &ChatLogDlgBar::OnClearChatLog)
ON_UPDATE_COMMAND_UI(ID_CHAT_SEND_MESSAGE, &ChatLogDlgBar::OnUpdateSendMessage)
ON_UPDATE_COMMAND_UI(ID_CHAT_SEND_ATTACHED_FILE, &ChatLogDlgBar::OnUpdateSendAttachedFile)
ON_UPDATE_COMMAND_UI(ID_CHAT_REMOTE_CONNECTION, &ChatLogDlgBar::OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_CHAT_CLEAR_LOG, &ChatLogDlgBar::OnUpdateAlways)
END_MESSAGE_MAP()

namespace {
// Aligned anywhere, all borders, floating as several, fly-by help and tool tips.
constexpr DWORD kPaneStyle =
    WS_CHILD | WS_VISIBLE | CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_FLOAT_MULTI | CBRS_FLYBY | CBRS_TOOLTIPS;
constexpr DWORD kRegularTabs = 32;
constexpr DWORD kPaneAbilities = AFX_CBRS_FLOAT | AFX_CBRS_CLOSE | AFX_CBRS_RESIZE | 0x8; // and auto-hide
} // namespace

ChatLogDlgBar::~ChatLogDlgBar()
{
  // The view goes first, while the pane it lives in is still whole.
  if (m_view && m_view->m_hWnd)
    m_view->ChatLogViewBase::DestroyWindow();
  m_view.reset();
}

// Called from Create rather than from a constructor, so an override in a derived class takes
// effect.
std::unique_ptr<ChatLogView> ChatLogDlgBar::MakeView()
{
  return std::make_unique<ChatLogView>();
}

BOOL ChatLogDlgBar::Create(const CString& title, CFrameWnd* frame, std::uint32_t peerId)
{
  // The cast gives null for a frame that is not a manager, and that null is passed on to the view.
  // A null frame also casts to null and is refused by the other overload.
  return Create(title, frame, peerId, dynamic_cast<VeskClientManagerBase*>(frame));
}

BOOL ChatLogDlgBar::Create(const CString& title, CFrameWnd* frame, std::uint32_t peerId,
                           VeskClientManagerBase* manager)
{
  if (!frame)
    return FALSE;
  m_peerId = peerId;
  if (!CDockablePane::Create(title, frame, CRect(0, 0, 300, 300), TRUE, NextChatPaneId(), kPaneStyle, kRegularTabs,
                             kPaneAbilities))
    return FALSE;
  EnableDocking(CBRS_ALIGN_ANY);
  // Never visible and without size: its click arrives as a command that the message map sends to
  // OnSendMessage, the same handler as the tool bar's send button.
  if (!m_defaultButton.Create(L"", WS_CHILD | BS_DEFPUSHBUTTON, CRect(0, 0, 0, 0), this, IDC_CHAT_DEFAULT_BUTTON))
    return FALSE;
  if (!m_view)
    m_view = MakeView();
  if (!m_view || !m_view->Create(this, peerId, title, manager))
    return FALSE;
  m_view->ShowWindow(SW_SHOW);
  DockToFrameWindow(CBRS_ALIGN_RIGHT);
  // Shown at once, without being activated.
  ShowPane(TRUE, FALSE, FALSE);
  if (!m_toolBar.CreateFor(this))
    return FALSE;
  // The tool bar did not exist during the earlier size messages, so the view must now move down to
  // make room for it.
  Layout();
  return TRUE;
}

// Size messages can arrive while Create is still running, so each child is placed only if its
// window exists. With an area from 0 to 300 and a tool bar 26 high, the view starts at 26 and is
// 274 high; in an area only 20 high its height is held at 0 instead of -6.
void ChatLogDlgBar::Layout()
{
  if (!m_hWnd)
    return;
  CRect area;
  GetPaneClientRect(&area);
  int top = area.top;
  if (m_toolBar.m_hWnd) {
    const int height = m_toolBar.CalcFixedLayout(FALSE, TRUE).cy;
    m_toolBar.SetWindowPos(nullptr, area.left, top, area.Width(), height, SWP_NOACTIVATE | SWP_NOZORDER);
    top += height;
  }
  if (HasView())
    m_view->SetWindowPos(nullptr, area.left, top, area.Width(), std::max<int>(0, area.bottom - top),
                         SWP_NOACTIVATE | SWP_NOZORDER);
}

void ChatLogDlgBar::OnSize(UINT nType, int cx, int cy)
{
  CDockablePane::OnSize(nType, cx, cy);
  Layout();
}

void ChatLogDlgBar::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
  CDockablePane::OnWindowPosChanged(lpwndpos);
  Layout();
}

// Focus given to the pane moves on to the view, so that typing reaches it.
void ChatLogDlgBar::OnSetFocus(CWnd* pOldWnd)
{
  CDockablePane::OnSetFocus(pOldWnd);
  if (HasView())
    m_view->SetFocus();
}

void ChatLogDlgBar::OnSendMessage()
{
  if (HasView())
    m_view->OnSendMessage();
}

void ChatLogDlgBar::OnSendAttachedFile()
{
  if (HasView())
    m_view->OnSendAttachedFile();
}

void ChatLogDlgBar::OnRemoteConnection()
{
  if (HasView())
    m_view->OnRemoteConnection();
}

void ChatLogDlgBar::OnUpdateSendMessage(CCmdUI* pCmdUI)
{
  // HasView must be tested first, because m_view is null until Create has made it.
  pCmdUI->Enable(HasView() && m_view->CanSendMessage());
}

void ChatLogDlgBar::OnUpdateSendAttachedFile(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(HasView() && m_view->CanSendAttachedFile());
}

// Does not ask the view, so the remote connection button stays enabled even without one; its
// handler then does nothing.
void ChatLogDlgBar::OnUpdateAlways(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
}

void ChatLogDlgBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
  // The pane's own children (tool bar, view, default button) follow the pane's handlers and
  // are never disabled for want of one; the tool bar and the view update their own items.
  UpdateDialogControls(this, FALSE);
}

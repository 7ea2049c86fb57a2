#include "velmora/site/ChatLogView.h"

#include "lorvik/ChatLog.h"
#include "lorvik/ChatProject.h"
#include "rigvane/site/SiteMachineClient.h"
#include "velmora/VeskClientManager.h"
#include "velmora/resources/ChatPaneResource.h"
#include "velmora/resources/SiteConnectionsResource.h"

#include <algorithm>
#include <atomic>

UINT NextChatPaneId()
{
  static std::atomic<UINT> next{100};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// ----- The attach button --------------------------------------------------------------------------

namespace {
constexpr int kRecentItems = 5;
}

ChatLogSelectFileAttachBtn::~ChatLogSelectFileAttachBtn()
{
  if (m_loaded)
    ::DestroyMenu(m_loaded);
}

HMENU ChatLogSelectFileAttachBtn::PrepareMenu(CRecentFileList* recent)
{
  if (m_loaded)
    ::DestroyMenu(m_loaded);
  m_loaded = ::LoadMenuW(AfxFindResourceHandle(MAKEINTRESOURCE(IDR_SELECT_ATTACHMENT_MENU), RT_MENU),
                         MAKEINTRESOURCE(IDR_SELECT_ATTACHMENT_MENU));
  HMENU popup = m_loaded ? ::GetSubMenu(m_loaded, 0) : nullptr;
  if (!popup)
    return nullptr;
  const int shown = recent ? std::min(recent->GetSize(), kRecentItems) : 0;
  for (int k = 0; k < kRecentItems; ++k) {
    const UINT id = ID_ATTACH_RECENT_FILE1 + static_cast<UINT>(k);
    if (k < shown)
      ::ModifyMenuW(popup, id, MF_BYCOMMAND | MF_STRING, id, (*recent)[k]);
    else
      ::DeleteMenu(popup, id, MF_BYCOMMAND);
  }
  return popup;
}

void ChatLogSelectFileAttachBtn::OnShowMenu()
{
  CWinApp* app = AfxGetApp();
  m_hMenu = PrepareMenu(app ? app->m_pRecentFileList : nullptr);
  CMFCMenuButton::OnShowMenu();
}

// ----- The view ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ChatLogView, ChatLogViewBase)
ON_WM_DESTROY()
ON_WM_SETFOCUS()
ON_WM_WINDOWPOSCHANGED()
ON_COMMAND(ID_CHAT_SEND_MESSAGE, &ChatLogView::OnSendMessage)
ON_COMMAND(IDC_CHAT_DEFAULT_BUTTON, &ChatLogView::OnSendMessage)
ON_COMMAND(ID_CHAT_SEND_ATTACHED_FILE, &ChatLogView::OnSendAttachedFile)
ON_COMMAND(ID_CHAT_REMOTE_CONNECTION, &ChatLogView::OnRemoteConnection)
ON_COMMAND(ID_CHAT_CLEAR_LOG, &ChatLogView::OnClearChatLog)
ON_BN_CLICKED(IDC_CHAT_ATTACH_BUTTON, &ChatLogView::OnAttachChoice)
ON_UPDATE_COMMAND_UI(ID_CHAT_SEND_MESSAGE, &ChatLogView::OnUpdateSendMessage)
ON_UPDATE_COMMAND_UI(ID_CHAT_SEND_ATTACHED_FILE, &ChatLogView::OnUpdateSendAttachedFile)
ON_UPDATE_COMMAND_UI(ID_CHAT_REMOTE_CONNECTION, &ChatLogView::OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_CHAT_CLEAR_LOG, &ChatLogView::OnUpdateAlways)
END_MESSAGE_MAP()

ChatLogView::ChatLogView()
    : m_onChatLog(this, &ChatLogView::Refresh), m_onSendProgress(this, &ChatLogView::OnProgress)
{
}

ChatLogView::~ChatLogView()
{
  Unregister();
}

Lorvik::CChatLog* ChatLogView::ChatLog()
{
  return m_manager ? m_manager->ChatLog() : nullptr;
}

std::uint32_t ChatLogView::OwnClientId()
{
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  return site ? site->ClientId() : 0;
}

bool ChatLogView::HasSiteClient()
{
  return CSiteMachineClient::Instance() != nullptr;
}

bool ChatLogView::SendFileToPeer(const CString& path, const CString& message)
{
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  if (!site)
    return false;
  // What the site client answers is not looked at: its progress and the transfer list tell.
  site->SendFile(path.GetString(), std::vector<std::uint32_t>{m_peerId}, message.GetString(), 0);
  return true;
}

void ChatLogView::DoDataExchange(CDataExchange* pDX)
{
  ChatLogViewBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CHAT_MESSAGE, m_messageEdit);
  DDX_Text(pDX, IDC_CHAT_MESSAGE, m_messageText);
  DDX_Control(pDX, IDC_CHAT_ATTACHMENT, m_attachmentEdit);
  DDX_Control(pDX, IDC_CHAT_ATTACH_BUTTON, m_attachButton);
  DDX_Control(pDX, IDC_CHAT_PROGRESS, m_progress);
}

void ChatLogView::AnchorChild(HWND child, bool rightEdge)
{
  CRect client, r;
  GetClientRect(&client);
  if (!child || client.Height() <= 0 || client.Width() <= 0)
    return;
  ::GetWindowRect(child, &r);
  ScreenToClient(&r);
  const int top = r.top * 100 / client.Height(), bottom = r.bottom * 100 / client.Height();
  AddAnchor(child, rightEdge ? 100 : 0, top, 100, bottom);
}

BOOL ChatLogView::Create(CWnd* pane, std::uint32_t peerId, const CString& title, VeskClientManagerBase* manager)
{
  if (!CPaneDialog::Create(title, pane, FALSE, IDD_CHAT_LOG_VIEW, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM,
                           NextChatPaneId(), 32, 0))
    return FALSE;
  // The history takes the place (and the id) of its hidden placeholder, which goes.
  CRect place(0, 0, 100, 100);
  if (CWnd* placeholder = GetDlgItem(IDC_CHAT_HISTORY)) {
    placeholder->GetWindowRect(&place);
    ScreenToClient(&place);
    placeholder->DestroyWindow();
  }
  if (!m_history.Create(kHistoryStyle, place, this, IDC_CHAT_HISTORY))
    return FALSE;
  m_peerId = peerId;

  // The anchors are taken at the template's own size (the pane lays the view out afterwards).
  SetWindowPos(nullptr, 0, 0, m_size.cx, m_size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetMinTrackSize(200, 200);
  AnchorChild(m_history.m_hWnd, false);
  for (UINT id : {IDC_CHAT_MESSAGE, IDC_CHAT_ATTACH_LABEL, IDC_CHAT_ATTACHMENT, IDC_CHAT_MESSAGE_LABEL,
                  IDC_CHAT_SENDING_LABEL, IDC_CHAT_PROGRESS})
    AnchorChild(::GetDlgItem(m_hWnd, static_cast<int>(id)), false);
  AnchorChild(m_attachButton.m_hWnd, true);

  if (pane)
    pane->SetWindowText(title);
  if (HICON image = static_cast<HICON>(::LoadImageW(AfxFindResourceHandle(MAKEINTRESOURCE(IDI_CHAT_ATTACH), RT_GROUP_ICON),
                                                    MAKEINTRESOURCE(IDI_CHAT_ATTACH), IMAGE_ICON, 32, 32, 0)))
    m_attachButton.SetImage(image);
  m_attachButton.m_bRightArrow = TRUE;
  m_attachButton.m_bOSMenu = FALSE;

  m_manager = manager;
  if (m_manager) {
    m_manager->RegisterCallback(WM_VESK_CHAT_LOG_UPDATED, &m_onChatLog);
    m_manager->RegisterCallback(WM_VESK_SEND_FILE_PROGRESS, &m_onSendProgress);
  }
  if (CWnd* sending = GetDlgItem(IDC_CHAT_SENDING_LABEL))
    sending->ShowWindow(SW_HIDE);
  Refresh();
  return TRUE;
}

void ChatLogView::Unregister()
{
  if (!m_manager)
    return;
  m_manager->UnregisterCallback(WM_VESK_CHAT_LOG_UPDATED, &m_onChatLog);
  m_manager->UnregisterCallback(WM_VESK_SEND_FILE_PROGRESS, &m_onSendProgress);
  m_manager = nullptr;
}

void ChatLogView::OnDestroy()
{
  // Nothing the manager calls may reach the view once its window is going.
  Unregister();
  ChatLogViewBase::OnDestroy();
}

BOOL ChatLogView::DestroyWindow()
{
  VeskClientManagerBase* manager = m_manager;
  const std::uint32_t peer = m_peerId;
  const BOOL destroyed = ChatLogViewBase::DestroyWindow();
  if (manager)
    manager->HideChatPane(peer);
  return destroyed;
}

void ChatLogView::OnSetFocus(CWnd* pOldWnd)
{
  ChatLogViewBase::OnSetFocus(pOldWnd);
  if (m_history.m_hWnd)
    m_history.SetFocus();
}

void ChatLogView::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
  ChatLogViewBase::OnWindowPosChanged(lpwndpos);
  Relayout();
}

void ChatLogView::Refresh(unsigned int)
{
  Lorvik::CChatLog* log = ChatLog();
  Lorvik::CSmartPtr<Lorvik::CChatProject> project = log ? log->GetCurrentProject() : nullptr;
  if (project && m_history.GetSafeHwnd())
    m_history.AppendChatSince(*project, OwnClientId(), m_peerId, m_me, m_peer, m_lastShown);
}

bool ChatLogView::CanSendMessage()
{
  return m_messageEdit.m_hWnd && m_messageEdit.GetWindowTextLength() > 0;
}

void ChatLogView::OnSendMessage()
{
  UpdateData(TRUE);
  if (m_messageText.IsEmpty())
    return;
  Lorvik::CChatLog* log = ChatLog();
  if (log && log->GetCurrentProject() && m_manager) {
    m_manager->SendChatMessage(m_peerId, m_messageText);
    Refresh();
  }
  m_messageText.Empty();
  m_messageEdit.SetWindowText(L"");
}

void ChatLogView::OnSendAttachedFile()
{
  UpdateData(TRUE);
  if (CWnd* sending = GetDlgItem(IDC_CHAT_SENDING_LABEL))
    sending->ShowWindow(SW_SHOW);
  Lorvik::CChatLog* log = ChatLog();
  Lorvik::CSmartPtr<Lorvik::CChatProject> project = log ? log->GetCurrentProject() : nullptr;
  if (attachmentPath.IsEmpty() || !project)
    return;
  // Without the site client nothing goes out and nothing is recorded: the choice stays.
  if (!HasSiteClient())
    return;
  project->LogFileTransfer(static_cast<int>(OwnClientId()), static_cast<int>(m_peerId), attachmentPath.GetString(),
                           m_messageText.GetString());
  SendFileToPeer(attachmentPath, m_messageText);
  Refresh();
  m_messageText.Empty();
  attachmentPath.Empty();
  m_messageEdit.SetWindowText(L"");
  m_attachmentEdit.SetWindowText(L"");
  m_progress.SetRange32(0, 100);
  m_progress.SetPos(0);
  m_progress.ShowWindow(SW_SHOW);
}

void ChatLogView::OnProgress(unsigned int percent)
{
  if (!m_progress.m_hWnd)
    return;
  m_progress.SetPos(static_cast<int>(percent));
  if (percent == 100) {
    if (CWnd* sending = GetDlgItem(IDC_CHAT_SENDING_LABEL))
      sending->ShowWindow(SW_HIDE);
    m_progress.ShowWindow(SW_SHOW);
  }
}

void ChatLogView::OnRemoteConnection()
{
  if (m_manager)
    m_manager->ShowClientVncViewer(m_peerId);
}

void ChatLogView::OnAttachChoice()
{
  const UINT chosen = static_cast<UINT>(m_attachButton.m_nMenuResult);
  attachmentPath.Empty();
  if (chosen == ID_ATTACH_SELECT_FILE)
    SelectAttachmentFile(attachmentPath, [this](CFileDialog& d) { return RunAttachmentDialog(d); });
  else if (chosen >= ID_ATTACH_RECENT_FILE1 && chosen <= ID_ATTACH_RECENT_FILE5)
    RecentFileEntry(static_cast<int>(chosen - ID_ATTACH_RECENT_FILE1), attachmentPath);
  m_attachmentEdit.SetWindowText(attachmentPath);
}

void ChatLogView::OnUpdateSendMessage(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(CanSendMessage());
}

void ChatLogView::OnUpdateSendAttachedFile(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(CanSendAttachedFile());
}

void ChatLogView::OnUpdateAlways(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
}

void ChatLogView::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
  // The view's controls take their state from the view and are never disabled for want of a
  // handler.
  UpdateDialogControls(this, FALSE);
}

BOOL ChatLogView::PreTranslateMessage(MSG* pMsg)
{
  // Enter in the message line is the pane's default button: send the message.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_messageEdit.m_hWnd &&
      pMsg->hwnd == m_messageEdit.m_hWnd) {
    OnSendMessage();
    return TRUE;
  }
  return ChatLogViewBase::PreTranslateMessage(pMsg);
}

BOOL ChatLogView::FloatPane(CRect rectFloat, AFX_DOCK_METHOD dockMethod, bool bShow)
{
  // The view floats at 300 x 300 pixels from the asked place.
  rectFloat = CRect(rectFloat.TopLeft(), CSize(300, 300));
  return ChatLogViewBase::FloatPane(rectFloat, dockMethod, bShow);
}

/*
 * Runs the chat page around a history control and a callback into Refresh. OnInitDialog creates
 * the control, registers the callbacks with the manager and fills the history; from then on each
 * chat-log notification appends entries after m_lastShown and clears the peer's unread mark.
 * OnSend passes typed text to the manager and refreshes at once. OnDestroy ends the registration,
 * so the manager holds the callbacks only while the page window exists.
 */
#include "velmora/site/TarvelloMessagingDlg.h"

#include "lorvik/ChatLog.h"
#include "rigvane/site/SiteMachineClient.h"
#include "velmora/VelmoraApp.h"
#include "velmora/VeskClientManager.h"
#include "velmora/resources/SiteTransfersResource.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CTarvelloMessagingDlg, CPropertyPage)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_SITE_SEND, &CTarvelloMessagingDlg::OnSend)
END_MESSAGE_MAP()

CTarvelloMessagingDlg::CTarvelloMessagingDlg(std::uint32_t peerId)
    : CPropertyPage(IDD_TARVELLO_MESSAGING), m_peerId(peerId), m_onChatLog(this, &CTarvelloMessagingDlg::Refresh),
      m_onSendProgress(this, &CTarvelloMessagingDlg::Ignore)
{
}

CTarvelloMessagingDlg::~CTarvelloMessagingDlg() = default;

VeskClientManagerBase* CTarvelloMessagingDlg::Manager()
{
  // The cast gives null both without a main window and when that window is not a manager, so
  // callers test the result.
  return dynamic_cast<VeskClientManagerBase*>(AfxGetMainWnd());
}

Lorvik::CChatLog* CTarvelloMessagingDlg::ChatLog()
{
  return TheChatLog();
}

std::uint32_t CTarvelloMessagingDlg::OwnClientId()
{
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  return site ? site->ClientId() : 0;
}

void CTarvelloMessagingDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SITE_MESSAGE, m_messageEdit);
  DDX_Text(pDX, IDC_SITE_MESSAGE, m_messageText);
}

BOOL CTarvelloMessagingDlg::OnInitDialog()
{
  CPropertyPage::OnInitDialog();
  CRect place(0, 0, 100, 100);
  if (CWnd* placeholder = GetDlgItem(IDC_MESSAGING_HISTORY_PLACE)) {
    placeholder->GetWindowRect(&place);
    // GetWindowRect returns screen coordinates, while a child window is placed in its parent's
    // client coordinates.
    ScreenToClient(&place);
  }
  m_history.Create(CChatLogEditCtrl::kStyle, place, this, IDC_MESSAGING_HISTORY);
  if (VeskClientManagerBase* manager = Manager()) {
    manager->RegisterCallback(qelv_vesk::CVesk::WM_VESK_CHAT_LOG_UPDATED, &m_onChatLog);
    manager->RegisterCallback(qelv_vesk::CVesk::WM_VESK_SEND_FILE_PROGRESS, &m_onSendProgress);
    // Remembered so that OnDestroy unregisters from the very object used here, without asking
    // Manager() again. The callbacks are members of this page and must not stay registered after
    // it is gone.
    m_registeredWith = manager;
  }
  Refresh();
  return TRUE;
}

BOOL CTarvelloMessagingDlg::OnSetActive()
{
  UpdateData(FALSE);
  return CPropertyPage::OnSetActive();
}

void CTarvelloMessagingDlg::OnOK()
{
  UpdateData(TRUE);
  CPropertyPage::OnOK();
}

void CTarvelloMessagingDlg::OnDestroy()
{
  if (m_registeredWith) {
    m_registeredWith->UnregisterCallback(qelv_vesk::CVesk::WM_VESK_CHAT_LOG_UPDATED, &m_onChatLog);
    m_registeredWith->UnregisterCallback(qelv_vesk::CVesk::WM_VESK_SEND_FILE_PROGRESS, &m_onSendProgress);
    m_registeredWith = nullptr;
  }
  CPropertyPage::OnDestroy();
}

void CTarvelloMessagingDlg::Refresh(unsigned int)
{
  Lorvik::CChatLog* log = ChatLog();
  Lorvik::CSmartPtr<Lorvik::CChatProject> project = log ? log->GetCurrentProject() : nullptr;
  // Without a current project or a history window nothing is appended and the unread mark stays
  // set.
  if (!project || !m_history.GetSafeHwnd())
    return;
  m_history.AppendChatSince(*project, OwnClientId(), m_peerId, m_me, m_peer, m_lastShown);
  if (VeskClientManagerBase* manager = Manager())
    manager->ClearUnreadMessages(m_peerId);
}

void CTarvelloMessagingDlg::OnSend()
{
  UpdateData(TRUE);
  if (m_messageText.IsEmpty())
    return;
  // Sent through the site-client manager only for a chat-log project; the typed text goes anyway.
  Lorvik::CChatLog* log = ChatLog();
  if (log && log->GetCurrentProject())
    if (VeskClientManagerBase* manager = Manager()) {
      manager->SendChatMessage(m_peerId, m_messageText);
      Refresh();
    }
  // Member and control are both cleared; text left in the member would return to the edit box at
  // the next UpdateData(FALSE) in OnSetActive.
  m_messageText.Empty();
  m_messageEdit.SetWindowText(L"");
}

BOOL CTarvelloMessagingDlg::PreTranslateMessage(MSG* pMsg)
{
  // Enter pressed in the page or one of its children sends the message and is consumed here,
  // before dialog handling can take it as the default button. With an empty message it does
  // nothing.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_hWnd &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    OnSend();
    return TRUE;
  }
  return CPropertyPage::PreTranslateMessage(pMsg);
}

// The chat pane's content: the history of one conversation between this program and a site
// client (from the project's chat log, oldest first, growing as the log does), a line to type a
// message (Enter sends it), a project file to attach (from a file dialog or the recent files,
// through the attach button's menu) and send with the message, the send progress, and the
// client's remote view.
//
// The view registers two callbacks with the site-client manager when it is made (chat log
// changed, send progress) and removes them as its window goes, so a notification that comes
// after the view is gone reaches nothing. Destroying the view tells the manager, which hides
// the client's pane.
#pragma once

#include "lorvik/ChatEntry.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/MenuButton.h"
#include "velmora/site/ChatLogEditCtrl.h"
#include "velmora/site/ExtWA.h"
#include "velmora/site/VeskSelectFileAttachment.h"
#include "wendlo/CallbackFunctor.h"

#include <cstdint>
#include <vector>

class VeskClientManagerBase;
namespace Lorvik {
class CChatLog;
}

// The next id of a chat pane or chat view: one process-wide count from 100, one id per window.
UINT NextChatPaneId();

// The chat pane's history: the messaging page's history control, the same formats and append.
class ChatLogEditCtrl : public CChatLogEditCtrl {};

// The attach button: its menu (the attachment menu) is loaded afresh each time it opens, with
// the first five entries of the application's recent-file list as its "MRU File" items.
class ChatLogSelectFileAttachBtn : public CMFCMenuButton {
public:
  ~ChatLogSelectFileAttachBtn() override;
  void OnShowMenu() override;
  // Loads the attachment menu again and fills its recent-file items from `recent` (null: the
  // program has no recent-file list); the pop-up to show, kept until the next load.
  HMENU PrepareMenu(CRecentFileList* recent);

private:
  HMENU m_loaded = nullptr;
};

using ChatLogViewBase = CExtWA<VeskSelectFileAttachment<CPaneDialog>>;

class ChatLogView : public ChatLogViewBase {
public:
  // The history's style: child, visible, border, both scroll bars, multi-line, automatic
  // scrolling both ways, read-only, keeps returns.
  static constexpr DWORD kHistoryStyle = 0x52B018C4;

  ChatLogView();
  ~ChatLogView() override;

  // Makes the view inside `pane` for client `peerId` and registers it with `manager` (may be
  // null: nothing is registered, sent or shown remotely).
  BOOL Create(CWnd* pane, std::uint32_t peerId, const CString& title, VeskClientManagerBase* manager);
  BOOL DestroyWindow() override;

  // Appends the chat entries later than the last one shown.
  void Refresh(unsigned int = 0);
  // The send progress in percent.
  void OnProgress(unsigned int percent);
  bool AttachmentChosen() override { return false; }
  BOOL FloatPane(CRect rectFloat, AFX_DOCK_METHOD dockMethod = DM_UNKNOWN, bool bShow = true) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  std::uint32_t PeerId() const { return m_peerId; }
  ChatLogEditCtrl& History() { return m_history; }
  ChatLogSelectFileAttachBtn& AttachButton() { return m_attachButton; }
  CProgressCtrl& Progress() { return m_progress; }
  bool Registered() const { return m_manager != nullptr; }
  // Whether the commands would be enabled now.
  bool CanSendMessage();
  bool CanSendAttachedFile() const { return !attachmentPath.IsEmpty(); }

  afx_msg void OnSendMessage();
  afx_msg void OnSendAttachedFile();
  afx_msg void OnRemoteConnection();
  afx_msg void OnClearChatLog() {}
  afx_msg void OnAttachChoice();
  afx_msg void OnUpdateSendMessage(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSendAttachedFile(CCmdUI* pCmdUI);
  afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  DECLARE_MESSAGE_MAP()

  // The application's chat log (the manager's); null without one.
  virtual Lorvik::CChatLog* ChatLog();
  // This program's own site client id (0 without a site client).
  virtual std::uint32_t OwnClientId();
  // Whether a site client is there to send files.
  virtual bool HasSiteClient();
  // Sends the file to the peer with the message through the site client; false without one.
  virtual bool SendFileToPeer(const CString& path, const CString& message);

private:
  void Unregister();
  void AnchorChild(HWND child, bool rightEdge);

  ChatLogEditCtrl m_history;
  CEdit m_messageEdit;
  CString m_messageText;
  CEdit m_attachmentEdit;
  ChatLogSelectFileAttachBtn m_attachButton;
  CProgressCtrl m_progress;
  std::uint32_t m_peerId = 0;
  Lorvik::CSmartPtr<Lorvik::CChatClient> m_me, m_peer;
  Lorvik::CSmartPtr<Lorvik::CChatEntry> m_lastShown;
  CallbackFunctorTarget<ChatLogView, unsigned int> m_onChatLog, m_onSendProgress;
  VeskClientManagerBase* m_manager = nullptr;
};

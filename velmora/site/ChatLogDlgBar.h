// The chat pane: a dockable pane of the main frame for the conversation with one site client.
// It holds its tool bar (send message, send attached file, remote connection, clear), the view
// with the history and the lines to type and attach, and a hidden default button. The tool
// bar's commands go to the pane, which hands them to the view; their enable state comes from
// the pane as well, never from the frame.
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/site/ChatLogView.h"

#include <cstdint>
#include <memory>

class VeskClientManagerBase;

class ChatLogDlgFrmToolBar : public CMFCToolBar {
public:
  // Made in `pane` from the chat pane's tool-bar resource, owned by the pane.
  BOOL CreateFor(CWnd* pane);
};

class ChatLogDlgBar : public CDockablePane {
  DECLARE_DYNAMIC(ChatLogDlgBar)
public:
  // Makes the pane in `frame` for client `peerId`, docked at the frame's right side and shown.
  // The frame's site-client manager (when it is one) is what the view registers with.
  BOOL Create(const CString& title, CFrameWnd* frame, std::uint32_t peerId);
  BOOL Create(const CString& title, CFrameWnd* frame, std::uint32_t peerId, VeskClientManagerBase* manager);

  ~ChatLogDlgBar() override;
  // The view (null before Create).
  ChatLogView* View() { return m_view.get(); }
  ChatLogDlgFrmToolBar& ToolBar() { return m_toolBar; }
  std::uint32_t PeerId() const { return m_peerId; }
  // Toolbar across the top at its own height, the view over the rest.
  void Layout();
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnSendMessage();
  afx_msg void OnSendAttachedFile();
  afx_msg void OnRemoteConnection();
  afx_msg void OnClearChatLog() {}
  afx_msg void OnUpdateSendMessage(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSendAttachedFile(CCmdUI* pCmdUI);
  afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
  // The view object the pane shows (a seam for the tests).
  virtual std::unique_ptr<ChatLogView> MakeView();
  bool HasView() const { return m_view && m_view->m_hWnd; }

private:
  ChatLogDlgFrmToolBar m_toolBar;
  std::unique_ptr<ChatLogView> m_view;
  CButton m_defaultButton;
  std::uint32_t m_peerId = 0;
};

// CTarvelloMessagingDlg: the "Messaging" page of a site client's property sheet. It shows the
// whole chat history between this program and that client from the project's chat log (oldest
// first), appends what arrives when the chat log changes, and clears the client's unread mark.
#pragma once

#include "lorvik/ChatEntry.h"
#include "platform/mfc/Afx.h"
#include "velmora/site/ChatLogEditCtrl.h"
#include "wendlo/CallbackFunctor.h"

#include <cstdint>

class VeskClientManagerBase;
namespace Lorvik {
class CChatLog;
}

class CTarvelloMessagingDlg : public CPropertyPage {
public:
  explicit CTarvelloMessagingDlg(std::uint32_t peerId);
  ~CTarvelloMessagingDlg() override;

  // Appends the chat entries later than the last one shown.
  void Refresh(unsigned int = 0);

  CChatLogEditCtrl& History() { return m_history; }
  std::uint32_t PeerId() const { return m_peerId; }

protected:
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnDestroy();
  afx_msg void OnSend();
  DECLARE_MESSAGE_MAP()

  // The main frame's site-client manager; null without one.
  virtual VeskClientManagerBase* Manager();
  // The application's chat log; null without one.
  virtual Lorvik::CChatLog* ChatLog();
  // This program's own site client id (0 without a site client).
  virtual std::uint32_t OwnClientId();

private:
  void Ignore(unsigned int) {}

  CChatLogEditCtrl m_history;
  CEdit m_messageEdit;
  CString m_messageText;
  std::uint32_t m_peerId = 0;
  Lorvik::CSmartPtr<Lorvik::CChatClient> m_me, m_peer;
  Lorvik::CSmartPtr<Lorvik::CChatEntry> m_lastShown;
  CallbackFunctorTarget<CTarvelloMessagingDlg, unsigned int> m_onChatLog, m_onSendProgress;
  VeskClientManagerBase* m_registeredWith = nullptr;
};

// CVESKMessageKeypadDlg: the on-screen keyboard for typing a text message to another site client,
// with the client combo as the recipient picker. The caller may preselect a recipient and lock it
// (the combo is then disabled); after OK it reads the message text and the chosen recipient.
#pragma once

#include "pemrin/EnglishKeypad.h"
#include "rigvane/site/TarvelloClientCombo.h"

class CVESKMessageKeypadDlg : public CEnglishKeypad {
public:
  static constexpr UINT IDD = 13177;
  static constexpr UINT kRecipient = 13347;
  static constexpr UINT kRecipientLabel = 14757;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;

  explicit CVESKMessageKeypadDlg(CWnd* parent = nullptr);
  ~CVESKMessageKeypadDlg() override;

  BOOL OnInitDialog() override;

  CTarvelloClientCombo m_recipientCombo;
  // Before the dialog runs: the recipient to preselect (-1 none). After OK: the chosen one (0 none).
  int m_recipientClientId = -1;
  // The recipient combo is disabled.
  bool m_lockRecipient = false;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()
};

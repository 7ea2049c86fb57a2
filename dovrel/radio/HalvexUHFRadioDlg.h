// The configuration dialogs of the internal UHF radio, always reached through the receiver:
//   CHalvexUHFRadioDlg          reads the radio's protocol, channel, power, link rate and
//                               modulation (page "Radio") and its FCS mode, noise level and
//                               time-out (page "FCS", only for a receiver that is not the
//                               machine-control box), lets the user change them and writes them
//                               back with "Set"; "GSM Setup" reads and writes the GSM modem's
//                               settings through the same link;
//   CHalvexUHF_GSMSetupDialog   the "GSM Configuration" dialog: mode, send time, a PIN of
//                               exactly four digits (masked) and the dial number.
#pragma once

#include "dovrel/radio/ModemKeyDialogButtons.h"
#include "dovrel/radio/RadioSetupDlg.h"

#include <functional>
#include <memory>

class CHalvexUHFComms;
class CTabCtrl;

class CHalvexUHF_GSMSetupDialog : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15096;
  static constexpr UINT kMode = 15272;
  static constexpr UINT kSendTime = 15273;
  static constexpr UINT kPin = 15572;
  static constexpr UINT kDial = 15571;
  static constexpr int kPinLength = 4;
  static constexpr int kDialLength = 14;

  explicit CHalvexUHF_GSMSetupDialog(CWnd* parent);
  ~CHalvexUHF_GSMSetupDialog() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Where the refusal goes instead of a message box (a test's record).
  void SetMessageSink(std::function<void(const CString&)> sink) { m_messageSink = std::move(sink); }

  char m_pin[20] = {};
  char m_dial[20] = {};
  int m_mode = 0;
  unsigned char m_sendTime = 0;

protected:
  void OnOK() override;
  afx_msg void OnDestroy();
  afx_msg void OnChangePin();
  afx_msg void OnChangeDial();
  DECLARE_MESSAGE_MAP()

private:
  VU21ComboBox m_modeList;
  VU21ComboBox m_sendTimeList;
  ModemKeyDialogButtons m_buttons;
  std::function<void(const CString&)> m_messageSink;
};

class CHalvexUHFRadioDlg : public CRadioSetupDlg {
public:
  static constexpr UINT IDD = 15095;
  static constexpr UINT kProtocol = 15288;
  static constexpr UINT kChannel = 15250;
  static constexpr UINT kPower = 15294;
  static constexpr UINT kLinkRate = 15278;
  static constexpr UINT kModulation = 15286;
  static constexpr UINT kFcsMode = 15264;
  static constexpr UINT kFcsNoise = 15265;
  static constexpr UINT kFcsTimeout = 15266;
  static constexpr UINT kTabs = 16332;
  static constexpr UINT kStatus = 15988;
  static constexpr UINT kGsm = 15046;

  CHalvexUHFRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* progress);
  ~CHalvexUHFRadioDlg() override;

  void DoDataExchange(CDataExchange* pDX) override;
  CWnd* GsmButton() const;
  // Where "GSM Setup" runs the GSM dialog (a test's script, which may drive it): DoModal's result.
  void SetGsmRunner(std::function<INT_PTR(CHalvexUHF_GSMSetupDialog&)> runner) { m_gsmRunner = std::move(runner); }
  int TabCount();
  // Shows the page of tab `page` (0 "Radio", 1 "FCS") as a tab change does.
  void ShowPage(int page);

protected:
  afx_msg void OnBnClickedButtonGsm();
  afx_msg void OnCbnSelchangeComboFCSmode();
  afx_msg void OnSelchangeTab(NMHDR* header, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  void OnOK() override;
  CString DialogTitle() const override { return L"Internal UHF configuration"; }
  CString LinkFailureText() const override { return L"Cannot create HalvexUHFComms Object"; }
  std::unique_ptr<CRadioSetupLink> CreateLink() override;
  void SetCaptions() override;
  void FillCombos() override;
  void ReadSettings() override;
  void WriteSettings() override;
  void ConnectFailed() override;

private:
  CHalvexUHFComms& Link() const;
  bool ControlBox() const;
  void Status(const CString& text);

  VU21ComboBox m_protocol;
  VU21ComboBox m_channel;
  VU21ComboBox m_power;
  VU21ComboBox m_linkRate;
  VU21ComboBox m_modulation;
  VU21ComboBox m_fcsMode;
  VU21ComboBox m_fcsNoise;
  VU21ComboBox m_fcsTimeout;
  std::unique_ptr<CTabCtrl> m_tabs;
  std::unique_ptr<VU21BitmapButton> m_gsm;
  std::function<INT_PTR(CHalvexUHF_GSMSetupDialog&)> m_gsmRunner;
};

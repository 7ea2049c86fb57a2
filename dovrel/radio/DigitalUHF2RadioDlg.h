// CDigitalUHF2RadioDlg: the configuration dialog of the "Digital UHF 2" radio.
//
// It makes its set-up link when it opens (on "COM8:" or through the receiver's pipes) and posts
// itself kConnectMessage, so that it is painted first; then it connects, fills the channel list
// from the radio's channel map, reads the radio's settings into its lists and keeps the radio in
// command mode with a keep-alive every 10 seconds. The protocol chosen fixes what modulation and
// scrambling may be, the channel the highest power, and both the link rate shown. "Set" writes
// every setting, moves the radio's port to the link's target rate, saves and closes; Cancel
// closes without writing.
#pragma once

#include "dovrel/radio/DigitalUHF2Comms.h"
#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"
#include "platform/mfc/Controls.h"

#include <functional>
#include <memory>

class CGPS;
class CGNSSRadio;
class VU21BitmapButton;

class CDigitalUHF2RadioDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15051;
  static constexpr UINT kChannel = 15250;
  static constexpr UINT kProtocol = 15298;
  static constexpr UINT kModulation = 15286;
  static constexpr UINT kFEC = 15267;
  static constexpr UINT kPower = 15294;
  static constexpr UINT kScrambling = 15304;
  static constexpr UINT kLinkRate = 15278;
  static constexpr UINT kStatus = 15988;
  static constexpr UINT kProgress = 15941;
  static constexpr UINT kSet = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kConnectMessage = 0x8016;
  static constexpr UINT_PTR kKeepAliveTimer = 1;
  static constexpr UINT kKeepAlivePeriod = 10000;
  static constexpr int kReadTries = 6;

  // Pass-through: through the receiver's pipes.
  CDigitalUHF2RadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* progress);
  // Direct: on the named port of this computer.
  CDigitalUHF2RadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio, CProgressCtrl* progress);
  ~CDigitalUHF2RadioDlg() override;
  CDigitalUHF2RadioDlg(const CDigitalUHF2RadioDlg&) = delete;
  CDigitalUHF2RadioDlg& operator=(const CDigitalUHF2RadioDlg&) = delete;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

  bool Direct() const { return m_direct; }
  const CString& PortName() const { return m_portName; }
  CGNSSRadio* Radio() const { return m_radio; }
  bool PowerUnlisted() const { return m_powerUnlisted; }
  CDigitalUHF2Comms* Link() const { return m_link.get(); }
  VU21BitmapButton* SetButton() const { return m_setBtn; }
  VU21BitmapButton* CancelSetupButton() const { return m_cancelBtn; }
  UINT KeepAlivePeriod() const { return m_keepAlivePeriod; }

  // Applied to the link when it is made (tests shorten its waits and record the rates tried).
  void SetLinkWaits(const DigitalUHF2Waits& waits);
  void SetRateSink(std::function<void(DWORD)> sink) { m_rateSink = std::move(sink); }
  // The keep-alive period in ms (tests shorten it).
  void SetKeepAlivePeriod(UINT ms) { m_keepAlivePeriod = ms; }
  // Where the dialog's messages go instead of a message box (text, icon flags).
  void SetMessageSink(std::function<void(const CString&, UINT)> sink) { m_messageSink = std::move(sink); }

  // The protocol rule, the channel rule and the link rate, as the lists' selections ask.
  afx_msg void OnCbnSelchangeComboProtocol();
  afx_msg void OnCbnSelchangeComboChannel();
  afx_msg void OnCbnSelchangeComboModulation();
  void AdjustLinkRate();

protected:
  afx_msg void OnDestroy();
  afx_msg LRESULT OnDigitalUHF2Connect(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

private:
  void Message(const CString& text, UINT icon);
  void Progress(int position);
  void FillPowers(int highest);
  int SelectedCode(VU21ComboBox& combo);

  CGPS* m_receiver = nullptr;
  CGNSSRadio* m_radio = nullptr;
  CWnd* m_parent = nullptr;
  CProgressCtrl* m_outsideProgress = nullptr;
  bool m_direct = false;
  CString m_portName;
  bool m_powerUnlisted = false;
  bool m_attached = false;
  bool m_timer = false;
  VU21BitmapButton* m_setBtn = nullptr;
  VU21BitmapButton* m_cancelBtn = nullptr;
  std::unique_ptr<CDigitalUHF2Comms> m_link;
  VU21ComboBox m_channel, m_protocol, m_modulation, m_fec, m_power, m_scrambling, m_linkRate;
  CProgressCtrl m_progress;
  UINT m_keepAlivePeriod = kKeepAlivePeriod;
  bool m_hasLinkWaits = false;
  DigitalUHF2Waits m_linkWaits;
  std::function<void(DWORD)> m_rateSink;
  std::function<void(const CString&, UINT)> m_messageSink;
};

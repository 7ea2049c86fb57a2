// The PDL radio's configuration dialogs: CPDLDlg (channel, its frequency, "Advanced...", "Set")
// and CPDLAdvDlg (the eleven advanced link settings on two tabs, with "Set defaults").
//
// CPDLDlg makes its set-up link when it opens and posts itself kConnectMessage, so that it is
// painted before the link connects (blocking, under a wait cursor). The advanced settings are
// read only when the user asks for them and written on "Set" only when the advanced dialog
// ended with OK; "Set" then moves the radio to its configured rate and programs it. Cancel
// resets the radio, which drops what was not programmed.
#pragma once

#include "dovrel/radio/PdlComms.h"
#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Controls.h"

#include <functional>
#include <memory>

class CGPS;
class CGNSSRadio;
class VU21BitmapButton;
class CPDLAdvDlg;

class CPDLDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15077;
  static constexpr UINT kSet = 15095;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kAdvanced = 15001;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kChannel = 15250;
  static constexpr UINT kFrequency = 15288;
  static constexpr UINT kChannelCaption = 16026;
  static constexpr UINT kFrequencyCaption = 16197;
  static constexpr UINT kStatus = 15988;
  static constexpr UINT kProgress = 15941;
  static constexpr UINT kConnectMessage = 0x8015;
  static constexpr DWORD kAfterAdvancedRead = 100;

  CPDLDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* outsideProgress);
  ~CPDLDlg() override;
  CPDLDlg(const CPDLDlg&) = delete;
  CPDLDlg& operator=(const CPDLDlg&) = delete;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  pdl_advanced& Advanced() { return m_advanced; }
  bool AdvancedChanged() const { return m_advancedChanged; }
  BYTE Channel() const { return m_channel; }
  CGNSSRadio* Radio() const { return m_radio; }
  CPDLComms* Link() const { return m_link.get(); }
  VU21BitmapButton* SetButton() const { return m_setBtn; }
  VU21BitmapButton* CancelSetupButton() const { return m_cancelBtn; }
  CProgressCtrl& OwnProgress() { return m_progress; }
  // The advanced settings dialog while it runs, else null.
  CPDLAdvDlg* AdvancedDialog() const { return m_advancedDlg; }

  // Applied to the link when it is made (tests shorten its waits and take its notices).
  void SetLinkWaits(const PdlWaits& waits);
  void SetLinkSinks(std::function<void(DWORD)> rates, std::function<void(const char*, UINT)> notices);
  // Where the dialog's messages go instead of a message box (text, icon flags).
  void SetMessageSink(std::function<void(const CString&, UINT)> sink) { m_messageSink = std::move(sink); }

protected:
  afx_msg void OnDestroy();
  afx_msg void OnButtSet();
  afx_msg void OnButtCancel();
  afx_msg LRESULT OnPDLConnect(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSelchangeComboChannel();
  afx_msg void OnButtAdvanced();
  afx_msg void OnButtonTitle();
  DECLARE_MESSAGE_MAP()

private:
  void Message(const CString& text, UINT icon);
  void ShowFrequency(bool read, double frequency);
  void Pause(DWORD ms) const;

  CGPS* m_receiver = nullptr;
  CGNSSRadio* m_radio = nullptr;
  CWnd* m_parent = nullptr;
  CProgressCtrl* m_outsideProgress = nullptr;
  VU21BitmapButton* m_setBtn = nullptr;
  VU21BitmapButton* m_cancelBtn = nullptr;
  BYTE m_channel = 0;
  bool m_advancedChanged = false;
  std::unique_ptr<CPDLComms> m_link;
  CPDLAdvDlg* m_advancedDlg = nullptr;
  pdl_advanced m_advanced;
  VU21ComboBox m_channelCombo;
  CProgressCtrl m_progress;
  bool m_hasLinkWaits = false;
  PdlWaits m_linkWaits;
  std::function<void(DWORD)> m_rateSink;
  std::function<void(const char*, UINT)> m_noticeSink;
  std::function<void(const CString&, UINT)> m_messageSink;
};

class CPDLAdvDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15076;
  static constexpr UINT kOK = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kDefaults = 15104;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kTabs = 16332;
  // The combos, first tab then second.
  static constexpr UINT kProtocol = 15298;
  static constexpr UINT kLinkRate = 15278;
  static constexpr UINT kParity = 15300;
  static constexpr UINT kCSMA = 15260;
  static constexpr UINT kEOT = 15265;
  static constexpr UINT kModulation = 15286;
  static constexpr UINT kSquelch = 15305;
  static constexpr UINT kScrambler = 15304;
  static constexpr UINT kFEC = 15267;
  static constexpr UINT kLocal = 15280;
  static constexpr UINT kRemote = 15302;

  explicit CPDLAdvDlg(CPDLDlg* parent);
  ~CPDLAdvDlg() override;
  CPDLAdvDlg(const CPDLAdvDlg&) = delete;
  CPDLAdvDlg& operator=(const CPDLAdvDlg&) = delete;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  VU21BitmapButton* DefaultsButton() const { return m_defaultsBtn; }
  CTabCtrl& Tabs() { return m_tabs; }

protected:
  afx_msg void OnDestroy();
  afx_msg void OnSetDefaults();
  afx_msg void OnSelchangeTab(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  struct Row;
  static const Row kRows[11];
  void ShowTab(int tab);
  VU21ComboBox& Combo(const Row& row);

  CPDLDlg* m_owner;
  VU21BitmapButton* m_defaultsBtn = nullptr;
  CTabCtrl m_tabs;
  VU21ComboBox m_combos[11];
};

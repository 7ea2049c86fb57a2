// The configuration dialogs of the internal spread-spectrum radio (and the part every
// spread-spectrum configuration dialog shares, CHoppingRadioDlg):
//   CHalvexSSRadioDlg           reads the modem's mode, power, link rate, RTS/CTS, channel and,
//                               on an FH915 Plus, its hopping protocol and country, lets the
//                               user change them and writes them back with "Set";
//   CHalvexSS_AdvDlg            the "Advanced Settings" dialog that picks the country;
//   CHalvexSSRepeaterDirectDlg  opens the configuration dialog on a COM port of this computer.
// The protocol list's items carry the protocol number as item data: what is written and what is
// selected is that number, wherever the item stands in the list.
#pragma once

#include "dovrel/radio/ModemKeyDialogButtons.h"
#include "dovrel/radio/RadioSetupDlg.h"

#include <functional>
#include <memory>

class CHalvexSSComms;
class CGNSSRadio;

// The fixed list items the spread-spectrum configuration dialogs share, each with its value as
// item data.
namespace ss_choices {
inline constexpr RadioChoice kPowers[] = {{L"1000 mW", 0}, {L"250 mW", 1}};
inline constexpr RadioChoice kModes[] = {{L"Off", 0}, {L"Rover", 1}, {L"Base", 2}};
inline constexpr RadioChoice kRepeater[] = {{L"Repeater", 3}};
inline constexpr RadioChoice kLinkRates[] = {{L"9600", 0}, {L"12000", 1}, {L"17000", 2}, {L"24000", 3}, {L"51000", 4}};
inline constexpr RadioChoice kPlusLinkRates[] = {{L"3600", 0}, {L"4800", 1}, {L"6600", 2}, {L"9600", 3}, {L"19200", 4}};
inline constexpr RadioChoice kRtsCtsChoices[] = {{L"Off", 0}, {L"On", 1}};
inline constexpr RadioChoice kChannels[] = {{L"1", 0}, {L"2", 1}, {L"3", 2}, {L"4", 3}, {L"5", 4}};
inline constexpr RadioChoice kPlusChannels[] = {{L"6", 5}, {L"7", 6}, {L"8", 7}, {L"9", 8}, {L"10", 9}};
inline constexpr RadioChoice kProtocols[] = {{L"FH915", 0}, {L"FH915 Plus", 1}};
inline constexpr RadioChoice kCountries[] = {{L"US / Canada", 0}, {L"Australia", 1}, {L"New Zealand", 2}};
} // namespace ss_choices

// The part the spread-spectrum configuration dialogs share: the mode, power, link-rate,
// RTS/CTS, channel and protocol lists on template 15093, the "Advanced" button that runs the
// country dialog, the link-rate list of the selected protocol (each protocol keeps its own rate
// index), and "Set", which writes the settings under the saving text with the dialog's own
// progress bar and closes the link. A dialect gives its link, its reads and its writes.
class CHoppingRadioDlg : public CRadioSetupDlg {
public:
  static constexpr UINT IDD = 15093;
  static constexpr UINT kMode = 15248;
  static constexpr UINT kPower = 15294;
  static constexpr UINT kLinkRate = 15278;
  static constexpr UINT kRtsCts = 15303;
  static constexpr UINT kChannel = 15250;
  static constexpr UINT kProtocol = 15246;
  static constexpr UINT kProtocolCaption = 15996;
  static constexpr UINT kStatus = 15988;
  static constexpr UINT kAdvanced = 15006;

  ~CHoppingRadioDlg() override;

  void DoDataExchange(CDataExchange* pDX) override;
  CWnd* AdvancedButton() const;
  int CountryIndex() const { return m_country; }
  // Where "Advanced" runs the country dialog (a test's script): the index in, the chosen one out
  // (-1: cancelled).
  void SetCountryChooser(std::function<int(int)> chooser) { m_countryChooser = std::move(chooser); }

protected:
  CHoppingRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* progress);
  CHoppingRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio, CProgressCtrl* progress);

  afx_msg void OnBnClickedButtonAdvanced();
  afx_msg void OnCbnSelendokCombo915prot();
  afx_msg void OnCbnSelendokComboLinkrate();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  void OnOK() override;
  void SetCaptions() override;
  // Closes the link, tells the failure and cancels the dialog.
  void ConnectFailed() override;
  // The country dialog's parent (the dialect's choice).
  virtual CWnd* CountryDialogParent() { return this; }

  void RefreshLinkRateCombo();
  bool PlusProtocolSelected();
  void Status(const CString& text, bool show);

  VU21ComboBox m_mode;
  VU21ComboBox m_power;
  VU21ComboBox m_linkRate;
  VU21ComboBox m_rtsCts;
  VU21ComboBox m_channel;
  VU21ComboBox m_protocol;
  std::unique_ptr<VU21BitmapButton> m_advanced;
  bool m_countryChanged = false;
  int m_country = 0;
  int m_plusRate = 3;
  int m_rate = 0;

private:
  std::function<int(int)> m_countryChooser;
};

class CHalvexSSRadioDlg : public CHoppingRadioDlg {
public:
  CHalvexSSRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* progress);
  CHalvexSSRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio, CProgressCtrl* progress);
  ~CHalvexSSRadioDlg() override;

protected:
  void OnCancel() override;
  CString DialogTitle() const override;
  CString LinkFailureText() const override { return L"Cannot create HalvexSSComms Object"; }
  std::unique_ptr<CRadioSetupLink> CreateLink() override;
  void FillCombos() override;
  void ReadSettings() override;
  void WriteSettings() override;

private:
  CHalvexSSComms& Link() const;
  void ShowAdvanced(bool show);
};

// The direct-port dialog: a COM port of this computer and the modem's baud rate; OK runs the
// configuration dialog in direct mode on "COM<n>:" with a radio record of the internal
// spread-spectrum type at the chosen rate, which this dialog makes and owns.
class CHalvexSSRepeaterDirectDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15094;
  static constexpr UINT kPort = 15312;
  static constexpr UINT kBaud = 15311;
  static constexpr UINT kStatus = 15988;
  // Hidden lists that take the receiver ports and correction formats the baud list comes with.
  static constexpr UINT kScratchPorts = 15313;
  static constexpr UINT kScratchFormats = 15314;

  CHalvexSSRepeaterDirectDlg(CWnd* parent, UINT flags = 0);
  ~CHalvexSSRepeaterDirectDlg() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Where OK runs the configuration dialog (a test's script): the dialog made, DoModal's result.
  void SetConfigurationRunner(std::function<INT_PTR(CHalvexSSRadioDlg&)> runner) { m_runner = std::move(runner); }
  // The record handed to the configuration dialog (null before OK).
  CGNSSRadio* Radio() const { return m_radio.get(); }

protected:
  afx_msg void OnButtonOk();
  afx_msg void OnButtonCancel();
  afx_msg LRESULT OnRadioConnectStatus(WPARAM baud, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  VU21ComboBox m_port;
  VU21ComboBox m_baud;
  VU21ComboBox m_scratchPorts;
  VU21ComboBox m_scratchFormats;
  ModemKeyDialogButtons m_buttons;
  std::unique_ptr<CGNSSRadio> m_radio;
  std::function<INT_PTR(CHalvexSSRadioDlg&)> m_runner;
};

// The country dialog: `m_country` is set before DoModal and read after it.
class CHalvexSS_AdvDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15092;
  static constexpr UINT kCountry = 15254;

  explicit CHalvexSS_AdvDlg(CWnd* parent);
  ~CHalvexSS_AdvDlg() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_country = 0;

protected:
  void OnOK() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  VU21ComboBox m_list;
  ModemKeyDialogButtons m_buttons;
};

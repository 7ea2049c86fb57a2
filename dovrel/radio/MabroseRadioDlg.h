// CMabroseRadioDlg: the configuration dialog of the maker's dual correction radio. It reads which
// modem is active (spread spectrum or UHF) and that modem's settings, shows the group of the
// active modem, lets the user switch modem and change the settings, and writes them back with
// "Set", which makes the chosen modem the active one and switches the radio to its antenna.
//
// Each modem's settings are read once per dialog, when its group is first shown (again only
// after a read that failed); switching back to a group already read restores the values read and
// sends nothing. Every list item carries the value written to and read from the radio as its
// item data.
#pragma once

#include "dovrel/radio/RadioSetupDlg.h"

#include <memory>

class CMabroseComms;
class CGNSSRadio;

// The two groups of the dialog.
enum Mabrose_Mode { Mabrose_SS = 0, Mabrose_UHF = 1 };

class CMabroseRadioDlg : public CRadioSetupDlg {
public:
  static constexpr UINT IDD = 16406;
  static constexpr UINT kMode = 15247;
  // The spread-spectrum group.
  static constexpr UINT kHopChannel = 15250;
  static constexpr UINT kLinkRate = 15278;
  static constexpr UINT kHopProtocol = 15246;
  static constexpr UINT kCountry = 15254;
  // The UHF group.
  static constexpr UINT kUhfChannel = 15248;
  static constexpr UINT kUhfProtocol = 15251;
  static constexpr UINT kModulation = 15287;
  static constexpr UINT kFec = 15267;
  static constexpr UINT kScrambler = 15255;
  static constexpr UINT kFcs = 15263;
  static constexpr UINT kStatus = 15988;
  // The connect message the dialog answers.
  static constexpr UINT kMabroseConnectMessage = 0x8016;

  CMabroseRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* progress);
  CMabroseRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio, CProgressCtrl* progress);
  ~CMabroseRadioDlg() override;

  void DoDataExchange(CDataExchange* pDX) override;

  bool SpreadSpectrumRead() const { return m_ssRead; }
  bool UhfRead() const { return m_uhfRead; }

protected:
  afx_msg LRESULT OnMabroseConnect(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCbnSelendokComboRadioMode();
  afx_msg void OnCbnSelendokCombo915prot();
  afx_msg void OnCbnSelendokComboLinkrate();
  afx_msg void OnCbnSelendokComboUHFProt();
  DECLARE_MESSAGE_MAP()

  void OnOK() override;
  CString DialogTitle() const override { return L"Mabrose Configuration"; }
  CString LinkFailureText() const override { return L"Cannot create MabroseComms Object"; }
  std::unique_ptr<CRadioSetupLink> CreateLink() override;
  void SetCaptions() override;
  void FillCombos() override;
  void ReadSettings() override;
  void WriteSettings() override;
  void ConnectFailed() override;

  // Shows the group of `mode` and hides the other.
  void UIChange(Mabrose_Mode mode);
  void RefreshLinkRateCombo();
  void GetSS();
  void GetUHF();

private:
  CMabroseComms& Link() const;
  Mabrose_Mode SelectedMode();
  void Status(const CString& text, bool show);
  // The modulation list and the scrambler as the selected UHF protocol allows them.
  void ApplyUhfProtocolRule();
  void WriteUhf();
  void WriteSpreadSpectrum();

  VU21ComboBox m_mode;
  VU21ComboBox m_hopChannel;
  VU21ComboBox m_linkRate;
  VU21ComboBox m_hopProtocol;
  VU21ComboBox m_countryList;
  VU21ComboBox m_uhfChannel;
  VU21ComboBox m_uhfProtocolList;
  VU21ComboBox m_modulationList;
  VU21ComboBox m_fecList;
  VU21ComboBox m_scramblerList;
  VU21ComboBox m_fcsList;

  // The last values read.
  int m_country = 0;
  int m_plusRate = 3;
  int m_rate = 0;
  int m_protocol = 1;
  int m_channel = 1;
  int m_uhfChannelValue = 0;
  int m_uhfProtocol = 5;
  int m_modulation = 0;
  int m_fec = 0;
  int m_scrambler = 0;
  int m_fcs = 0;
  bool m_ssRead = false;
  bool m_uhfRead = false;
};

// CFarnookSSRadioDlg: the configuration dialog of the control box's frequency-hopping radio
// (`mc::CFH915` and its variants).
//
// The dialog sends nothing to the radio itself: it reads and writes the radio's configuration as
// a whole through the driver, which talks to the radio's component of the box's runtime. It opens
// with fixed lists, posts itself kConnectMessage so that it is painted first, and on that message
// binds the driver and reads protocol, channel ("base", 1 to 10), the two link rates and the
// country into its lists; a radio that cannot be bound or read cancels the dialog with
// "Failed to connect to radio !". "Set" writes everything back and saves; a rejected save says so
// and leaves the dialog open with the user's values.
//
// The protocol list's items carry the protocol number as item data (0 "FH915", 1 "FH915 Plus"):
// what is written and what is selected is that number, wherever the item stands (a driver
// without the FH915 protocol offers "FH915 Plus" alone). The FH915 Plus protocol has its own link
// rates; each protocol remembers its own link-rate index.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"

#include <memory>

class CGNSSRadio;
class CProgressCtrl;
class VU21BitmapButton;

namespace mc {
class CFH915;
}

class CFarnookSSRadioDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15123;
  static constexpr UINT kChannel = 15250;
  static constexpr UINT kLinkRate = 15278;
  static constexpr UINT kProtocol = 15246;
  static constexpr UINT kProtocolLabel = 15996;
  static constexpr UINT kLinkRateLabel = 16158;
  static constexpr UINT kChannelLabel = 16026;
  static constexpr UINT kSet = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kAdvanced = 15006;
  static constexpr UINT kTitle = 15139;
  // Posted to itself from OnInitDialog; reading the radio starts when it arrives.
  static constexpr UINT kConnectMessage = 0x8016;
  // Sent to the owner window (wParam 0) before the driver binds: the radio type dialog shows
  // that the radio is being connected.
  static constexpr UINT kConnectingMessage = 0x8028;
  // The protocol numbers of the two entries.
  static constexpr int kFH915 = 0;
  static constexpr int kFH915Plus = 1;

  // `radio` is the driver when it is an `mc::CFH915` (not owned); `progress` is kept, not used.
  CFarnookSSRadioDlg(CWnd* parent, CGNSSRadio* radio, CProgressCtrl* progress);
  ~CFarnookSSRadioDlg() override;
  CFarnookSSRadioDlg(const CFarnookSSRadioDlg&) = delete;
  CFarnookSSRadioDlg& operator=(const CFarnookSSRadioDlg&) = delete;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  mc::CFH915* Driver() const { return m_driver; }
  VU21BitmapButton* SetButton() const { return m_setBtn.get(); }
  VU21BitmapButton* CancelSetupButton() const { return m_cancelBtn.get(); }
  VU21BitmapButton* AdvancedButton() const { return m_advancedBtn.get(); }
  int CountryIndex() const { return m_country; }
  bool CountryChanged() const { return m_countryChanged; }
  CProgressCtrl* CallerProgress() const { return m_progress; }

  // Empties the link-rate list and fills it with the selected protocol's rates, selecting that
  // protocol's remembered index.
  void RefreshLinkRateCombo();
  // Reads the radio through the driver into the lists; false when the read fails.
  bool RefreshConfigurations();

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnConnect(WPARAM wParam, LPARAM lParam);
  afx_msg void OnBnClickedButtonAdvanced();
  afx_msg void OnCbnSelendokCombo915prot();
  afx_msg void OnCbnSelendokComboLinkrate();
  DECLARE_MESSAGE_MAP()

private:
  // The protocol number of the selection; -1 without one.
  int SelectedProtocol();

  CWnd* m_owner = nullptr;
  std::unique_ptr<VU21BitmapButton> m_setBtn;
  std::unique_ptr<VU21BitmapButton> m_cancelBtn;
  std::unique_ptr<VU21BitmapButton> m_advancedBtn;
  bool m_countryChanged = false;
  int m_country = 0;
  int m_plusRate = 3;
  int m_rate = 0;
  // The channel as last read, written back while the list has no selection (a read outside 1-10).
  int m_base = 1;
  mc::CFH915* m_driver = nullptr;
  CProgressCtrl* m_progress = nullptr;
  VU21ComboBox m_channel;
  VU21ComboBox m_linkRate;
  VU21ComboBox m_protocol;
};

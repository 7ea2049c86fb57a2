// CBaudRatesDlg: the user chooses which of five serial baud rates a device may use and which of
// the allowed rates is preferred. The caller fills the public members before showing the dialog
// and reads them after OK; Cancel restores the values the dialog started with. The preferred rate
// is a position among the allowed rates ordered from fastest to slowest (0: the fastest allowed).
#pragma once

#include "pemrin/GenericDlg.h"

#include <array>

class CBaudRatesDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13010;
  static constexpr int kRates = 5;
  // Per rate, slowest first (9600, 19200, 38400, 57600, 115200): the allow box and the
  // preferred-rate button.
  static constexpr std::array<UINT, kRates> kAllowIds = {13226, 13220, 13223, 13225, 13219};
  static constexpr std::array<UINT, kRates> kPreferredIds = {14074, 14068, 14070, 14073, 14067};

  explicit CBaudRatesDlg(CWnd* parent = nullptr);
  ~CBaudRatesDlg() override;

  BOOL OnInitDialog() override;

  bool m_bCheck9600 = true;
  bool m_bCheck19200 = true;
  bool m_bCheck38400 = true;
  bool m_bCheck57600 = true;
  bool m_bCheck115200 = true;
  int m_nSelected = 0;

  afx_msg void OnCheck9600();
  afx_msg void OnCheck19200();
  afx_msg void OnCheck38400();
  afx_msg void OnCheck57600();
  afx_msg void OnCheck115200();
  void ValidateRadioSelection();

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  struct Values {
    std::array<bool, kRates> allowed{};
    int selected = 0;
  };
  // The allowed flag of rate `rate` (0: 9600 ... 4: 115200).
  bool& Allowed(int rate);
  Values Current();
  void Restore(const Values& values);
  void OnAllowClicked(int rate);
  bool Preferred(int rate) const;
  void SetPreferred(int rate, bool preferred);

  Values m_started;
};

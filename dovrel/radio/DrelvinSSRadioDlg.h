// The configuration dialogs of the small spread-spectrum correction radio:
//   CDrelvinSSRadioDlg  reads the radio's hopping protocol, country, power, RTS/CTS, link rates,
//                       mode and channel, lets the user change them and writes them back with
//                       "Set" (the spread-spectrum dialogs' common part: the lists, the protocol's
//                       link rates, "Advanced" and the write frame);
//   CDrelvinSS_AdvDlg   the "Advanced Settings" dialog that picks the country, written only
//                       after it was confirmed with OK.
#pragma once

#include "dovrel/radio/HalvexSSRadioDlg.h"

class CDrelvinSSComms;

class CDrelvinSSRadioDlg : public CHoppingRadioDlg {
public:
  static constexpr UINT kConnect = 0x8016;

  CDrelvinSSRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* progress);
  CDrelvinSSRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio, CProgressCtrl* progress);
  ~CDrelvinSSRadioDlg() override;

protected:
  afx_msg LRESULT OnDrelvinSSConnect(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CString DialogTitle() const override { return L"Drelvin SS Configuration"; }
  CString LinkFailureText() const override { return L"Cannot create DrelvinSSComms Object"; }
  std::unique_ptr<CRadioSetupLink> CreateLink() override;
  void FillCombos() override;
  UINT ConnectMessage() const override { return kConnect; }
  void ReadSettings() override;
  void WriteSettings() override;
  // The country dialog runs without a parent.
  CWnd* CountryDialogParent() override { return nullptr; }

private:
  CDrelvinSSComms& Link() const;
};

// The country dialog is the spread-spectrum radios' own (template 15092): `m_country` is set
// before DoModal and read after it.
using CDrelvinSS_AdvDlg = CHalvexSS_AdvDlg;

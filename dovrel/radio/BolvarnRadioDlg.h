// CBolvarnRadioDlg: the configuration dialog of the Bolvarn UHF radio, on the Satel dialog's
// rows: protocol, frequency (403 to 473 MHz on the radio's channel spacing) and output power.
// No radio type opens it (the Bolvarn type is not configurable); it is part of the library's
// interface.
#pragma once

#include "dovrel/radio/SatelRadioDlg.h"

class CBolvarnComms;

class CBolvarnRadioDlg : public CSatelRowsDlg {
public:
  static constexpr UINT kProtocol = kFirst;
  // The frequency list in counts of 100 Hz: 403.0000 up to and including 473.0000 MHz.
  static constexpr DWORD kFirstCount = 4030000;
  static constexpr DWORD kLastCount = 4730000;

  CBolvarnRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* outsideProgress);
  CBolvarnRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio, CProgressCtrl* outsideProgress);
  ~CBolvarnRadioDlg() override;

protected:
  CString DialogTitle() const override { return L"Bolvarn Configuration"; }
  CString LinkFailureText() const override { return L"Cannot create BolvarnComms Object"; }
  std::unique_ptr<CRadioSetupLink> CreateLink() override;
  void SetCaptions() override { SetRowCaptions(L"Protocol"); }
  void FillCombos() override;
  bool HidesOwnProgress() const override { return false; }
  void ReadSettings() override;
  void WriteSettings() override;

private:
  CBolvarnComms& Link() const;
};

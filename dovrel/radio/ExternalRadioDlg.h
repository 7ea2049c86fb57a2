// CExternalRadioDlg: the character format of the serial link to a generic external radio (data
// bits, parity, stop bits), edited in place in a serial-connection record. The caller runs it
// on a copy and takes the copy back on OK; Cancel leaves the record untouched, and a field
// whose code the dialog does not offer stays as it was unless the user picks one.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"

struct XMLSerialConnection;

class CExternalRadioDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 16503;
  static constexpr UINT kStopBits = 16504;
  static constexpr UINT kDataBits = 16505;
  static constexpr UINT kParity = 16506;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kTitle = 15139;

  CExternalRadioDlg(XMLSerialConnection* record, CWnd* parent = nullptr);
  ~CExternalRadioDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  VU21ComboBox m_parity;
  VU21ComboBox m_dataBits;
  VU21ComboBox m_stopBits;
  XMLSerialConnection* m_record;
};

// CVendrakCommsDlg: the setup page on which a machine gets the network address of its sensor hub:
// the hub's IPv4 address in four octet fields, its TCP port and its UDP port. The page shows the
// stored record (the machine network's default hub address, 3000 and 3001 when there is none or
// the stored address is not a dotted address of four octets) and writes it on every exit. Invalid
// input is not refused: an octet that is not a number from 0 to 255 writes an empty address, a
// port outside 0 to 65535 writes 0.
#pragma once

#include "pemrin/NumberEdits.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>

// An octet field: its text stays as typed (or as stored), so that "00" or "1a" reach the check
// unchanged; its value is the text's leading number.
class COctetEdit : public CIntegerEdit {
protected:
  bool FormatDisplay() override { return false; }
  bool ReadBack(const wchar_t* text) override;
};

class CVendrakCommsDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13173;
  static constexpr UINT kOctets[4] = {13724, 13725, 13726, 13729};
  static constexpr UINT kTcpPort = 13982;
  static constexpr UINT kUdpPort = 14002;
  static constexpr UINT kAddressLabel = 14379;
  static constexpr UINT kDotLabels[3] = {14380, 14381, 14382};
  static constexpr UINT kTcpPortLabel = 14682;
  static constexpr UINT kUdpPortLabel = 14717;
  static constexpr int kDefaultTcpPort = 3000;
  static constexpr int kDefaultUdpPort = 3001;

  CVendrakCommsDlg();
  ~CVendrakCommsDlg() override;

  // The text's leading decimal number (0 when it has none) into `value`; true when that number
  // is not 0 or the text is exactly "0", and it lies in 0 to 255.
  static bool octetStringToInt(const CString& text, int& value);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

protected:
  void DoDataExchange(CDataExchange* dx) override;

private:
  void ShowAddress(const CString& address);
  void ShowPorts(int tcpPort, int udpPort);
  CString OctetText(int octet);
  int PortValue(UINT id);

  std::array<COctetEdit, 4> m_octets;
  CIntegerEdit m_tcpPort;
  CIntegerEdit m_udpPort;
};

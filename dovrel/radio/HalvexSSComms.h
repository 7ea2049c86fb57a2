// CHalvexSSComms: the set-up link of the maker's internal spread-spectrum radio, a frequency-
// hopping modem (FH915, and the newer FH915 Plus) behind a receiver port or on a port of this
// computer. It speaks the modem-key language under "modem/fh/"; the baud search's probe enters
// command mode and, once the modem answers, the identity query ("ati\n") tells an FH915 Plus
// and the firmware version. In direct mode a set or print text goes out in two pieces, the
// fixed head first, with the modem's pause between them.
#pragma once

#include "dovrel/radio/ModemKeyLink.h"

namespace halvex_ss {

// The keys and their read rules, in test order (the index is the dialog's list index; "base"
// gives the channel, 1 to 10).
extern const modem_keys::Key kPower;
extern const modem_keys::Key kRtsCts;
extern const modem_keys::Key kLinkRate;
extern const modem_keys::Key kPlusLinkRate;
extern const modem_keys::Key kType;
extern const modem_keys::Key kBase;
extern const modem_keys::Key kProtocol;
extern const modem_keys::Key kCountry;
extern const modem_keys::Key kPortRate;

// The "brport" code of a modem port rate; 0 for a rate without one.
using modem_keys::PortRateCode;

} // namespace halvex_ss

class CHalvexSSComms : public CModemKeyLink {
public:
  static constexpr int kIdentitySize = 400;

  CHalvexSSComms(CWnd* notify, CGPS* receiver, CGNSSRadio* radio);
  CHalvexSSComms(const CString& portName, CGNSSRadio* radio, CWnd* notify);
  ~CHalvexSSComms() override;
  CHalvexSSComms(const CHalvexSSComms&) = default;
  CHalvexSSComms& operator=(const CHalvexSSComms&) = default;

  // Each read gives the list index (the channel minus one for "base"); 0 when it fails.
  int SetPower(int index) { return SetParam("power", index); }
  int GetPower(int& index) { return Read(halvex_ss::kPower, index); }
  int SetRtsCts(int index) { return SetParam("rcts", index); }
  int GetRtsCts(int& index) { return Read(halvex_ss::kRtsCts, index); }
  int SetLinkRate(int index) { return SetParam("rlink", index); }
  int GetLinkRate(int& index) { return Read(halvex_ss::kLinkRate, index); }
  int SetPlusLinkRate(int index) { return SetParam("extrlink", index); }
  int GetPlusLinkRate(int& index) { return Read(halvex_ss::kPlusLinkRate, index); }
  int SetRadioMode(int index) { return SetParam("type", index); }
  int GetRadioMode(int& index) { return Read(halvex_ss::kType, index); }
  int SetChannel(int index) { return SetParam("base", index + 1); }
  int GetChannel(int& index);
  int SetProtocol(int index) { return SetParam("prot", index); }
  // "FH915 Plus" also sets the plus flag.
  int GetProtocol(int& index);
  int SetCountry(int index) { return SetParam("loc", index); }
  int GetCountry(int& index) { return Read(halvex_ss::kCountry, index); }
  int GetPortRate(DWORD& baud);
  int Reset() { return SendCommand("reset\n"); }

  // The identity query: sets the plus flag and the firmware version from the reply.
  void GetVersion();
  // Moves the modem's port to the radio record's rate; fails unsent for a rate without a code.
  int SetBaudRate();

  bool IsFH915Plus() const { return m_plus; }
  float FirmwareVersion() const { return m_firmware; }
  DWORD TargetBaudRate() const { return m_targetBaud; }

protected:
  int Probe() override;

private:

  bool m_plus = false;
  float m_firmware = 0;
  DWORD m_targetBaud = 38400;
};

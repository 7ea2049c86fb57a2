// CDrelvinSSComms: the set-up link of the small frequency-hopping spread-spectrum correction
// radio (FH915, in its protocol forms "FH915" and "FH915 Plus") behind a receiver port or on a
// port of this computer. It speaks the modem-key language under "modem/fh/" as the internal
// spread-spectrum modem does (the set and print heads written apart in direct mode, "++++\n" and
// "\nato\n" for command mode) but reads every value as a number; its probe only enters command
// mode.
#pragma once

#include "dovrel/radio/ModemKeyLink.h"

namespace drelvin_ss {

// The keys and their read rules, in test order; each read gives the dialog's list index ("base"
// gives the channel's index, channel - 1). "rcts" takes the text after the reply's first "=",
// every other key the text after its last.
extern const modem_keys::Key kPower;
extern const modem_keys::Key kRtsCts;
extern const modem_keys::Key kLinkRate;
extern const modem_keys::Key kPlusLinkRate;
extern const modem_keys::Key kType;
extern const modem_keys::Key kBase;
extern const modem_keys::Key kProtocol;
extern const modem_keys::Key kCountry;
extern const modem_keys::Key kPortRate;

} // namespace drelvin_ss

class CDrelvinSSComms : public CModemKeyLink {
public:
  // Pass-through: the target rate becomes the record's rate when the search starts (38400 until).
  CDrelvinSSComms(CWnd* notify, CGPS* receiver, CGNSSRadio* radio);
  // Direct: the search starts at the record's rate, which is also the target rate.
  CDrelvinSSComms(const CString& portName, CGNSSRadio* radio, CWnd* notify);
  // Closes a port that is still open (nothing is sent).
  ~CDrelvinSSComms() override;
  // The port handle has one owner.
  CDrelvinSSComms(const CDrelvinSSComms&) = delete;
  CDrelvinSSComms& operator=(const CDrelvinSSComms&) = delete;

  // Each read leaves `index` unchanged when it fails; 1 on success.
  int SetPower(int index) { return SetParam("power", index); }
  int GetPower(int& index) { return Read(drelvin_ss::kPower, index); }
  int SetRtsCts(int index) { return SetParam("rcts", index); }
  int GetRtsCts(int& index) { return Read(drelvin_ss::kRtsCts, index); }
  int SetLinkRate(int index) { return SetParam("rlink", index); }
  int GetLinkRate(int& index) { return Read(drelvin_ss::kLinkRate, index); }
  int SetPlusLinkRate(int index) { return SetParam("extrlink", index); }
  int GetPlusLinkRate(int& index) { return Read(drelvin_ss::kPlusLinkRate, index); }
  int SetRadioMode(int index) { return SetParam("type", index); }
  int GetRadioMode(int& index) { return Read(drelvin_ss::kType, index); }
  // The list index goes out as the channel, index + 1.
  int SetChannel(int index) { return SetParam("base", index + 1); }
  int GetChannel(int& index) { return Read(drelvin_ss::kBase, index); }
  int SetProtocol(int index) { return SetParam("prot", index); }
  int GetProtocol(int& index) { return Read(drelvin_ss::kProtocol, index); }
  int SetCountry(int index) { return SetParam("loc", index); }
  int GetCountry(int& index) { return Read(drelvin_ss::kCountry, index); }
  // The port's rate code, 1 to 4.
  int GetPortRate(int& code) { return Read(drelvin_ss::kPortRate, code); }
  int Reset() { return SendCommand("reset\n"); }

  // Reads "power" `times` times with the modem's pause after each (the radio wakes its key
  // parser before a write sequence); the results are not used.
  void WakeBeforeWrites(int times = 3);
  // Moves the radio's port to the target rate; fails unsent for a rate without a code.
  int SetBaudRate() { return MovePortRate(m_targetBaud); }

  DWORD TargetBaudRate() const { return m_targetBaud; }

protected:
  void SearchStarts(DWORD baud) override;

private:
  DWORD m_targetBaud = 38400;
};

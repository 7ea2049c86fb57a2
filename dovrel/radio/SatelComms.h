// CSatelComms: the set-up link of the Satel 3AS and M3 radios. The radio takes its commands
// in command mode only: SoftConnect enters it ("SL+++"), CommsClose leaves it ("SL++O"). The
// probe of the baud search enters command mode and asks for the version, which names "3AS" or
// "M3". Commands go without a terminator; a set succeeds when the reply holds "OK".
#pragma once

#include "dovrel/radio/RadioSetupLink.h"

#include <vector>

// The FCS mode as the radio's one-letter code.
enum Satel_FCSMode : int {
  Satel_FCSOff = 'O',
  Satel_FCSMaster = 'M',
  Satel_FCSSlave = 'S',
  Satel_FCSE = 'E',
  Satel_FCSR = 'R',
  Satel_FCSH = 'H',
};
// A GSM mode, sent as one character; 0 sends the mode command with no value.
using Satel_GSMMode = int;

class CSatelComms : public CRadioSetupLink {
public:
  using CRadioSetupLink::CRadioSetupLink;
  ~CSatelComms() override;
  CSatelComms(const CSatelComms&) = default;
  CSatelComms& operator=(const CSatelComms&) = default;

  // The version reply, copied to `reply` (100 bytes), when it names "3AS" or "M3".
  int GetVersion(char* reply);
  int GetFreq(double& megahertz);
  int SetFreq(double megahertz);
  // Any power the radio reports, in mW.
  int GetPower(unsigned long& milliwatts);
  int SetPower(unsigned long milliwatts);
  int GetFCS(Satel_FCSMode& mode);
  int SetFCS(Satel_FCSMode mode);
  int SetGSM(Satel_GSMMode mode);
  // The frequencies of the radio's FCS channel list, in MHz; channels that fail or answer
  // "ERR" are left out. 1 once the count was read.
  int GetFCSChannels(std::vector<double>& megahertz);

  // The pause after the "+++" that precedes GSM mode 0 (100 ms).
  void SetGSMPause(DWORD ms, void (*pause)(DWORD) = nullptr)
  {
    m_gsmPause = ms;
    m_pause = pause;
  }

  // At most this many channels are asked for: the channel goes as two digits.
  static constexpr long kMaxChannels = 100;

protected:
  // The frequency of a reply that holds "MHz": its first 9 characters.
  int FreqToNum(char* reply, double& megahertz);
  int Probe() override;
  void LeaveCommandMode() override;

private:
  DWORD m_gsmPause = 100;
  void (*m_pause)(DWORD) = nullptr;
};

// CBolvarnComms: the set-up link of the Bolvarn UHF radio. The radio has no command mode: every
// command is one line ended by "\r\n", and a set succeeds when the reply holds "OK". The probe
// of the baud search reads the channel spacing, which the link keeps.
#pragma once

#include "dovrel/radio/RadioSetupLink.h"

// Channel spacing in Hz.
enum Bolvarn_Spacing : int { Bolvarn_12500 = 12500, Bolvarn_20000 = 20000, Bolvarn_25000 = 25000 };
// Output power in mW.
enum Bolvarn_Power : int {
  Bolvarn_10W = 10000,
  Bolvarn_20W = 20000,
  Bolvarn_25W = 25000,
  Bolvarn_35W = 35000,
};
// Over-the-air protocol.
enum Bolvarn_Protocol : int {
  Bolvarn_Satel3AS = 0,
  Bolvarn_PDL4FSK = 1,
  Bolvarn_PDLGMSK = 2,
  Bolvarn_TrimTalkP = 3,
  Bolvarn_TrimTalkT = 4,
  Bolvarn_PDLFST = 5,
};

class CBolvarnComms : public CRadioSetupLink {
public:
  using CRadioSetupLink::CRadioSetupLink;
  ~CBolvarnComms() override;
  CBolvarnComms(const CBolvarnComms&) = default;
  CBolvarnComms& operator=(const CBolvarnComms&) = default;

  // 12500, 20000 or 25000 Hz, from a reply in kHz.
  int GetSpacing(Bolvarn_Spacing& spacing);
  // The spacing the baud search read (12500 until then).
  Bolvarn_Spacing GetSavedSpacing() const { return m_spacing; }
  int GetFreq(double& megahertz);
  int SetFreq(double megahertz);
  int GetPower(Bolvarn_Power& power);
  int SetPower(Bolvarn_Power power);
  int GetProt(Bolvarn_Protocol& protocol);
  int SetProt(Bolvarn_Protocol protocol);

protected:
  int FreqToNum(char* reply, double& megahertz);
  int Probe() override;
  const char* Terminator() const override { return "\r\n"; }

private:
  Bolvarn_Spacing m_spacing = Bolvarn_12500;
};

// The set-up links of the radios that work from a table of preset channels and speak the Satel
// command set: CSatelTR4Comms (the Kesmund radio) and CSatelM3TR49Comms (the M3-TR49, which
// also switches between the UHF band and the 900 MHz spread-spectrum band and, after writing
// the band, switches the Vantrel radio's antenna to the one for it). Both enter command mode
// with "+++" and leave it with "---"; their probe asks for the version, which holds "HW:".
#pragma once

#include "dovrel/radio/RadioSetupLink.h"
#include "dovrel/radio/SatelReplies.h"

#include <optional>
#include <vector>

enum SatelChannel_FEC : int { SatelFEC_Off = 0, SatelFEC_On = 1 };
enum SatelChannel_Prot : int {
  SatelProt_3AS = 0,
  SatelProt_PDL4FSK = 1,
  SatelProt_PDLGMSK = 2,
  SatelProt_TrimTalkP = 3,
  SatelProt_TrimTalkT = 4,
  SatelProt_PDLFST = 5,
};
using SatelM3TR49_FEC = SatelChannel_FEC;
using SatelTR4_FEC = SatelChannel_FEC;
using SatelM3TR49_Prot = SatelChannel_Prot;
using SatelTR4_Prot = SatelChannel_Prot;
// 1 UHF 410-475 MHz, 3 spread spectrum 902-928 MHz.
enum SatelM3TR49_Band : int { SatelBand_UHF = 1, SatelBand_SS = 3 };

// What the two channel-table links share: the table, FEC, channel and protocol.
class CSatelChannelComms : public CRadioSetupLink {
public:
  using CRadioSetupLink::CRadioSetupLink;
  ~CSatelChannelComms() override;
  CSatelChannelComms(const CSatelChannelComms&) = default;
  CSatelChannelComms& operator=(const CSatelChannelComms&) = default;

  int GetFEC(SatelChannel_FEC& fec);
  int SetFEC(SatelChannel_FEC fec);
  int GetChannel(int& channel);
  int SetChannel(int channel);
  int GetProt(SatelChannel_Prot& protocol);
  int SetProt(SatelChannel_Prot protocol);
  // Reads the channel table anew: 1 when the count is not 0 and every channel was read (the
  // table keeps what was read in any case).
  int GetChannels();
  const std::vector<SatelChannelEntry>& Channels() const { return m_channels; }

  // At most this many channels are asked for: the channel goes as two digits.
  static constexpr long kMaxChannels = 100;

protected:
  // The version reply, copied to `reply` (100 bytes), when it holds "HW:".
  int GetVersion(char* reply);
  int Probe() override;
  void LeaveCommandMode() override;

private:
  std::vector<SatelChannelEntry> m_channels;
};

class CSatelTR4Comms : public CSatelChannelComms {
public:
  using CSatelChannelComms::CSatelChannelComms;
  ~CSatelTR4Comms() override;
  CSatelTR4Comms(const CSatelTR4Comms&) = default;
  CSatelTR4Comms& operator=(const CSatelTR4Comms&) = default;
};

class CSatelM3TR49Comms : public CSatelChannelComms {
public:
  using CSatelChannelComms::CSatelChannelComms;
  ~CSatelM3TR49Comms() override;
  CSatelM3TR49Comms(const CSatelM3TR49Comms&) = default;
  CSatelM3TR49Comms& operator=(const CSatelM3TR49Comms&) = default;

  int GetBand(SatelM3TR49_Band& band);
  // Sends any band value; the radio judges it.
  int SetBand(int band);
  // Leaves command mode, switches the antenna to the band's, and closes.
  void CommsCloseSelectVantrelAntenna(int band);

protected:
  // A raw exchange of `text` unchanged: 1 when bytes came back holding "OK" (NULs in the
  // reply count as spaces).
  int SendCommand(const char* text);
  // "###i\n", then "ANT1\n" (band 3) or "ANT2\n" (band 1), then "###o\n".
  void VantrelSetAntenna(int band);
  void LeaveCommandMode() override;

private:
  // The band whose antenna the close in progress selects.
  std::optional<int> m_antennaBand;
};

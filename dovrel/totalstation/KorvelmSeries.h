// What the maker's Morsiel, Jasmerol and Korvelm series models share: the serial-line answers
// that depend only on whether the instrument is reached over the handheld's built-in radio, the
// acknowledgement and measurement-mode details of the series, and, for the external-link forms,
// the remote-controller modem link and the switch of the instrument's measurement output.
//
// The models add no protocol of their own: these templates sit between a model class and the
// station class it is built on, and every answer reads the station's transport when asked.
#pragma once

#include "dovrel/totalstation/HalvexRoboticTS.h"

#include <initializer_list>
#include <string>

namespace seriesmodel {

// Setup-menu bit of the radio configuration entry.
constexpr UINT kRadioSetupFlag = 0x200000u;
// Survey-menu bit of the remote unit's entry.
constexpr UINT kRemoteUnitSurveyFlag = 0x20000000u;
// The port string of the modem inside the remote-controller unit.
constexpr const wchar_t* kRemoteUnitModemPort = L"Serial Quillon Modem";

// Copies `table` into `rates`, its size into `count`, and returns `defaultIndex`.
inline int FillRates(std::initializer_list<unsigned long> table, int defaultIndex, unsigned long rates[],
                     int& count)
{
  count = 0;
  for (unsigned long rate : table)
    rates[count++] = rate;
  return defaultIndex;
}

// The rate rows of the series: on the radio `radioRates` with its last rate as default, on the
// serial remote 4800 and 9600 (default 9600), otherwise `otherRates` with its first as default.
inline int Rates(bool radio, bool fervo, std::initializer_list<unsigned long> radioRates,
                 std::initializer_list<unsigned long> otherRates, unsigned long rates[], int& count)
{
  if (radio)
    return FillRates(radioRates, static_cast<int>(radioRates.size()) - 1, rates, count);
  if (fervo)
    return FillRates({4800, 9600}, 1, rates, count);
  return FillRates(otherRates, 0, rates, count);
}

// The handheld's built-in radio port: 2 on handheld model 6, 3 on the others.
int HandheldRadioPort();
// True when the handheld can carry a built-in radio and `port` is its radio port.
bool OnHandheldRadioPort(int port);

} // namespace seriesmodel

// The serial answers and protocol details every series model built on `Base` gives, `Base`
// being the maker's robotic station or one derived from it.
template <class Base> class CSeriesModel : public Base {
public:
  using Base::Base;

  bool EightDataBitsAllowed() override { return true; }
  bool OneStopBitAllowed() override { return true; }
  bool NoParityAllowed() override { return true; }
  bool SevenDataBitsAllowed() override { return !this->IsRadioConnection(); }
  bool TwoStopBitsAllowed() override { return !this->IsRadioConnection(); }
  bool OddParityAllowed() override { return !this->IsRadioConnection(); }
  bool EvenParityAllowed() override { return !this->IsRadioConnection(); }
  bool EightBitParitySelectionAllowed() override { return true; }
  bool SerialCableOK() override { return !this->IsRadioConnection(); }
  bool SerialExternalOK() override { return !this->IsRadioConnection(); }
  bool SerialModemOK() override { return true; }
  bool SerialRemoteOK() override { return !this->IsRadioConnection(); }

  // The rate list and its default, 7 data bits, and the parity and stop-bit codes 0 and 2 of the
  // communications record.
  void GetDefaultConnectionSettings(unsigned long* rates, int& count, unsigned char* defaultIndex,
                                    unsigned char* dataBits, unsigned char* parity,
                                    unsigned char* stopBits) override
  {
    const int index = this->AllowableBaudRates(rates, count);
    if (defaultIndex)
      *defaultIndex = static_cast<unsigned char>(index);
    if (dataBits)
      *dataBits = 7;
    if (parity)
      *parity = 0;
    if (stopBits)
      *stopBits = 2;
  }

  // The acknowledgement of a reply is the lone ACK character in the checksummed frame.
  void SendAckResponse() override
  {
    const char ack[] = {0x06, 0};
    this->SendCommandStringWithChecksum(ack);
  }
  bool SetTrackAndReadMeasurementMode() override { return this->ChangeToSingleMeasurement(); }
  // Automatic tracking on, waiting LockWait() ms for the instrument to take it; the lock reports
  // success whatever the instrument answered.
  bool LockOntoPrism() override
  {
    this->SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, LockWait());
    return true;
  }

protected:
  virtual int LockWait() { return 0; }
};

// The external-link forms: the series model over the maker's external-link station.
template <class Base> class CSeriesExtLinkModel : public CSeriesModel<Base> {
public:
  using CSeriesModel<Base>::CSeriesModel;

  // The instrument is reached through the modem inside the remote-controller unit.
  bool IsTovexConnection() { return this->PortString() == seriesmodel::kRemoteUnitModemPort; }

  // Switches the instrument's measurement output on ("ZB811") or off ("ZB800"), each tracking
  // record acknowledged until the instrument confirms.
  bool SetMeasurementOuputMode(bool on) override { return this->SwitchMeasurementOutput(on); }

protected:
  // The external-link rate rows: the radio (and with `tovexIsRadio` the remote unit's modem)
  // 9600 and 38400, the serial remote 4800 and 9600, otherwise `otherRates`.
  int LinkRates(bool tovexIsRadio, std::initializer_list<unsigned long> otherRates, unsigned long rates[],
                int& count)
  {
    const bool radio = this->IsRadioConnection() || (tovexIsRadio && IsTovexConnection());
    return seriesmodel::Rates(radio, this->IsFervoConnection(), {9600, 38400}, otherRates, rates, count);
  }
  // The handheld's radio port, or (on any handheld) the remote unit's modem.
  bool RadioOrTovex()
  {
    return seriesmodel::OnHandheldRadioPort(this->GetComPortNumber()) || IsTovexConnection();
  }
};

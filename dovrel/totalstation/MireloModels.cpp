// The sister brand's total-station models.
#include "dovrel/totalstation/MireloModels.h"

#include "platform/base/Sync.h"
#include "zentha/PlatformInfo.h"

namespace {

constexpr SeriesSerialProfile kSixRates({1200, 2400, 4800, 9600, 19200, 38400}, 9600, 8, 0, 0);
constexpr SeriesSerialProfile kRemoteRates({1200, 9600}, 1200, 8, 0, 0);
constexpr SeriesSerialProfile kRadioRates({38400}, 38400, 8, 0, 0);

// The base's rates with the first one proposed.
constexpr SeriesSerialProfile kBaseRates({300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}, 300,
                                         8, 0, 0);

// The instrument's comms port of the handheld's built-in radio: 2 on handheld version 6, else 3.
bool OnBuiltInRadioPort(unsigned char port)
{
  if (!_handheldCanHaveInBuildRS1Radio())
    return false;
  return port == (static_cast<int>(_handheldVersion()) == 6 ? 2 : 3);
}

} // namespace

// --- Nostrabel ---

UINT CMireloNostrabel::GetSurveyMenuFlags()
{
  return (CMireloTS::GetSurveyMenuFlags() & ~0x40u) | 0x10u;
}

UINT CMireloNostrabel::GetSetupMenuFlags()
{
  return CTotalStation::GetSetupMenuFlags() | 0x800000u;
}

const SeriesSerialProfile& CMireloNostrabel::Profile()
{
  return kBaseRates;
}

bool CMireloNostrabel::StartContinuousMeasurement()
{
  if (IsSingleMeasurementMode() && !ChangeSingleRepeatMode())
    return false;
  if (Exchange("*ST2", false))
    return true;
  ChangeToSingleMeasurement();
  return false;
}

bool CMireloNostrabel::ChangeToSingleMeasurement()
{
  return IsSingleMeasurementMode() ? true : ChangeSingleRepeatMode();
}

bool CMireloNostrabel::TrackAndReadHVD(TS_Measurement& m, TS_EDMLevel)
{
  m.flags = 0;
  m.target = 't';
  const bool single = IsSingleMeasurementMode();
  if (single) {
    if (!Exchange("*ST2", true)) {
      if (IsSingleMeasurementMode())
        Exchange("*ST0", false);
      return false;
    }
  } else {
    // The continuous output is read here, not taken as tracking lines by the read thread.
    m_bStopping.store(true);
    ClearReply();
  }
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  for (;;) {
    const std::string reply = ReplyText();
    int battery = 100;
    bool tilt = false;
    if (TakeRequestedLine(reply, m, battery, tilt)) {
      ClearReply();
      // Every line of a low battery says so; an error field only ends that line's reading.
      if (battery < 10)
        ::PulseEvent(BatteryLowEvent());
      if (m.HasDistance())
        break;
    }
    if (clock.TickCount() - start >= m_mireloWaits.RepeatReadLimit)
      break;
    clock.Sleep(m_waits.ReplyPoll);
  }
  if (single)
    Exchange("*ST0", false);
  else
    m_bStopping.store(false);
  LogReduceAndFeed(m, 0.01);
  if (!m.HasDistance())
    return false;
  PublishExtrapolated(200);
  return true;
}

// --- Obelvan ---

const SeriesSerialProfile& CMireloObelvan::Profile()
{
  return PortString() == L"Serial Remote" ? kRemoteRates : kSixRates;
}

bool CMireloObelvan::PingConnection()
{
  if (CMireloRoboticTS::PingConnection())
    return true;
  // An instrument that sleeps is woken with "*PON".
  ClearCancelUnlessConnecting();
  return Exchange("*PON", false);
}

// --- Fenrick and Wendrast ---

const SeriesSerialProfile& CMireloRadioModel::Profile()
{
  return IsRadioConnection() ? kRadioRates : kSixRates;
}

bool CMireloRadioModel::CanConnectViaRadio()
{
  return OnBuiltInRadioPort(GetComPortNumber());
}

UINT CMireloRadioModel::GetSetupMenuFlags()
{
  return CTotalStation::GetSetupMenuFlags() | (CanConnectViaRadio() ? 0x200000u : 0u);
}

bool CMireloRadioModel::PingConnection()
{
  if (CMireloRoboticTS::PingConnection())
    return true;
  ClearCancelUnlessConnecting();
  return Exchange("*PON", false);
}

// --- Jastrel ---

const SeriesSerialProfile& CJastrel::Profile()
{
  return kSixRates;
}

bool CJastrel::PingConnection()
{
  if (CMireloTS::PingConnection())
    return true;
  ClearCancelUnlessConnecting();
  return Exchange("*PON", false);
}

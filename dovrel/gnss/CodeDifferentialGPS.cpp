// The two code-correction modes' shared position rules, and the receiver in code-differential
// mode: metre-level positions from DGPS corrections that a radio or a network caster delivers to
// one of the receiver's ports. The receiver's position engine runs in code-differential mode on
// that port; the plain message set streams at the rate the receiver's code-differential rover
// options allow.
#include "dovrel/gnss/ReceiverVariants.h"

#include "dovrel/radio/GNSSRadio.h"
#include "project/SiteParameters.h"

namespace {

constexpr WORD kFixPosition = 0x02;
constexpr WORD kFixDifferential = 0x04;

// The receiver's option bits of code-differential rover output at 5 Hz and 10 Hz.
constexpr DWORD kOption5Hz = 0x800;
constexpr DWORD kOption10Hz = 0x1000;
constexpr DWORD kSlowPeriod = 1000; // ms

// The GGA period a network caster gets, in seconds.
constexpr double kNetworkGGAPeriod = 10.0;

// The input-mode command of the corrections port for a correction type; 0 for a type this
// receiver cannot take (the tunnelled type 5 and anything unknown).
jgps_CommandType InputModeCommand(int correctionType)
{
  switch (correctionType) {
  case GPS_CORRECTION_CMR:
  case GPS_CORRECTION_CMR_PLUS: return 0x01F;
  case GPS_CORRECTION_RTCM21:
  case GPS_CORRECTION_RTCM_VRS: return 0x01D;
  case GPS_CORRECTION_RTCM30:
  case GPS_CORRECTION_RTCM32_MSM3:
  case GPS_CORRECTION_RTCM32_MSM4:
  case GPS_CORRECTION_RTCM32_MSM5: return 0x01E;
  case GPS_CORRECTION_NONE: return 0x015;
  default: return 0;
  }
}

} // namespace

// --- Both code-correction modes ---

bool CCodeCorrectedGPS::Command(jgps_CommandType number, std::initializer_list<JFill> fills)
{
  std::lock_guard lock(m_fillLock);
  Parameters().Set(fills);
  return SendJCommand(number);
}

bool CCodeCorrectedGPS::RetryCommand(jgps_CommandType number, int tries, std::initializer_list<JFill> fills)
{
  std::lock_guard lock(m_fillLock);
  Parameters().Set(fills);
  return RetryJCommand(number, tries);
}

bool CCodeCorrectedGPS::PositionDataValid(CString& text, bool differential)
{
  CSiteParameters* site = CSiteParameters::Instance();
  if (!site || !site->LocalizationIsCalibrated()) {
    text.LoadString(IDS_GPS_NO_LOCALIZATION);
    return false;
  }
  if (GetCommsState() != COMMS_CONNECTED)
    return false;
  const WORD fix = PosFix();
  if (!differential || (fix & kFixDifferential))
    return (fix & kFixPosition) != 0;
  text.LoadString(IDS_GPS_FIX);
  return false;
}

bool CCodeCorrectedGPS::CheckAcceptablePositionQuality()
{
  return (PosFix() & kFixDifferential) != 0;
}

bool CCodeCorrectedGPS::SetMotionStatic()
{
  const std::string port = Port();
  Command(0x00A, {port});
  ResetCovariance(); // a static observation weighs only covariances of the static set
  if (IsBluetoothConnection())
    PauseFor(Waits().BluetoothStaticPause);
  return Command(0x00D, {port, kSlowPeriod / 1000.0});
}

bool CCodeCorrectedGPS::StopFastPositioning()
{
  const std::string port = Port();
  Command(0x00A, {port});
  if (IsBluetoothConnection())
    PauseFor(Waits().BluetoothStopPause);
  if (!Command(BinaryMessagingCommand(), {port, kSlowPeriod / 1000.0}))
    return false;
  return CPositionSensor::StopFastPositioning();
}

// --- Code-differential mode ---

DWORD CHalvexCodeDifferentialGPS::FastOutputPeriod()
{
  const DWORD options = OptionsEnabled();
  DWORD period = kSlowPeriod;
  if (options & kOption5Hz)
    period = 200;
  if (options & kOption10Hz)
    period = 100;
  return period;
}

bool CHalvexCodeDifferentialGPS::StartFastPositioning()
{
  const std::string port = Port();
  const double seconds = FastOutputPeriod() / 1000.0;
  Command(0x00A, {port});
  ResetCovariance();
  if (!RetryCommand(BinaryMessagingCommand(), 5, {port, seconds}))
    return false;
  return CPositionSensor::StartFastPositioning();
}

bool CHalvexCodeDifferentialGPS::SetPositionOutput(bool output)
{
  const std::string port = Port();
  const DWORD period = FastOutputPeriod();
  if (!Command(0x03C, {static_cast<long long>(period)}) || !Command(0x03B, {static_cast<long long>(period)}))
    return false;
  if (!output)
    return true;
  for (int i = 0; i < 5; ++i) {
    if (RetryCommand(BinaryMessagingCommand(), 5, {port, period / 1000.0})) {
      m_bFastPositioning.store(true);
      return true;
    }
  }
  return FastPositioningActive();
}

bool CHalvexCodeDifferentialGPS::SetRoverMode()
{
  BeginRoverSetUp();
  if (!CommsConnected())
    return false;
  CGNSSRadio* radio = Radio();
  if (!radio) {
    Trace("CHalvexCodeDifferentialGPS::SetRoverMode no radio\r\n");
    return false;
  }
  const int portIndex = radio->GNSSPort();
  const long long baudRate = radio->GNSSBaudRate();
  const int correctionType = static_cast<int>(radio->CorrectionType());
  const std::string radioPort = ReceiverPortPath(portIndex);
  SetRoverCorrectionsPort(radioPort);

  bool result = Command(0x067, {radioPort});
  // Every port but the one the computer talks on takes commands until its role is set.
  const std::string command = Port();
  for (int i = 0; i < 16; ++i)
    if (command != VirtualPortPath(i))
      Command(0x015, {std::string(VirtualPortPath(i))});

  bool network = false;
  int redirect = -1;
  if (!radio->SetupRTKRover(this, network, redirect))
    return false;
  if (radioPort == command)
    return false; // corrections cannot share the command port

  std::string corrections = radioPort;
  SetRoverCorrectionsPort(corrections);
  if (!ModemProfileEnabled())
    Command(0x006, {radioPort, baudRate});
  Command(0x01C);
  if (redirect >= 0 && redirect < 16) {
    corrections = VirtualPortPath(redirect);
    SetRoverCorrectionsPort(corrections);
  }

  const jgps_CommandType inputMode = InputModeCommand(correctionType);
  if (inputMode == 0)
    result = false;
  else if (result)
    result = Command(inputMode, {corrections}) && Command(0x02A, {corrections});
  Command(0x09A);
  Command(0x03F);
  if (result)
    result = Command(0x02B);

  if (network) {
    Command(0x063);
    Command(0x065);
    Command(0x062);
    Command(0x068, {radioPort});
    Command(0x066, {radioPort, kNetworkGGAPeriod});
    Command(0x069);
    return result;
  }
  return result && Command(0x063);
}

// The receiver's configuration once its link is open: the handshake with the baud search, the
// identification, the switch to 115200 baud, the positioning mode, tracking and constellations,
// the position output; and the positioning-mode operations the set-up screens use.
#include "dovrel/gnss/GPS.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/comms/NetworkCorrectionsClient.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPSObserver.h"
#include "dovrel/radio/GNSSRadio.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "pemvis/GPSElevationControlButton.h"
#include "platform/base/Module.h"
#include "sabrel/LogFile.h"
#include "zentha/Ellipsoid.h"
#include "zentha/Geodesy.h"

#include <utility>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The order is part of the contract: PortPath indexes this table, and ConfigureGPS walks its first
// four entries when the receiver is wrapped.
constexpr const char* kPortPaths[5] = {"/dev/ser/a", "/dev/ser/b", "/dev/ser/c", "/dev/ser/d", "/dev/modem/a"};

} // namespace

std::string CGPS::PortPath(int index) const
{
  // Any index outside 0 to 4 falls back to entry 1, so -1 and 7 both give /dev/ser/b and no caller
  // gets an empty path.
  return index >= 0 && index < 5 ? kPortPaths[index] : kPortPaths[1];
}

CString CGPS::ScriptPath(const wchar_t* name) const
{
  // A configured script folder wins; otherwise the scripts are looked for beside the running
  // executable.
  CString folder = m_settings.ScriptFolder;
  if (folder.IsEmpty()) {
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    folder = module;
    // ReverseFind gives -1 for a separator that does not occur, so the larger result is the last
    // separator of either kind. With none at all the folder stays empty and the bare file name is
    // returned.
    const int slash = std::max(folder.ReverseFind(L'/'), folder.ReverseFind(L'\\'));
    folder = slash >= 0 ? folder.Left(slash) : CString();
  }
  // An empty folder must stay empty here: adding a slash to it would turn a relative name into one
  // at the root.
  if (!folder.IsEmpty() && folder.Right(1) != L"/" && folder.Right(1) != L"\\")
    folder += L"/";
  return folder + name;
}

int CGPS::BatteryPercentage(double volts)
{
  // Truncated, after a margin for the binary representation of the decimal voltages (7.25 V
  // is 50 %, not 49), and kept within 0 to 100: a voltage between the two batteries' ranges
  // (4.3 V to 6.2 V) would otherwise read up to 272 %.
  constexpr double kMargin = 1e-9;
  // Two voltage ranges are told apart by the value alone: 3.2 to 4.3 V and 6.2 to 8.3 V. For
  // example 3.75 V gives 0.55 * 100 / 1.1 = 50, and 5.0 V computes to about 163 and is clamped to
  // 100. Anything below 3.2 V keeps the initial 0.
  double percent = 0.0;
  if (volts > 6.2)
    percent = (volts - 6.2) * 100.0 / 2.1 + kMargin;
  else if (volts >= 3.2)
    percent = (volts - 3.2) * 100.0 / 1.1 + kMargin;
  return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

bool CGPS::ConfigureGPS(bool)
{
  CCommsAbstractionLayer* comms = Comms();
  if (!comms)
    return false;
  // Taken before the handshake, since the baud search may move the link to another speed; the
  // comparison further down decides on the switch to 115200.
  const DWORD startSpeed = comms->CurrentSpeed();
  m_bConfiguring.store(true);
  m_dwCommandTimeout.store(m_waits.ConfigureTimeout);
  m_dwWaitStartTick.store(Now());
  m_dwCommandsSent.store(0);
  // Once m_bConfiguring is set, every early exit has to go through here, or the flag and the
  // configuration timeout would outlive the attempt. Pass true when the receiver gave no answer,
  // which hands the result to GPSNotResponding, and false for a cancel or a lost link.
  auto fail = [this](bool notResponding) {
    m_bConfiguring.store(false);
    m_dwCommandTimeout.store(m_waits.CommandTimeout);
    return notResponding ? GPSNotResponding() : false;
  };

  // Handshake, stepping through the link's speeds until the receiver answers.
  for (;;) {
    SendJCommand(0x011);
    SendJCommand(0x011);
    SendTextNoTag("%%dm");
    if (Cancelled())
      return fail(false);
    // Bytes left from the previous attempt or another speed are dropped, so that they are not read
    // as part of the answer to the next command.
    if (Comms())
      Comms()->PurgeRX();
    if (RetryJCommand(0x000, 5))
      break;
    if (Cancelled() || !Comms() || State() == COMMS_DISCONNECTED)
      return fail(false);
    const std::vector<unsigned char> ones(128, 1);
    SendBytes(ones.data(), static_cast<DWORD>(ones.size()));
    // A link that does not allow cycling is tried again at the same speed, until the receiver
    // answers, the user cancels or the state becomes disconnected.
    if (!Comms()->AllowAutoBaudRateCycling())
      continue;
    bool wrapped = false;
    // One step to the next speed can take several calls, so cancel and disconnect are tested
    // between them. If the step reports a wrap, the search ends as not responding instead of going
    // round again.
    while (!Comms()->CycleComms(wrapped, false)) {
      if (Cancelled() || State() == COMMS_DISCONNECTED)
        return fail(false);
    }
    if (Cancelled() || State() == COMMS_DISCONNECTED)
      return fail(false);
    if (wrapped)
      return fail(true);
  }
  if (!RetryJCommand(0x002, 5))
    return fail(true);
  // The reset is left out for slope systems, and for five receiver types when they are reached
  // over Windows Bluetooth. Types 14, 17 and 20 get their own reset command, the others 0x049. The
  // pause gives the receiver time before the next command asks whether it answers again.
  if (m_bConfigureFlag.load() && !SlopeSystemInUse()) {
    const int type = ReceiverType();
    const bool noResetOverBluetooth =
        (type == 14 || type == 16 || type == 17 || type == 20 || type == 21) && IsWindowsBluetoothConnection();
    if (!noResetOverBluetooth) {
      SendJCommand(type == 14 || type == 17 || type == 20 ? 0x04A : 0x049);
      Clock().Wait(m_hPauseEvent, m_waits.ResetPause);
    }
  }
  if (Cancelled())
    return fail(false);
  if (!RetryJCommand(0x000, 5))
    return fail(true);
  if (IsWrapped())
    for (int i = 0; i < 4; ++i)
      SendOn(0x00F, {std::string(kPortPaths[i])});
  if (!RetryJCommand(0x001, 5))
    return fail(true);
  {
    // An empty terminal name is replaced by /cur/term, so the port used in later commands is never
    // blank.
    const std::string terminal = CurrentTerminal().IsEmpty() ? std::string("/cur/term")
                                                              : std::string(CStringA(CurrentTerminal()).GetString());
    std::lock_guard lock(m_portLock);
    // strncpy writes no terminator when the source fills the buffer, hence the explicit one. The
    // copy is made under m_portLock, so a reader that takes the lock does not see half a name.
    std::strncpy(m_szPort, terminal.c_str(), sizeof m_szPort - 1);
    m_szPort[sizeof m_szPort - 1] = '\0';
  }
  SendOn(0x015, {Port()});
  SendJCommand(0x1E9);
  if (!RetryJCommand(0x055, 5))
    return fail(true);
  if (Cancelled())
    return fail(false);
  if (!RetryJCommand(0x056, 5))
    return fail(true);
  if (ReceiverType() == 8)
    SetAntennaInputMode(GPS_ANTENNA_EXTERNAL);
  SetPosElevationMask(m_nElevationMask.load());

  // A receiver found at another speed: both ends go to 115200 baud.
  if (Comms()->GetCommsType() == SerialCable && Comms()->CurrentSpeed() != startSpeed) {
    SendOn(0x006, {Port(), 115200LL});
    XMLComms settings = Comms()->GetParameters();
    const auto at = std::find(settings.BaudRate.begin(), settings.BaudRate.end(), 115200u);
    if (at != settings.BaudRate.end()) {
      // The setting holds a position in the list of rates, not the rate itself.
      settings.BaudRateIndex = static_cast<BYTE>(at - settings.BaudRate.begin());
      bool reopen = false;
      // The same kind of link is changed in place: the pointer the read thread reads stays.
      CCommsAbstractionLayer* link = m_pComms;
      CCommsAbstractionLayer::ChangeCommsObject(settings, &link, reopen);
      if (link != m_pComms)
        m_pComms = link;
      // The transport takes the new rate when it opens again.
      if (m_pComms) {
        m_pComms->CommsClose();
        m_pComms->CommsOpen();
      }
    }
    if (Cancelled())
      return fail(false);
  }

  // The connected state is announced before the slope, rover and tracking steps, so listeners can
  // see it while m_bConfiguring is still true.
  SetGPSCommsState(COMMS_CONNECTED);
  NotifyAll(PSM_COMMS_STATE_CHANGED, 0, 0);
  WithButton([](CGPSElevationControlButton& b) { b.UpdateCommsStatus(true); });

  const int type = ReceiverType();
  if (type == 4) {
    RetryJCommand(0x057, 5);
    RetryJCommand(0x058, 5);
    if (Cancelled())
      return fail(false);
  } else if (type == 16 || type == 21) {
    RetryJCommand(0x1EA, 5);
    if (Cancelled())
      return fail(false);
  }
  // The loop has no body because the call is its condition: up to five tries at withdrawing a base
  // position override. Failing all five does not stop the configuration.
  for (int i = 0; i < 5 && !OverrideBroadcastBasePosition(false, nullptr); ++i) {
  }

  // The slope systems' geometry and calibration.
  if (SlopeSystemInUse()) {
    if (m_pConnectingDlg)
      m_pConnectingDlg->SetCommsStatus(m_bMastlessMode ? IDS_GPS_SETUP_MASTLESS : IDS_GPS_SETUP_SLOPE_SYSTEM);
    {
      // The lock is held across the callback, so code that replaces the observer under the same
      // lock cannot do so while it is being called.
      std::lock_guard lock(m_csObserver);
      if (m_pObserver)
        m_pObserver->OnConfigurationStage(0);
    }
    if (!ConfigureSlopeSystem())
      return fail(false);
  }

  if (m_bHighDynamics)
    SetHighDynamics();
  if (Cancelled())
    return fail(false);

  if (UsesDifferentialCorrections() && !UsesSatelliteBasedDifferentialCorrections()) {
    if (m_pConnectingDlg)
      m_pConnectingDlg->SetCommsStatus(IDS_GPS_SETUP_RADIO_LINK);
    {
      std::lock_guard lock(m_csObserver);
      if (m_pObserver)
        m_pObserver->OnConfigurationStage(2);
    }
    // Up to 50 attempts, with a cancel honoured after each. A rover that cannot be set up ends the
    // configuration, except with a slope system, where the remaining steps still run.
    bool rover = false;
    for (int i = 0; i < 50 && !rover; ++i) {
      rover = SetRoverMode();
      if (Cancelled())
        return fail(false);
    }
    if (!rover && !SlopeSystemInUse())
      return fail(true);
  }

  // The results from here to the script are ignored on purpose of continuing: a setting the
  // receiver refuses, such as QZSS on type 6, does not end the configuration. These calls follow
  // SetRoverMode because SetGlonass depends on the m_bUseCorrections flag set there.
  SetCoopTracking(m_bRoverCoopTracking);
  SetMPReduction(m_bRoverMultipath);
  SetGlonass(m_bRoverGlonass);
  SetBeidou(m_bRoverBeidou);
  SetGalileo(m_bRoverGalileo);
  SetQZSS(m_bRoverQZSS);
  SetVisorMode();
  SetHeadingSourceVisor();
  SetVisorInitializationAuto();
  SetVisorAntennaDistance(0.0f);
  EnableVisor();
  SetVisorDistanceModeOff();
  SetAdaptiveSmoothingOff();
  SetVisorL2On();
  SetVisorDCableOn();
  ResetVisor();

  SetReferenceStationManufacturer(m_strReferenceStationManufacturer);
  SetMotionRoving();
  // The script runs after the built-in settings, so its commands have the later word over them.
  SendScriptFile(ScriptPath(L"startrover.txt"));
  // With false this sends only the two interval commands; the output itself is started by
  // StartFastPositioning below.
  SetPositionOutput(false);
  if (m_pWrappedGPS)
    SetupWrappedGPS();

  // Five failed starts are not fatal unless the user cancelled: the observers are still told that
  // the link is open, and the method can return true.
  bool started = false;
  for (int i = 0; i < 5 && !started; ++i)
    started = StartFastPositioning();
  if (!started && Cancelled())
    return fail(false);

  if (m_pConnectingDlg)
    m_pConnectingDlg->CommsOpened();
  {
    std::lock_guard lock(m_csObserver);
    if (m_pObserver)
      m_pObserver->OnCommsOpened();
  }
  m_dwCommandTimeout.store(m_waits.CommandTimeout);
  WithButton([](CGPSElevationControlButton& b) { b.UpdateConfiguringGPS(false); });
  m_bConfiguring.store(false);
  return !Cancelled();
}

// --- Rover, base and the two-receiver system ---

bool CGPS::SetRTKRover(int portIndex, int baudRate, int correctionType, int baseStationId, int)
{
  {
    // The base position known so far is dropped before anything else, even when the receiver turns
    // out not to be connected, so that a former base is not taken for the new one.
    std::lock_guard lock(m_csPosition);
    m_basePosition = {JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  }
  m_bUseCorrections = true;
  if (!Connected())
    return false;
  CGNSSRadio* radio = m_pRadio;
  const bool longLink = radio && radio->IsBTTervascModem();
  std::string port = longLink ? std::string("/dev/btc/a") : PortPath(portIndex > 4 ? 1 : portIndex);
  SendOn(0x067, {port});
  const std::string command = Port();
  // The port the commands travel on is skipped, so this round over the sixteen virtual ports
  // leaves it as it is.
  for (int i = 0; i < 16; ++i)
    if (command != VirtualPortPath(i))
      SendOn(0x015, {std::string(VirtualPortPath(i))});
  // The radio prepares its side of the link and names the virtual port its corrections arrive
  // on; without a radio there is no link to take corrections from.
  bool needsGGA = false;
  // Stays -1 unless the radio names a virtual port; only 0 to 15 count as one below.
  int virtualPort = -1;
  if (!radio) {
    Trace("CGPS::SetRTKRover no radio\r\n");
    return false;
  }
  if (!radio->SetupRTKRover(this, needsGGA, virtualPort))
    return false;
  // Corrections and commands cannot share a port, so the set-up stops here if both names are
  // equal.
  if (port == command)
    return false;
  SetCorrectionsPort(port);
  const bool virtualUsed = virtualPort >= 0 && virtualPort < 16;
  // A line rate is sent for a physical port only, and only when no modem profile is in use. With
  // virtual port 3, for example, this is skipped and `port` becomes VirtualPortPath(3), which the
  // input and engine commands below then use.
  if (!virtualUsed && !ModemProfileEnabled()) {
    SendOn(0x006, {port, static_cast<long long>(baudRate)});
    Clock().Wait(m_hPauseEvent, m_waits.RatePause);
  }
  SendJCommand(0x01C);
  if (virtualUsed) {
    port = VirtualPortPath(virtualPort);
    SetCorrectionsPort(port);
  }
  bool inputSet = false;
  // Three input modes cover all the formats: 0x01F for CMR, 0x01D for RTCM 2.1 and VRS, 0x01E for
  // RTCM 3. GetRTKRover recognises the same three codes, so a new one has to be added there as
  // well.
  switch (correctionType) {
  case GPS_CORRECTION_CMR:
  case GPS_CORRECTION_CMR_PLUS: inputSet = SendOn(0x01F, {port}); break;
  case GPS_CORRECTION_RTCM21:
  case GPS_CORRECTION_RTCM_VRS: inputSet = SendOn(0x01D, {port}); break;
  case GPS_CORRECTION_RTCM30:
  case GPS_CORRECTION_RTCM32_MSM3:
  case GPS_CORRECTION_RTCM32_MSM4:
  case GPS_CORRECTION_RTCM32_MSM5: inputSet = SendOn(0x01E, {port}); break;
  case GPS_CORRECTION_TUNNELLED:
    inputSet = EnableCorrectionDataTunnelling(virtualPort, baudRate, correctionType) && SendOn(0x01F, {port});
    break;
  default: inputSet = SendOn(0x015, {port}); break;
  }
  // Over the long link the engine is pointed at the port even when the input mode was refused. In
  // the lines that follow, the command stands left of && so that it is sent whatever failed
  // earlier.
  const bool engine = (inputSet || longLink) && SendOn(0x028, {port});
  bool ok = SendOn(0x029, {1.0}) && engine;
  SendJCommand(0x09A);
  SendJCommand(0x03F);
  ok = SendJCommand(0x02C) && ok;
  ok = SendOn(0x047, {10LL}) && ok;
  ok = SendOn(0x0F3, {static_cast<long long>(baseStationId)}) && ok;
  // -1 stands for no particular base station. It is still sent with 0x0F3, and the choice between
  // 0x0F1 and 0x0F2 then tells the two cases apart.
  ok = SendJCommand(baseStationId == -1 ? 0x0F1 : 0x0F2) && ok;
  if (!needsGGA)
    return SendJCommand(0x063) && ok;
  SendJCommand(0x063);
  SendJCommand(0x065);
  SendJCommand(0x0EA);
  // The periodic output is requested on a physical port only. None of the steps for a link that
  // needs GGA changes the result.
  if (!virtualUsed) {
    SendOn(0x068, {port});
    SendOn(0x066, {port, 10.0});
  }
  SendJCommand(0x069);
  SendJCommand(0x06A);
  return ok;
}

bool CGPS::GetRTKRover(int& portIndex, int& baudRate, int& correctionType)
{
  // Held over the whole search because m_pParams points at a local variable during each query. The
  // pointer is cleared right after the exchange, before that variable goes out of scope.
  std::lock_guard exchange(m_csCommand);
  correctionType = GPS_CORRECTION_NONE;
  for (int index = 0; index < 5; ++index) {
    int mode = 0;
    m_pParams->InputMode = &mode;
    const bool asked = SendOn(0x013, {PortPath(index)});
    m_pParams->InputMode = nullptr;
    if (!asked || (mode != 0x01D && mode != 0x01E && mode != 0x01F))
      continue;
    portIndex = index;
    // If the rate query fails, the caller's baudRate keeps its old value, although the port itself
    // is still reported.
    if (SendOn(0x005, {PortPath(index)}))
      baudRate = m_pParams->PortRate;
    // The mode does not tell the formats within a family apart: CMR+ reads back as CMR, and the
    // RTCM 3.2 MSM types as RTCM 3.0.
    correctionType = mode == 0x01F ? GPS_CORRECTION_CMR : mode == 0x01D ? GPS_CORRECTION_RTCM21 : GPS_CORRECTION_RTCM30;
    break;
  }
  // True is returned even when no port takes corrections; the caller recognises that by
  // GPS_CORRECTION_NONE, with portIndex and baudRate untouched.
  return true;
}

bool CGPS::SetRoverMode()
{
  // A wrapped receiver counts as done without anything being sent.
  if (IsWrapped())
    return true;
  const int type = CorrectionType();
  // Only CMR+ with a radio present selects a base station; otherwise -1 is passed and no
  // particular one is chosen.
  const int baseStation = type == GPS_CORRECTION_CMR_PLUS && m_pRadio ? m_pRadio->BaseStationIndex() : -1;
  return SetRTKRover(GNSSPort(), GNSSBaudRate(), type, baseStation, 0);
}

bool CGPS::SetRTKBase(int portIndex, int baudRate, int correctionType, bool modem, const CString& pin, int, bool)
{
  CGNSSRadio* radio = m_pRadio;
  if (!radio) {
    Trace("CGPS::SetRTKBase no radio\r\n");
    return false;
  }
  if (!radio->SetupRTKBase(this))
    return false;
  m_bUseCorrections = false;
  SendJCommand(0x04E);
  SendJCommand(0x052);
  // 0x007 is the command SetPosElevationMask uses, so the base runs with a mask of 13 while
  // m_nElevationMask keeps the rover's value.
  bool earlier = SendOn(0x007, {13LL});
  earlier = SendJCommand(0x01B) && earlier;
  earlier = SendJCommand(0x01C) && earlier;
  earlier = SendJCommand(0x02D) && earlier;
  const bool longLink = radio->IsBTTervascModem();
  const std::string port = longLink ? std::string("/dev/btsvc/a") : PortPath(portIndex);
  SendOn(0x015, {port});
  bool ok = earlier;
  // Only the four serial ports get a line rate; the modem port, index 4, and the long link do not.
  if (portIndex >= 0 && portIndex <= 3 && !longLink)
    ok = SendOn(0x006, {port, static_cast<long long>(baudRate)}) && ok;
  ok = SendOn(0x03C, {1000LL}) && ok;
  if (modem)
    ok = SendBaseModem(pin) && ok;
  double period = 1.0;
  CStringA id = radio->GRIL_ID();
  id.MakeLower();
  // The name was lowered first, so the match ignores case. For this radio the buffer size sets the
  // load: 1024 allows 127 satellites with a period of 2.0, any other size 20 satellites with 1.0.
  if (id.Find("alinco digital 2") >= 0) {
    if (GetAlinco2BuffSize(portIndex, baudRate) == 1024) {
      SetMaxSvsInCMR(127);
      period = 2.0;
    } else {
      SetMaxSvsInCMR(20);
    }
    SetGlonassOffset(0);
  }
  return SendBaseOutput(port, correctionType, period) && ok;
}

bool CGPS::SendBaseOutput(const std::string& port, int correctionType, double period)
{
  jgps_CommandType output = 0;
  switch (correctionType) {
  case GPS_CORRECTION_CMR: output = 0x035; break;
  case GPS_CORRECTION_RTCM21: output = 0x030; break;
  case GPS_CORRECTION_CMR_PLUS: output = 0x036; break;
  case GPS_CORRECTION_RTCM30: output = 0x031; break;
  case GPS_CORRECTION_RTCM32_MSM3: output = 0x032; break;
  case GPS_CORRECTION_RTCM32_MSM4: output = 0x033; break;
  case GPS_CORRECTION_RTCM32_MSM5: output = 0x034; break;
  // A type without a base output, such as the tunnelled one, is refused before anything is sent.
  default: return false;
  }
  // The command takes nine values: the port, then the same period eight times.
  std::vector<JFill> fills{port};
  for (int i = 0; i < 8; ++i)
    fills.emplace_back(period);
  return Exchange(output, fills, false);
}

bool CGPS::SendBaseModem(const CString& pin)
{
  bool ok = SendOn(0x07E, {'a'});
  ok = SendOn(0x05E, {'a', std::string(CStringA(pin).GetString())}) && ok;
  return SendOn(0x061, {'a'}) && ok;
}

bool CGPS::SetBaseOutput(int portIndex, int baudRate, int correctionType, bool modem, const CString& pin)
{
  // Here a bad index becomes 0, unlike in PortPath: 9 gives /dev/ser/a, where PortPath alone would
  // give /dev/ser/b.
  if (portIndex < 0 || portIndex > 4)
    portIndex = 0;
  const std::string port = PortPath(portIndex);
  bool ok = SendOn(0x015, {port});
  ok = SendOn(0x006, {port, static_cast<long long>(baudRate)}) && ok;
  ok = SendOn(0x03C, {1000LL}) && ok;
  if (modem)
    ok = SendBaseModem(pin) && ok;
  return SendBaseOutput(port, correctionType, 1.0) && ok;
}

bool CGPS::SetBasePosition(const geo_llh& p)
{
  // Only the first command decides the result; the second is sent regardless and its outcome is
  // dropped.
  const bool reference = SendOn(0x02E, {p.lat, p.lon, p.height});
  SendOn(0x02F, {p.lat, p.lon, p.height});
  return reference;
}

bool CGPS::GetBroadcastBasePosition(geo_llh& position)
{
  if (!SendJCommand(0x0E5) || !SendJCommand(0x0E6))
    return false;
  GetBaseStationPosition(position);
  return true;
}

bool CGPS::OverrideBroadcastBasePosition(bool override, const geo_llh* position)
{
  bool result = false;
  // The values are sent as Cartesian coordinates, and only then is their use switched on. Asking
  // for an override without a position takes the other branch and withdraws it.
  if (override && position) {
    geo_vector xyz{};
    _llh2xyz(position, &xyz);
    result = SendOn(0x0E7, {xyz.x, xyz.y, xyz.z});
    result = SendJCommand(0x0E9) && result;
  } else {
    result = SendJCommand(0x0E8);
    result = SendJCommand(0x0ED) && result;
  }
  SendJCommand(0x0EE);
  SendJCommand(0x0EF);
  return result;
}

bool CGPS::SetReferenceStationManufacturer(const CString& maker)
{
  m_strReferenceStationManufacturer = maker;
  if (maker.IsEmpty())
    return SendJCommand(0x0EA);
  // At most the first three characters are sent, so a longer name is cut and a shorter one goes
  // out whole.
  const CStringA code(maker.Left(3));
  const bool sent = SendOn(0x0EC, {std::string(code.GetString())});
  return SendJCommand(0x0EB) && sent;
}

bool CGPS::GetNTRIPMountPoints(std::vector<CGPSNTRIPMountPoint>& points)
{
  // Emptied before the request, so a refused one leaves no entries from an earlier call.
  points.clear();
  std::lock_guard exchange(m_csCommand);
  m_pParams->MountPoints = &points;
  return SendJCommand(0x078);
}

bool CGPS::SetOstrevelMode()
{
  m_bOstrevel = true;
  // The port letter follows from the index, 2 giving 'c'. This works only while the indices run
  // from 0 in letter order.
  m_cOstrevelPort = static_cast<char>('a' + m_nOstrevelPort);
  bool rover = false;
  for (int i = 0; i < 3 && !rover; ++i)
    rover = SetRoverMode();
  if (!rover)
    return false;
  const double separation = PrimaryAntennaBaseline();
  for (int i = 0; i < 3; ++i) {
    if (SetOstrevelRover(m_nOstrevelPort, m_nOstrevelPort, separation))
      return true;
    // A cancel ends the tries without counting as a failure, so true alone does not prove that the
    // pair is set up.
    if (Cancelled())
      return true;
  }
  return false;
}

namespace {

void LogLine(CLogFile* log, const wchar_t* text)
{
  if (log)
    log->Text(text, 1);
}

} // namespace

// The first receiver of the heading pair configures the second through a pair of pipes on
// `portIndex`, then turns itself into the moving base that sends the second its heading data on
// the link port.
bool CGPS::SetOstrevelRover(int portIndex, int linkPortIndex, double separation)
{
  if (!Connected())
    return false;
  if (portIndex < 0 || portIndex > 4)
    portIndex = 0;
  m_bOstrevel = true;
  m_cOstrevelPort = static_cast<char>('a' + linkPortIndex);
  const std::string port = PortPath(portIndex), command = Port();
  SendOn(0x01A, {port});
  constexpr int kHeadingIntervalMs = 100;
  constexpr unsigned long kPipeRate = 115200;
  // The first pipe carries the second receiver's answers to the command port, the next one the
  // commands to it. If the second pipe cannot be opened, the first is closed again so that it does
  // not stay behind.
  int fromSecond = PipeOpen(port.c_str(), command.c_str(), kPipeRate, 0, 8, 1);
  if (fromSecond < 0)
    return false;
  int toSecond = PipeOpen(command.c_str(), port.c_str(), kPipeRate, 0, 8, 1);
  if (toSecond < 0) {
    PipeClose(fromSecond);
    return false;
  }
  SetPipeRestore(fromSecond, 0x015);
  // The second receiver answers through the pipes: the read thread reads them.
  ResumeReadThread();
  m_dwCommandTimeout.store(m_waits.SecondReceiverAnswer);
  LogLine(m_pLog.load(), L"Bidirectional pipe open");
  Clock().Wait(m_hPauseEvent, m_waits.SecondReceiverPause);
  // While both pipes are open, commands sent in the usual way reach the second receiver. They must
  // be closed before 0x055 below, which is meant for the first receiver again.
  const bool second = SetOstrevelSlave(portIndex, kHeadingIntervalMs, separation);
  PipeClose(toSecond);
  PipeClose(fromSecond);
  LogLine(m_pLog.load(), L"Bidirectional pipe closed");
  m_dwCommandTimeout.store(m_waits.CommandTimeout);
  SendJCommand(0x055);
  LogLine(m_pLog.load(), second ? L"Rover setup successful" : L"Rover setup not successful");
  // The result is that of the moving base alone; how the second receiver fared goes to the log
  // only.
  return SetMovingBase(PortPath(linkPortIndex), command);
}

bool CGPS::SetMovingBase(const std::string& link, const std::string& command)
{
  SendOn(0x00A, {link});
  const bool noFlowControl = SendOn(0x004, {link});
  if (PipeOpen(link.c_str(), command.c_str(), 115200, 0, 8, 1) < 0)
    return false;
  SendOn(0x018, {link, 40LL});
  // Each step depends on the one before: 0x019 goes out only if 0x004 was accepted, and the
  // heading output only if 0x019 was. Its 0.1 matches the 100 ms interval given to the second
  // receiver.
  const bool wrapped = noFlowControl && SendOn(0x019, {link});
  const bool heading = wrapped && SendOn(0x097, {link, 0.1});
  LogLine(m_pLog.load(), heading ? L"Moving base setup successful" : L"Moving base setup failure");
  return heading;
}

bool CGPS::SetOstrevelSlave(int portIndex, int intervalMs, double separation)
{
  const std::string port = PortPath(portIndex);
  bool ok = RetryOn(0x00A, 5, {port});
  ok = SendJCommand(0x049) && ok;
  if (ReceiverType() == 8)
    SetAntennaInputMode(GPS_ANTENNA_EXTERNAL);
  ok = SendJCommand(0x01C) && ok;
  SetHighDynamics();
  ok = SendOn(0x03C, {100LL}) && ok;
  ok = SendOn(0x03B, {100LL}) && ok;
  ok = SendOn(0x028, {port}) && ok;
  // Milliseconds become seconds here: 100 is sent as 0.1.
  ok = SendOn(0x029, {intervalMs / 1000.0}) && ok;
  if (port != "/dev/ser/b")
    ok = SendOn(0x014, {std::string("/dev/ser/b")}) && ok;
  ok = SendJCommand(0x02C) && ok;
  ok = SendJCommand(0x038) && ok;
  ok = SendJCommand(0x039) && ok;
  ok = SendOn(0x007, {static_cast<long long>(m_nElevationMask.load())}) && ok;
  ok = SendOn(0x098, {separation}) && ok;
  ok = SendJCommand(0x09B) && ok;
  ok = SendJCommand(0x099) && ok;
  const double firmware = FirmwareVersionNumber();
  if (firmware >= 4.5 && m_bMastlessMode) {
    ok = SendTextNoTag("%%set,/par/pos/rtk/headingf/mode,off") && ok;
    ok = SendTextNoTag("%%set,/par/pos/rtk/pitchf/mode,off") && ok;
    ok = SendTextNoTag("%%set,/par/pos/pd/hd/memf,0.0") && ok;
  } else if (firmware >= 4.5) {
    ok = SendJCommand(0x0A1) && ok;
    ok = SendOn(0x0A2, {30LL}) && ok;
    ok = SendJCommand(0x0A3) && ok;
    ok = SendOn(0x0A4, {30LL}) && ok;
  } else {
    // The value falls linearly with the antenna separation: 0 gives 0.76 and 1.0 gives 0.58.
    // Approaching 2.0 it reaches 0.4, the constant used from there on and for a negative
    // separation, so there is no jump at 2.0.
    const double memory = separation >= 0.0 && separation < 2.0 ? 0.76 - 0.18 * separation : 0.4;
    ok = SendOn(0x09E, {memory}) && ok;
  }
  if (ok) {
    // Sent only if every counted step before it succeeded. Of these six commands just the first
    // affects the result.
    ok = SendJCommand(0x03D);
    for (jgps_CommandType n : {0x03E, 0x03F, 0x043, 0x044, 0x045})
      SendJCommand(n);
  }
  SendScriptFile(ScriptPath(L"ostrevelslave.txt"));
  if (ok) {
    ok = SendOn(0x0A0, {port, 0.1});
    SendOn(0x021, {port});
    SendOn(0x020, {port});
  }
  return ok;
}

// --- Position output ---

bool CGPS::StartFastPositioning()
{
  const std::string port = Port();
  SendOn(0x00A, {port});
  {
    std::lock_guard lock(m_csPosition);
    // All ones is the reset value for the last epoch; it is set under the position lock before the
    // new stream is requested.
    m_dwLastHighRateEpoch = 0xFFFFFFFF;
  }
  SendOn(0x037, {});
  EnableVisorNMEA();
  const double interval = 0.2; // the visor output sets the interval of the message set to 200 ms
  if (!RetryOn(BinaryMessagingCommand(), 5, {port, interval}))
    return false;
  // Reached only once the receiver has accepted the message set, so a refused request does not
  // mark positioning as started.
  CPositionSensor::StartFastPositioning();
  return FastPositioningActive();
}

bool CGPS::StopFastPositioning()
{
  // If the receiver does not stop its output, the base class is not called and its state stays as
  // it was.
  return StopPositionOutput() && CPositionSensor::StopFastPositioning();
}

bool CGPS::SetPositionOutput(bool output)
{
  const std::string port = Port();
  if (!SendOn(0x03C, {100LL}) || !SendOn(0x03B, {100LL}))
    return false;
  if (!output)
    return true;
  // Five rounds, each with the retries of RetryOn. The flag is set only on success, and the return
  // value reads the state back.
  for (int i = 0; i < 5; ++i) {
    if (RetryOn(BinaryMessagingCommand(), 5, {port, 0.1})) {
      m_bFastPositioning.store(true);
      break;
    }
  }
  return FastPositioningActive();
}

bool CGPS::SetMotionStatic()
{
  const std::string port = Port();
  SendOn(0x00A, {port});
  // The first matching mode wins: mastless, then m_bRazorivMode, then the firmware. Version 4.5
  // itself still takes 0x00D, because the test is strictly greater.
  const jgps_CommandType set = m_bMastlessMode                      ? 0x11A
                               : m_bRazorivMode                     ? 0x114
                               : FirmwareVersionNumber() > 4.5      ? 0x206
                                                                    : 0x00D;
  const bool output = SendOn(set, {port, 1.0});
  if (!SendJCommand(0x03A))
    return false;
  m_bFastPositioning.store(false);
  return output;
}

bool CGPS::SetMotionRoving()
{
  return SendJCommand(0x039);
}

bool CGPS::SetHighDynamics()
{
  bool ok = RetryJCommand(0x04E, 5);
  ok = RetryOn(0x04F, 5, {2LL}) && ok;
  ok = RetryJCommand(0x051, 5) && ok;
  ok = RetryJCommand(0x052, 5) && ok;
  if (!m_bMastlessMode)
    SendJCommand(0x053);
  // Slope systems stop here and do not get the last setting, 35 through 0x050.
  if (SlopeSystemInUse())
    return ok;
  return RetryOn(0x050, 5, {35LL}) && ok;
}

// --- Tracking ---

bool CGPS::SetCoopTracking(bool on)
{
  if (on) {
    // The second command follows only if the first was accepted. The method returns true in either
    // case, so it says nothing about the receiver's answer.
    if (SendJCommand(0x0FD))
      SendJCommand(0x0FE);
  } else if (SendJCommand(0x0FF)) {
    SendJCommand(0x04E);
  }
  return true;
}

bool CGPS::SetMPReduction(bool on)
{
  // SetHighDynamics also sends 0x052, so switching the reduction off must come after it, as it
  // does in ConfigureGPS.
  return SendJCommand(on ? 0x052 : 0x100);
}

void CGPS::SetPosElevationMask(int mask)
{
  // Stored as well as sent, because SetOstrevelSlave passes the same mask on to the second
  // receiver.
  m_nElevationMask.store(mask);
  SendOn(0x007, {static_cast<long long>(mask)});
}

void CGPS::SetSatelliteSystem(bool gps, bool glonass)
{
  SendOn(0x009, {std::string(gps ? "on" : "off"), std::string(glonass ? "on" : "off")});
}

bool CGPS::SetGlonass(bool on)
{
  const bool modern = FirmwareVersionNumber() >= 3.6;
  if (!on) {
    const bool result = SendJCommand(0x104);
    if (modern)
      SendJCommand(0x10A);
    SendJCommand(0x108);
    return result;
  }
  const bool result = SendJCommand(0x103);
  const int type = ReceiverType();
  const bool newer = type == 12 || type == 14 || type == 15 || type == 16 || type == 17 || type == 19 || type == 21;
  if (newer) {
    SendJCommand(0x107);
    SendJCommand(modern ? 0x10A : 0x109);
  } else {
    SendJCommand(0x108);
    SendJCommand(0x109);
  }
  // Without corrections this pair is sent last, after whichever pair the receiver type selected.
  // The flag is set by SetRTKRover and cleared by SetRTKBase, so one of them should run first.
  if (!m_bUseCorrections) {
    SendJCommand(0x107);
    SendJCommand(0x109);
  }
  return result;
}

bool CGPS::SetBeidou(bool on)
{
  const bool first = SendJCommand(on ? 0x1EC : 0x1ED);
  // The "on" pair's second row is not in the command table; only its first goes out.
  if (on)
    return first;
  return SendJCommand(0x1EF) && first;
}

bool CGPS::SetGalileo(bool on)
{
  if (!on)
    return SendJCommand(0x1F1);
  SendJCommand(0x1F2);
  return SendJCommand(0x1F0);
}

bool CGPS::SetQZSS(bool on)
{
  if (on) {
    // Type 6 is refused before anything is sent, but only for switching on.
    if (ReceiverType() == 6)
      return false;
    const bool first = SendJCommand(0x1F4);
    return SendJCommand(0x1F6) && first;
  }
  const bool first = SendJCommand(0x1F5);
  return SendJCommand(0x1F7) && first;
}

bool CGPS::SetAntennaInputMode(gps_AntennaInput mode)
{
  return SendJCommand(mode == GPS_ANTENNA_INTERNAL ? 0x10B : mode == GPS_ANTENNA_EXTERNAL ? 0x10C : 0x10D);
}

bool CGPS::GetAntennaInputMode(gps_AntennaInput& mode)
{
  // The query fills the stored mode that is read below; if it fails, the caller's variable is left
  // alone.
  if (!RetryJCommand(0x10E, 5))
    return false;
  mode = AntennaInputMode();
  return true;
}

bool CGPS::SetVisorMode() { return SendJCommand(0x1F8); }
bool CGPS::SetHeadingSourceVisor() { return SendJCommand(0x1F9); }
bool CGPS::SetHeadingSourceRTK() { return SendJCommand(0x1FA); }
bool CGPS::SetVisorInitializationAuto() { return SendJCommand(0x1FB); }
bool CGPS::SetVisorAntennaDistance(float distance) { return RetryOn(0x1FC, 5, {static_cast<double>(distance)}); }
bool CGPS::EnableVisor() { return SendJCommand(0x1FD); }
bool CGPS::SetVisorDistanceModeOff() { return SendJCommand(0x1FE); }
bool CGPS::SetAdaptiveSmoothingOff() { return SendJCommand(0x1FF); }
bool CGPS::SetVisorL2On() { return SendJCommand(0x200); }
bool CGPS::SetVisorDCableOn() { return SendJCommand(0x201); }
bool CGPS::ResetVisor() { return SendJCommand(0x202); }
// The 0.2 has to agree with the interval StartFastPositioning requests for the message set.
bool CGPS::EnableVisorNMEA() { return SendOn(0x203, {0.2}); }

bool CGPS::SetGGAOutput(int portIndex, double periodSeconds)
{
  return SendOn(0x066, {PortPath(portIndex), periodSeconds});
}

bool CGPS::SetMaxSvsInCMR(int count)
{
  // A negative count becomes 0; converted directly to unsigned it would turn into a huge number.
  const auto n = static_cast<unsigned long long>(std::max(count, 0));
  SendOn(0x1D9, {n});
  SendOn(0x1DC, {n});
  return SendOn(0x1DD, {n});
}

bool CGPS::SetGlonassOffset(int offset)
{
  return SendOn(0x1DA, {static_cast<long long>(offset)});
}

bool CGPS::SetHP2Switch(int value)
{
  return SendOn(0x1DB, {std::string(value == 0 ? "n" : "y")});
}

bool CGPS::EnableDremoRadio()
{
  if (!ReceiverHasInternalBatteries())
    return false;
  const bool slots = SendJCommand(0x057);
  return SendJCommand(0x058) && slots;
}

bool CGPS::ResetReceiver() { return SendJCommand(0x04B); }
bool CGPS::ResetRTKEngine() { return SendJCommand(0x04C); }

bool ResetReceiverRTKEngine(CGPS* receiver)
{
  return receiver != nullptr && receiver->ResetRTKEngine();
}

bool CGPS::ClearNVRam()
{
  // Set before the command goes out, so it is true even if the receiver refuses.
  m_bNVRamCleared.store(true);
  return SendJCommand(0x04D);
}

bool CGPS::ReceiverHasInternalBatteries()
{
  switch (ReceiverType()) {
  // A type absent from this list makes BatteryPercentageRemaining return 0 without asking the
  // receiver, and EnableDremoRadio refuse.
  case 4: case 5: case 6: case 10: case 12: case 13: case 14: case 15: case 16: case 17: case 19: case 20: case 21:
    return true;
  default:
    return false;
  }
}

int CGPS::BatteryPercentageRemaining()
{
  if (!ReceiverHasInternalBatteries())
    return 0;
  if (!SendJCommand(0x059))
    return 0;
  const int a = BatteryPercentage(BatteryVoltage(0));
  if (PrimaryAntennaHasOneBattery())
    return a;
  if (!SendJCommand(0x05A))
    return a;
  const double b = BatteryVoltage(1);
  // Below 3.2 V the second battery counts as missing and the first is reported alone. Otherwise
  // the two are averaged in whole numbers: 50 and 75 give 62.
  if (b < 3.2)
    return a;
  return (a + BatteryPercentage(b)) / 2;
}

void CGPS::SetDualAntennaVector(geo_vector& vector)
{
  {
    // This lock ends with its block, before m_csAntenna is taken, so the two are not held together
    // here.
    std::lock_guard lock(m_csPosition);
    m_dualAntennaVector = vector;
  }
  std::lock_guard lock(m_csAntenna);
  if (m_pPrimaryAntenna)
    m_pPrimaryAntenna->SetDualAntennaBaseline(geo_vector_len(vector));
}

void CGPS::RemoveSecondAntenna()
{
  m_secondAntennaRecord.Type.Empty();
  m_secondAntennaRecord.Name.Empty();
  CGNSSAntenna* removed = nullptr;
  {
    std::lock_guard lock(m_csAntenna);
    // The pointer is detached under the lock and the object deleted after it is released, so code
    // that takes the lock finds null rather than an antenna being destroyed.
    removed = std::exchange(m_pSecondAntenna, nullptr);
  }
  delete removed;
}

bool CGPS::ReceiverSupportsFormat(int correctionType)
{
  return Connected() && correctionType >= 0 && correctionType <= 3;
}


bool CGPS::GetFileInitStatus()
{
  // Both directions are emptied first, so that leftover traffic is not mistaken for the answer to
  // this query.
  if (Comms())
    Comms()->PurgeTXRX();
  return SendJCommand(0x182);
}

// CKordel: construction, the sensors it owns, the switch records and the plain interface
// operations. The link and its threads are in KordelComms.cpp, the packet handling in
// KordelDecode.cpp, the box's parameters in KordelParameters.cpp.
#include "dovrel/kordel/Kordel.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/comms/UDPComms.h"
#include "dovrel/dialogs/KordelDiagnosticsDlg.h"
#include "dovrel/elevation2d/LaserReceiver.h"
#include "dovrel/elevation2d/SonicSensor.h"
#include "dovrel/kordel/KordelSensors.h"
#include "dovrel/sensor/SensorClock.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/Sync.h"

#include <algorithm>

namespace {
// An address as the comms record keeps it (the bytes in network order, as inet_addr gives them).
constexpr DWORD Address(DWORD a, DWORD b, DWORD c, DWORD d) { return a | (b << 8) | (c << 16) | (d << 24); }
// This computer and the box on the machine's private network.
constexpr DWORD kDefaultLocalAddress = Address(192, 168, 250, 1);
// The first octet lands in the lowest byte: 192 | 168 << 8 | 250 << 16 | 2 << 24 gives 0x02FAA8C0,
// which lies in memory as C0 A8 FA 02 on a little-endian machine.
constexpr DWORD kDefaultBoxAddress = Address(192, 168, 250, 2);
constexpr DWORD kLoopbackAddress = Address(127, 0, 0, 1);
constexpr std::size_t kTraceLines = 64;
} // namespace

CKordel::CKordel() { Construct(nullptr); }

CKordel::CKordel(CXMLMachineFile& file) { Construct(&file); }

CKordel::CKordel(CXMLMachineFile* file, const KordelTiming& timing) : m_timing(timing) { Construct(file); }

// Shared body of the three constructors. It runs after the member initialisers, so a caller's
// timing is already in m_timing, and a null file leaves the default record in place.
void CKordel::Construct(CXMLMachineFile* file)
{
  // Auto-reset: each set releases one wait and clears itself, so a signal cannot satisfy two
  // waits.
  m_responseEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_readExitEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_wakeEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The two done events start signalled because neither thread exists yet; a wait on them before
  // the first opening returns at once instead of running to its timeout.
  m_connectDone = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
  m_readDone = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
  const CString slopeName = L"Kordel Slope Sensor";
  m_crossSlope = std::make_unique<CKordelSlopeSensor>(this, slopeName, SLOPE_AXIS_CROSS);
  m_mainSlope = std::make_unique<CKordelSlopeSensor>(this, slopeName, SLOPE_AXIS_MAIN);
  m_implementMainSlope = std::make_unique<CKordelSlopeSensor>(this, slopeName, SLOPE_AXIS_MAIN);
  m_crossSlope->SetMountPoint(SLOPE_MOUNT_IMPLEMENT);
  m_mainSlope->SetMountPoint(SLOPE_MOUNT_BODY);
  m_implementMainSlope->SetMountPoint(SLOPE_MOUNT_IMPLEMENT);
  m_rotation = std::make_unique<CKordelRotationSensor>(this);
  m_rotation->SetControlInterface(this);
  m_leftSonic = std::make_unique<CSonicSensor>(L"Kordel Sonic Sensor", SMP_IMPLEMENT_LEFT);
  m_rightSonic = std::make_unique<CSonicSensor>(L"Kordel Sonic Sensor", SMP_IMPLEMENT_RIGHT);
  m_leftLaser = std::make_unique<CLaserReceiver>(L"Kordel Laser Receiver", SMP_IMPLEMENT_LEFT);
  m_rightLaser = std::make_unique<CLaserReceiver>(L"Kordel Laser Receiver", SMP_IMPLEMENT_RIGHT);
  // The casts give the list one element type, since the pointers come from two different classes
  // and the initializer list could not be deduced without them.
  for (C2DElevationSensor* sensor : {static_cast<C2DElevationSensor*>(m_leftSonic.get()),
                                     static_cast<C2DElevationSensor*>(m_rightSonic.get()),
                                     static_cast<C2DElevationSensor*>(m_leftLaser.get()),
                                     static_cast<C2DElevationSensor*>(m_rightLaser.get())}) {
    sensor->SetValveControlInterface(this);
    sensor->SetControlInterface(this);
  }
  // These pointers do not own anything: they select one of the sensors held above. The sonic pair
  // is the choice until the selection changes.
  m_currentLeft = m_leftSonic.get();
  m_currentRight = m_rightSonic.get();
  // These eight records start with State[0] at 1; the reverse, side shift and survey records keep
  // their initial value. The reverse one is set through UseReverseSwitch.
  for (int i : {SW_AUTO_LEFT, SW_AUTO_RIGHT, SW_RAISE_LEFT, SW_RAISE_RIGHT, SW_LOWER_LEFT, SW_LOWER_RIGHT,
                SW_MOMENTARY_LEFT, SW_MOMENTARY_RIGHT})
    m_switches[std::size_t(i)].State[0] = 1;
  // The defaults go in before the file is read, so that whatever the file supplies replaces them
  // and not the other way round.
  DefaultComms(m_record.Comms);
  if (file)
    UpdateParametersFromXML(*file);
}

CKordel::~CKordel()
{
  // The stream is switched off while the link can still carry the request, then the link is
  // closed. The transport is released only with both the open and the write lock held, so no
  // opening or write that holds its lock can be using it at that moment.
  if (m_transport) {
    EnableSensorDataStream(false);
    CommsClose();
    CSingleLock open(&m_openLock, TRUE);
    CSingleLock hold(&m_writeLock, TRUE);
    m_transport.reset();
  }
  EndDiagnostics();
  // The handles go last, because closing one that a thread still waits on has undefined results.
  for (HANDLE event : {m_responseEvent, m_readExitEvent, m_wakeEvent, m_connectDone, m_readDone})
    ::CloseHandle(event);
}

// Takes over the settings, not the connection: the parameters record and the own-switches flag are
// copied, while the transport, threads and sensor objects stay this driver's own. What was learned
// from the box is reset, as it may no longer hold.
CKordel& CKordel::operator=(const CKordel& other)
{
  // Without this test a self-assignment would close the driver's own link.
  if (this == &other)
    return *this;
  if (ControlCommsState() != COMMS_DISCONNECTED)
    CloseComms();
  // Parameters returns a copy made under the other driver's lock, and that lock is released before
  // this driver's is taken. The two are never held together, so assignments in opposite directions
  // cannot deadlock here.
  SetParameters(other.Parameters());
  m_useOwnSwitches.store(other.m_useOwnSwitches.load());
  {
    CSingleLock hold(&m_dataLock, TRUE);
    // With the flags at zero the four mast limit queries answer false until new sensor data is
    // stored.
    m_sensorData.flags = 0;
    m_elevationMisses = {100, 100};
  }
  m_streamEnabled.store(false);
  m_firmwareVersion.store(0xFFFF);
  return *this;
}

// A plain copy without a lock, while Clock reads m_timing on whichever thread calls it; hence it
// belongs before the threads start.
void CKordel::SetTiming(const KordelTiming& timing) { m_timing = timing; }

const CSensorClock& CKordel::Clock() const
{
  return m_timing.clock ? *m_timing.clock : CSensorClock::System();
}

DWORD CKordel::Now() const { return Clock().TickCount(); }

// Waits on the wake event instead of sleeping, so setting that event ends the pause early. While
// it stays set, later pauses end at once too.
void CKordel::Pause(DWORD ms) const
{
  if (ms)
    Clock().Wait(m_wakeEvent, ms);
}

void CKordel::Trace(const char* text) const
{
  CSingleLock hold(&m_traceLock, TRUE);
  m_traces.emplace_back(text);
  // Trimmed after the append: the 65th line pushes out the oldest one.
  while (m_traces.size() > kTraceLines)
    m_traces.pop_front();
}

std::vector<std::string> CKordel::Traces() const
{
  CSingleLock hold(&m_traceLock, TRUE);
  return {m_traces.begin(), m_traces.end()};
}

void CKordel::DefaultComms(XMLComms& comms)
{
  comms.ConnectionType = CUDPComms::StaticIdentifier();
  comms.ListenIPAddress = kDefaultLocalAddress;
  comms.ListenPort = WORD(kLocalPort);
  comms.DestinationIPAddress = kDefaultBoxAddress;
  comms.DestinationPort = WORD(kBoxPort);
  comms.IPAddress = kLoopbackAddress;
  comms.Port = WORD(kLoopbackPort);
}

CString CKordel::StaticIdentifier() { return L"Kordel"; }
CString CKordel::Identifier() const { return StaticIdentifier(); }
UINT CKordel::StringID() const { return 15869; }
DWORD CKordel::GetFlags()
{
  static const DWORD flags = 0;
  return flags;
}

CString CKordel::FirmwareVersion()
{
  // One load serves both the test and the formatting, so a version arriving in between cannot mix
  // the two. 0xFFFF means not known and gives an empty string; 215 gives "2.15".
  const unsigned short version = m_firmwareVersion.load();
  if (version == 0xFFFF)
    return CString();
  CString text;
  text.Format(L"%0.2f", version / 100.0);
  return text;
}

// The caller gets its own copy: changes to it reach the driver only through SetParameters, which
// replaces the whole record.
XMLKordel CKordel::Parameters() const
{
  CSingleLock hold(&m_recordLock, TRUE);
  return m_record;
}

void CKordel::SetParameters(const XMLKordel& record)
{
  CSingleLock hold(&m_recordLock, TRUE);
  m_record = record;
}

// Reads and clears in one atomic step, so a change flagged at the same moment is reported either
// now or by the next call. A second call without a new change returns false.
bool CKordel::ParametersModified() { return m_parametersModified.exchange(false); }

void CKordel::SetDiagnosticsPage(CKordelDiagnosticsDlg* page)
{
  CSingleLock hold(&m_pageLock, TRUE);
  m_page = page;
}

CKordelDiagnosticsDlg* CKordel::DiagnosticsPage()
{
  CSingleLock hold(&m_pageLock, TRUE);
  return m_page;
}

void CKordel::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  if (m_inhibitStream.load())
    return;
  // Any earlier page is ended first, so the driver has at most one page bound when the new one is
  // set.
  EndDiagnostics();
  auto* page = new CKordelDiagnosticsDlg(this, sheet);
  SetDiagnosticsPage(page);
  pages.push_back(page);
}

void CKordel::EndDiagnostics()
{
  // Once the pointer is cleared under the page lock no thread of the driver reaches the page.
  CKordelDiagnosticsDlg* page = nullptr;
  {
    CSingleLock hold(&m_pageLock, TRUE);
    // The swap leaves null behind, so of two callers only one receives the page and it is not
    // destroyed twice. The destruction happens after the lock is released, so threads asking for
    // the page do not wait for it.
    std::swap(page, m_page);
  }
  controller_menus::DestroyPage(page);
}

// --- Sensors

CSlopeSensor* CKordel::GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount)
{
  // The mount makes no difference for the cross axis, as there is a single sensor. The name is set
  // on that shared object, so a later call with another name renames it for earlier callers too.
  if (axis == SLOPE_AXIS_CROSS) {
    m_crossSlope->SetName(name);
    m_crossSlope->SetControlInterface(this);
    return m_crossSlope.get();
  }
  if (axis != SLOPE_AXIS_MAIN)
    return nullptr;
  // Every mount other than the implement gets the body sensor.
  CKordelSlopeSensor* sensor = mount == SLOPE_MOUNT_IMPLEMENT ? m_implementMainSlope.get() : m_mainSlope.get();
  sensor->SetName(name);
  return sensor;
}

void CKordel::GetSlopeSensors(std::vector<CSlopeSensor*>& out)
{
  out.push_back(m_implementMainSlope.get());
  out.push_back(m_mainSlope.get());
  out.push_back(m_crossSlope.get());
}

CRotationSensor* CKordel::GetRotationSensor(CString) { return m_rotation.get(); }

void CKordel::GetRotationSensors(std::vector<CRotationSensor*>& sensors) { sensors.push_back(m_rotation.get()); }

C2DElevationSensor* CKordel::GetElevationSensor(SensorMountPoint mount)
{
  // Body and implement mounts of a side give the same sensor. The object lives as long as the
  // driver, but the selection may move to another one, so a kept pointer need not be the current
  // sensor later.
  CSingleLock hold(&m_selectionLock, TRUE);
  if (mount == SMP_BODY_LEFT || mount == SMP_IMPLEMENT_LEFT)
    return m_currentLeft;
  if (mount == SMP_BODY_RIGHT || mount == SMP_IMPLEMENT_RIGHT)
    return m_currentRight;
  return nullptr;
}

void CKordel::GetElevationSensors(std::vector<C2DElevationSensor*>& sensors)
{
  sensors.push_back(m_leftSonic.get());
  sensors.push_back(m_rightSonic.get());
  sensors.push_back(m_leftLaser.get());
  sensors.push_back(m_rightLaser.get());
}

// --- Switches

SwitchData CKordel::TakeSwitch(int index)
{
  // Copy and clear share one lock hold, so a press counted in between cannot be lost. With Count
  // at 3, the first call returns 3 and the next 0, both with the same State; two pollers of one
  // switch would therefore split its presses.
  CSingleLock hold(&m_switchLock, TRUE);
  SwitchData copy = m_switches[std::size_t(index)];
  m_switches[std::size_t(index)].Count = 0;
  return copy;
}

SwitchData CKordel::ReverseSwitch() { return TakeSwitch(SW_REVERSE); }
SwitchData CKordel::AutoLeftSwitch() { return TakeSwitch(SW_AUTO_LEFT); }
SwitchData CKordel::AutoRightSwitch() { return TakeSwitch(SW_AUTO_RIGHT); }
SwitchData CKordel::AutoSideShiftSwitch() { return TakeSwitch(SW_AUTO_SIDESHIFT); }
SwitchData CKordel::RaiseLeftSwitch() { return TakeSwitch(SW_RAISE_LEFT); }
SwitchData CKordel::RaiseRightSwitch() { return TakeSwitch(SW_RAISE_RIGHT); }
SwitchData CKordel::LowerLeftSwitch() { return TakeSwitch(SW_LOWER_LEFT); }
SwitchData CKordel::LowerRightSwitch() { return TakeSwitch(SW_LOWER_RIGHT); }
SwitchData CKordel::MomentaryLeftSwitch() { return TakeSwitch(SW_MOMENTARY_LEFT); }
SwitchData CKordel::MomentaryRightSwitch() { return TakeSwitch(SW_MOMENTARY_RIGHT); }
SwitchData CKordel::SurveyLeftSwitch() { return TakeSwitch(SW_SURVEY_LEFT); }
SwitchData CKordel::SurveyRightSwitch() { return TakeSwitch(SW_SURVEY_RIGHT); }

void CKordel::SetSimpleSwitchTypeDual(bool dual) { m_simpleSwitchTypeDual.store(dual); }
void CKordel::SetSwitchChangeEvent(HANDLE event) { m_switchChangeEvent.store(event); }
bool CKordel::SwitchDataIsValid() { return m_sensorDataReceived.load(); }

void CKordel::UseReverseSwitch(bool use)
{
  CSingleLock hold(&m_switchLock, TRUE);
  m_switches[SW_REVERSE].State[0] = use ? 1 : 0;
}

// --- Other public operations

void CKordel::GetSensorData(kordel_SensorData& out)
{
  // The whole structure is copied under the lock, so the caller never sees fields from two
  // different updates.
  CSingleLock hold(&m_dataLock, TRUE);
  out = m_sensorData;
}

bool CKordel::GetAdvancedDozerData(kordel_AdvDozerData& out)
{
  CSingleLock hold(&m_dataLock, TRUE);
  out = m_advDozer;
  return true;
}

// The data comes by reference so that its flags are read only once the lock is held; passing the
// flags by value would read them before that.
static bool FlagSet(CCriticalSection& lock, const kordel_SensorData& data, std::uint32_t bit)
{
  CSingleLock hold(&lock, TRUE);
  return (data.flags & bit) != 0;
}

bool CKordel::ElevationMastLeftAtMin() { return FlagSet(m_dataLock, m_sensorData, KORDEL_LeftMastMin); }
bool CKordel::ElevationMastLeftAtMax() { return FlagSet(m_dataLock, m_sensorData, KORDEL_LeftMastMax); }
bool CKordel::ElevationMastRightAtMin() { return FlagSet(m_dataLock, m_sensorData, KORDEL_RightMastMin); }
bool CKordel::ElevationMastRightAtMax() { return FlagSet(m_dataLock, m_sensorData, KORDEL_RightMastMax); }

// Switching a control off also withdraws its permission at once. Switching it on only stores the
// wish and does not grant the permission here.
void CKordel::EnableAutomatics(bool elevation, bool slope)
{
  m_useElevationControl.store(elevation);
  m_useSlopeControl.store(slope);
  if (!elevation)
    SetAllowElevation(false);
  if (!slope)
    SetAllowSlope(false);
}

void CKordel::SetImplement(CImplement* implement) { m_implement.store(implement); }
void CKordel::SetSensorChangeEvent(HANDLE event) { m_sensorChangeEvent.store(event); }

void CKordel::Attach(HWND window)
{
  CSingleLock hold(&m_dataLock, TRUE);
  // A window already listed is not added again, so one Detach is enough to remove it. Null marks a
  // free slot; when all ten are taken the new window is not registered.
  if (std::find(m_attached.begin(), m_attached.end(), window) != m_attached.end())
    return;
  auto empty = std::find(m_attached.begin(), m_attached.end(), HWND(nullptr));
  if (empty != m_attached.end())
    *empty = window;
}

void CKordel::Detach(HWND window)
{
  CSingleLock hold(&m_dataLock, TRUE);
  std::replace(m_attached.begin(), m_attached.end(), window, HWND(nullptr));
}

// --- Implement and steering

void CKordel::SetImplementCrossSlope(ImplementControlPosition, double slope, bool flag)
{
  // Nothing is sent here, and the position is ignored. The slope and the flag wait for the next
  // SetImplementElevation at position 2, which uses them.
  m_implementCrossSlope.store(slope);
  m_crossSlopeGiven.store(flag);
}

void CKordel::SetStopped(bool stopped) { m_stopped.store(stopped); }

void CKordel::Send2DSetpoint() { SetImplementElevation(IMPLEMENT_CONTROL_MAIN, 0.0, true); }

void CKordel::SetCrossTrackError(SteeringControlPosition position, double error)
{
  // Only position 4 with the link open is accepted. The error is held until the next elevation
  // command carries it.
  if (CommsIsOpen() && int(position) == 4)
    m_crossTrackError.store(error);
}

void CKordel::SetImplementElevation(ImplementControlPosition position, double elevation, bool)
{
  const DWORD mode = m_valveControlMode.load();
  int p = int(position);
  // Position 1 is sent as position 0 when mode bit 0x10000 is set and 0x40000 is clear. Mode
  // 0x10000 thus leads to SendControlDataA, while 0x50000 keeps position 1 and leads to
  // SendControlDataA2ndGPS. Position 4 is not redirected.
  if (p == 1 && (mode & 0x10000) && !(mode & 0x40000))
    p = 0;
  // Being stopped zeroes the correction but does not suppress the command, so the box still gets a
  // zero.
  if (m_stopped.load())
    elevation = 0.0;
  const double crossTrack = m_crossTrackError.load();
  switch (p) {
  case 0:
  case 3:
    SendControlDataA(elevation, kordel::kUnset, crossTrack);
    break;
  case 1:
  case 4:
    SendControlDataA2ndGPS(elevation, kordel::kUnset, crossTrack);
    break;
  case 2:
    // The flag given with the slope picks the command: false sends B, true sends A, both with the
    // stored slope.
    if (!m_crossSlopeGiven.load())
      SendControlDataB(elevation, m_implementCrossSlope.load(), crossTrack);
    else
      SendControlDataA(elevation, m_implementCrossSlope.load(), crossTrack);
    break;
  default:
    // An unknown position sends nothing and leaves by return, so the cross-track error stays
    // stored for the next valid call.
    return;
  }
  // An error goes out with one command only; later ones carry kUnset until SetCrossTrackError
  // stores a new value.
  m_crossTrackError.store(kordel::kUnset);
}

void CKordel::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  const int p = int(position);
  if (p == 0 || p == 2 || p == 3) {
    // The exchange yields the previous state, so the zero command goes out only on the change from
    // good to bad, and repeated bad reports send nothing. The state starts as good, so a first bad
    // report does send.
    const bool was = m_primary3DOK.exchange(ok);
    if (was && !ok)
      SendControlDataA(0.0, kordel::kUnset, kordel::kUnset);
  } else if (p == 1 || p == 4) {
    m_secondary3DOK.store(ok);
    // There is no comparison with the earlier state here: each bad report for position 1 or 4
    // sends the zero again.
    if (!ok) {
      const DWORD mode = m_valveControlMode.load();
      // The same mode test as in SetImplementElevation, so the zero travels by the command that
      // carries position 1's elevations.
      if ((mode & 0x10000) && !(mode & 0x40000))
        SendControlDataA(0.0, kordel::kUnset, kordel::kUnset);
      else
        SendControlDataA2ndGPS(0.0, kordel::kUnset, kordel::kUnset);
    }
  }
}

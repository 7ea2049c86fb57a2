#include "dovrel/machine_controllers/WirtgenPLC.h"

#include "dovrel/machine_controllers/WirtgenPLCDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/comms/SerialComms.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/SensorClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "platform/base/Sync.h"
#include "platform/mfc/WinThread.h"
#include "zentha/PlatformInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The operating-system code from which the port's shorter read time-outs are used.
constexpr int kShortTimeOutSystem = 9;
// The fixed addressing bytes 4-13 of the telegram.
constexpr BYTE kFixed[10] = {0x00, 0xFF, 0x00, 0x1A, 0xAE, 0x08, 0x00, 0x1A, 0x06, 0x18};
constexpr int kFirstChecked = 4;
constexpr int kLastChecked = 37;
constexpr int kSteeringAt[2] = {22, 24};
// Elevation word offsets of each side: front point, rear point.
constexpr int kSideWords[2][2] = {{14, 18}, {16, 20}};

XMLComms DefaultSerialRecord()
{
  XMLComms comms;
  comms.ConnectionType = L"Serial Cable";
  comms.BaudRate = {};
  comms.BaudRate[0] = CWirtgenPLC::kBaudRate;
  comms.BaudRateIndex = 0;
  comms.Parity = EVENPARITY;
  return comms;
}

// Side 0 or 1 of an implement position; -1 for the others.
int Side(ImplementControlPosition position)
{
  return position == IMPLEMENT_CONTROL_LEFT ? 0 : position == IMPLEMENT_CONTROL_RIGHT ? 1 : -1;
}

// Front (4) or rear (5) end of a steering position; -1 for the others.
int EndOf(SteeringControlPosition position)
{
  return position == 4 ? 0 : position == 5 ? 1 : -1;
}

int Truncated(double value)
{
  return controller_values::ClampedInt(value, INT32_MIN, INT32_MAX);
}

} // namespace

// ---- the reply reader ----

void CWirtgenPLCReplyReader::Added(std::size_t count)
{
  m_count += std::min(count, Room());
}

std::size_t CWirtgenPLCReplyReader::Append(const BYTE* data, std::size_t size)
{
  const std::size_t taken = std::min(size, Room());
  if (taken)
    std::memcpy(Space(), data, taken);
  m_count += taken;
  return taken;
}

bool CWirtgenPLCReplyReader::Take(BYTE (&block)[kBlock])
{
  if (!Complete())
    return false;
  std::memcpy(block, m_buffer, kBlock);
  std::memmove(m_buffer, m_buffer + kBlock, m_count - kBlock);
  m_count -= kBlock;
  return true;
}

// ---- construction ----

CWirtgenPLC::CWirtgenPLC(CXMLMachineFile&) : m_clock(&CSensorClock::System())
{
  m_comms = new CSerialComms(DefaultSerialRecord());
  m_sendEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Manual reset: the writer sees it however often it wakes.
  m_telegram[0] = 0x68;
  m_telegram[1] = 0x22;
  m_telegram[2] = 0x22;
  m_telegram[3] = 0x68;
  std::memcpy(m_telegram.data() + kFirstChecked, kFixed, sizeof kFixed);
  m_telegram[kStatusByte] = 0x01;
  m_telegram[39] = 0x16;
}

CWirtgenPLC::~CWirtgenPLC()
{
  CloseComms();
  controller_menus::DestroyPage(m_page);
  delete m_keypad;
  delete m_comms;
  CloseHandle(m_sendEvent);
}

DWORD CWirtgenPLC::Now() const
{
  return m_clock.load()->TickCount();
}

void CWirtgenPLC::Pause()
{
  if (m_timing.readPauseMs)
    m_clock.load()->Wait(m_threads.StopEvent(), m_timing.readPauseMs);
}

void CWirtgenPLC::Trace(const std::string& line) const
{
  m_traces.Add(line);
}

std::vector<std::string> CWirtgenPLC::Traces() const
{
  return m_traces.Lines();
}

// ---- link ----

bool CWirtgenPLC::OpenComms()
{
  std::lock_guard open(m_openLock);
  if (m_threads.Running())
    return true;
  if (!m_comms) {
    Trace("CWirtgenPLC::OpenComms m_comms == NULL\r\n");
    return false;
  }
  const COMMTIMEOUTS timeOuts = _operatingsystem() >= kShortTimeOutSystem ? COMMTIMEOUTS{5, 5, 5, 0, 0}
                                                                          : COMMTIMEOUTS{10, 20, 20, 50, 50};
  m_comms->SetCommTimeOuts(timeOuts);
  if (!m_comms->CommsOpen()) {
    Trace("CWirtgenPLC::OpenComms !m_comms->CommsOpen()\r\n");
    return false;
  }
  // Both directions are purged here, before the threads start: a purge in the reader could take
  // the first telegram the writer has just written.
  m_comms->PurgeTXRX();
  {
    std::lock_guard hold(m_sendLock);
    SetControlCommsState(COMMS_CONNECTED);
  }
  // Start takes back the stop of the last close, so a link opened again reads again.
  if (!m_threads.Start(&CWirtgenPLC::ReadThreadProc, &CWirtgenPLC::WriteThreadProc, this)) {
    m_comms->CommsClose();
    SetControlCommsState(COMMS_DISCONNECTED);
    Trace("CWirtgenPLC::OpenComms no threads\r\n");
    return false;
  }
  Trace("CWirtgenPLC::OpenComms exit OK\r\n");
  return true;
}

bool CWirtgenPLC::CloseComms()
{
  std::lock_guard open(m_openLock);
  // A transfer in progress ends when the port closes; the thread then sees the stop.
  m_threads.Stop(
      m_timing.joinLimitMs, "WirtgenPLCReadThread", "WirtgenPLCWriteThread",
      [this](const char* name) { Trace(std::string("CWirtgenPLC::CloseComms ") + name + " did not end in time\r\n"); },
      [this] { m_comms->CommsClose(); });
  if (m_comms)
    m_comms->CommsClose();
  SetControlCommsState(COMMS_DISCONNECTED);
  Trace("CWirtgenPLC::CloseComms exit OK\r\n");
  return true;
}

UINT CWirtgenPLC::ReadThreadProc(LPVOID self)
{
  static_cast<CWirtgenPLC*>(self)->ReadLoop();
  return 0;
}

UINT CWirtgenPLC::WriteThreadProc(LPVOID self)
{
  static_cast<CWirtgenPLC*>(self)->WriteLoop();
  return 0;
}

// Reads until a 40-byte block is held, hands it on and goes on; a failed read drops what is held.
// The stop is looked at before every read, and a read waits at most its time-out.
void CWirtgenPLC::ReadLoop()
{
  try {
    CWirtgenPLCReplyReader reader;
    BYTE block[CWirtgenPLCReplyReader::kBlock];
    while (!m_threads.Stopping()) {
      if (reader.Take(block)) {
        NewCyclicRxPacket(block, static_cast<int>(sizeof block));
        continue;
      }
      DWORD got = 0;
      if (!m_comms->ReadBytes(reader.Space(), static_cast<DWORD>(reader.Room()), &got, m_timing.readTimeOutMs)) {
        reader.Clear();
        Pause();
      } else if (got == 0) {
        Pause();
      } else {
        reader.Added(got);
      }
    }
  } catch (...) {
    Trace("WirtgenPLCReadThread failed\r\n");
  }
  Trace("WirtgenPLCReadThread exit\r\n");
}

// One wake-up sends the latest finished telegram once; wake-ups during a write fold into one.
void CWirtgenPLC::WriteLoop()
{
  try {
    const HANDLE events[2] = {m_sendEvent, m_threads.StopEvent()};
    for (;;) {
      const DWORD result = WaitForMultipleObjects(2, events, FALSE, INFINITE);
      if (m_threads.Stopping() || result != WAIT_OBJECT_0)
        break;
      unsigned char buffer[kTelegramLength];
      int length = 0;
      GetCyclicTxPacket(buffer, sizeof buffer, length);
      DWORD written = 0;
      if (length > 0)
        m_comms->WriteBytes(buffer, static_cast<DWORD>(length), &written);
      // Attempts are counted, whatever the write returned.
      ++m_sent;
    }
  } catch (...) {
    Trace("WirtgenPLCWriteThread failed\r\n");
  }
  Trace("WirtgenPLCWriteThread exit\r\n");
}

void CWirtgenPLC::GetCyclicTxPacket(unsigned char* out, int size, int& length)
{
  length = 0;
  if (!out || size < kTelegramLength)
    return;
  std::lock_guard hold(m_sendLock);
  std::memcpy(out, m_sendCopy.data(), kTelegramLength);
  length = kTelegramLength;
}

void CWirtgenPLC::NewCyclicRxPacket(const unsigned char* bytes, int length)
{
  if (!bytes || length != kTelegramLength)
    return;
  {
    std::lock_guard hold(m_sendLock);
    std::memcpy(m_receiveArea.data(), bytes, kTelegramLength);
  }
  ++m_received;
}

BYTE CWirtgenPLC::Checksum(const unsigned char* telegram)
{
  unsigned sum = 0;
  for (int i = kFirstChecked; i <= kLastChecked; ++i)
    sum += telegram[i];
  return static_cast<BYTE>(sum & 0xFF);
}

void CWirtgenPLC::SendCyclicTxPacket()
{
  std::array<BYTE, kTelegramLength> finished;
  {
    std::lock_guard hold(m_lock);
    m_telegram[kChecksumByte] = Checksum(m_telegram.data());
    finished = m_telegram;
  }
  {
    std::lock_guard hold(m_sendLock);
    m_sendCopy = finished;
  }
  SetEvent(m_sendEvent);
}

// ---- encoding ----

WORD CWirtgenPLC::CommandWord(double command)
{
  return static_cast<WORD>(controller_values::ClampedInt(command, -kNeutral, kWordMax - kNeutral) + kNeutral);
}

void CWirtgenPLC::PutWordLocked(int at, double command)
{
  controller_values::PutInt16(m_telegram.data() + at, CommandWord(command));
}

void CWirtgenPLC::NeutralSideLocked(int side)
{
  for (int at : kSideWords[side])
    PutWordLocked(at, 0.0);
}

void CWirtgenPLC::SetImplementElevation(ImplementControlPosition position, double value, bool)
{
  int at = 0;
  int end = FRONT;
  switch (position) {
  case IMPLEMENT_CONTROL_FRONT: at = 14; break;
  case IMPLEMENT_CONTROL_REAR: at = 16; break;
  case IMPLEMENT_CONTROL_LEFT: at = 18; end = REAR; break;
  case IMPLEMENT_CONTROL_RIGHT: at = 20; end = REAR; break;
  default: return;
  }
  std::lock_guard hold(m_lock);
  PutWordLocked(at, value * m_elevationMultiplier[end] * m_elevationGain[end]);
}

void CWirtgenPLC::SetCrossTrackError(SteeringControlPosition position, double error)
{
  const int end = EndOf(position);
  if (end < 0)
    return;
  std::lock_guard hold(m_lock);
  m_crossTrack[end] = -error;
}

void CWirtgenPLC::SetLegAngle(SteeringControlPosition position, double angle)
{
  const int end = EndOf(position);
  if (end < 0)
    return;
  std::lock_guard hold(m_lock);
  if (m_reversing)
    angle = -angle;
  m_steeringInput[end] = angle;
  const double command =
      std::atan2(m_crossTrack[end], m_halfTrackLength) * m_crossTrackMultiplier[end] * m_crossTrackGain[end] +
      m_steeringMultiplier[end] * angle * m_steeringGain[end];
  PutWordLocked(kSteeringAt[end], command);
}

// ---- the cycle ----

void CWirtgenPLC::SendElevationData()
{
  const DWORD now = Now();
  const bool usingpz[2] = {UsingpzGPSA(), UsingpzGPSB()};
  std::lock_guard hold(m_lock);
  bool fault = false;
  for (int side = 0; side < 2; ++side) {
    if (usingpz[side] && !m_pzGPSOn[side] && m_nopzTimeoutMs != 0) {
      if (static_cast<DWORD>(now - m_lastPzOn[side]) < m_nopzTimeoutMs)
        NeutralSideLocked(side);
      else
        fault = true;
    } else {
      m_lastPzOn[side] = now;
    }
  }
  for (int side = 0; side < 2; ++side) {
    if (m_3DOK[side])
      m_last3DGood[side] = now;
    else if (static_cast<DWORD>(now - m_last3DGood[side]) < k3DSensorHoldMs)
      NeutralSideLocked(side);
    else
      fault = true;
  }
  if (m_stopped) {
    NeutralSideLocked(0);
    NeutralSideLocked(1);
  }
  if (fault)
    m_telegram[kStatusByte] |= kElevationFault;
  else
    m_telegram[kStatusByte] &= static_cast<BYTE>(~kElevationFault);
}

void CWirtgenPLC::SendSteeringData()
{
  const DWORD now = Now();
  {
    std::lock_guard hold(m_lock);
    BYTE* steering = m_telegram.data() + kSteeringAt[FRONT];
    bool fault = false;
    if (m_3DOK[0] && m_3DOK[1]) {
      if (!m_steeringStopped)
        std::memcpy(m_heldSteering.data(), steering, m_heldSteering.size());
      else
        std::memcpy(steering, m_heldSteering.data(), m_heldSteering.size());
    } else if (static_cast<DWORD>(now - m_last3DGood[0]) < k3DSensorHoldMs &&
               static_cast<DWORD>(now - m_last3DGood[1]) < k3DSensorHoldMs) {
      std::memcpy(steering, m_heldSteering.data(), m_heldSteering.size());
    } else {
      fault = true;
    }
    if (fault)
      m_telegram[kStatusByte] |= kSteeringFault;
    else
      m_telegram[kStatusByte] &= static_cast<BYTE>(~kSteeringFault);
  }
  SendCyclicTxPacket();
}

// ---- flags and values ----

void CWirtgenPLC::SetNopzTimeout(DWORD timeoutMs)
{
  std::lock_guard hold(m_lock);
  m_nopzTimeoutMs = timeoutMs;
}

DWORD CWirtgenPLC::NopzTimeout()
{
  std::lock_guard hold(m_lock);
  return m_nopzTimeoutMs;
}

void CWirtgenPLC::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  const int side = Side(position);
  if (side < 0)
    return;
  std::lock_guard hold(m_lock);
  m_3DOK[side] = ok;
}

void CWirtgenPLC::SetpzGPSOn(ImplementControlPosition position, bool on)
{
  const int side = Side(position);
  if (side < 0)
    return;
  std::lock_guard hold(m_lock);
  m_pzGPSOn[side] = on;
}

void CWirtgenPLC::SetCornerOfSorvikTx(ImplementControlPosition position, bool on)
{
  const int side = Side(position);
  if (side < 0)
    return;
  std::lock_guard hold(m_lock);
  m_cornerOfSorvikTx[side] = on;
}

void CWirtgenPLC::SetStopped(bool stopped)
{
  std::lock_guard hold(m_lock);
  m_stopped = stopped;
}

void CWirtgenPLC::SetVelocity(double velocity)
{
  std::lock_guard hold(m_lock);
  m_velocity = velocity;
}

void CWirtgenPLC::SetSteeringStopped(bool stopped)
{
  std::lock_guard hold(m_lock);
  m_steeringStopped = stopped;
}

void CWirtgenPLC::SetReversing(bool reversing)
{
  std::lock_guard hold(m_lock);
  m_reversing = reversing;
}

// ---- diagnostics views ----

void CWirtgenPLC::GetPacketContents(unsigned char* out)
{
  if (!out)
    return;
  {
    std::lock_guard hold(m_lock);
    std::memcpy(out, m_telegram.data(), kTelegramLength);
  }
  std::lock_guard hold(m_sendLock);
  std::memcpy(out + kTelegramLength, m_receiveArea.data(), kTelegramLength);
}

void CWirtgenPLC::GetPacketContents(std::vector<unsigned char>& bytes)
{
  bytes.assign(kPacketContentsLength, 0);
  GetPacketContents(bytes.data());
}

void CWirtgenPLC::GetPacketCounts(int& sent, int& received)
{
  sent = m_sent.load();
  received = m_received.load();
}

void CWirtgenPLC::GetDiagnosticData(double& frontInput, double& frontCrossTrack, double& rearInput,
                                    double& rearCrossTrack, double& velocity, bool& stopped, bool& reversing)
{
  std::lock_guard hold(m_lock);
  frontInput = m_steeringInput[FRONT];
  frontCrossTrack = m_crossTrack[FRONT];
  rearInput = m_steeringInput[REAR];
  rearCrossTrack = m_crossTrack[REAR];
  velocity = m_velocity;
  stopped = m_stopped;
  reversing = m_reversing;
}

// ---- gains and multipliers ----

#define WIRTGEN_PLC_REAL(Getter, Setter, field)                                                           \
  double CWirtgenPLC::Getter()                                                                            \
  {                                                                                                       \
    std::lock_guard hold(m_lock);                                                                         \
    return field;                                                                                         \
  }                                                                                                       \
  void CWirtgenPLC::Setter(double value)                                                                  \
  {                                                                                                       \
    std::lock_guard hold(m_lock);                                                                         \
    field = value;                                                                                        \
  }

WIRTGEN_PLC_REAL(SteeringGainFront, SetSteeringGainFront, m_steeringGain[FRONT])
WIRTGEN_PLC_REAL(SteeringGainRear, SetSteeringGainRear, m_steeringGain[REAR])
WIRTGEN_PLC_REAL(CrossTrackGainFront, SetCrossTrackGainFront, m_crossTrackGain[FRONT])
WIRTGEN_PLC_REAL(CrossTrackGainRear, SetCrossTrackGainRear, m_crossTrackGain[REAR])
#undef WIRTGEN_PLC_REAL

#define WIRTGEN_PLC_MULTIPLIER(Getter, Setter, field)                                                     \
  int CWirtgenPLC::Getter()                                                                               \
  {                                                                                                       \
    std::lock_guard hold(m_lock);                                                                         \
    return Truncated(field);                                                                              \
  }                                                                                                       \
  void CWirtgenPLC::Setter(int value)                                                                     \
  {                                                                                                       \
    std::lock_guard hold(m_lock);                                                                         \
    field = value;                                                                                        \
  }

WIRTGEN_PLC_MULTIPLIER(ElevationMultiplierFront, SetElevationMultiplierFront, m_elevationMultiplier[FRONT])
WIRTGEN_PLC_MULTIPLIER(ElevationMultiplierRear, SetElevationMultiplierRear, m_elevationMultiplier[REAR])
WIRTGEN_PLC_MULTIPLIER(CrossTrackMultiplierFront, SetCrossTrackMultiplierFront, m_crossTrackMultiplier[FRONT])
WIRTGEN_PLC_MULTIPLIER(CrossTrackMultiplierRear, SetCrossTrackMultiplierRear, m_crossTrackMultiplier[REAR])
WIRTGEN_PLC_MULTIPLIER(SteeringMultiplierFront, SetSteeringMultiplierFront, m_steeringMultiplier[FRONT])
WIRTGEN_PLC_MULTIPLIER(SteeringMultiplierRear, SetSteeringMultiplierRear, m_steeringMultiplier[REAR])
#undef WIRTGEN_PLC_MULTIPLIER

void CWirtgenPLC::SetElevationGain(bool front, double gain)
{
  std::lock_guard hold(m_lock);
  m_elevationGain[front ? FRONT : REAR] = gain;
}

double CWirtgenPLC::ElevationGain(bool front)
{
  std::lock_guard hold(m_lock);
  return m_elevationGain[front ? FRONT : REAR];
}

void CWirtgenPLC::SetTrackLength(double length)
{
  std::lock_guard hold(m_lock);
  m_halfTrackLength = length * 0.5;
}

double CWirtgenPLC::TrackLength()
{
  std::lock_guard hold(m_lock);
  return m_halfTrackLength * 2.0;
}

// ---- menus ----

int CWirtgenPLC::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_menuId = firstId;
  if (UsingpzGPSA() || UsingpzGPSB())
    menus.push_back(controller_menus::PzLossTimeEntry(static_cast<UINT>(firstId)));
  return firstId + 1;
}

bool CWirtgenPLC::MenuRequest(UINT id, CWnd** dialog, CWnd*, UINT, UINT&)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  // The keypad has no parent window.
  CWnd* opened = controller_menus::OpenTimeoutKeypad(m_keypad, nullptr, NopzTimeout());
  if (dialog)
    *dialog = opened;
  return true;
}

bool CWirtgenPLC::EndMenuRequest(UINT id, int result, bool& changed)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  DWORD timeoutMs = NopzTimeout();
  if (controller_menus::CloseTimeoutKeypad(m_keypad, result, timeoutMs)) {
    SetNopzTimeout(timeoutMs);
    changed = true;
  }
  return true;
}

void CWirtgenPLC::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  controller_menus::DestroyPage(m_page);
  m_page = new CWirtgenPLCDiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}

void CWirtgenPLC::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}

// ---- machine file ----

void CWirtgenPLC::ToRecord(XMLWirtgenPLC& record)
{
  std::lock_guard hold(m_lock);
  record.NopzTimeout = m_nopzTimeoutMs;
  record.HalfTrackLength = m_halfTrackLength;
  XMLMultipliers& m = record.Multipliers;
  m.SteeringFront = m_steeringMultiplier[FRONT];
  m.SteeringRear = m_steeringMultiplier[REAR];
  m.CrossTrackFront = m_crossTrackMultiplier[FRONT];
  m.CrossTrackRear = m_crossTrackMultiplier[REAR];
  m.ElevationFront = m_elevationMultiplier[FRONT];
  m.ElevationRear = m_elevationMultiplier[REAR];
  m.SteeringGainFront = m_steeringGain[FRONT];
  m.SteeringGainRear = m_steeringGain[REAR];
  m.CrossTrackGainFront = m_crossTrackGain[FRONT];
  m.CrossTrackGainRear = m_crossTrackGain[REAR];
  // The in-radius gains are not used by this controller.
  m.InRadiusCrossTrackGainFront = 1.0;
  m.InRadiusCrossTrackGainRear = 1.0;
  m.ElevationGainFront = m_elevationGain[FRONT];
  m.ElevationGainRear = m_elevationGain[REAR];
}

void CWirtgenPLC::FromRecord(const XMLWirtgenPLC& record)
{
  std::lock_guard hold(m_lock);
  m_nopzTimeoutMs = record.NopzTimeout;
  m_halfTrackLength = record.HalfTrackLength;
  const XMLMultipliers& m = record.Multipliers;
  m_steeringMultiplier[FRONT] = m.SteeringFront;
  m_steeringMultiplier[REAR] = m.SteeringRear;
  m_crossTrackMultiplier[FRONT] = m.CrossTrackFront;
  m_crossTrackMultiplier[REAR] = m.CrossTrackRear;
  m_elevationMultiplier[FRONT] = m.ElevationFront;
  m_elevationMultiplier[REAR] = m.ElevationRear;
  m_steeringGain[FRONT] = m.SteeringGainFront;
  m_steeringGain[REAR] = m.SteeringGainRear;
  m_crossTrackGain[FRONT] = m.CrossTrackGainFront;
  m_crossTrackGain[REAR] = m.CrossTrackGainRear;
  m_elevationGain[FRONT] = m.ElevationGainFront;
  m_elevationGain[REAR] = m.ElevationGainRear;
}

void CWirtgenPLC::BuildXML(CXMLMachineFile& file)
{
  XMLWirtgenPLC record;
  ToRecord(record);
  file.ModifyRecord(record, true, 0, nullptr);
}

// Whatever the read gives (the record defaults when the file holds none) is applied.
void CWirtgenPLC::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLWirtgenPLC record;
  file.ExtractRecord(record, 0, nullptr);
  FromRecord(record);
}

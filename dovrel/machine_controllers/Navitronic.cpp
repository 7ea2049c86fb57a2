/*
 * Translates between a paver model's steering and levelling values and the serial packets of the
 * Navitronic controller. Setters write scaled fields into a cyclic packet under one lock; a send
 * copies that packet to a pending slot and signals an event, on which the writer thread copies the
 * slot out and writes it with no lock held. The reader thread collects bytes in
 * CNavitronicStatusReader, and a delivered packet is decoded into the receive copies and then into
 * the three slope sensors. A mixed mode closes the loop by turning the received cross slope back
 * into an elevation correction.
 */
#include "dovrel/machine_controllers/Navitronic.h"

#include "dovrel/machine_controllers/NavitronicDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/comms/SerialComms.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "platform/base/Sync.h"
#include "platform/mfc/WinThread.h"
#include "zentha/PlatformInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using controller_values::ClampedInt;
using controller_values::GetInt16BE;
using controller_values::GetUInt16BE;
using controller_values::PutInt16BE;
using controller_values::RoundedInt;

namespace {

// Limit of a signed 16-bit field, kept symmetrical so that -32768 is not sent. At the elevation
// scale of 10000 it allows ±3.2767, at the table scale of 1000 ±32.767.
constexpr int kFieldMax = 32767;
constexpr int kCrossSlopeMax = 9999;
constexpr int kVelocityMax = 2000;
constexpr int kWriteBuffer = 128;
// The operating-system code from which the port's shorter read time-outs are used.
constexpr int kShortTimeOutSystem = 9;
// The largest time-out in seconds whose milliseconds still fit the 32-bit field.
constexpr DWORD kMaxTimeoutSeconds = 0xFFFFFFFFu / 1000;

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

XMLComms DefaultSerialRecord()
{
  XMLComms comms;
  comms.ConnectionType = L"Serial Cable";
  comms.BaudRate[0] = 9600;
  comms.BaudRateIndex = 0;
  return comms;
}

// A format that uses only one value may still be given two, because printf ignores surplus
// arguments. Lines longer than 95 characters are cut.
std::string Format(const char* format, unsigned first, unsigned second)
{
  char line[96];
  std::snprintf(line, sizeof line, format, first, second);
  return line;
}

} // namespace

// ---- status packet framing ----

void CNavitronicStatusReader::Added(std::size_t count)
{
  // The cap keeps m_count within the buffer whatever the caller reports. Skipping afterwards
  // leaves the buffer either empty or starting with a status header, so Expected() of a non-empty
  // buffer lies between 12 and 17.
  m_count += std::min(count, Room());
  SkipToHeader();
}

std::size_t CNavitronicStatusReader::Append(const BYTE* data, std::size_t size)
{
  const std::size_t taken = std::min(size, Room());
  // An empty append may come with a null pointer, which memcpy does not allow even for a size of
  // zero.
  if (taken > 0)
    std::memcpy(Space(), data, taken);
  Added(taken);
  return taken;
}

// Moves the remaining bytes to the front: with 20 bytes held and 17 dropped, the last 3 end up at
// index 0. The ranges can overlap, hence memmove, and the cap stops the unsigned subtraction from
// wrapping.
void CNavitronicStatusReader::Drop(std::size_t count)
{
  count = std::min(count, m_count);
  std::memmove(m_buffer, m_buffer + count, m_count - count);
  m_count -= count;
}

void CNavitronicStatusReader::SkipToHeader()
{
  // Counts the junk first and drops it in one go, so the rest of the buffer is moved once. Without
  // a header in the buffer everything goes.
  std::size_t skip = 0;
  while (skip < m_count && !IsStatusHeader(m_buffer[skip]))
    ++skip;
  Drop(skip);
}

CNavitronicStatusReader::Step
CNavitronicStatusReader::Next(const std::function<void(const BYTE*, int)>& deliver)
{
  SkipToHeader();
  if (!Complete())
    return STEP_DROPPED;
  // The length comes from the header alone, so a 0xFF among the values does not end a packet
  // early. For 0xA4 it is 10 + 2 = 12 and the end mark is looked for at index 11; for 0xF4 it is
  // 17 and index 16.
  const std::size_t length = Expected();
  if (m_buffer[length - 1] == 0xFF) {
    // The packet is copied out because Drop moves the following bytes over it. The buffer is
    // already in order for the next step when the callback runs.
    BYTE packet[kCapacity];
    std::memcpy(packet, m_buffer, length);
    Drop(length);
    SkipToHeader();
    if (deliver)
      deliver(packet, static_cast<int>(length));
    return STEP_DELIVERED;
  }
  // Not a packet after all: only its header is dropped, since a good packet may start inside it.
  Drop(1);
  SkipToHeader();
  return STEP_DROPPED;
}

// ---- construction ----

CNavitronic::CNavitronic(CXMLMachineFile& file) : m_clock(&CSensorClock::System())
{
  m_comms = new CSerialComms(DefaultSerialRecord());
  const CString name = L"Navitronic Slope Sensor";
  // The two main sensors share name and axis and differ only in their mount point, which is what
  // GetSlopeSensor chooses by.
  m_slopeSensors[LEFT_MAIN] = new CSlopeSensor(name, SLOPE_AXIS_MAIN, file);
  m_slopeSensors[LEFT_MAIN]->SetMountPoint(SLOPE_MOUNT_IMPLEMENT);
  m_slopeSensors[RIGHT_MAIN] = new CSlopeSensor(name, SLOPE_AXIS_MAIN, file);
  m_slopeSensors[RIGHT_MAIN]->SetMountPoint(SLOPE_MOUNT_IMPLEMENT_SECONDARY);
  m_slopeSensors[CROSS] = new CSlopeSensor(name, SLOPE_AXIS_CROSS, file);
  for (CSlopeSensor* sensor : m_slopeSensors)
    sensor->SetControlInterface(this);
  // Both events are auto-reset and start unsignalled. Several sends before the writer wakes
  // therefore merge into one write, which carries the newest pending packet.
  m_singleReady = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_cyclicReady = CreateEventW(nullptr, FALSE, FALSE, nullptr);

  // The header and end mark of the cyclic packet are set only here; the setters and the clearing
  // fills stay within bytes 1 to 15. Copying to the pending slot gives it valid framing before the
  // first send.
  m_cyclic[0] = kCyclicHeader;
  m_cyclic[kCyclicLength - 1] = 0xFF;
  m_pendingCyclic = m_cyclic;
  m_single[0] = kSingleHeader;
  // Matches m_singleSensor's initial false: SendSingleData writes the same 0x77 when two sensors
  // are in use.
  m_single[7] = 0x77;
  m_single[kSingleLength - 1] = 0xFF;
  m_pendingSingle = m_single;
}

CNavitronic::~CNavitronic()
{
  // The threads use the port, the events and the sensors, so they have to be stopped before any of
  // these is deleted. The diagnostics page goes next, because its source callback holds this
  // object's pointer.
  CloseComms();
  EndDiagnostics();
  delete m_keypad;
  delete m_comms;
  CloseHandle(m_singleReady);
  CloseHandle(m_cyclicReady);
  for (CSlopeSensor*& sensor : m_slopeSensors) {
    delete sensor;
    sensor = nullptr;
  }
}

DWORD CNavitronic::Now() const
{
  return m_clock.load()->TickCount();
}

void CNavitronic::Pause()
{
  // The clock's wait is given the stop event, so that a close need not sit out the pause. A pause
  // of 0 skips the wait altogether.
  if (m_timing.readPauseMs)
    m_clock.load()->Wait(m_threads.StopEvent(), m_timing.readPauseMs);
}

void CNavitronic::Trace(const std::string& line) const
{
  m_traces.Add(line);
}

std::vector<std::string> CNavitronic::Traces() const
{
  return m_traces.Lines();
}

// ---- link ----

bool CNavitronic::OpenComms()
{
  std::lock_guard open(m_openLock);
  // Opening an open link is a no-op that succeeds, and m_openLock keeps a second caller from
  // starting another pair of threads.
  if (m_threads.Running())
    return true;
  if (!m_comms) {
    Trace("CNavitronic::OpenComms m_comms == NULL\r\n");
    return false;
  }
  // Writes are bounded too: without a write time-out a line that takes nothing (flow control, a
  // cable nobody reads) holds the writer in its write, and with it the port and CloseComms.
  const COMMTIMEOUTS timeOuts = _operatingsystem() >= kShortTimeOutSystem ? COMMTIMEOUTS{5, 5, 5, 50, 50}
                                                                          : COMMTIMEOUTS{10, 20, 20, 50, 50};
  // The five values are read interval, read multiplier, read constant, write multiplier and write
  // constant, in milliseconds. By the Win32 rule a write may take multiplier times bytes plus
  // constant: 17 × 50 + 50 = 900 ms for a cyclic packet and 700 ms for a single one.
  m_comms->SetCommTimeOuts(timeOuts);
  if (!m_comms->CommsOpen()) {
    Trace("CNavitronic::OpenComms !m_comms->CommsOpen()\r\n");
    return false;
  }
  // Both directions are purged here, before the threads start, so the purge never takes a
  // packet the writer has just written.
  m_comms->PurgeTXRX();
  {
    // The state is set before the threads start because SendSingleData refuses to queue anything
    // until it reads COMMS_CONNECTED.
    std::lock_guard hold(m_cyclicLock);
    SetControlCommsState(COMMS_CONNECTED);
  }
  // If the threads cannot be started, the port and the connection state are put back, so that a
  // later OpenComms begins from a closed link.
  if (!m_threads.Start(&CNavitronic::ReadThreadProc, &CNavitronic::WriteThreadProc, this)) {
    m_comms->CommsClose();
    SetControlCommsState(COMMS_DISCONNECTED);
    Trace("CNavitronic::OpenComms no threads\r\n");
    return false;
  }
  Trace("CNavitronic::OpenComms exit OK\r\n");
  return true;
}

bool CNavitronic::CloseComms()
{
  // The lock is held while the threads are waited for, so an OpenComms on another thread cannot
  // start new ones halfway through. The call must not come from the reader or the writer, which
  // would be waiting for itself.
  std::lock_guard open(m_openLock);
  // A transfer in progress ends when the port closes; the thread then sees the stop.
  m_threads.Stop(
      m_timing.joinLimitMs, "NavitronicReadThread", "NavitronicWriteThread",
      [this](const char* name) { Trace(std::string("CNavitronic::CloseComms ") + name + " did not end in time\r\n"); },
      [this] { m_comms->CommsClose(); });
  // On an ordinary stop this closes the port. After a thread overran its limit the port may
  // already have been closed from the callback above, so the call can be the second one.
  if (m_comms)
    m_comms->CommsClose();
  SetControlCommsState(COMMS_DISCONNECTED);
  Trace("CNavitronic::CloseComms exit OK\r\n");
  return true;
}

UINT CNavitronic::ReadThreadProc(LPVOID self)
{
  static_cast<CNavitronic*>(self)->ReadLoop();
  return 0;
}

UINT CNavitronic::WriteThreadProc(LPVOID self)
{
  static_cast<CNavitronic*>(self)->WriteLoop();
  return 0;
}

// Reads until the buffer holds the packet its first byte announces, then delivers it or
// resynchronises. A failed read empties the buffer; a failed or empty read marks the PC link not
// OK until the next status packet says otherwise.
void CNavitronic::ReadLoop()
{
  // An exception leaving a thread procedure would take the process down, so whatever is thrown
  // ends the loop here and leaves a trace line.
  try {
    CNavitronicStatusReader reader;
    const auto deliver = [this](const BYTE* packet, int length) { NewCyclicRxPacket(packet, length); };
    while (!m_threads.Stopping()) {
      while (!reader.Complete() && !m_threads.Stopping()) {
        DWORD got = 0;
        // Room() cannot be 0 at this point: an incomplete buffer holds at most 16 of its 100
        // bytes, so the read asks for 84 or more.
        if (!m_comms->ReadBytes(reader.Space(), static_cast<DWORD>(reader.Room()), &got,
                                m_timing.readTimeOutMs)) {
          m_pcOK.store(false);
          reader.Clear();
          Pause();
          continue;
        }
        if (got == 0) {
          // Unlike a failed read, an empty one keeps the bytes already held, so a packet that
          // arrives in two pieces around a time-out is still completed.
          m_pcOK.store(false);
          Pause();
          continue;
        }
        reader.Added(got);
      }
      if (m_threads.Stopping())
        break;
      // The pause comes only when nothing is left over. With bytes remaining, the loop goes on at
      // once and the inner loop reads only if they do not yet make a whole packet.
      if (reader.Next(deliver) == CNavitronicStatusReader::STEP_DELIVERED && reader.Count() == 0)
        Pause();
    }
  } catch (...) {
    Trace("NavitronicReadThread failed\r\n");
  }
  Trace("NavitronicReadThread exit\r\n");
}

// Waits on single-ready, cyclic-ready and stop in that order, so a pending single packet goes
// before a pending cyclic one; the stop flag is looked at on every wake-up, so a machine thread
// that queues without pause cannot keep the writer from stopping.
void CNavitronic::WriteLoop()
{
  try {
    const HANDLE events[3] = {m_singleReady, m_cyclicReady, m_threads.StopEvent()};
    for (;;) {
      const DWORD result = WaitForMultipleObjects(3, events, FALSE, INFINITE);
      Trace(Format("NavitronicWriteThread WaitForMultipleObjects %u %u\r\n", Now(), result));
      // A failed wait returns neither of the two accepted values, so it ends the loop as a stop
      // does instead of spinning.
      if (m_threads.Stopping() || (result != WAIT_OBJECT_0 && result != WAIT_OBJECT_0 + 1))
        break;
      unsigned char buffer[kWriteBuffer];
      int length = 0;
      DWORD written = 0;
      if (result == WAIT_OBJECT_0) {
        // Counted when the writer takes the packet up, before the write, and the write's result is
        // not consulted. The diagnostics figure therefore counts attempts.
        ++m_singleWritten;
        GetSingleTxPacket(buffer, sizeof buffer, length);
        if (length > 0)
          m_comms->WriteBytes(buffer, static_cast<DWORD>(length), &written);
        // The wait resets only the event it returned for. A cyclic event that was set at the same
        // time stays signalled and is served on the next round.
        continue;
      }
      const int count = ++m_cyclicWritten;
      GetCyclicTxPacket(buffer, sizeof buffer, length);
      if (length > 0) {
        // The error byte of the packet that goes out, set before it goes.
        m_lastErrorSent.store(buffer[15]);
        m_comms->WriteBytes(buffer, static_cast<DWORD>(length), &written);
      }
      Trace(Format("NavitronicWriteThread write %u\r\n", static_cast<unsigned>(count), 0));
    }
  } catch (...) {
    Trace("NavitronicWriteThread failed\r\n");
  }
  Trace("NavitronicWriteThread exit\r\n");
}

// Copies under the lock and lets the caller write after it is released, so a slow port does not
// hold up the setters. A null or too small buffer yields length 0, which the writer takes as
// nothing to send.
void CNavitronic::GetCyclicTxPacket(unsigned char* buffer, int size, int& length)
{
  length = 0;
  if (!buffer || size < kCyclicLength)
    return;
  std::lock_guard hold(m_cyclicLock);
  std::memcpy(buffer, m_pendingCyclic.data(), kCyclicLength);
  length = kCyclicLength;
}

void CNavitronic::GetSingleTxPacket(unsigned char* buffer, int size, int& length)
{
  length = 0;
  if (!buffer || size < kSingleLength)
    return;
  std::lock_guard hold(m_singleLock);
  std::memcpy(buffer, m_pendingSingle.data(), kSingleLength);
  length = kSingleLength;
}

std::array<BYTE, CNavitronic::kCyclicLength> CNavitronic::CyclicPacket() const
{
  std::lock_guard hold(m_cyclicLock);
  return m_cyclic;
}

std::array<BYTE, CNavitronic::kSingleLength> CNavitronic::SinglePacket() const
{
  std::lock_guard hold(m_singleLock);
  return m_single;
}

// ---- the cyclic packet ----

void CNavitronic::PutCyclic(int at, int value)
{
  // `at` is the offset of the high byte, and callers clamp the value to 16 bits first. For example
  // -10000 at offset 1 puts 0xD8 in byte 1 and 0xF0 in byte 2.
  PutInt16BE(m_cyclic.data() + at, value);
}

void CNavitronic::QueueCyclicLocked()
{
  // From here on setters may change m_cyclic again without disturbing the packet the writer is
  // about to take.
  m_pendingCyclic = m_cyclic;
  const BYTE* c = m_cyclic.data();
  m_sentCyclicHeader = c[0];
  m_sentVelocityRaw = GetUInt16BE(c + 5);
  // Dividing by -10000 undoes both the scale and the sign change of the setters: an elevation of
  // 0.05 is stored as -500 and reads back as 0.05. The first field holds either a cross slope or a
  // left elevation, so the sensor mode decides which copy is updated, and the other keeps its
  // older value.
  const double first = GetInt16BE(c + 1) / -10000.0;
  if (m_singleSensor.load())
    m_sentSingleSensorValue = first;
  else
    m_sentTwoSensorValue = first;
  m_sentRightElevation = GetInt16BE(c + 3) / -10000.0;
  m_sentRadius = GetInt16BE(c + 7);
  m_sentCrossTrack = GetInt16BE(c + 9) / 1000.0;
  m_sentLeftTable = GetInt16BE(c + 11) / 1000.0;
  m_sentRightTable = GetInt16BE(c + 13) / 1000.0;
  m_sentErrorCode = c[15];
}

void CNavitronic::SendCyclicTxPacket()
{
  {
    std::lock_guard hold(m_cyclicLock);
    QueueCyclicLocked();
  }
  // Signalled after the copy, so the writer finds the new packet, and after the lock is released,
  // so it does not wake only to wait for it.
  SetEvent(m_cyclicReady);
}

// Puts the wire code of `state` into byte 15, judged against the code the writer last sent. If 3
// (pzGPS time-out) went out last and the 3D sensor fails, byte 15 becomes 0; once that packet has
// been taken up m_lastErrorSent is 0, and the next call puts in 11. The change thus needs this to
// be called again after the write. States outside the table leave the byte alone.
void CNavitronic::SetErrorStateLocked(NavitronicErrorState state)
{
  static constexpr BYTE kCodes[6] = {0, 2, 3, 8, 10, 11};
  if (state < 0 || state > ERROR_STATE_3D_SENSOR)
    return;
  const BYTE code = kCodes[state];
  const BYTE last = m_lastErrorSent.load();
  // From one error to another the controller sees one packet without error first.
  m_cyclic[15] = code == 0 || last == 0 || last == code ? code : 0;
}

void CNavitronic::SetErrorState(NavitronicErrorState state)
{
  std::lock_guard hold(m_cyclicLock);
  SetErrorStateLocked(state);
}

// A failed 3D sensor outranks a pzGPS time-out and queues a packet at once instead of waiting for
// the next send. In the other cases only the error byte changes. The caller sets the event on
// true, after it has released the lock.
bool CNavitronic::SetpzErrorStateLocked()
{
  if (!m_3DOK[0] || !m_3DOK[1]) {
    SetErrorStateLocked(ERROR_STATE_3D_SENSOR);
    QueueCyclicLocked();
    return true;
  }
  SetErrorStateLocked(m_pzTimedOut[0] || m_pzTimedOut[1] ? ERROR_STATE_PZGPS_TIMEOUT : ERROR_STATE_NONE);
  return false;
}

void CNavitronic::SetpzErrorState()
{
  bool queued = false;
  {
    std::lock_guard hold(m_cyclicLock);
    queued = SetpzErrorStateLocked();
  }
  if (queued)
    SetEvent(m_cyclicReady);
}

void CNavitronic::SetImplementCrossSlope(ImplementControlPosition, double slope, bool)
{
  // Both flags are copied in one hold of the lock, so they belong to the same SetMixedMode call.
  // The locks below are then taken one after the other, never nested.
  bool first = false;
  bool second = false;
  {
    std::lock_guard hold(m_cyclicLock);
    first = m_mixedFirst;
    second = m_mixedSecond;
    if (!first && !second) {
      // Only fills the field; the packet goes out with the next send. A slope of 0.02 is an angle
      // of about 0.02 radian and gives about -200.
      PutCyclic(1, ClampedInt(std::atan(slope) * -10000.0, -kCrossSlopeMax, kCrossSlopeMax));
      return;
    }
  }
  // A mixed mode steers the other side's elevation from the cross slope instead.
  double received = 0.0;
  {
    std::lock_guard hold(m_receiveLock);
    received = m_receivedCross;
  }
  // m_receivedCross already has its sign inverted, so this sum equals the value FeedSensor gives
  // the cross sensor: offset minus received slope.
  const double reference = received + m_slopeOffset[CROSS].load();
  double distance = 0.0;
  {
    std::lock_guard hold(m_singleLock);
    // Distances come from the last SendSingleData that found the link connected. Before that they
    // hold kNotYet, which is so small that the correction rounds to 0.
    distance = first ? m_sentRightDistance : m_sentLeftDistance;
  }
  // The first mode wins if both are set. With a wanted slope of 0.03, a reference of 0.01 and a
  // distance of 4, the right side gets tan(0.02) × 4, about 0.08, which is sent as -800. The left
  // side has the difference the other way round, since raising it tilts the screed the opposite
  // way.
  if (first)
    SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, std::tan(slope - reference) * distance, false);
  else
    SetImplementElevation(IMPLEMENT_CONTROL_LEFT, std::tan(reference - slope) * distance, false);
}

void CNavitronic::SetImplementElevation(ImplementControlPosition position, double elevation, bool)
{
  bool queued = false;
  {
    std::lock_guard hold(m_cyclicLock);
    int at = 1;
    int side = 0;
    bool holds = true;
    switch (position) {
    case IMPLEMENT_CONTROL_LEFT:
    case IMPLEMENT_CONTROL_FRONT:
      break;
    case IMPLEMENT_CONTROL_RIGHT:
    case IMPLEMENT_CONTROL_REAR:
      at = 3;
      side = 1;
      break;
    case IMPLEMENT_CONTROL_MAIN:
      // MAIN takes the field the cross slope is not steering: the first mode drives the right
      // elevation at 3, leaving 1, and the second drives the left one at 1, leaving 3. Its pzGPS
      // hold uses side 0 in either case.
      at = m_mixedFirst ? 1 : 3;
      break;
    default:
      holds = false;
      break;
    }
    if (holds) {
      // While pzGPS is lost the controller holds (0) until the time-out has run out.
      m_pzTimedOut[side] = false;
      if (!m_pzGPSOn[side]) {
        // With a time-out of 1000 and the loss at tick 5000, the elevation is held at 0 up to tick
        // 6000; from 6001 it passes through and the time-out error is raised. A time-out of 0
        // holds without end. The unsigned difference stays right when the tick count wraps.
        if (m_nopzTimeoutMs != 0 && Now() - m_pzLostTick[side] > m_nopzTimeoutMs)
          m_pzTimedOut[side] = true;
        else
          elevation = 0.0;
      }
    }
    queued = SetpzErrorStateLocked();
    PutCyclic(at, RoundedInt(elevation * -10000.0, -kFieldMax, kFieldMax));
  }
  if (queued)
    SetEvent(m_cyclicReady);
}

void CNavitronic::SetTableExtension(ImplementControlPosition position, double extension)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_cyclicLock);
  PutCyclic(position == IMPLEMENT_CONTROL_LEFT ? 11 : 13,
            RoundedInt(extension * 1000.0, -kFieldMax, kFieldMax));
}

bool CNavitronic::GetTableExtension(ImplementControlPosition position, double& extension, bool& flagA,
                                    bool& flagB)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return false;
  // Flags 0 and 1 belong to the left side, 2 and 3 to the right. They stand for the values 2 to 5
  // of status byte 9, so at most one of the four is set.
  const int first = position == IMPLEMENT_CONTROL_LEFT ? 0 : 2;
  std::lock_guard hold(m_receiveLock);
  extension = position == IMPLEMENT_CONTROL_LEFT ? m_receivedLeftExtension : m_receivedRightExtension;
  flagA = m_extensionFlags[first];
  flagB = m_extensionFlags[first + 1];
  return true;
}

void CNavitronic::SetNopzTimeout(DWORD seconds)
{
  const DWORD now = Now();
  std::lock_guard hold(m_cyclicLock);
  // The cap keeps the product within 32 bits: at most 4294967 seconds become 4294967000 ms.
  m_nopzTimeoutMs = std::min(seconds, kMaxTimeoutSeconds) * 1000;
  // Ends a hold in progress on both sides. The next SetpzGPSOn with false then counts as a new
  // loss and starts the new time-out from its own tick.
  m_pzGPSOn[0] = m_pzGPSOn[1] = true;
  m_pzLostTick[0] = m_pzLostTick[1] = now;
}

DWORD CNavitronic::NopzTimeout()
{
  std::lock_guard hold(m_cyclicLock);
  // Whole seconds only: 1500 ms taken from a machine file reads as 1.
  return m_nopzTimeoutMs / 1000;
}

void CNavitronic::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  // The position is used as an index into two-element arrays below, so no other value may get past
  // this check.
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  const DWORD now = Now();
  bool queued = false;
  {
    std::lock_guard hold(m_cyclicLock);
    if (ok) {
      m_3DFailureTick[position] = 0;
      m_3DOK[position] = true;
    } else {
      // Remembers the first bad report only, with 0 meaning no failure. Bad from tick 7000, the
      // sensor still counts as good at 7999 and as failed at 8000. The grace is judged only when a
      // report arrives, and one good report ends it.
      if (m_3DFailureTick[position] == 0)
        m_3DFailureTick[position] = now;
      m_3DOK[position] = now - m_3DFailureTick[position] < k3DSensorGraceMs;
    }
    queued = SetpzErrorStateLocked();
  }
  if (queued)
    SetEvent(m_cyclicReady);
}

void CNavitronic::SetpzGPSOn(ImplementControlPosition position, bool on)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  const DWORD now = Now();
  std::lock_guard hold(m_cyclicLock);
  // Only the change from on to off stamps the tick; repeated reports of a lost pzGPS would
  // otherwise keep restarting the hold.
  if (m_pzGPSOn[position] && !on)
    m_pzLostTick[position] = now;
  m_pzGPSOn[position] = on;
}

void CNavitronic::SetUseElevationControl(bool use)
{
  std::lock_guard hold(m_cyclicLock);
  m_useElevationControl = use;
  if (!use) {
    // Clears bytes 1 to 6: the cross slope or left elevation, the right elevation and the
    // velocity. The steering fields are left as they are.
    std::fill(m_cyclic.begin() + 1, m_cyclic.begin() + 7, BYTE{0});
    m_cyclic[15] = 0;
  }
}

void CNavitronic::SetUseSteeringControl(bool use)
{
  std::lock_guard hold(m_cyclicLock);
  m_useSteeringControl = use;
  if (!use) {
    // Clears bytes 7 to 14: the radius, the cross-track error and both table extensions.
    std::fill(m_cyclic.begin() + 7, m_cyclic.begin() + 15, BYTE{0});
    m_cyclic[15] = 0;
  }
}

// One packet per control cycle, whichever of the two sends the machine model calls.
void CNavitronic::SendElevationData()
{
  {
    std::lock_guard hold(m_cyclicLock);
    // SendSteeringData tests the same flag the other way round, so only one of the two queues in a
    // cycle. Either one sends the whole packet, elevation and steering fields together.
    if (m_useSteeringControl)
      return;
    QueueCyclicLocked();
  }
  SetEvent(m_cyclicReady);
}

void CNavitronic::SendSteeringData()
{
  {
    std::lock_guard hold(m_cyclicLock);
    if (!m_useSteeringControl)
      return;
    QueueCyclicLocked();
  }
  SetEvent(m_cyclicReady);
}

void CNavitronic::SetCrossTrackError(SteeringControlPosition position, double error)
{
  if (static_cast<int>(position) != 4)
    return;
  std::lock_guard hold(m_cyclicLock);
  PutCyclic(9, RoundedInt(error * 1000.0, -kFieldMax, kFieldMax));
}

void CNavitronic::SetSteerRadius(SteeringControlPosition, double radius)
{
  std::lock_guard hold(m_cyclicLock);
  // A radius of 0 on the wire stands for a straight line. The comparison is exact, so the caller
  // has to pass kStraight itself; other large radii are limited to 32767.
  PutCyclic(7, radius == kStraight ? 0 : RoundedInt(radius, -kFieldMax, kFieldMax));
}

void CNavitronic::SetVelocity(double velocity)
{
  std::lock_guard hold(m_cyclicLock);
  // A velocity of 0.1 gives 600, 0.5 would give 3000 and is limited to 2000, and a negative one
  // gives 0.
  PutCyclic(5, RoundedInt(velocity * 6000.0, 0, kVelocityMax));
}

void CNavitronic::SetMixedMode(bool first, bool second)
{
  std::lock_guard hold(m_cyclicLock);
  m_mixedFirst = first;
  m_mixedSecond = second;
}

bool CNavitronic::IsSingleSensor()
{
  return m_singleSensor.load();
}

bool CNavitronic::PCCommsOK()
{
  return m_pcOK.load();
}

bool CNavitronic::NiveltronicCommsOK()
{
  return m_niveltronicOK.load();
}

// ---- the single packet ----

bool CNavitronic::SendSingleData(double leftDistance, double rightDistance, double stationing,
                                 bool singleSensor)
{
  // Stored even when the link is closed, because QueueCyclicLocked uses the flag to decide which
  // diagnostic copy the first cyclic field belongs to.
  m_singleSensor.store(singleSensor);
  if (ControlCommsState() != COMMS_CONNECTED)
    return false;
  {
    std::lock_guard hold(m_singleLock);
    BYTE* s = m_single.data();
    s[0] = kSingleHeader;
    // Distances are sent in hundredths: 3.25 becomes 325, or 0x01 0x45.
    PutInt16BE(s + 1, ClampedInt(leftDistance * 100.0, -kFieldMax, kFieldMax));
    PutInt16BE(s + 3, ClampedInt(rightDistance * 100.0, -kFieldMax, kFieldMax));
    PutInt16BE(s + 5, m_steeringOffset);
    s[7] = singleSensor ? 0x00 : 0x77;
    // Stationing is sent in tenths as the low 32 bits of a 64-bit value, so a negative one keeps
    // its two's complement form: -12.5 becomes -125, or 0xFFFFFF83.
    controller_values::PutUInt32BE(
        s + 8, static_cast<std::uint32_t>(controller_values::ClampedInt64(stationing * 10.0) & 0xFFFFFFFF));
    s[12] = 0xFF;
    m_pendingSingle = m_single;
    m_sentStationing = stationing;
    // The distances are kept unscaled, because the mixed modes in SetImplementCrossSlope calculate
    // with them.
    m_sentLeftDistance = leftDistance;
    m_sentRightDistance = rightDistance;
    m_sentSingleHeader = s[0];
    m_sentSensorMode = s[7];
  }
  SetEvent(m_singleReady);
  return true;
}

// ---- status packets ----

void CNavitronic::NewCyclicRxPacket(const unsigned char* bytes, int length)
{
  if (!bytes || length < 12)
    return;
  const BYTE header = bytes[0];
  if (header < 0xA0 || (header & 0x0F) != 4)
    return;
  // A packet shorter than its header announces is not read past its end.
  const int kind = header >> 4;
  // This check also covers the reads in the switch below: kinds 0xC and 0xD need index 12 of at
  // least 14 bytes, 0xE and 0xF index 14 of at least 16.
  if (length < kind + 2)
    return;
  // The fields hold slopes times 10000 and are kept as angles: 200 is a slope of 0.02, about 0.02
  // radian.
  const double right = std::atan(GetInt16BE(bytes + 3) / 10000.0);
  const double cross = std::atan(GetInt16BE(bytes + 1) / 10000.0);
  bool slopesOnly = false;
  bool leftValid = false;
  double left = 0.0;
  int status = 0;
  {
    std::lock_guard hold(m_receiveLock);
    m_statusHeader = header;
    m_extensionState = bytes[9];
    m_receivedRightMain = right;
    m_receivedCross = -cross;
    switch (kind) {
    case 0xA:
      status = bytes[10];
      // This kind carries no left slope, so the copy is zeroed and the left sensor is marked
      // invalid further down.
      m_receivedLeftMain = 0.0;
      m_statusByte10 = m_statusByte11 = 0.0;
      break;
    case 0xB:
      // Such a packet updates only the right and cross slopes, the header and byte 9. The status,
      // extensions, flags and left sensor keep what an earlier packet gave them.
      slopesOnly = true;
      break;
    case 0xC:
    case 0xD:
      status = bytes[12];
      m_statusByte10 = static_cast<signed char>(bytes[10]) / 1000.0;
      m_statusByte11 = static_cast<signed char>(bytes[11]) / 1000.0;
      // With one main slope in the packet, both sides get the same value. The longer kinds bring a
      // left slope of their own in bytes 12 and 13.
      left = right;
      leftValid = true;
      break;
    default: // 0xE, 0xF
      status = bytes[14];
      // The cast makes the byte signed before scaling: 0xF6 is -10 and gives -0.010.
      m_statusByte10 = static_cast<signed char>(bytes[10]) / 1000.0;
      m_statusByte11 = static_cast<signed char>(bytes[11]) / 1000.0;
      left = std::atan(GetInt16BE(bytes + 12) / 10000.0);
      leftValid = true;
      break;
    }
    if (leftValid)
      m_receivedLeftMain = left;
    if (!slopesOnly) {
      m_statusByte = status;
      m_receivedLeftExtension = GetUInt16BE(bytes + 5) / 1000.0;
      m_receivedRightExtension = GetUInt16BE(bytes + 7) / 1000.0;
      for (int i = 0; i < 4; ++i)
        m_extensionFlags[i] = bytes[9] == 2 + i;
    }
  }
  // The sensors take their own locks and signal their owners: outside the receive lock.
  FeedSensor(RIGHT_MAIN, right);
  FeedSensor(CROSS, cross);
  if (!slopesOnly) {
    if (leftValid)
      FeedSensor(LEFT_MAIN, left);
    else
      m_slopeSensors[LEFT_MAIN]->SetSlopeValid(false);
    // Any status other than 1 and 6 sets both flags true, which is also how m_pcOK recovers after
    // an empty read. A slopes-only packet carries no status and does not restore it.
    m_niveltronicOK.store(status != 1);
    m_pcOK.store(status != 6);
  }
  // Counted last: whoever sees the count sees all the packet changed.
  ++m_statusPackets;
}

void CNavitronic::FeedSensor(Sensor sensor, double slope)
{
  CSlopeSensor* s = m_slopeSensors[sensor];
  // The sensor gets the offset minus the received angle, so 0.01 and 0.03 give -0.02. The value
  // goes in before the valid flag, so a sensor that turns valid already holds it.
  s->NewSlope(m_slopeOffset[sensor].load() - slope);
  s->SetSlopeValid(true);
}

void CNavitronic::GetDiagnostics(
    int& statusPackets, int& statusHeader, double& crossSlope, double& leftMainSlope, double& leftExtension,
    double& statusByte10, double& rightMainSlope, double& rightExtension, double& statusByte11, int& status,
    int& extensionState, int& cyclicPackets, int& cyclicHeader, int& velocityRaw, double& singleSensorValue,
    double& twoSensorValue, double& rightElevation, double& radius, double& crossTrack, double& leftTable,
    double& rightTable, int& errorCode, int& singlePackets, int& singleHeader, int& steeringOffset,
    double& stationing, double& leftDistance, double& rightDistance, int& sensorMode, bool& singleSensor)
{
  // Read before the values, because the decoder counts a packet after storing it: what is copied
  // below is at least as new as this count. Each locked block is consistent in itself, but the
  // three blocks may come from different moments.
  statusPackets = m_statusPackets.load();
  {
    std::lock_guard hold(m_receiveLock);
    statusHeader = m_statusHeader;
    crossSlope = m_receivedCross;
    leftMainSlope = m_receivedLeftMain;
    leftExtension = m_receivedLeftExtension;
    statusByte10 = m_statusByte10;
    rightMainSlope = m_receivedRightMain;
    rightExtension = m_receivedRightExtension;
    statusByte11 = m_statusByte11;
    status = m_statusByte;
    extensionState = m_extensionState;
  }
  cyclicPackets = m_cyclicWritten.load();
  {
    std::lock_guard hold(m_cyclicLock);
    cyclicHeader = m_sentCyclicHeader;
    velocityRaw = m_sentVelocityRaw;
    singleSensorValue = m_sentSingleSensorValue;
    twoSensorValue = m_sentTwoSensorValue;
    rightElevation = m_sentRightElevation;
    radius = m_sentRadius;
    crossTrack = m_sentCrossTrack;
    leftTable = m_sentLeftTable;
    rightTable = m_sentRightTable;
    errorCode = m_sentErrorCode;
  }
  singlePackets = m_singleWritten.load();
  {
    std::lock_guard hold(m_singleLock);
    singleHeader = m_sentSingleHeader;
    steeringOffset = m_steeringOffset;
    stationing = m_sentStationing;
    leftDistance = m_sentLeftDistance;
    rightDistance = m_sentRightDistance;
    sensorMode = m_sentSensorMode;
  }
  singleSensor = m_singleSensor.load();
}

// ---- slope sensors ----

CSlopeSensor* CNavitronic::GetSlopeSensor(SlopeSensorAxis axis, CString, SlopeSensorMountPoint mount)
{
  // The name is ignored, any main mount other than the secondary one gets the left sensor, and an
  // unknown axis gives null. The controller keeps ownership, so the pointer is good only as long
  // as the controller is.
  CSlopeSensor* sensor = nullptr;
  if (axis == SLOPE_AXIS_CROSS)
    sensor = m_slopeSensors[CROSS];
  else if (axis == SLOPE_AXIS_MAIN)
    sensor = m_slopeSensors[mount == SLOPE_MOUNT_IMPLEMENT_SECONDARY ? RIGHT_MAIN : LEFT_MAIN];
  if (sensor)
    sensor->SetControlInterface(this);
  return sensor;
}

void CNavitronic::GetSlopeSensors(std::vector<CSlopeSensor*>& out)
{
  for (CSlopeSensor* sensor : m_slopeSensors)
    out.push_back(sensor);
}

int CNavitronic::SensorIndex(CSlopeSensor* sensor) const
{
  for (int i = 0; i < 3; ++i)
    if (sensor && m_slopeSensors[i] == sensor)
      return i;
  return -1;
}

void CNavitronic::SetSlopeOffset(CSlopeSensor* sensor, double offset)
{
  const int i = SensorIndex(sensor);
  // A null or foreign sensor is ignored. A new offset reaches the sensor with the next status
  // packet, when FeedSensor reads it.
  if (i >= 0)
    m_slopeOffset[i] = offset;
}

double CNavitronic::GetSlopeOffset(CSlopeSensor* sensor, bool)
{
  const int i = SensorIndex(sensor);
  return i >= 0 ? m_slopeOffset[i].load() : 0.0;
}

// ---- menus ----

int CNavitronic::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_menuId = firstId;
  MenuTree offset;
  offset.commandId = static_cast<UINT>(firstId);
  offset.text = Text(IDS_SET_STEERING_OFFSET);
  menus.push_back(offset);
  if (UsingpzGPSA() || UsingpzGPSB())
    menus.push_back(controller_menus::PzLossTimeEntry(static_cast<UINT>(firstId + 1)));
  // Two ids are reserved even when the pzGPS entry is left out, so the fixed offsets from m_menuId
  // used by MenuRequest and EndMenuRequest hold either way.
  return firstId + 2;
}

bool CNavitronic::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT, UINT&)
{
  const UINT first = static_cast<UINT>(m_menuId.load());
  CWnd* opened = nullptr;
  if (id == first) {
    // One keypad pointer serves both menu entries, so a keypad left from an earlier request is
    // deleted before it is replaced.
    delete m_keypad;
    m_keypad = new CNumericKeypad(parent, 0.0, 0, true, true, false);
    std::lock_guard hold(m_singleLock);
    m_keypad->m_text.Format(L"%d", m_steeringOffset);
    opened = m_keypad;
  } else if (id == first + 1) {
    DWORD timeoutMs = 0;
    {
      std::lock_guard hold(m_cyclicLock);
      timeoutMs = m_nopzTimeoutMs;
    }
    opened = controller_menus::OpenTimeoutKeypad(m_keypad, parent, timeoutMs);
  } else {
    return false;
  }
  if (dialog)
    *dialog = opened;
  return true;
}

bool CNavitronic::EndMenuRequest(UINT id, int result, bool& changed)
{
  const UINT first = static_cast<UINT>(m_menuId.load());
  if (id == first) {
    bool queued = false;
    if (m_keypad && result == IDOK) {
      std::lock_guard hold(m_singleLock);
      // A text that is no whole number keeps the offset the controller has.
      int offset = m_steeringOffset;
      if (controller_values::KeypadClampedInt(m_keypad->m_text, -kFieldMax, kFieldMax, offset)) {
        m_steeringOffset = offset;
        // The offset is patched into both the built and the pending packet and sent right away,
        // with the other fields as they last stood, instead of waiting for the next
        // SendSingleData.
        PutInt16BE(m_single.data() + 5, offset);
        m_pendingSingle = m_single;
        queued = true;
      }
    }
    delete m_keypad;
    m_keypad = nullptr;
    if (queued) {
      SetEvent(m_singleReady);
      changed = true;
    }
    // True says that the id belongs to this controller, even after a cancel; `changed` is touched
    // only when a value was applied.
    return true;
  }
  if (id == first + 1) {
    DWORD timeoutMs = 0;
    if (controller_menus::CloseTimeoutKeypad(m_keypad, result, timeoutMs)) {
      // SetNopzTimeout takes seconds, so a part below one second is dropped, and both sides start
      // again as having pzGPS.
      SetNopzTimeout(timeoutMs / 1000);
      changed = true;
    }
    return true;
  }
  return false;
}

// The diagnostics page of this controller is not part of this library yet: no page is handed out.
// The page reads the diagnostics copies through its source on the UI thread; it goes with
// EndDiagnostics or the controller.
void CNavitronic::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // Removes an earlier page first, since m_page can hold only one. The new page is handed to the
  // caller but remains the controller's to destroy.
  EndDiagnostics();
  m_page = new CNavitronicDiagnosticsDlg(
      [this](NavitronicDiagnostics& d) {
        // The arguments are matched by position alone, and neighbours often share a type, so a
        // swapped pair would compile and show wrong figures. Any change to the parameter list has
        // to be repeated here in the same order.
        GetDiagnostics(d.statusPackets, d.statusHeader, d.crossSlope, d.leftMainSlope, d.leftExtension,
                       d.statusByte10, d.rightMainSlope, d.rightExtension, d.statusByte11, d.statusByte,
                       d.extensionState, d.cyclicPackets, d.cyclicHeader, d.velocityRaw, d.firstFieldSingle,
                       d.firstFieldTwo, d.rightElevation, d.radius, d.crossTrack, d.leftTableExtension,
                       d.rightTableExtension, d.errorCode, d.singlePackets, d.singleHeader, d.steeringOffset,
                       d.stationing, d.leftDistance, d.rightDistance, d.sensorMode, d.singleSensor);
        return true;
      },
      sheet);
  pages.push_back(m_page);
}

void CNavitronic::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}

// ---- machine file ----

void CNavitronic::BuildXML(CXMLMachineFile& file)
{
  XMLNavitronic record;
  record.Comms = XMLComms();
  record.Comms.BaudRate[0] = 9600;
  {
    std::lock_guard hold(m_cyclicLock);
    // Stored in milliseconds, the unit UpdateParametersFromXML reads back, whereas SetNopzTimeout
    // and NopzTimeout work in seconds.
    record.NopzTimeout = m_nopzTimeoutMs;
  }
  record.LeftMainSlopeOffset = m_slopeOffset[LEFT_MAIN].load();
  record.RightMainSlopeOffset = m_slopeOffset[RIGHT_MAIN].load();
  record.CrossSlopeOffset = m_slopeOffset[CROSS].load();
  file.ModifyRecord(record, true, 0, nullptr);
}

// The comms fields of the record are not applied: the link is always the serial cable at 9600
// baud. The time-out is applied when the file holds a record, so the one the cab menu set and
// BuildXML stored is the one the next session starts with.
void CNavitronic::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLNavitronic record;
  const bool read = file.ExtractRecord(record, 0, nullptr);
  // The offsets are assigned whether or not a record was read; without one they come from the
  // freshly built record, while the time-out keeps its present value.
  m_slopeOffset[LEFT_MAIN] = record.LeftMainSlopeOffset;
  m_slopeOffset[RIGHT_MAIN] = record.RightMainSlopeOffset;
  m_slopeOffset[CROSS] = record.CrossSlopeOffset;
  if (read) {
    std::lock_guard hold(m_cyclicLock);
    // Written directly, so unlike SetNopzTimeout this leaves the pzGPS flags and loss ticks alone,
    // and a hold in progress is measured against the new time-out.
    m_nopzTimeoutMs = record.NopzTimeout;
  }
}

/*
 * Polls two slope sensors over one RS-485 transport from a single thread and passes their angles
 * to two CSlopeSensor objects. OpenComms opens the transport and starts PollingThread, which
 * alternates between the addresses: PollSensorAtAddress does one exchange, the halvexbus functions
 * build the request and decode the answer, and the result goes to the sensor of that axis with its
 * offset added. Two events carry the stop request to the thread and its end back. The thread uses
 * the transport, the events and both sensors, so it is joined before any of them is released.
 */
#include "dovrel/slope/HalvexSlopeSensors.h"

#include "dovrel/comms/HalvexRS485Comms.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "platform/base/Handle.h"
#include "platform/base/Sync.h"

#include <algorithm>
#include <numbers>

namespace halvexbus {

std::array<std::uint8_t, 2> Request(std::uint8_t address)
{
  // Address 42 (0x2A) gives the bytes 0x2A 0x8F, address 10 (0x0A) gives 0x0A 0xAF.
  return {address, static_cast<std::uint8_t>(address ^ 0xA5)};
}

std::int16_t DecodeAnswer(const std::uint8_t* bytes, std::size_t count)
{
  if (!bytes || count < 3)
    return kNoReading;
  // The cast drops the carry of the sum. The bytes F0 FF add up to 0x1EF, so the check byte must
  // be EF; the count is then 0xFFF0, which is -16.
  if (static_cast<std::uint8_t>(bytes[0] + bytes[1]) != bytes[2])
    return kNoReading;
  // The low byte comes first: D0 07 becomes 0x07D0, a count of 2000. Going through the unsigned
  // type keeps the bit pattern, so a set top bit makes the count negative.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[1] << 8 | bytes[0]));
}

double SlopeOfCount(std::int16_t count)
{
  constexpr double kLimit = std::numbers::pi / 4;
  // Dividing by a double keeps the fraction: 2000 gives 0.5 radians. The limit takes hold from a
  // count of 3142 (0.7855) upwards, and likewise on the negative side.
  return std::clamp(count / 4000.0, -kLimit, kLimit);
}

} // namespace halvexbus

namespace {

constexpr UINT IDS_HALVEX_SLOPE_SENSORS = 15979;

std::unique_ptr<CCommsAbstractionLayer> BusTransport(WORD portAddress, WORD interrupt)
{
  XMLComms comms;
  comms.RS485Address = portAddress;
  comms.RS485Interrupt = interrupt;
  return std::make_unique<CHalvexRS485Comms>(comms);
}

} // namespace

CHalvexSlopeSensors::CHalvexSlopeSensors(CXMLMachineFile& file, WORD portAddress, WORD interrupt)
    : CHalvexSlopeSensors(file, BusTransport(portAddress, interrupt), CSensorClock::System(), Waits{})
{
}

CHalvexSlopeSensors::CHalvexSlopeSensors(CXMLMachineFile& file,
                                         std::unique_ptr<CCommsAbstractionLayer> transport,
                                         const CSensorClock& clock, const Waits& waits)
    : m_clock(clock), m_waits(waits), m_transport(std::move(transport))
{
  // Auto reset means that one signal ends one wait. A wait that takes the signal without ending
  // the thread has to set it again, or the stop is lost.
  m_stopEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_endedEvent = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // Both sensors carry the same name, so the axis is what tells their machine file records apart.
  m_mainSensor = std::make_unique<CSlopeSensor>(L"Halvex Slope Sensor", SLOPE_AXIS_MAIN, file);
  m_crossSensor = std::make_unique<CSlopeSensor>(L"Halvex Slope Sensor", SLOPE_AXIS_CROSS, file);
}

CHalvexSlopeSensors::~CHalvexSlopeSensors()
{
  // The thread goes first: it may be in the middle of an exchange on the transport, and it still
  // waits on the stop event and sets the ended event.
  StopThread();
  if (m_transport && m_transport->CommsIsOpen())
    m_transport->CommsClose();
  m_transport.reset();
  ::CloseHandle(m_stopEvent);
  ::CloseHandle(m_endedEvent);
}

CString CHalvexSlopeSensors::Identifier() const
{
  return StaticIdentifier();
}

UINT CHalvexSlopeSensors::StringID() const
{
  return IDS_HALVEX_SLOPE_SENSORS;
}

void CHalvexSlopeSensors::BuildXML(CXMLMachineFile&) {}

void CHalvexSlopeSensors::UpdateParametersFromXML(CXMLMachineFile&) {}

CSlopeSensor* CHalvexSlopeSensors::GetSlopeSensor(SlopeSensorAxis axis, CString, SlopeSensorMountPoint)
{
  if (axis == SLOPE_AXIS_MAIN)
    return m_mainSensor.get();
  if (axis == SLOPE_AXIS_CROSS)
    return m_crossSensor.get();
  return nullptr;
}

// Nothing to release: the pointers handed out stay owned by this object and are valid as long as
// it lives.
void CHalvexSlopeSensors::ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) {}

void CHalvexSlopeSensors::GetSlopeSensors(std::vector<CSlopeSensor*>& sensors)
{
  sensors.push_back(m_mainSensor.get());
  sensors.push_back(m_crossSensor.get());
}

bool CHalvexSlopeSensors::OpenComms()
{
  // The transport is opened before the polling thread starts: the thread uses the transport
  // alone, and a thread started first could poll (and lose) the main sensor's first request on a
  // port still being opened, so the bus would hear the cross sensor first. The thread runs even
  // when the open fails; its polls then get no readings.
  const bool opened = m_transport && m_transport->CommsOpen();
  if (opened)
    SetControlCommsState(COMMS_CONNECTED);
  // A second open while the thread exists starts no other one. Both events are reset before a
  // start, since a leftover stop signal would end the new thread at its first wait.
  if (!m_thread.joinable()) {
    ::ResetEvent(m_stopEvent);
    ::ResetEvent(m_endedEvent);
    m_thread = std::thread([this] { PollingThread(); });
  }
  return opened;
}

bool CHalvexSlopeSensors::CloseComms()
{
  // Joining the thread before closing keeps a poll from running on a closed transport.
  StopThread();
  const bool closed = m_transport && m_transport->CommsClose();
  if (closed)
    SetControlCommsState(COMMS_DISCONNECTED);
  return closed;
}

void CHalvexSlopeSensors::StopThread()
{
  if (!m_thread.joinable())
    return;
  ::SetEvent(m_stopEvent);
  // The thread ends at its next wait; one that takes longer is reported and still joined.
  m_stoppedLate = ::WaitForSingleObject(m_endedEvent, m_waits.StopWait) != WAIT_OBJECT_0;
  m_thread.join();
}

void CHalvexSlopeSensors::PollingThread()
{
  bool main = true;
  for (;;) {
    // One wait serves as both the pause between polls and the check for a stop, so a stop request
    // cuts the pause short.
    const DWORD result = m_clock.Wait(m_stopEvent, m_waits.PollPause);
    if (result == WAIT_OBJECT_0)
      break;
    if (result != WAIT_TIMEOUT)
      continue;
    const std::int16_t count = PollSensorAtAddress(main ? halvexbus::kMainAddress : halvexbus::kCrossAddress);
    if (count != halvexbus::kNoReading) {
      const double slope = halvexbus::SlopeOfCount(count);
      if (main)
        NewMainfallSlope(slope);
      else
        NewCrossfallSlope(slope);
    }
    // The turn passes on after a failed poll too, so a silent sensor does not keep the other from
    // being asked.
    main = !main;
  }
  ::SetEvent(m_endedEvent);
}

std::int16_t CHalvexSlopeSensors::PollSensorAtAddress(std::uint8_t address)
{
  if (!m_transport)
    return halvexbus::kNoReading;
  // Drops what is left from the previous exchange; a late answer of the other sensor would
  // otherwise be taken for this one's.
  m_transport->PurgeTXRX();
  const std::array<std::uint8_t, 2> request = halvexbus::Request(address);
  DWORD written = 0;
  m_transport->WriteBytes(request.data(), static_cast<DWORD>(request.size()), &written);
  // A stop during the pause is seen by the thread's next wait.
  if (m_clock.Wait(m_stopEvent, m_waits.AnswerPause) == WAIT_OBJECT_0)
    ::SetEvent(m_stopEvent);
  std::uint8_t answer[3] = {};
  DWORD read = 0;
  if (!m_transport->ReadBytes(answer, sizeof answer, &read, m_waits.AnswerTimeout))
    return halvexbus::kNoReading;
  if (read < 3)
    return halvexbus::kNoReading;
  const std::int16_t count = halvexbus::DecodeAnswer(answer, read);
  if (static_cast<std::uint8_t>(answer[0] + answer[1]) != answer[2])
    m_transport->PurgeRX();
  return count;
}

void CHalvexSlopeSensors::NewMainfallSlope(double slope)
{
  // Runs on the polling thread. An offset of 0.01 and a measured 0.5 are reported as 0.51; a
  // sensor without a controller has the offset 0.
  m_mainSensor->NewSlope(m_mainSensor->GetOffset(false) + slope);
}

void CHalvexSlopeSensors::NewCrossfallSlope(double slope)
{
  m_crossSensor->NewSlope(m_crossSensor->GetOffset(false) + slope);
}

#include "dovrel/comms/ExternalUDPDataInterface.h"

#include "dovrel/comms/UDPComms.h"
#include "dovrel/sensor/SensorClock.h"
#include "platform/base/Thread.h"
#include "platform/mfc/WinThread.h"
#include "platform/net/Winsock.h"
#include "zentha/DebugOutput.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kHeader = 4;

WORD Word(const unsigned char* bytes)
{
  return static_cast<WORD>(bytes[0] | (bytes[1] << 8));
}

void PutWord(unsigned char* bytes, WORD value)
{
  bytes[0] = static_cast<unsigned char>(value & 0xFF);
  bytes[1] = static_cast<unsigned char>(value >> 8);
}

bool SameIds(const ExternalUDPDataPacket& request, const std::vector<WORD>& ids)
{
  return request.Packets.size() == ids.size() &&
         std::equal(ids.begin(), ids.end(), request.Packets.begin(),
                    [](WORD id, const ExternalUDPDataPacket::Entry& entry) { return entry.Id == id; });
}

} // namespace

CExternalUDPDataInterface::CExternalUDPDataInterface(unsigned short identity,
                                                     const ExternalUDPDataSettings& settings)
    : m_settings(settings)
{
  XMLComms comms;
  comms.ConnectionType = CUDPComms::StaticIdentifier();
  comms.ListenIPAddress = inet_addr(m_settings.LocalAddress.c_str());
  comms.ListenPort = m_settings.LocalPort;
  comms.DestinationIPAddress = 0;
  comms.DestinationPort = m_settings.PeerPort;
  m_comms = std::make_unique<CUDPComms>(comms);
  CommsWaits waits = m_comms->Waits();
  waits.UdpOpenRetryPause = m_settings.OpenRetryPauseMs;
  m_comms->SetWaits(waits);
  // Requesters are not known beforehand: the transport hears every sender on the port.
  m_comms->HearAnySender();

  m_queuedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);

  m_identifyRequest.SendOnNewData = true;
  m_identifyRequest.Packets.push_back({0, kIdentity});
  unsigned char payload[2];
  PutWord(payload, identity);
  // The identity is served before any data arrives.
  m_latest[kIdentity] = MakePacket(kIdentity, payload, sizeof payload);
}

CExternalUDPDataInterface::~CExternalUDPDataInterface()
{
  CloseComms();
  CloseHandle(m_queuedEvent);
  CloseHandle(m_stopEvent);
}

const CSensorClock& CExternalUDPDataInterface::Clock() const
{
  return m_clock ? *m_clock : CSensorClock::System();
}

std::vector<unsigned char> CExternalUDPDataInterface::MakePacket(WORD id, const unsigned char* payload,
                                                                 WORD length)
{
  std::vector<unsigned char> packet(kHeader + length);
  PutWord(packet.data(), id);
  PutWord(packet.data() + 2, length);
  if (length > 0)
    std::copy_n(payload, length, packet.data() + kHeader);
  return packet;
}

bool CExternalUDPDataInterface::HeadingTenths(double radians, WORD& tenths)
{
  if (!std::isfinite(radians))
    return false;
  double degrees = std::fmod(radians * 180.0 / kPi, 360.0);
  if (degrees < 0.0)
    degrees += 360.0;
  // A value just below 360 can round up to 3600 tenths: it stays the last tenth.
  tenths = static_cast<WORD>(std::min(std::trunc(degrees * 10.0), 3599.0));
  return true;
}

bool CExternalUDPDataInterface::SpeedCode(double speed, WORD& code)
{
  if (!std::isfinite(speed))
    return false;
  // The low 16 bits of the truncated value, two's complement, for any finite speed.
  double low = std::fmod(std::trunc(speed * 1000.0), 65536.0);
  if (low < 0.0)
    low += 65536.0;
  code = static_cast<WORD>(low);
  return true;
}

bool CExternalUDPDataInterface::OpenComms()
{
  std::lock_guard open(m_openLock);
  if (m_receiveThread || m_sendThread)
    return true;
  if (!m_comms || !m_comms->CommsOpen())
    return false;
  {
    std::lock_guard hold(m_lock);
    SetControlCommsState(COMMS_CONNECTED);
  }
  m_stop = false;
  ResetEvent(m_stopEvent);
  m_receiveThread = AfxBeginThread(&CExternalUDPDataInterface::ReceiveThreadProc, this,
                                   THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  m_sendThread = AfxBeginThread(&CExternalUDPDataInterface::SendThreadProc, this, THREAD_PRIORITY_NORMAL, 0,
                                CREATE_SUSPENDED);
  for (CWinThread* thread : {m_receiveThread, m_sendThread})
    if (thread) {
      thread->m_bAutoDelete = FALSE;
      thread->ResumeThread();
    }
  if (m_receiveThread && m_sendThread)
    return true;
  // Half an interface serves nobody: the thread that did start is stopped again.
  Trace("CExternalUDPDataInterface::OpenComms a thread could not be started\r\n");
  Stop();
  return false;
}

void CExternalUDPDataInterface::JoinThread(CWinThread*& thread, const char* name)
{
  if (!thread)
    return;
  if (WaitForSingleObject(thread->m_hThread, m_settings.JoinLimitMs) != WAIT_OBJECT_0) {
    Trace(std::string("CExternalUDPDataInterface::CloseComms the ") + name +
          " thread did not end in time\r\n");
    // It still uses this object: it is waited for, never left running or killed.
    WaitForSingleObject(thread->m_hThread, INFINITE);
  }
  delete thread;
  thread = nullptr;
}

bool CExternalUDPDataInterface::CloseComms()
{
  std::lock_guard open(m_openLock);
  Stop();
  return true;
}

void CExternalUDPDataInterface::Stop()
{
  m_stop = true;
  SetEvent(m_stopEvent);
  // The send thread waits on the queued event: it wakes, sees the stop flag and ends.
  SetEvent(m_queuedEvent);
  JoinThread(m_receiveThread, "receive");
  JoinThread(m_sendThread, "send");
  if (m_comms)
    m_comms->CommsClose();
  SetControlCommsState(COMMS_DISCONNECTED);
}

UINT CExternalUDPDataInterface::ReceiveThreadProc(LPVOID param)
{
  static_cast<CExternalUDPDataInterface*>(param)->ReceiveLoop();
  return 0;
}

UINT CExternalUDPDataInterface::SendThreadProc(LPVOID param)
{
  static_cast<CExternalUDPDataInterface*>(param)->SendLoop();
  return 0;
}

void CExternalUDPDataInterface::ReceiveLoop()
{
  m_comms->PurgeTXRX();
  std::vector<unsigned char> buffer(kDatagramLimit);
  while (!m_stop.load()) {
    try {
      DWORD read = 0;
      const DWORD sender = m_comms->ReadAnyBytes(buffer.data(), static_cast<DWORD>(buffer.size()), &read,
                                                 static_cast<int>(m_settings.ReadTimeoutMs));
      if (sender == 0 || read == 0 || read < kHeader) {
        // Nothing came, or too little to be a packet: dropped after a pause.
        WaitForSingleObject(m_stopEvent, m_settings.IdlePauseMs);
        continue;
      }
      ParseDatagram(sender, buffer.data(), std::min<std::size_t>(read, buffer.size()));
    } catch (const std::exception& error) {
      Trace(std::string("CExternalUDPDataInterface receive pass failed: ") + error.what() + "\r\n");
    } catch (...) {
      Trace("CExternalUDPDataInterface receive pass failed\r\n");
    }
  }
}

void CExternalUDPDataInterface::ParseDatagram(DWORD address, unsigned char* data, std::size_t count)
{
  if (count < kHeader || count > kDatagramLimit)
    return;
  // A datagram shorter than its first packet is dropped whole.
  if (count < Word(data + 2) + kHeader)
    return;
  std::size_t at = 0;
  while (count - at >= kHeader && !m_stop.load()) {
    const std::size_t size = Word(data + at + 2) + kHeader;
    if (count - at < size)
      break;
    ParseReceivedPacket(address, data + at, static_cast<int>(size));
    at += size;
  }
}

void CExternalUDPDataInterface::ParseReceivedPacket(DWORD address, unsigned char* data, int length)
{
  if (data == nullptr || length < static_cast<int>(kHeader))
    return;
  const WORD id = Word(data);
  const std::size_t payloadLength = Word(data + 2);
  if (static_cast<std::size_t>(length) > payloadLength + kHeader)
    return;
  // Only the bytes given are read, whatever the header says.
  const std::size_t count = static_cast<std::size_t>(length) - kHeader;
  const unsigned char* payload = data + kHeader;
  switch (id) {
  case kStartStreaming:
    if (count > 4)
      ParseStartStreaming(address, payload, count);
    return;
  case kStopStreaming:
    if (count > 3)
      ParseStopStreaming(address, payload, count);
    return;
  case kIdentify:
    // The reply port is the payload: a shorter identify has none and is dropped.
    if (count >= 2) {
      std::lock_guard hold(m_lock);
      m_identifyRequest.Address = address;
      m_identifyRequest.Port = Word(payload);
      Enqueue(m_identifyRequest);
    }
    return;
  default:
    ParseUnknownPacket(data, length);
    return;
  }
}

void CExternalUDPDataInterface::ParseUnknownPacket(unsigned char*, int) {}

void CExternalUDPDataInterface::ParseIds(const unsigned char* payload, std::size_t count,
                                         std::vector<WORD>& ids)
{
  for (std::size_t at = 3; at + 2 <= count; at += 2)
    ids.push_back(Word(payload + at));
}

void CExternalUDPDataInterface::ParseStartStreaming(DWORD address, const unsigned char* payload,
                                                    std::size_t count)
{
  ExternalUDPDataPacket request;
  request.Address = address;
  request.Port = Word(payload);
  request.SendOnNewData = payload[2] == 0;
  std::vector<WORD> ids;
  ParseIds(payload, count, ids);
  for (WORD id : ids)
    request.Packets.push_back({0, id});

  // The look-up and the append are one step, so two requests alike never both go in.
  std::lock_guard hold(m_lock);
  for (ExternalUDPDataPacket& existing : m_requests)
    if (existing.Address == address && existing.Port == request.Port && SameIds(existing, ids)) {
      // A repeated start only switches the mode.
      existing.SendOnNewData = request.SendOnNewData;
      return;
    }
  if (m_requests.size() >= m_settings.RequestLimit) {
    ++m_refusedRequests;
    return;
  }
  m_requests.push_back(std::move(request));
}

void CExternalUDPDataInterface::ParseStopStreaming(DWORD address, const unsigned char* payload,
                                                   std::size_t count)
{
  const WORD port = Word(payload);
  std::vector<WORD> ids;
  ParseIds(payload, count, ids);
  const bool all = ids.size() == 1 && ids[0] == 0;
  std::lock_guard hold(m_lock);
  std::erase_if(m_requests, [&](const ExternalUDPDataPacket& request) {
    return request.Address == address && request.Port == port && (all || SameIds(request, ids));
  });
}

bool CExternalUDPDataInterface::Enqueue(const ExternalUDPDataPacket& request)
{
  if (m_sendQueue.size() >= m_settings.QueueLimit) {
    ++m_refusedQueued;
    return false;
  }
  m_sendQueue.push_back(request);
  SetEvent(m_queuedEvent);
  return true;
}

void CExternalUDPDataInterface::NewDataAvailable(unsigned short id, std::vector<unsigned char> packet)
{
  std::lock_guard hold(m_lock);
  m_latest[id] = std::move(packet);
  for (ExternalUDPDataPacket& request : m_requests) {
    const auto entry = std::find_if(request.Packets.begin(), request.Packets.end(),
                                    [&](const ExternalUDPDataPacket::Entry& e) { return e.Id == id; });
    if (entry == request.Packets.end())
      continue;
    entry->Fresh = 1;
    if (!request.SendOnNewData)
      continue;
    if (std::all_of(request.Packets.begin(), request.Packets.end(),
                    [](const ExternalUDPDataPacket::Entry& e) { return e.Fresh != 0; })) {
      for (ExternalUDPDataPacket::Entry& e : request.Packets)
        e.Fresh = 0;
      Enqueue(request);
    }
  }
}

void CExternalUDPDataInterface::SendPacket(ExternalUDPDataPacket& request)
{
  std::vector<unsigned char> datagram;
  datagram.reserve(kDatagramLimit);
  for (const ExternalUDPDataPacket::Entry& entry : request.Packets) {
    const auto latest = m_latest.find(entry.Id);
    if (latest == m_latest.end())
      continue;
    if (datagram.size() + latest->second.size() > kDatagramLimit)
      continue;
    datagram.insert(datagram.end(), latest->second.begin(), latest->second.end());
  }
  if (datagram.empty())
    return;
  DWORD written = 0;
  // A failed send is not retried: the next round brings newer data.
  m_comms->WriteBytesTo(request.Address, request.Port, datagram.data(), static_cast<DWORD>(datagram.size()),
                        &written);
}

void CExternalUDPDataInterface::SendQueued()
{
  while (!m_sendQueue.empty()) {
    SendPacket(m_sendQueue.front());
    m_sendQueue.pop_front();
  }
}

void CExternalUDPDataInterface::SendLoop()
{
  while (!m_stop.load()) {
    const DWORD result = Clock().Wait(m_queuedEvent, m_settings.SendPeriodMs);
    if (m_stop.load())
      break;
    if (result != WAIT_OBJECT_0 && result != WAIT_TIMEOUT)
      break; // a failed wait ends the thread
    try {
      std::lock_guard hold(m_lock);
      SendQueued();
      if (result == WAIT_TIMEOUT)
        for (ExternalUDPDataPacket& request : m_requests)
          if (!request.SendOnNewData)
            SendPacket(request);
    } catch (const std::exception& error) {
      Trace(std::string("CExternalUDPDataInterface send pass failed: ") + error.what() + "\r\n");
    } catch (...) {
      Trace("CExternalUDPDataInterface send pass failed\r\n");
    }
  }
}

void CExternalUDPDataInterface::SetMachinePosition(double first, double second, double third)
{
  unsigned char payload[24];
  const double values[3] = {first, second, third};
  for (int i = 0; i < 3; ++i) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(values[i]);
    for (int b = 0; b < 8; ++b)
      payload[i * 8 + b] = static_cast<unsigned char>(bits >> (8 * b));
  }
  NewDataAvailable(kMachinePosition, MakePacket(kMachinePosition, payload, sizeof payload));
}

void CExternalUDPDataInterface::NewWordAvailable(WORD id, WORD value)
{
  unsigned char payload[2];
  PutWord(payload, value);
  NewDataAvailable(id, MakePacket(id, payload, sizeof payload));
}

void CExternalUDPDataInterface::SetImplementHeading(double heading)
{
  WORD tenths = 0;
  if (HeadingTenths(heading, tenths))
    NewWordAvailable(kImplementHeading, tenths);
}

void CExternalUDPDataInterface::SetMachineSpeed(double speed)
{
  WORD code = 0;
  if (SpeedCode(speed, code))
    NewWordAvailable(kMachineSpeed, code);
}

std::size_t CExternalUDPDataInterface::RequestCount() const
{
  std::lock_guard hold(m_lock);
  return m_requests.size();
}

std::size_t CExternalUDPDataInterface::QueuedCount() const
{
  std::lock_guard hold(m_lock);
  return m_sendQueue.size();
}

std::vector<ExternalUDPDataPacket> CExternalUDPDataInterface::Requests() const
{
  std::lock_guard hold(m_lock);
  return m_requests;
}

void CExternalUDPDataInterface::Trace(const std::string& line) const
{
  qelv_util::DebugOutput(CString(line.c_str()));
  std::lock_guard hold(m_logLock);
  m_log.push_back(line);
  while (m_log.size() > kLogLines)
    m_log.pop_front();
}

std::vector<std::string> CExternalUDPDataInterface::Log() const
{
  std::lock_guard hold(m_logLock);
  return {m_log.begin(), m_log.end()};
}

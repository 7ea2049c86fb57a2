// CKordel: opening and closing the link, the connect and read threads, the request and
// acknowledgement exchange and the fire-and-forget senders.
#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/elevation2d/LaserReceiver.h"
#include "dovrel/elevation2d/SonicSensor.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/kordel/KordelSensors.h"
#include "platform/base/Sync.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace {
// The bytes one read of the link asks for: several packets.
constexpr std::size_t kReadBlock = 512;
// Requests the replay still takes into the queue after those queued when it began: one queue's worth.
constexpr std::size_t kReplayJoining = CKordel::kMaxPending + 1;
// The waits of `openAckWait` the opening gives the box to answer its firmware query.
constexpr long long kOpenReplyWaits = 10;
constexpr std::uint8_t kTcpKeepAlive[] = {0x02, 0x00, 0x00, 0x00, 0x03};
} // namespace

bool CKordel::OpenComms()
{
  if (ControlCommsState() != COMMS_DISCONNECTED)
    return true;
  CommsClose();
  m_stop.store(false);
  ::ResetEvent(m_wakeEvent);
  {
    // Emptied while nothing can join it (the state says disconnected): a request queued once the
    // state says connecting is replayed, never dropped.
    CSingleLock hold(&m_queueLock, TRUE);
    m_pending.clear();
    m_replayDue = true;
    m_replayClosing = false;
  }
  SetControlCommsState(COMMS_CONNECTING);
  {
    CSingleLock hold(&m_writeLock, TRUE);
    CCommsAbstractionLayer* transport = m_transport.release();
    bool reopen = false;
    CCommsAbstractionLayer::ChangeCommsObject(Parameters().Comms, &transport, reopen);
    if (transport && m_timing.transportWaits)
      transport->SetWaits(*m_timing.transportWaits);
    m_transport.reset(transport);
  }
  ::ResetEvent(m_connectDone);
  m_connectThread = std::thread([this] { ConnectThread(); });
  Trace("Kordel connect thread created\r\n");
  return true;
}

bool CKordel::CloseComms()
{
  if (ControlCommsState() != COMMS_DISCONNECTED) {
    CommsClose();
    SetControlCommsState(COMMS_DISCONNECTED);
  }
  ClearPending();
  return true;
}

bool CKordel::CommsDisconnected()
{
  return ControlCommsState() == COMMS_DISCONNECTED || ::WaitForSingleObject(m_readDone, 0) == WAIT_OBJECT_0;
}

bool CKordel::ShouldRetryCommsOpen() { return m_failedOpens.load() < 5; }

void CKordel::ClearPending()
{
  CSingleLock hold(&m_queueLock, TRUE);
  ClearPendingLocked();
}

void CKordel::ClearPendingLocked()
{
  m_pending.clear();
  m_replayDue = false;
  m_replayClosing = false;
}

bool CKordel::JoinBounded(std::thread& thread, const char* name)
{
  if (!thread.joinable())
    return true;
  HANDLE done = thread.get_id() == m_connectThread.get_id() ? m_connectDone : m_readDone;
  const bool inTime = ::WaitForSingleObject(done, m_timing.joinLimit) == WAIT_OBJECT_0;
  if (!inTime) {
    std::string text = std::string("Kordel ") + name + " thread did not end in time\r\n";
    Trace(text.c_str());
  }
  // The transport is closed and the stop flag set, so the thread's reads end; the join follows.
  thread.join();
  return inTime;
}

void CKordel::CommsClose()
{
  const bool onConnectThread = m_connectThread.joinable() && m_connectThread.get_id() == std::this_thread::get_id();
  if (CommsIsOpen()) {
    // Sent at once: a queue the close drops holds nothing this must follow.
    SendStreamRequest(false);
    if (m_zodivoMode.load())
      CloseZodivoPipe();
  }
  m_stop.store(true);
  ::SetEvent(m_wakeEvent);
  {
    CSingleLock hold(&m_writeLock, TRUE);
    if (m_transport)
      m_transport->CommsClose();
  }
  if (!onConnectThread && m_connectThread.joinable()) {
    JoinBounded(m_connectThread, "connect");
    Trace("Kordel connect thread deleted\r\n");
  }
  if (m_readThread.joinable() && m_readThread.get_id() != std::this_thread::get_id())
    JoinBounded(m_readThread, "read");
  CSingleLock hold(&m_dataLock, TRUE);
  m_sensorData.flags = 0;
}

void CKordel::ConnectThread()
{
  {
    CSingleLock hold(&m_queueLock, TRUE);
    m_connectThreadId = std::this_thread::get_id();
  }
  bool ok = false;
  try {
    ok = OpenCommsInternal();
  } catch (...) {
    Trace("Kordel connect thread failed\r\n");
  }
  {
    CSingleLock hold(&m_queueLock, TRUE);
    m_connectThreadId = std::thread::id();
    // A connect that failed or threw part-way leaves no replay due: otherwise every later
    // request would join a queue nothing sends (the next open empties it either way).
    if (!ok)
      ClearPendingLocked();
  }
  if (!ok)
    m_failedOpens.fetch_add(1);
  ::SetEvent(m_connectDone);
}

bool CKordel::OpenCommsInternal()
{
  m_commsInterrupted.store(0);
  if (!m_transport || m_stop.load())
    return false;
  if (ControlCommsState() == COMMS_CONNECTED)
    return true;
  CSingleLock open(&m_openLock, TRUE);
  // A failed opening closes the link it opened: nothing reads it, and the close that follows finds
  // the driver disconnected and leaves the link alone, so the port or connection stayed held.
  auto fail = [&] {
    Trace("Kordel CommsOpen failed\r\n");
    {
      CSingleLock hold(&m_writeLock, TRUE);
      m_transport->CommsClose();
    }
    SetControlCommsState(COMMS_DISCONNECTED);
    return false;
  };
  m_transport->CommsClose();
  std::uint8_t query[kordel::kPacketCapacity];
  kordel::AssembleCommand(KORDEL_GetFirmwareVersion, nullptr, query);
  const unsigned long length = RepackageCommand(query, kordel::kPacketCapacity);
  if (!m_transport->CommsOpen() || m_stop.load())
    return fail();
  // Stale input goes; the UDP transport also starts keeping the box's datagrams only from here.
  m_transport->PurgeRX();
  if (!WritePacket(query, length))
    return fail();
  std::uint8_t reply[kordel::kPacketCapacity];
  DWORD got = 0;
  if (!AwaitOpenReply(reply, sizeof reply, got))
    return fail();
  bool acknowledged = false;
  for (DWORD i = 0; i < got; ++i) {
    if (reply[i] != kordel::kETX)
      continue;
    SetAcknowledgement(0, false, 0);
    if (DecodePacket(reply, i) == kordel::PACKET_Acknowledge) {
      const Acknowledgement ack = LastAcknowledgement();
      m_firmwareVersion.store(ack.value);
      acknowledged = true;
    }
    break;
  }
  SetControlCommsState(COMMS_CONNECTED);
  Trace("Kordel CommsOpen OK");
  ::ResetEvent(m_readDone);
  ::ResetEvent(m_readExitEvent);
  m_readThread = std::thread([this] { ReadThread(); });
  if (m_zodivoMode.load()) {
    ChangeSerialOneBaud(38400);
    OpenZodivoPipe(38400);
  }
  {
    CSingleLock hold(&m_dataLock, TRUE);
    m_sensorData.flags = 0;
  }
  m_leftLaser->SetLaserElevation(0.0);
  m_rightLaser->SetLaserElevation(0.0);
  if (!ReplayPending())
    return false;
  {
    CSingleLock hold(&m_setpointLock, TRUE);
    m_elevationOffset = {kordel::kUnset, kordel::kUnset};
  }
  {
    CSingleLock hold(&m_dataLock, TRUE);
    m_elevationMisses = {100, 100};
    m_lpsPositionMisses = {100, 100, 100};
    m_lpsControlMisses = {100, 100, 100, 100};
  }
  SetupParameters();
  if (!acknowledged) {
    std::uint16_t version = 0;
    if (Exchange(KORDEL_GetFirmwareVersion, nullptr, &version))
      m_firmwareVersion.store(version);
  }
  SendAndReceive(KORDEL_GetBoardSerialNumber, nullptr);
  SendAndReceive(KORDEL_GetAssemblySerialNumber, nullptr);
  C2DElevationSensor *left = nullptr, *right = nullptr;
  {
    CSingleLock hold(&m_selectionLock, TRUE);
    left = m_currentLeft;
    right = m_currentRight;
  }
  left->SetInitialElevationSetpoint(ElevationSetpoint(SMP_IMPLEMENT_LEFT));
  right->SetInitialElevationSetpoint(ElevationSetpoint(SMP_IMPLEMENT_RIGHT));
  EnableSensorDataStream(!m_inhibitStream.load());
  return true;
}

// The wait for the firmware's answer to the opening's query: reads until bytes come, for ten
// times `openAckWait` at most (the box is given ten waits of 100 ms to answer). Each read waits no
// longer than `openAckWait`, `readTimeOut` and what is left of the wait; the wait also ends once
// the driver's clock has moved on by its length from the first read that found nothing (a box
// that answers at once is read before the clock is looked at).
bool CKordel::AwaitOpenReply(std::uint8_t* reply, DWORD capacity, DWORD& got)
{
  using Steady = std::chrono::steady_clock;
  const long long each = m_timing.openAckWait;
  const long long whole = kOpenReplyWaits * each;
  std::optional<DWORD> start;
  const Steady::time_point end = Steady::now() + std::chrono::milliseconds(whole);
  got = 0;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Steady::now()).count();
    long long wait = std::clamp<long long>(left, 0, each);
    if (m_timing.readTimeOut > 0)
      wait = std::min<long long>(wait, m_timing.readTimeOut);
    const int read = static_cast<int>(std::max<long long>(wait, 1)); // 0 would mean a transport's own wait
    const Steady::time_point asked = Steady::now();
    if (m_stop.load() || !m_transport->ReadBytes(reply, capacity, &got, read))
      return false;
    if (got > 0)
      return true;
    // A transport that comes back at once with nothing (a port set not to wait, a serial port
    // between baud changes) would make this a busy loop: the rest of the read's wait is waited
    // here, as the read would have, and a close ends it at once.
    const auto spent = std::chrono::ceil<std::chrono::milliseconds>(Steady::now() - asked).count();
    if (spent < read)
      ::WaitForSingleObject(m_wakeEvent, static_cast<DWORD>(read - spent));
    if (Steady::now() >= end)
      return false;
    const DWORD now = Now();
    if (!start)
      start = now;
    else if (now - *start >= whole)
      return false;
  }
}

// Sends the queue in order, taking each entry out under the lock and sending it outside it; what
// other threads ask meanwhile joins the end of the queue. A caller that asks faster than the box
// answers (a setter in a control loop) would keep the queue from ever running empty, so the replay
// takes in at most what was queued when it began and one queue's worth more; then it closes the
// queue: holding the exchange lock, which every request sent directly waits for, it takes what is
// left and sends it, and later requests take the direct path after it, in the order they come.
// A stream switch waits for no answer and takes no exchange lock, so while the rest goes out it
// joins the queue instead and goes after the rest; the replay ends once the queue is empty.
bool CKordel::ReplayPending()
{
  std::size_t open = 0;
  {
    CSingleLock hold(&m_queueLock, TRUE);
    open = m_pending.size() + kReplayJoining;
  }
  for (; open > 0; --open) {
    Pending entry{};
    {
      CSingleLock hold(&m_queueLock, TRUE);
      if (m_stop.load()) {
        m_pending.clear();
        return false;
      }
      if (m_pending.empty()) {
        m_replayDue = false;
        return true;
      }
      entry = m_pending.front();
      m_pending.pop_front();
    }
    Replay(entry);
  }
  Trace("Kordel replay closed\r\n");
  CSingleLock one(&m_exchangeLock, TRUE);
  for (;;) {
    std::deque<Pending> rest;
    {
      CSingleLock hold(&m_queueLock, TRUE);
      if (m_stop.load())
        return false;
      rest.swap(m_pending);
      if (rest.empty()) {
        m_replayDue = false;
        m_replayClosing = false;
        return true;
      }
      m_replayClosing = true;
    }
    for (const Pending& entry : rest) {
      if (m_stop.load())
        return false;
      Replay(entry);
    }
  }
}

void CKordel::Replay(const Pending& entry)
{
  if (entry.acknowledged)
    Exchange(entry.command, entry.packet.data() + 3, nullptr);
  else
    SendStreamRequest(entry.command == KORDEL_StartSensorData);
}

// The link is read in blocks of what has arrived and packets are framed from the block; a packet
// split across reads is carried over whole. The clock is looked at once per read.
void CKordel::ReadThread()
{
  try {
    std::uint8_t block[kReadBlock];
    DWORD stamps[4];
    for (DWORD& stamp : stamps)
      stamp = Now();
    enum { S52, S51, S5D, S50 };
    auto kindOf = [](std::uint8_t id) {
      switch (id) {
      case 0x52: return int(S52);
      case 0x51: return int(S51);
      case 0x5D: return int(S5D);
      case 0x50: return int(S50);
      default: return -1;
      }
    };
    kordel::PacketFramer framer;
    bool linkOk = true, flowing = true;
    CCommsAbstractionLayer* transport = m_transport.get();
    while (!m_stop.load()) {
      DWORD got = 0;
      const bool ok = transport->ReadAvailable(block, sizeof block, &got, m_timing.readTimeOut);
      m_readThreadReads.fetch_add(1, std::memory_order_release);
      if (m_stop.load())
        break;
      if (!ok || got == 0) {
        const kordel::PacketFramer::At where = framer.Where();
        framer.Drop();
        if (where == kordel::PacketFramer::At::Body) {
          // A packet whose rest does not come is dropped; the next read looks for an STX.
          Trace("Kordel read thread bytesRead != 1 || !success\r\n");
          continue;
        }
        if (!ok)
          break;
        // An identifier that does not come within one read: the packet is skipped.
        if (where == kordel::PacketFramer::At::Identifier) {
          flowing = true;
          continue;
        }
      }
      const DWORD now = Now();
      if (now - stamps[S52] >= m_timing.lpsLoss)
        stamps[S52] = now;
      if (m_streamEnabled.load() && now - stamps[S51] >= m_timing.streamGap) {
        if (linkOk) {
          IncrementCommsInterrupted();
          linkOk = false;
        }
        EnableSensorDataStream(!m_inhibitStream.load());
      }
      if (flowing && now - stamps[S51] >= m_timing.sensorLoss) {
        InvalidateSensors();
        flowing = false;
      }
      if (now - stamps[S50] >= m_timing.lpsLoss) {
        CSingleLock hold(&m_dataLock, TRUE);
        m_lpsStatus = 0;
        stamps[S50] = now;
      }
      if (got == 0) {
        Pause(m_timing.idlePause);
        continue;
      }
      std::size_t at = 0;
      for (auto event = framer.Next(block, got, at); event != kordel::PacketFramer::Event::None && !m_stop.load();
           event = framer.Next(block, got, at)) {
        switch (event) {
        case kordel::PacketFramer::Event::Start:
          linkOk = true;
          break;
        case kordel::PacketFramer::Event::Identifier: {
          flowing = true;
          // A sensor packet of a kind read less than the throttle ago is skipped: its bytes are
          // passed over up to the next STX.
          const int kind = kindOf(framer.Id());
          if (kind >= 0 && now - stamps[kind] < m_timing.packetThrottle)
            framer.Skip();
          break;
        }
        case kordel::PacketFramer::Event::Overlong:
          Trace("Kordel read thread pBuf-buffer > 100\r\n");
          break;
        case kordel::PacketFramer::Event::CutShort:
          Trace("Kordel read thread STX found in packet\r\n");
          break;
        case kordel::PacketFramer::Event::Packet: {
          const std::uint8_t id = DecodePacket(framer.Bytes(), static_cast<unsigned long>(framer.Etx()));
          if (id != 0)
            m_packetsRead.fetch_add(1, std::memory_order_relaxed);
          const int decodedKind = kindOf(id);
          if (decodedKind >= 0)
            stamps[decodedKind] = now;
          if (transport->GetCommsType() == TCPLink)
            WritePacket(kTcpKeepAlive, sizeof kTcpKeepAlive);
          break;
        }
        case kordel::PacketFramer::Event::None:
          break;
        }
      }
    }
  } catch (...) {
    Trace("Kordel read thread failed\r\n");
  }
  Trace("Kordel read thread exit");
  ::SetEvent(m_readExitEvent);
  ::SetEvent(m_readDone);
}

void CKordel::InvalidateSensors()
{
  for (CKordelSlopeSensor* sensor : {m_crossSlope.get(), m_mainSlope.get(), m_implementMainSlope.get()})
    sensor->SetCommsState(COMMS_DISCONNECTED);
  m_rotation->SetRotationValid(false);
  CSingleLock hold(&m_selectionLock, TRUE);
  for (C2DElevationSensor* sensor : {m_currentLeft, m_currentRight}) {
    sensor->SetPositionValid(false);
    sensor->SetConnected(false);
  }
}

bool CKordel::WritePacket(const std::uint8_t* bytes, std::size_t count)
{
  CSingleLock hold(&m_writeLock, TRUE);
  if (!m_transport)
    return false;
  DWORD written = 0;
  return m_transport->WriteBytes(bytes, DWORD(count), &written) && written == count;
}

unsigned long CKordel::RepackageCommand(unsigned char* packet, unsigned long capacity)
{
  return kordel::RepackageCommand(packet, capacity);
}

void CKordel::SetAcknowledgement(std::uint8_t id, bool accepted, std::uint16_t value)
{
  CSingleLock hold(&m_ackLock, TRUE);
  m_ack = {id, accepted, value};
}

CKordel::Acknowledgement CKordel::LastAcknowledgement() const
{
  CSingleLock hold(&m_ackLock, TRUE);
  return m_ack;
}

void CKordel::Answer(std::uint8_t id, bool accepted, std::uint16_t value)
{
  bool handed = false, dropped = false;
  {
    CSingleLock hold(&m_ackLock, TRUE);
    m_ack = {id, accepted, value};
    if (m_owed.count > 0 && m_owed.id == id && Now() - m_owed.since < kOwedAnswerWindows * m_timing.requestWindow) {
      --m_owed.count;
      dropped = true;
    } else if (m_awaited.waiting && m_awaited.id == id && !m_awaited.answer) {
      m_awaited.answer = m_ack;
      handed = true;
    }
  }
  if (dropped)
    Trace("Kordel late answer to an earlier request dropped\r\n");
  if (handed)
    ::SetEvent(m_responseEvent);
}

void CKordel::AwaitAnswer(std::uint8_t id)
{
  CSingleLock hold(&m_ackLock, TRUE);
  m_awaited = {id, true, std::nullopt};
  ::ResetEvent(m_responseEvent);
}

std::optional<CKordel::Acknowledgement> CKordel::TakeAnswer()
{
  CSingleLock hold(&m_ackLock, TRUE);
  return std::exchange(m_awaited.answer, std::nullopt);
}

void CKordel::EndAwait(std::uint8_t id, int owed)
{
  CSingleLock hold(&m_ackLock, TRUE);
  m_awaited = {};
  if (owed > 0)
    m_owed = {id, owed, Now()};
  else if (m_owed.id == id)
    m_owed = {};
}

bool CKordel::SendAndReceive(int command, const void* data)
{
  return Exchange(command, static_cast<const std::uint8_t*>(data), nullptr);
}

// The state is read under the queue's lock, so a request either joins the queue before the
// connect thread finds it empty or goes out after the replay: none is left behind in it and none
// overtakes it. The connect thread's own requests (and its replay) go out directly.
CKordel::Route CKordel::QueueWhileDue(const Pending& entry)
{
  CSingleLock hold(&m_queueLock, TRUE);
  const CommsState state = ControlCommsState();
  if (state == COMMS_DISCONNECTED)
    return Route::Refused;
  const bool replayAhead = m_replayDue && m_connectThreadId != std::this_thread::get_id();
  if (state == COMMS_CONNECTED && !replayAhead)
    return Route::Direct;
  // Behind the closing step's exchange lock, which the direct path waits for.
  if (state == COMMS_CONNECTED && m_replayClosing && entry.acknowledged)
    return Route::Direct;
  // A stream switch the same as the last one queued changes nothing the box will end up in (the
  // read thread renews the stream on every pass while its data are missing): it is not queued
  // again, so renewals cannot fill the queue and crowd out other requests.
  if (!entry.acknowledged) {
    const auto last = std::find_if(m_pending.rbegin(), m_pending.rend(), [](const Pending& p) { return !p.acknowledged; });
    if (last != m_pending.rend() && last->command == entry.command && last->packet == entry.packet)
      return Route::Queued;
  }
  if (m_pending.size() > kMaxPending)
    return Route::Refused;
  m_pending.push_back(entry);
  return Route::Queued;
}

bool CKordel::Exchange(int command, const std::uint8_t* data, std::uint16_t* value)
{
  if (ControlCommsState() == COMMS_DISCONNECTED)
    return false;
  Pending entry{command, {}};
  if (kordel::AssembleCommand(command, data, entry.packet.data()) == 0)
    return false;
  switch (QueueWhileDue(entry)) {
  case Route::Refused:
    return false;
  case Route::Queued:
    return true;
  case Route::Direct:
    break;
  }
  const std::uint8_t id = entry.packet[1];
  const unsigned long length = RepackageCommand(entry.packet.data(), kordel::kPacketCapacity);
  CSingleLock one(&m_exchangeLock, TRUE);
  // Attempts sent and answers taken: the difference may still come.
  int sent = 0, answered = 0;
  auto end = [&](bool result) {
    EndAwait(id, sent - answered);
    return result;
  };
  for (int attempt = 0; attempt < 3 && !m_stop.load(); ++attempt) {
    AwaitAnswer(id);
    WritePacket(entry.packet.data(), length);
    ++sent;
    const DWORD start = Now();
    bool windowOpen = true;
    while (windowOpen && Now() - start < m_timing.requestWindow) {
      const HANDLE events[] = {m_responseEvent, m_readExitEvent};
      const DWORD result = ::WaitForMultipleObjects(2, events, FALSE, m_timing.requestWindow);
      if (result == WAIT_OBJECT_0 + 1) {
        ::SetEvent(m_readExitEvent); // keep it for the next waiter: the read thread is gone
        return end(false);
      }
      if (result != WAIT_OBJECT_0) {
        Pause(m_timing.retryPause);
        windowOpen = false;
        continue;
      }
      const std::optional<Acknowledgement> ack = TakeAnswer();
      if (!ack)
        continue;
      ++answered;
      if (ack->accepted && id == 0x3C)
        m_zodivoPipeOpen.store(true);
      if (ack->accepted && id == 0x3D)
        m_zodivoPipeOpen.store(false);
      if (ack->accepted) {
        if (value)
          *value = ack->value;
        return end(true);
      }
      windowOpen = false; // refused: this attempt failed
    }
  }
  return end(false);
}

bool CKordel::SendFireAndForget(int command, const std::vector<std::uint8_t>& data)
{
  std::uint8_t packet[kordel::kPacketCapacity];
  std::vector<std::uint8_t> body(data);
  const auto row = kordel::CommandFor(command);
  if (!row)
    return false;
  body.resize(row->length, 0);
  kordel::AssembleCommand(command, body.data(), packet);
  const unsigned long length = RepackageCommand(packet, kordel::kPacketCapacity);
  return length && WritePacket(packet, length);
}

void CKordel::SendControlData(int command, std::uint16_t slopeWord, double elevation, double crossTrack)
{
  const std::uint16_t elevationWord = m_useElevationControl.load() ? kordel::MillimetreWord(elevation) : 0;
  if (!m_useSlopeControl.load())
    slopeWord = 0;
  std::vector<std::uint8_t> data;
  kordel::PutU16(data, elevationWord);
  kordel::PutU16(data, slopeWord);
  kordel::PutU16(data, kordel::MillimetreWord(crossTrack));
  SendFireAndForget(command, data);
  m_lastControlSend.store(Now());
  NotifyPageOfSend(elevationWord, slopeWord);
}

void CKordel::SendControlDataA(double elevation, double slope, double crossTrack)
{
  if (!CommsIsOpen())
    return;
  const std::uint16_t word = kordel::SlopeWord(slope, 1000.0, 999);
  m_lastSentSlope.store(m_useSlopeControl.load() ? short(word) : short(0));
  SendControlData(KORDEL_ControlData, word, elevation, crossTrack);
}

void CKordel::SendControlDataB(double elevation, double slope, double crossTrack)
{
  if (!CommsIsOpen())
    return;
  SendControlData(KORDEL_ControlData, kordel::SlopeWord(slope, 4000.0, 9999), elevation, crossTrack);
}

void CKordel::SendControlDataA2ndGPS(double elevation, double slope, double crossTrack)
{
  if (!CommsIsOpen())
    return;
  SendControlData(KORDEL_ControlData2ndGPS, kordel::SlopeWord(slope, 1000.0, 999), elevation, crossTrack);
}

void CKordel::SendSteerControlDataA(double a, double b, double c, double d, double e)
{
  std::vector<std::uint8_t> data;
  kordel::PutU16(data, kordel::SignedWord(a, 10.0, 0.5, 3599));
  kordel::PutU16(data, kordel::SignedWord(b, 10.0, 0.5, 3599));
  for (double v : {c, d, e})
    kordel::PutU16(data, kordel::MillimetreWord(v));
  SendFireAndForget(KORDEL_SteerControlData, data);
}

void CKordel::SendPositionData(double a, double b, double c)
{
  std::vector<std::uint8_t> data;
  for (double v : {a, b, c})
    kordel::PutF64(data, v);
  SendFireAndForget(KORDEL_PositionData, data);
}

void CKordel::SendRotationData(unsigned short a, unsigned short b, unsigned short c, unsigned short d)
{
  std::vector<std::uint8_t> data;
  for (unsigned short v : {a, b, c, d})
    kordel::PutU16(data, v);
  SendFireAndForget(KORDEL_RotationData, data);
}

void CKordel::SendAttitudeData(const short values[10])
{
  std::vector<std::uint8_t> data;
  for (int i = 0; i < 10; ++i)
    kordel::PutU16(data, std::uint16_t(values[i]));
  SendFireAndForget(KORDEL_AttitudeData, data);
}

void CKordel::SendBladeAttitudeData(long a, short b)
{
  std::vector<std::uint8_t> data;
  kordel::PutU32(data, std::uint32_t(std::int32_t(a)));
  kordel::PutU16(data, std::uint16_t(b));
  SendFireAndForget(KORDEL_BladeAttitudeData, data);
}

// While the link connects, or the connect thread has a queue to replay, the request joins the
// queue (as any request: the read thread's renewal of the stream must not overtake what was
// asked before it); otherwise it goes out at once, unacknowledged.
void CKordel::EnableSensorDataStream(bool on)
{
  Pending entry{on ? KORDEL_StartSensorData : KORDEL_StopSensorData, {}, false};
  if (kordel::AssembleCommand(entry.command, nullptr, entry.packet.data()) == 0)
    return;
  if (QueueWhileDue(entry) != Route::Direct)
    return;
  SendStreamRequest(on);
}

bool CKordel::SendStreamRequest(bool on)
{
  if (!SendFireAndForget(on ? KORDEL_StartSensorData : KORDEL_StopSensorData, {}))
    return false;
  m_streamEnabled.store(on);
  return true;
}

namespace {
double PlaneGrade(double bearing1, double angle1, double bearing2, double angle2, double bearing3)
{
  const geo_nee origin{0.0, 0.0, 0.0};
  geo_nee p1{}, p2{}, p3{};
  geo_grid_follow(origin, bearing1, 100.0, angle1, p1);
  geo_grid_follow(origin, bearing2, 100.0, angle2, p2);
  geo_grid_follow(origin, bearing3, 100.0, 0.0, p3);
  const double nx = p1.east * p2.elev - p1.elev * p2.east;
  const double ny = p1.elev * p2.north - p1.north * p2.elev;
  const double nz = p1.north * p2.east - p1.east * p2.north;
  if (nz == 0.0)
    return 0.0;
  p3.elev -= (nx * p3.north + ny * p3.east + nz * p3.elev) / nz;
  CGeoLine line(origin, p3);
  return line.GeoidGrade();
}
double Normalise(double bearing)
{
  bearing = std::fmod(bearing, 2 * M_PI);
  return bearing < 0 ? bearing + 2 * M_PI : bearing;
}
} // namespace

double CKordel::True2PerpSlope(double cross, double main, double rotation)
{
  if (rotation == 0.0)
    return cross;
  return PlaneGrade(0.0, main, Normalise(3 * M_PI / 2 - rotation), -cross, M_PI / 2);
}

double CKordel::Perp2TrueSlope(double cross, double main, double rotation)
{
  if (rotation == 0.0)
    return cross;
  return PlaneGrade(0.0, main, M_PI / 2, cross, Normalise(M_PI / 2 - rotation));
}

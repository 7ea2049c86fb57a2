/*
 * Runs a sequenced, acknowledged item exchange with a set of peers over a datagram transport.
 * QueueWorkItem puts items on a peer's queues and wakes the worker, whose cycle takes in received
 * datagrams, checks for silent peers, lets the behaviour tick and then retransmits and sends. Each
 * peer has at most two reliable datagrams in flight; their items stay queued until an
 * acknowledgement or the loss of the peer completes them. m_peerLock guards the peer records and
 * is held during most behaviour callbacks, but not during OnTick. Those callbacks may queue items,
 * so the lock has to be recursive.
 */
#include "vesk/protocol/ProtocolEngine.h"

#include "vesk/data/JavaTime.h"
#include "vesk/protocol/ConnectionItems.h"
#include "vesk/protocol/MetricTable.h"
#include "vesk/protocol/Packet.h"
#include "vesk/protocol/ProtoWorkItem.h"
#include "vesk/protocol/VeskResult.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace qelv_vesk {

using qelv_util::cPosixLock;

namespace {

// 1 to 255, then 1 again; the successor of 0 is 1.
std::uint8_t NextSequence(std::uint8_t n)
{
  return n == 0 || n == 255 ? 1 : static_cast<std::uint8_t>(n + 1);
}

bool IsConnectRequest(std::uint16_t type)
{
  return type == itemtype::ConnectRequestBelow13 || type == itemtype::ConnectRequest;
}

bool IsConnectResponse(std::uint16_t type)
{
  return type == itemtype::ConnectResponseBelow13 || type == itemtype::ConnectResponse;
}

} // namespace

struct CProtocolEngine::PeerRecord {
  // One reliable datagram awaiting its acknowledgement. The datagram itself is not kept: a
  // retransmission is rebuilt from the queued items that carry the same sequence.
  struct InFlight {
    std::uint8_t sequence = 0;
    std::uint32_t transmissions = 0;
    bool connect = false;
    std::uint32_t lastTick = 0;
    std::uint32_t firstTick = 0;
  };

  std::int32_t id = 0;
  std::string text;
  std::uint8_t nextSequence = 0; // 0 is read as 1
  std::uint8_t lastAccepted = 0;
  std::uint64_t lastHeard = 0;   // monotonic ms
  std::uint64_t lastNewSend = 0; // monotonic ms; 0 for a record a received datagram made
  bool ackPending = false;
  // A two-slot ring, oldest first: Slot(0) is the oldest in flight and Slot(count) the next free
  // one while count is below 2.
  InFlight ring[2];
  unsigned head = 0;
  unsigned count = 0;
  // A reliable datagram that arrived one sequence early, kept until the missing one comes.
  std::unique_ptr<CPacket> held;
  // Round-trip times in ms; 0 marks an entry not measured yet, so a measured 0 is stored as 1.
  std::uint32_t samples[kRoundTripSamples] = {};
  unsigned sampleIndex = 0;
  std::deque<CProtoWorkItem*> unreliable;
  std::deque<CProtoWorkItem*> reliable;
  std::uint32_t queuedBytes = 0;

  PeerRecord() { GetMetricTable().RegisterString(Metric_LastPeerFailure, L"", Metric_Readable); }
  // Items still queued here are deleted without a report to the behaviour.
  ~PeerRecord()
  {
    for (CProtoWorkItem* item : unreliable)
      delete item;
    for (CProtoWorkItem* item : reliable)
      delete item;
    GetMetricTable().Reset(Metric_PeerQueueFill, false);
  }
  InFlight& Slot(unsigned position) { return ring[(head + position) % 2]; }
  void PopHead()
  {
    head = (head + 1) % 2;
    if (--count == 0)
      head = 0;
  }
};

// m_ceiling is read from m_timing because `timing` has been moved from by then, so m_timing must
// be declared before m_ceiling.
CProtocolEngine::CProtocolEngine(ITransport* transport, IBehavior* behavior, EngineTiming timing)
    : m_timing(std::move(timing)), m_ceiling(m_timing.retransmitCeiling), m_transport(transport),
      m_behavior(behavior)
{
  if (!m_timing.clock)
    m_timing.clock = SteadyMilliseconds;
  CMetricTable& metrics = GetMetricTable();
  metrics.RegisterUInt64(Metric_TimeNow, 0, Metric_Readable);
  metrics.RegisterInt32(Metric_Engine266, 0, Metric_Readable);
  metrics.RegisterInt32(Metric_PeerQueueLimit, 0, Metric_Readable | Metric_Writable);
  metrics.RegisterDouble(Metric_PeerQueueFill, 0.0, Metric_Readable);
}

// The worker is joined before the records go, as it uses them. Unlike Stop, this path reports no
// dropped peers.
CProtocolEngine::~CProtocolEngine()
{
  m_stop = true;
  Wake();
  if (m_worker.joinable())
    m_worker.join();
  cPosixLock lock(&m_peerLock);
  m_peers.clear();
}

bool CProtocolEngine::Start()
{
  m_ceiling = m_timing.retransmitCeiling;
  if (m_worker.joinable())
    return true;
  m_stop = false;
  if (m_transport)
    m_transport->SetCallback(this); // before the worker runs, so no state change is missed
  try {
    m_worker = std::thread(&CProtocolEngine::WorkerLoop, this);
  } catch (const std::system_error&) {
    m_stop = true;
    if (m_transport)
      m_transport->SetCallback(nullptr);
    return false;
  }
  return true;
}

// Must not be called from a callback on the worker thread, since a thread cannot join itself.
bool CProtocolEngine::Stop()
{
  m_stop = true;
  Wake();
  if (m_worker.joinable())
    m_worker.join();
  cPosixLock lock(&m_peerLock);
  while (!m_peers.empty()) {
    // begin() is fetched anew each round because a report from DropPeer may queue an item that
    // creates another record.
    auto it = m_peers.begin();
    DropPeer(*it->second, false);
    m_peers.erase(it);
  }
  return true;
}

void CProtocolEngine::RefreshTransport()
{
  m_ceiling = m_timing.retransmitCeiling;
  if (m_transport)
    m_transport->Refresh();
}

void CProtocolEngine::Wake()
{
  m_wake.Lock();
  // The flag is set under the lock so that a wake arriving while the worker is busy is remembered;
  // a signal alone would be lost with nobody waiting.
  m_wakePending = true;
  m_wake.Unlock();
  m_wake.Signal();
}

void CProtocolEngine::OnTransportState(int code)
{
  // Code 1 only wakes the worker. Other codes set the flag before waking, so the woken cycle sees
  // it. The separate lock spares the transport from waiting for a cycle that holds m_peerLock.
  if (code != 1) {
    cPosixLock lock(&m_flagsLock);
    m_stateChanged = true;
  }
  Wake();
}

std::uint32_t CProtocolEngine::Tick() const
{
  const std::uint32_t tick = static_cast<std::uint32_t>(Now());
  // 0 is avoided as a tick value. The 32-bit tick wraps after about 49.7 days, which unsigned
  // differences survive: 0x10 - 0xFFFFFFF0 is 32 ms.
  return tick == 0 ? 1 : tick;
}

CProtocolEngine::PeerRecord* CProtocolEngine::FindPeer(std::int32_t id)
{
  auto it = m_peers.find(id);
  return it == m_peers.end() ? nullptr : it->second.get();
}

CProtocolEngine::PeerRecord* CProtocolEngine::CreatePeer(std::int32_t id, const std::string& text)
{
  std::unique_ptr<PeerRecord> record(new (std::nothrow) PeerRecord());
  if (!record)
    return nullptr;
  record->id = id;
  record->text = text;
  // Starting from now keeps the next CheckPeers from seeing a new peer as long silent.
  record->lastHeard = Now();
  PeerRecord* raw = record.get();
  m_peers[id] = std::move(record);
  return raw;
}

void CProtocolEngine::ErasePeer(std::int32_t id)
{
  m_peers.erase(id);
}

// One metric serves all peers, so it shows the queue that changed last. 250 bytes against a limit
// of 1000 read as 25.0.
void CProtocolEngine::UpdateQueueFill(const PeerRecord&, std::uint32_t bytes)
{
  std::uint32_t limit = 0;
  CMetricTable& metrics = GetMetricTable();
  metrics.GetUInt32(Metric_PeerQueueLimit, limit, false);
  // Without a limit the fill has no meaning; it reads 0.
  metrics.SetDouble(Metric_PeerQueueFill, limit ? static_cast<double>(bytes) / limit * 100.0 : 0.0, false);
}

// The item belongs to the engine only when VESK_S_OK is returned; on an error the caller still has
// to delete it. Apart from destination -1, only connect requests and responses may create a
// record.
std::uint32_t CProtocolEngine::QueueWorkItem(CProtoWorkItem* item)
{
  if (!item)
    return VESK_E_NO_PEER;
  const std::uint16_t length = item->GetLength();
  // An item that no datagram can carry would stay at the head of its queue for good.
  if (length > kMaxItemPayload)
    return VESK_E_ITEM_TOO_LONG;
  const std::uint16_t type = item->GetType();
  const std::int32_t destination = item->GetDestination();
  {
    cPosixLock lock(&m_peerLock);
    PeerRecord* record = FindPeer(destination);
    if (!record) {
      if (!IsConnectRequest(type) && !IsConnectResponse(type) && destination != -1)
        return VESK_E_NO_PEER;
      std::string text;
      if (destination != -1 && m_transport)
        m_transport->GetPeerText(text, destination);
      record = CreatePeer(destination, text);
      if (!record)
        return VESK_E_NO_MEMORY;
      // A connect response answers a request that counts as sequence 1. Marking 1 as accepted
      // makes the response acknowledge it and the next expected sequence 2.
      if (IsConnectResponse(type))
        record->lastAccepted = 1;
      record->lastNewSend = Now();
    } else if (IsConnectResponse(type)) {
      record->nextSequence = 1;
      record->lastAccepted = 1;
    }
    if (item->IsReliable()) {
      const std::uint32_t total = record->queuedBytes + length;
      std::uint32_t limit = 0;
      GetMetricTable().GetUInt32(Metric_PeerQueueLimit, limit, false);
      if (destination == -1)
        return VESK_E_NO_PEER;
      // Reaching the limit already refuses the item: with a limit of 1000 and 900 bytes queued, 99
      // more pass and 100 do not. A limit of 0 means none, and unreliable items are not counted.
      if (limit != 0 && total >= limit)
        return VESK_E_QUEUE_LIMIT;
      record->queuedBytes = total;
      UpdateQueueFill(*record, total);
      record->reliable.push_back(item);
    } else {
      record->unreliable.push_back(item);
    }
  }
  Wake();
  return VESK_S_OK;
}

void CProtocolEngine::WorkerLoop()
{
  while (!m_stop) {
    m_wake.Lock();
    // Checked under the same lock that Wake uses, so a wake that came during the last cycle skips
    // the wait. Without one, the interval still drives timeouts and keep-alives.
    if (!m_wakePending && !m_stop)
      m_wake.WaitFor(m_timing.wakeInterval);
    m_wakePending = false;
    m_wake.Unlock();
    if (!m_stop)
      Cycle(false);
    {
      std::lock_guard<std::mutex> lock(m_cyclesLock);
      ++m_cycles;
    }
    m_cycled.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(m_cyclesLock);
    // This last count releases an AwaitBacklogSent caller, which then sees m_stop and returns
    // instead of waiting out its deadline.
    ++m_cycles;
  }
  m_cycled.notify_all();
  if (m_transport)
    m_transport->SetCallback(nullptr);
}

// True means every queued item has gone out at least once, not that the peers acknowledged it.
bool CProtocolEngine::AwaitBacklogSent(std::uint32_t limitMs)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  std::unique_lock<std::mutex> lock(m_cyclesLock);
  for (;;) {
    // The count is read before the look, so a cycle that ends in between is not waited for.
    const std::uint64_t seen = m_cycles;
    // AnyNewData waits for m_peerLock, which a running cycle may hold for long; m_cyclesLock is
    // not kept meanwhile.
    lock.unlock();
    const bool pending = AnyNewData();
    lock.lock();
    if (!pending)
      return true;
    if (m_stop.load())
      return false;
    if (!m_cycled.wait_until(lock, deadline, [&] { return m_cycles != seen; }))
      return false;
  }
}

bool CProtocolEngine::AnyNewData()
{
  cPosixLock lock(&m_peerLock);
  return std::any_of(m_peers.begin(), m_peers.end(), [](const auto& peer) { return HasNewData(*peer.second); });
}

void CProtocolEngine::RunCycle()
{
  Cycle(true);
}

void CProtocolEngine::Cycle(bool force)
{
  // RunCycle forces the cycle through even when m_stop is set; the worker's own cycle gives up at
  // the next check.
  auto running = [&] { return force || !m_stop; };
  CMetricTable& metrics = GetMetricTable();
  if (!running())
    return;
  metrics.SetUInt64(Metric_TimeNow, GetJavaTimeNow() / 1000, false);
  {
    cPosixLock lock(&m_peerLock);
    if (!running())
      return;
    bool changed = false;
    {
      cPosixLock flags(&m_flagsLock);
      changed = m_stateChanged;
      // Cleared before the state is fetched, so a change that arrives during the report triggers
      // another one in the next cycle.
      m_stateChanged = false;
    }
    if (changed)
      PostTransportState();
    PacketBuffer* buffer = nullptr;
    while (running() && m_transport && m_transport->Dequeue(buffer)) {
      metrics.Increment(Metric_DatagramsReceived);
      metrics.SetUInt64(Metric_LastReceiveTime, GetJavaTimeNow(), false);
      ProcessDatagram(std::make_unique<CPacket>(buffer));
    }
    if (!running())
      return;
    CheckPeers();
  }
  if (!running())
    return;
  // Called without m_peerLock, before the sending step, so items queued in this callback can leave
  // in the same cycle.
  m_behavior->OnTick();
  if (!running())
    return;
  cPosixLock lock(&m_peerLock);
  ServicePeers();
}

void CProtocolEngine::PostTransportState()
{
  bool open = false;
  std::string text;
  std::uint8_t instance = 0;
  m_transport->GetState(open, text, instance);
  CWITransportState state;
  state.SetTransportUp(open ? 1 : 0);
  state.SetText(text.c_str());
  state.SetStateCode(instance);
  // The item lives on this stack, so the behaviour may use the pointer only during the call.
  m_behavior->OnTransportState(&state, 0);
}

void CProtocolEngine::ProcessDatagram(std::unique_ptr<CPacket> packet)
{
  const std::int32_t peerId = packet->GetPeerId();
  if (peerId == m_ownId)
    return;
  PeerRecord* record = nullptr;
  // Peer id 0 gets no record, and without one WalkItems passes on nothing but connect requests.
  if (peerId != 0) {
    record = FindPeer(peerId);
    if (!record)
      record = CreatePeer(peerId, packet->GetPeerText());
    if (!record || record->text != packet->GetPeerText())
      return;
  }
  m_behavior->OnPacketReceived(peerId, packet->GetWireSize());

  if (record && record->count > 0) {
    const std::uint8_t ack = packet->GetAck();
    for (unsigned i = 0; i < record->count; ++i) {
      if (record->Slot(i).sequence != ack)
        continue;
      const std::uint32_t now = Tick();
      // Measured from the first transmission, so a datagram that had to be repeated yields a
      // longer sample.
      const std::uint32_t sample = now - record->Slot(i).firstTick;
      record->samples[record->sampleIndex] = sample == 0 ? 1 : sample;
      record->sampleIndex = (record->sampleIndex + 1) % kRoundTripSamples;
      record->lastHeard = Now();
      // An acknowledgement covers the older datagram too: with 5 and 6 in flight, an ack of 6
      // completes both, while an ack of 5 leaves 6 waiting.
      for (unsigned k = 0; k <= i; ++k) {
        CompleteItems(*record, record->Slot(0).sequence, true);
        record->PopHead();
      }
      break;
    }
  }

  bool accepted = false;
  std::unique_ptr<CPacket> released;
  if (record && packet->IsReliable()) {
    const std::uint8_t expected = NextSequence(record->lastAccepted);
    const std::uint8_t sequence = packet->GetSequence();
    if (sequence == expected) {
      accepted = true;
      record->lastAccepted = sequence;
      record->ackPending = true;
      // Only a newly accepted reliable datagram or a matching acknowledgement renews lastHeard;
      // unreliable traffic alone does not keep a peer from the silence limit.
      record->lastHeard = Now();
      // If 7 arrived early and is held, the arrival of 6 accepts both: lastAccepted goes to 7 at
      // once, and the items are walked below in the order 6, 7.
      if (record->held && record->held->GetSequence() == NextSequence(sequence)) {
        released = std::move(record->held);
        record->lastAccepted = released->GetSequence();
      }
      record->held.reset();
    } else if (sequence == record->lastAccepted) {
      // A repeat means the peer may have missed the acknowledgement, so it is sent again.
      // `accepted` stays false, which keeps the reliable items from being delivered twice.
      record->ackPending = true;
      record->held.reset();
    } else if (sequence == NextSequence(expected)) {
      record->held = std::move(packet);
      // Nothing of the early datagram is delivered or acknowledged yet, though the ack it carried
      // has been processed above.
      return;
    }
  }
  WalkItems(*packet, accepted, record);
  if (released)
    WalkItems(*released, true, record);
}

// `record` is a reference to the caller's pointer: a disconnect sets it to null, so later items
// and a released datagram no longer touch the erased peer.
void CProtocolEngine::WalkItems(CPacket& packet, bool accepted, PeerRecord*& record)
{
  std::uint16_t offset = 0;
  bool reliable = false;
  std::uint16_t type = 0;
  std::uint16_t length = 0;
  const std::uint8_t* payload = nullptr;
  while (packet.ParseItem(offset, reliable, type, length, payload)) {
    offset = static_cast<std::uint16_t>(offset + kItemHeader + length);
    if (type == 0 && length == 0)
      continue;
    if (IsConnectRequest(type)) {
      if (!record)
        m_behavior->OnWorkItem(type, length, payload, &packet);
    } else if (type == itemtype::Disconnect) {
      if (record) {
        // The id is copied because ErasePeer destroys the record that holds it.
        const std::int32_t id = record->id;
        DropPeer(*record, false);
        ErasePeer(id);
        record = nullptr;
      }
    } else if (record && (!reliable || accepted)) {
      m_behavior->OnWorkItem(type, length, payload, &packet);
    }
  }
}

void CProtocolEngine::CheckPeers()
{
  const std::uint64_t now = Now();
  const std::int32_t own = m_ownId;
  for (auto it = m_peers.begin(); it != m_peers.end();) {
    PeerRecord& record = *it->second;
    if (record.id == -1) {
      ++it;
      continue;
    }
    if (now > record.lastHeard && now - record.lastHeard >= m_timing.silenceLimit) {
      DropPeer(record, false);
      it = m_peers.erase(it);
      continue;
    }
    // The keep-alive is reliable, so its acknowledgement renews lastHeard on a quiet connection.
    // With a datagram in flight none is needed, as that one awaits an acknowledgement already.
    if (own != 0 && own != -2 && now - record.lastNewSend >= m_timing.keepAliveAfter && record.count == 0) {
      auto* keepAlive = new CWIKeepAlive();
      keepAlive->SetDestination(record.id)->SetReliable(1);
      if (QueueWorkItem(keepAlive) != VESK_S_OK)
        delete keepAlive;
    }
    ++it;
  }
}

std::uint32_t CProtocolEngine::RetransmitLimit(const std::uint32_t (&samples)[kRoundTripSamples],
                                               std::uint32_t transmissions, std::uint32_t ceiling,
                                               std::uint32_t floor)
{
  std::uint32_t largest = 0;
  for (std::uint32_t s : samples) {
    // Until every sample has been measured, the ceiling applies.
    if (s == 0)
      return ceiling;
    largest = std::max(largest, s);
  }
  // The wait grows with each transmission: a largest sample of 40 ms gives 40 * 2 + 20 = 100 ms
  // after the second one. A floor of 150 would raise that to 150; an estimate at or above the
  // ceiling yields the ceiling.
  const std::uint64_t estimate = static_cast<std::uint64_t>(largest) * transmissions + largest / 2;
  if (estimate != 0 && estimate < ceiling)
    return std::max<std::uint32_t>(static_cast<std::uint32_t>(estimate), floor);
  return ceiling;
}

void CProtocolEngine::ServicePeers()
{
  const std::uint32_t tick = Tick();
  for (auto it = m_peers.begin(); it != m_peers.end();) {
    PeerRecord& record = *it->second;
    bool failed = false;
    for (unsigned i = 0; i < record.count; ++i) {
      PeerRecord::InFlight& slot = record.Slot(i);
      const std::uint32_t limit =
          RetransmitLimit(record.samples, slot.transmissions, m_ceiling, m_timing.retransmitFloor);
      if (tick - slot.lastTick < limit)
        continue;
      // A datagram with a connect request is not repeated: its first timeout drops the peer.
      // Others are given up once maxTransmissions is reached.
      if (slot.connect || slot.transmissions >= m_timing.maxTransmissions) {
        failed = true;
        break;
      }
      BuildAndSend(record, slot.sequence);
    }
    if (failed) {
      DropPeer(record, true);
      it = m_peers.erase(it);
      continue;
    }
    // With both slots taken, unreliable items wait as well and only a pending acknowledgement goes
    // out. Otherwise SendBacklog covers the acknowledgement, even when there is nothing to send.
    if (record.count < 2)
      SendBacklog(record);
    else if (record.ackPending)
      SendBareAck(record);
    ++it;
  }
}

// A backlog goes out in one cycle rather than one datagram per wake: every queued unreliable
// item, and never-sent reliable items while fewer than two datagrams are in flight. Each pass
// either empties part of the unreliable queue or fills a slot of the window, so the loop ends.
void CProtocolEngine::SendBacklog(PeerRecord& record)
{
  for (;;) {
    const std::size_t unreliableBefore = record.unreliable.size();
    const unsigned inFlightBefore = record.count;
    BuildAndSend(record, 0);
    const bool progressed = record.unreliable.size() < unreliableBefore || record.count > inFlightBefore;
    if (!progressed || record.count >= 2 || !HasNewData(record))
      return;
  }
}

bool CProtocolEngine::HasNewData(const PeerRecord& record)
{
  if (!record.unreliable.empty())
    return true;
  return std::any_of(record.reliable.begin(), record.reliable.end(),
                     [](const CProtoWorkItem* item) { return item->GetSequence() == 0; });
}

// Sequence 0 gathers unreliable items and reliable ones not yet sent; any other value rebuilds the
// datagram of that sequence for retransmission.
void CProtocolEngine::BuildAndSend(PeerRecord& record, std::uint8_t sequence)
{
  // The send's time, taken before the datagram leaves.
  const std::uint32_t tick = Tick();
  const std::uint64_t now = Now();
  std::unique_ptr<CPacket> packet;
  bool newSequence = false;
  bool connect = false;
  bool fileData = false;
  auto create = [&] {
    packet = std::make_unique<CPacket>();
    packet->SetAck(record.lastAccepted);
  };
  if (sequence == 0) {
    for (auto it = record.unreliable.begin(); it != record.unreliable.end();) {
      CProtoWorkItem* item = *it;
      if (!packet)
        create();
      if (packet->AppendItem(item->GetType(), item->GetLength(), item->GetData(), false)) {
        // An unreliable item is finished once it is in a datagram, without a report. One that does
        // not fit stays queued, and smaller ones behind it may go first.
        delete item;
        it = record.unreliable.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (CProtoWorkItem* item : record.reliable) {
    if (item->GetSequence() != sequence)
      continue;
    if (!packet)
      create();
    const std::uint16_t type = item->GetType();
    // A datagram takes at most one file data item; further ones wait, while items of other types
    // behind them may still join.
    if (type == itemtype::FileTransferData && fileData)
      continue;
    // A datagram the unreliable items filled takes no sequence for an item that does not fit:
    // it would hold a slot of the window with nothing to send again, and its loss would leave
    // the peer waiting for that sequence for good. The item starts the next datagram instead.
    if (!packet->Fits(item->GetLength()))
      break;
    // The sequence is taken only when the first reliable item is about to join, so a purely
    // unreliable datagram uses none.
    if (packet->GetSequence() == 0) {
      std::uint8_t s = sequence;
      if (s == 0) {
        s = record.nextSequence == 0 ? 1 : record.nextSequence;
        record.nextSequence = NextSequence(s);
        newSequence = true;
      }
      packet->SetSequence(s);
      packet->SetAck(record.lastAccepted);
      packet->SetReliable(true);
    }
    if (!packet->AppendItem(type, item->GetLength(), item->GetData(), true))
      break;
    connect = connect || IsConnectRequest(type);
    fileData = fileData || type == itemtype::FileTransferData;
    // Ties the item to its datagram: CompleteItems and a later retransmission find it by this
    // number.
    item->SetSequence(packet->GetSequence());
  }
  if (!packet) {
    if (record.ackPending)
      SendBareAck(record);
    return;
  }
  Transmit(record, *packet);
  if (const std::uint8_t s = packet->GetSequence()) {
    bool found = false;
    for (unsigned i = 0; i < record.count; ++i)
      if (record.Slot(i).sequence == s) {
        ++record.Slot(i).transmissions;
        record.Slot(i).lastTick = tick;
        found = true;
      }
    if (!found && record.count < 2) {
      PeerRecord::InFlight& slot = record.Slot(record.count);
      slot = {s, 1, connect, tick, tick};
      ++record.count;
    }
  }
  // Each datagram carries lastAccepted, so this one has delivered the acknowledgement and no bare
  // one is needed.
  record.ackPending = false;
  if (newSequence)
    record.lastNewSend = now;
}

void CProtocolEngine::SendBareAck(PeerRecord& record)
{
  CPacket packet;
  packet.SetAck(record.lastAccepted);
  Transmit(record, packet);
  record.ackPending = false;
}

void CProtocolEngine::Transmit(PeerRecord& record, CPacket& packet)
{
  m_behavior->OnPacketSent(record.id, packet.GetWireSize());
  packet.SetPeerId(record.id);
  if (m_transport)
    m_transport->Send(packet.Buffer());
  CMetricTable& metrics = GetMetricTable();
  metrics.Increment(Metric_DatagramsSent);
  metrics.SetUInt64(Metric_LastSendTime, GetJavaTimeNow(), false);
}

void CProtocolEngine::CompleteItems(PeerRecord& record, std::uint8_t sequence, bool delivered)
{
  // The finished items leave the queue before the behaviour hears of them: a report may queue
  // a new item for this peer, and a push onto the queue invalidates every iterator into it.
  std::vector<CProtoWorkItem*> finished;
  for (auto it = record.reliable.begin(); it != record.reliable.end();) {
    CProtoWorkItem* item = *it;
    // Sequence 0 here selects the items that have been sent at least once; unsent ones stay in the
    // queue.
    const bool match = sequence == 0 ? item->GetSequence() != 0 : item->GetSequence() == sequence;
    if (!match) {
      ++it;
      continue;
    }
    it = record.reliable.erase(it);
    // The min keeps the unsigned count from wrapping below 0 if an item's length is now larger
    // than when it was queued.
    record.queuedBytes -= std::min<std::uint32_t>(record.queuedBytes, item->GetLength());
    UpdateQueueFill(record, record.queuedBytes);
    if (delivered)
      item->SetDelivered();
    else
      item->SetFailed();
    finished.push_back(item);
  }
  for (CProtoWorkItem* item : finished)
    m_behavior->OnWorkItemReport(item);
}

// Sent items are reported as failed; unsent ones remain and are deleted with the record. The
// callers erase the record afterwards.
void CProtocolEngine::DropPeer(PeerRecord& record, bool retransmissionFailure)
{
  record.count = 0;
  record.head = 0;
  CompleteItems(record, 0, false);
  if (record.id != -2 && m_transport)
    m_transport->RemovePeer(record.id);
  // The failure's time is kept before the behaviour hears of it, so what it reads then is this
  // failure's.
  if (retransmissionFailure) {
    const std::time_t now = std::time(nullptr);
    char text[32] = {};
    // ctime_r needs room for 26 bytes, which the buffer has.
    if (ctime_r(&now, text)) {
      std::wstring wide;
      for (const char* c = text; *c; ++c)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
      GetMetricTable().SetString(Metric_LastPeerFailure, wide, false);
    }
  }
  // This disconnect item is not sent to the peer; it only tells the behaviour that the peer is
  // gone.
  auto* disconnect = new CWIDisconnect();
  disconnect->SetDestination(record.id);
  disconnect->SetFailed();
  m_behavior->OnWorkItemReport(disconnect);
}

} // namespace qelv_vesk

// The protocol engine: turns work items into datagrams and back.
//
// It keeps one peer record per peer id, sends reliable items in sequenced datagrams (1 to 255,
// then 1 again) with at most two in flight per peer, acknowledges what it accepts in order
// (holding one datagram that arrives one ahead), retransmits on a time-out drawn from measured
// round trips, gives a peer up after eight transmissions (a connect request after one), drops
// a peer silent for 20 s, sends keep-alives after 10 s without new sends, and reports the fate
// of every reliable item to the behaviour. One worker thread runs the cycle; it wakes at least
// every 50 ms and at once when an item is queued or a datagram arrives. A cycle sends a peer's
// whole backlog of new data: all its unreliable items, and new reliable ones until two datagrams
// are in flight. A datagram takes a sequence only when it carries a reliable item.
//
// Time-outs are measured on a monotonic clock (EngineTiming::clock); only the times the engine
// stores in metrics are milliseconds since 1970.
//
// Ownership: QueueWorkItem takes the item when it returns 0; on an error the caller keeps it.
#pragma once

#include "vesk/protocol/Behavior.h"
#include "vesk/protocol/PosixSync.h"
#include "vesk/protocol/SiteClock.h"
#include "vesk/protocol/Transport.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qelv_vesk {

// The engine's time base, with the system's values as defaults.
struct EngineTiming {
  std::uint32_t wakeInterval = 50;         // ms the worker waits at most between cycles
  std::uint32_t retransmitCeiling = 2000;  // ms, the longest retransmission time-out
  std::uint32_t retransmitFloor = 50;      // ms, the shortest one drawn from round trips
  std::uint32_t keepAliveAfter = 10000;    // ms without new sends before a keep-alive
  std::uint32_t silenceLimit = 20000;      // ms without hearing from a peer before it is dropped
  std::uint32_t maxTransmissions = 8;      // transmissions of one datagram before the peer fails
  MonotonicClock clock = SteadyMilliseconds;
};

class CProtocolEngine : public IProtocolTransportCallback {
public:
  static constexpr unsigned kRoundTripSamples = 10;

  // Both borrowed. Registers metrics 1, 257, 258 and 266.
  CProtocolEngine(ITransport* transport, IBehavior* behavior, EngineTiming timing = {});
  // Stops the worker, then destroys every peer record without notifications.
  ~CProtocolEngine() override;
  CProtocolEngine(const CProtocolEngine&) = delete;
  CProtocolEngine& operator=(const CProtocolEngine&) = delete;

  // Starts the worker thread (the ceiling returns to its default); false when it cannot start.
  bool Start();
  // Stops and joins the worker, then drops every peer with notifications on this thread.
  bool Stop();
  // 0, VESK_E_NO_PEER, VESK_E_NO_MEMORY, VESK_E_QUEUE_LIMIT, or VESK_E_ITEM_TOO_LONG for a
  // payload that one datagram item cannot carry.
  std::uint32_t QueueWorkItem(CProtoWorkItem* item);
  void SetOwnId(std::int32_t id) { m_ownId = id; }
  std::int32_t GetOwnId() const { return m_ownId; }
  std::uint32_t GetRetransmitCeiling() const { return m_ceiling; }
  // Ceiling back to its default, then ITransport::Refresh.
  void RefreshTransport();
  // From the transport's thread: 1 wakes the worker; other codes also mark the state changed.
  void OnTransportState(int code) override;

  // One cycle on the calling thread, as the worker runs it; for tools and tests while the
  // engine is stopped.
  void RunCycle();
  // Waits, at most `limitMs` of real time, until the worker's cycles have sent every queued item
  // at least once (reliable items behind a full window count as not sent). True when nothing is
  // left unsent; false at the limit or when the worker is not running with something left.
  bool AwaitBacklogSent(std::uint32_t limitMs);

  // The retransmission time-out of a datagram sent `transmissions` times: the ceiling, or, once
  // all samples are measured, largest sample × transmissions + largest / 2 when that is below
  // the ceiling (at least the floor).
  static std::uint32_t RetransmitLimit(const std::uint32_t (&samples)[kRoundTripSamples],
                                       std::uint32_t transmissions, std::uint32_t ceiling, std::uint32_t floor);

private:
  struct PeerRecord;

  void WorkerLoop();
  void Wake();
  void Cycle(bool force);
  void PostTransportState();
  void ProcessDatagram(std::unique_ptr<CPacket> packet);
  void WalkItems(CPacket& packet, bool accepted, PeerRecord*& record);
  void CheckPeers();
  void ServicePeers();
  // New data (sequence 0) in as many datagrams as the backlog needs, within the window.
  void SendBacklog(PeerRecord& record);
  static bool HasNewData(const PeerRecord& record);
  bool AnyNewData();
  void BuildAndSend(PeerRecord& record, std::uint8_t sequence);
  void SendBareAck(PeerRecord& record);
  void Transmit(PeerRecord& record, CPacket& packet);
  void CompleteItems(PeerRecord& record, std::uint8_t sequence, bool delivered);
  void DropPeer(PeerRecord& record, bool retransmissionFailure);
  PeerRecord* FindPeer(std::int32_t id);
  PeerRecord* CreatePeer(std::int32_t id, const std::string& text);
  void ErasePeer(std::int32_t id);
  std::uint32_t Tick() const;
  std::uint64_t Now() const { return m_timing.clock(); }
  void UpdateQueueFill(const PeerRecord& record, std::uint32_t bytes);

  EngineTiming m_timing;
  std::atomic<std::int32_t> m_ownId{0};
  std::thread m_worker;
  std::atomic<bool> m_stop{true};
  qelv_util::cPosixCondition m_wake;
  // The worker's finished cycles, for AwaitBacklogSent.
  std::mutex m_cyclesLock;
  std::condition_variable m_cycled;
  std::uint64_t m_cycles = 0; // guarded by m_cyclesLock
  bool m_wakePending = false; // guarded by m_wake's mutex
  qelv_util::cPosixMutex m_flagsLock{qelv_util::cPosixMutex::Recursive};
  bool m_stateChanged = false;
  std::atomic<std::uint32_t> m_ceiling;
  ITransport* m_transport;
  IBehavior* m_behavior;
  qelv_util::cPosixMutex m_peerLock{qelv_util::cPosixMutex::Recursive};
  std::map<std::int32_t, std::unique_ptr<PeerRecord>> m_peers;
};

} // namespace qelv_vesk

// The protocol engine's upper interface, implemented by the site client's behaviour. The engine
// calls every operation except SetEngine on its worker thread, all but OnTick with its peer
// lock held; after CProtocolEngine::Stop, OnWorkItemReport also comes on the stopping thread.
#pragma once

#include <cstdint>

namespace qelv_vesk {

class CPacket;
class CProtoWorkItem;
class CProtocolEngine;

class IBehavior {
public:
  virtual ~IBehavior() = default;
  // Called by the client interface after construction; the engine never calls it.
  virtual void SetEngine(CProtocolEngine* engine) = 0;
  // A reliable item whose delivery ended (status delivered or failed), or a CWIDisconnect the
  // engine made when it dropped a peer (destination = the peer, status failed). The behaviour
  // takes the item.
  virtual void OnWorkItemReport(CProtoWorkItem* item) = 0;
  // The CWITransportState item after a change of the transport's state; the engine keeps it.
  virtual void OnTransportState(CProtoWorkItem* item, int reserved) = 0;
  // One received item. The payload and the packet (for its peer id and text) are valid only
  // during the call.
  virtual void OnWorkItem(std::uint16_t type, std::uint16_t length, const std::uint8_t* payload,
                          CPacket* packet) = 0;
  // Once per engine cycle, without the peer lock.
  virtual void OnTick() = 0;
  // A datagram passed the own-id and peer-text checks; wireSize = length + 42.
  virtual void OnPacketReceived(std::int32_t peerId, std::uint32_t wireSize) = 0;
  // A datagram is about to be sent.
  virtual void OnPacketSent(std::int32_t peerId, std::uint32_t wireSize) = 0;
};

} // namespace qelv_vesk

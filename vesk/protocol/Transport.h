// The protocol engine's view of the network (ITransport) and the transport's upward interface
// (IProtocolTransportCallback). CUdpIpv4 (UdpIpv4.h) implements the transport over UDP/IPv4.
//
// Peer ids: -2 the site server (the first server endpoint), -1 all peers, 0 a sender the
// transport does not know, other values peers registered by id.
#pragma once

#include "vesk/protocol/Packet.h"

#include <cstdint>
#include <string>

namespace qelv_vesk {

// Implemented by the protocol engine. The transport calls OnTransportState on its receive
// thread: 1 after a receive pass that queued at least one datagram, 0 when its published state
// (open, adapter text, instance) changed.
class IProtocolTransportCallback {
public:
  virtual ~IProtocolTransportCallback() = default;
  virtual void OnTransportState(int code) = 0;
};

class ITransport {
public:
  // Registers metrics 260-263 (32-bit) and 264-265 (64-bit), all read-only; a second transport
  // in the process shares them.
  ITransport();
  // Resets metrics 260-265 to their defaults.
  virtual ~ITransport();
  ITransport(const ITransport&) = delete;
  ITransport& operator=(const ITransport&) = delete;

  // The published open state.
  virtual bool IsOpen() = 0;
  // Re-runs socket maintenance on every interface record (moves on to the next server).
  virtual void Refresh() = 0;
  // Borrowed; null clears it.
  virtual void SetCallback(IProtocolTransportCallback* callback) = 0;
  // The published open flag, adapter text and instance number (1 at the base port).
  virtual void GetState(bool& open, std::string& text, std::uint8_t& instance) = 0;
  // The peer's address as "a.b.c.d:port"; "0.0.0.0:0" for an id without an address.
  virtual void GetPeerText(std::string& text, std::int32_t peerId) = 0;
  virtual void BeginPeerGeneration() = 0;
  virtual void PurgeStalePeers() = 0;
  // "a.b.c.d:port"; id -2 sets the first server endpoint.
  virtual void AddUpdatePeer(std::int32_t peerId, const char* addressText) = 0;
  virtual void AddEndpoint(const char* addressText) = 0;
  virtual void RemovePeer(std::int32_t peerId) = 0;
  virtual void RemoveEndpoint(const char* addressText) = 0;
  // The oldest received datagram; false when none waits. The caller then owns the buffer.
  virtual bool Dequeue(PacketBuffer*& buffer) = 0;
  // Sends to the buffer's peer id (-1: all peers); the caller keeps the buffer.
  virtual bool Send(const PacketBuffer* buffer) = 0;
};

} // namespace qelv_vesk

// A transport that is never open, holds no datagram and drops every send: the engine tests
// run the queueing rules on it, and the receive fuzz target derives from it to replay datagrams.
#pragma once

#include "vesk/protocol/Transport.h"

#include <cstdint>
#include <string>

namespace qelv_vesk::test {

class NullTransport : public ITransport {
public:
  bool IsOpen() override { return false; }
  void Refresh() override {}
  void SetCallback(IProtocolTransportCallback*) override {}
  void GetState(bool& open, std::string& text, std::uint8_t& instance) override
  {
    open = false;
    text.clear();
    instance = 1;
  }
  void GetPeerText(std::string& text, std::int32_t) override { text = "0.0.0.0:0"; }
  void BeginPeerGeneration() override {}
  void PurgeStalePeers() override {}
  void AddUpdatePeer(std::int32_t, const char*) override {}
  void AddEndpoint(const char*) override {}
  void RemovePeer(std::int32_t) override {}
  void RemoveEndpoint(const char*) override {}
  bool Dequeue(PacketBuffer*&) override { return false; }
  bool Send(const PacketBuffer*) override { return true; }
};

} // namespace qelv_vesk::test

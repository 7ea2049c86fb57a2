// Fuzz target for the site client's behaviour: a connected client is fed a script of received
// items (from the server or from an unknown peer), delivery reports of any type, destination
// and status, and ticks. It runs every handler of both dispatch tables, the list
// synchronisation and the file and host-object receive paths (advices, accepted controls,
// data blocks, statuses) without a fault, a read beyond a payload or an allocation a peer's
// size alone asks for (sizes above the limit are refused).
//
// Input: records of an operation byte (bits 0-1: 0 item from the server, 1 item from an
// unknown peer, 2 report, 3 tick; bit 2: report delivered), a 16-bit type id, a 16-bit length
// and that many payload bytes (cut at the end of the input). Built by `make fuzz` as
// clientreceive_fuzz; seeded with fuzz/seeds/clientreceive/: each item type the tests receive,
// as one record from the server, and scripts of items, ticks and delivery reports.
#include "vesk/client/ClientBehavior.h"
#include "vesk/protocol/ConnectionItems.h"
#include "vesk/protocol/Packet.h"
#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/tests/support/EngineHarness.h"
#include "vesk/tests/support/NullTransport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace qelv_vesk;

namespace {

// A behaviour in state 3 whose connect request made the engine's record of the server, then
// connected by a reply; its engine never runs a thread and its transport sends nothing.
struct Client {
  test::NullTransport transport;
  VeskClientSettings settings;
  std::unique_ptr<CVeskClientBehavior> behavior;
  std::unique_ptr<CProtocolEngine> engine;

  Client()
  {
    settings.maxReceiveSize = 1u << 20;
    settings.receiveStallLimit = 0;
    behavior = std::make_unique<CVeskClientBehavior>(settings);
    engine = std::make_unique<CProtocolEngine>(&transport, behavior.get());
    behavior->SetEngine(engine.get());
    CWITransportState up;
    up.SetTransportUp(1);
    up.SetText("00:11:22:33:44:55");
    behavior->OnTransportState(&up, 0);
    behavior->ConnectToServer(L"unit", L"Velmora office", {L"fuzz", L"", {L"127.0.0.1:20000"}});
    behavior->SetEnabled(true);
    behavior->OnTick(); // the connect request
    const std::uint8_t reply[22] = {0, 0, 0, 100, 0, 1};
    Receive(-2, 108, reply, sizeof(reply));
    behavior->OnTick();
  }
  void Receive(std::int32_t peer, std::uint16_t type, const std::uint8_t* payload, std::uint16_t length)
  {
    CPacket packet;
    packet.SetPeerId(peer);
    behavior->OnWorkItem(type, length, payload, &packet);
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  Client client;
  std::size_t at = 0;
  while (at + 5 <= size) {
    const std::uint8_t op = data[at];
    const auto type = static_cast<std::uint16_t>(data[at + 1] << 8 | data[at + 2]);
    std::size_t length = static_cast<std::size_t>(data[at + 3] << 8 | data[at + 4]);
    at += 5;
    if (length > size - at)
      length = size - at;
    const std::uint8_t* payload = data + at;
    at += length;
    switch (op & 3) {
    case 0:
    case 1:
      client.Receive((op & 3) == 0 ? -2 : 0, type, payload, static_cast<std::uint16_t>(length));
      break;
    case 2: {
      auto* item = new vesk_test::TestItem(type, std::vector<std::uint8_t>(payload, payload + length));
      item->SetDestination((op & 8) ? 0 : -2);
      if (op & 4)
        item->SetDelivered();
      else
        item->SetFailed();
      client.behavior->OnWorkItemReport(item);
      break;
    }
    default:
      client.behavior->OnTick();
      break;
    }
  }
  return 0;
}

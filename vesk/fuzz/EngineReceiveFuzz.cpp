// Fuzz target for the protocol engine's receive path: a run of arbitrary datagrams from the
// server, a registered peer and unknown senders goes through acknowledgement, ordering, the
// held datagram, the item walk with its disconnects, and the client's receive factories,
// without a fault, a leak or an item delivered from beyond its datagram.
//
// Input: records of [peer selector][16-bit big-endian length][that many datagram bytes].
//
// Built by `make fuzz` (clang, libFuzzer) as enginereceive_fuzz; seeded from the inputs the
// tests leave with VELMORA_FUZZ_SEEDS=<folder> (vesk/tests/support/FuzzSeeds.h), for example:
//   VELMORA_FUZZ_SEEDS=corpus build/bin/vesk_tests && build-fuzz/bin/enginereceive_fuzz -max_total_time=300 corpus/vesk-engine
#include "vesk/fuzz/ReadReceivedItem.h"
#include "vesk/protocol/Behavior.h"
#include "vesk/protocol/ConnectionItems.h"
#include "vesk/protocol/Packet.h"
#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/protocol/Transport.h"
#include "vesk/protocol/WorkItemFactory.h"
#include "vesk/tests/support/NullTransport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

using namespace qelv_vesk;

namespace {

const char* const kServerText = "10.0.0.1:20211";
const char* const kPeerText = "10.0.0.7:20211";

// Hands out the queued datagrams; everything else as on a transport that is not open.
class ReplayTransport : public test::NullTransport {
public:
  std::deque<PacketBuffer*> queue;
  ~ReplayTransport() override
  {
    for (PacketBuffer* b : queue)
      delete b;
  }
  bool IsOpen() override { return true; }
  void GetState(bool& open, std::string& text, std::uint8_t& instance) override
  {
    open = true;
    text = "00:00:00:00:00:00";
    instance = 1;
  }
  void GetPeerText(std::string& text, std::int32_t peerId) override
  {
    text = peerId == -2 ? kServerText : peerId == 7 ? kPeerText : "0.0.0.0:0";
  }
  bool Dequeue(PacketBuffer*& buffer) override
  {
    if (queue.empty())
      return false;
    buffer = queue.front();
    queue.pop_front();
    return true;
  }
  bool Send(const PacketBuffer* buffer) override { return buffer && buffer->length <= kDatagramArea; }
};

// Builds every received item through the factories and reads it, as the site client does.
class ReadingBehavior : public IBehavior {
public:
  CProtocolEngine* engine = nullptr;
  volatile std::uint32_t sink = 0;
  void SetEngine(CProtocolEngine* e) override { engine = e; }
  void OnWorkItemReport(CProtoWorkItem* item) override { delete item; }
  void OnTransportState(CProtoWorkItem*, int) override {}
  void OnWorkItem(std::uint16_t type, std::uint16_t length, const std::uint8_t* payload, CPacket* packet) override
  {
    const PacketBuffer* b = packet->Buffer();
    if (length && (payload < b->data || payload + length > b->data + b->length))
      __builtin_trap();
    std::unique_ptr<CProtoWorkItem> item(CreateReceivedWorkItem(type, length, payload));
    if (!item)
      return;
    std::uint32_t sum = 0;
    if (const std::uint8_t* data = item->GetData())
      for (std::uint16_t i = 0; i < item->GetLength() && i < length; ++i)
        sum += data[i];
    sink = sum + fuzz::ReadEveryGetter(*item);
  }
  void OnTick() override {}
  void OnPacketReceived(std::int32_t, std::uint32_t) override {}
  void OnPacketSent(std::int32_t, std::uint32_t) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  ReplayTransport transport;
  ReadingBehavior behavior;
  std::uint64_t now = 1000000;
  EngineTiming timing;
  timing.clock = [&now] { return now; };
  {
    CProtocolEngine engine(&transport, &behavior, timing);
    behavior.SetEngine(&engine);
    // A connection to the server and a registered peer, with reliable items in flight.
    auto* request = new CWIConnectRequest(13);
    request->SetDestination(-2)->SetReliable(1);
    if (engine.QueueWorkItem(request) != 0)
      delete request;
    auto* response = new CWIConnectResponse(13);
    response->SetDestination(7)->SetReliable(1);
    if (engine.QueueWorkItem(response) != 0)
      delete response;
    engine.SetOwnId(42);
    engine.RunCycle();

    std::size_t at = 0;
    while (at + 3 <= size) {
      const std::uint8_t selector = data[at];
      std::size_t length = static_cast<std::size_t>(data[at + 1] << 8 | data[at + 2]);
      at += 3;
      if (length > size - at)
        length = size - at;
      auto* buffer = new PacketBuffer();
      const std::size_t kept = length < kDatagramArea ? length : kDatagramArea;
      std::memcpy(buffer->data, data + at, kept);
      buffer->length = static_cast<std::uint16_t>(kept);
      at += length;
      switch (selector % 4) {
      case 0:
        buffer->peerId = -2;
        std::strcpy(buffer->peerText, kServerText);
        break;
      case 1:
        buffer->peerId = 7;
        std::strcpy(buffer->peerText, kPeerText);
        break;
      case 2:
        buffer->peerId = 0;
        std::strcpy(buffer->peerText, "10.0.0.9:1");
        break;
      default:
        buffer->peerId = 7;
        std::strcpy(buffer->peerText, kServerText); // a known id from the wrong address
        break;
      }
      transport.queue.push_back(buffer);
      if (selector & 0x80) {
        now += (selector & 0x70) * 100u; // time passes: retransmissions, keep-alives, drops
        engine.RunCycle();
      }
    }
    engine.RunCycle();
    engine.Stop();
  }
  return 0;
}

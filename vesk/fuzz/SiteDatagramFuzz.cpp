// Fuzz target for the site datagram reader and the receive factories: any received datagram must
// be walked item by item without a fault, and every item a factory builds from it must lie
// within the received bytes and answer its getters from them.
//
// Built by `make fuzz` (clang, libFuzzer) as sitedatagram_fuzz; seeded from the inputs the
// tests leave with VELMORA_FUZZ_SEEDS=<folder> (vesk/tests/support/FuzzSeeds.h), for example:
//   VELMORA_FUZZ_SEEDS=corpus build/bin/vesk_tests && build-fuzz/bin/sitedatagram_fuzz -max_total_time=300 corpus/vesk-datagram
#include "vesk/fuzz/ReadReceivedItem.h"
#include "vesk/protocol/Packet.h"
#include "vesk/protocol/WorkItemFactory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace qelv_vesk;

namespace {

volatile std::uint32_t g_sink;

// Reads everything the item says it holds, and its getters.
void Touch(CProtoWorkItem& item, std::uint16_t received)
{
  if (item.GetLength() > received && item.GetData())
    __builtin_trap(); // an item may not claim bytes that were not received
  std::uint32_t sum = item.GetType();
  if (const std::uint8_t* data = item.GetData())
    for (std::uint16_t i = 0; i < item.GetLength(); ++i)
      sum += data[i];
  sum += fuzz::ReadEveryGetter(item);
  g_sink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // The datagram as the transport receives it: at most the receive area, copied into a buffer
  // of its own so the item views end where the received bytes end.
  auto* buffer = new PacketBuffer();
  const std::size_t length = std::min<std::size_t>(size, kDatagramArea);
  std::memcpy(buffer->data, data, length);
  buffer->length = static_cast<std::uint16_t>(length);
  CPacket packet(buffer);
  g_sink = packet.IsReliable() + packet.GetSequence() + packet.GetAck() + packet.GetWireSize();

  std::uint16_t offset = 0;
  bool reliable = false;
  std::uint16_t type = 0;
  std::uint16_t itemLength = 0;
  const std::uint8_t* payload = nullptr;
  unsigned items = 0;
  while (packet.ParseItem(offset, reliable, type, itemLength, payload)) {
    if (payload + itemLength > buffer->data + buffer->length)
      __builtin_trap(); // an item runs past the datagram
    if (std::unique_ptr<CProtoWorkItem> item{CreateReceivedWorkItem(type, itemLength, payload)})
      Touch(*item, itemLength);
    // The same bytes through every factory, whatever the type says.
    for (const ReceiveFactory& factory : ReceiveFactories())
      if (std::unique_ptr<CProtoWorkItem> item{CreateReceivedWorkItem(factory, itemLength, payload)})
        Touch(*item, itemLength);
    offset = static_cast<std::uint16_t>(offset + kItemHeader + itemLength);
    if (++items > kDatagramArea)
      __builtin_trap(); // the walk must end
  }
  return 0;
}

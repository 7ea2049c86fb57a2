// Fuzz target for the publishers' acknowledgement reader: any bytes the data_logger service sends
// on a publish stream are decoded into RPC messages and each message read as a status, without a
// fault or a read beyond its bytes; the only outcomes are a status or "response message too long".
//
// Built by `make fuzz` (clang, libFuzzer) as acknowledgement_fuzz, seeded with the responses
// `VELMORA_FUZZ_SEEDS=corpus vesk_tests` leaves in corpus/vesk-acknowledgement:
//   build-fuzz/bin/acknowledgement_fuzz -max_total_time=120 corpus/vesk-acknowledgement
#include "vesk/DataLoggerClient/PublishConnection.h"

#include "RPC/MessageCodec.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {

// Receives the decoded lists as the publishers' reader does, with its 1024-byte list limit.
struct Reader {
  bool DeliverList(rpc::DecoderMessage<Reader>& decoder)
  {
    decoder.FinishList();
    try {
      (void)data_logger::client::AcknowledgementStatus(decoder.list);
    } catch (const std::runtime_error&) {
    }
    serial::MessageList::Free(decoder.list);
    return true;
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  Reader reader;
  rpc::DecoderMessage<Reader> decoder(4096, 1024);
  decoder.owner = &reader;
  try {
    bool stopped = false;
    std::size_t at = 0;
    while (at < size) {
      const auto n = decoder.Decode(data + at, static_cast<std::uint32_t>(size - at), stopped);
      if (n == 0 && stopped)
        break;
      at += n;
    }
  } catch (const std::runtime_error&) {
    // Broken framing: the reader fails the stream.
  }
  return 0;
}

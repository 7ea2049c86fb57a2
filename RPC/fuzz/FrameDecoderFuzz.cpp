// Fuzz target for the frame decoder behind both readers: any byte string, served in uneven reads,
// must give lists or fail the reader through its handler (never an exception on the I/O thread),
// and the slot reader and the queue reader must deliver the same lists.
//
// Built by `make fuzz` (build-fuzz/bin/framedecoder_fuzz) and run by scripts/fuzz-campaign, seeded
// with the frames in fuzz/seeds/framedecoder/ (no test leaves the message stream).
#include "RPC/MessageIo.h"
#include "RPC/tests/support/FakeStream.h"

#include <cstddef>
#include <cstdint>

namespace {

using Lists = std::vector<std::vector<rpc_test::Bytes>>;

// Feeds data in reads of step bytes; the limit keeps lists small so that hostile lengths fail
// fast instead of waiting for bytes that never come.
Lists SlotRead(const rpc_test::Bytes& data, std::size_t step)
{
  rpc::IoService io;
  rpc::Ptr<rpc_test::FakeStream> stream(new rpc_test::FakeStream(io));
  rpc::Ptr<rpc::MessageSlotRead> reader(new rpc::MessageSlotRead(stream, io, 64, 1 << 16));
  for (std::size_t at = 0; at < data.size(); at += step)
    stream->Feed(rpc_test::Bytes(data.begin() + at, data.begin() + std::min(data.size(), at + step)));
  stream->End(boost::asio::error::eof);
  Lists lists;
  bool more = true;
  while (more) {
    more = false;
    reader->Read([&](const boost::system::error_code& e, serial::MessageList& list) {
      if (!e) {
        lists.push_back(rpc_test::ReadList(list));
        more = true;
      }
    });
    io.restart();
    io.run();
  }
  return lists;
}

Lists QueueRead(const rpc_test::Bytes& data)
{
  rpc::IoService io;
  rpc::Ptr<rpc_test::FakeStream> stream(new rpc_test::FakeStream(io));
  rpc::Ptr<rpc::MessageQueueRead> reader(new rpc::MessageQueueRead(stream, 1 << 20, io, 4096, 1 << 16));
  stream->Feed(data);
  stream->End(boost::asio::error::eof);
  reader->Start();
  io.run();
  Lists lists;
  serial::MessageList list;
  while (!reader->TryRead(list)) {
    lists.push_back(rpc_test::ReadList(list));
    serial::MessageList::Free(list);
  }
  return lists;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  rpc_test::Bytes bytes(data, data + size);
  const std::size_t step = size ? 1 + data[0] % 97 : 1;
  if (SlotRead(bytes, step) != QueueRead(bytes))
    __builtin_trap();
  return 0;
}

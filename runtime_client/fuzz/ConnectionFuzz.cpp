// Port connection replies from the network ("all_connections" and one connection's reply): any
// text must fill the table or report false; nothing leaves as an exception.
//
// Seeds: `VELMORA_FUZZ_SEEDS=corpus runtime_client_tests` leaves corpus/connection_fuzz.
#include "runtime_client/Connections.h"
#include "runtime_client/fuzz/FuzzClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  rcfuzz::FuzzClient client(std::string(reinterpret_cast<const char*>(data), size));
  McLib::PortConnections ports(&client);
  ports.Refresh();
  ports.Connect("a.o", "b.i", McLib::ConnectionType::Buffer, 2);
  for (const McLib::PortConnection& c : ports.Connections())
    ports.IsConnected(c.output, c.input);
  return 0;
}

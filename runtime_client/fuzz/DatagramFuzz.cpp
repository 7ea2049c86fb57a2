// Datagrams from the network: any bytes handed to the data stream must be dropped or routed to
// their port, whose listener then reads every field of the record without reading outside it,
// by name and through resolved fields.
// The stream's port carries a fixed layout; its data id is the first input byte.
//
// Seeds: `VELMORA_FUZZ_SEEDS=corpus runtime_client_tests` leaves corpus/datagram_fuzz.
#include "runtime_client/DataPorts.h"
#include "runtime_client/DataTypeSpecLoader.h"
#include "runtime_client/UdpDataStreams.h"
#include "runtime_client/fuzz/FuzzClient.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

const char* const kLayout = R"([{"name": "t", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "flags", "type": "bitfield", "bits": 8, "fields": [{"name": "a", "bits_from": 0, "bits_to": 6}]},
  {"name": "n", "type": "uint8"}, {"name": "v", "type": "array", "array_actual_size_field": "n",
  "data_type": "float32"}, {"name": "s", "type": "string", "size": 6}, {"name": "d", "type": "float64"}])";

class Spec : public McLib::IDataTypeSpecLoader {
public:
  std::string Load(const std::string&) override { return kLayout; }
};

class OnePort : public McLib::IOutputPortResolver {
public:
  McLib::OutputPort* Resolve(const std::string&) override { return &port; }
  McLib::OutputPort port{"p"};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  rcfuzz::FuzzClient client("{\"c.p\": {\"type\": \"T\", \"data_id\": " + std::to_string(data[0]) + "}}");
  Spec spec;
  OnePort resolver;
  McLib::UdpDataStreams streams("s", &client, &spec, &resolver);
  streams.SetDestination(7001);
  // The same fields through resolved fields, read as a handler reads the record it was called
  // for.
  McLib::PortField<double> v("v");
  McLib::PortField<int> a("flags.a");
  McLib::PortField<unsigned long long> t("t");
  McLib::PortField<float> d("d");
  McLib::PortField<bool> s("s");
  auto listener = resolver.port.ConnectUpdated([&] {
    for (int index = -1; index < 4; ++index) {
      rcfuzz::Documented([&] {
        resolver.port.GetField<double>("v", index);
        resolver.port.GetField<int>("flags.a", index);
        resolver.port.GetField<unsigned long long>("t", index);
        resolver.port.GetField<float>("d", index);
        resolver.port.GetField<bool>("s", index);
      });
      rcfuzz::Documented([&] {
        McLib::OutputPort::Reading reading(resolver.port);
        reading.Get(v, index);
        reading.Get(a, index);
        reading.Get(t, index);
        reading.Get(d, index);
        reading.Get(s, index);
      });
    }
  });
  streams.HandleDatagram(data + 1, size - 1);
  return 0;
}

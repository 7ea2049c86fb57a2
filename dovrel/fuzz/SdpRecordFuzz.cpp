// Reads arbitrary bytes as a service's SDP record, as the serial-service discovery walks it:
// every element the walk hands on lies inside the record, and the service-class answer does
// not depend on bytes after the record's top sequence.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/sdprecord_fuzz), seeded
// with the records of the discovery tests, which `VELMORA_FUZZ_SEEDS=corpus dovrel_tests`
// leaves in corpus/sdprecord.
#include "dovrel/radio/BluetoothDiscovery.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const BYTE* begin = data;
  const BYTE* end = data + size;
  const ULONG length = static_cast<ULONG>(size);
  sdp_walk::EnumAttributes(begin, length, [&](ULONG, const sdp_walk::Element& value) {
    if (value.value < begin || value.value + value.size > end)
      __builtin_trap();
    std::vector<sdp_walk::Element> inner;
    if (sdp_walk::GetContainerElements(value, inner))
      for (const sdp_walk::Element& e : inner)
        if (e.value < value.value || e.value + e.size > value.value + value.size)
          __builtin_trap();
    return true;
  });
  const bool serial = sdp_walk::SdpRecordHasServiceClass(begin, length, kSerialPortServiceClass);
  sdp_walk::Element top;
  ULONG used = 0;
  if (sdp_walk::ReadElement(begin, length, top, used)) {
    std::vector<BYTE> longer(begin, begin + used);
    longer.push_back(0x35);
    if (sdp_walk::SdpRecordHasServiceClass(longer.data(), static_cast<ULONG>(longer.size()), kSerialPortServiceClass) !=
        sdp_walk::SdpRecordHasServiceClass(begin, used, kSerialPortServiceClass))
      __builtin_trap();
  }
  (void)serial;
  return 0;
}

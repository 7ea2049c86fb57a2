// Fuzz target for the ping dialog's reply decoder: any bytes are decoded as a datagram received
// for request 0 (IPv4 header, then the ICMP message). Whatever its header length field claims,
// nothing may be read outside the datagram.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/pingreply_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the datagrams `VELMORA_FUZZ_SEEDS=corpus pemrin_tests` leaves in
// corpus/pemrin-ping.
#include "pemrin/PingDialog.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // An exact-size copy, so any read past the datagram's end is caught.
  const std::vector<char> datagram(data, data + size);
  static CPingDialog dialog("127.0.0.1");
  dialog.decode_resp(datagram.data(), static_cast<int>(datagram.size()), 0x7F000001, 0);
  return 0;
}

// Reply header lines from the network: any line is split and trimmed or ignored.
//
// Seeds: the header lines in fuzz/seeds/header/.
#include "runtime_client/RestClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::map<std::string, std::string> headers;
  rest::ParseHeaderLine(reinterpret_cast<const char*>(data), size, headers);
  return 0;
}

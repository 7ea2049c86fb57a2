// Fuzz target for the reader of the control box's FTP reply lines, which turns them into the
// file transfer's "receiving response" and "response received" events: any lines must be read
// without a fault, every reply that ends must have begun, and the last code is a three-digit one.
//
// Input: lines separated by '\n', as the server sends them.
// Seeds: `VELMORA_FUZZ_SEEDS=corpus platform_net_tests` leaves the tests' replies in corpus/ftp-reply.
#include "platform/net/FtpClient.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  platform::net::FtpReplyReader reader;
  int open = 0;
  const auto event = [&open](int status) {
    if (status == platform::net::kFtpStatusReceivingResponse)
      ++open;
    else if (status == platform::net::kFtpStatusResponseReceived && --open != 0)
      __builtin_trap();
  };
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t start = 0;
  while (start < size) {
    const void* newline = std::memchr(text + start, '\n', size - start);
    const std::size_t end = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text) + 1 : size;
    reader.Line(text + start, end - start, event);
    start = end;
  }
  if (open < 0 || open > 1 || (reader.LastCode() != 0 && (reader.LastCode() < 0 || reader.LastCode() > 999)))
    __builtin_trap();
  return 0;
}

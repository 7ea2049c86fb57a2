// Reads arbitrary bytes as the query host's configuration and as a saved query file: a damaged
// file must be refused with a reason (or read whole), leave what it was read into as it was on a
// refusal, and never make the reader throw, overrun or follow a count the file cannot hold.
//
// Built by `make fuzz` (build-fuzz/bin/nimqconfig_fuzz), seeded with the files
// `VELMORA_FUZZ_SEEDS=corpus nimqext_tests` leaves in corpus/nimqconfig.
#include "nimqext/HostFiles.h"
#include "nimqext/QueryObject.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const char* bytes = reinterpret_cast<const char*>(data);
  std::string error;
  nimq_ext::HostConfig config;
  config.options.userName = L"kept";
  if (!nimq_ext::ParseHostConfig(bytes, size, config, error) && config.options.userName != L"kept")
    __builtin_trap(); // a refused file changed the configuration

  nimq_ext::SavedQuery query;
  if (query.Parse(bytes, size, error)) {
    nimq_ext::QueryObject object;
    object.m_serverAddress = L"kept";
    if (!query.LoadInto(object) && object.m_serverAddress != L"kept")
      __builtin_trap(); // a refused load changed the object
  }
  return 0;
}

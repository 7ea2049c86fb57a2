// Decodes tile snapshot bodies (configuration and coded raster) from arbitrary bytes; the first
// byte picks the body version so that both codec sets are reached.
//
// Built by `make fuzz` (build-fuzz/bin/tilesnapshot_fuzz), seeded with the snapshot bodies and the
// regression inputs `VELMORA_FUZZ_SEEDS=corpus asbuilt_core_tests` leaves in
// corpus/asbuilt-tilesnapshot, each behind one byte that selects version 1 (odd) or 0 (even).
#include "AsBuiltCore/Initialize.h"
#include "AsBuiltCore/StreamIo.h"
#include "AsBuiltCore/TileSnapShot.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool initialized = (asbuilt_core::Initialize(), true);
  (void)initialized;
  if (size == 0)
    return 0;
  std::vector<unsigned char> body;
  {
    asbuilt_core::StreamBufferWriteVector writer(body);
    asbuilt_core::WriteLE<std::uint32_t>(writer, data[0] & 1);
  }
  body.insert(body.end(), data + 1, data + size);
  serial::StreamBufferReadMemory<unsigned char> stream(body.data(), body.data() + body.size());
  asbuilt_core::Ptr<asbuilt_core::TileSnapShot> snapshot(new asbuilt_core::TileSnapShot);
  try {
    snapshot->Read(stream);
  } catch (const std::exception&) {
  }
  return 0;
}

// Reads as-built objects by class name from arbitrary bytes, one after another, as the client view
// reads the site server's results.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/objectreader_fuzz), seeded with
// the objects the tests write (asbuilt_test::WriteWhole of each class), which
// `VELMORA_FUZZ_SEEDS=corpus asbuilt_core_tests` leaves in corpus/asbuilt-object.
#include "AsBuiltCore/Initialize.h"
#include "AsBuiltCore/Serializable.h"
#include "RPC/StreamBuffer.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool initialized = (asbuilt_core::Initialize(), true);
  (void)initialized;
  serial::StreamBufferReadMemory<unsigned char> stream(data, data + size);
  try {
    while (stream.readPos != stream.readEnd)
      asbuilt_core::Serializable::CreateByName(stream);
  } catch (const std::exception&) {
  }
  return 0;
}

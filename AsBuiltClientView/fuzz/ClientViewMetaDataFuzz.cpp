// Reads arbitrary bytes as the surface manager's block of the tile cache's user meta data, with the
// TIN and the as-built layer managers registered, as the store hands it over while it opens its
// file: each manager's chunk reaches its own Load. A damaged block must take the "data invalid"
// path: no exception may leave the reading, and no allocation may follow a length or count the
// block cannot hold.
//
// Built by `make fuzz` (build-fuzz/bin/clientviewmetadata_fuzz), seeded with the blocks
// `VELMORA_FUZZ_SEEDS=corpus asbuilt_client_view_tests` leaves in corpus/asbuiltview-metadata and
// the as-built blocks in fuzz/seeds/clientviewmetadata/.
#include "AsBuiltClientView/LayerManagerAsBuilt.h"
#include "AsBuiltClientView/LayerManagerTin.h"
#include "AsBuiltClientView/SurfaceManager.h"
#include "AsBuiltCore/Initialize.h"

#include <Poco/BinaryReader.h>
#include <Poco/MemoryStream.h>

#include <boost/asio/io_context.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool initialized = (asbuilt_core::Initialize(), true);
  (void)initialized;
  boost::asio::io_context worker;
  asbuilt_client_view::SurfaceManager surfaces(worker);
  asbuilt_client_view::LayerManagerTin tin(worker, surfaces, [] {});
  asbuilt_client_view::LayerManagerAsBuilt asBuilt(worker, surfaces);
  Poco::MemoryInputStream in(reinterpret_cast<const char*>(data), size);
  Poco::BinaryReader reader(in, Poco::BinaryReader::LITTLE_ENDIAN_BYTE_ORDER);
  surfaces.ReadUserMetaData(reader);
  return 0;
}

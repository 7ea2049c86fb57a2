/*
 * Sets up the process-wide tables that the rest of the core looks things up in, and empties the
 * processing ones at exit. Loggers come first, then the creators of serializable types, then the
 * rasterizers and the processing registries. The registries hold pointers to long-lived kernel
 * objects, so clearing one removes the entries but destroys no kernel.
 */
#include "AsBuiltCore/Initialize.h"

#include "AsBuiltCore/ClientUpdate.h"
#include "AsBuiltCore/InterleavedRasterCodec.h"
#include "AsBuiltCore/InterleavedRasterConvert.h"
#include "AsBuiltCore/InterleavedRasterDownSample.h"
#include "AsBuiltCore/InterleavedRasterFixedFunction.h"
#include "AsBuiltCore/InterleavedRasterInitialize.h"
#include "AsBuiltCore/IntermediateUpdate.h"
#include "AsBuiltCore/LayerConfig.h"
#include "AsBuiltCore/Log.h"
#include "AsBuiltCore/RasterizeProxyMachine.h"
#include "AsBuiltCore/SiteConfig.h"
#include "AsBuiltCore/TINMesh.h"
#include "AsBuiltCore/TileConfig.h"
#include "AsBuiltCore/TileMergeDifferenceQuadTree.h"
#include "AsBuiltCore/TileSnapShot.h"

namespace asbuilt_core {

void Initialize()
{
  InitLoggers();

  using Creator = DynamicCreator<Serializable>;
  // A new type that is to be created through DynamicCreator<Serializable> needs its own line here.
  Creator::Register(CreatorOf<TileConfig>());
  Creator::Register(CreatorOf<TileSnapShot>());
  Creator::Register(CreatorOf<TileMergeDifferenceQuadTree>());
  Creator::Register(CreatorOf<SiteConfig>());
  Creator::Register(CreatorOf<LayerConfig>());
  Creator::Register(CreatorOf<TINMesh>());
  Creator::Register(CreatorOf<MachineConfig>());
  Creator::Register(CreatorOf<ClientUpdateMachine>());
  Creator::Register(CreatorOf<ClientUpdatePointCloud>());
  Creator::Register(CreatorOf<IntermediateUpdateMachine>());
  Creator::Register(CreatorOf<IntermediateUpdatePointCloud>());
  Creator::Register(CreatorOf<IntermediateUpdateTINMesh>());

  RegisterRasterizers(RasterizerRegistry());

  // The Register functions append. Emptying each registry first keeps a repeated Initialize from
  // doubling its entries.
  ConverterRegistry().clear();
  RegisterConverters(ConverterRegistry());
  SamplerRegistry().clear();
  RegisterSamplers(SamplerRegistry());
  InitializerRegistry().clear();
  RegisterInitializers(InitializerRegistry());
  FixedFunctionRegistry().clear();
  RegisterFixedFunctions(FixedFunctionRegistry());
  CodecRegistry().clear();
  // true selects the current codec set; the version-0 set has to go into a registry of the
  // caller's own.
  RegisterCodecs(CodecRegistry(), true);
  StatisticsSamplerRegistry().clear();
  RegisterStatisticsSamplers(StatisticsSamplerRegistry());
}

void Uninitialize()
{
  // After this no new codec plan with elements can be built from the codec registry, as the lookup
  // finds no entry.
  ConverterRegistry().clear();
  SamplerRegistry().clear();
  InitializerRegistry().clear();
  CodecRegistry().clear();
  StatisticsSamplerRegistry().clear();
}

} // namespace asbuilt_core

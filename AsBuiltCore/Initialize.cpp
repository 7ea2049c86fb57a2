#include "AsBuiltCore/Initialize.h"

#include "AsBuiltCore/InterleavedRasterCodec.h"
#include "AsBuiltCore/InterleavedRasterInitialize.h"
#include "AsBuiltCore/LayerConfig.h"
#include "AsBuiltCore/Log.h"
#include "AsBuiltCore/SiteConfig.h"
#include "AsBuiltCore/TileConfig.h"
#include "AsBuiltCore/TileSnapShot.h"

namespace asbuilt_core {

void Initialize()
{
  InitLoggers();

  using Creator = DynamicCreator<Serializable>;
  Creator::Register(CreatorOf<TileConfig>());
  Creator::Register(CreatorOf<TileSnapShot>());
  Creator::Register(CreatorOf<SiteConfig>());
  Creator::Register(CreatorOf<LayerConfig>());

  InitializerRegistry().clear();
  RegisterInitializers(InitializerRegistry());
  CodecRegistry().clear();
  RegisterCodecs(CodecRegistry(), true);
}

void Uninitialize()
{
  InitializerRegistry().clear();
  CodecRegistry().clear();
}

} // namespace asbuilt_core

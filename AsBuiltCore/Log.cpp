/*
 * Defines the accessors of the named loggers and a start-up function that creates loggers ahead of
 * use. An accessor asks Poco for its logger by name on the first call and returns the kept
 * reference afterwards.
 */
#include "AsBuiltCore/Log.h"

namespace asbuilt_core {

// The static reference limits the registry lookup to one per accessor, and its initialisation is
// thread-safe.
#define ASBUILT_LOGGER(function, name)                                                                       \
  Poco::Logger& function()                                                                                   \
  {                                                                                                          \
    static Poco::Logger& logger = Poco::Logger::get(name);                                                   \
    return logger;                                                                                           \
  }

// Dots form the hierarchy: TileConfigLogger descends from AsBuiltCore.Serializable,
// TileDifferenceLogger directly from AsBuiltCore. Logging configuration has to match these strings
// letter for letter.
ASBUILT_LOGGER(SerializableLogger, "AsBuiltCore.Serializable")
ASBUILT_LOGGER(TileSnapShotLogger, "AsBuiltCore.Serializable.TileSnapShot")
ASBUILT_LOGGER(ClientUpdateLogger, "AsBuiltCore.Serializable.ClientUpdate")
ASBUILT_LOGGER(IntermediateUpdateLogger, "AsBuiltCore.Serializable.IntermediateUpdate")
ASBUILT_LOGGER(TileConfigLogger, "AsBuiltCore.Serializable.TileConfig")
ASBUILT_LOGGER(TileDifferenceLogger, "AsBuiltCore.TileDifferece")
ASBUILT_LOGGER(TileMergeDifferenceLogger, "AsBuiltCore.Serializable.TileMergeDifferece")
ASBUILT_LOGGER(SiteConfigLogger, "AsBuiltCore.Serializable.SiteConfig")
ASBUILT_LOGGER(LayerConfigLogger, "AsBuiltCore.Serializable.LayerConfig")
ASBUILT_LOGGER(RasterizeProxyLogger, "AsBuiltCore.RasterizeProxy")
ASBUILT_LOGGER(RasterInitializeLogger, "AsBuiltCore.InterleavedRasterInitialize")
ASBUILT_LOGGER(RasterCodecLogger, "AsBuiltCore.InterleavedRasterCodec")

#undef ASBUILT_LOGGER

void InitLoggers()
{
  // Comes before its descendants because a Poco logger copies level and channel from its nearest
  // existing ancestor when it is created.
  SerializableLogger();
  TileSnapShotLogger();
  ClientUpdateLogger();
  IntermediateUpdateLogger();
  TileConfigLogger();
  TileDifferenceLogger();
  TileMergeDifferenceLogger();
  SiteConfigLogger();
  LayerConfigLogger();
  RasterizeProxyLogger();
}

} // namespace asbuilt_core

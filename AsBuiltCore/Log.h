// Named loggers of the as-built core. Lines are built only when the logger's level admits them
// and carry the source path of the code that logs (VELMORA_LOG).
#pragma once

#include "MultiStream/Log.h"

namespace asbuilt_core {

// Gets every logger of the core by name, in the order start-up creates them.
void InitLoggers();

Poco::Logger& SerializableLogger();
Poco::Logger& TileSnapShotLogger();
Poco::Logger& ClientUpdateLogger();
Poco::Logger& IntermediateUpdateLogger();
Poco::Logger& TileConfigLogger();
Poco::Logger& TileDifferenceLogger();
Poco::Logger& TileMergeDifferenceLogger();
Poco::Logger& SiteConfigLogger();
Poco::Logger& LayerConfigLogger();
Poco::Logger& RasterizeProxyLogger();
Poco::Logger& RasterInitializeLogger();
Poco::Logger& RasterCodecLogger();

} // namespace asbuilt_core

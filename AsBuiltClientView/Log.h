// Named loggers of the as-built client view. Lines are built only when the logger's level admits
// them (VELMORA_LOG).
#pragma once

#include "MultiStream/Log.h"

namespace asbuilt_client_view {

// Gets the module loggers by name, in the order start-up creates them.
void InitLoggers();

Poco::Logger& ClientViewLogger();
Poco::Logger& SurfaceManagerLogger();
Poco::Logger& RenderCacheLogger();
Poco::Logger& SurfaceUpdaterLocalLogger();
Poco::Logger& SurfaceUpdaterRemoteLogger();

} // namespace asbuilt_client_view

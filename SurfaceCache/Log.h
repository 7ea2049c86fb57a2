// Named loggers of the surface cache: "SurfaceCache.L1" (the in-memory level) and "SurfaceCache.L2"
// (the SQLite store). Lines are built only when the level admits them (VELMORA_LOG).
#pragma once

#include "MultiStream/Log.h"

namespace surface_cache {

// Gets both loggers by name; start-up calls it once, after the as-built core is initialised.
void InitLoggers();

Poco::Logger& L1Logger();
Poco::Logger& L2Logger();

} // namespace surface_cache

/*
 * Looks up the two named loggers once each and hands out the same reference on later calls.
 */
#include "SurfaceCache/Log.h"

namespace surface_cache {

Poco::Logger& L1Logger()
{
  static Poco::Logger& logger = Poco::Logger::get("SurfaceCache.L1");
  return logger;
}

Poco::Logger& L2Logger()
{
  static Poco::Logger& logger = Poco::Logger::get("SurfaceCache.L2");
  return logger;
}

void InitLoggers()
{
  L1Logger();
  L2Logger();
}

} // namespace surface_cache

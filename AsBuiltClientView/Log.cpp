/*
 * Hands out the module's named Poco loggers, each looked up on the first call of its accessor and
 * then kept in a static reference.
 */
#include "AsBuiltClientView/Log.h"

namespace asbuilt_client_view {

Poco::Logger& ClientViewLogger()
{
  static Poco::Logger& logger = Poco::Logger::get("AsBuiltClientView.ClientView");
  return logger;
}

Poco::Logger& SurfaceManagerLogger()
{
  static Poco::Logger& logger = Poco::Logger::get("AsBuiltClientView.SurfaceManager");
  return logger;
}

Poco::Logger& RenderCacheLogger()
{
  static Poco::Logger& logger = Poco::Logger::get("AsBuiltClientView.RenderCache");
  return logger;
}

Poco::Logger& SurfaceUpdaterLocalLogger()
{
  static Poco::Logger& logger = Poco::Logger::get("AsBuiltClientView.SurfaceUpdaterLocal");
  return logger;
}

Poco::Logger& SurfaceUpdaterRemoteLogger()
{
  static Poco::Logger& logger = Poco::Logger::get("AsBuiltClientView.SurfaceUpdaterRemote");
  return logger;
}

// Calling the accessors once does the lookups by name here, so later log lines reach their logger
// without searching Poco's registry.
void InitLoggers()
{
  ClientViewLogger();
  SurfaceManagerLogger();
  RenderCacheLogger();
  SurfaceUpdaterLocalLogger();
  SurfaceUpdaterRemoteLogger();
}

} // namespace asbuilt_client_view

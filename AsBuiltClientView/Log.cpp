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

void InitLoggers()
{
  ClientViewLogger();
  SurfaceManagerLogger();
}

} // namespace asbuilt_client_view

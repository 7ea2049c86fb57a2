#include "RPC/Log.h"

namespace rpc {

Poco::Logger& CallRequestLogger()
{
  static Poco::Logger& logger = Poco::Logger::get("RPC.CallRequest");
  return logger;
}

Poco::Logger& CallRequestQStreamLogger()
{
  static Poco::Logger& logger = Poco::Logger::get("RPC.CallRequestQStream");
  return logger;
}

void InitLoggers()
{
  for (const char* name : {"RPC.Dispatcher", "RPC.RemoteObjectManager", "RPC.Acceptor"})
    Poco::Logger::get(name);
  CallRequestLogger();
  Poco::Logger::get("RPC.CallResponse");
  CallRequestQStreamLogger();
  Poco::Logger::get("RPC.CallResponseQStream");
}

} // namespace rpc

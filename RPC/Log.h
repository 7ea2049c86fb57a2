// Named loggers of the RPC layer; lines are written as the tunnel library writes them (built only
// when the level admits them, with the source path and line).
#pragma once

#include "MultiStream/Log.h"

namespace rpc {

// Creates, in this order: "RPC.Dispatcher", "RPC.RemoteObjectManager", "RPC.Acceptor",
// "RPC.CallRequest", "RPC.CallResponse", "RPC.CallRequestQStream", "RPC.CallResponseQStream".
// Start-up calls it before multi_stream::InitLoggers.
void InitLoggers();

Poco::Logger& CallRequestLogger();
Poco::Logger& CallRequestQStreamLogger();

} // namespace rpc

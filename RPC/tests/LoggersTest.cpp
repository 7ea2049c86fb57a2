// Start-up creates the named loggers of the RPC layer and of the tunnel.
#include "MultiStream/Log.h"
#include "RPC/Log.h"

#include <gtest/gtest.h>

TEST(Loggers, StartUpCreatesEveryNamedLogger)
{
  rpc::InitLoggers();
  multi_stream::InitLoggers();
  for (const char* name : {"RPC.Dispatcher", "RPC.RemoteObjectManager", "RPC.Acceptor", "RPC.CallRequest",
                           "RPC.CallResponse", "RPC.CallRequestQStream", "RPC.CallResponseQStream",
                           "MultiStream.MultiStream", "MultiStream.Stream", "MultiStream.Tunnel",
                           "MultiStream.AcceptorTcp", "MultiStream.TcpSocket"})
    EXPECT_NE(Poco::Logger::has(name), nullptr) << name;
  EXPECT_EQ(&rpc::CallRequestLogger(), Poco::Logger::has("RPC.CallRequest"));
  EXPECT_EQ(&multi_stream::TunnelLogger(), Poco::Logger::has("MultiStream.Tunnel"));
}

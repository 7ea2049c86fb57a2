// Start-up creates the named loggers of the RPC layer and of the tunnel.
#include "MultiStream/Log.h"
#include "RPC/Log.h"

#include <Poco/AutoPtr.h>
#include <Poco/NullChannel.h>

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

// A line is built only for a logger whose level admits it and that has a channel to write it to:
// one without a channel drops every line.
TEST(Loggers, ALineIsBuiltOnlyWhereItIsWritten)
{
  Poco::Logger& logger = Poco::Logger::get("RPC.Test.Admits");
  Poco::AutoPtr<Poco::NullChannel> channel(new Poco::NullChannel);
  const struct {
    int level;
    bool withChannel;
    int prio;
    bool admitted;
  } cases[] = {
      {Poco::Message::PRIO_INFORMATION, true, Poco::Message::PRIO_INFORMATION, true},
      {Poco::Message::PRIO_INFORMATION, true, Poco::Message::PRIO_ERROR, true},
      {Poco::Message::PRIO_WARNING, true, Poco::Message::PRIO_INFORMATION, false},
      {Poco::Message::PRIO_INFORMATION, false, Poco::Message::PRIO_INFORMATION, false},
      {Poco::Message::PRIO_TRACE, false, Poco::Message::PRIO_FATAL, false},
  };
  for (const auto& c : cases) {
    logger.setLevel(c.level);
    logger.setChannel(c.withChannel ? Poco::Channel::Ptr(channel) : Poco::Channel::Ptr());
    EXPECT_EQ(multi_stream::Admits(logger, c.prio), c.admitted)
        << "level " << c.level << (c.withChannel ? " with" : " without") << " a channel, line " << c.prio;
  }
  logger.setChannel(Poco::Channel::Ptr());
}

/*
 * Keeps one Poco logger per part of the library, each looked up on first use and held in a
 * function-local static.
 */
#include "MultiStream/Log.h"

namespace multi_stream {

Poco::Logger& MultiStreamLogger()
{
  static Poco::Logger& logger = Poco::Logger::get("MultiStream.MultiStream");
  return logger;
}

Poco::Logger& StreamLogger()
{
  static Poco::Logger& logger = Poco::Logger::get("MultiStream.Stream");
  return logger;
}

Poco::Logger& TunnelLogger()
{
  static Poco::Logger& logger = Poco::Logger::get("MultiStream.Tunnel");
  return logger;
}

Poco::Logger& AcceptorLogger()
{
  static Poco::Logger& logger = Poco::Logger::get("MultiStream.AcceptorTcp");
  return logger;
}

Poco::Logger& TcpSocketLogger()
{
  static Poco::Logger& logger = Poco::Logger::get("MultiStream.TcpSocket");
  return logger;
}

// A new Poco logger copies its parent's channel and level, so later changes to the root alone do
// not reach these.
void InitLoggers()
{
  MultiStreamLogger();
  StreamLogger();
  TunnelLogger();
  AcceptorLogger();
  TcpSocketLogger();
}

bool Admits(const Poco::Logger& logger, int prio)
{
  // At level notice (5), a warning (4) passes and debug (7) does not.
  return logger.is(prio) && !logger.getChannel().isNull();
}

void LogLine(Poco::Logger& logger, int prio, const char* source, int line, const std::string& text)
{
  logger.log(Poco::Message(logger.name(), text, static_cast<Poco::Message::Priority>(prio), source, line));
}

} // namespace multi_stream

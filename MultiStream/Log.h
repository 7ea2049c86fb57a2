// Named loggers of the tunnel library. A line is built only when the logger's level admits its
// priority; every record carries the source path of the class that logs and the line.
#pragma once

#include <Poco/Format.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <string>

namespace multi_stream {

// Creates the library's loggers, in this order: "MultiStream.MultiStream", "MultiStream.Stream",
// "MultiStream.Tunnel", "MultiStream.AcceptorTcp", "MultiStream.TcpSocket". Called once at
// start-up after the root channel and level are configured; each is looked up once and kept.
void InitLoggers();

Poco::Logger& MultiStreamLogger();
Poco::Logger& StreamLogger();
Poco::Logger& TunnelLogger();
Poco::Logger& AcceptorLogger();
Poco::Logger& TcpSocketLogger();

// Whether a line of prio would be written: the logger's level admits it and the logger has a
// channel (one without drops every line, so none is built for it: a formatted text, a time stamp
// and the process and thread ids per line cost more than the work most lines report).
bool Admits(const Poco::Logger& logger, int prio);

// Writes text at prio with the source path and line.
void LogLine(Poco::Logger& logger, int prio, const char* source, int line, const std::string& text);

// The text of a log line: a fixed text, or a format and its values.
inline std::string LogText(const std::string& text)
{
  return text;
}
template <typename First, typename... Rest>
std::string LogText(const std::string& format, const First& first, const Rest&... rest)
{
  return Poco::format(format, first, rest...);
}

} // namespace multi_stream

// Logs a Poco::format text when the logger admits prio and has somewhere to write it.
#define VELMORA_LOG(logger, prio, source, ...)                                                     \
  do {                                                                                             \
    Poco::Logger& velmoraLogger_ = (logger);                                                       \
    if (::multi_stream::Admits(velmoraLogger_, prio))                                              \
      ::multi_stream::LogLine(velmoraLogger_, prio, source, __LINE__, ::multi_stream::LogText(__VA_ARGS__));  \
  } while (0)

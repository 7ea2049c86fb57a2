#include "velmora/SiteReport.h"

#include "platform/base/CodePage.h"
#include "rigvane/machine/VirtualMachine.h"
#include "tessam/GeoPoint.h"

#include <Poco/Logger.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>

namespace site_report {

namespace {

Poco::Logger& Log()
{
  return Poco::Logger::get("Velmora.Site");
}

// The last status and machine list told, so that a line is written only for a change.
struct Told {
  std::mutex lock;
  std::string status, machines;
};
Told& LastTold()
{
  static Told told;
  return told;
}

// Writes `line` at notice level unless it equals `last`, which then takes it.
void NoticeOnChange(std::string& last, const std::string& line)
{
  {
    std::lock_guard<std::mutex> guard(LastTold().lock);
    if (line == last)
      return;
    last = line;
  }
  Log().notice(line);
}

} // namespace

void Configure()
{
  const char* level = std::getenv("VELMORA_SITE_LOG");
  if (!level || !*level)
    return;
  try {
    Log().setLevel(level);
  } catch (const std::exception&) {
    // Not a level name: the log keeps its level.
  }
}

void Status(const CString& text)
{
  NoticeOnChange(LastTold().status, "status: " + platform::ToUtf8(text));
}

void Login(const CString& siteName)
{
  Log().notice("login: " + platform::ToUtf8(siteName));
}

void Machines(const std::map<std::uint32_t, CString>& machines)
{
  std::string line = "machines:";
  if (machines.empty())
    line += " none";
  const char* separator = " ";
  for (const auto& [id, name] : machines) {
    line += separator + std::to_string(id) + " \"" + platform::ToUtf8(name) + "\"";
    separator = "; ";
  }
  NoticeOnChange(LastTold().machines, line);
}

void Position(std::uint32_t clientId, CVirtualMachine& machine)
{
  if (!Log().information())
    return;
  CGeoPoint position;
  double bearing = 0.0;
  machine.Machine()->GetPositionAndBearing(position, bearing);
  char text[96];
  std::snprintf(text, sizeof text, "machine %u at %.3f %.3f", clientId, position.Easting(),
                position.Northing());
  Log().information(text);
}

} // namespace site_report

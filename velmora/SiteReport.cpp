/*
 * Turns site events into single UTF-8 lines for one logger. Lines that describe a state are built
 * whole and go through NoticeOnChange, which compares them with the last line of their kind under
 * one shared lock; logins, sheets and remote views are written each time. Configure belongs after
 * the root logger's set-up, and Position writes at a lower level.
 */
#include "velmora/SiteReport.h"

#include "platform/base/CodePage.h"
#include "rigvane/machine/VirtualMachine.h"
#include "tessam/GeoPoint.h"
#include "zentha/GeoTypes.h"

#include <Poco/Logger.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>

namespace site_report {

namespace {

// Poco gives a new logger its parent's channel and level at creation and does not pass on later
// changes, so the first call has to come after the root logger is set up.
Poco::Logger& Log()
{
  return Poco::Logger::get("Velmora.Site");
}

// The last status and machine list told, so that a line is written only for a change.
struct Told {
  std::mutex lock;
  // These start empty while a line has at least its prefix, so the first line of each kind is
  // written, even "machines: none".
  std::string status, machines, cameras, listed, transfer;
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

void Transfer(const CString& text)
{
  NoticeOnChange(LastTold().transfer, "transfer: " + platform::ToUtf8(text));
}

void Login(const CString& siteName)
{
  Log().notice("login: " + platform::ToUtf8(siteName));
}

void Sheet(const CString& clientName, bool opened)
{
  Log().notice("sheet: \"" + platform::ToUtf8(clientName) + (opened ? "\" opened" : "\" already open"));
}

void RemoteView(const CString& text)
{
  Log().notice("remote view: " + platform::ToUtf8(text));
}

namespace {

// "<what>: <id> "<name>"; ..." in id order, "<what>: none" for none.
std::string IdsAndNames(const char* what, const std::map<std::uint32_t, CString>& named)
{
  std::string line = std::string(what) + ":";
  if (named.empty())
    line += " none";
  const char* separator = " ";
  // For "machines" with 3 named A and 7 named B the line becomes: machines: 3 "A"; 7 "B".
  for (const auto& [id, name] : named) {
    line += separator + std::to_string(id) + " \"" + platform::ToUtf8(name) + "\"";
    separator = "; ";
  }
  return line;
}

} // namespace

void Machines(const std::map<std::uint32_t, CString>& machines)
{
  NoticeOnChange(LastTold().machines, IdsAndNames("machines", machines));
}

void Cameras(const std::map<std::uint32_t, CString>& cameras)
{
  NoticeOnChange(LastTold().cameras, IdsAndNames("cameras", cameras));
}

void Listed(const std::vector<ListedClient>& rows)
{
  std::string line = "listed:";
  if (rows.empty())
    line += " none";
  const char* separator = " ";
  for (const ListedClient& row : rows) {
    line += separator + ("\"" + platform::ToUtf8(row.name) + "\"");
    if (row.easting != GEO_UNSET && row.northing != GEO_UNSET) {
      char at[64];
      // Three decimals also decide what counts as a change: 1.0001 and 1.0004 both print as 1.000
      // and give no second line.
      std::snprintf(at, sizeof at, " at %.3f %.3f", row.easting, row.northing);
      line += at;
    }
    separator = "; ";
  }
  NoticeOnChange(LastTold().listed, line);
}

void Position(std::uint32_t clientId, CVirtualMachine& machine)
{
  // Checked first, so that the machine is not asked for its position when the line would be
  // dropped.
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

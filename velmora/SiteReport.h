// What the program tells its log about the site: the connection's status text, the file transfer's status, the other
// clients' machines it mirrors, the site's cameras it offers, and where a mirrored machine went. The lines go to the logger
// "Velmora.Site" of the program's log beside it: the status and the machine list at notice level
// (each only when it changed), a machine's positions at information level, which the log shows
// when the environment variable VELMORA_SITE_LOG names that level ("information").
#pragma once

#include "platform/base/String.h"

#include <cstdint>
#include <map>
#include <vector>

class CVirtualMachine;

namespace site_report {

// Sets the logger's level from VELMORA_SITE_LOG (a level name); an unknown name leaves it.
void Configure();
// "status: <text>", when it differs from the last status told.
void Status(const CString& text);
// "transfer: <text>" with the file transfer page's status text, when it differs from the last one.
void Transfer(const CString& text);
// "machines: <id> "<name>"; ..." for the clients (id and name) whose virtual machine exists, in
// id order ("machines: none" for none), when it differs from the last list told.
void Machines(const std::map<std::uint32_t, CString>& machines);
// "cameras: <key> "<name>"; ..." for the cameras the program knows from the site's list, in key
// order ("cameras: none" for none), when it differs from the last list told.
void Cameras(const std::map<std::uint32_t, CString>& cameras);
// "listed: "<name>" at <easting> <northing>; ..." for the rows of the connections list in their
// order ("listed: none" for none; a row without a position has no "at"), when it differs from
// the last list told.
struct ListedClient {
  CString name;
  double easting, northing; // GEO_UNSET without a position
};
void Listed(const std::vector<ListedClient>& rows);
// "login: <site name>" each time the site login asks for the site's password.
void Login(const CString& siteName);
// "sheet: "<name>" opened" when the connections list opens a client's property sheet, "sheet:
// "<name>" already open" when the client's sheet is open and the request does nothing.
void Sheet(const CString& clientName, bool opened);
// "remote view: <text>" for what a remote view tells: the text of its message box, "closed <title>"
// as it goes.
void RemoteView(const CString& text);
// "machine <id> at <easting> <northing>" with the mirrored machine's position after an update.
void Position(std::uint32_t clientId, CVirtualMachine& machine);

} // namespace site_report

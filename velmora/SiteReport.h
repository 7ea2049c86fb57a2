// What the program tells its log about the site: the connection's status text, the other
// clients' machines it mirrors, and where a mirrored machine went. The lines go to the logger
// "Velmora.Site" of the program's log beside it: the status and the machine list at notice level
// (each only when it changed), a machine's positions at information level, which the log shows
// when the environment variable VELMORA_SITE_LOG names that level ("information").
#pragma once

#include "platform/base/String.h"

#include <cstdint>
#include <map>

class CVirtualMachine;

namespace site_report {

// Sets the logger's level from VELMORA_SITE_LOG (a level name); an unknown name leaves it.
void Configure();
// "status: <text>", when it differs from the last status told.
void Status(const CString& text);
// "machines: <id> "<name>"; ..." for the clients (id and name) whose virtual machine exists, in
// id order ("machines: none" for none), when it differs from the last list told.
void Machines(const std::map<std::uint32_t, CString>& machines);
// "login: <site name>" each time the site login asks for the site's password.
void Login(const CString& siteName);
// "machine <id> at <easting> <northing>" with the mirrored machine's position after an update.
void Position(std::uint32_t clientId, CVirtualMachine& machine);

} // namespace site_report

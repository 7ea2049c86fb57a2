// The site-server settings a design project stores, moved between the project file and the
// project's connection record. The file holds four entries (VPN connection name, VPN user,
// server address, port, time-out) with one site id and a comment; the record holds the same
// with its own state. The VPN password never goes into the file.
#pragma once

#include "velmora/TarvelloConnection.h"

class CQJ3File;

// File to record: site id, VPN connection name and user from the first entry, the four
// servers and ports, the time-out of the last entry with a server address (of the first entry
// when none has one) and the comment; the record's validity is recomputed. The record's
// password, client name and states stay as they are.
void TakeConnectionFromProject(CQJ3File& file, TarvelloConnectionParams& record);
// Record to file: each of the four entries gets the site id, the VPN connection name and
// user, its server and port and the time-out; the file's comment becomes the record's.
void StoreConnectionInProject(const TarvelloConnectionParams& record, CQJ3File& file);

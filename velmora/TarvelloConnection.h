// The site-server connection of each open project: one process-wide table of
// TarvelloConnectionParams records keyed by project (path name, or title while unsaved; keys
// compared exactly), a current-entry mark, a default record for the empty key, and the status
// texts of the site-server and VPN states. Used on the user-interface thread only.
#pragma once

#include "platform/base/String.h"

#include <array>

struct TarvelloConnectionParams {
  static constexpr int kDefaultPort = 21211;

  std::array<CString, 4> serverAddress;
  std::array<int, 4> serverPort{kDefaultPort, kDefaultPort, kDefaultPort, kDefaultPort};
  CString siteId;
  int timeout = 10;
  CString clientName;
  int connectionState = 5; // site state: 0 not available, 1 connecting, 2 connected, 4 disconnected, 5 none
  bool valid = false;
  CString vpnConnectionName;
  CString vpnUserName; // or the entry-user marker
  CString vpnPassword; // or the entry-password marker; kept in memory only
  CString vpnDescription;
  int vpnState = 7; // 0 none, 1 connecting, 2 connected, 4 disconnected, 5 invalid, 6 cancelled, 7 not in use
  CString comment; // the project's comment, kept with its connection settings

  // Valid: one server with an address and a port of 1 or more, a time-out of 1 or more and a
  // client name.
  void UpdateValid();
  // Empties the servers, site id, time-out and client name; state 5; the VPN fields stay.
  void Clear();
  // The four servers, ports and the site id are equal.
  static bool SameServerSettings(const TarvelloConnectionParams& a, const TarvelloConnectionParams& b);
};

// The key's record (created with the stored local machine name as client name); the empty key
// gives the one default record.
TarvelloConnectionParams& FindTarvelloConnectionParams(const CString& key);
bool LookupTarvelloConnectionParams(const CString& key, TarvelloConnectionParams& out);
bool SetCurrentTarvelloProject(const CString& key);
bool IsCurrentTarvelloProject(const CString& key);
bool RenameTarvelloProject(const CString& newKey, const CString& oldKey);
bool RemoveTarvelloConnectionParams(const CString& key);
// The client name a new entry takes (the setting "Vesk local machine name").
void SetTarvelloDefaultClientName(const CString& name);
// Empties the table (for tests and the end of the run).
void ClearTarvelloConnectionTable();

CString TarvelloStateText(int state);
CString VpnStateText(int state);

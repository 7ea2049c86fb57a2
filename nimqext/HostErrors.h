// The query host's error codes (QueryObject::m_errorCode) and their texts. 2, 13 and 14 are set
// by the plug-ins' own checks before a run as well; their texts are the host's. Codes 17 to 99
// are left to the plug-ins, the host's own start at 100.
#pragma once

namespace nimq_ext {

enum HostError : unsigned {
  kHostErrNone = 0,
  kHostErrRunGoing = 2,        // a run is already going
  kHostErrNotConnected = 13,   // not connected to a site database
  kHostErrSelection = 14,      // the machines or the period are not chosen
  kHostErrServer = 100,        // the database server could not be opened
  kHostErrDatabase = 101,      // the database could not be opened
  kHostErrSite = 102,          // the site could not be selected
  kHostErrCatalogue = 103,     // the site's catalogues could not be read
  kHostErrConnectOrder = 104,  // a connection step before the one it needs
  kHostErrBusy = 105,          // the object is running a query
  kHostErrThread = 106,        // the run thread could not be started
  kHostErrCom = 107,           // the run thread could not enter COM
  kHostErrQuery = 108,         // the database query failed
  kHostErrRunFailed = 109,     // the run stopped on an unexpected failure
  kHostErrAuthType = 110,      // an authentication type the server does not know
};

} // namespace nimq_ext

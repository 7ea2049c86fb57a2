// cTarvelloServer: the entry object of the site-database library. It opens the database server
// over two connections (one for queries, one for machine objects) with a fallback over the
// database providers, switches to a named database, reads its schema version and remembers the
// selected site. It takes no lock: a caller must not reconnect or close it while a query built
// on it runs.
#pragma once

#include "nimbrel/Records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Nimbrel {

enum TV_AuthType : std::int32_t {
  TV_AuthIntegrated = 0, // the account of the process (the server's peer login)
  TV_AuthSqlLogin = 1,   // user and password
};

class cTarvelloServerImpl;

class cTarvelloServer {
public:
  cTarvelloServer();
  ~cTarvelloServer();
  cTarvelloServer(const cTarvelloServer&) = delete;
  cTarvelloServer& operator=(const cTarvelloServer&) = delete;

  // 0 when both connections opened; else the HRESULT of the attempt (E_FAIL when no provider
  // could open the query connection). None of the texts may be null.
  long OpenServer(const wchar_t* server, TV_AuthType authType, const wchar_t* user, const wchar_t* password);
  long CloseServer();
  // 0 when opened or already open under exactly that name; else the HRESULT of the reconnection.
  long OpenDatabase(const wchar_t* database);
  long CloseDatabase();
  long SelectSite(std::uint32_t siteId);

  // The catalogues of the server and of the selected site: 0 when read, 1 when not connected
  // or when an error ended the call (rows read before it stay). The vectors are only appended
  // to. Times are seconds since 1970-01-01 UTC; 0 leaves that end of the period open.
  long GetDatabases(std::vector<std::wstring>& names);
  long GetSites(std::vector<cSite>& sites);
  // Machines with a name and a type.
  long GetMachines(std::vector<cMachine>& machines, std::int64_t start, std::int64_t end);
  // Each list begins with id 0 "Unspecified", also when nothing else can be read. The two
  // values are accepted and not used: every row is asked for.
  long GetMaterials(std::vector<cMaterial>& rows, std::int64_t a, std::int64_t b);
  long GetOperators(std::vector<cOperator>& rows, std::int64_t a, std::int64_t b);
  long GetDelays(std::vector<cDelay>& rows, std::int64_t a, std::int64_t b);
  long GetActivities(std::vector<cActivity>& rows, std::int64_t a, std::int64_t b);

  // The points of interest of the machine object in force for a machine at a time: 0 when the
  // object was found (its points appended), 1 when not.
  long GetMachinePointsOfInterest(std::vector<cPointOfInterest>& points, std::uint32_t machineId,
                                  std::int64_t time);

  // The implementation the query objects of the library work on.
  cTarvelloServerImpl* Impl() const { return m_impl.get(); }

private:
  std::unique_ptr<cTarvelloServerImpl> m_impl;
};

} // namespace Nimbrel

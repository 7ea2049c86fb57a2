// The implementation of cTarvelloServer and what the queries of the library share: the
// connections, the stored login, the database, the selected site and the schema version, and
// the way a stored procedure is called and read.
#pragma once

#include "nimbrel/Records.h"
#include "nimbrel/TarvelloServer.h"
#include "platform/db/Ado.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Nimbrel {

// Time limits of the library. The defaults are the system's (5 s to connect and per command,
// 50 ms between looks at a cancelled query); tests set them small.
struct cTimeouts {
  std::uint32_t connectionSeconds = 5;
  std::uint32_t commandSeconds = 5;
  std::chrono::milliseconds cancelWait{50};
};
cTimeouts& Timeouts();

// The providers, in the order they are tried.
extern const wchar_t* const kProviderPrefixes[3];

class cTarvelloServerImpl {
public:
  cTarvelloServerImpl();

  long Connect(const wchar_t* server, TV_AuthType authType, const wchar_t* user, const wchar_t* password,
               const wchar_t* database);
  long OpenConnection(_ConnectionPtr& connection);
  std::uint32_t LoadDatabaseVersion(_ConnectionPtr& connection);
  long OpenDatabase(const wchar_t* database);
  long CloseServer();

  // The catalogue queries, over connection 0; 0 when the call ran to its end, 1 when the
  // connection is not open or an error ended it. Rows are only appended.
  long GetDatabases(std::vector<std::wstring>& names);
  long GetSites(std::vector<cSite>& sites);
  long GetMachines(std::vector<cMachine>& machines, std::int64_t start, std::int64_t end);
  long GetMaterials(std::vector<cMaterial>& rows, std::int64_t, std::int64_t);
  long GetOperators(std::vector<cOperator>& rows, std::int64_t, std::int64_t);
  long GetDelays(std::vector<cDelay>& rows, std::int64_t, std::int64_t);
  long GetActivities(std::vector<cActivity>& rows, std::int64_t, std::int64_t);

  // The machine object in force for a client or a machine at a time (UTC seconds), over
  // connection 1; null when the connection is not open, nothing is stored, or the stored object
  // is no machine. The caller owns the machine.
  CVirtualMachine* GetClientVirtualMachine(std::uint32_t clientId, std::int64_t time);
  CVirtualMachine* GetMachineVirtualMachine(std::uint32_t machineId, std::int64_t time);

  // The site as the queries pass it: its low 16 bits, signed.
  std::int16_t SiteParameter() const { return static_cast<std::int16_t>(siteId & 0xFFFFu); }
  // Whether a connection exists and is exactly open (adStateOpen).
  static bool IsOpen(const _ConnectionPtr& connection);
  // The tail of the connection string after the provider (server, login, database, application
  // and workstation), each value quoted when it would otherwise add attributes of its own.
  std::wstring ConnectionTail() const;
  // The text query that lists the databases, for the server the connection reaches.
  static std::wstring DatabaseListQuery(const std::wstring& dbmsName);

  std::wstring server;
  TV_AuthType authType = TV_AuthIntegrated;
  std::wstring user;
  std::wstring password;
  std::uint32_t commandTimeout;
  _ConnectionPtr connections[2];
  std::wstring database;
  std::uint32_t siteId = 0;
  std::uint32_t databaseVersion = 0;

private:
  CVirtualMachine* LookUpVirtualMachine(const wchar_t* procedure, const wchar_t* trace, std::uint32_t id,
                                        std::int64_t time);
  template <class Row>
  long GetCatalogue(std::vector<Row>& rows, const wchar_t* procedure, const wchar_t* idColumn,
                    const wchar_t* trace);
  template <class Row> static Row MakeRow(std::uint32_t id, std::wstring name);
};

using platform::db::QuoteConnectionValue;

} // namespace Nimbrel

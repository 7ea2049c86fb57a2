/*
 * Opens and keeps the two ADO connections that the library works over, and holds the login,
 * database name, site and schema version beside them. OpenServer and OpenDatabase both lead to
 * Connect, which stores the login, opens connection 0 and then connection 1, and reads the schema
 * version once a database is named. The login has to be stored because changing the database means
 * reconnecting with it. Queries read the site and version from the same object when they execute.
 */
#include "nimbrel/TarvelloServer.h"

#include "nimbrel/ProcedureCall.h"
#include "nimbrel/TarvelloServerImpl.h"
#include "nimbrel/TraceComError.h"
#include "platform/base/Process.h"

#include <cwctype>

namespace Nimbrel {

// One set of limits serves the whole process. A server copies commandSeconds when it is
// constructed, while connectionSeconds is read at each open, so a later change reaches existing
// servers only for connecting.
cTimeouts& Timeouts()
{
  static cTimeouts timeouts;
  return timeouts;
}

const wchar_t* const kProviderPrefixes[3] = {
    L"Provider=SQLNCLI10;DataTypeCompatibility=80;",
    L"Provider=SQLNCLI;DataTypeCompatibility=80;",
    L"Provider='SQLOLEDB';DataTypeCompatibility=80;",
};

// --- the implementation ---------------------------------------------------------------------

cTarvelloServerImpl::cTarvelloServerImpl() : commandTimeout(Timeouts().commandSeconds) {}

// Equality, not a bit test: an open connection that is still executing reports 5 (1 + 4) and does
// not count as open.
bool cTarvelloServerImpl::IsOpen(const _ConnectionPtr& connection)
{
  return connection && connection->GetState() == adStateOpen;
}

std::wstring cTarvelloServerImpl::ConnectionTail() const
{
  std::wstring tail = L"Server=" + QuoteConnectionValue(server) + L";";
  if (authType == TV_AuthIntegrated)
    tail += L"Trusted_Connection=yes;";
  else
    tail += L"UID=" + QuoteConnectionValue(user) + L";PWD=" + QuoteConnectionValue(password) + L";";
  // Without a database name the server puts the login into its default database.
  if (!database.empty())
    tail += L"Database=" + QuoteConnectionValue(database) + L";";
  tail += L"APP=Nimbrel;";
  wchar_t name[16] = {};
  DWORD size = 16;
  // On success `size` holds the length without the terminator, which is what the string
  // constructor needs. If the name cannot be read, the attribute is just left out.
  if (GetComputerNameW(name, &size))
    tail += L"WSID=" + QuoteConnectionValue(std::wstring(name, size)) + L";";
  return tail;
}

// Tries the providers in turn and stops at the first that opens. A provider that fails throws, is
// traced and leaves `result` at E_FAIL, so that value comes back when none of them works.
long cTarvelloServerImpl::OpenConnection(_ConnectionPtr& connection)
{
  long result = E_FAIL;
  if (!connection) {
    const HRESULT hr = connection.CreateInstance(L"ADODB.Connection");
    if (FAILED(hr))
      return hr;
  } else if (connection->GetState() != adStateClosed) {
    // ADO accepts neither a new connection timeout nor another Open while the connection is open,
    // so a reused object is closed first.
    connection->Close();
  }
  connection->PutConnectionTimeout(static_cast<LONG>(Timeouts().connectionSeconds));
  const std::wstring tail = ConnectionTail();
  for (const wchar_t* prefix : kProviderPrefixes) {
    try {
      const HRESULT hr = connection->Open((prefix + tail).c_str(), L"", L"", adConnectUnspecified);
      result = hr;
      connection->PutCommandTimeout(static_cast<LONG>(commandTimeout));
      break;
    } catch (const _com_error& e) {
      TraceComError(L"cTarvelloServerImpl::OpenConnection", e);
    }
  }
  return result;
}

// Returns 0 when no row arrives, which the position query refuses as older than version 6.
std::uint32_t cTarvelloServerImpl::LoadDatabaseVersion(_ConnectionPtr& connection)
{
  // The last row's number; the text column is looked up too, so a set without it is refused.
  std::uint32_t version = 0;
  const cProcedure call{L"slo.uspGetDatabaseVersion", adCmdStoredProc, true, {},
                        {_variant_t(L"VersionSeqno"), _variant_t(L"VersionString")}};
  RunProcedure(connection, commandTimeout, L"cTarvelloServerImpl::LoadDatabaseVersion", call,
               [&](const std::vector<FieldPtr>& c) {
                 version = static_cast<std::uint32_t>(static_cast<int>(c[0]->GetValue()));
               });
  return version;
}

long cTarvelloServerImpl::Connect(const wchar_t* serverName, TV_AuthType auth, const wchar_t* userName,
                                  const wchar_t* userPassword, const wchar_t* databaseName)
{
  server = serverName;
  authType = auth;
  user = userName;
  password = userPassword;
  database = databaseName ? databaseName : L"";
  long result = OpenConnection(connections[0]);
  // Connection 1 is tried only after connection 0 has opened. If it fails, connection 0 stays open
  // and the error is returned, which is why OpenDatabase looks at both before it takes a shortcut.
  if (result == 0)
    result = OpenConnection(connections[1]);
  if (result == 0 && !database.empty())
    databaseVersion = LoadDatabaseVersion(connections[0]);
  return result;
}

long cTarvelloServerImpl::OpenDatabase(const wchar_t* name)
{
  // The same name needs no reconnection, unless the last attempt left a connection closed: a
  // retry after a failed open must not report success without a database or without the
  // machine-object connection (and the schema version read once both are open).
  if (database == name && IsOpen(connections[0]) && IsOpen(connections[1]))
    return 0;
  // Connect assigns to these members, so it is given copies and not pointers into the strings it
  // is about to overwrite.
  const std::wstring s = server, u = user, p = password;
  return Connect(s.c_str(), authType, u.c_str(), p.c_str(), name);
}

// The connection objects, login and database name are kept, so OpenDatabase with the same name
// finds the connections closed and reconnects.
long cTarvelloServerImpl::CloseServer()
{
  for (_ConnectionPtr& c : connections)
    if (c && c->GetState() != adStateClosed)
      c->Close();
  return 0;
}

// --- the facade ----------------------------------------------------------------------------

cTarvelloServer::cTarvelloServer() : m_impl(std::make_unique<cTarvelloServerImpl>()) {}
cTarvelloServer::~cTarvelloServer() = default;

long cTarvelloServer::OpenServer(const wchar_t* server, TV_AuthType authType, const wchar_t* user,
                                 const wchar_t* password)
{
  // The null database leaves the name empty, so no schema version is read until OpenDatabase names
  // one.
  return m_impl->Connect(server, authType, user, password, nullptr);
}

long cTarvelloServer::CloseServer()
{
  return m_impl->CloseServer();
}

long cTarvelloServer::OpenDatabase(const wchar_t* database)
{
  return m_impl->OpenDatabase(database);
}

long cTarvelloServer::CloseDatabase()
{
  return 0;
}

// The id is stored unchecked and reaches the database at the next Execute, not in a set already
// open. Only its low 16 bits are passed, as a signed value: 65537 arrives as 1 and 40000 as
// -25536.
long cTarvelloServer::SelectSite(std::uint32_t siteId)
{
  m_impl->siteId = siteId;
  return 0;
}

} // namespace Nimbrel

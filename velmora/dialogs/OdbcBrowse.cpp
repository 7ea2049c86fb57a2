#include "velmora/dialogs/OdbcBrowse.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstddef>
#include <vector>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16 units");

namespace velmora::odbc {

namespace {

// The driver's integrated-security connection attribute and its "on" value.
constexpr SQLINTEGER kIntegratedSecurity = 1203;
constexpr SQLULEN kIntegratedSecurityOn = 1;

bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

} // namespace

BrowseAnswer BrowseConnect(const std::u16string& connection, bool integratedSecurity, int outputLength)
{
  BrowseAnswer answer;
  if (outputLength <= 0 || outputLength > 32766)
    return answer;
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  answer.lastReturnCode = rc;
  if (!Succeeded(rc))
    return answer;
  rc = SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0);
  answer.lastReturnCode = rc;
  if (Succeeded(rc)) {
    rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    answer.lastReturnCode = rc;
  }
  if (!Succeeded(rc)) {
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return answer;
  }
  if (integratedSecurity)
    SQLSetConnectAttrW(dbc, kIntegratedSecurity, reinterpret_cast<SQLPOINTER>(kIntegratedSecurityOn), SQL_IS_UINTEGER);

  std::vector<SQLWCHAR> in(connection.begin(), connection.end());
  in.push_back(0);
  std::vector<SQLWCHAR> out(static_cast<std::size_t>(outputLength) + 1, 0);
  SQLSMALLINT length = 0;
  rc = SQLBrowseConnectW(dbc, in.data(), SQL_NTS, out.data(), static_cast<SQLSMALLINT>(outputLength), &length);
  answer.lastReturnCode = rc;
  answer.ran = true;
  // A failed browse gives no answer: the driver manager may leave an earlier answer's text in the
  // buffer it hands back, which would list servers that were not browsed.
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NEED_DATA)
    out[0] = 0;
  // The answer as far as its terminator, never past the buffer.
  std::size_t used = 0;
  while (used < static_cast<std::size_t>(outputLength) && out[used] != 0)
    ++used;
  answer.output.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(used));

  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return answer;
}

} // namespace velmora::odbc

// An ODBC driver for the data options tests: the driver manager loads it through the test's own
// odbcinst.ini. Its browse answers what the test wrote, and it records what reached it.
//
// In the folder named by VELMORA_TEST_ODBC_DIR:
// - "answer.txt": the browse answer (no file: the browse fails);
// - "fail-after-answer": the answer is written to the output and the browse fails all the same;
// - "refuse-1203": when present, the integrated-security attribute is refused;
// - "calls.log": one line per browse with its connection string ("browse <text>") and one per
//   integrated-security attribute set ("attr1203 <value>").
// The narrow entry points: the driver manager converts for wide callers.
#undef UNICODE
#undef _UNICODE
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Handle {
  SQLSMALLINT type;
};

std::string ScriptFolder()
{
  const char* dir = std::getenv("VELMORA_TEST_ODBC_DIR");
  return dir ? dir : "";
}

void Log(const std::string& line)
{
  const std::string dir = ScriptFolder();
  if (dir.empty())
    return;
  std::ofstream log(dir + "/calls.log", std::ios::app | std::ios::binary);
  log << line << '\n';
}

bool Exists(const std::string& path)
{
  std::ifstream in(path);
  return in.good();
}

} // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE, SQLHANDLE* result)
{
  if (!result)
    return SQL_ERROR;
  *result = new Handle{type};
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT, SQLHANDLE handle)
{
  delete static_cast<Handle*>(handle);
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER value, SQLINTEGER, SQLINTEGER*)
{
  if (value)
    *static_cast<SQLINTEGER*>(value) = SQL_OV_ODBC3;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER)
{
  if (attribute == 1203) {
    Log("attr1203 " + std::to_string(reinterpret_cast<SQLULEN>(value)));
    if (Exists(ScriptFolder() + "/refuse-1203"))
      return SQL_ERROR;
  }
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLBrowseConnect(SQLHDBC, SQLCHAR* in, SQLSMALLINT inLength, SQLCHAR* out, SQLSMALLINT outMax,
                                   SQLSMALLINT* outLength)
{
  std::string connection;
  if (in)
    connection = inLength == SQL_NTS ? std::string(reinterpret_cast<const char*>(in))
                                     : std::string(reinterpret_cast<const char*>(in), static_cast<size_t>(inLength));
  Log("browse " + connection);
  std::ifstream answerFile(ScriptFolder() + "/answer.txt", std::ios::binary);
  if (!answerFile)
    return SQL_ERROR;
  const std::string answer((std::istreambuf_iterator<char>(answerFile)), std::istreambuf_iterator<char>());
  if (outLength)
    *outLength = static_cast<SQLSMALLINT>(answer.size());
  if (out && outMax > 0) {
    const size_t copied = std::min(answer.size(), static_cast<size_t>(outMax - 1));
    std::memcpy(out, answer.data(), copied);
    out[copied] = 0;
  }
  // "fail-after-answer": the text is left in the buffer and the browse fails all the same.
  if (Exists(ScriptFolder() + "/fail-after-answer"))
    return SQL_ERROR;
  return SQL_NEED_DATA;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLGetInfo(SQLHDBC, SQLUSMALLINT, SQLPOINTER value, SQLSMALLINT max, SQLSMALLINT* length)
{
  if (value && max > 0)
    static_cast<char*>(value)[0] = 0;
  if (length)
    *length = 0;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*, SQLSMALLINT,
                                SQLSMALLINT*)
{
  return SQL_NO_DATA;
}

} // extern "C"

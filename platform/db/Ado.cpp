// The driver manager's headers declare Windows type names of their own that clash with the
// layer's, so they are read into a namespace of their own (their functions keep C linkage).
#include <cstddef>
#include <cstdint>
#include <wchar.h>
namespace odbc {
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
} // namespace odbc
#undef BOOL
#undef FAR
#undef CALLBACK

#include "platform/db/Ado.h"

#include "platform/com/OleDate.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <cwctype>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

using platform::com::ComObject;
using namespace odbc;

// --- settings --------------------------------------------------------------------------------

std::mutex g_settingsMutex;
std::map<std::wstring, std::wstring>& DriverTable()
{
  // A function-local static is built on first use, so a call made while other globals are still
  // being initialized finds the table ready. Keys are lower case, because both callers look them
  // up lower-cased and trimmed. Both hold g_settingsMutex for as long as they use the returned
  // reference.
  static std::map<std::wstring, std::wstring> table{{L"sqloledb", L"PostgreSQL Unicode"}};
  return table;
}
// The defaults are 1 GiB for the rows of one FetchRows call and 64 MiB for a single long value.
// The settings are atomics, so they can be changed while recordsets on other threads are reading.
std::atomic<std::size_t> g_maxBytes{std::size_t(1) << 30};
std::atomic<std::size_t> g_maxValueBytes{std::size_t(64) << 20};
std::atomic<std::size_t> g_fetchRows{1000};
std::atomic<long long> g_cancelRetryMs{50};

// Folds one character at a time. Connection string keys, providers, field names and parameter
// names all go through here before they are compared, so their lookups ignore case.
std::wstring Lower(std::wstring_view text)
{
  std::wstring out(text);
  for (wchar_t& c : out)
    c = static_cast<wchar_t>(std::towlower(c));
  return out;
}

std::wstring Trim(std::wstring_view text)
{
  std::size_t b = 0, e = text.size();
  while (b < e && std::iswspace(text[b]))
    ++b;
  while (e > b && std::iswspace(text[e - 1]))
    --e;
  return std::wstring(text.substr(b, e - b));
}

// --- text between wchar_t (UTF-32 here) and the driver's UTF-16 ------------------------------

std::vector<SQLWCHAR> ToSql(std::wstring_view text)
{
  // The result ends with a terminator, so its size is one more than the number of text units;
  // callers that need a length subtract 1. Text outside the basic plane grows beyond the reserved
  // size, as each such character takes two units.
  std::vector<SQLWCHAR> out;
  out.reserve(text.size() + 1);
  for (wchar_t wc : text) {
    auto c = static_cast<char32_t>(wc);
    // A value beyond Unicode's range, or a lone surrogate, has no UTF-16 form and becomes U+FFFD,
    // so the driver receives well-formed text.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      c = 0xFFFD;
    if (c >= 0x10000) {
      // Splits the 20 bits left after the subtraction into two halves of 10. For U+1F600 the
      // remainder is 0xF600: the high unit is 0xD800 + 0x3D = 0xD83D, the low one 0xDC00 + 0x200 =
      // 0xDE00.
      c -= 0x10000;
      out.push_back(static_cast<SQLWCHAR>(0xD800 + (c >> 10)));
      out.push_back(static_cast<SQLWCHAR>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<SQLWCHAR>(c));
    }
  }
  out.push_back(0);
  return out;
}

// The reverse of ToSql for a counted run of units, with no terminator expected. A pair becomes one
// character, so the result may be shorter than `count`; an unpaired surrogate becomes U+FFFD
// instead of failing the read.
std::wstring FromSql(const SQLWCHAR* text, std::size_t count)
{
  std::wstring out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char32_t c = text[i];
    // The test on i + 1 keeps a high surrogate in the last place from reading past the buffer. For
    // 0xD83D 0xDE00 the sum is 0x10000 + 0xF400 + 0x200 = 0x1F600, and the extra step of `i`
    // consumes the low half.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    out.push_back(static_cast<wchar_t>(c));
  }
  return out;
}

// --- errors ----------------------------------------------------------------------------------

// Replaces every occurrence of the secret (a login password) in a text.
std::wstring Mask(std::wstring text, const std::wstring& secret)
{
  // Searching for an empty text would match at every position, so a login without a password
  // leaves the text as it is.
  if (secret.empty())
    return text;
  // The search resumes behind the three asterisks just written. Without that step a secret that is
  // itself made of asterisks would be found in its own replacement again and again.
  for (std::size_t at = text.find(secret); at != std::wstring::npos; at = text.find(secret, at + 3))
    text.replace(at, secret.size(), L"***");
  return text;
}

// `sqlstate` is that of the first record alone, which StatementFailure uses to choose the result
// code; `text` joins the records that were read, one per line.
struct Diagnostic {
  std::wstring sqlstate;
  std::wstring text;
};

// The driver's diagnostics of a handle, "SQLSTATE xxxxx: message" per record; bounded in
// records and in characters per record.
Diagnostic ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle, const std::wstring& secret)
{
  // The records belong to the handle and are replaced by the next call on it, so they have to be
  // read right after the failing call and before the handle is freed.
  Diagnostic d;
  for (SQLSMALLINT record = 1; record <= 8; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, message,
                                        static_cast<SQLSMALLINT>(std::size(message)), &length);
    if (!SQL_SUCCEEDED(rc))
      break;
    const std::wstring stateText = FromSql(state, 5);
    if (d.sqlstate.empty())
      d.sqlstate = stateText;
    // The driver reports the full length of a message even when the buffer cut it. The length is
    // therefore limited to the 1023 characters that fit beside the terminator, and a negative one
    // counts as 0.
    const std::size_t n = std::min<std::size_t>(std::max<SQLSMALLINT>(length, 0), std::size(message) - 1);
    if (!d.text.empty())
      d.text += L"\n";
    d.text += L"SQLSTATE " + stateText + L": " + FromSql(message, n);
  }
  if (d.text.empty())
    d.text = L"the driver gave no diagnostics";
  d.text = Mask(std::move(d.text), secret);
  return d;
}

// Stores the description beside the code and returns the code, so that a failing path can do both
// in one return statement. Callers that clean up afterwards take the description first and set it
// again.
HRESULT Fail(HRESULT hr, const std::wstring& text)
{
  platform::com::SetErrorDescription(text);
  return hr;
}

HRESULT NoCurrentRecord()
{
  return Fail(adErrNoCurrentRecord, L"Either BOF or EOF is True, or the current record has been deleted. "
                                    L"Requested operation requires a current record.");
}

HRESULT StatementFailure(const Diagnostic& d)
{
  // Timeouts and cancellations get codes of their own, so a caller can tell them from a faulty
  // statement; every other SQLSTATE ends as the general command error. OpenOnWorker relies on
  // DB_E_CANCELED to recognize a statement that was interrupted on request.
  HRESULT hr = DB_E_ERRORSINCOMMAND;
  if (d.sqlstate == L"HYT00" || d.sqlstate == L"HYT01")
    hr = DB_E_ABORTLIMITREACHED;
  else if (d.sqlstate == L"57014" || d.sqlstate == L"HY008")
    hr = DB_E_CANCELED;
  return Fail(hr, d.text);
}

// --- the ODBC environment --------------------------------------------------------------------

SQLHENV Environment()
{
  // Made once per process, on first use, and shared by the connections; the initialization of a
  // local static is thread-safe. A failure is remembered too: the null handle stays, and each
  // later open reports that there is no environment.
  static SQLHENV env = [] {
    SQLHENV e = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e)))
      return static_cast<SQLHENV>(SQL_NULL_HENV);
    // The ODBC version has to be declared before a connection handle is allocated from the
    // environment, so it is set here, before the handle is given out.
    SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return e;
  }();
  return env;
}

// --- connection strings ----------------------------------------------------------------------

// The attributes of an OLE DB connection string, keys lower-cased; a later one overrides.
std::map<std::wstring, std::wstring> ParseOleDb(std::wstring_view text)
{
  // Keys are trimmed and lower-cased, values keep their case. For example, ` Server = db1
  // ;PWD="a""b;c"` gives server → db1 and pwd → a"b;c. A trailing piece without an equals sign
  // ends the parsing.
  std::map<std::wstring, std::wstring> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == L';' || std::iswspace(text[i])))
      ++i;
    const std::size_t eq = text.find(L'=', i);
    if (eq == std::wstring_view::npos)
      break;
    std::wstring key = Lower(Trim(text.substr(i, eq - i)));
    i = eq + 1;
    while (i < text.size() && text[i] == L' ')
      ++i;
    std::wstring value;
    // A quoted value may hold semicolons and outer blanks. A doubled quote of the same kind stands
    // for one, and the other kind needs no doubling. Whatever follows the closing quote up to the
    // next semicolon is dropped.
    if (i < text.size() && (text[i] == L'"' || text[i] == L'\'')) {
      const wchar_t quote = text[i++];
      while (i < text.size()) {
        if (text[i] == quote) {
          if (i + 1 < text.size() && text[i + 1] == quote) {
            value += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      while (i < text.size() && text[i] != L';')
        ++i;
    } else {
      // An unquoted value runs to the next semicolon, or to the end of the text when there is
      // none, since npos is larger than any size. Blanks around it are not part of the value.
      const std::size_t end = std::min(text.find(L';', i), text.size());
      value = Trim(text.substr(i, end - i));
      i = end;
    }
    if (!key.empty())
      out[key] = value;
  }
  return out;
}

// A value as an ODBC attribute: plain values as they stand (the driver keeps braces of some
// attributes, such as the server), any other in braces with '}' doubled, so that no value can
// end its attribute or add one.
std::wstring Braced(const std::wstring& value)
{
  // An empty value is not plain and is written as {}. As an example of the doubling, `a;b}`
  // becomes `{a;b}}}`: the first two closing braces stand for the one in the value, the third ends
  // the attribute.
  const bool plain = !value.empty() && value.find_first_of(L";{}=\"' \t") == std::wstring::npos;
  if (plain)
    return value;
  std::wstring out = L"{";
  for (wchar_t c : value) {
    out += c;
    if (c == L'}')
      out += L'}';
  }
  return out + L"}";
}

// The order of the keys is their precedence, whatever order the connection string had. raw_Open
// depends on this: it stores its arguments under uid and pwd, which are looked up before "user id"
// and "password". The pointer refers into the map and lasts only as long as the map is unchanged.
const std::wstring* Find(const std::map<std::wstring, std::wstring>& a,
                         std::initializer_list<const wchar_t*> keys)
{
  for (const wchar_t* k : keys)
    if (auto it = a.find(k); it != a.end())
      return &it->second;
  return nullptr;
}

// The connection string without its password, as the object reports it once open.
std::wstring WithoutPassword(std::wstring_view text)
{
  // Scans the text itself rather than rebuilding it from the parsed map, so the other attributes
  // keep their order, spelling and quotes. `Server=db1;PWD="a;b";Port=5432` becomes
  // `Server=db1;Port=5432;`, with a semicolon after each attribute that is kept.
  std::wstring out;
  std::size_t i = 0;
  while (i < text.size()) {
    // One attribute, quoted values kept whole.
    std::size_t j = i;
    bool inQuote = false;
    wchar_t quote = 0;
    bool afterEq = false;
    while (j < text.size()) {
      const wchar_t c = text[j];
      if (inQuote) {
        // A doubled quote stands for one inside the value, as the parser reads it.
        if (c == quote && j + 1 < text.size() && text[j + 1] == quote)
          ++j;
        else if (c == quote)
          inQuote = false;
      } else if (c == L';') {
        break;
      } else if (c == L'=') {
        afterEq = true;
      } else if (afterEq && (c == L'"' || c == L'\'')) {
        const std::wstring_view before = text.substr(i, j - i);
        // A quote opens a quoted value only when nothing but blanks stands between the equals sign
        // and it. In `Name=O'Brien` the apostrophe is an ordinary character, just as ParseOleDb
        // takes it. If the two disagreed, a semicolon could end an attribute in one reading and
        // not in the other.
        if (Trim(before.substr(before.find(L'=') + 1)).empty()) {
          inQuote = true;
          quote = c;
        }
      }
      ++j;
    }
    const std::wstring_view attribute = text.substr(i, j - i);
    const std::size_t eq = attribute.find(L'=');
    const std::wstring key = eq == std::wstring_view::npos ? L"" : Lower(Trim(attribute.substr(0, eq)));
    // Both spellings of the password key that the login accepts are left out. Empty attributes, as
    // from two semicolons in a row, are dropped too.
    if (key != L"pwd" && key != L"password" && !attribute.empty())
      out += std::wstring(attribute) + L";";
    i = j + 1;
  }
  return out;
}

// --- objects ---------------------------------------------------------------------------------

class ConnectionImpl;
class RecordsetImpl;
// ConnectionImpl is defined before RecordsetImpl is complete, so its Disconnect cannot call Detach
// directly and goes through this function, which is defined after both classes.
_ConnectionPtr DetachRecordset(RecordsetImpl* recordset);

// A plain holder for one statement input. The value is stored as given and converted to `type`
// only when BindParameter runs, so a value that does not fit shows up when the recordset is
// opened, not when it is set here. Prepare and BindParameter read the fields directly.
class ParameterImpl final : public ComObject<ParameterImpl, _Parameter, IDispatch> {
public:
  std::wstring name;
  DataTypeEnum type = adEmpty;
  ParameterDirectionEnum direction = adParamInput;
  LONG size = 0;
  _variant_t value;

  HRESULT get_Value(VARIANT* v) override { return v ? VariantCopy(v, &value) : E_POINTER; }
  HRESULT put_Value(const VARIANT& v) override
  {
    value = v;
    return S_OK;
  }
  HRESULT get_Name(BSTR* n) override
  {
    if (!n)
      return E_POINTER;
    *n = platform::com::AllocBstr(name);
    return S_OK;
  }
  HRESULT get_Type(DataTypeEnum* t) override { return t ? (*t = type, S_OK) : E_POINTER; }
  HRESULT get_Direction(ParameterDirectionEnum* d) override { return d ? (*d = direction, S_OK) : E_POINTER; }
  HRESULT get_Size(LONG* s) override { return s ? (*s = size, S_OK) : E_POINTER; }
};

// The cast gives null for an object of any other implementation. The smart pointer takes over the
// reference QueryAs returns and drops it on leaving, so the raw result is valid only while the
// caller holds a reference of its own. AsConnection and AsCommand work the same way.
ParameterImpl* AsParameter(IUnknown* object)
{
  _ParameterPtr p(platform::com::QueryAs<_Parameter>(object), false);
  return dynamic_cast<ParameterImpl*>(p.GetInterfacePtr());
}

// An index variant as a position, when it is a number.
std::optional<LONG> IndexPosition(const VARIANT& index)
{
  // Text is never taken as a position, even when it holds digits: the index "0" looks for an item
  // of that name. Other types count as a position if they convert to a 32-bit integer.
  if (index.vt == VT_BSTR || index.vt == VT_EMPTY || index.vt == VT_NULL)
    return std::nullopt;
  VARIANT n;
  VariantInit(&n);
  if (FAILED(VariantChangeType(&n, &index, 0, VT_I4)))
    return std::nullopt;
  return n.lVal;
}

// Keeps the parameters in the order they were appended, which is also the order in which Prepare
// assigns them to the statement's placeholders. Names serve lookup only and take no part in
// binding.
class ParametersImpl final : public ComObject<ParametersImpl, Parameters, IDispatch> {
public:
  std::vector<_ParameterPtr> items;

  HRESULT Append(IDispatch* parameter) override
  {
    // Checked before the item is stored, so `items` holds nothing but ParameterImpl objects. The
    // lookup by name and Prepare both use the result of AsParameter without a null test and depend
    // on this.
    if (!AsParameter(parameter))
      return Fail(E_INVALIDARG, L"only parameters made by CreateParameter can be appended");
    items.emplace_back(platform::com::QueryAs<_Parameter>(parameter), false);
    return S_OK;
  }
  HRESULT get_Count(LONG* count) override
  {
    return count ? (*count = static_cast<LONG>(items.size()), S_OK) : E_POINTER;
  }
  HRESULT get_Item(const VARIANT& index, _Parameter** parameter) override
  {
    if (!parameter)
      return E_POINTER;
    *parameter = nullptr;
    if (auto pos = IndexPosition(index)) {
      if (*pos < 0 || static_cast<std::size_t>(*pos) >= items.size())
        return Fail(adErrItemNotFound, L"Item cannot be found in the collection");
      *parameter = items[*pos].GetInterfacePtr();
    } else {
      VARIANT text;
      VariantInit(&text);
      if (FAILED(VariantChangeType(&text, &index, 0, VT_BSTR)))
        return Fail(adErrItemNotFound, L"Item cannot be found in the collection");
      const std::wstring wanted = Lower(platform::com::BstrView(text.bstrVal));
      VariantClear(&text);
      // The loop does not stop at a match, so of several parameters with the same name the last
      // one appended is returned.
      for (auto& p : items)
        if (Lower(AsParameter(p.GetInterfacePtr())->name) == wanted)
          *parameter = p.GetInterfacePtr();
      if (!*parameter)
        return Fail(adErrItemNotFound, L"Item cannot be found in the collection");
    }
    (*parameter)->AddRef();
    return S_OK;
  }
};

// Owns one ODBC connection handle; a non-null m_dbc is what "open" means. The object can be opened
// again after a close. Each recordset with a statement on it is registered in m_recordsets and
// holds a counted reference back, so the connection outlives its recordsets' statements, and an
// explicit close can find and end them.
class ConnectionImpl final : public ComObject<ConnectionImpl, _Connection, IDispatch> {
public:
  ~ConnectionImpl() override { Disconnect(); }

  HRESULT raw_Open(BSTR connectionString, BSTR userId, BSTR password, LONG) override
  {
    if (m_dbc != SQL_NULL_HDBC)
      return Fail(adErrObjectOpen, L"Operation is not allowed when the object is open.");
    const std::wstring oledb(platform::com::BstrView(connectionString));
    auto attributes = ParseOleDb(oledb);
    // Arguments given to Open override the string's login.
    if (SysStringLen(userId) > 0)
      attributes[L"uid"] = std::wstring(platform::com::BstrView(userId));
    if (SysStringLen(password) > 0)
      attributes[L"pwd"] = std::wstring(platform::com::BstrView(password));
    const std::wstring* pwd = Find(attributes, {L"pwd", L"password"});
    m_secret = pwd ? *pwd : std::wstring();
    // The fetch block is read once: the driver's block and the rows this connection counts on
    // are the same even when the setting changes meanwhile.
    const std::size_t fetchRows = std::max<std::size_t>(g_fetchRows.load(), 1);
    std::wstring odbc;
    if (HRESULT hr = Rewrite(attributes, fetchRows, odbc); FAILED(hr))
      return hr;
    SQLHENV env = Environment();
    if (env == SQL_NULL_HENV)
      return Fail(E_FAIL, L"the ODBC environment could not be made");
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
      return Fail(E_OUTOFMEMORY, L"no ODBC connection handle");
    // The login timeout must be set before connecting to have an effect on it. A negative setting
    // is sent as 0, which in ODBC means to wait without a limit.
    SQLSetConnectAttrW(
        dbc, SQL_ATTR_LOGIN_TIMEOUT,
        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max<LONG>(m_connectionTimeout, 0))), 0);
    auto text = ToSql(odbc);
    // SQL_DRIVER_NOPROMPT keeps the driver from opening a dialog: if the string lacks something it
    // needs, the call fails instead of waiting for a user.
    const SQLRETURN rc =
        SQLDriverConnectW(dbc, nullptr, text.data(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    std::fill(text.begin(), text.end(), 0);
    if (!SQL_SUCCEEDED(rc)) {
      // The diagnostics hang on the connection handle, so they are read before it is freed. m_dbc
      // is still null here, and the object stays closed and can be opened again.
      const Diagnostic d = ReadDiagnostics(SQL_HANDLE_DBC, dbc, m_secret);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
      return Fail(E_FAIL, d.text);
    }
    m_dbc = dbc;
    m_fetchRows = fetchRows;
    m_connectionString = WithoutPassword(oledb);
    SQLWCHAR name[128] = {};
    SQLSMALLINT length = 0;
    // SQLGetInfoW counts its length in bytes, even for wide text, hence the division by the unit
    // size. The limit of 127 leaves out the terminator in the 128-unit buffer. The name is
    // optional: if the call fails, the open still succeeds.
    if (SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_DBMS_NAME, name, sizeof name, &length)))
      m_dbms = FromSql(name, std::min<std::size_t>(std::max<SQLSMALLINT>(length, 0) / sizeof(SQLWCHAR), 127));
    return S_OK;
  }
  HRESULT raw_Close() override
  {
    if (m_dbc == SQL_NULL_HDBC)
      return Fail(adErrObjectClosed, L"Operation is not allowed when the object is closed.");
    Disconnect();
    return S_OK;
  }
  HRESULT get_State(LONG* state) override
  {
    return state ? (*state = m_dbc != SQL_NULL_HDBC ? adStateOpen : adStateClosed, S_OK) : E_POINTER;
  }
  HRESULT get_ConnectionString(BSTR* text) override
  {
    if (!text)
      return E_POINTER;
    *text = platform::com::AllocBstr(m_connectionString);
    return S_OK;
  }
  HRESULT get_ConnectionTimeout(LONG* s) override { return s ? (*s = m_connectionTimeout, S_OK) : E_POINTER; }
  HRESULT put_ConnectionTimeout(LONG s) override
  {
    if (m_dbc != SQL_NULL_HDBC)
      return Fail(adErrObjectOpen, L"Operation is not allowed when the object is open.");
    m_connectionTimeout = s;
    return S_OK;
  }
  HRESULT get_CommandTimeout(LONG* s) override { return s ? (*s = m_commandTimeout, S_OK) : E_POINTER; }
  HRESULT put_CommandTimeout(LONG s) override
  {
    // Unlike the login timeout, this may be changed while the connection is open. It applies to
    // recordsets opened afterwards from a text source; a command brings its own timeout.
    m_commandTimeout = s;
    return S_OK;
  }
  HRESULT get_DbmsName(BSTR* name) override
  {
    if (!name)
      return E_POINTER;
    if (m_dbc == SQL_NULL_HDBC)
      return Fail(adErrObjectClosed, L"Operation is not allowed when the object is closed.");
    *name = platform::com::AllocBstr(m_dbms);
    return S_OK;
  }

  SQLHDBC Handle() const { return m_dbc; }
  const std::wstring& Secret() const { return m_secret; }
  // Rows a forward-only server cursor reads at a time (the driver's fetch block).
  std::size_t FetchRows() const { return m_fetchRows; }

  // Recordsets holding a statement on this connection, closed before it disconnects.
  void Attach(RecordsetImpl* recordset)
  {
    std::lock_guard lock(m_recordsetsMutex);
    m_recordsets.insert(recordset);
  }
  // Called by a recordset that closes on its own. It waits while Disconnect walks the set, so the
  // caller must not hold its own m_mutex here: Disconnect takes that one while holding this set's
  // lock. Erasing a recordset that is no longer registered does nothing.
  void Detached(RecordsetImpl* recordset)
  {
    std::lock_guard lock(m_recordsetsMutex);
    m_recordsets.erase(recordset);
  }

  // Static, so that a string can be rewritten without a connection. With 1000 rows,
  // `Provider=SQLOLEDB;Server=db1;Database=shop;UID=app` gives `Driver={PostgreSQL
  // Unicode};Servername=db1;Database=shop;`, then the fixed driver options with Fetch=1000, then
  // `UID=app;`. The output is first written after the provider was found, so a failure leaves it
  // untouched.
  static HRESULT Rewrite(const std::map<std::wstring, std::wstring>& a, std::size_t fetchRows, std::wstring& odbc)
  {
    const std::wstring* provider = Find(a, {L"provider"});
    const std::wstring driver = platform::db::ProviderDriver(provider ? *provider : L"");
    if (driver.empty())
      return Fail(adErrProviderNotFound, L"Provider cannot be found. It may not be properly installed.");
    odbc = L"Driver=" + Braced(driver) + L";";
    if (const std::wstring* server = Find(a, {L"server", L"data source", L"address", L"addr"}))
      odbc += L"Servername=" + Braced(*server) + L";";
    if (const std::wstring* port = Find(a, {L"port"}))
      odbc += L"Port=" + Braced(*port) + L";";
    // A server connection without a database (to list the databases) goes to the server's
    // maintenance database, as a login's default database would serve it.
    const std::wstring* db = Find(a, {L"database", L"initial catalog"});
    odbc += L"Database=" + Braced(db && !db->empty() ? *db : std::wstring(L"postgres")) + L";";
    const std::wstring* trusted = Find(a, {L"trusted_connection"});
    const std::wstring* integrated = Find(a, {L"integrated security"});
    // Either key can ask for a login without credentials. In that case neither UID nor PWD is
    // written, even when the string or the arguments of Open supplied them.
    const bool peer = (trusted && (Lower(*trusted) == L"yes" || Lower(*trusted) == L"true")) ||
                      (integrated && (Lower(*integrated) == L"sspi" || Lower(*integrated) == L"true"));
    // The driver's own communication and debug logs stay off whatever the system's driver
    // settings say: they would write connection details into files outside any caller's control.
    odbc += L"CommLog=0;Debug=0;";
    // Rows come through a server cursor, one block of Fetch rows at a time, so no result is
    // held whole by the driver; text columns are long varchar, read whole; booleans are bits,
    // not the driver's default of text.
    odbc += L"UseDeclareFetch=1;Fetch=" + std::to_wstring(fetchRows) + L";TextAsLongVarchar=1;BoolsAsChar=0;";
    if (!peer) {
      if (const std::wstring* uid = Find(a, {L"uid", L"user id"}))
        odbc += L"UID=" + Braced(*uid) + L";";
      if (const std::wstring* pwd = Find(a, {L"pwd", L"password"}))
        odbc += L"PWD=" + Braced(*pwd) + L";";
    }
    return S_OK;
  }

private:
  // Does nothing when already closed, which lets the destructor call it after an explicit close.
  // The connection string, the DBMS name and the secret are kept and are replaced by the next
  // open.
  void Disconnect()
  {
    if (m_dbc == SQL_NULL_HDBC)
      return;
    // Detached while the set is locked: a recordset another thread closes or destroys now
    // waits in Detached until this is done with it, so none is used after it is freed. Their
    // references to this connection are let go after the lock.
    std::vector<_ConnectionPtr> released;
    {
      std::lock_guard lock(m_recordsetsMutex);
      for (RecordsetImpl* recordset : m_recordsets)
        released.push_back(DetachRecordset(recordset));
      m_recordsets.clear();
    }
    // By now Detach has freed the statement of each registered recordset. The order matters:
    // disconnecting also drops a connection's statements, so a handle freed later would no longer
    // exist. The connection handle itself can be freed only once it is disconnected.
    SQLDisconnect(m_dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    m_dbc = SQL_NULL_HDBC;
  }

  // Null while closed. It is set only after the driver has connected, so a failed open leaves
  // nothing for Disconnect to undo.
  SQLHDBC m_dbc = SQL_NULL_HDBC;
  LONG m_connectionTimeout = 15;
  LONG m_commandTimeout = 30;
  std::wstring m_connectionString;
  std::wstring m_secret;
  std::wstring m_dbms;
  std::size_t m_fetchRows = 1000;
  std::mutex m_recordsetsMutex;
  // Plain pointers without a reference: a recordset takes itself out in Reset, which its
  // destructor runs too, so no entry outlives its object.
  std::set<RecordsetImpl*> m_recordsets;
};

ConnectionImpl* AsConnection(IUnknown* object)
{
  _ConnectionPtr p(platform::com::QueryAs<_Connection>(object), false);
  return dynamic_cast<ConnectionImpl*>(p.GetInterfacePtr());
}

// Collects what a recordset needs to run a statement; nothing is checked against the server or
// sent to it here. raw_Open of the recordset reads the text, type, timeout, connection and
// parameters at that moment, so later changes affect only the next open.
class CommandImpl final : public ComObject<CommandImpl, _Command, IDispatch> {
public:
  // Attach takes over the reference the new object starts with. The collection exists for the
  // whole life of the command, which is why get_Parameters and Items use it without a null test.
  CommandImpl() { m_parameters.Attach(new ParametersImpl); }

  HRESULT put_CommandText(BSTR text) override
  {
    m_text = platform::com::BstrView(text);
    return S_OK;
  }
  HRESULT get_CommandText(BSTR* text) override
  {
    return text ? (*text = platform::com::AllocBstr(m_text), S_OK) : E_POINTER;
  }
  HRESULT put_CommandType(CommandTypeEnum type) override
  {
    m_type = type;
    return S_OK;
  }
  HRESULT get_CommandType(CommandTypeEnum* type) override
  {
    return type ? (*type = m_type, S_OK) : E_POINTER;
  }
  HRESULT put_CommandTimeout(LONG s) override
  {
    m_timeout = s;
    return S_OK;
  }
  HRESULT get_CommandTimeout(LONG* s) override { return s ? (*s = m_timeout, S_OK) : E_POINTER; }
  HRESULT put_ActiveConnection(const VARIANT& connection) override
  {
    if (connection.vt == VT_EMPTY || connection.vt == VT_NULL || connection.vt == VT_ERROR) {
      m_connection = nullptr;
      return S_OK;
    }
    // Only a connection of this implementation is accepted, since Connection() needs a
    // ConnectionImpl and its ODBC handle. The reference from QueryAs is adopted by the local
    // pointer and m_connection takes its own.
    if ((connection.vt == VT_DISPATCH || connection.vt == VT_UNKNOWN) && connection.punkVal &&
        AsConnection(connection.punkVal)) {
      _ConnectionPtr c(platform::com::QueryAs<_Connection>(connection.punkVal), false);
      return putref_ActiveConnection(c.GetInterfacePtr());
    }
    return Fail(adErrInvalidConnection, L"the active connection must be a connection object");
  }
  HRESULT putref_ActiveConnection(_Connection* connection) override
  {
    m_connection = connection;
    return S_OK;
  }
  HRESULT get_ActiveConnection(_Connection** connection) override
  {
    if (!connection)
      return E_POINTER;
    *connection = m_connection.GetInterfacePtr();
    if (*connection)
      (*connection)->AddRef();
    return S_OK;
  }
  HRESULT get_Parameters(Parameters** parameters) override
  {
    if (!parameters)
      return E_POINTER;
    *parameters = m_parameters.GetInterfacePtr();
    (*parameters)->AddRef();
    return S_OK;
  }
  HRESULT raw_CreateParameter(BSTR name, DataTypeEnum type, ParameterDirectionEnum direction, LONG size,
                              const VARIANT& value, _Parameter** parameter) override
  {
    if (!parameter)
      return E_POINTER;
    auto* p = new ParameterImpl;
    p->name = platform::com::BstrView(name);
    p->type = type;
    p->direction = direction;
    p->size = size;
    // An error variant with this code is not stored: the parameter keeps its initial empty value,
    // which BindParameter sends as NULL. Any other value is copied as it is.
    if (!(value.vt == VT_ERROR && value.scode == static_cast<SCODE>(0x80020004u)))
      p->value = value;
    *parameter = p;
    return S_OK;
  }

  const std::wstring& Text() const { return m_text; }
  CommandTypeEnum Type() const { return m_type; }
  LONG Timeout() const { return m_timeout; }
  // The pointer comes without a reference; it is valid as long as m_connection holds the object.
  // Null means that no connection was assigned.
  ConnectionImpl* Connection() const
  {
    return m_connection ? AsConnection(m_connection.GetInterfacePtr()) : nullptr;
  }
  const std::vector<_ParameterPtr>& Items() const
  {
    return static_cast<ParametersImpl*>(m_parameters.GetInterfacePtr())->items;
  }

private:
  std::wstring m_text;
  CommandTypeEnum m_type = adCmdUnknown;
  LONG m_timeout = 30;
  _ConnectionPtr m_connection;
  ParametersPtr m_parameters;
};

CommandImpl* AsCommand(IUnknown* object)
{
  _CommandPtr p(platform::com::QueryAs<_Command>(object), false);
  return dynamic_cast<CommandImpl*>(p.GetInterfacePtr());
}

// Both types are kept because the mapping loses detail: a time and a timestamp both appear as
// adDBTimeStamp, and ReadValue needs `sqlType` to tell them apart.
struct Column {
  std::wstring name;
  SQLSMALLINT sqlType = 0;
  DataTypeEnum type = adEmpty;
};

// The type chosen here also decides how ReadValue fetches the column, so a new case needs a
// matching one there. Numeric and decimal columns come as doubles and keep only a double's
// precision. A type not listed is read as text.
DataTypeEnum TypeOf(SQLSMALLINT sqlType)
{
  switch (sqlType) {
  case SQL_SMALLINT:
  case SQL_TINYINT:
    return adSmallInt;
  case SQL_INTEGER:
    return adInteger;
  case SQL_BIGINT:
    return adBigInt;
  case SQL_REAL:
    return adSingle;
  case SQL_FLOAT:
  case SQL_DOUBLE:
  case SQL_NUMERIC:
  case SQL_DECIMAL:
    return adDouble;
  case SQL_BIT:
    return adBoolean;
  case SQL_TYPE_DATE:
    return adDBDate;
  case SQL_TYPE_TIMESTAMP:
  case SQL_TYPE_TIME:
    return adDBTimeStamp;
  case SQL_GUID:
    return adGUID;
  case SQL_BINARY:
  case SQL_VARBINARY:
    return adVarBinary;
  case SQL_LONGVARBINARY:
    return adLongVarBinary;
  case SQL_WLONGVARCHAR:
  case SQL_LONGVARCHAR:
    return adLongVarWChar;
  default:
    return adVarWChar;
  }
}

// Converts whole seconds through SYSTEMTIME and adds the fraction, counted in billionths of a
// second, by hand. `ok` is false when the date is outside the range of automation dates; the
// result must not be used then.
DATE FromTimestamp(const SQL_TIMESTAMP_STRUCT& ts, bool& ok)
{
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(ts.year);
  st.wMonth = ts.month;
  st.wDay = ts.day;
  st.wHour = ts.hour;
  st.wMinute = ts.minute;
  st.wSecond = ts.second;
  DATE d = 0;
  ok = SystemTimeToVariantTime(&st, &d) != FALSE;
  const double fraction = ts.fraction / 1e9 / 86400.0;
  // The part behind the decimal point counts forward in time for negative dates as well: -1.25 is
  // 06:00 on 1899-12-29. More time therefore makes a negative date smaller, so the fraction is
  // subtracted.
  return d >= 0 ? d + fraction : d - fraction;
}

// Reads a value of any length (text as SQL_C_WCHAR, bytes as SQL_C_BINARY) of the current row
// piece by piece into `all`, bounded by the longest value a recordset accepts: a longer one fails
// with the column's name and the limit, never arrives cut. `ind` ends as SQL_NULL_DATA for NULL.
template <class Unit>
HRESULT ReadLongValue(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, const Column& c,
                      std::vector<Unit>& all, SQLLEN& ind, const std::wstring& secret)
{
  Unit chunk[4096];
  // The driver ends every piece of text with a terminator, which takes a unit of the buffer.
  const std::size_t room = std::size(chunk) - (cType == SQL_C_WCHAR ? 1 : 0);
  const std::size_t limit = g_maxValueBytes;
  for (;;) {
    // Repeated calls for the same column continue where the last one stopped. A piece that did not
    // fit ends with SQL_SUCCESS_WITH_INFO and the loop goes on; plain SQL_SUCCESS marks the last
    // piece, and SQL_NO_DATA says that nothing was left.
    const SQLRETURN rc = SQLGetData(stmt, column, cType, chunk, sizeof chunk, &ind);
    if (rc == SQL_NO_DATA)
      return S_OK;
    if (!SQL_SUCCEEDED(rc))
      return StatementFailure(ReadDiagnostics(SQL_HANDLE_STMT, stmt, secret));
    if (ind == SQL_NULL_DATA)
      return S_OK;
    // `ind` gives the bytes that were left before this call, not those delivered. For a text of
    // 10000 units the pieces are 4095, 4095 and 1810: the first two report more than the room and
    // count as full. NULL was ruled out above because its indicator is negative.
    const std::size_t left = static_cast<std::size_t>(ind) / sizeof(Unit);
    const std::size_t got = (ind == SQL_NO_TOTAL || left > room) ? room : left;
    all.insert(all.end(), chunk, chunk + got);
    // Checked after each piece, so an oversized value is given up at most one piece beyond the
    // limit instead of being collected whole first.
    if (all.size() * sizeof(Unit) > limit)
      return Fail(E_OUTOFMEMORY, L"a value of column " + c.name + L" is longer than the limit of " +
                                     std::to_wstring(limit) + L" bytes a recordset accepts");
    if (rc == SQL_SUCCESS)
      return S_OK;
  }
}

// Bytes as the variant a binary column gives: a byte array (VT_ARRAY | VT_UI1), lower bound 0.
HRESULT ByteArrayValue(const std::vector<::BYTE>& bytes, _variant_t& value)
{
  // The element count of the array's single dimension has to stay within LONG, as the bounds of a
  // safe array are of that type.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<::LONG>::max()))
    return Fail(E_OUTOFMEMORY, L"a binary value is longer than a byte array holds");
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<::ULONG>(bytes.size()));
  void* data = nullptr;
  if (!array || FAILED(SafeArrayAccessData(array, &data))) {
    SafeArrayDestroy(array);
    return Fail(E_OUTOFMEMORY, L"no memory for a binary value");
  }
  if (!bytes.empty())
    std::memcpy(data, bytes.data(), bytes.size());
  SafeArrayUnaccessData(array);
  // Whatever the variant held is released before its type is overwritten. From then on the variant
  // owns the array and frees it, so the array must not be destroyed here.
  value.Clear();
  value.vt = VT_ARRAY | VT_UI1;
  value.parray = array;
  return S_OK;
}

// Reads one value of the current row; a failure with its description.
HRESULT ReadValue(SQLHSTMT stmt, SQLUSMALLINT column, const Column& c, _variant_t& value, std::size_t& bytes,
                  const std::wstring& secret)
{
  // The driver writes SQL_NULL_DATA here for NULL, whatever the type, and the end of the function
  // turns that into VT_NULL. The cases therefore only have to avoid using the buffer then. `bytes`
  // is a running total that the caller checks against the limit of the set.
  SQLLEN ind = 0;
  auto failed = [&] { return StatementFailure(ReadDiagnostics(SQL_HANDLE_STMT, stmt, secret)); };
  switch (c.type) {
  case adSmallInt:
  case adInteger: {
    // Small integers are read through the same 32-bit buffer and then narrowed, so that the
    // variant gets the 16-bit type the field reports.
    SQLINTEGER v = 0;
    if (!SQL_SUCCEEDED(SQLGetData(stmt, column, SQL_C_SLONG, &v, 0, &ind)))
      return failed();
    if (ind != SQL_NULL_DATA)
      value = c.type == adSmallInt ? _variant_t(static_cast<short>(v)) : _variant_t(static_cast<int>(v));
    break;
  }
  case adBigInt: {
    SQLBIGINT v = 0;
    if (!SQL_SUCCEEDED(SQLGetData(stmt, column, SQL_C_SBIGINT, &v, 0, &ind)))
      return failed();
    value = ind == SQL_NULL_DATA ? _variant_t() : _variant_t(static_cast<long long>(v));
    break;
  }
  case adSingle:
  case adDouble: {
    double v = 0;
    if (!SQL_SUCCEEDED(SQLGetData(stmt, column, SQL_C_DOUBLE, &v, 0, &ind)))
      return failed();
    value = ind == SQL_NULL_DATA ? _variant_t() : _variant_t(v);
    break;
  }
  case adBoolean: {
    unsigned char v = 0;
    if (!SQL_SUCCEEDED(SQLGetData(stmt, column, SQL_C_BIT, &v, 0, &ind)))
      return failed();
    value = ind == SQL_NULL_DATA ? _variant_t() : _variant_t(v != 0);
    break;
  }
  case adDBDate:
  case adDBTimeStamp: {
    // A date column is read as a timestamp as well, its time being midnight, so both types share
    // one conversion.
    SQL_TIMESTAMP_STRUCT ts{};
    if (!SQL_SUCCEEDED(SQLGetData(stmt, column, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind)))
      return failed();
    if (ind != SQL_NULL_DATA) {
      // A time of day is that time on day 0 (1899-12-30), as an automation date holds a time;
      // the driver puts it on the current date.
      if (c.sqlType == SQL_TYPE_TIME) {
        ts.year = 1899;
        ts.month = 12;
        ts.day = 30;
      }
      bool ok = false;
      const DATE d = FromTimestamp(ts, ok);
      if (!ok)
        return Fail(DISP_E_OVERFLOW, L"a date of column " + c.name + L" is outside the range of dates");
      value = _variant_t(d, VT_DATE);
    }
    break;
  }
  case adVarBinary:
  case adLongVarBinary: {
    std::vector<::BYTE> all;
    if (HRESULT hr = ReadLongValue(stmt, column, SQL_C_BINARY, c, all, ind, secret); FAILED(hr))
      return hr;
    if (ind != SQL_NULL_DATA)
      if (HRESULT hr = ByteArrayValue(all, value); FAILED(hr))
        return hr;
    bytes += all.size();
    break;
  }
  default: {
    std::vector<SQLWCHAR> all;
    if (HRESULT hr = ReadLongValue(stmt, column, SQL_C_WCHAR, c, all, ind, secret); FAILED(hr))
      return hr;
    if (ind != SQL_NULL_DATA)
      value = _variant_t(FromSql(all.data(), all.size()).c_str());
    bytes += all.size() * sizeof(SQLWCHAR);
    break;
  }
  }
  // A database NULL is VT_NULL, which no conversion to a number or text accepts.
  if (ind == SQL_NULL_DATA) {
    value.Clear();
    value.vt = VT_NULL;
  }
  // Each value costs the size of its variant on top of its text or bytes, so rows of numbers or
  // NULLs count towards the limit too.
  bytes += sizeof(VARIANT);
  return S_OK;
}

// The statement a command stands for: stored procedures as a row-returning function call.
// The server type an input is sent as. The driver sends parameters of a declare/fetch cursor
// as literals in the statement, whose types the server would otherwise guess ("unknown",
// integer for a small integer) and so miss the procedure's signature.
const wchar_t* ServerType(DataTypeEnum type)
{
  switch (type) {
  case adSmallInt:
    return L"smallint";
  case adInteger:
    return L"integer";
  case adBigInt:
    return L"bigint";
  case adSingle:
    return L"real";
  case adDouble:
    return L"double precision";
  case adBoolean:
    return L"boolean";
  case adDate:
  case adDBDate:
  case adDBTimeStamp:
    return L"timestamp";
  default:
    return L"text";
  }
}

// Text commands go out unchanged. For a stored procedure named `[Sales].[GetOrders]` with an
// integer and a text input, the result is `SELECT * FROM "sales"."GetOrders"(?::integer,
// ?::text)`. Each input gets one placeholder, in the order in which Prepare binds them.
std::wstring StatementText(const std::wstring& text, CommandTypeEnum type,
                           const std::vector<const ParameterImpl*>& inputs)
{
  if (type != adCmdStoredProc)
    return text;
  std::wstring name = text;
  // "{call x}" or "[schema].[name]" forms are reduced to the name parts.
  std::erase(name, L'[');
  std::erase(name, L']');
  std::wstring sql = L"SELECT * FROM ";
  std::size_t start = 0;
  bool first = true;
  for (;;) {
    const std::size_t dot = name.find(L'.', start);
    std::wstring part =
        Trim(name.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start));
    // Quotes inside a part are removed before the part is put in quotes, so the name cannot end
    // its own quoting. The last part keeps its case; the parts before it are lower-cased.
    std::erase(part, L'"');
    if (!first)
      sql += L".";
    // The schema is written as it stands (folded to lower case by the server), the routine's
    // own name quoted, case-exact.
    if (dot == std::wstring::npos)
      sql += L"\"" + part + L"\"";
    else
      sql += L"\"" + Lower(part) + L"\"";
    first = false;
    if (dot == std::wstring::npos)
      break;
    start = dot + 1;
  }
  sql += L"(";
  for (std::size_t i = 0; i < inputs.size(); ++i)
    sql += std::wstring(i ? L", " : L"") + L"?::" + ServerType(inputs[i]->type);
  return sql + L")";
}

// The storage for one input, with one member for each C type that BindParameter uses. The driver
// keeps the addresses of these members and of the text until execution, so an instance must
// neither move nor be destroyed after it has been bound.
struct Bound {
  SQLLEN ind = 0;
  SQLSMALLINT small = 0;
  SQLINTEGER integer = 0;
  SQLBIGINT big = 0;
  double real = 0;
  unsigned char bit = 0;
  SQL_TIMESTAMP_STRUCT ts{};
  std::vector<SQLWCHAR> text;
};

HRESULT BindParameter(SQLHSTMT stmt, SQLUSMALLINT number, const ParameterImpl& p, Bound& b,
                      const std::wstring& secret)
{
  const VARIANT& v = p.value;
  // Empty, null and error variants are all sent as NULL. The indicator says so, and the driver
  // then ignores the data buffer, which keeps its zero.
  const bool isNull = v.vt == VT_EMPTY || v.vt == VT_NULL || v.vt == VT_ERROR;
  b.ind = isNull ? SQL_NULL_DATA : 0;
  SQLSMALLINT cType = SQL_C_WCHAR, sqlType = SQL_WVARCHAR;
  SQLPOINTER data = nullptr;
  SQLLEN length = 0;
  SQLULEN columnSize = 0;
  SQLSMALLINT digits = 0;
  // Converting a variant throws _com_error when the value does not fit the parameter's type. It is
  // turned into a failure code that names the parameter, so no exception leaves this function for
  // a bad value.
  try {
    switch (p.type) {
    case adSmallInt:
      cType = SQL_C_SSHORT;
      sqlType = SQL_SMALLINT;
      if (!isNull)
        b.small = static_cast<short>(_variant_t(v));
      data = &b.small;
      break;
    case adInteger:
      cType = SQL_C_SLONG;
      sqlType = SQL_INTEGER;
      if (!isNull)
        b.integer = static_cast<int>(_variant_t(v));
      data = &b.integer;
      break;
    case adBigInt:
      cType = SQL_C_SBIGINT;
      sqlType = SQL_BIGINT;
      if (!isNull)
        b.big = static_cast<long long>(_variant_t(v));
      data = &b.big;
      break;
    case adSingle:
    case adDouble:
      cType = SQL_C_DOUBLE;
      sqlType = SQL_DOUBLE;
      if (!isNull)
        b.real = static_cast<double>(_variant_t(v));
      data = &b.real;
      break;
    case adBoolean:
      cType = SQL_C_BIT;
      sqlType = SQL_BIT;
      if (!isNull)
        b.bit = static_cast<bool>(_variant_t(v)) ? 1 : 0;
      data = &b.bit;
      break;
    case adDate:
    case adDBDate:
    case adDBTimeStamp: {
      cType = SQL_C_TYPE_TIMESTAMP;
      sqlType = SQL_TYPE_TIMESTAMP;
      // Whole seconds, written as text, take 19 characters, and the fraction sent is 0.
      columnSize = 19;
      if (!isNull) {
        _variant_t d(v);
        d.ChangeType(VT_DATE);
        SYSTEMTIME st{};
        if (!VariantTimeToSystemTime(d.date, &st))
          return Fail(DISP_E_OVERFLOW, L"parameter " + p.name + L" holds an invalid date");
        b.ts = {static_cast<SQLSMALLINT>(st.wYear), st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, 0};
      }
      data = &b.ts;
      length = sizeof b.ts;
      break;
    }
    default: {
      if (!isNull) {
        _variant_t t(v);
        t.ChangeType(VT_BSTR);
        b.text = ToSql(platform::com::BstrView(t.bstrVal));
        // The indicator excludes the terminator, the buffer length includes it. "abc" gives 4
        // units: indicator 6, buffer length 8, column size 3. An empty text has indicator 0, and
        // its column size is raised to 1 so that no zero-width parameter is declared.
        b.ind = static_cast<SQLLEN>((b.text.size() - 1) * sizeof(SQLWCHAR));
      } else {
        b.text.assign(1, 0);
      }
      data = b.text.data();
      length = static_cast<SQLLEN>(b.text.size() * sizeof(SQLWCHAR));
      columnSize = std::max<SQLULEN>(b.text.size() - 1, 1);
      break;
    }
    }
  } catch (const _com_error& e) {
    return Fail(e.Error(), L"parameter " + p.name + L" cannot take its value: " + e.ErrorMessage());
  }
  // This only records addresses; the values are read when the statement executes. That is why they
  // live in `b` and not in local variables.
  const SQLRETURN rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, cType, sqlType, columnSize, digits,
                                        data, length, &b.ind);
  if (!SQL_SUCCEEDED(rc))
    return StatementFailure(ReadDiagnostics(SQL_HANDLE_STMT, stmt, secret));
  return S_OK;
}

// A statement handle with its bound inputs and, once executed, its columns.
struct Statement {
  Statement() = default;
  // Not copyable: a copy would free the same handle twice, and its buffers would not be the ones
  // the driver was given.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // The handle is freed in the destructor's body, before the members are destroyed, so the driver
  // never holds addresses of buffers that are already gone.
  ~Statement()
  {
    if (stmt != SQL_NULL_HSTMT) {
      SQLFreeStmt(stmt, SQL_CLOSE);
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
  }

  SQLHSTMT stmt = SQL_NULL_HSTMT;
  std::wstring secret;
  std::vector<SQLWCHAR> sql;
  std::vector<Bound> bound; // the inputs' buffers, which the driver reads at execution
  std::vector<Column> columns;
  bool done = false;        // every row has been fetched
};

// Allocates the statement of a command and binds its inputs; the statement is not run yet.
HRESULT Prepare(ConnectionImpl& connection, const std::wstring& text, CommandTypeEnum type,
                const std::vector<_ParameterPtr>& parameters, LONG timeout, Statement& s)
{
  if (connection.Handle() == SQL_NULL_HDBC)
    return Fail(adErrObjectClosed, L"Operation is not allowed when the object is closed.");
  // Copied, so that errors during later fetches can be masked without going back to the
  // connection.
  s.secret = connection.Secret();
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &s.stmt))) {
    s.stmt = SQL_NULL_HSTMT;
    return Fail(E_FAIL, ReadDiagnostics(SQL_HANDLE_DBC, connection.Handle(), s.secret).text);
  }
  // A negative timeout is sent as 0, which for ODBC means no limit. It must be set before the
  // statement executes.
  SQLSetStmtAttrW(s.stmt, SQL_ATTR_QUERY_TIMEOUT,
                  reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max<LONG>(timeout, 0))), 0);
  std::vector<const ParameterImpl*> inputs;
  for (const auto& p : parameters) {
    const ParameterImpl* impl = AsParameter(p.GetInterfacePtr());
    // Input/output parameters are sent as inputs; nothing is written back into them. A pure output
    // parameter fails the call, and any other direction is passed over without a placeholder or a
    // binding.
    if (impl->direction == adParamInput || impl->direction == adParamInputOutput)
      inputs.push_back(impl);
    else if (impl->direction == adParamOutput)
      return Fail(adErrFeatureNotAvailable, L"output parameters are not supported");
  }
  // Sized once, before the first binding. Growing the vector in the loop would move elements whose
  // addresses the driver already has.
  s.bound.resize(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (HRESULT hr = BindParameter(s.stmt, static_cast<SQLUSMALLINT>(i + 1), *inputs[i], s.bound[i], s.secret);
        FAILED(hr))
      return hr;
  s.sql = ToSql(StatementText(text, type, inputs));
  return S_OK;
}

// Runs a prepared statement and describes its columns (none for a statement without rows).
HRESULT Execute(Statement& s)
{
  SQLRETURN rc = SQLExecDirectW(s.stmt, s.sql.data(), SQL_NTS);
  // SQL_NO_DATA is no error here: ODBC 3 returns it for an update or delete that touched no row.
  // Such a statement is treated like one without columns.
  if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc))
    return StatementFailure(ReadDiagnostics(SQL_HANDLE_STMT, s.stmt, s.secret));
  SQLSMALLINT count = 0;
  if (rc == SQL_NO_DATA || !SQL_SUCCEEDED(SQLNumResultCols(s.stmt, &count)))
    count = 0;
  s.columns.clear();
  for (SQLSMALLINT i = 1; i <= count; ++i) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLDescribeColW(s.stmt, i, name, static_cast<SQLSMALLINT>(std::size(name)), &nameLength,
                                       &sqlType, &size, &digits, &nullable)))
      return StatementFailure(ReadDiagnostics(SQL_HANDLE_STMT, s.stmt, s.secret));
    Column c;
    c.name = FromSql(name, std::min<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0), std::size(name) - 1));
    c.sqlType = sqlType;
    c.type = TypeOf(sqlType);
    s.columns.push_back(std::move(c));
  }
  // A statement without columns has no cursor to fetch from, so it is marked as read to the end
  // and FetchRows leaves it alone.
  s.done = s.columns.empty();
  return S_OK;
}

// Appends up to `maxRows` further rows of an executed statement to `rows` (every row when
// `maxRows` is 0), bounded in bytes; `stop` ends the reading early with E_ABORT.
HRESULT FetchRows(Statement& s, std::size_t maxRows, std::vector<std::vector<_variant_t>>& rows,
                  const std::atomic<bool>* stop = nullptr)
{
  // Counted anew on each call, so the limit applies to one block of a forward-only recordset but
  // to the whole set of a counted one, which is read in a single call.
  std::size_t bytes = 0;
  for (std::size_t n = 0; !s.done && (maxRows == 0 || n < maxRows); ++n) {
    if (stop && stop->load())
      return Fail(E_ABORT, L"the operation was cancelled");
    const SQLRETURN rc = SQLFetch(s.stmt);
    // The end is known only once a fetch finds nothing. A block that takes exactly the last rows
    // leaves `done` false, and the next call then adds no row and sets it.
    if (rc == SQL_NO_DATA) {
      s.done = true;
      break;
    }
    if (!SQL_SUCCEEDED(rc))
      return StatementFailure(ReadDiagnostics(SQL_HANDLE_STMT, s.stmt, s.secret));
    // The row is built apart and added only when all its values have been read, so a failure never
    // leaves a partial row in `rows`. Columns are read from left to right, the order SQLGetData
    // can always serve.
    std::vector<_variant_t> row(s.columns.size());
    for (std::size_t i = 0; i < s.columns.size(); ++i)
      if (HRESULT hr = ReadValue(s.stmt, static_cast<SQLUSMALLINT>(i + 1), s.columns[i], row[i], bytes, s.secret);
          FAILED(hr))
        return hr;
    // Tested once the row is complete, so memory may exceed the limit by one row before the call
    // fails.
    if (bytes > g_maxBytes)
      return Fail(E_OUTOFMEMORY, L"the result set is larger than a recordset may hold");
    rows.push_back(std::move(row));
  }
  return S_OK;
}

class RecordsetImpl;

// Stands for a column, not a value: it keeps the recordset and an index, so the same object gives
// a new value after each move. Its reference keeps the recordset alive, though the recordset may
// be closed meanwhile; the calls then report that.
class FieldImpl final : public ComObject<FieldImpl, Field, IDispatch> {
public:
  FieldImpl(_Recordset* owner, std::size_t column) : m_owner(owner), m_column(column) {}
  HRESULT get_Value(VARIANT* value) override;
  HRESULT get_Name(BSTR* name) override;
  HRESULT get_Type(DataTypeEnum* type) override;
  HRESULT get_ActualSize(LONG_PTR* size) override;

private:
  _RecordsetPtr m_owner;
  std::size_t m_column;
};

class FieldsImpl final : public ComObject<FieldsImpl, Fields, IDispatch> {
public:
  explicit FieldsImpl(_Recordset* owner) : m_owner(owner) {}
  HRESULT get_Count(LONG* count) override;
  HRESULT get_Item(const VARIANT& index, Field** field) override;

private:
  _RecordsetPtr m_owner;
};

// Either reads every row when it opens (counted) or holds one block at a time and moves only
// forward. An asynchronous open runs ExecuteAndFill on m_worker, while other calls look at m_state
// under m_mutex. Each way of ending passes through StopWorker first, so rows and statement are
// freed only when no thread uses them.
class RecordsetImpl final : public ComObject<RecordsetImpl, _Recordset, IDispatch> {
public:
  ~RecordsetImpl() override { Reset(); }

  HRESULT raw_Open(const VARIANT& source, const VARIANT& connection, CursorTypeEnum cursorType, LockTypeEnum,
                   LONG options) override
  {
    if (State() != adStateClosed)
      return Fail(adErrObjectOpen, L"Operation is not allowed when the object is open.");
    // A later open forgets the failure of an earlier asynchronous one.
    Reset();
    ConnectionImpl* conn = nullptr;
    std::wstring text;
    CommandTypeEnum type = adCmdText;
    LONG timeout = 30;
    std::vector<_ParameterPtr> parameters;
    if ((source.vt == VT_DISPATCH || source.vt == VT_UNKNOWN) && source.punkVal) {
      CommandImpl* command = AsCommand(source.punkVal);
      if (!command)
        return Fail(E_INVALIDARG, L"the source is not a command");
      conn = command->Connection();
      text = command->Text();
      // Only a command of unknown type takes its type from the low four bits of the options; a
      // type set on the command wins over them.
      type = command->Type() == adCmdUnknown ? static_cast<CommandTypeEnum>(options & 0x0F) : command->Type();
      timeout = command->Timeout();
      parameters = command->Items();
    } else if (source.vt == VT_BSTR) {
      text = platform::com::BstrView(source.bstrVal);
      type = (options & adCmdStoredProc) ? adCmdStoredProc : adCmdText;
    } else {
      return Fail(E_INVALIDARG, L"the source is neither a command nor text");
    }
    // A connection passed to the call replaces the command's own, even if it turns out to be of
    // another kind: the open then fails rather than falling back.
    if ((connection.vt == VT_DISPATCH || connection.vt == VT_UNKNOWN) && connection.punkVal)
      conn = AsConnection(connection.punkVal);
    if (!conn)
      return Fail(adErrInvalidConnection,
                  L"The connection cannot be used to perform this operation. It is either "
                  L"closed or invalid in this context.");
    if (source.vt == VT_BSTR) {
      LONG t = 30;
      conn->get_CommandTimeout(&t);
      timeout = t;
    }
    auto statement = std::make_unique<Statement>();
    if (HRESULT hr = Prepare(*conn, text, type, parameters, timeout, *statement); FAILED(hr))
      return hr;
    // A server cursor that only moves forward holds one block of rows at a time; any other reads
    // every row when it opens, so its RecordCount is exact.
    m_counted = m_location == adUseClient || cursorType == adOpenStatic || cursorType == adOpenKeyset;
    m_blockRows = m_counted ? 0 : conn->FetchRows();
    // From here on Reset has something to undo: statement, reference and registration belong
    // together and are released together. Failures before this point leave the recordset without
    // any of them.
    m_statement = std::move(statement);
    m_connection = conn;
    m_connectionRef = conn;
    conn->Attach(this);
    // Cleared only now. The Reset above has joined any earlier worker, so the request cannot be
    // lost on a thread that was still meant to see it.
    m_cancel = false;
    if (options & adAsyncExecute) {
      {
        std::lock_guard lock(m_mutex);
        // Set before the thread starts, so that the caller sees the recordset executing as soon as
        // this returns, and a worker that ends at once cannot have its outcome overwritten.
        m_state = adStateExecuting;
      }
      try {
        m_worker = std::thread([this] { OpenOnWorker(); });
      } catch (const std::system_error&) {
        {
          std::lock_guard lock(m_mutex);
          m_state = adStateClosed;
        }
        Reset();
        return Fail(E_OUTOFMEMORY, L"no thread for the asynchronous open");
      }
      return S_OK;
    }
    const HRESULT hr = ExecuteAndFill();
    if (FAILED(hr)) {
      // Taken before Reset and set again after it, so that nothing done during the cleanup can
      // replace the description of the real failure.
      const std::wstring description = platform::com::TakeErrorDescription();
      Reset();
      return Fail(hr, description);
    }
    if (m_statement->columns.empty()) {
      Reset(); // a statement without rows leaves the recordset closed
      return S_OK;
    }
    std::lock_guard lock(m_mutex);
    m_state = adStateOpen;
    return S_OK;
  }
  HRESULT raw_Close() override
  {
    const LONG state = State();
    if (state == adStateClosed) {
      // Even a closed recordset may hold leftovers of an asynchronous open: a thread that has
      // ended but was not joined, a statement without rows, or a stored failure. They are cleared,
      // though the call still reports the closed state.
      Reset();
      return Fail(adErrObjectClosed, L"Operation is not allowed when the object is closed.");
    }
    Reset();
    return S_OK;
  }
  HRESULT raw_Cancel() override
  {
    // Ends an asynchronous open that still runs; the recordset is closed after it, and a later
    // call reports the cancellation. Anything else is left as it is.
    if (State() != adStateExecuting)
      return S_OK;
    // Only the worker is stopped. Calling Reset here would erase the stored failure by which
    // Usable reports the cancellation.
    StopWorker();
    return S_OK;
  }
  HRESULT raw_MoveFirst() override
  {
    if (HRESULT hr = Usable(); FAILED(hr))
      return hr;
    // A forward-only recordset accepts this only while it still stands on its first row, where
    // there is nothing to do. Once a block has been replaced, position 0 is no longer the first
    // row, hence the separate flag.
    if (m_counted || (m_firstBlock && m_position == 0)) {
      m_position = 0;
      return S_OK;
    }
    return Fail(adErrFeatureNotAvailable, L"a forward-only recordset cannot move back to its first row");
  }
  HRESULT raw_MoveNext() override
  {
    if (HRESULT hr = Usable(); FAILED(hr))
      return hr;
    if (m_position >= m_rows.size())
      return NoCurrentRecord();
    ++m_position;
    // With blocks of 1000 and 2000 rows in all, the step past row 1000 loads the second block and
    // continues at position 0. The step past row 2000 fetches an empty block, and position 0 of no
    // rows is the end of the set.
    if (m_position >= m_rows.size() && !m_counted && m_statement && !m_statement->done) {
      // The next block replaces the one read through.
      m_rows.clear();
      m_position = 0;
      m_firstBlock = false;
      if (HRESULT hr = FetchRows(*m_statement, m_blockRows, m_rows); FAILED(hr)) {
        // The failed block ends the set: no row of it stands as current, and a later MoveNext
        // does not step past the row that failed as if it had been read.
        m_rows.clear();
        m_statement->done = true;
        return hr;
      }
    }
    return S_OK;
  }
  HRESULT get_State(LONG* state) override { return state ? (*state = State(), S_OK) : E_POINTER; }
  HRESULT get_RecordCount(LONG* count) override
  {
    if (!count)
      return E_POINTER;
    if (HRESULT hr = Usable(); FAILED(hr))
      return hr;
    *count = m_counted ? static_cast<LONG>(m_rows.size()) : -1;
    return S_OK;
  }
  HRESULT get_EOF(VARIANT_BOOL* atEnd) override
  {
    if (!atEnd)
      return E_POINTER;
    if (HRESULT hr = Usable(); FAILED(hr))
      return hr;
    *atEnd = m_position >= m_rows.size() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_BOF(VARIANT_BOOL* atStart) override
  {
    if (!atStart)
      return E_POINTER;
    if (HRESULT hr = Usable(); FAILED(hr))
      return hr;
    *atStart = m_rows.empty() && m_firstBlock ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_Fields(Fields** fields) override
  {
    if (!fields)
      return E_POINTER;
    if (State() == adStateExecuting)
      return StillExecuting();
    *fields = new FieldsImpl(this);
    return S_OK;
  }
  HRESULT put_CursorLocation(CursorLocationEnum location) override
  {
    // Fixed while open, since raw_Open has already derived from it whether all rows are held.
    if (State() != adStateClosed)
      return Fail(adErrObjectOpen, L"Operation is not allowed when the object is open.");
    m_location = location;
    return S_OK;
  }
  HRESULT get_CursorLocation(CursorLocationEnum* location) override
  {
    return location ? (*location = m_location, S_OK) : E_POINTER;
  }

  bool IsOpen() const { return State() == adStateOpen; }
  const std::vector<Column>& Columns() const
  {
    static const std::vector<Column> none;
    // A closed or executing recordset gives an empty list, so callers see no columns instead of a
    // statement the worker may be using. The reference ends with the statement.
    return IsOpen() && m_statement ? m_statement->columns : none;
  }
  const _variant_t* Current(std::size_t column) const
  {
    // Null stands for every reason there is no value: not open, past the last row, or no such
    // column. The pointer is valid until the recordset moves to another block or closes.
    if (!IsOpen() || m_position >= m_rows.size() || column >= m_rows[m_position].size())
      return nullptr;
    return &m_rows[m_position][column];
  }
  std::size_t RowsHeld() const { return IsOpen() ? m_rows.size() : 0; }

  // The connection closes: an open or executing recordset on it closes first. Returns its
  // reference to the connection, for the connection to let go once it is done.
  _ConnectionPtr Detach()
  {
    // The worker is joined before m_mutex is taken, because it needs that lock to publish its
    // outcome. This runs under the connection's set lock, so it must not call Detached, which
    // would wait for the same lock.
    StopWorker();
    std::lock_guard lock(m_mutex);
    m_state = adStateClosed;
    m_rows.clear();
    m_statement.reset();
    m_connection = nullptr;
    return std::move(m_connectionRef);
  }

private:
  LONG State() const
  {
    std::lock_guard lock(m_mutex);
    return m_state;
  }

  HRESULT StillExecuting() const
  {
    return Fail(adErrStillExecuting, L"Operation cannot be performed while executing asynchronously.");
  }

  // Whether the rows may be used: open, or why not (still executing, closed, or the failure of
  // the asynchronous open that ended).
  HRESULT Usable() const
  {
    std::lock_guard lock(m_mutex);
    if (m_state == adStateOpen)
      return S_OK;
    if (m_state == adStateExecuting)
      return StillExecuting();
    if (FAILED(m_failure))
      return Fail(m_failure, m_failureText);
    return Fail(adErrObjectClosed, L"Operation is not allowed when the object is closed.");
  }

  // Runs the statement and reads its first block (every row for a counted recordset). A
  // statement without rows leaves the recordset closed.
  HRESULT ExecuteAndFill()
  {
    // Catches a cancellation that came before the statement was started, so that it is not sent to
    // the server at all.
    if (m_cancel)
      return Fail(E_ABORT, L"the operation was cancelled");
    if (HRESULT hr = Execute(*m_statement); FAILED(hr))
      return hr;
    if (m_statement->columns.empty())
      return S_OK;
    m_rows.clear();
    m_position = 0;
    m_firstBlock = true;
    return FetchRows(*m_statement, m_blockRows, m_rows, &m_cancel);
  }

  // The asynchronous open: no exception leaves the thread; its outcome is the state (open, or
  // closed with the failure kept for the next call).
  void OpenOnWorker() noexcept
  {
    HRESULT hr = E_UNEXPECTED;
    std::wstring description;
    try {
      hr = ExecuteAndFill();
      // The description travels as a string from the worker to m_failureText. Usable sets it again
      // on whichever thread makes the next call.
      if (FAILED(hr))
        description = platform::com::TakeErrorDescription();
    } catch (...) {
      hr = E_UNEXPECTED;
      description = L"the asynchronous open failed unexpectedly";
    }
    std::lock_guard lock(m_mutex);
    // A request to cancel also overrides a success, as the open may have finished just when the
    // request came. A failure of another kind keeps its own code and text, so a real error is not
    // hidden behind the cancellation.
    if (m_cancel && (SUCCEEDED(hr) || hr == DB_E_CANCELED || hr == E_ABORT)) {
      // The caller ended it: whatever the driver said (57014 when the server was interrupted)
      // stays in the text.
      hr = E_ABORT;
      description = L"the operation was cancelled" + (description.empty() ? L"" : L": " + description);
    }
    if (FAILED(hr)) {
      m_failure = hr;
      m_failureText = description;
      m_state = adStateClosed;
    } else {
      // The rows were filled before this, and readers look at m_state under the same lock first,
      // so whoever sees the recordset open also sees its complete rows.
      m_state = m_statement->columns.empty() ? adStateClosed : adStateOpen;
    }
    m_changed.notify_all();
  }

  // Cancels a running asynchronous open and joins its thread: the driver is asked to cancel the
  // statement again every retry period until the thread has ended (a request that comes before
  // the statement reaches the server has nothing to cancel).
  void StopWorker()
  {
    // A Cancel from another thread may meet a Close, a destruction or the connection's Close
    // here: one of them joins, the other finds the thread joined.
    std::lock_guard joining(m_joinMutex);
    // True also for a thread whose work has ended, as long as it has not been joined. The loop
    // below is then skipped, but the join still happens: destroying or reassigning a joinable
    // std::thread would end the program.
    if (!m_worker.joinable())
      return;
    m_cancel = true;
    {
      std::unique_lock lock(m_mutex);
      while (m_state == adStateExecuting) {
        // ODBC allows this call from another thread while the statement is running. The lock is
        // held, so the worker cannot publish its end in between; wait_for gives it up, and the
        // worker's notification ends the wait before the period is over.
        SQLCancel(m_statement->stmt);
        m_changed.wait_for(lock, std::chrono::milliseconds(g_cancelRetryMs.load()));
      }
    }
    m_worker.join();
  }

  // Closes: a running open is cancelled and joined, rows and statement freed.
  void Reset()
  {
    // Comes before the lock for the same reason as in Detach: the worker takes m_mutex to finish,
    // and waiting for it while holding that lock would never end.
    StopWorker();
    ConnectionImpl* connection = nullptr;
    _ConnectionPtr keep;
    {
      std::lock_guard lock(m_mutex);
      m_state = adStateClosed;
      m_failure = S_OK;
      m_failureText.clear();
      m_rows.clear();
      m_position = 0;
      m_statement.reset();
      connection = std::exchange(m_connection, nullptr);
      // The reference moves into a local that lives to the end of the function. It keeps the
      // connection alive through the Detached call below, even when this recordset held the last
      // reference.
      keep = std::move(m_connectionRef);
    }
    // Outside the recordset's lock: a connection closing now holds its set's lock while it
    // detaches this recordset, which takes this one's.
    if (connection)
      connection->Detached(this);
  }

  // Guards the state, the stored failure and the handover to and from the worker. Rows and
  // position are read without it, after a locked look at the state has found the recordset open.
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  LONG m_state = adStateClosed; // guarded by m_mutex while a worker runs
  HRESULT m_failure = S_OK;
  std::wstring m_failureText;
  std::thread m_worker;
  std::mutex m_joinMutex; // one caller of StopWorker joins at a time
  std::atomic<bool> m_cancel{false};

  bool m_counted = false;
  std::size_t m_blockRows = 0; // rows read at a time; 0: every row
  CursorLocationEnum m_location = adUseServer;
  std::unique_ptr<Statement> m_statement;
  ConnectionImpl* m_connection = nullptr; // attached while a statement is held
  _ConnectionPtr m_connectionRef;
  std::vector<std::vector<_variant_t>> m_rows; // every row, or the current block
  std::size_t m_position = 0;
  bool m_firstBlock = true;
};

_ConnectionPtr DetachRecordset(RecordsetImpl* recordset)
{
  return recordset->Detach();
}

// The unchecked cast holds because the field objects get their owner only from
// RecordsetImpl::get_Fields, or from a FieldsImpl made there.
RecordsetImpl* Impl(const _RecordsetPtr& p)
{
  return static_cast<RecordsetImpl*>(p.GetInterfacePtr());
}

HRESULT FieldImpl::get_Value(VARIANT* value)
{
  if (!value)
    return E_POINTER;
  const _variant_t* v = Impl(m_owner)->Current(m_column);
  if (!v)
    return NoCurrentRecord();
  return VariantCopy(value, v);
}

// The bytes a value of the current row takes: a byte array's length, a text's length in UTF-16
// units of two bytes, a number's or date's size; 0 for NULL.
LONG_PTR ActualSizeOf(const VARIANT& v)
{
  if (v.vt == (VT_ARRAY | VT_UI1))
    return static_cast<LONG_PTR>(v.parray->rgsabound[0].cElements);
  switch (v.vt) {
  case VT_EMPTY:
  case VT_NULL:
    return 0;
  case VT_BSTR:
    // Counted after conversion to UTF-16, without the terminator, so a character outside the basic
    // plane takes 4 bytes here although it is one wchar_t.
    return static_cast<LONG_PTR>(ToSql(platform::com::BstrView(v.bstrVal)).size() - 1) * 2;
  case VT_I2:
  case VT_BOOL:
    return 2;
  case VT_I4:
    return 4;
  default:
    return 8; // VT_I8, VT_R8, VT_DATE
  }
}

HRESULT FieldImpl::get_ActualSize(LONG_PTR* size)
{
  if (!size)
    return E_POINTER;
  const _variant_t* v = Impl(m_owner)->Current(m_column);
  if (!v)
    return NoCurrentRecord();
  *size = ActualSizeOf(*v);
  return S_OK;
}

HRESULT FieldImpl::get_Name(BSTR* name)
{
  if (!name)
    return E_POINTER;
  const auto& columns = Impl(m_owner)->Columns();
  if (m_column >= columns.size())
    return Fail(adErrObjectClosed, L"Operation is not allowed when the object is closed.");
  *name = platform::com::AllocBstr(columns[m_column].name);
  return S_OK;
}

HRESULT FieldImpl::get_Type(DataTypeEnum* type)
{
  if (!type)
    return E_POINTER;
  const auto& columns = Impl(m_owner)->Columns();
  if (m_column >= columns.size())
    return Fail(adErrObjectClosed, L"Operation is not allowed when the object is closed.");
  *type = columns[m_column].type;
  return S_OK;
}

HRESULT FieldsImpl::get_Count(LONG* count)
{
  if (!count)
    return E_POINTER;
  *count = static_cast<LONG>(Impl(m_owner)->Columns().size());
  return S_OK;
}

HRESULT FieldsImpl::get_Item(const VARIANT& index, Field** field)
{
  if (!field)
    return E_POINTER;
  *field = nullptr;
  RecordsetImpl* rs = Impl(m_owner);
  // Checked first, so that a closed recordset is reported as such; its empty column list would
  // otherwise make every index look unknown.
  if (!rs->IsOpen())
    return Fail(adErrObjectClosed, L"Operation is not allowed when the object is closed.");
  const auto& columns = rs->Columns();
  // The column count serves as "not found". A negative position or an index of an unsupported type
  // leaves it so, and a position that is too large fails the same test below. Of several columns
  // with the same name the first is taken.
  std::size_t found = columns.size();
  if (auto pos = IndexPosition(index)) {
    if (*pos >= 0)
      found = static_cast<std::size_t>(*pos);
  } else if (index.vt == VT_BSTR) {
    const std::wstring wanted = Lower(platform::com::BstrView(index.bstrVal));
    for (std::size_t i = 0; i < columns.size() && found == columns.size(); ++i)
      if (Lower(columns[i].name) == wanted)
        found = i;
  }
  if (found >= columns.size())
    return Fail(adErrItemNotFound,
                L"Item cannot be found in the collection corresponding to the requested name or "
                L"ordinal.");
  *field = new FieldImpl(m_owner.GetInterfacePtr(), found);
  return S_OK;
}

// The new object starts with one reference. QueryInterface adds the caller's and Release drops the
// first; if the interface is not supported, that Release destroys the object, so nothing leaks on
// failure.
template <class T, class I> HRESULT Create(REFIID iid, void** object)
{
  I* made = new T;
  const HRESULT hr = made->QueryInterface(iid, object);
  made->Release();
  return hr;
}

// Its initializer registers the classes while the globals are being set up, so they can be created
// without a call to RegisterClasses first. The value itself carries no meaning.
[[maybe_unused]] const bool g_registered = (platform::db::RegisterClasses(), true);

} // namespace

// --- wrappers --------------------------------------------------------------------------------

namespace {
// The bridge between the two styles of interface: the raw methods return codes, while the wrappers
// below throw _com_error for a failing one. Success codes pass through.
inline void Check(HRESULT hr)
{
  if (FAILED(hr))
    _com_issue_error(hr);
}
// Takes ownership of a string that a raw getter allocated. Passing false avoids a copy, which
// would leave the original unfreed.
_bstr_t TakeBstr(BSTR b)
{
  return _bstr_t(b, false);
}
} // namespace

_variant_t Field::GetValue()
{
  _variant_t v;
  Check(get_Value(&v));
  return v;
}
_bstr_t Field::GetName()
{
  BSTR b = nullptr;
  Check(get_Name(&b));
  return TakeBstr(b);
}
DataTypeEnum Field::GetType()
{
  DataTypeEnum t = adEmpty;
  Check(get_Type(&t));
  return t;
}
LONG_PTR Field::GetActualSize()
{
  LONG_PTR n = 0;
  Check(get_ActualSize(&n));
  return n;
}
LONG Fields::GetCount()
{
  LONG n = 0;
  Check(get_Count(&n));
  return n;
}
// The raw getter returns a pointer that already carries a reference. The smart pointer adopts it,
// because adding another would keep the object alive for good. The other wrappers that return
// objects do the same.
FieldPtr Fields::GetItem(const _variant_t& index)
{
  Field* f = nullptr;
  Check(get_Item(index, &f));
  return FieldPtr(f, false);
}
_variant_t _Parameter::GetValue()
{
  _variant_t v;
  Check(get_Value(&v));
  return v;
}
void _Parameter::PutValue(const _variant_t& value)
{
  Check(put_Value(value));
}
_bstr_t _Parameter::GetName()
{
  BSTR b = nullptr;
  Check(get_Name(&b));
  return TakeBstr(b);
}
DataTypeEnum _Parameter::GetType()
{
  DataTypeEnum t = adEmpty;
  Check(get_Type(&t));
  return t;
}
ParameterDirectionEnum _Parameter::GetDirection()
{
  ParameterDirectionEnum d = adParamUnknown;
  Check(get_Direction(&d));
  return d;
}
LONG _Parameter::GetSize()
{
  LONG s = 0;
  Check(get_Size(&s));
  return s;
}
LONG Parameters::GetCount()
{
  LONG n = 0;
  Check(get_Count(&n));
  return n;
}
_ParameterPtr Parameters::GetItem(const _variant_t& index)
{
  _Parameter* p = nullptr;
  Check(get_Item(index, &p));
  return _ParameterPtr(p, false);
}

HRESULT _Connection::Open(const _bstr_t& connectionString, const _bstr_t& userId, const _bstr_t& password,
                          LONG options)
{
  // The parameters are const, while GetBSTR is called on an object that may be changed, so local
  // copies are made. They live until raw_Open has returned, which keeps the raw strings valid
  // during the call.
  _bstr_t cs(connectionString), uid(userId), pwd(password);
  const HRESULT hr = raw_Open(cs.GetBSTR(), uid.GetBSTR(), pwd.GetBSTR(), options);
  Check(hr);
  return hr;
}
HRESULT _Connection::Close()
{
  const HRESULT hr = raw_Close();
  Check(hr);
  return hr;
}
LONG _Connection::GetState()
{
  LONG s = 0;
  Check(get_State(&s));
  return s;
}
_bstr_t _Connection::GetConnectionString()
{
  BSTR b = nullptr;
  Check(get_ConnectionString(&b));
  return TakeBstr(b);
}
LONG _Connection::GetConnectionTimeout()
{
  LONG s = 0;
  Check(get_ConnectionTimeout(&s));
  return s;
}
void _Connection::PutConnectionTimeout(LONG seconds)
{
  Check(put_ConnectionTimeout(seconds));
}
LONG _Connection::GetCommandTimeout()
{
  LONG s = 0;
  Check(get_CommandTimeout(&s));
  return s;
}
void _Connection::PutCommandTimeout(LONG seconds)
{
  Check(put_CommandTimeout(seconds));
}
_bstr_t _Connection::GetDbmsName()
{
  BSTR b = nullptr;
  Check(get_DbmsName(&b));
  return TakeBstr(b);
}

void _Command::PutCommandText(const _bstr_t& text)
{
  _bstr_t t(text);
  Check(put_CommandText(t.GetBSTR()));
}
_bstr_t _Command::GetCommandText()
{
  BSTR b = nullptr;
  Check(get_CommandText(&b));
  return TakeBstr(b);
}
void _Command::PutCommandType(CommandTypeEnum type)
{
  Check(put_CommandType(type));
}
void _Command::PutCommandTimeout(LONG seconds)
{
  Check(put_CommandTimeout(seconds));
}
LONG _Command::GetCommandTimeout()
{
  LONG s = 0;
  Check(get_CommandTimeout(&s));
  return s;
}
void _Command::PutActiveConnection(const _variant_t& connection)
{
  Check(put_ActiveConnection(connection));
}
void _Command::PutRefActiveConnection(_Connection* connection)
{
  Check(putref_ActiveConnection(connection));
}
_ConnectionPtr _Command::GetActiveConnection()
{
  _Connection* c = nullptr;
  Check(get_ActiveConnection(&c));
  return _ConnectionPtr(c, false);
}
ParametersPtr _Command::GetParameters()
{
  Parameters* p = nullptr;
  Check(get_Parameters(&p));
  return ParametersPtr(p, false);
}
_ParameterPtr _Command::CreateParameter(const _bstr_t& name, DataTypeEnum type,
                                        ParameterDirectionEnum direction, LONG size, const _variant_t& value)
{
  _bstr_t n(name);
  _Parameter* p = nullptr;
  Check(raw_CreateParameter(n.GetBSTR(), type, direction, size, value, &p));
  return _ParameterPtr(p, false);
}

HRESULT _Recordset::Open(const _variant_t& source, const _variant_t& connection, CursorTypeEnum cursorType,
                         LockTypeEnum lockType, LONG options)
{
  const HRESULT hr = raw_Open(source, connection, cursorType, lockType, options);
  Check(hr);
  return hr;
}
HRESULT _Recordset::Close()
{
  const HRESULT hr = raw_Close();
  Check(hr);
  return hr;
}
// Returns normally when nothing is executing. After a running open was cancelled, this call
// succeeds too; the wrappers that need the rows then throw the stored cancellation.
HRESULT _Recordset::Cancel()
{
  const HRESULT hr = raw_Cancel();
  Check(hr);
  return hr;
}
HRESULT _Recordset::MoveFirst()
{
  const HRESULT hr = raw_MoveFirst();
  Check(hr);
  return hr;
}
HRESULT _Recordset::MoveNext()
{
  const HRESULT hr = raw_MoveNext();
  Check(hr);
  return hr;
}
LONG _Recordset::GetState()
{
  LONG s = 0;
  Check(get_State(&s));
  return s;
}
LONG _Recordset::GetRecordCount()
{
  LONG n = 0;
  Check(get_RecordCount(&n));
  return n;
}
VARIANT_BOOL _Recordset::GetadoEOF()
{
  VARIANT_BOOL b = VARIANT_FALSE;
  // Throws while an asynchronous open is still running or after it has failed, so a loop that
  // tests for the end cannot mistake either for an empty set.
  Check(get_EOF(&b));
  return b;
}
VARIANT_BOOL _Recordset::GetBOF()
{
  VARIANT_BOOL b = VARIANT_FALSE;
  Check(get_BOF(&b));
  return b;
}
FieldsPtr _Recordset::GetFields()
{
  Fields* f = nullptr;
  Check(get_Fields(&f));
  return FieldsPtr(f, false);
}
void _Recordset::PutCursorLocation(CursorLocationEnum location)
{
  Check(put_CursorLocation(location));
}
CursorLocationEnum _Recordset::GetCursorLocation()
{
  CursorLocationEnum l = adUseServer;
  Check(get_CursorLocation(&l));
  return l;
}

namespace platform::db {

// Ties each class id and its two program names to a factory. The function is public as well as
// being run by g_registered.
void RegisterClasses()
{
  platform::com::RegisterClass(__uuidof(::Connection), &Create<ConnectionImpl, _Connection>,
                               {L"ADODB.Connection", L"ADODB.Connection.6.0"});
  platform::com::RegisterClass(__uuidof(::Command), &Create<CommandImpl, _Command>,
                               {L"ADODB.Command", L"ADODB.Command.6.0"});
  platform::com::RegisterClass(__uuidof(::Recordset), &Create<RecordsetImpl, _Recordset>,
                               {L"ADODB.Recordset", L"ADODB.Recordset.6.0"});
}

void SetProviderDriver(const std::wstring& provider, const std::wstring& driver)
{
  std::lock_guard lock(g_settingsMutex);
  // An empty driver removes the mapping, after which opening with that provider fails as not
  // found. Apart from case and outer blanks the name must match exactly: a mapping for "sqloledb"
  // does not serve "SQLOLEDB.1".
  if (driver.empty())
    DriverTable().erase(Lower(Trim(provider)));
  else
    DriverTable()[Lower(Trim(provider))] = driver;
}

std::wstring ProviderDriver(const std::wstring& provider)
{
  // Returns a copy, so the caller does not depend on the table after the lock is gone. An empty
  // result means that the provider has no driver.
  std::lock_guard lock(g_settingsMutex);
  const auto it = DriverTable().find(Lower(Trim(provider)));
  return it == DriverTable().end() ? std::wstring() : it->second;
}

void SetRecordsetLimits(std::size_t maxBytes, std::size_t maxValueBytes)
{
  // Both limits are in bytes, and 0 does not mean unlimited: it would refuse the first row. The
  // total is looked up for each row and the value limit for each long value, so a change also
  // reaches recordsets that are reading.
  g_maxBytes = maxBytes;
  g_maxValueBytes = maxValueBytes;
}

void SetFetchBlockRows(std::size_t rows)
{
  // At least 1, because a block size of 0 tells FetchRows to read every row. Connections that are
  // already open keep the size they were opened with.
  g_fetchRows = std::max<std::size_t>(rows, 1);
}

std::size_t FetchBlockRows()
{
  return g_fetchRows;
}

void SetCancelRetryPeriod(std::chrono::milliseconds period)
{
  // At least one millisecond: with a period of 0 the wait in StopWorker would return at once and
  // the loop would spin, sending cancel requests without a pause.
  g_cancelRetryMs = std::max<long long>(period.count(), 1);
}

std::size_t RowsHeld(_Recordset* recordset)
{
  // A null pointer, a recordset of another implementation and one that is not open all give 0. For
  // a forward-only recordset the result is the size of the current block, not the number of rows
  // read so far.
  auto* impl = recordset ? dynamic_cast<RecordsetImpl*>(recordset) : nullptr;
  return impl ? impl->RowsHeld() : 0;
}

HRESULT RewriteConnectionString(const std::wstring& oledb, std::wstring& odbc)
{
  // Cleared first, so that an unknown provider leaves an empty string rather than an older result.
  // On success the text contains the password, unless the login is a trusted one or the string has
  // none.
  odbc.clear();
  return ConnectionImpl::Rewrite(ParseOleDb(oledb), std::max<std::size_t>(g_fetchRows.load(), 1), odbc);
}

std::wstring QuoteConnectionValue(const std::wstring& value)
{
  // The unquoted form is trimmed when it is parsed, so blanks at either end survive only inside
  // quotes.
  const bool blankEnds = !value.empty() && (std::iswspace(value.front()) || std::iswspace(value.back()));
  if (!blankEnds && value.find_first_of(L";\"'") == std::wstring::npos)
    return value;
  // Prefers a quote character the value does not contain, so that nothing needs doubling: `a;b`
  // becomes `"a;b"` and `a"b` becomes `'a"b'`. Only a value with both kinds has its double quotes
  // doubled, `a"b'c` giving `"a""b'c"`. ParseOleDb reads each of these back as the original value.
  if (value.find(L'"') == std::wstring::npos)
    return L"\"" + value + L"\"";
  if (value.find(L'\'') == std::wstring::npos)
    return L"'" + value + L"'";
  std::wstring out = L"\"";
  for (wchar_t c : value) {
    out += c;
    if (c == L'"')
      out += L'"';
  }
  return out + L"\"";
}

} // namespace platform::db

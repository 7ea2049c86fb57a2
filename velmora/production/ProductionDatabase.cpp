/*
 * Builds the ADO connection string, reads the id and description tables behind the report's names,
 * and folds position records into spans of machine time. The string goes into
 * ReadProductionLookupTables, which opens one connection and passes it with a shared command and
 * recordset through ReadTable once per table. BuildActivityTimeline needs no database: it works on
 * ids alone, and the names are joined to them later by whoever prints the spans. ADO failures
 * travel as _com_error up to the catch in ReadProductionLookupTables.
 */
#include "velmora/production/ProductionDatabase.h"

#include "platform/base/Process.h"
#include "platform/db/Ado.h"
#include "velmora/dialogs/QueryAction.h"
#include "velmora/production/AdoQueryObjects.h"
#include "velmora/production/DozerData.h"

#include <cwctype>
#include <string>

namespace {

// The lookup queries, each reading (id, description) rows.
const wchar_t* const kActivitiesQuery = L"SELECT id, description FROM dbo.tActivities";
const wchar_t* const kDelaysQuery = L"SELECT id, description FROM dbo.tDelays";
const wchar_t* const kOperatorsQuery = L"SELECT id, description FROM dbo.tOperators";

// Reports a missing COM pointer as the same exception type that a failed ADO call throws, so one
// catch handles both.
void Require(bool present)
{
  if (!present)
    throw _com_error(E_POINTER);
}

// Runs one query on the open connection and stores each row's description under its id.
void ReadTable(CAdoQueryObjects& ado, const wchar_t* sql, bool first, ProductionNameMap& into)
{
  Require(ado.command && ado.recordset);
  ado.command->PutCommandType(adCmdText);
  ado.command->PutCommandText(sql);
  ado.command->PutRefActiveConnection(ado.connection);
  // The three queries share one recordset, and ADO refuses to open one that is still open, so
  // `first` must be true for the first query on it and false afterwards.
  if (!first)
    ado.recordset->Close();
  ado.recordset->PutCursorLocation(adUseClient);
  // The connection argument is left out because the command passed as the source already carries
  // the connection.
  ado.recordset->Open(_variant_t(static_cast<IDispatch*>(ado.command.GetInterfacePtr())), vtMissing,
                      adOpenStatic, adLockBatchOptimistic, adCmdText);
  ado.recordset->MoveFirst();
  while (!ado.recordset->GetadoEOF()) {
    FieldsPtr fields = ado.recordset->GetFields();
    const _variant_t id = fields->GetItem(_variant_t(0L))->GetValue();
    const _variant_t description = fields->GetItem(_variant_t(1L))->GetValue();
    // Converted to 32 bits by the variant, which refuses an id that does not fit (a wider one
    // cut to its low bits would name another entry).
    into[static_cast<std::int32_t>(id)] = CString(static_cast<const wchar_t*>(_bstr_t(description)));
    ado.recordset->MoveNext();
  }
}

} // namespace

namespace {

CString QuoteProductionConnectionValue(const CString& value)
{
  return CString(platform::db::QuoteConnectionValue(std::wstring(static_cast<const wchar_t*>(value))).c_str());
}

} // namespace

CString BuildProductionConnectionString(const CQueryAction& query)
{
  CString text = L"Provider='SQLOLEDB';Server=" + QuoteProductionConnectionValue(query.m_dbServer) + L";";
  if (query.m_windowsAuthentication)
    text += L"Trusted_Connection=yes;";
  else
    text += L"UID=" + QuoteProductionConnectionValue(query.m_dbLogin) + L";PWD=" +
            QuoteProductionConnectionValue(query.m_dbPassword) + L";";
  text += L"Database=" + QuoteProductionConnectionValue(query.m_dbDatabase) + L";APP=Velmora;";
  wchar_t name[16] = {};
  // The size goes in as the buffer's length with room for the terminator and comes back as the
  // number of characters without it, so the name is built from exactly that many.
  DWORD size = 16;
  if (GetComputerNameW(name, &size))
    text += L"WSID=" + QuoteProductionConnectionValue(CString(std::wstring(name, size).c_str())) + L";";
  return text;
}

CString MaskProductionConnectionString(const CString& connectionString)
{
  // The password is the value after "PWD=" up to the ';' that ends it: a quoted value runs to its
  // closing quote (a doubled double quote stays inside).
  const std::wstring text(static_cast<const wchar_t*>(connectionString));
  // The key is looked for outside the quoted values only: a server or login quoted because it
  // holds ";PWD=" is not the password. A value is quoted from its first character on.
  std::size_t key = std::wstring::npos;
  // Holds the quote character that opened the value being skipped, or 0 outside a quoted value.
  // Doubling counts as an escape for double quotes only; a single quote ends its value at once.
  wchar_t inside = 0;
  for (std::size_t i = 0; i < text.size() && key == std::wstring::npos; ++i) {
    const wchar_t c = text[i];
    if (inside) {
      if (c == inside) {
        if (inside == L'"' && i + 1 < text.size() && text[i + 1] == L'"')
          ++i;
        else
          inside = 0;
      }
    } else if ((c == L'"' || c == L'\'') && i > 0 && text[i - 1] == L'=') {
      inside = c;
    } else if (text.compare(i, 5, L";PWD=") == 0) {
      key = i;
    }
  }
  // With Windows authentication there is no password, and the string is returned as it is.
  if (key == std::wstring::npos)
    return connectionString;
  const std::size_t from = key + 5;
  std::size_t to = from;
  if (to < text.size() && (text[to] == L'"' || text[to] == L'\'')) {
    const wchar_t quote = text[to++];
    while (to < text.size()) {
      if (text[to] == quote) {
        if (quote == L'"' && to + 1 < text.size() && text[to + 1] == L'"') {
          to += 2;
          continue;
        }
        ++to;
        break;
      }
      ++to;
    }
  } else {
    to = text.find(L';', from);
    if (to == std::wstring::npos)
      to = text.size();
  }
  // The quotes are replaced together with the value: ;PWD="a;b";Database=d becomes
  // ;PWD=****;Database=d.
  return CString((text.substr(0, from) + L"****" + text.substr(to)).c_str());
}

bool ReadProductionLookupTables(const CString& connectionString, ProductionLookupTables& tables)
{
  CAdoQueryObjects ado;
  try {
    Require(static_cast<bool>(ado.connection));
    ado.connection->Open(_bstr_t(static_cast<const wchar_t*>(connectionString)), L"", L"",
                         adConnectUnspecified);
    ReadTable(ado, kActivitiesQuery, true, tables.activities);
    ReadTable(ado, kDelaysQuery, false, tables.delays);
    ReadTable(ado, kOperatorsQuery, false, tables.operators);
  } catch (const _com_error& error) {
    // The description is fetched and dropped: the report shows its fallback names instead.
    (void)error.Description();
    return false;
  }
  return true;
}

// With 60 seconds, 59,999 ms truncates to 59 and is short, while 60,000 ms is long. If `b` lies
// before `a`, the subtraction wraps to a huge number and the stretch counts as long.
bool IsLongStretch(std::int64_t a, std::int64_t b, int seconds)
{
  const std::uint64_t difference = static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
  return difference / 1000 >= static_cast<std::uint64_t>(static_cast<std::int64_t>(seconds));
}

void BuildActivityTimeline(const ProductionNameMap& machines, const std::vector<tDozerData>& positions,
                           std::int64_t start, std::int64_t end, int timeIntervalSeconds,
                           MachineIntervalMap& intervals)
{
  const int T = timeIntervalSeconds;
  for (const auto& [id, description] : machines) {
    auto list = std::make_unique<ActivityIntervalList>();
    // The seed covers the whole window, so a machine without records stays unaccounted from start
    // to end. It is the one unaccounted span that can be last in a list while records are read,
    // because a gap added below is followed at once by a filled span.
    list->push_back(ActivityInterval{0, 0, -1, start, end, true});
    intervals[description] = std::move(list);
  }
  for (const tDozerData& record : positions) {
    const auto machine = machines.find(record.machineId);
    if (machine == machines.end())
      continue;
    ActivityIntervalList& list = *intervals[machine->second];
    const std::int64_t t = record.time;
    const ActivityInterval filled{record.activityId, record.delayId, record.operatorId, t, t, false};
    // A reference into the vector, which a push_back may move: everything needed from `last` has
    // to be read or written before the first push_back.
    ActivityInterval& last = list.back();
    if (last.unaccounted) {
      // With T = 300 and a first record 600 s after the start, the seed is cut to those 600 s and
      // a filled span opens there. A first record after 100 s instead turns the seed itself into a
      // filled span of 100 s.
      if (IsLongStretch(last.start, t, T)) {
        last.end = t;
        list.push_back(filled);
      } else {
        last.end = t;
        last.activityId = record.activityId;
        last.delayId = record.delayId;
        last.operatorId = record.operatorId;
        last.unaccounted = false;
      }
    } else if (IsLongStretch(last.end, t, T)) {
      // The gap keeps the activity and delay ids of the span before it but no operator; its
      // `unaccounted` flag is what marks it as time without data.
      const ActivityInterval gap{last.activityId, last.delayId, -1, last.end, t, true};
      list.push_back(gap);
      list.push_back(filled);
    } else {
      // The old span runs up to this record even when the ids change, so the new span starts
      // exactly where the old one ends.
      last.end = t;
      if (record.activityId != last.activityId || record.delayId != last.delayId ||
          record.operatorId != last.operatorId)
        list.push_back(filled);
    }
  }
  // Closes each list with an unaccounted tail when the records stop early. Where machines share a
  // list, the second visit finds it already ending at `end` and, with a positive T, adds nothing.
  for (const auto& [id, description] : machines) {
    ActivityIntervalList& list = *intervals[description];
    const ActivityInterval& last = list.back();
    if (IsLongStretch(last.end, end, T))
      list.push_back(ActivityInterval{last.activityId, last.delayId, -1, last.end, end, true});
  }
}

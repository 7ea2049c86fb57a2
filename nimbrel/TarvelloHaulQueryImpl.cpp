#include "nimbrel/TarvelloHaulQueryImpl.h"

#include "nimbrel/OleDate.h"
#include "nimbrel/ProcedureCall.h"
#include "nimbrel/QueryCommand.h"
#include "nimbrel/TarvelloServerImpl.h"
#include "nimbrel/ThrowHR.h"
#include "platform/base/Sync.h"

#include <utility>

namespace Nimbrel {

namespace {

// The first schema versions with the haul procedure and with rows it delivers.
constexpr std::uint32_t kFirstHaulVersion = 26;
constexpr std::uint32_t kFirstDeliveringVersion = 27;

struct cHaulColumns {
  FieldPtr machineId, clientId, loadOn, loadOff, x, y, z, materialId;
  FieldPtr date, milliseconds, veskFlags, logFlags, operatorId;
};

// Every column must exist, also those only looked up.
const std::pair<FieldPtr cHaulColumns::*, const wchar_t*> kColumnNames[] = {
    {&cHaulColumns::machineId, L"Machine_Id"},     {&cHaulColumns::clientId, L"Client_Id"},
    {&cHaulColumns::loadOn, L"LoadOn_Dt"},         {&cHaulColumns::loadOff, L"LoadOff_Dt"},
    {&cHaulColumns::x, L"X"},                      {&cHaulColumns::y, L"Y"},
    {&cHaulColumns::z, L"Z"},                      {&cHaulColumns::materialId, L"Material_Id"},
    {&cHaulColumns::date, L"PosnHist_Dt"},         {&cHaulColumns::milliseconds, L"PosnHistDtMs"},
    {&cHaulColumns::veskFlags, L"VeskFlags"},      {&cHaulColumns::logFlags, L"LogFlags"},
    {&cHaulColumns::operatorId, L"Operator_Id"},
};

cHaulColumns LookUpColumns(const FieldsPtr& fields)
{
  cHaulColumns c;
  for (const auto& [field, name] : kColumnNames)
    c.*field = fields->GetItem(name);
  return c;
}

// A NULL reads 0.
std::uint32_t IdOrZero(const FieldPtr& field)
{
  return field->GetValue().vt == VT_NULL ? 0 : static_cast<std::uint32_t>(IntegerOf(field));
}

std::int64_t Milliseconds(const FieldPtr& date)
{
  return cOleDate(date->GetValue()).ToTime64() * 1000;
}

// What identifies a load: its client and the times it was taken on and dropped.
struct cLoadKey {
  std::uint32_t clientId;
  std::int64_t loadOn, loadOff;
  bool operator==(const cLoadKey&) const = default;
};

cLoadKey KeyOf(const cHaulColumns& c)
{
  return {static_cast<std::uint32_t>(IntegerOf(c.clientId)), Milliseconds(c.loadOn), Milliseconds(c.loadOff)};
}

// The position and material of one row, read whole before any of it is kept.
struct cLoadRow {
  cCoordinate position;
  bool hasMaterial;
  std::uint32_t materialId;
};

cLoadRow RowOf(const cHaulColumns& c)
{
  cLoadRow row;
  row.position = cCoordinate(static_cast<double>(c.x->GetValue()), static_cast<double>(c.y->GetValue()),
                             static_cast<double>(c.z->GetValue()));
  row.hasMaterial = c.materialId->GetValue().vt != VT_NULL;
  row.materialId = row.hasMaterial ? static_cast<std::uint32_t>(IntegerOf(c.materialId)) : 0;
  return row;
}

} // namespace

cTarvelloHaulQueryImpl::cInUse::cInUse(cTarvelloHaulQueryImpl& query) : m_query(query)
{
  m_query.m_use.lock();
  m_query.m_user = std::this_thread::get_id();
}

cTarvelloHaulQueryImpl::cInUse::~cInUse()
{
  m_query.m_user = std::thread::id();
  m_query.m_use.unlock();
}

cTarvelloHaulQueryImpl::cTarvelloHaulQueryImpl(cTarvelloServer& server, std::int64_t start, std::int64_t end,
                                               iTarvelloQueryCallback* queryCallback)
    : serverImpl(server.Impl()), startTime(start), endTime(end), callback(queryCallback),
      cancelEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
}

cTarvelloHaulQueryImpl::~cTarvelloHaulQueryImpl()
{
  ReleaseResources();
  if (cancelEvent)
    CloseHandle(cancelEvent);
}

void cTarvelloHaulQueryImpl::ReleaseResources()
{
  CloseRecordset(recordset);
}

long cTarvelloHaulQueryImpl::Execute()
{
  const cInUse use(*this);
  ReleaseResources();
  cancelRequested = false;
  ResetEvent(cancelEvent);
  // An old database has no hauls: no rows, and nothing to ask it.
  if (serverImpl->databaseVersion < kFirstHaulVersion)
    return S_FALSE;
  const _ConnectionPtr& connection = serverImpl->connections[0];
  if (!cTarvelloServerImpl::IsOpen(connection))
    return E_UNEXPECTED;
  return HResultOf([&] { return OpenAndWait(connection); });
}

long cTarvelloHaulQueryImpl::OpenAndWait(const _ConnectionPtr& connection)
{
  CThrowHR hr;
  hr = recordset.CreateInstance(L"ADODB.Recordset");
  // The parameters go by position in the order of the procedure's own, which is how the data
  // layer binds them; their names are those of the procedure.
  const _CommandPtr command =
      NewQueryCommand(L"slo.uspNimqGetMachineHaulQueryResults", connection, L"@RETURN_VALUE");
  AddInput(command, L"@SiteId", adSmallInt, 2, _variant_t(serverImpl->SiteParameter()));
  AddInput(command, L"@StartDate", adDBDate, 8, cOleDate(startTime).ToVariant());
  AddInput(command, L"@EndDate", adDBDate, 8, DateOrNull(endTime));
  const long opened = Nimbrel::OpenAndWait(recordset, command, cancelEvent, cancelRequested);
  // Version 26 answers the call, but its rows are not loads this query reads.
  if (opened == E_ABORT || serverImpl->databaseVersion < kFirstDeliveringVersion)
    ReleaseResources();
  return opened == S_OK && serverImpl->databaseVersion < kFirstDeliveringVersion ? S_FALSE : opened;
}

long cTarvelloHaulQueryImpl::Cancel()
{
  cancelRequested = true;
  SetEvent(cancelEvent);
  // A call of the query that runs now sees the flag and releases the set itself.
  if (m_user.load() != std::this_thread::get_id()) {
    std::unique_lock<std::mutex> idle(m_use, std::try_to_lock);
    if (idle.owns_lock())
      ReleaseResources();
  }
  return 0;
}

bool cTarvelloHaulQueryImpl::GetQueryResult(cHaulQueryResult& result)
{
  const cInUse use(*this);
  return DeliverNext(result, [this](cHaulQueryResult& work) {
    if (!IsOpenSet(recordset))
      return false;
    if (cancelRequested || serverImpl->databaseVersion < kFirstDeliveringVersion) {
      ReleaseResources();
      return false;
    }
    return NextLoad(work);
  });
}

bool cTarvelloHaulQueryImpl::NextLoad(cHaulQueryResult& work)
{
  const cHaulColumns c = LookUpColumns(recordset->GetFields());
  if (recordset->GetadoEOF()) {
    ReleaseResources();
    return false;
  }
  work.machineId = IdOrZero(c.machineId);
  const cLoadKey key = KeyOf(c);
  work.clientId = key.clientId;
  work.loadOnTime = key.loadOn;
  work.loadOffTime = key.loadOff;
  work.materialId = IdOrZero(c.materialId);
  // The first row is the load's own: an error reading it leaves the call with nothing. A later
  // row that cannot be read ends the load before it, so the rows already stepped over are
  // delivered rather than lost; that row stays current and the next call meets its error. A
  // next block that fails to arrive likewise ends the load with the rows read; the failure has
  // ended the set, so the next call finds its end.
  for (bool first = true;; first = false) {
    cLoadRow row;
    try {
      row = RowOf(c);
    } catch (const _com_error&) {
      if (first)
        throw;
      return true;
    }
    work.positions.push_back(row.position);
    if (row.hasMaterial)
      work.materialId = row.materialId;
    try {
      recordset->MoveNext();
      if (recordset->GetadoEOF() || !(KeyOf(c) == key))
        return true;
    } catch (const _com_error&) {
      return true;
    }
  }
}

} // namespace Nimbrel

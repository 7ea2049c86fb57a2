#include "nimbrel/TarvelloQueryImpl.h"

#include "nimbrel/OleDate.h"
#include "nimbrel/ProcedureCall.h"
#include "nimbrel/TarvelloServerImpl.h"
#include "nimbrel/ThrowHR.h"
#include "platform/base/Sync.h"
#include "rigvane/machine/VirtualMachine.h"

namespace Nimbrel {

namespace {

// Execute options of the object model.
constexpr LONG kAsyncExecute = 0x10;
constexpr LONG kExecuteNoRecords = 0x80;

// The result procedure of a schema version.
const wchar_t* ResultProcedure(std::uint32_t version)
{
  if (version < 11)
    return L"slo.uspNimqGetMachineQueryResults2";
  if (version < 28)
    return L"slo.uspNimqGetMachineQueryResults3";
  if (version < 35)
    return L"slo.uspNimqGetMachineQueryResults4";
  return L"slo.uspNimqGetMachineQueryResults5";
}

// An unsigned id or flag word as the 32-bit integer parameter it is sent in: the same bits, so
// values at and above 2^31 reach the database instead of failing to convert.
_variant_t Bits32(std::uint32_t value)
{
  return _variant_t(static_cast<int>(value));
}

// A stored-procedure command on the connection with its return value, no time limit.
_CommandPtr NewCommand(const wchar_t* procedure, const _ConnectionPtr& connection)
{
  CThrowHR hr;
  _CommandPtr command;
  hr = command.CreateInstance(L"ADODB.Command");
  command->PutCommandType(adCmdStoredProc);
  command->PutCommandText(procedure);
  hr = command->GetParameters()->Append(
      command->CreateParameter(L"", adInteger, adParamReturnValue, 4, _variant_t(0)));
  command->PutRefActiveConnection(connection);
  command->PutCommandTimeout(0);
  return command;
}

void AddInput(const _CommandPtr& command, const wchar_t* name, DataTypeEnum type, long size,
              const _variant_t& value)
{
  CThrowHR hr;
  hr = command->GetParameters()->Append(command->CreateParameter(name, type, adParamInput, size, value));
}

void SetInput(const _CommandPtr& command, const wchar_t* name, const _variant_t& value)
{
  command->GetParameters()->GetItem(_variant_t(name))->PutValue(value);
}

// Runs a command whose rows are not wanted. The data layer has no Command.Execute: the command
// is opened as a recordset's source and whatever it returned is closed at once.
void ExecuteNoRecords(const _CommandPtr& command)
{
  CThrowHR hr;
  _RecordsetPtr rs;
  hr = rs.CreateInstance(L"ADODB.Recordset");
  hr = rs->Open(_variant_t(command), vtMissing, adOpenForwardOnly, adLockReadOnly,
                adCmdStoredProc | kExecuteNoRecords);
  if (rs->GetState() != adStateClosed)
    rs->Close();
}

// The columns of a result set, looked up by name (a missing one throws).
struct cColumns {
  FieldPtr machineId, date, pointOfInterest, veskFlags, logFlags, x, y, z, direction;
  FieldPtr roll, pitch, yaw, heading, angle1, angle2, angle3, angle4, angle5, milliseconds, clientId;
  FieldPtr hostObjectGuid;
  FieldPtr activityId, delayId, operatorId, materialId;
};

// Each column with the first schema version that has it.
struct cColumnName {
  FieldPtr cColumns::*field;
  const wchar_t* name;
  std::uint32_t since;
};
const cColumnName kColumnNames[] = {
    {&cColumns::machineId, L"Machine_Id", 0},
    {&cColumns::date, L"PosnHist_Dt", 0},
    {&cColumns::pointOfInterest, L"PointOfInterest_Id", 0},
    {&cColumns::veskFlags, L"VeskFlags", 0},
    {&cColumns::logFlags, L"LogFlags", 0},
    {&cColumns::x, L"X", 0},
    {&cColumns::y, L"Y", 0},
    {&cColumns::z, L"Z", 0},
    {&cColumns::direction, L"Direction", 0},
    {&cColumns::roll, L"Roll", 0},
    {&cColumns::pitch, L"Pitch", 0},
    {&cColumns::yaw, L"Yaw", 0},
    {&cColumns::heading, L"Heading", 0},
    {&cColumns::angle1, L"Angle1", 0},
    {&cColumns::angle2, L"Angle2", 0},
    {&cColumns::angle3, L"Angle3", 0},
    {&cColumns::angle4, L"Angle4", 0},
    {&cColumns::angle5, L"Angle5", 0},
    {&cColumns::milliseconds, L"PosnHistDtMs", 0},
    {&cColumns::clientId, L"Client_Id", 0},
    {&cColumns::hostObjectGuid, L"HostObjectGuid", 0},
    {&cColumns::activityId, L"Activity_Id", 11},
    {&cColumns::delayId, L"Delay_Id", 11},
    {&cColumns::operatorId, L"Operator_Id", 11},
    {&cColumns::materialId, L"Material_Id", 28},
};

cColumns LookUpColumns(const FieldsPtr& fields, std::uint32_t version)
{
  cColumns c;
  for (const cColumnName& column : kColumnNames)
    if (version >= column.since)
      c.*column.field = fields->GetItem(column.name);
  return c;
}

double RealOf(const FieldPtr& field)
{
  return static_cast<double>(field->GetValue());
}

std::uint32_t IdOf(const FieldPtr& field)
{
  return static_cast<std::uint32_t>(IntegerOf(field));
}

// Attitude, angles, direction, sensor position and ids of the current row.
void ReadMeasures(const cColumns& c, std::uint32_t version, cQueryResult& s)
{
  s.roll = RealOf(c.roll);
  s.pitch = RealOf(c.pitch);
  s.yaw = RealOf(c.yaw);
  s.heading = RealOf(c.heading);
  s.angle1 = RealOf(c.angle1);
  s.angle2 = RealOf(c.angle2);
  s.angle3 = RealOf(c.angle3);
  s.angle4 = RealOf(c.angle4);
  s.angle5 = RealOf(c.angle5);
  s.forward = !static_cast<bool>(c.direction->GetValue());
  s.sensorPosition = cCoordinate(RealOf(c.x), RealOf(c.y), RealOf(c.z));
  const bool catalogued = version >= 11;
  s.activityId = catalogued ? IdOf(c.activityId) : 0;
  s.delayId = catalogued ? IdOf(c.delayId) : 0;
  s.operatorId = catalogued ? IdOf(c.operatorId) : 0;
  s.materialId = 0;
  if (version >= 28 && c.materialId->GetValue().vt != VT_NULL)
    s.materialId = IdOf(c.materialId);
  s.machineId = IdOf(c.machineId);
  s.clientId = IdOf(c.clientId);
  s.versionStamp = 0;
}

} // namespace

cTarvelloQueryImpl::cTarvelloQueryImpl(cTarvelloServer& server, std::vector<std::uint32_t> machines,
                                       std::vector<cPointOfInterest> points, std::int64_t start,
                                       std::int64_t end, std::vector<cProjectSurface> surfaces,
                                       std::vector<std::uint32_t> ids1, std::vector<std::uint32_t> ids2,
                                       std::vector<std::uint32_t> ids3, std::vector<std::uint32_t> ids5,
                                       std::uint32_t appMask, std::uint32_t appMatch, std::uint32_t posMask,
                                       std::uint32_t posMatch, const wchar_t* surface)
    : cancelEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)), serverImpl(server.Impl()),
      machineIds(std::move(machines)), requestedPoints(std::move(points)), startTime(start), endTime(end),
      projectSurfaces(std::move(surfaces)), filterIds1(std::move(ids1)), filterIds2(std::move(ids2)),
      filterIds3(std::move(ids3)), filterIds5(std::move(ids5)), appFlagsMask(appMask),
      appFlagsMatch(appMatch & appMask), posFlagsMask(posMask), posFlagsMatch(posMatch & posMask),
      designSurface(surface ? surface : L"")
{
  m_lookup = [impl = serverImpl](std::uint32_t clientId, std::int64_t seconds) {
    return impl->GetClientVirtualMachine(clientId, seconds);
  };
}

cTarvelloQueryImpl::~cTarvelloQueryImpl()
{
  ReleaseResources();
  if (cancelEvent)
    CloseHandle(cancelEvent);
}

void cTarvelloQueryImpl::ReleaseResources()
{
  try {
    if (recordset && recordset->GetState() != adStateClosed)
      recordset->Close();
  } catch (const _com_error&) {
    // A set that cannot be closed is let go all the same.
  }
  recordset = _RecordsetPtr();
  machineCache.clear();
}

long cTarvelloQueryImpl::Execute(std::int64_t end)
{
  endTime = end;
  return Execute();
}

long cTarvelloQueryImpl::Execute()
{
  ReleaseResources();
  cancelRequested = false;
  ResetEvent(cancelEvent);
  long result = E_UNEXPECTED;
  try {
    const _ConnectionPtr& connection = serverImpl->connections[0];
    if (!cTarvelloServerImpl::IsOpen(connection))
      return E_UNEXPECTED;
    if (serverImpl->databaseVersion < 6) {
      ReleaseResources();
      return E_FAIL;
    }
    UploadFilters(connection);
    result = OpenAndWait(connection);
  } catch (const _com_error& e) {
    result = e.Error();
  } catch (const CThrowHR& e) {
    result = e.hr;
  }
  return result;
}

void cTarvelloQueryImpl::UploadFilters(const _ConnectionPtr& connection)
{
  const std::uint32_t version = serverImpl->databaseVersion;
  _CommandPtr erase = NewCommand(L"slo.uspNimqFilterDelete", connection);
  AddInput(erase, L"FilterType", adSmallInt, 2, _variant_t(static_cast<short>(0)));
  _CommandPtr insert = NewCommand(L"slo.uspNimqFilterInsert", connection);
  AddInput(insert, L"FilterType", adSmallInt, 2, _variant_t(static_cast<short>(0)));
  AddInput(insert, L"Data", adInteger, 4, _variant_t(0));
  const struct {
    short type;
    const std::vector<std::uint32_t>& ids;
    bool sent;
  } lists[] = {{1, filterIds1, true},
               {2, filterIds2, true},
               {3, filterIds3, true},
               {4, machineIds, version >= 11},
               {5, filterIds5, version >= 28}};
  for (const auto& list : lists) {
    if (!list.sent)
      continue;
    SetInput(erase, L"FilterType", _variant_t(list.type));
    ExecuteNoRecords(erase);
    if (list.ids.empty())
      continue;
    SetInput(insert, L"FilterType", _variant_t(list.type));
    for (std::uint32_t id : list.ids) {
      SetInput(insert, L"Data", Bits32(id));
      ExecuteNoRecords(insert);
    }
  }
  erase->PutActiveConnection(_variant_t());
  insert->PutActiveConnection(_variant_t());
}

_CommandPtr cTarvelloQueryImpl::ResultCommand(const _ConnectionPtr& connection) const
{
  const std::uint32_t version = serverImpl->databaseVersion;
  _CommandPtr command = NewCommand(ResultProcedure(version), connection);
  AddInput(command, L"SiteId", adSmallInt, 2, _variant_t(serverImpl->SiteParameter()));
  if (version < 11)
    AddInput(command, L"MachineId", adInteger, 4, Bits32(machineIds.empty() ? 0 : machineIds.front()));
  AddInput(command, L"StartDate", adDBDate, 8, DateOrNull(startTime));
  AddInput(command, L"EndDate", adDBDate, 8, DateOrNull(endTime));
  if (version >= 11) {
    AddInput(command, L"AppFlagsMask", adInteger, 4, Bits32(appFlagsMask));
    AddInput(command, L"AppFlagsMatch", adInteger, 4, Bits32(appFlagsMatch));
    AddInput(command, L"PosFlagsMask", adInteger, 4, Bits32(posFlagsMask));
    AddInput(command, L"PosFlagsMatch", adInteger, 4, Bits32(posFlagsMatch));
  }
  if (version >= 35 && !designSurface.empty())
    AddInput(command, L"DesignSurface", adVarWChar, static_cast<long>(designSurface.size()),
             _variant_t(designSurface.c_str()));
  return command;
}

long cTarvelloQueryImpl::OpenAndWait(const _ConnectionPtr& connection)
{
  CThrowHR hr;
  hr = recordset.CreateInstance(L"ADODB.Recordset");
  const _CommandPtr command = ResultCommand(connection);
  recordset->PutCursorLocation(adUseServer);
  hr = recordset->Open(_variant_t(command), vtMissing, adOpenForwardOnly, adLockReadOnly,
                       adCmdStoredProc | kAsyncExecute);
  // The wait serves the calling thread between looks at the set and the cancel flag.
  const auto wait = static_cast<DWORD>(Timeouts().cancelWait.count());
  while (recordset->GetState() == adStateExecuting && !cancelRequested)
    WaitForSingleObject(cancelEvent, wait);
  if (cancelRequested) {
    ReleaseResources();
    return E_ABORT;
  }
  return recordset->GetadoEOF() ? S_FALSE : S_OK;
}

long cTarvelloQueryImpl::Cancel()
{
  cancelRequested = true;
  SetEvent(cancelEvent);
  return 0;
}

bool cTarvelloQueryImpl::GetQueryResult(cQueryResult& result)
{
  try {
    if (serverImpl->databaseVersion < 6 || !recordset || recordset->GetState() == adStateClosed)
      return false;
    if (cancelRequested) {
      ReleaseResources();
      return false;
    }
    cQueryResult work;
    if (!NextSample(work))
      return false;
    result = work;
    return true;
  } catch (const _com_error&) {
    // The row stays current: the next call meets the same error.
    return false;
  }
}

bool cTarvelloQueryImpl::NextSample(cQueryResult& work)
{
  const std::uint32_t version = serverImpl->databaseVersion;
  const cColumns c = LookUpColumns(recordset->GetFields(), version);
  for (;; recordset->MoveNext()) {
    if (recordset->GetadoEOF()) {
      ReleaseResources();
      return false;
    }
    const std::int64_t seconds = cOleDate(c.date->GetValue()).ToTime64();
    work.time = seconds * 1000 + static_cast<std::int64_t>(IntegerOf(c.milliseconds));
    work.veskFlags = IdOf(c.veskFlags);
    work.logFlags = IdOf(c.logFlags);
    if ((appFlagsMask != 0 && (work.veskFlags & appFlagsMask) != appFlagsMatch) ||
        (posFlagsMask != 0 && (work.logFlags & posFlagsMask) != posFlagsMatch))
      continue;
    ReadMeasures(c, version, work);
    cObjectGuid guid;
    if (!ObjectGuidOf(c.hostObjectGuid->GetValue(), guid))
      continue;
    cMachineCacheEntry* entry =
        MachineFor(machineCache, static_cast<std::int32_t>(work.clientId), guid, seconds, m_lookup);
    if (!entry)
      continue;
    work.machine = entry->machine.get();
    FeedSample(*entry->machine, work);
    FillPositions(work, *entry->machine, requestedPoints, entry->machinePoints);
    recordset->MoveNext();
    return true;
  }
}

} // namespace Nimbrel

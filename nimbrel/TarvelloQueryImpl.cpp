/*
 * Runs the position query in two stages. Execute drops what an earlier run left, uploads the id
 * lists, then opens the result set of the procedure that fits the schema version; GetQueryResult
 * then walks that set, one delivered sample per call. Each sample is fed to a virtual machine kept
 * in machineCache, which computes the positions. The cancel flag and event are the state shared
 * with a cancelling thread, while the recordset and the cache belong to the caller's thread.
 */
#include "nimbrel/TarvelloQueryImpl.h"

#include "nimbrel/ProcedureCall.h"
#include "nimbrel/QueryCommand.h"
#include "nimbrel/SampleColumns.h"
#include "nimbrel/TarvelloServerImpl.h"
#include "nimbrel/ThrowHR.h"
#include "platform/base/Sync.h"
#include "rigvane/machine/VirtualMachine.h"

namespace Nimbrel {

namespace {

// The result procedure of a schema version.
const wchar_t* ResultProcedure(std::uint32_t version)
{
  // Each test is an exclusive upper bound, so the order must stay ascending: version 27 gets
  // Results3, 28 gets Results4 and 35 gets Results5.
  if (version < 11)
    return L"slo.uspNimqGetMachineQueryResults2";
  if (version < 28)
    return L"slo.uspNimqGetMachineQueryResults3";
  if (version < 35)
    return L"slo.uspNimqGetMachineQueryResults4";
  return L"slo.uspNimqGetMachineQueryResults5";
}

// The columns of a schema version's result set.
cColumnSet ColumnsOf(std::uint32_t version)
{
  cColumnSet set;
  // These limits match those of ResultProcedure and must move with them, or NextSample would look
  // up columns under the wrong schema. The step at 35 adds a parameter in ResultCommand and no
  // column set of its own.
  set.catalogue = version >= 11;
  set.material = version >= 28;
  return set;
}

} // namespace

// The match values are cut down to their masks, since a bit outside the mask could never equal a
// masked flag and would reject every row: mask 0x4 with match 0x6 is stored as 0x4. The event is
// auto-reset and starts unsignalled. m_lookup is built from serverImpl, which must therefore stay
// declared before it.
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
      designSurface(surface ? surface : L""), m_lookup(ClientMachineLookup(serverImpl))
{
}

cTarvelloQueryImpl::~cTarvelloQueryImpl()
{
  ReleaseResources();
  if (cancelEvent)
    CloseHandle(cancelEvent);
}

// Clearing the cache ends the life of the machines that delivered results point to through
// `machine`. A caller must not use that pointer after the next Execute, after the call that
// returns false at the end or on a cancel, or after destruction.
void cTarvelloQueryImpl::ReleaseResources()
{
  CloseRecordset(recordset);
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
  readFailed = false;
  cancelRequested = false;
  // An auto-reset event stays signalled until a wait consumes it, so a Cancel left over from an
  // earlier run would otherwise abort this one. A Cancel made before this point therefore does not
  // count for the new run.
  ResetEvent(cancelEvent);
  return HResultOf([this]() -> long {
    const _ConnectionPtr& connection = serverImpl->connections[0];
    if (!cTarvelloServerImpl::IsOpen(connection))
      return E_UNEXPECTED;
    if (serverImpl->databaseVersion < 6) {
      ReleaseResources();
      return E_FAIL;
    }
    // The lists must be in the database before the result procedure runs, because from version 11
    // on its parameters no longer name a machine.
    UploadFilters(connection);
    return OpenAndWait(connection);
  });
}

// Replaces the stored lists type by type, with one call per id. Versions below 11 get types 1 to
// 3, versions 11 to 27 also the machines as type 4, and from 28 on type 5 as well.
void cTarvelloQueryImpl::UploadFilters(const _ConnectionPtr& connection)
{
  const std::uint32_t version = serverImpl->databaseVersion;
  _CommandPtr erase = NewQueryCommand(L"slo.uspNimqFilterDelete", connection);
  AddInput(erase, L"FilterType", adSmallInt, 2, _variant_t(static_cast<short>(0)));
  _CommandPtr insert = NewQueryCommand(L"slo.uspNimqFilterInsert", connection);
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
    // The delete comes before the test for an empty list, so that ids of an earlier query do not
    // go on narrowing this one.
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
  _CommandPtr command = NewQueryCommand(ResultProcedure(version), connection);
  AddInput(command, L"SiteId", adSmallInt, 2, _variant_t(serverImpl->SiteParameter()));
  // The old procedure takes a single machine: of {7, 9} only 7 is passed, and an empty list passes
  // 0. It gets no flag masks either, so below version 11 the test in NextSample is the only flag
  // filter.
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
  // An empty name is left out altogether, as ADO refuses a variable-length parameter of size 0.
  if (version >= 35 && !designSurface.empty())
    AddInput(command, L"DesignSurface", adVarWChar, static_cast<long>(designSurface.size()),
             _variant_t(designSurface.c_str()));
  return command;
}

long cTarvelloQueryImpl::OpenAndWait(const _ConnectionPtr& connection)
{
  CThrowHR hr;
  hr = recordset.CreateInstance(L"ADODB.Recordset");
  // The command lives until the set has been produced.
  const _CommandPtr command = ResultCommand(connection);
  // The qualifier is needed because the member of the same name hides the free function.
  const long opened = Nimbrel::OpenAndWait(recordset, command, cancelEvent, cancelRequested);
  if (opened == E_ABORT)
    ReleaseResources();
  return opened;
}

long cTarvelloQueryImpl::Cancel()
{
  // The flag is set before the event, so a wait that the event ends already finds it true. It also
  // outlasts the event, which lets GetQueryResult stop a run cancelled between two samples. No ADO
  // object is touched from the cancelling thread.
  cancelRequested = true;
  SetEvent(cancelEvent);
  return 0;
}

bool cTarvelloQueryImpl::GetQueryResult(cQueryResult& result)
{
  return DeliverNext(result, [this](cQueryResult& work) {
    if (serverImpl->databaseVersion < 6 || !IsOpenSet(recordset))
      return false;
    if (cancelRequested) {
      ReleaseResources();
      return false;
    }
    try {
      return NextSample(work);
    } catch (const _com_error&) {
      // Only notes the failure for ReadFailed; the exception goes on to DeliverNext.
      readFailed = true;
      throw;
    }
  });
}

bool cTarvelloQueryImpl::NextSample(cQueryResult& work)
{
  const cColumnSet set = ColumnsOf(serverImpl->databaseVersion);
  const cSampleColumns c = LookUpSampleColumns(recordset->GetFields(), set);
  // The MoveNext in the loop head serves only the rows skipped by `continue`; a delivered row is
  // stepped past before the return, so each call starts on a fresh row.
  for (;; recordset->MoveNext()) {
    if (recordset->GetadoEOF()) {
      ReleaseResources();
      return false;
    }
    const std::int64_t seconds = ReadTimeAndFlags(c, work);
    // A mask of 0 switches its test off. With mask 0x6 and match 0x2, flags 0x3 pass (0x3 & 0x6 is
    // 0x2) and flags 0x7 do not (0x6). Testing before ReadMeasures spares the remaining columns of
    // a rejected row.
    if ((appFlagsMask != 0 && (work.veskFlags & appFlagsMask) != appFlagsMatch) ||
        (posFlagsMask != 0 && (work.logFlags & posFlagsMask) != posFlagsMatch))
      continue;
    ReadMeasures(c, set, work);
    cObjectGuid guid;
    // A row without a usable object id, or one for which no machine is found below, is skipped and
    // does not count as a read failure.
    if (!ObjectGuidOf(c.hostObjectGuid->GetValue(), guid))
      continue;
    cMachineCacheEntry* entry =
        MachineFor(machineCache, static_cast<std::int32_t>(work.clientId), guid, seconds, m_lookup);
    if (!entry)
      continue;
    work.machine = entry->machine.get();
    // The sample has to reach the machine before FillPositions, which takes the positions from the
    // machine's state.
    FeedSample(*entry->machine, work);
    FillPositions(work, *entry->machine, requestedPoints, entry->machinePoints);
    // This sample is already complete, so it is still delivered when the step to the next row
    // fails; only the flag records that the history was cut short.
    if (!MovePastDeliveredRow(recordset))
      readFailed = true;
    return true;
  }
}

} // namespace Nimbrel

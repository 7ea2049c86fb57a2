/*
 * Runs the site database's simulation procedure and hands its rows out one per call, each posed on
 * its client's machine. Execute drops what the last run left, sends the site and the period, and
 * waits for the result set; GetQueryResult then moves forward only, passing over rows it cannot
 * use. Both work on the same recordset and machine cache, whereas Cancel touches just the flag and
 * the event, so releasing stays on the caller's thread.
 */
#include "nimbrel/TarvelloSimulationQueryImpl.h"

#include "nimbrel/OleDate.h"
#include "nimbrel/ProcedureCall.h"
#include "nimbrel/QueryCommand.h"
#include "nimbrel/QuerySample.h"
#include "nimbrel/SampleColumns.h"
#include "nimbrel/TarvelloServerImpl.h"
#include "nimbrel/ThrowHR.h"
#include "platform/base/Sync.h"
#include "rigvane/machine/VirtualMachine.h"

namespace Nimbrel {

namespace {

// The columns of a schema version's simulation rows: the version stamp always, the catalogue
// ids from version 17, never a material.
cColumnSet ColumnsOf(std::uint32_t version)
{
  cColumnSet set;
  set.catalogue = version >= 17;
  set.versionStamp = true;
  return set;
}

} // namespace

// The event is auto-reset and starts unsignalled: a wait that sees it uses the signal up, while
// the flag keeps the cancel on record for later calls.
cTarvelloSimulationQueryImpl::cTarvelloSimulationQueryImpl(cTarvelloServer& server, std::int64_t start,
                                                           std::int64_t end)
    : cancelEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)), serverImpl(server.Impl()), startTime(start),
      endTime(end), m_lookup(ClientMachineLookup(serverImpl))
{
}

cTarvelloSimulationQueryImpl::~cTarvelloSimulationQueryImpl()
{
  ReleaseResources();
  if (cancelEvent)
    CloseHandle(cancelEvent);
}

void cTarvelloSimulationQueryImpl::ReleaseResources()
{
  CloseRecordset(recordset);
  machineCache.clear();
}

long cTarvelloSimulationQueryImpl::Execute(std::int64_t start, std::int64_t end)
{
  startTime = start;
  endTime = end;
  return Execute();
}

long cTarvelloSimulationQueryImpl::Execute()
{
  ReleaseResources();
  // A cancel left over from an earlier run must not abort this one.
  cancelRequested = false;
  ResetEvent(cancelEvent);
  return HResultOf([this]() -> long {
    const _ConnectionPtr& connection = serverImpl->connections[0];
    if (!cTarvelloServerImpl::IsOpen(connection))
      return E_UNEXPECTED;
    CThrowHR hr;
    hr = recordset.CreateInstance(L"ADODB.Recordset");
    const _CommandPtr command = NewQueryCommand(L"slo.uspNimqGetSimulationQueryResults", connection);
    AddInput(command, L"SiteId", adSmallInt, 2, _variant_t(serverImpl->SiteParameter()));
    // The start is always a date (0 is 1970-01-01); only an open end is a NULL.
    AddInput(command, L"", adDBDate, 8, cOleDate(startTime).ToVariant());
    AddInput(command, L"", adDBDate, 8, DateOrNull(endTime));
    AddInput(command, L"SinceVersion", adBigInt, 8, _variant_t(static_cast<long long>(0)));
    const long opened = OpenAndWait(recordset, command, cancelEvent, cancelRequested);
    // After other outcomes the recordset stays until the rows run out, a cancel is noticed, the
    // next Execute or destruction.
    if (opened == E_ABORT)
      ReleaseResources();
    return opened;
  });
}

long cTarvelloSimulationQueryImpl::Cancel()
{
  // Flag first: a wait woken by the event then already finds it set.
  cancelRequested = true;
  SetEvent(cancelEvent);
  return 0;
}

bool cTarvelloSimulationQueryImpl::GetQueryResult(cQueryResult& result)
{
  // No schema-version test: every version has the procedure.
  return DeliverNext(result, [this](cQueryResult& work) {
    if (!IsOpenSet(recordset))
      return false;
    // A cancel that comes after Execute has returned takes effect here, at the next fetch.
    if (cancelRequested) {
      ReleaseResources();
      return false;
    }
    return NextSample(work);
  });
}

bool cTarvelloSimulationQueryImpl::NextSample(cQueryResult& work)
{
  const cColumnSet set = ColumnsOf(serverImpl->databaseVersion);
  const cSampleColumns c = LookUpSampleColumns(recordset->GetFields(), set);
  for (;; recordset->MoveNext()) {
    if (recordset->GetadoEOF()) {
      ReleaseResources();
      return false;
    }
    // A skipped row must leave nothing of itself in the sample of the next one.
    work = cQueryResult();
    const std::int64_t seconds = ReadTimeAndFlags(c, work);
    ReadMeasures(c, set, work);
    cObjectGuid guid;
    if (!ObjectGuidOf(c.hostObjectGuid->GetValue(), guid))
      continue;
    cMachineCacheEntry* entry = MachineFor(machineCache, static_cast<std::int32_t>(work.clientId), guid,
                                           seconds, m_lookup, false);
    if (!entry)
      continue;
    // The machine takes the row's sample first, because the points below are computed from it.
    FeedSample(*entry->machine, work);
    if (!FillSimulationPositions(work, *entry->machine, SimulationPoints(*entry->machine)))
      continue;
    // The cache keeps ownership, so the pointer is good at most until ReleaseResources clears it.
    work.machine = entry->machine.get();
    // Returning skips the loop's own MoveNext; without this step the next call would deliver the
    // same row again.
    MovePastDeliveredRow(recordset);
    return true;
  }
}

} // namespace Nimbrel

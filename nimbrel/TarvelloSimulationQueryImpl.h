// The simulation query: the logged positions of the selected site's machines for a period, as
// the site database's simulation procedure returns them, each row turned into a cQueryResult
// whose points are the machine's implement edges ("Implement Left" and "Implement Right") or, on
// a machine without them, its "Primary" point, with the row's version stamp. It runs as the
// machine position query does (asynchronous open, cancel, one machine per client) without its
// filters.
//
// Execute and GetQueryResult run on the caller's thread and are not reentrant. Cancel is meant
// for another thread: the waiting Execute sees it within one wait.
#pragma once

#include "nimbrel/MachineCache.h"
#include "nimbrel/Records.h"
#include "platform/base/Handle.h"
#include "platform/db/Ado.h"

#include <atomic>
#include <cstdint>

namespace Nimbrel {

class cTarvelloServer;
class cTarvelloServerImpl;

class cTarvelloSimulationQueryImpl {
public:
  cTarvelloSimulationQueryImpl(cTarvelloServer& server, std::int64_t startTime, std::int64_t endTime);
  ~cTarvelloSimulationQueryImpl();
  cTarvelloSimulationQueryImpl(const cTarvelloSimulationQueryImpl&) = delete;
  cTarvelloSimulationQueryImpl& operator=(const cTarvelloSimulationQueryImpl&) = delete;

  // S_OK when the result set has a row, S_FALSE when it has none; E_UNEXPECTED without an open
  // query connection, E_ABORT when cancelled, the data layer's HRESULT when a call fails.
  long Execute();
  long Execute(std::int64_t startTime, std::int64_t endTime);
  long Cancel();
  // The next row that can be simulated; false (result untouched) when none is left or the row
  // cannot be read.
  bool GetQueryResult(cQueryResult& result);

  // The source of the clients' machines; by default the server's machine-object lookup.
  void SetMachineLookup(cMachineLookup lookup) { m_lookup = std::move(lookup); }

private:
  void ReleaseResources();
  bool NextSample(cQueryResult& work);

  HANDLE cancelEvent = nullptr;
  std::atomic<bool> cancelRequested{false};
  cTarvelloServerImpl* serverImpl;
  std::int64_t startTime, endTime;
  _RecordsetPtr recordset;
  cMachineCache machineCache;
  cMachineLookup m_lookup;
};

} // namespace Nimbrel

// The machine position query: reads the position history the site service logged, one sample
// per call, narrowed by the database (site, period, machine and id filter lists, flag masks,
// design surface) and once more here by the flag masks, and turns each sample into a
// cQueryResult with the positions of the machine's points of interest, computed by the virtual
// machine of the client's stored configuration.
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
#include <string>
#include <vector>

namespace Nimbrel {

class cTarvelloServer;
class cTarvelloServerImpl;

class cTarvelloQueryImpl {
public:
  cTarvelloQueryImpl(cTarvelloServer& server, std::vector<std::uint32_t> machineIds,
                     std::vector<cPointOfInterest> points, std::int64_t startTime, std::int64_t endTime,
                     std::vector<cProjectSurface> projectSurfaces, std::vector<std::uint32_t> filterIds1,
                     std::vector<std::uint32_t> filterIds2, std::vector<std::uint32_t> filterIds3,
                     std::vector<std::uint32_t> filterIds5, std::uint32_t appFlagsMask,
                     std::uint32_t appFlagsMatch, std::uint32_t posFlagsMask, std::uint32_t posFlagsMatch,
                     const wchar_t* designSurface);
  ~cTarvelloQueryImpl();
  cTarvelloQueryImpl(const cTarvelloQueryImpl&) = delete;
  cTarvelloQueryImpl& operator=(const cTarvelloQueryImpl&) = delete;

  // S_OK when the result set has a row, S_FALSE when it has none; E_UNEXPECTED without an open
  // query connection, E_FAIL for a database older than version 6, E_ABORT when cancelled, the
  // data layer's HRESULT when a call fails.
  long Execute();
  long Execute(std::int64_t endTime);
  long Cancel();
  // The next sample that passes the flag filters; false (result untouched) when none is left or
  // the row cannot be read.
  bool GetQueryResult(cQueryResult& result);
  // Whether the samples ended on a failure rather than at the end of the history: a row that
  // could not be read, or a block of rows that failed to arrive. Execute clears it.
  bool ReadFailed() const { return readFailed; }

  // The source of the clients' machines; by default the server's machine-object lookup.
  void SetMachineLookup(cMachineLookup lookup) { m_lookup = std::move(lookup); }

  // Kept with the query; nothing here reads it.
  const std::vector<cProjectSurface>& ProjectSurfaces() const { return projectSurfaces; }

private:
  void ReleaseResources();
  void UploadFilters(const _ConnectionPtr& connection);
  _CommandPtr ResultCommand(const _ConnectionPtr& connection) const;
  long OpenAndWait(const _ConnectionPtr& connection);
  bool NextSample(cQueryResult& work);

  HANDLE cancelEvent = nullptr;
  std::atomic<bool> cancelRequested{false};
  cTarvelloServerImpl* serverImpl;
  std::vector<std::uint32_t> machineIds;
  std::vector<cPointOfInterest> requestedPoints;
  std::int64_t startTime, endTime;
  std::vector<cProjectSurface> projectSurfaces;
  std::vector<std::uint32_t> filterIds1, filterIds2, filterIds3, filterIds5;
  std::uint32_t appFlagsMask, appFlagsMatch, posFlagsMask, posFlagsMatch;
  std::wstring designSurface;
  _RecordsetPtr recordset;
  bool readFailed = false;
  cMachineCache machineCache;
  cMachineLookup m_lookup;
};

} // namespace Nimbrel

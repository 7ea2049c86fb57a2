// cTarvelloQuery: the machine position query as the query host and the report plug-ins see it.
// It owns one cTarvelloQueryImpl and forwards every call to it; the server it is built on must
// outlive it. Times are seconds since 1970-01-01 UTC (0: no limit); Execute and Cancel return
// HRESULTs.
#pragma once

#include "nimbrel/Records.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Nimbrel {

class cTarvelloServer;
class cTarvelloQueryImpl;

class cTarvelloQuery {
public:
  // The machines of `machineIds`, no project surfaces.
  cTarvelloQuery(cTarvelloServer& server, const std::vector<std::uint32_t>& machineIds,
                 const std::vector<cPointOfInterest>& points, std::int64_t startTime, std::int64_t endTime,
                 const std::vector<std::uint32_t>& filterIds1, const std::vector<std::uint32_t>& filterIds2,
                 const std::vector<std::uint32_t>& filterIds3, const std::vector<std::uint32_t>& filterIds5,
                 std::uint32_t appFlagsMask, std::uint32_t appFlagsMatch, std::uint32_t posFlagsMask,
                 std::uint32_t posFlagsMatch, const wchar_t* designSurface);
  // One machine, with the project surfaces it is kept with.
  cTarvelloQuery(cTarvelloServer& server, std::uint32_t machineId,
                 const std::vector<cPointOfInterest>& points, std::int64_t startTime, std::int64_t endTime,
                 const std::vector<cProjectSurface>& projectSurfaces,
                 const std::vector<std::uint32_t>& filterIds1, const std::vector<std::uint32_t>& filterIds2,
                 const std::vector<std::uint32_t>& filterIds3, const std::vector<std::uint32_t>& filterIds5,
                 std::uint32_t appFlagsMask, std::uint32_t appFlagsMatch, std::uint32_t posFlagsMask,
                 std::uint32_t posFlagsMatch, const wchar_t* designSurface);
  // Releases an open result set and the machines built for it.
  ~cTarvelloQuery();
  cTarvelloQuery(const cTarvelloQuery&) = delete;
  cTarvelloQuery& operator=(const cTarvelloQuery&) = delete;

  long Execute();
  long Execute(std::int64_t endTime);
  // Safe from another thread while Execute waits.
  long Cancel();
  bool GetQueryResult(cQueryResult& result);
  // Whether the results ended on a failure of the database (a row that could not be read, a
  // block of rows that failed to arrive) rather than at the end of the history; what was
  // delivered is then only part of it. Execute clears it.
  bool ReadFailed() const;

  cTarvelloQueryImpl* Impl() const { return m_impl.get(); }

private:
  std::unique_ptr<cTarvelloQueryImpl> m_impl;
};

} // namespace Nimbrel

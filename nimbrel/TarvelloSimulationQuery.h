// cTarvelloSimulationQuery: the simulation replay as the query host and the report plug-ins see
// it: the logged positions of the selected site's machines for a period, each row a sample with
// the positions of the machine's implement edges (or its primary point). It owns one
// cTarvelloSimulationQueryImpl and forwards every call to it; the server it is built on must
// outlive it. Times are seconds since 1970-01-01 UTC; Execute and Cancel return HRESULTs.
#pragma once

#include "nimbrel/Records.h"

#include <cstdint>
#include <memory>

namespace Nimbrel {

class cTarvelloServer;
class cTarvelloSimulationQueryImpl;

class cTarvelloSimulationQuery {
public:
  // A start of 0 is sent as 1970-01-01; an end of 0 leaves the period open.
  cTarvelloSimulationQuery(cTarvelloServer& server, std::int64_t startTime, std::int64_t endTime);
  // Releases an open result set and the machines built for it.
  ~cTarvelloSimulationQuery();
  cTarvelloSimulationQuery(const cTarvelloSimulationQuery&) = delete;
  cTarvelloSimulationQuery& operator=(const cTarvelloSimulationQuery&) = delete;

  long Execute();
  // Keeps both times for this and later runs.
  long Execute(std::int64_t startTime, std::int64_t endTime);
  // Safe from another thread while Execute waits.
  long Cancel();
  bool GetQueryResult(cQueryResult& result);

  cTarvelloSimulationQueryImpl* Impl() const { return m_impl.get(); }

private:
  std::unique_ptr<cTarvelloSimulationQueryImpl> m_impl;
};

} // namespace Nimbrel

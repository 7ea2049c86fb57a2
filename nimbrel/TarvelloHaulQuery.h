// cTarvelloHaulQuery: the loads the selected site's haul machines carried in a period, each with
// the times it was taken on and dropped, its material and the machine's positions while loaded.
// It owns one cTarvelloHaulQueryImpl and forwards every call to it; the server it is built on
// must outlive it. Times are seconds since 1970-01-01 UTC; Execute and Cancel return HRESULTs.
#pragma once

#include "nimbrel/Records.h"

#include <cstdint>
#include <memory>

namespace Nimbrel {

class cTarvelloServer;
class cTarvelloHaulQueryImpl;
class iTarvelloQueryCallback;

class cTarvelloHaulQuery {
public:
  // A start of 0 is sent as 1970-01-01; an end of 0 leaves the period open. The callback (may be
  // null) is kept with the query, which calls nothing on it.
  cTarvelloHaulQuery(cTarvelloServer& server, std::int64_t startTime, std::int64_t endTime,
                     iTarvelloQueryCallback* callback);
  // Releases an open result set.
  ~cTarvelloHaulQuery();
  cTarvelloHaulQuery(const cTarvelloHaulQuery&) = delete;
  cTarvelloHaulQuery& operator=(const cTarvelloHaulQuery&) = delete;

  long Execute();
  // Releases the result set at once when no call of the query runs; from another thread while
  // Execute waits, it ends the wait (Execute then gives E_ABORT).
  long Cancel();
  bool GetQueryResult(cHaulQueryResult& result);

  cTarvelloHaulQueryImpl* Impl() const { return m_impl.get(); }

private:
  std::unique_ptr<cTarvelloHaulQueryImpl> m_impl;
};

} // namespace Nimbrel
